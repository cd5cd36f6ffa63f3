#pragma once
// The add-on hub: a child of the vehicle whose direct children carry the optional add-ons.
// Each accessor answers its cache and, while the cache is empty, looks again among the hub's
// direct children; each setter overwrites the cache.
#include <array>

#include "vehicle/core/motrel_component.h"

class Motrel_Nos;
class Motrel_Visual_Dashboard;
class Motrel_ExteriorCameras;
class Motrel_Exhausts;
class Motrel_AI;
class Motrel_Recorder;
class Motrel_TrailerAttacher;
class Motrel_Limiter;
class Motrel_WheelBlur;
class Motrel_FuelTank;
class Motrel_BodyTilt;

class Motrel_OtherAddons : public Motrel_Component {
  ENG_COMPONENT(Motrel_OtherAddons)
 public:
  Motrel_OtherAddons() = default;
  Motrel_OtherAddons(const Motrel_OtherAddons&) = default;

  Motrel_Nos* Nos();
  Motrel_Visual_Dashboard* Dashboard();
  Motrel_ExteriorCameras* ExteriorCameras();
  Motrel_Exhausts* Exhausts();
  Motrel_AI* AI();
  Motrel_Recorder* Recorder();
  Motrel_TrailerAttacher* TrailAttacher();
  Motrel_Limiter* Limiter();
  Motrel_WheelBlur* WheelBlur();
  Motrel_FuelTank* FuelTank();
  Motrel_BodyTilt* BodyTilt();

  void SetNos(Motrel_Nos* v);
  void SetDashboard(Motrel_Visual_Dashboard* v);
  void SetExteriorCameras(Motrel_ExteriorCameras* v);
  void SetExhausts(Motrel_Exhausts* v);
  void SetAI(Motrel_AI* v);
  void SetRecorder(Motrel_Recorder* v);
  void SetTrailAttacher(Motrel_TrailerAttacher* v);
  void SetLimiter(Motrel_Limiter* v);
  void SetWheelBlur(Motrel_WheelBlur* v);
  void SetFuelTank(Motrel_FuelTank* v);
  void SetBodyTilt(Motrel_BodyTilt* v);

 private:
  // Raw copies of the slots below, trusted while the count of object deaths stands where it
  // stood when taken; a null one means "read the slot". First in the object, most used first,
  // so that a step's look-ups read one line instead of each slot's handle and shared token.
  eng::Transient<uint64_t> rawAt_;
  eng::Transient<std::array<Motrel_Component*, 11>> raw_;
  template <class T>
  T* Cached(int hot, eng::Transient<eng::Ref<T>>& slot);

 public:
  // Write through the setters, which keep the raw copies true.
  eng::Transient<eng::Ref<Motrel_Nos>> _nos;
  eng::Transient<eng::Ref<Motrel_Visual_Dashboard>> _dashboard;
  eng::Transient<eng::Ref<Motrel_ExteriorCameras>> _exteriorCameras;
  eng::Transient<eng::Ref<Motrel_Exhausts>> _exhausts;
  eng::Transient<eng::Ref<Motrel_AI>> _AI;
  eng::Transient<eng::Ref<Motrel_Recorder>> _recorder;
  eng::Transient<eng::Ref<Motrel_TrailerAttacher>> _trailerAttacher;
  eng::Transient<eng::Ref<Motrel_Limiter>> _limiter;
  eng::Transient<eng::Ref<Motrel_WheelBlur>> _wheelBlur;
  eng::Transient<eng::Ref<Motrel_FuelTank>> _fuelTank;
  eng::Transient<eng::Ref<Motrel_BodyTilt>> _bodyTilt;
};
