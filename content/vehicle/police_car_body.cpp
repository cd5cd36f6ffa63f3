/*
 * Gives the police car its visible shell, hinged parts, trailer hitch and damage component.
 * AddPoliceCarBody works on a root that should already have a rigidbody and an add-on hub; when
 * either is missing, it leaves out what depends on it and goes on. The six detachable parts come
 * from one table, which AddPart turns into jointed bodies. Shell and parts share GridBoxMesh,
 * which cuts box faces into a grid so that there are vertices inside the faces for damage to move.
 */
#include "content/vehicle/police_car_body.h"

#include "content/vehicle/vehicle_content.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/joints.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "vehicle/body/motrel_damage.h"
#include "vehicle/body/motrel_detachable_part.h"
#include "vehicle/body/motrel_trailer.h"
#include "vehicle/core/parts/motrel_body_tilt.h"

namespace content {
namespace {

using Type = Motrel_DetachablePart::DetachablePartType;
using Motion = eng::ConfigurableJointMotion;

// Takes the layer as an argument instead of copying the parent's, because detachable parts and the
// hitch sit on layers other than the car's.
eng::GameObject& Child(eng::Transform& parent, const char* name, const eng::Vec3& localPosition, int layer) {
  eng::GameObject& go = eng::GameObject::Create(name);
  go.transform().SetParent(&parent, false);
  go.transform().SetLocalPosition(localPosition);
  go.SetLayer(layer);
  return go;
}

struct PartDef {
  const char* name;
  Type type;
  eng::Vec3 position;  // centre, in the car's space
  eng::Vec3 size;
  // Added to the position it gives the hinge line on the car: the hood's is at z 1.5 - 0.7 = 0.8,
  // its rear edge, and the trunk's at -1.8 + 0.45 = -1.35, its front edge. Doors turn at their
  // front edge, and bumpers hang from one end.
  eng::Vec3 hinge;  // joint anchor, in the part's space
  // Freedom once loose: a hinge about x (hood, trunk), about y (doors), or a dangling bumper.
  Motion angX, angY, angZ;
  // Degrees. A limit matters just where the matching motion is Limited; the zeros belong to locked
  // axes.
  float lowX, highX, limitY, limitZ;
};

// The 1.8 x 1.0 x 4.6 m shell spans y 0.25..1.25 and z -2.3..2.3.
const PartDef kParts[] = {
    {"Hood", Type::Hood, {0, 1.27f, 1.5f}, {1.6f, 0.04f, 1.4f}, {0, 0, -0.7f}, Motion::Limited, Motion::Locked,
     Motion::Locked, -70, 0, 0, 0},
    {"Trunk", Type::Trunk, {0, 1.27f, -1.8f}, {1.6f, 0.04f, 0.9f}, {0, 0, 0.45f}, Motion::Limited, Motion::Locked,
     Motion::Locked, 0, 70, 0, 0},
    {"Door_L", Type::Door, {-0.92f, 0.8f, 0.1f}, {0.04f, 0.8f, 1.1f}, {0, 0, 0.55f}, Motion::Locked, Motion::Limited,
     Motion::Locked, 0, 0, 60, 0},
    {"Door_R", Type::Door, {0.92f, 0.8f, 0.1f}, {0.04f, 0.8f, 1.1f}, {0, 0, 0.55f}, Motion::Locked, Motion::Limited,
     Motion::Locked, 0, 0, 60, 0},
    {"Bumper_F", Type::Bumper_F, {0, 0.45f, 2.36f}, {1.7f, 0.3f, 0.12f}, {0.85f, 0, 0}, Motion::Locked,
     Motion::Locked, Motion::Limited, 0, 0, 0, 25},
    {"Bumper_R", Type::Bumper_R, {0, 0.45f, -2.36f}, {1.7f, 0.3f, 0.12f}, {-0.85f, 0, 0}, Motion::Locked,
     Motion::Locked, Motion::Limited, 0, 0, 0, 25},
};

void AddPart(eng::GameObject& root, eng::Rigidbody& carBody, const PartDef& d) {
  eng::GameObject& go = Child(root.transform(), d.name, d.position, kLayerMotrelDetachablePart);
  go.AddComponentWith<eng::Rigidbody>([](eng::Rigidbody& rb) {
    rb.SetMass(10);
    rb.SetDrag(0);
    rb.SetAngularDrag(0.05f);
  });
  go.AddComponentWith<eng::BoxCollider>([&](eng::BoxCollider& c) { c.size = d.size; });
  go.AddComponentWith<eng::ConfigurableJoint>([&](eng::ConfigurableJoint& j) {
    // Joins the part to the car; without a connected body the joint would pin the part to the
    // world.
    j.connectedBody = &carBody;
    j.anchor = d.hinge;
    j.massScale = 1;
    // Zero makes the joint treat the car as immovable, so a swinging 10 kg part does not tug at
    // the car's handling.
    j.connectedMassScale = 0;
    j.xMotion = j.yMotion = j.zMotion = Motion::Locked;
    j.angularXMotion = d.angX;
    j.angularYMotion = d.angY;
    j.angularZMotion = d.angZ;
    j.lowAngularXLimit.limit = d.lowX;
    j.highAngularXLimit.limit = d.highX;
    j.angularYLimit.limit = d.limitY;
    j.angularZLimit.limit = d.limitZ;
  });
  const float c0[3] = {0, 0, 0};
  const float s[3] = {d.size.x, d.size.y, d.size.z};
  // The mesh is centred on zero because the object already stands at the part's place. Two cells
  // per side give 6 faces of 3 x 3 vertices, 54 in all. The temporary name string lives until the
  // call returns.
  go.AddComponent<eng::MeshFilter>().SetSharedMesh(&GridBoxMesh((std::string("PoliceCar_") + d.name).c_str(), c0, s, 2));
  go.AddComponent<eng::MeshRenderer>();
  eng::GameObject& com = Child(go.transform(), "COM", {0, 0, 0}, kLayerMotrelDetachablePart);
  go.AddComponentWith<Motrel_DetachablePart>([&](Motrel_DetachablePart& p) {
    p.partType = d.type;
    p.COM = &com.transform();
    p.deactiveAfterSeconds = 5;
  });
}

}  // namespace

// The cells count divides the grid, so it must be at least 1. Each face has its own vertices, even
// along shared edges, which makes 6 x (cells + 1) squared in total and keeps the edges sharp when
// normals are computed.
eng::Mesh& GridBoxMesh(const char* name, const float centre[3], const float size[3], int cells) {
  eng::Mesh& m = eng::Engine::Get().NewAsset<eng::Mesh>(name);
  std::vector<eng::Vec3> verts;
  std::vector<int> tris;
  const eng::Vec3 c{centre[0], centre[1], centre[2]};
  const eng::Vec3 h{size[0] * 0.5f, size[1] * 0.5f, size[2] * 0.5f};
  // Each face: a normal axis n with sign, and two in-plane axes u, v.
  for (int n = 0; n < 3; ++n) {
    // Taking the axes in cyclic order (x: y, z; y: z, x; z: x, y) keeps u cross v along +n, so one
    // winding rule serves all three axes.
    const int u = (n + 1) % 3, v = (n + 2) % 3;
    for (float sign : {-1.0f, 1.0f}) {
      const int base = static_cast<int>(verts.size());
      for (int i = 0; i <= cells; ++i)
        for (int j = 0; j <= cells; ++j) {
          eng::Vec3 p{0};
          p[n] = sign * h[n];
          // Runs from -h at i = 0 to +h at i = cells. A 1.8 m side with 30 cells gets a vertex
          // every 6 cm.
          p[u] = -h[u] + 2 * h[u] * static_cast<float>(i) / static_cast<float>(cells);
          p[v] = -h[v] + 2 * h[v] * static_cast<float>(j) / static_cast<float>(cells);
          verts.push_back(c + p);
        }
      for (int i = 0; i < cells; ++i)
        for (int j = 0; j < cells; ++j) {
          // One step in i skips a row of cells + 1 vertices. With 2 cells, i = 1 and j = 0 give a
          // = base + 3 and b = base + 6, the corners of a quad with base + 4 and base + 7.
          const int a = base + i * (cells + 1) + j, b = a + cells + 1;
          // The two faces of an axis look in opposite directions, so the negative one lists its
          // corners in reverse order and both face outwards.
          if (sign > 0) tris.insert(tris.end(), {a, b, b + 1, a, b + 1, a + 1});
          else tris.insert(tris.end(), {a, b + 1, b, a, a + 1, b + 1});
        }
    }
  }
  m.SetVertices(verts);
  m.SetTriangles(tris);
  // Works from the triangles, so it has to follow SetTriangles.
  m.RecalculateNormals();
  m.RecalculateBounds();
  return m;
}

void AddPoliceCarBody(eng::GameObject& root) {
  eng::Rigidbody* carBody = root.GetComponent<eng::Rigidbody>();
  // The shell: 6 faces of 31 x 31 vertices = 5,766, so its octree splits at the first hit.
  eng::GameObject& shell = Child(root.transform(), "Body Shell", {0, 0, 0}, root.layer());
  const float c[3] = {0, 0.75f, 0};
  const float s[3] = {1.8f, 1.0f, 4.6f};
  shell.AddComponent<eng::MeshFilter>().SetSharedMesh(&GridBoxMesh("PoliceCar_Shell", c, s, 30));
  shell.AddComponent<eng::MeshRenderer>();

  eng::Transform* hub = root.transform().Find("Other Addons");
  if (hub) {
    Child(*hub, "Motrel_BodyTilt", {0, 0, 0}, root.layer()).AddComponent<Motrel_BodyTilt>();
    // The hitch: a small trigger box just behind the rear bumper.
    eng::GameObject& hitch = Child(*hub, "Motrel_TrailerAttacher", {0, 0.5f, -2.55f}, 2 /* Ignore Raycast */);
    // Scales the unit trigger box below to 1 x 0.5 x 0.1 m.
    hitch.transform().SetLocalScale({1, 0.5f, 0.1f});
    eng::BoxCollider& box = hitch.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& b) {
      b.isTrigger = true;
      b.size = {1, 1, 1};
    });
    hitch.AddComponentWith<Motrel_TrailerAttacher>([&](Motrel_TrailerAttacher& a) { a.trigger = &box; });
  }
  // The parts are jointed to the car's rigidbody, so without one none of them is made.
  if (carBody)
    for (const PartDef& d : kParts) AddPart(root, *carBody, d);

  Child(root.transform(), "Damage", {0, 0, 0}, root.layer()).AddComponentWith<Motrel_Damage>([](Motrel_Damage& d) {
    // The crash test saves and loads its snapshot under this name.
    d.saveName = "PoliceCar";
  });
}

}  // namespace content
