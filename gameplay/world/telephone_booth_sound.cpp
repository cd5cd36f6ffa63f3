/*
 * Turns trigger events into a ringing booth: Rings filters the collider, StartFade swaps the
 * running fade for a new one, and the FadeIn and FadeOut coroutines move the volume one step per
 * frame. Both directions share fadeRoutine, so one fade at a time drives the volume.
 */
#include "gameplay/world/telephone_booth_sound.h"

#include "engine/core/ops.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/tween/tween_animation.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/vehicles/player_vehicle.h"

ENG_OP(TelephoneBoothSound, StopBoothCall);

bool TelephoneBoothSound::Rings(const eng::Collider& other) {
  if (other.CompareTag("Player")) return true;
  GameManager* gm = GameManager::instance();
  if (!gm) return true;  // no gameplay controller: no mission can run
  return gm->CurrentPlayerVehicle || !gm->isMissionStarted;
}

void TelephoneBoothSound::OnTriggerEnter(eng::Collider& other) {
  if (!Rings(other)) return;
  eng::Log::Info("[Booth] " + gameObject().name() + " rings");
  StartFade(FadeIn());
  if (eng::TweenAnimation* a = boothAnimation.get()) a->Play();
}

void TelephoneBoothSound::OnTriggerExit(eng::Collider& other) {
  if (!Rings(other)) return;
  StopBoothCall();
}

void TelephoneBoothSound::StopBoothCall() {
  eng::Log::Info("[Booth] " + gameObject().name() + " falls silent");
  StartFade(FadeOut());
  if (eng::TweenAnimation* a = boothAnimation.get()) a->Pause();
}

void TelephoneBoothSound::StartFade(eng::Routine routine) {
  // Without this stop, an old fade and a new one would pull the volume in opposite directions in
  // the same frames.
  if (*fadeRoutine) StopRoutine(*fadeRoutine);
  *fadeRoutine = StartRoutine(std::move(routine));
}

eng::Routine TelephoneBoothSound::FadeIn() {
  eng::AudioSource* audio = callAudio.get();
  if (!audio) co_return;
  if (!audio->isPlaying()) audio->Play();
  // The reference is tested again after every wait because the source may be gone by then. At
  // fadeSpeed 1, a 0.02 s frame moves the volume by 0.02.
  while (callAudio && callAudio->volume() < 1) {
    callAudio->SetVolume(eng::MoveTowards(callAudio->volume(), 1.0f, fadeSpeed * eng::Time::deltaTime()));
    co_await eng::NextFrame();
  }
}

eng::Routine TelephoneBoothSound::FadeOut() {
  if (!callAudio) co_return;
  while (callAudio && callAudio->volume() > 0) {
    callAudio->SetVolume(eng::MoveTowards(callAudio->volume(), 0.0f, fadeSpeed * eng::Time::deltaTime()));
    co_await eng::NextFrame();
  }
  // A fade-out replaced midway never gets here, so the sound is still playing and FadeIn does not
  // restart it.
  if (callAudio) callAudio->Stop();
}
