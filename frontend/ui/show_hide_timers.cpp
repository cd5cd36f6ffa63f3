/*
 * Acts on enabling through a named delayed call, a waiting routine or at once. The name given to
 * CancelInvoke must match the one given to Invoke, or the pending call would outlive the
 * disabling.
 */
#include "frontend/ui/show_hide_timers.h"

#include "engine/core/ops.h"

ENG_OP(OnEnable_Disable, enableFunc);
ENG_OP(AutoOff, Off);

void OnEnable_Disable::OnEnable() { Invoke("enableFunc", Time); }

void OnEnable_Disable::OnDisable() {
  CancelInvoke("enableFunc");
  OnDisableEvent.Invoke();
}

void OnEnable_Disable::enableFunc() { OnEnableEvent.Invoke(); }

void enableFalse::OnEnable() { StartRoutine(DisableAfter()); }

eng::Routine enableFalse::DisableAfter() {
  co_await eng::Wait(timeToDisable);
  gameObject().SetActive(false);
}

void Enabler::OnEnable() {
  if (Data) Data->SetActive(true);
}

void AutoOff::OnEnable() { Invoke("Off", kDelay); }

void AutoOff::OnDisable() { CancelInvoke("Off"); }

void AutoOff::Off() { gameObject().SetActive(false); }
