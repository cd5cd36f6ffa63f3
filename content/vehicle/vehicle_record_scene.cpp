/*
 * Extends the player-driven test scene with a second, parked car and a HUD, and logs what the
 * recorder, HUD, level of detail and audio do during a run. The builder creates the objects and
 * passes them to one reporting component, which assigns the cars their roles when it starts. From
 * then on it watches the recorder every frame for mode changes, while a routine writes the
 * periodic lines.
 */
#include "content/vehicle/vehicle_record_scene.h"

#include <algorithm>
#include <memory>
#include <string>

#include "content/vehicle/police_car_effects.h"
#include "content/vehicle/vehicle_content.h"
#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "engine/core/resources.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "vehicle/body/motrel_lod.h"
#include "vehicle/body/motrel_recorder.h"
#include "vehicle/core/motrel.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/parts/motrel_other_addons.h"
#include "vehicle/ui/motrel_ui_manager.h"

namespace content {
namespace {

using Mode = Motrel_Recorder::RecorderMode;

// Neutral, and any mode without its own case, falls to the default.
const char* ModeName(Mode m) {
  switch (m) {
    case Mode::Record: return "recording";
    case Mode::Play: return "replaying";
    default: return "neutral";
  }
}

// A text missing from the HUD prints as a dash, so the log line keeps its shape.
std::string Text(const eng::Ref<eng::ui::Text>& t) { return t ? t->text : std::string("-"); }

class VehicleRecordTest : public eng::Component {
  ENG_COMPONENT(VehicleRecordTest)
 public:
  // Filled in by BuildVehicleRecordTestScene. The code below accepts a missing player, parked car
  // or HUD when it reports.
  eng::Ref<Motrel_CarController> player, parked;
  eng::Ref<Motrel_UIManager> hud;

  // The library's first clip, replayed through the facade.
  void ReplayFirstRecord() {
    Motrel_Records* library = Motrel_Records::Instance();
    if (!library || library->records.empty() || !player) {
      eng::Log::Warning("[VehicleRecordTest] no record to replay");
      return;
    }
    Motrel::StartStopReplay(player.get(), &library->records.front());
  }

  void Start() override {
    // After every car has announced itself: the first car drives, the second stays parked.
    Motrel::SetEngine(parked.get(), false);
    Motrel::SetControl(parked.get(), false);  // the player's keys reach the driven car only
    Motrel::RegisterPlayerVehicle(player.get());
    StartRoutine(EverySecond());
  }

  // Logs only on a change of mode. Since lastMode_ begins as Neutral, an idle recorder prints
  // nothing at first.
  void Update() override {
    Motrel_Recorder* rec = Recorder();
    if (!rec || rec->mode == lastMode_) return;
    eng::Log::Infof("[Recorder] {} -> {}", ModeName(lastMode_), ModeName(rec->mode));
    // True when a replay has just ended and its clip holds at least one transform, so back() is
    // valid. Comparing the car's position with the clip's last one shows how far the replay
    // drifted.
    if (lastMode_ == Mode::Play && rec->recorded && !rec->recorded->transforms.empty()) {
      const eng::Vec3 p = player->transform().position();
      const eng::Vec3 r = rec->recorded->transforms.back().position;
      // The distance includes height, although only x and z are printed, so it can be larger than
      // the printed coordinates suggest.
      eng::Log::Infof("[Recorder] replay of {} ended at ({:.1f}, {:.1f}); the recording ended at ({:.1f}, {:.1f}), "
                      "{:.1f} m apart",
                      rec->recorded->recordName, p.x, p.z, r.x, r.z, eng::Magnitude(p - r));
    }
    // Updated last, because the lines above still need the mode that was left.
    lastMode_ = rec->mode;
  }

 private:
  // Looked up again on each call; a missing player, add-on hub or recorder gives null, and Update
  // then waits for a later frame.
  Motrel_Recorder* Recorder() {
    Motrel_OtherAddons* hub = player ? player->OtherAddonsManager() : nullptr;
    return hub ? hub->Recorder() : nullptr;
  }

