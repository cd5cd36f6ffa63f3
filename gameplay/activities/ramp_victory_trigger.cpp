/*
 * Reports a driven car reaching the goal to the controller, once per arming. OnTriggerEnter passes
 * this trigger, the car's body and the effects over and then starts RampCompleteMission;
 * isTriggered blocks further entries until ResetTrigger is called.
 */
#include "gameplay/activities/ramp_victory_trigger.h"

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "gameplay/activities/activity_common.h"
#include "gameplay/controller/game_manager.h"
#include "vehicle/core/motrel_car_controller.h"

void RampVictoryTrigger::Start() { activities::FindGameManager(*this, gameManager); }

void RampVictoryTrigger::OnTriggerEnter(eng::Collider& other) {
  GameManager* gm = gameManager.get();
  if (!gm || !enabled() || isTriggered || !activities::DrivenCar(*gm, other)) return;
  eng::Rigidbody* rb = nullptr;
  if (!activities::FindCar(other, "Motrel_CarController not found!", rb)) return;
  carRb = rb;
  // Set only after the car and its body were found, so a failed look-up leaves the goal armed.
  isTriggered = true;
  // The controller receives the trigger, body and effects before RampCompleteMission starts, so
  // they are in place when it runs.
  gm->rampVictoryTrigger = this;
  gm->playerCarRb = rb;
  gm->SetTrigeredParticle(particle.get(), winFX.get());
  if (winFX) winFX->SetActive(true);
  eng::Log::Info("[Ramp] " + gameObject().name() + " reached");
  gm->RampCompleteMission();
}

void RampVictoryTrigger::ResetTrigger() {
  isTriggered = false;
  if (winFX) winFX->SetActive(false);
  if (particle) particle->SetActive(true);
  eng::Log::Info("[Ramp] " + gameObject().name() + " armed again");
}
