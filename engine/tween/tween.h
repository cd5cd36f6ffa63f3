#pragma once
// Value tweens and delayed calls on the tween clock.
//
// A tween moves a value from where it is when it starts (after its delay) to an end value
// over a duration, along an easing curve (OutQuad unless set). Tweens advance in the tween
// system's frame update (after Update, before delayed calls and LateUpdate), by scaled time,
// or by unscaled time after SetUpdate(true) (then they run at time scale 0); a tween's first
// advance is in the frame after the one that made it.
//   Tween::To([&] { return image.fillAmount(); }, [&](float v) { image.SetFillAmount(v); }, 1.0f, 0.5f)
//       .SetTarget(&image).SetEase(Ease::Linear).OnComplete([&] { ... });
// On its last step the value is set exactly to the end, OnUpdate runs, then OnComplete runs
// once and the tween is killed (unless SetAutoKill(false)). A tween tied to a target (the
// transform for the transform tweens, or SetTarget) dies without callbacks once the target
// is destroyed. Killing from inside a callback is safe. Loops: SetLoops(n) plays n times
// (-1 forever); Yoyo plays every second loop backwards. Handles are cheap copies; a default
// handle, or one whose tween has been killed, ignores every call.
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/tween/ease.h"

namespace eng {

enum class LoopType { Restart, Yoyo };

namespace detail {
struct TweenState {
  std::function<void()> capture;      // reads the start value
  std::function<void(float)> apply;   // writes the value for an eased fraction
  float duration = 0;
  float delay = 0;
  Ease ease = Ease::OutQuad;
  bool unscaled = false;
  int loops = 1;
  LoopType loopType = LoopType::Restart;
  RefBase target;
  bool hasTarget = false;
  bool autoKill = true;
  std::function<void()> onUpdate;
  std::function<void()> onComplete;
  // run state
  bool killed = false;
  bool paused = false;
  bool complete = false;
  bool started = false;
  float delayLeft = 0;
  float elapsed = 0;
  int loopsDone = 0;
  uint64_t createdFrame = 0;
};

template <class T>
T TweenLerp(const T& a, const T& b, float t) {
  if constexpr (std::is_same_v<T, Quat>) {
    return glm::slerp(a, b, t);
  } else if constexpr (std::is_same_v<T, Color>) {
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
  } else {
    return a + (b - a) * t;
  }
}
template <class T>
inline constexpr bool kTweenable = std::is_same_v<T, float> || std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> ||
                                   std::is_same_v<T, Vec4> || std::is_same_v<T, Color> || std::is_same_v<T, Quat>;
}  // namespace detail

class Tween {
 public:
  Tween() = default;

  // --- making tweens ---
  // Generic: getter and setter of a float, Vec2, Vec3, Vec4, Color or Quat (Quat goes the
  // shortest way round). The type is the end value's.
  template <class G, class S, class T>
  static Tween To(G getter, S setter, T end, float duration) {
    static_assert(detail::kTweenable<T>, "tweens move float, Vec2, Vec3, Vec4, Color or Quat values");
    auto st = Make(duration);
    auto start = std::make_shared<T>();
    st->capture = [getter, start]() mutable { *start = getter(); };
    st->apply = [setter, start, end](float e) mutable { setter(detail::TweenLerp(*start, end, e)); };
    return Tween(st);
  }
  // A value from -> to handed to onValue (no getter).
  static Tween Float(float from, float to, float duration, std::function<void(float)> onValue);
  // Transform tweens (tied to the transform).
  static Tween Move(Transform& t, const Vec3& to, float duration);
  static Tween MoveLocal(Transform& t, const Vec3& to, float duration);
  static Tween Rotate(Transform& t, const Vec3& eulerTo, float duration);  // world, shortest way
  static Tween Rotate(Transform& t, const Quat& to, float duration);
  static Tween RotateLocal(Transform& t, const Vec3& eulerTo, float duration);
  static Tween Scale(Transform& t, const Vec3& to, float duration);
  static Tween Scale(Transform& t, float to, float duration);
  // Calls fn after delay seconds of the tween clock; unscaled unless ignoreTimeScale is
  // false (as the usual tween libraries do).
  static Tween DelayedCall(float delay, std::function<void()> fn, bool ignoreTimeScale = true);

  // --- tweens by target ---
  // Kills every tween tied to target (completing them first when complete); the count.
  static int KillTweensOf(const Object* target, bool complete = false);
  static int KillAll(bool complete = false);
  static bool IsTweening(const Object* target);
  static int ActiveCount();

  // --- settings (before or while it runs) ---
  Tween& SetEase(Ease e);
  Tween& SetDelay(float seconds);
  Tween& SetUpdate(bool unscaledTime);
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  Tween& SetTarget(const Object* target);
  Tween& SetAutoKill(bool autoKill);
  Tween& OnUpdate(std::function<void()> fn);
  Tween& OnComplete(std::function<void()> fn);

  // --- control ---
  // With complete, jumps to the end and runs OnComplete first.
  void Kill(bool complete = false);
  void Complete();
  void Pause();
  void Play();
  // Back to the start value and the start of its delay (a killed tween stays dead).
  void Restart();

  bool IsActive() const;
  bool IsPlaying() const;
  bool IsComplete() const;
  float Duration() const;
  float Elapsed() const;  // in the current loop, without the delay
  int CompletedLoops() const;

  // One step of a tween (the tween system calls it each frame).
  static void Step(detail::TweenState& s, float dt);

 private:
  explicit Tween(std::shared_ptr<detail::TweenState> s) : s_(std::move(s)) {}
  static std::shared_ptr<detail::TweenState> Make(float duration);
  static void Finish(detail::TweenState& s);
  std::shared_ptr<detail::TweenState> s_;
};

// The tween module's frame hook.
class TweenSystem final : public EngineSystem {
 public:
  static TweenSystem& Get() { return Engine::Get().GetSystem<TweenSystem>(); }
  ~TweenSystem() override;
  void FrameUpdate(float dt) override;
  void Add(std::shared_ptr<detail::TweenState> s) { tweens_.push_back(std::move(s)); }
  const std::vector<std::shared_ptr<detail::TweenState>>& tweens() const { return tweens_; }

 private:
  std::vector<std::shared_ptr<detail::TweenState>> tweens_;
};

}  // namespace eng
