/*
 * Turns the officer's combat actions into timed presses of the on-screen buttons and stick. The
 * handlers first ask the live officer whether the action is possible, then press and leave
 * releases and follow-up presses to the shared ButtonScript, which runs them before later frames.
 * They return at once, so true means the action has begun, not that it is over. A burst of fire
 * that breaks off later is reported through ReportAutoplayFailure instead of the error text.
 */
#include "content/autoplay/officer_autoplay.h"

#include <cmath>
#include <functional>
#include <vector>

#include "characters/cover/cover.h"
#include "characters/motor/character_motor.h"
#include "characters/player/third_person_camera.h"
#include "characters/player/third_person_controller.h"
#include "characters/weapons/weapons.h"
#include "content/autoplay/on_foot_autoplay.h"
#include "content/autoplay/ui_autoplay.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/legacy.h"

namespace content {
namespace {

using eng::input::TouchKit;

// Button presses and releases due at later frames (run time), applied before each frame.
class ButtonScript final : public eng::EngineSystem {
 public:
  using Step = std::function<void()>;
  // The time is a point on the realtimeSinceStartup clock, so callers add their delay to Now().
  void At(double due, Step step) { steps_.push_back({due, std::move(step)}); }
  void PreFrame(float) override {
    // The tiny margin lets a step due exactly now run in this frame despite rounding.
    const double now = eng::Time::realtimeSinceStartup() + 1e-9;
    // Steps may schedule more steps: run the due ones from a copy.
    std::vector<Entry> due;
    // Due entries leave steps_ before any of them runs, since a step that calls At would grow the
    // vector and invalidate this iterator.
    for (auto it = steps_.begin(); it != steps_.end();) {
      if (it->due <= now) {
        due.push_back(std::move(*it));
        it = steps_.erase(it);
      } else {
        ++it;
      }
    }
    // Steps due in the same frame run in the order they were scheduled, not by due time. One they
    // add waits for the next PreFrame at the earliest.
    for (auto& e : due) e.step();
  }

