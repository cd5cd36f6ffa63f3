/*
 * Works out tyre grip from slip, and once per physics step turns the wheels of one body into
 * suspension and tyre impulses on it. SimulateWheels casts a ray per wheel, shares the body's mass
 * among the wheels with SprungMasses, then integrates forces and spin in sub-steps against those
 * contacts. The results go into each wheel's State, which the component's getters read between
 * steps, and into the body's velocities. The component methods register the wheel with the physics
 * world and cache the look-up of its body.
 */
#include "engine/physics/wheel_collider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics_world.h"
#include "engine/physics/world_internal.h"

namespace eng {

using physics_detail::BodyRec;
using physics_detail::FromBt;
using physics_detail::ToBt;
using physics_detail::World;

// With the default forward curve, slip 0.2 gives u = 0.5 and a factor of 1 - 0.125 = 0.875; slip
// 0.6 is halfway down the falling part and gives 0.75.
float WheelFrictionCurve::Evaluate(float slip) const {
  float s = std::fabs(slip);
  // The floor keeps the division below finite when extremumSlip is zero.
  float xe = std::max(extremumSlip, 1e-6f);
  if (s <= xe) {
    float u = 1 - s / xe;
    return extremumValue * (1 - u * u * u);
  }
  // An asymptote at or before the extremum leaves no falling part, so the factor drops straight to
  // asymptoteValue; the test also keeps the next division's denominator positive.
  if (asymptoteSlip <= xe || s >= asymptoteSlip) return asymptoteValue;
  float t = (s - xe) / (asymptoteSlip - xe);
  return extremumValue + (asymptoteValue - extremumValue) * (t * t * (3 - 2 * t));
}

namespace {

// Slip on the rising segment that gives a force factor (the curve's inverse there).
float SlipForFactor(const WheelFrictionCurve& c, float factor) {
  if (c.extremumValue <= 0) return 0;
  // Factors above the peak answer the extremum slip. With the default forward curve 0.875 gives
  // 0.4 * (1 - cbrt(0.125)) = 0.2, undoing Evaluate.
  float k = std::clamp(factor / c.extremumValue, 0.0f, 1.0f);
  return c.extremumSlip * (1 - std::cbrt(1 - k));
}

constexpr float kMinSlipSpeed = 0.5f;  // m/s: keeps the slip ratios bounded near standstill

}  // namespace

WheelCollider::WheelCollider() {
  sideways_.extremumSlip = 0.2f;
  sideways_.extremumValue = 1.0f;
  sideways_.asymptoteSlip = 0.5f;
  sideways_.asymptoteValue = 0.75f;
}

WheelCollider::~WheelCollider() {
  // CurrentWorld may answer null and, unlike GetWorld, makes no world just to forget a wheel.
  if (auto* w = physics_detail::CurrentWorld()) w->Forget(*this);
}

void WheelCollider::OnEnable() { physics_detail::GetWorld().AddWheel(*this); }

void WheelCollider::OnDisable() {
  if (auto* w = physics_detail::CurrentWorld()) w->RemoveWheel(*this);
  // Clearing this makes isGrounded and GetGroundHit answer false at once, without waiting for a
  // step.
  state_->grounded = false;
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
  // On false, hit is left as the caller passed it.
  if (!state_->grounded) return false;
  hit = state_->hit;
  return true;
}

Rigidbody* WheelCollider::attachedRigidbody() const {
  // An inactive wheel's look-up skips inactive ancestors, whose switching moves no version.
  if (!gameObject().activeInHierarchy()) return GetComponentInParent<Rigidbody>();
  // The cache is refreshed from a const method, hence the cast.
  State& st = const_cast<State&>(*state_);
  const uint64_t hierarchy = Transform::hierarchyVersion(), components = GameObject::componentVersion();
  // Either version moving means the body above may differ. A null result is cached in the same
  // way, so a wheel without a body does not search again until something changes.
  if (st.bodyHierarchy != hierarchy || st.bodyComponents != components) {
    st.body = GetComponentInParent<Rigidbody>();
    st.bodyHierarchy = hierarchy;
    st.bodyComponents = components;
  }
  return st.body;
}

float WheelCollider::sprungMass() const {
  // Zero counts as an override; a negative value brings back the share worked out from the layout.
  if (state_->sprungMassOverride >= 0) return state_->sprungMassOverride;
  return state_->sprungMass;
}

void WheelCollider::GetWorldPose(Vec3& position, Quat& rotation) const {
  const Transform& t = transform();
  const Quat tr = t.rotation();
  Vec3 up = tr * vec3::up;
  // With 0.3 of travel and 0.1 of compression the wheel centre sits 0.2 below the suspension top.
  // An airborne wheel has compression 0 and hangs fully extended.
  float extension = std::max(suspensionDistance, 0.0f) - state_->compression;
  position = t.TransformPoint(center) - up * extension;
  // Order matters: steer turns the wheel about the object's up axis, then spin turns it about the
  // already steered axle.
  rotation = tr * AngleAxis(steerAngle, vec3::up) * AngleAxis(state_->spinAngle, vec3::right);
}

Bounds WheelCollider::bounds() const {
  Vec3 p;
  Quat q;
  GetWorldPose(p, q);
  const float r = radius * transform().lossyScale().y;
  Bounds b;
  b.center = p;
  // A mirrored object has a negative scale, which would otherwise give negative extents.
  b.extents = Vec3(std::fabs(r));
  return b;
}

void WheelCollider::ConfigureVehicleSubsteps(float speedThreshold, int stepsBelow, int stepsAbove) {
  Rigidbody* rb = attachedRigidbody();
  BodyRec* b = rb ? rb->rec() : nullptr;
  if (!b) {
    // Not simulated yet: keep it on the body once there is one.
    if (rb) physics_detail::GetWorld().AddBody(*rb);
    b = rb ? rb->rec() : nullptr;
    // A wheel with no body above it has nowhere to keep the settings, so the call does nothing.
    if (!b) return;
  }
  b->subThreshold = std::max(speedThreshold, 0.0f);
  // The sub-step count divides the time step, so it must be at least 1.
  b->subBelow = std::clamp(stepsBelow, 1, 64);
  b->subAbove = std::clamp(stepsAbove, 1, 64);
}

namespace {

// Scratch for one wheel during one step. It is built zeroed, so an airborne wheel keeps a null
// collider and ground and zero contact values.
struct WheelWork {
  WheelCollider* w;
  Vec3 top, up, fwd;
  // Radius, suspension travel and spin inertia; radius and mass are floored when filled in, so
  // dividing by Iw stays finite.
  float R, d, Iw;
  bool grounded;
  Vec3 point, normal;
  Collider* collider;
  BodyRec* ground;  // dynamic body under the wheel, if any
  float c;          // compression
  float bump;       // penetration beyond full compression
  Vec3 f, s;        // tyre axes in the ground plane
  float N, sx, sy;
  Vec3 reaction;    // impulse given to the ground body
  // Fixed over the sub-steps (the contact, the ground's motion and the wheel's settings).
  Vec3 r, rApp, groundVel;
  float invF, invS, weight;
  JointSpring sp;
  WheelFrictionCurve fc, sc;
  // Per sub-step terms that stay fixed over the step, worked out once per wheel.
  float motorDw, brakeDw, damping;  // spin changes from the motor and brake, damping divisor
  float target, bumpN;              // spring's rest compression, bump stop's push
  float fcK, scK, fcPeak, scPeak;   // stiffness (never negative) and extremum factors
  float stopF[2], stopS;            // impulse denominators: free and locked wheel, sideways
};

// Shares of the body's weight per wheel: the smallest-norm masses that balance about the centre of
// mass (sum = mass, first moments zero in the body's horizontal plane).
void SprungMasses(const std::vector<WheelWork>& ww, const Quat& bodyRot, const Vec3& com, float mass,
                  std::vector<float>& out) {
  size_t n = ww.size();
  // Equal shares are the answer for a single wheel, and the list is empty for none.
  out.assign(n, n ? mass / n : 0);
  if (n < 2) return;
  Quat inv = glm::inverse(bodyRot);
  // Scratch kept across calls: this runs for every body with wheels every step.
  static thread_local std::vector<float> ones, xs, zs;
  static thread_local std::vector<double> m;
  ones.assign(n, 1.0f);
  xs.resize(n);
  zs.resize(n);
  for (size_t i = 0; i < n; ++i) {
    // In the body's own frame x and z span its horizontal plane, whatever way the body is turned.
    Vec3 l = inv * (ww[i].top - com);
    xs[i] = l.x;
    zs[i] = l.z;
  }
  // Rows: 1, x, z. Solve (A A^T) y = b, m = A^T y, dropping rows that make it singular.
  auto solve = [&](bool useX, bool useZ) -> bool {
    const float* rows[3] = {ones.data(), nullptr, nullptr};
    size_t k = 1;
    if (useX) rows[k++] = xs.data();
    if (useZ) rows[k++] = zs.data();
    // Right-hand side: the shares sum to the mass, and their moments along x and z are zero.
    double A[3][3] = {}, bvec[3] = {mass, 0, 0};
    for (size_t i = 0; i < k; ++i)
      for (size_t j = 0; j < k; ++j)
        for (size_t q = 0; q < n; ++q) A[i][j] += double(rows[i][q]) * rows[j][q];
    // Gaussian elimination with partial pivoting.
    double M[3][4];
    for (size_t i = 0; i < k; ++i) {
      for (size_t j = 0; j < k; ++j) M[i][j] = A[i][j];
      M[i][3] = bvec[i];
    }
    for (size_t c = 0; c < k; ++c) {
      size_t p = c;
      for (size_t r = c + 1; r < k; ++r)
        if (std::fabs(M[r][c]) > std::fabs(M[p][c])) p = r;
      // A pivot near zero means the rows depend on each other, for example when all wheels share
      // one x; the caller then retries with fewer rows.
      if (std::fabs(M[p][c]) < 1e-9 * std::max(1.0, std::fabs(A[0][0]))) return false;
      for (size_t j = 0; j < 4; ++j) std::swap(M[c][j], M[p][j]);
      // Rows above the pivot are cleared too, so the solution is later read off with one division
      // per row.
      for (size_t r = 0; r < k; ++r) {
        if (r == c) continue;
        double f = M[r][c] / M[c][c];
        for (size_t j = c; j < 4; ++j) M[r][j] -= f * M[c][j];
      }
    }
    m.assign(n, 0.0);
    for (size_t i = 0; i < k; ++i) {
      double yi = M[i][3] / M[i][i];
      for (size_t q = 0; q < n; ++q) m[q] += rows[i][q] * yi;
    }
    double sum = 0;
    for (double& v : m) {
      // When the centre of mass lies outside the wheels, the balance can ask for a negative share.
      // Such a wheel gets zero and the rest are rescaled to the full mass.
      v = std::max(v, 0.0);
      sum += v;
    }
    if (sum <= 0) return false;
    for (size_t q = 0; q < n; ++q) out[q] = static_cast<float>(m[q] * mass / sum);
    return true;
  };
  // Front-to-rear balance is tried before side-to-side. Two wheels at x = 0, z = 1 and z = -2
  // under 300 kg fail the full solve, then z alone gives 200 and 100.
  if (!solve(true, true) && !solve(false, true) && !solve(true, false)) out.assign(n, mass / n);
}

// Speed gained along d, at offset r from the centre of mass, per unit of impulse along d. d must
// have unit length; if its line passes through the centre, only invM remains.
float InvMassAlong(float invM, const btMatrix3x3& invI, const Vec3& r, const Vec3& d) {
  Vec3 rc = glm::cross(r, d);
  return invM + glm::dot(rc, FromBt(invI * ToBt(rc)));
}

void SpinFree(WheelWork& p) {
  WheelCollider& w = *p.w;
  float& om = w.state().spin;
  om += p.motorDw;
  // The brake may stop the spin but not reverse it: a spin of 2 rad/s with brakeDw 3 ends at 0.
  if (w.brakeTorque > 0 && std::fabs(om) <= p.brakeDw) om = 0;
  else om -= std::copysign(p.brakeDw, om);
  // Dividing by a value of at least 1 shrinks the spin without changing its sign, however strong
  // the damping.
  om /= p.damping;
}

}  // namespace

// Runs all wheels of one body for a step. dt must be positive, because stopping forces come from
// dividing by the sub-step length.
void SimulateWheels(World& world, BodyRec& b, float dt) {
  static thread_local std::vector<WheelWork> work;
  static thread_local std::vector<float> sprung;
  static thread_local std::vector<RaycastHit> hits;
  work.clear();
  btRigidBody& body = *b.bt;
  const bool simulated = b.inWorld && b.Dynamic();
  bool wantsWake = false;
  for (const physics_detail::StepWheel& sw : b.wheels)
    if (std::fabs(sw.w->motorTorque) > 0 || std::fabs(sw.w->state().spin) > 0.01f) wantsWake = true;
  // A driven or still turning wheel wakes the body, as a sleeping one would ignore the wheel
  // forces.
  if (simulated && wantsWake) body.activate(true);
  // A resting body keeps resting: its wheels still report the ground but push nothing.
  const bool moving = simulated && body.isActive();
  const float M = std::max(b.rb->mass(), 1e-6f);
  const btTransform& pose = b.Pose();
  const Vec3 com = FromBt(pose.getOrigin());
  const Quat bodyRot = FromBt(pose.getRotation());

  for (const physics_detail::StepWheel& sw : b.wheels) {
    WheelCollider* w = sw.w;
    WheelWork p{};
    p.w = w;
    const Transform& t = w->transform();
    Quat tr = t.rotation();
    p.up = tr * vec3::up;
    p.top = t.TransformPoint(w->center);
    p.fwd = tr * AngleAxis(w->steerAngle, vec3::up) * vec3::forward;
    p.R = std::max(w->radius, 0.01f);
    p.d = std::max(w->suspensionDistance, 0.0f);
    p.Iw = 0.5f * std::max(w->mass, 0.01f) * p.R * p.R;
    hits.clear();
    // The ray is as long as the travel plus the radius, the reach of the tyre's lowest point at
    // full extension.
    world.RayAll(p.top, -p.up, p.d + p.R, LayerMask::Everything(), QueryTriggerInteraction::Ignore, hits, true, &b,
                 sw.layer);
    if (!hits.empty() && simulated) {
      const RaycastHit& h = hits.front();
      p.grounded = true;
      p.point = h.point;
      p.normal = glm::dot(h.normal, h.normal) > 0 ? h.normal : p.up;
      p.collider = h.collider;
      // With travel 0.3 and radius 0.5, a hit at 0.6 gives compression 0.2; a hit at 0.45 gives
      // 0.35, split into full compression 0.3 and bump 0.05.
      float travel = p.d + p.R - h.distance;
      p.c = std::clamp(travel, 0.0f, p.d);
      p.bump = std::max(0.0f, travel - p.d);
      if (physics_detail::ColliderRec* cr = h.collider->rec())
        if (cr->body && cr->body->Dynamic() && cr->body->inWorld) p.ground = cr->body;
      Vec3 f = p.fwd - p.normal * glm::dot(p.fwd, p.normal);
      p.f = Normalized(f);
      // A wheel pointing straight along the normal has no direction in the ground plane, so its
      // own forward is used.
      if (glm::dot(p.f, p.f) == 0) p.f = p.fwd;
      p.s = Normalized(glm::cross(p.normal, p.f));
    }
    // Airborne wheels are kept as well: they still spin, and they count in the mass layout.
    work.push_back(p);
  }
  SprungMasses(work, bodyRot, com, M, sprung);
  // Must come before the sub-step set-up, which reads the share back through sprungMass().
  for (size_t i = 0; i < work.size(); ++i) work[i].w->state().sprungMass = sprung[i];

  Vec3 v = FromBt(b.weld ? b.weld->carriedVel : body.getLinearVelocity());
  Vec3 om = FromBt(body.getAngularVelocity());
  // Zero on frozen axes, so multiplying by it keeps gravity and wheel impulses from moving the
  // body along them.
  const Vec3 lf = FromBt(body.getLinearFactor());
  const Vec3 g = b.rb->useGravity() ? world.gravity : Vec3(0);
  const btMatrix3x3 invI = body.getInvInertiaTensorWorld();
  const float invM = 1.0f / M;
  int steps = glm::length(v) < b.subThreshold ? b.subBelow : b.subAbove;
  steps = std::clamp(steps, 1, 64);
  const float h = dt / steps;

  for (WheelWork& p : work) {
    const WheelCollider& w = *p.w;
    p.motorDw = h * w.motorTorque / p.Iw;
    p.brakeDw = h * std::max(w.brakeTorque, 0.0f) / p.Iw;
    p.damping = 1 + h * std::max(w.wheelDampingRate, 0.0f) / p.Iw;
  }

  for (WheelWork& p : work) {
    if (!p.grounded) continue;
    WheelCollider& w = *p.w;
    p.r = p.point - com;
    p.groundVel = Vec3(0);
    if (p.ground) {
      Vec3 gc = FromBt(p.ground->bt->getCenterOfMassPosition());
      // Velocity of the ground body at the contact point, including its rotation, so slip is
      // measured against the moving surface.
      p.groundVel = FromBt(p.ground->bt->getLinearVelocity()) +
                    glm::cross(FromBt(p.ground->bt->getAngularVelocity()), p.point - gc);
    }
    p.sp = w.suspensionSpring();
    // Only gravity along the wheel's down axis loads the spring; a wheel on its side or upside
    // down gets none.
    p.weight = w.sprungMass() * std::max(0.0f, -glm::dot(g, p.up));
    p.fc = w.forwardFriction();
    p.sc = w.sidewaysFriction();
    p.rApp = p.r + p.up * w.forceAppPointDistance;
    p.invF = InvMassAlong(invM, invI, p.rApp, p.f);
    p.invS = InvMassAlong(invM, invI, p.rApp, p.s);
    p.target = Clamp01(p.sp.targetPosition) * p.d;
    // Ten times the spring rate, taken as at least 1000: 0.05 m beyond full compression with a
    // spring of 35000 adds 17500 N.
    p.bumpN = p.bump * std::max(p.sp.spring, 1000.0f) * 10;
    p.fcK = std::max(p.fc.stiffness, 0.0f);
    p.scK = std::max(p.sc.stiffness, 0.0f);
    p.fcPeak = std::max(p.fc.extremumValue, 1e-6f);
    p.scPeak = std::max(p.sc.extremumValue, 1e-6f);
    // Dividing the slip speed by this gives the force that ends it in one sub-step. A free wheel's
    // spin yields too, adding R²/Iw; a locked wheel's does not.
    p.stopF[0] = h * (p.invF + p.R * p.R / p.Iw);
    p.stopF[1] = h * (p.invF + 0.0f);
    p.stopS = h * p.invS;
  }

  for (int step = 0; step < steps; ++step) {
    if (moving) v += g * h * lf;
    // Wheels run one after another on the shared v and om, so each sees the impulses of those
    // before it and their order affects the result.
    for (size_t i = 0; i < work.size(); ++i) {
      WheelWork& p = work[i];
      WheelCollider& w = *p.w;
      if (!p.grounded) {
        SpinFree(p);
        continue;
      }
      Vec3 vp = v + glm::cross(om, p.r) - p.groundVel;

      // Suspension: weight share plus spring about the target, damper on the compression rate.
      const JointSpring& sp = p.sp;
      // Positive while the suspension is being compressed, so the damper adds force then and takes
      // some away on rebound.
      float cdot = -glm::dot(vp, p.up);
      float weight = p.weight;
      float N = weight + sp.spring * (p.c - p.target) + sp.damper * cdot;
      N += p.bumpN;
      N = std::max(N, 0.0f);

      // Tyre.
      const WheelFrictionCurve& fc = p.fc;
      const WheelFrictionCurve& sc = p.sc;
      float vLong = glm::dot(vp, p.f), vLat = glm::dot(vp, p.s);
      float denom = std::max(std::fabs(vLong), kMinSlipSpeed);
      float& spin = w.state().spin;
      float om1 = spin + p.motorDw;
      const float brakeDw = p.brakeDw;
      bool locked = false;
      float residual = 0;  // brake torque left to hold a locked wheel
      if (w.brakeTorque > 0 && std::fabs(om1) <= brakeDw) {
        // Torque left after stopping the spin: with inertia 2.5, h 0.004 and 1 rad/s to stop, 625
        // of a 1000 N m brake is used and 375 remains.
        residual = std::max(w.brakeTorque, 0.0f) - std::fabs(om1) * p.Iw / h;
        om1 = 0;
        locked = true;
      } else {
        om1 -= std::copysign(brakeDw, om1);
      }
      const Vec3& rApp = p.rApp;
      // Positive when the tyre surface outruns the ground, which pushes the body forward; negative
      // when braking.
      float u = om1 * p.R - vLong;
      float sx = u / denom;
      float fxCurve = N * p.fcK * fc.Evaluate(sx);
      float fxStop = std::fabs(u) / p.stopF[locked ? 1 : 0];
      float Fx = std::copysign(std::min(fxCurve, fxStop), u);
      float sy = vLat / denom;
      float fyCurve = N * p.scK * sc.Evaluate(sy);
      float fyStop = std::fabs(vLat) / p.stopS;
      float Fy = -std::copysign(std::min(fyCurve, fyStop), vLat);
      // Friction ellipse of the two extremum forces.
      float fxMax = N * p.fcK * p.fcPeak;
      float fyMax = N * p.scK * p.scPeak;
      if (fxMax > 0 && fyMax > 0) {
        // Both forces at their peaks give e = 2, so each is scaled by 0.707 and their ratio is
        // kept.
        float e = (Fx / fxMax) * (Fx / fxMax) + (Fy / fyMax) * (Fy / fyMax);
        if (e > 1) {
          float k = 1 / std::sqrt(e);
          Fx *= k;
          Fy *= k;
        }
      }
      // Reported slips: on the rising part of the curve, the slip that gives the force used.
      // Only the last sub-step's are reported.
      if (step == steps - 1) {
        float fxFactor = N > 0 && fc.stiffness > 0 ? std::fabs(Fx) / (N * fc.stiffness) : 0;
        float fyFactor = N > 0 && sc.stiffness > 0 ? std::fabs(Fy) / (N * sc.stiffness) : 0;
        // Below the extremum the force may have been cut by the stopping limit or the ellipse, so
        // the slip is worked back from the force actually used.
        p.sx = std::fabs(sx) > fc.extremumSlip ? sx : std::copysign(SlipForFactor(fc, fxFactor), u);
        p.sy = std::fabs(sy) > sc.extremumSlip ? sy : std::copysign(SlipForFactor(sc, fyFactor), vLat);
        if (std::fabs(u) < 1e-6f) p.sx = 0;
        if (std::fabs(vLat) < 1e-6f) p.sy = 0;
      }
      // Spin: the tyre's reaction, held by a locked brake up to its torque.
      if (locked) {
        float tyre = Fx * p.R;
        // Only the part of the tyre's torque beyond what the brake can still hold turns the locked
        // wheel.
        if (std::fabs(tyre) > residual) om1 -= h * std::copysign(std::fabs(tyre) - residual, tyre) / p.Iw;
      } else {
        om1 -= h * Fx * p.R / p.Iw;
      }
      om1 /= p.damping;
      spin = om1;

      Vec3 J = (p.up * N + p.f * Fx + p.s * Fy) * h;
      v += J * invM * lf;
      om += FromBt(invI * ToBt(glm::cross(rApp, J)));
      // The opposite impulse is summed over the sub-steps and given to the ground body once, at
      // the end.
      p.reaction -= J;
      p.N = N;
      // The ray is not cast again, so compression is advanced by its speed: 0.5 m/s over 0.004 s
      // adds 2 mm.
      p.c = std::clamp(p.c + cdot * h, 0.0f, p.d);
    }
  }

  for (WheelWork& p : work) {
    auto& st = p.w->state();
    st.grounded = p.grounded;
    st.compression = p.grounded ? p.c : 0;
    st.spinAngle = std::fmod(st.spinAngle + st.spin * dt * Rad2Deg, 360.0f);
    if (p.grounded) {
      st.hit.point = p.point;
      st.hit.normal = p.normal;
      st.hit.forwardDir = p.f;
      st.hit.sidewaysDir = p.s;
      st.hit.force = p.N;
      st.hit.forwardSlip = p.sx;
      st.hit.sidewaysSlip = p.sy;
      st.hit.collider = p.collider;
      if (p.ground && moving) {
        btRigidBody& gb = *p.ground->bt;
        gb.applyImpulse(ToBt(p.reaction), ToBt(p.point) - gb.getCenterOfMassPosition());
        gb.activate(true);
      }
    } else {
      // Resets the contact so no old collider pointer or force outlives it.
      st.hit = WheelHit{};
    }
  }
  if (moving) {
    // Gravity was added in the sub-steps so the suspension could react to it; the same total is
    // taken out here, leaving just the wheels' effect in the velocity.
    body.setLinearVelocity(ToBt(v - g * dt * lf));
    body.setAngularVelocity(ToBt(om));
  }
}

}  // namespace eng
