#pragma once
// A refuel station's trigger (its parent object is the station's visible part). Driven into, it
// opens the controller's refuel panel, hides the station for 7.2 s of real time and serves no
// one again in this visit. On foot it shows the hint to bring a vehicle, in the helicopter the
// hint to change vehicle.
//
// The station holds the incoming-call offers (one panel registration) while it serves; it gives
// that registration back once, when the refuel completes or when the serving vehicle leaves,
// whichever comes first. Hiding the station switches its own trigger off, so the leaving
// vehicle is often never seen.
#include "engine/core/component.h"
#include "engine/core/object.h"

class GameManager;

class RefillTrigger : public eng::Component {
  ENG_COMPONENT(RefillTrigger)

  eng::Ref<eng::GameObject> particle;  // the station's effect object

  void Start() override;
  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;

  bool collected() const { return isCollected; }
  bool holdsPanel() const { return holdsPanel_; }
  // Gives back the station's hold on the call offers (once).
  void ReleasePanel();

 private:
  eng::Ref<GameManager> gameManager;
  bool isCollected = false;
  float originalTimeScale = 1;
  eng::Ref<eng::GameObject> visualsRoot;
  bool holdsPanel_ = false;
};
