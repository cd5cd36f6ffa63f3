/*
 * Keeps the fuel level within its limits, mirrors it on the HUD and sounds the empty-tank warning.
 * HelicopterController reads and zeroes CurrentFuel directly, so the physics step here picks up
 * outside changes and redraws.
 */
#include "aircraft_traffic/helicopter/gasoline.h"

#include "aircraft_traffic/helicopter/game_canvas.h"
#include "engine/ui/format.h"

namespace Rotavel {

namespace {
std::string F0(float v) { return eng::ui::FormatFixed(v, 0); }
}  // namespace

void Gasoline::Awake() { *instance_ = this; }

void Gasoline::Start() {
  if (GameCanvas* canvas = GameCanvas::Instance(); canvas && canvas->Text_CurrentFuel)
    canvas->Text_CurrentFuel->SetText(F0(CurrentFuel));
}

void Gasoline::FixedUpdate() {
  // Turns a negative level into exactly 0, which the equality tests below and in
  // HelicopterController::OnCollisionEnter depend on.
  if (CurrentFuel <= 0) CurrentFuel = 0;
  Refresh();
  // Playing only when silent repeats the warning without restarting it at each step.
  if (CurrentFuel == 0 && audioSource_Gasoline && !audioSource_Gasoline->isPlaying())
    audioSource_Gasoline->Play();
}

void Gasoline::Add_Gassoline(float amount, eng::AudioClip* clip) {
  // With a capacity of 100, adding 25 to 90 gives 100.
  CurrentFuel = std::min(CurrentFuel + amount, FuelCapacity);
  if (audioSource_Gasoline) {
    if (audioSource_Gasoline->isPlaying()) audioSource_Gasoline->Stop();
    if (clip) audioSource_Gasoline->PlayOneShot(clip);
  }
  Refresh();
}

void Gasoline::Refresh() {
  GameCanvas* canvas = GameCanvas::Instance();
  if (!canvas) return;
  // A tank without capacity reads empty rather than dividing by zero.
  if (canvas->Slider_CurrentFuel)
    canvas->Slider_CurrentFuel->SetValue(FuelCapacity > 0 ? 100 * CurrentFuel / FuelCapacity : 0);
  if (canvas->Text_CurrentFuel) canvas->Text_CurrentFuel->SetText(F0(CurrentFuel));
}

}  // namespace Rotavel