  eng::Routine EverySecond() {
    for (int s = 1;; ++s) {
      co_await eng::Wait(1.0f);
      Motrel_UIManager* h = hud.get();
      Motrel_Lod* lod = parked ? parked->LOD() : nullptr;
      // Reads 0 when either car is gone, so 0 m does not have to mean that they touch.
      const float d = player && parked ? eng::Magnitude(player->transform().position() - parked->transform().position())
                                       : 0.0f;
      if (h)
        eng::Log::Infof("[VehicleRecordTest] HUD speed {} {}, gear {}, rpm {}; parked car {:.0f} m away at LOD {}",
                        Text(h->speedText), Text(h->speedUnitText), Text(h->gearText), Text(h->RPMText), d,
                        lod ? lod->currentLODLevel : -1);
      // Outside the HUD check, so the audio counts continue without a HUD. As s starts at 1, the
      // first counts come after about 10 s.
      if (s % 10 == 0) AudioCounts();
    }
  }

  // Prints one count per listed clip. The total at the end covers the whole log, so it can exceed
  // their sum when other clips have played.
  static void AudioCounts() {
    const char* clips[] = {kEngineStartClip, kEngineLowOnClip, kEngineIdleOffClip, kGearClip, "Gear_Shift_2",
                           "Gear_Shift_3", kWindClip, "Brake_Squeal", "Reversing", kCrashClip};
    std::string line;
    for (const char* c : clips) line += fmt::format(" {}={}", c, eng::AudioLog::Count(c));
    eng::Log::Infof("[Audio] starts:{} (all {})", line, eng::AudioLog::Entries().size());
  }

  Mode lastMode_ = Mode::Neutral;
};
ENG_OP(VehicleRecordTest, ReplayFirstRecord);

}  // namespace

// Relies on BuildVehicleTestScene naming its car PoliceCar. If the template or that car is
// missing, the scene stays as that function left it, without a parked car, HUD or reporter.
void BuildVehicleRecordTestScene() {
  BuildVehicleTestScene(false);
  eng::GameObject* tpl = eng::Resources::Load<eng::GameObject>(kPoliceCarTemplate);
  eng::GameObject* playerGo = eng::GameObject::Find("PoliceCar");
  if (!tpl || !playerGo) return;
  Motrel_CarController* player = playerGo->GetComponent<Motrel_CarController>();
  // Both cars are 1.8 m wide, so an offset of 3 m leaves 1.2 m between their sides when the player
  // drives straight past.
  eng::GameObject& parkedGo = eng::Instantiate(*tpl, eng::Vec3{3, 0.6f, 100}, eng::QuatIdentity());
  // A different name keeps a search for PoliceCar from finding the parked car.
  parkedGo.SetName("ParkedPoliceCar");
  Motrel_CarController* parked = parkedGo.GetComponent<Motrel_CarController>();
  eng::GameObject& canvas = BuildVehicleHud();
  eng::GameObject::Create("VehicleRecordTest").AddComponentWith<VehicleRecordTest>([&](VehicleRecordTest& t) {
    t.player = player;
    t.parked = parked;
    t.hud = canvas.GetComponent<Motrel_UIManager>();
  });
}

// Registers the library along with the scene, because ReplayFirstRecord reads its clips from
// there; with no clip recorded yet, it logs a warning instead of replaying.
void RegisterVehicleRecordTestScene() {
  // The run's record library starts empty.
  eng::Resources::RegisterAsset("Motrel_Records", [] {
    auto records = std::make_shared<Motrel_Records>();
    records->SetName("Motrel_Records");
    return std::static_pointer_cast<eng::Asset>(records);
  });
  eng::SceneManager::Register(kVehicleRecordTestScene, -1, [] { BuildVehicleRecordTestScene(); });
}

}  // namespace content