 private:
  struct Entry {
    double due;
    Step step;
  };
  std::vector<Entry> steps_;
};

ButtonScript& Script() { return eng::Engine::Get().GetSystem<ButtonScript>(); }
double Now() { return eng::Time::realtimeSinceStartup(); }

// Fills in the error only when it returns null, so callers can return false straight away.
Ostrim::CharacterMotor* Officer(std::string& error) {
  auto* c = eng::FindObjectOfType<Ostrim::ThirdPersonController>();
  Ostrim::CharacterMotor* m = c ? c->Motor() : nullptr;
  if (!m) error = "there is no officer on foot";
  return m;
}

// Any equip state other than Equipped counts as holding no gun, for example while a weapon is
// still being drawn.
Ostrim::BaseGun* GunInHand(Ostrim::CharacterMotor& m, std::string& error) {
  Ostrim::BaseGun* gun = m.WeaponEquipState() == Ostrim::WeaponEquipState::Equipped ? m.ActiveWeapon().Gun() : nullptr;
  if (!gun) error = "the officer holds no gun";
  return gun;
}

// The delayed release keeps the pointer and not a copy of the text, so pass a string literal or
// something else that outlives the 0.1 s.
void Tap(const char* button) {
  TouchKit::SetButton(button, true);
  Script().At(Now() + 0.1, [button] { TouchKit::SetButton(button, false); });
}

bool Aim(const nlohmann::json& a, std::string& error) {
  Ostrim::CharacterMotor* m = Officer(error);
  if (!m || !GunInHand(*m, error)) return false;
  const double seconds = a.value("seconds", 1.0);
  // An infinite time is refused because the release would never come due and "Zoom" would stay
  // down.
  if (!(seconds > 0) || !std::isfinite(seconds)) {
    error = "\"seconds\" must be above 0";
    return false;
  }
  TouchKit::SetButton("Zoom", true);
  Script().At(Now() + seconds, [] { TouchKit::SetButton("Zoom", false); });
  eng::Log::Infof("[Autoplay] aim for {:.1f} s", seconds);
  return true;
}

// One pull every 0.3 s (pressed 0.15 s); "empty" keeps pulling while bullets are loaded.
void Pull(int left, bool untilEmpty) {
  // A burst is a chain of calls, each scheduling the next. With 3 shots the pulls come at 0, 0.3
  // and 0.6 s, and the call at 0.9 s finds nothing left and ends the chain. The officer and gun
  // are looked up again each time because either may be gone since the last pull.
  std::string error;
  Ostrim::CharacterMotor* m = Officer(error);
  Ostrim::BaseGun* gun = m ? m->ActiveWeapon().Gun() : nullptr;
  if (!gun) {
    ReportAutoplayFailure("fire: the officer no longer holds a gun");
    return;
  }
  // Tested before pressing, so the last call of a chain presses nothing. When pulling until empty,
  // the count is ignored and only the loaded bullets decide.
  if (untilEmpty ? gun->LoadedBulletsLeft <= 0 : left <= 0) return;
  TouchKit::SetButton("Fire", true);
  // The release falls halfway to the next pull, so that each pull is a fresh press and not one
  // long hold.
  Script().At(Now() + 0.15, [] { TouchKit::SetButton("Fire", false); });
  Script().At(Now() + 0.3, [left, untilEmpty] { Pull(left - 1, untilEmpty); });
}

bool Fire(const nlohmann::json& a, std::string& error) {
  Ostrim::CharacterMotor* m = Officer(error);
  Ostrim::BaseGun* gun = m ? GunInHand(*m, error) : nullptr;
  if (!gun) return false;
  const bool untilEmpty = a.contains("shots") && a["shots"] == "empty";
  int shots = 1;
  // A number counts pulls, not bullets: 5 shots with 3 bullets loaded still press the button 5
  // times.
  if (!untilEmpty && a.contains("shots")) {
    if (!a["shots"].is_number_integer() || a["shots"].get<int>() < 1) {
      error = "\"shots\" must be a count of 1 or more, or \"empty\"";
      return false;
    }
    shots = a["shots"].get<int>();
  }
  if (gun->LoadedBulletsLeft <= 0) {
    error = "the gun is empty (reload first)";
    return false;
  }
  // The 1000 is only a filler, as Pull does not test the count in this mode.
  Pull(untilEmpty ? 1000 : shots, untilEmpty);
  eng::Log::Infof("[Autoplay] fire {}", untilEmpty ? std::string("until empty") : std::to_string(shots));
  return true;
}

bool Reload(const nlohmann::json&, std::string& error) {
  Ostrim::CharacterMotor* m = Officer(error);
  Ostrim::BaseGun* gun = m ? GunInHand(*m, error) : nullptr;
  if (!gun) return false;
  if (!gun->CanLoad()) {
    error = "the gun cannot load (full, or no bullets left)";
    return false;
  }
  Tap("Reload");
  eng::Log::Infof("[Autoplay] reload");
  return true;
}

bool TakeCover(const nlohmann::json&, std::string& error) {
  Ostrim::CharacterMotor* m = Officer(error);
  if (!m) return false;
  // An officer already in cover passes without another cover in reach.
  if (!m->IsInCover() && !m->PotentialCover()) {
    error = "no cover within reach of the officer";
    return false;
  }
  Tap("TakeCover");
  eng::Log::Infof("[Autoplay] cover");
  return true;
}

bool Climb(const nlohmann::json& a, std::string& error) {
  Ostrim::CharacterMotor* m = Officer(error);
  if (!m) return false;
  const std::string direction = a.value("direction", std::string("forward"));
  float h = 0, v = 0;
  if (!StickOf(direction, h, v, error)) return false;
  const auto* cam = eng::FindObjectOfType<Ostrim::ThirdPersonCamera>();
  const float yaw = cam ? cam->Horizontal : 0;
  // atan2(h, v) gives the turn away from forward: 0 for forward, 90 for right, 180 for back, -90
  // for left. With the camera at yaw 90, "right" becomes 180 and the world direction (0, 0, -1).
  // Without a camera the yaw counts as 0.
  const float angle = yaw + std::atan2(h, v) * eng::Rad2Deg;
  const eng::Vec3 world{std::sin(angle * eng::Deg2Rad), 0, std::cos(angle * eng::Deg2Rad)};
  // The obstacle is looked for before the stick moves, so a refused climb leaves the input
  // untouched.
  if (!m->FindClimbCoverInDirection(world)) {
    error = "nothing to climb " + direction + " of the officer";
    return false;
  }
  TouchKit::SetAxis("Horizontal", h);
  TouchKit::SetAxis("Vertical", v);
  // The stick is already pushed when "Climb" goes down at 0.05 s and is let go at 0.3 s, after the
  // button's release at about 0.15 s, so the direction holds for the whole tap.
  Script().At(Now() + 0.05, [] { Tap("Climb"); });
  Script().At(Now() + 0.3, [] {
    TouchKit::SetAxis("Horizontal", 0);
    TouchKit::SetAxis("Vertical", 0);
  });
  eng::Log::Infof("[Autoplay] climb {}", direction);
  return true;
}

bool Grenade(const nlohmann::json& a, std::string& error) {
  Ostrim::CharacterMotor* m = Officer(error);
  if (!m) return false;
  if (!m->PotentialGrenade()) {
    error = "the officer carries no grenade";
    return false;
  }
  if (m->HasGrenadeInHand()) {
    error = "a grenade is already in hand";
    return false;
  }
  const double hold = a.value("hold", 0.6);
  if (!(hold > 0) || !std::isfinite(hold)) {
    error = "\"hold\" must be above 0";
    return false;
  }
  // "hold" runs from this press to the throw and is not how long the button stays down. With 0.6,
  // "Grenade" is down from 0 to 0.1 s and "Fire" from 0.6 to about 0.7 s.
  TouchKit::SetButton("Grenade", true);
  Script().At(Now() + 0.1, [] { TouchKit::SetButton("Grenade", false); });
  Script().At(Now() + hold, [] { Tap("Fire"); });
  eng::Log::Infof("[Autoplay] grenade, thrown after {:.1f} s", hold);
  return true;
}

bool Melee(const nlohmann::json&, std::string& error) {
  Ostrim::CharacterMotor* m = Officer(error);
  if (!m) return false;
  // The equip state is tested first, so the active weapon is only asked about melee once it is in
  // hand.
  if (m->WeaponEquipState() != Ostrim::WeaponEquipState::Equipped || !m->ActiveWeapon().HasMelee()) {
    error = "the officer holds no melee weapon";
    return false;
  }
  Tap("Melee");
  eng::Log::Infof("[Autoplay] melee");
  return true;
}

}  // namespace

std::vector<std::pair<std::string, AutoplayHandler>> OfficerAutoplayActions() {
  return {{"aim", Aim},     {"fire", Fire},       {"reload", Reload}, {"cover", TakeCover},
          {"climb", Climb}, {"grenade", Grenade}, {"melee", Melee}};
}

}  // namespace content
