// The damage snapshot: JSON under saveName + "_DamageData", members in a fixed order.
#include <cmath>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/settings_store.h"
#include "engine/core/tasks.h"
#include "vehicle/body/motrel_damage.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/parts/motrel_lights.h"
#include "vehicle/core/parts/motrel_wheel_collider.h"

using json = nlohmann::ordered_json;
using D = Motrel_Damage;

namespace {

json Vec(const eng::Vec3& v) { return json{{"x", v.x}, {"y", v.y}, {"z", v.z}}; }
// Members are stored by name, so ReadRot can fetch them in the different order the quaternion
// constructor takes.
json Rot(const eng::Quat& q) { return json{{"x", q.x}, {"y", q.y}, {"z", q.z}, {"w", q.w}}; }

// The nesting must match what FromJson walks: an outer array with one object per mesh, each
// holding its "meshVerts" array. Mesh and vertex order is kept because both are later matched by
// index.
json Meshes(const std::vector<D::OriginalMeshVerts>& meshes) {
  json a = json::array();
  for (const D::OriginalMeshVerts& m : meshes) {
    json verts = json::array();
    for (const eng::Vec3& v : m.meshVerts) verts.push_back(Vec(v));
    a.push_back(json{{"meshVerts", std::move(verts)}});
  }
  return a;
}

json Wheels(const std::vector<D::OriginalWheelPos>& wheels) {
  json a = json::array();
  for (const D::OriginalWheelPos& w : wheels)
    a.push_back(json{{"wheelPosition", Vec(w.wheelPosition)}, {"wheelRotation", Rot(w.wheelRotation)}});
  return a;
}

// A coordinate must be a number a float holds: a larger one would deform the mesh to infinity.
float ReadFloat(const json& j, const char* name) {
  // at() throws when the member is missing, and FromJson's catch turns that into a refusal.
  const json& v = j.at(name);
  if (!v.is_number()) throw std::runtime_error(std::string("\"") + name + "\" is not a number");
  const double d = v.get<double>();
  // The test is negated so that NaN, which fails every comparison, is refused too. 1e39 is a valid
  // double but exceeds the float limit of about 3.4e38, so it throws here instead of reaching the
  // cast.
  if (!(std::fabs(d) <= std::numeric_limits<float>::max()))
    throw std::runtime_error(std::string("\"") + name + "\" is out of range");
  return static_cast<float>(d);
}
eng::Vec3 ReadVec(const json& j) { return {ReadFloat(j, "x"), ReadFloat(j, "y"), ReadFloat(j, "z")}; }
// The constructor takes w first, while the record lists it last.
eng::Quat ReadRot(const json& j) { return eng::Quat(ReadFloat(j, "w"), ReadFloat(j, "x"), ReadFloat(j, "y"), ReadFloat(j, "z")); }

// Returns false so a caller can set the reason and leave in one statement; a null reason is
// allowed.
bool Fail(std::string* reason, const std::string& why) {
  if (reason) *reason = why;
  return false;
}

// Creates the component's snapshot object on first use. The component keeps ownership, so callers
// must not delete the pointer.
D::DamageData* Data(D& damage) {
  if (!*damage.damageData) *damage.damageData = std::make_shared<D::DamageData>();
  return damage.damageData->get();
}

// Saving and loading must build the same key, so both go through here: "Car1" gives
// "Car1_DamageData".
std::string Key(const std::string& saveName) { return saveName + "_DamageData"; }

// A null controller yields null silently, while a vehicle without the component is logged; callers
// stop on null in both cases.
D* DamageOf(Motrel_CarController* cc) {
  if (!cc) return nullptr;
  D* damage = cc->Damage();
  if (!damage)
    eng::Log::Error("Damage component couldn't found on the vehicle named: " + cc->gameObject().name() + "!");
  return damage;
}

// Takes a parsed record into the component and puts it into the damage-waiting state.
void Adopt(D& damage, D::DamageData&& loaded) {
  Data(damage);
  damage.originalMeshData = std::move(loaded.originalMeshData);
  damage.damagedMeshData = std::move(loaded.damagedMeshData);
  damage.originalWheelData = std::move(loaded.originalWheelData);
  damage.damagedWheelData = std::move(loaded.damagedWheelData);
  // The shorter list ends the loop: with four lamps and two saved flags, lamps 2 and 3 keep their
  // present state. Empty lamp references are skipped but still use up their index.
  for (size_t i = 0; i < damage.lights.size() && i < loaded.lightData.size(); ++i)
    if (Motrel_Light* l = damage.lights[i].get()) l->broken = loaded.lightData[i];
  // Clearing repairNow drops a pending repair, which would otherwise run before the damage pass
  // and undo the loaded state. deformingNow set with deformed cleared marks the loaded vertices as
  // still to be written.
  damage.repairNow = false;
  damage.repaired = false;
  damage.deformingNow = true;
  damage.deformed = false;
}

// An empty reason means there was no text to parse, so only the first line is logged; a refused
// record adds why.
void MissingRecord(Motrel_CarController& cc, const std::string& reason) {
  eng::Log::Error("Damage data couldn't found on the vehicle named: " + cc.gameObject().name() + "!");
  if (!reason.empty()) eng::Log::Warning("[Damage] saved record refused: " + reason);
}

}  // namespace

