/*
 * Waits with the nav agent stopped, tests a sphere around itself on each update, and at the first
 * matching collider sets isChasing, which ends the polling.
 */
#include "gameplay/missions/chase_ai.h"

#include "engine/anim/animator.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"

void ChaseAI::Start() {
  animator = GetComponent<eng::Animator>();
  agent = GetComponent<eng::NavMeshAgent>();
  if (agent) agent->Stop();
}

void ChaseAI::Update() {
  if (isChasing) return;
  for (eng::Collider* c : eng::Physics::OverlapSphere(transform().position(), detectionRange, playerLayer)) {
    // The layer mask defaults to everything, so the tag is what tells the player apart.
    if (!c->CompareTag("Player")) continue;
    StartChase(&c->transform());
    return;
  }
}

void ChaseAI::StartChase(eng::Transform*) {
  isChasing = true;
  if (agent) {
    agent->Resume();
    if (destinationPoint) agent->SetDestination(destinationPoint->position());
  }
  if (animator) animator->SetBool("isRunning", true);
}