// ordered_json keeps insertion order, so the order of these assignments is the order of members in
// the text.
std::string Motrel_DamageData::ToJson(const D::DamageData& data) {
  json lightsJson = json::array();
  // Copying into a plain bool matters: vector<bool> yields proxy objects, and the JSON array needs
  // real booleans.
  for (bool b : data.lightData) lightsJson.push_back(b);
  json j;
  j["originalMeshData"] = Meshes(data.originalMeshData);
  j["damagedMeshData"] = Meshes(data.damagedMeshData);
  j["originalWheelData"] = Wheels(data.originalWheelData);
  j["damagedWheelData"] = Wheels(data.damagedWheelData);
  j["lightData"] = std::move(lightsJson);
  return j.dump();
}

// The mesh count comes from the filters but the vertex counts from the original snapshot, so the
// vertex list can be shorter than the mesh count.
Motrel_DamageData::Counts Motrel_DamageData::CountsOf(const D& damage) {
  Counts c;
  c.meshes = damage.meshFilters.size();
  for (const D::OriginalMeshVerts& m : damage.originalMeshData) c.vertices.push_back(m.meshVerts.size());
  c.wheels = damage.originalWheelData.size();
  return c;
}

// The output is filled as parsing proceeds, so after a false result it may hold part of a record.
// Pass a scratch object and use it only on true, as both loaders do.
bool Motrel_DamageData::FromJson(const std::string& text, const Counts& fit, D::DamageData& out, std::string* reason) {
  if (text.empty()) return Fail(reason, "");
  // The false argument turns parse exceptions off; malformed text comes back as a discarded value
  // instead.
  const json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return Fail(reason, "not a JSON object");
  try {
    auto meshes = [&](const char* name, std::vector<D::OriginalMeshVerts>& dst) {
      const json& a = j.at(name);
      if (!a.is_array() || a.size() != fit.meshes)
        throw std::runtime_error(std::string(name) + ": mesh count differs");
      dst.clear();
      for (size_t i = 0; i < a.size(); ++i) {
        const json& verts = a[i].at("meshVerts");
        // A mesh beyond the known vertex counts is accepted at any size. With counts {120, 80},
        // mesh 1 must have 80 vertices and mesh 2 is not compared.
        if (!verts.is_array() || (i < fit.vertices.size() && verts.size() != fit.vertices[i]))
          throw std::runtime_error(std::string(name) + ": vertex count differs");
        D::OriginalMeshVerts m;
        m.meshVerts.reserve(verts.size());
        for (const json& v : verts) m.meshVerts.push_back(ReadVec(v));
        dst.push_back(std::move(m));
      }
    };
    auto wheels = [&](const char* name, std::vector<D::OriginalWheelPos>& dst) {
      const json& a = j.at(name);
      if (!a.is_array() || a.size() != fit.wheels)
        throw std::runtime_error(std::string(name) + ": wheel count differs");
      dst.clear();
      for (const json& w : a) dst.push_back({ReadVec(w.at("wheelPosition")), ReadRot(w.at("wheelRotation"))});
    };
    // Original and damaged lists are held to the same counts, so one index means the same mesh or
    // wheel in both.
    meshes("originalMeshData", out.originalMeshData);
    meshes("damagedMeshData", out.damagedMeshData);
    wheels("originalWheelData", out.originalWheelData);
    wheels("damagedWheelData", out.damagedWheelData);
    out.lightData.clear();
    // Lamp flags are not matched against a count here; Adopt copes with a different number.
    for (const json& b : j.at("lightData")) out.lightData.push_back(b.get<bool>());
  } catch (const std::exception& e) {
    return Fail(reason, e.what());
  }
  return true;
}

void Motrel_DamageData::SaveDamageRaw(Motrel_CarController* cc, const std::string& saveName) {
  D* damage = DamageOf(cc);
  if (!damage) return;
  D::DamageData* data = Data(*damage);
  // The snapshot is refilled from the component before it is turned into text, so an earlier
  // save's contents are not written again.
  data->Initialize(*damage);
  eng::SettingsStore::SetString(Key(saveName), ToJson(*data));
  eng::Log::Info("Damage Saved For " + damage->transform().root().gameObject().name());
}

void Motrel_DamageData::LoadDamageRaw(Motrel_CarController* cc, const std::string& saveName) {
  D* damage = DamageOf(cc);
  if (!damage) return;
  // Parsing into a local keeps the component untouched when the record is refused.
  D::DamageData loaded;
  std::string reason;
  if (!FromJson(eng::SettingsStore::GetString(Key(saveName)), CountsOf(*damage), loaded, &reason)) {
    MissingRecord(*cc, reason);
    return;
  }
  Adopt(*damage, std::move(loaded));
  // Must follow Adopt, which sets the flags that make the pass due.
  damage->CheckDamageRaw();
  eng::Log::Info("Damage data loaded on vehicle named: " + cc->gameObject().name());
}

void Motrel_DamageData::SaveDamage(Motrel_CarController* cc, const std::string& saveName) {
  D* damage = DamageOf(cc);
  if (!damage) return;
  // The record is copied on the main thread; the task only writes the text.
  auto record = std::make_shared<D::DamageData>();
  // The task shares this separate record rather than the component's snapshot, so a later save can
  // refill the snapshot while the text is still being built.
  record->Initialize(*damage);
  *Data(*damage) = *record;
  eng::Ref<D> self(damage);
  // The key is built now and captured by value, because saveName is a reference that may be gone
  // when the callback runs.
  const std::string key = Key(saveName);
  eng::Tasks::Run<std::string>([record] { return ToJson(*record); },
                               [self, key](std::string text) {
                                 // The component may have been destroyed while the task ran; the
                                 // text is then dropped and nothing is stored.
                                 D* d = self.get();
                                 if (!d) return;
                                 eng::SettingsStore::SetString(key, text);
                                 eng::Log::Info("Damage Saved For " + d->transform().root().gameObject().name());
                               });
}

void Motrel_DamageData::LoadDamage(Motrel_CarController* cc, const std::string& saveName) {
  D* damage = DamageOf(cc);
  if (!damage) return;
  struct Parsed {
    D::DamageData data;
    bool ok = false;
    std::string reason;
  };
  // What the parse checks against is copied here, so the task reads nothing the main thread writes.
  const Counts fit = CountsOf(*damage);
  const std::string text = eng::SettingsStore::GetString(Key(saveName));
  eng::Ref<D> self(damage);
  eng::Ref<Motrel_CarController> car(cc);
  // The result travels as a shared pointer, so handing it from the task to the callback copies no
  // vertex lists.
  eng::Tasks::Run<std::shared_ptr<Parsed>>(
      [text, fit] {
        auto p = std::make_shared<Parsed>();
        p->ok = FromJson(text, fit, p->data, &p->reason);
        return p;
      },
      [self, car](std::shared_ptr<Parsed> p) {
        D* d = self.get();
        Motrel_CarController* c = car.get();
        // Both are needed: the component receives the data and the controller supplies the name
        // for the log.
        if (!d || !c) return;
        if (!p->ok) {
          MissingRecord(*c, p->reason);
          return;
        }
        // The component changes only here, in the callback, never inside the parsing task.
        Adopt(*d, std::move(p->data));
        d->CheckDamage();
        eng::Log::Info("Damage data loaded on vehicle named: " + c->gameObject().name());
      });
}
