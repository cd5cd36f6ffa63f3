/*
 * Puts appearance choices on the vehicle and notes them in the hub's loadout. On Initialize a
 * manager reads its stored choice from the loadout and applies it. A later change goes through the
 * same kind of apply step, and the storing variants then call Refresh(this) and SaveIfAuto(), in
 * that order, so that the new state is what gets saved. The WithoutSave variants stop after
 * applying, and the Restore methods do not write the choice back either. Paint and spoilers are
 * linked: a new body colour is passed on through the hub, and a newly chosen spoiler picks its
 * colour up from the loadout.
 */
#include "vehicle/customisation/motrel_vehicle_upgrade_appearance.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "engine/physics/wheel_collider.h"
#include "vehicle/camera/motrel_get_bounds.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_settings.h"
#include "vehicle/core/parts/motrel_wheel_collider.h"
#include "vehicle/customisation/motrel_customizer.h"

namespace {

// True when the loadout holds a real colour; Motrel_NotPainted is the marker for "keep the built
// colour".
bool Painted(const Motrel_CustomizationLoadout* l) { return l && !Motrel_SameColor(l->paint, Motrel_NotPainted); }

// Switches the whole list at once; empty references are skipped, and the managers' index fields
// are not touched.
template <class T>
void ShowAll(std::vector<eng::Ref<T>>& items, bool show) {
  for (auto& i : items)
    if (i) i->gameObject().SetActive(show);
}

// A stored or requested index the list does not hold means "none" (logged).
int Checked(int index, size_t size, const char* what) {
  // -1 passes silently because it is a valid choice. With three items, 2 is returned as it is,
  // while 3 or -2 is logged and becomes -1. With an empty list every index but -1 is refused.
  if (index == -1 || (index >= 0 && static_cast<size_t>(index) < size)) return index;
  eng::Log::Errorf("{} index {} is out of range (0..{}); none is chosen", what, index, static_cast<int>(size) - 1);
  return -1;
}

}  // namespace

// --- paint ---

void Motrel_VehicleUpgrade_Paint::UpdatePaint(const eng::Color& color) {
  if (!paintMaterial) {
    eng::Log::Error("Body material is not selected for this painter, disabling this painter!");
    SetEnabled(false);
    return;
  }
  // The search starts at the car's root, so body parts outside this painter's own branch are found
  // too; without a controller only the painter's own children are searched.
  Motrel_CarController* car = CarController();
  eng::Transform& root = car ? car->transform() : transform();
  for (eng::MeshRenderer* r : root.gameObject().GetComponentsInChildren<eng::MeshRenderer>(true)) {
    // The matching slots must be collected before materials() is called: from then on the renderer
    // shows its own copies, which no longer compare equal to paintMaterial. For the same reason a
    // second call finds nothing new in a renderer already handled and does not add its copies
    // twice.
    std::vector<size_t> slots;
    const auto& shared = r->sharedMaterials();
    for (size_t i = 0; i < shared.size(); ++i)
      if (shared[i].get() == paintMaterial.get()) slots.push_back(i);
    if (slots.empty()) continue;
    std::vector<eng::Material*> own = r->materials();  // the renderer's own copies from now on
    for (size_t i : slots) instanceMaterials.emplace_back(own[i]);
  }
  // Colours the copies gathered by earlier calls as well as the new ones. This is what makes a
  // repeated repaint work, since those renderers are skipped by the search above.
  for (auto& m : instanceMaterials)
    if (m) m->SetColor(id, color);
}

void Motrel_VehicleUpgrade_PaintManager::GetAllPainters() {
  paints.clear();
  for (Motrel_VehicleUpgrade_Paint* p : GetComponentsInChildren<Motrel_VehicleUpgrade_Paint>(true)) paints.emplace_back(p);
}

// Applies the stored colour without saving it again. The marker Motrel_NotPainted leads to
// Restore, any other colour to PaintWithoutSave.
void Motrel_VehicleUpgrade_PaintManager::Initialize() {
  if (paints.empty()) return;
  Motrel_CustomizationLoadout* l = Loadout();
  if (!l) return;
  // The built colours first, so Restore below has them on the first run too.
  if (defaultColors.empty())
    for (auto& p : paints)
      if (p && p->paintMaterial) defaultColors.push_back(p->paintMaterial->GetColor(p->id));
  color = l->paint;
  if (Motrel_SameColor(color, Motrel_NotPainted))
    Restore();
  else
    PaintWithoutSave(color);
  // Reading the colours again after painting still gives the built ones, because UpdatePaint
  // writes to the renderers' copies and leaves paintMaterial alone.
  defaultColors.clear();
  for (auto& p : paints)
    if (p && p->paintMaterial) defaultColors.push_back(p->paintMaterial->GetColor(p->id));
}

// Shared by the storing and the non-storing call. It only changes the vehicle and the color field;
// the loadout is left to Paint.
void Motrel_VehicleUpgrade_PaintManager::Apply(const eng::Color& c) {
  color = c;
  for (auto& p : paints)
    if (p) p->UpdatePaint(c);
  // The spoilers take the new colour along.
  Motrel_Customizer* hub = Hub();
  // The marker colour is not passed on, as it would be painted on the spoilers as if it were a
  // real colour. The call has no effect while no spoiler is chosen.
  if (hub && hub->SpoilerManager() && !Motrel_SameColor(c, Motrel_NotPainted)) hub->SpoilerManager()->Paint(c);
}

// Apply has to come first: Refresh copies this manager's current state, so called earlier it would
// store the previous colour.
void Motrel_VehicleUpgrade_PaintManager::Paint(const eng::Color& c) {
  if (paints.empty()) return;
  Apply(c);
  Refresh(this);
  SaveIfAuto();
}

void Motrel_VehicleUpgrade_PaintManager::PaintWithoutSave(const eng::Color& c) {
  if (paints.empty()) return;
  Apply(c);
}

// Gives the painters their built colours while the color field follows the loadout. It calls the
// painters directly instead of Apply, so the spoilers are not repainted here.
void Motrel_VehicleUpgrade_PaintManager::Restore() {
  if (Motrel_CustomizationLoadout* l = Loadout()) color = l->paint;
  // Pairs colours and painters by position and stops at the shorter list; before Initialize has
  // filled defaultColors nothing is repainted.
  for (size_t i = 0; i < defaultColors.size() && i < paints.size(); ++i)
    if (paints[i]) paints[i]->UpdatePaint(defaultColors[i]);
}

// --- wheels ---

eng::GameObject* Motrel_VehicleUpgrade_WheelManager::DefaultWheelObj() {
  // Made once and then reused. The first wheel that has a model serves as the source, and the copy
  // is parented to this manager with a neutral local pose and scale.
  if (defaultWheelObj) return defaultWheelObj.get();
  Motrel_CarController* car = CarController();
  if (!car) return nullptr;
  for (Motrel_WheelCollider* w : car->GetComponentsInChildren<Motrel_WheelCollider>()) {
    if (!w->wheelModel) continue;
    eng::GameObject& copy = eng::Instantiate(w->wheelModel->gameObject(), &transform());
    copy.transform().SetLocalPosition({0, 0, 0});
    copy.transform().SetLocalRotation(eng::QuatIdentity());
    copy.transform().SetLocalScale({1, 1, 1});
    copy.SetActive(false);
    defaultWheelObj = &copy;
    break;
  }
  return defaultWheelObj.get();
}

void Motrel_VehicleUpgrade_WheelManager::Initialize() {
  // Called before any wheel set is applied, so the copy is taken from the built model and not from
  // a replacement.
  if (eng::GameObject* d = DefaultWheelObj()) d->SetActive(false);
  Motrel_CustomizationLoadout* l = Loadout();
  if (!l) return;
  Motrel_ChangableWheels* sets = MotrelChangableWheels();
  // Without the wheel-set asset the count is 0, so any stored index but -1 is refused. That is why
  // sets can be used below without a null check once wheelIndex is not -1.
  const size_t count = sets ? sets->wheels.size() : 0;
  wheelIndex = Checked(l->wheel, count, "Wheel set");
  if (wheelIndex != -1)
    ChangeWheels(sets->wheels[wheelIndex].wheel.get(), true);
  else
    Choose(-1);
}

// Applies a choice without storing it. The result tells UpdateWheel whether there is something to
// store: true for -1 and for a usable set, false for an index outside the list or an entry without
// a wheel object.
bool Motrel_VehicleUpgrade_WheelManager::Choose(int index) {
  wheelIndex = index;
  if (index == -1) {
    // Restore sets wheelIndex to 0, so -1 has to be written again after it; otherwise the first
    // wheel set would be stored as the choice.
    Restore();
    wheelIndex = -1;  // "the built wheels" is a choice that is kept
    return true;
  }
  Motrel_ChangableWheels* sets = MotrelChangableWheels();
  if (!sets || index < 0 || static_cast<size_t>(index) >= sets->wheels.size() || !sets->wheels[index].wheel) {
    eng::Log::Error("Motrel_ChangableWheels doesn't have that wheelIndex numbered " + std::to_string(index));
    return false;
  }
  ChangeWheels(sets->wheels[index].wheel.get(), true);
  return true;
}

// A refused index ends here, so the loadout is neither refreshed nor saved for it.
void Motrel_VehicleUpgrade_WheelManager::UpdateWheel(int index) {
  if (!Choose(index)) return;
  Refresh(this);
  SaveIfAuto();
}

void Motrel_VehicleUpgrade_WheelManager::UpdateWheelWithoutSave(int index) { Choose(index); }

namespace {
// Marks the wheels added by ChangeWheels, which is how they are told apart from the built children
// under the same model.
constexpr const char* kWheelCopyTag = "Motrel_ChangedWheel";

// Returns whether the model carried replacement wheels. The copies are listed first because
// destroying them inside the loop would change the child list being walked. The immediate destroy
// matters as well: both callers walk the children again right afterwards and must not meet the old
// copies.
bool RemoveCopies(eng::Transform& model) {
  std::vector<eng::GameObject*> copies;
  for (eng::Transform* c : model.children())
    if (c->gameObject().CompareTag(kWheelCopyTag)) copies.push_back(&c->gameObject());
  for (eng::GameObject* c : copies) eng::DestroyImmediate(c);
  return !copies.empty();
}
}  // namespace

// Hangs a copy of the given wheel under each wheel model and can resize the physics wheels to
// match. It neither sets wheelIndex nor stores anything.
void Motrel_VehicleUpgrade_WheelManager::ChangeWheels(eng::GameObject* wheel, bool applyRadius) {
  // Accepts a template or an object active in the scene; a null or hidden scene object is ignored
  // without a log.
  if (!wheel || (!wheel->isTemplate() && !wheel->activeInHierarchy())) return;
  Motrel_CarController* car = CarController();
  if (!car) return;
  // Measured once on the source wheel, so every physics wheel gets the same radius.
  const float radius = Motrel_GetBounds::MaxBoundsExtent(wheel->transform());
  for (Motrel_WheelCollider* w : car->GetComponentsInChildren<Motrel_WheelCollider>(true)) {
    eng::Transform* model = w->wheelModel.get();
    if (!model) continue;
    RemoveCopies(*model);  // copies from an earlier change go; the built model stays, hidden
    // Only the children are hidden. The model object itself is left as it is, because the new copy
    // is parented to it and would be hidden with it.
    for (eng::Transform* c : model->children()) c->gameObject().SetActive(false);
    eng::GameObject& copy = eng::Instantiate(*wheel, w->transform().position(), w->transform().rotation(), model);
    copy.SetTag(kWheelCopyTag);
    copy.transform().SetLocalPosition({0, 0, 0});
    copy.transform().SetLocalRotation(eng::QuatIdentity());
    copy.SetActive(true);
    // Wheels at positive local x are mirrored so that the outer face points away from the car on
    // both sides: a scale x of 1 becomes -1.
    if (w->transform().localPosition().x > 0) {
      eng::Vec3 s = copy.transform().localScale();
      s.x = -s.x;
      copy.transform().SetLocalScale(s);
    }
    if (applyRadius && radius > 0)
      if (eng::WheelCollider* physics = w->WheelCollider()) {
        // The radius is noted only if this wheel has no entry yet. With a built radius of 0.34 and
        // two changes to 0.40 and 0.45, the entry stays 0.34, which is what Restore needs.
        bool known = false;
        for (auto& [wheelRef, built] : *builtRadius_) known |= wheelRef.get() == w;
        if (!known) builtRadius_->emplace_back(w, physics->radius);
        physics->radius = radius;
      }
  }
}

// Leaves wheelIndex at 0; Choose(-1) sets it to -1 afterwards.
void Motrel_VehicleUpgrade_WheelManager::Restore() {
  wheelIndex = 0;
  Motrel_CarController* car = CarController();
  if (!car) return;
  // The built wheel model comes back in place: copies go, the built children show again, and
  // the physics wheels take the built model's size.
  DefaultWheelObj();
  for (Motrel_WheelCollider* w : car->GetComponentsInChildren<Motrel_WheelCollider>(true)) {
    eng::Transform* model = w->wheelModel.get();
    if (!model) continue;
    // A model without copies was not changed, so its children and radius are left alone. Where
    // copies were removed, all remaining children are switched on.
    if (!RemoveCopies(*model)) continue;
    for (eng::Transform* c : model->children()) c->gameObject().SetActive(true);
    for (auto& [wheelRef, built] : *builtRadius_)
      if (wheelRef.get() == w && w->WheelCollider()) w->WheelCollider()->radius = built;
  }
}

// --- spoilers ---

void Motrel_VehicleUpgrade_Spoiler::UpdatePaint(const eng::Color& color) {
  // -1 means that this spoiler has no slot to paint, so it keeps its own colour without a log.
  if (index == -1) return;
  if (!bodyRenderer) {
    eng::Log::Error("Body renderer of this spoiler is not selected!");
    return;
  }
  // The colour goes to the renderer's own copies, so other users of the shared material keep
  // theirs. A slot number the renderer lacks is ignored.
  std::vector<eng::Material*> own = bodyRenderer->materials();
  if (index >= 0 && static_cast<size_t>(index) < own.size() && own[index]) own[index]->SetColor(id, color);
}

void Motrel_VehicleUpgrade_SpoilerManager::GetAllSpoilers() {
  spoilers.clear();
  for (auto* s : GetComponentsInChildren<Motrel_VehicleUpgrade_Spoiler>(true)) spoilers.emplace_back(s);
}

void Motrel_VehicleUpgrade_SpoilerManager::Initialize() {
  if (spoilers.empty()) return;
  Motrel_CustomizationLoadout* l = Loadout();
  if (!l) return;
  Choose(l->spoiler, true);
}

// Hides every spoiler before showing the chosen one, so at most one is visible. An index outside
// the list leaves all of them hidden.
void Motrel_VehicleUpgrade_SpoilerManager::Choose(int index, bool paintIt) {
  spoilerIndex = Checked(index, spoilers.size(), "Spoiler");
  DisableAll();
  if (spoilerIndex == -1) return;
  Motrel_VehicleUpgrade_Spoiler* s = spoilers[spoilerIndex].get();
  if (s) s->gameObject().SetActive(true);
  Motrel_CustomizationLoadout* l = Loadout();
  // The colour is taken from the loadout, so a spoiler chosen after the body was painted and
  // stored matches it. Without a stored colour the spoiler stays as built.
  if (paintIt && Painted(l) && s && s->bodyRenderer) Paint(l->paint);
}

void Motrel_VehicleUpgrade_SpoilerManager::Upgrade(int index) {
  if (spoilers.empty()) return;
  Choose(index, true);
  Refresh(this);
  SaveIfAuto();
}

void Motrel_VehicleUpgrade_SpoilerManager::UpgradeWithoutSave(int index) {
  if (spoilers.empty()) return;
  Choose(index, true);
}

// Colours the hidden spoilers too, but only while one is chosen. With none chosen the call is
// dropped, and Choose applies the stored colour later.
void Motrel_VehicleUpgrade_SpoilerManager::Paint(const eng::Color& color) {
  if (spoilers.empty() || spoilerIndex == -1) return;
  for (auto& s : spoilers)
    if (s) s->UpdatePaint(color);
}

void Motrel_VehicleUpgrade_SpoilerManager::DisableAll() { ShowAll(spoilers, false); }
void Motrel_VehicleUpgrade_SpoilerManager::EnableAll() { ShowAll(spoilers, true); }
// Drops the choice in this manager only; the loadout still holds the old index until something
// refreshes it.
void Motrel_VehicleUpgrade_SpoilerManager::Restore() {
  spoilerIndex = -1;
  DisableAll();
}

// --- sirens ---

void Motrel_VehicleUpgrade_SirenManager::GetAllSirens() {
  sirens.clear();
  for (auto* s : GetComponentsInChildren<Motrel_VehicleUpgrade_Siren>(true)) sirens.emplace_back(s);
}

// Same pattern as the spoilers without the colour: check the index, hide all, show one.
void Motrel_VehicleUpgrade_SirenManager::Choose(int index) {
  sirenIndex = Checked(index, sirens.size(), "Siren");
  DisableAll();
  if (sirenIndex != -1 && sirens[sirenIndex]) sirens[sirenIndex]->gameObject().SetActive(true);
}

void Motrel_VehicleUpgrade_SirenManager::Initialize() {
  if (sirens.empty()) return;
  if (Motrel_CustomizationLoadout* l = Loadout()) Choose(l->siren);
}

// With an empty list nothing is stored either, so an index already in the loadout survives on a
// vehicle without sirens.
void Motrel_VehicleUpgrade_SirenManager::Upgrade(int index) {
  if (sirens.empty()) return;
  Choose(index);
  Refresh(this);
  SaveIfAuto();
}

void Motrel_VehicleUpgrade_SirenManager::UpgradeWithoutSave(int index) {
  if (!sirens.empty()) Choose(index);
}

void Motrel_VehicleUpgrade_SirenManager::DisableAll() { ShowAll(sirens, false); }
void Motrel_VehicleUpgrade_SirenManager::EnableAll() { ShowAll(sirens, true); }
void Motrel_VehicleUpgrade_SirenManager::Restore() {
  sirenIndex = -1;
  DisableAll();
}

// --- decals ---

namespace {
// Ties a side's decal to its index member by pointer, so that a loop or a lookup by location can
// write to the manager's own fields.
struct Side {
  eng::Ref<Motrel_VehicleUpgrade_Decal>* decal;
  int* index;
};
}  // namespace

// A null or unlisted material gives -1. If the same material is listed twice, the later position
// wins.
int Motrel_VehicleUpgrade_DecalManager::FindMaterialIndex(const eng::Material* material) const {
  int found = -1;
  for (size_t i = 0; i < decals.size(); ++i)
    if (material && decals[i].get() == material) found = static_cast<int>(i);
  return found;
}

// Gives each side that exists the blank material and the requested visibility. The index fields
// stay as they are; without decal_Null the sides keep their last material.
void Motrel_VehicleUpgrade_DecalManager::Blank(bool show) {
  for (auto* d : {&decalFront, &decalBack, &decalLeft, &decalRight}) {
    if (!*d) continue;
    if (decal_Null) (*d)->SetDecal(decal_Null.get());
    (*d)->gameObject().SetActive(show);
  }
}

void Motrel_VehicleUpgrade_DecalManager::Initialize() {
  Motrel_CustomizationLoadout* l = Loadout();
  if (!l) return;
  Side sides[] = {{&decalFront, &index_decalFront}, {&decalBack, &index_decalBack},
                  {&decalLeft, &index_decalLeft}, {&decalRight, &index_decalRight}};
  // Must stay in the same order as sides[] above, since both are read with the same i.
  const int stored[] = {l->decalIndexFront, l->decalIndexBack, l->decalIndexLeft, l->decalIndexRight};
  // Hides all four sides first, so a side whose stored index is -1 needs no further handling.
  Blank(false);
  for (int i = 0; i < 4; ++i) {
    *sides[i].index = Checked(stored[i], decals.size(), "Decal");
    // The index is already set at this point, so a side without a decal object still remembers its
    // stored choice.
    if (*sides[i].index == -1 || !*sides[i].decal) continue;
    (*sides[i].decal)->gameObject().SetActive(true);
    (*sides[i].decal)->SetDecal(decals[*sides[i].index].get());
  }
}

// The order of sides[] defines what location means: 2 shows the left decal and sets
// index_decalLeft to the material's place in decals. A material that is not listed is shown all
// the same, with index -1. A location outside 0 to 3 changes nothing and returns false.
bool Motrel_VehicleUpgrade_DecalManager::Apply(int location, eng::Material* material) {
  Side sides[] = {{&decalFront, &index_decalFront}, {&decalBack, &index_decalBack},
                  {&decalLeft, &index_decalLeft}, {&decalRight, &index_decalRight}};
  if (location < 0 || location > 3) return false;
  Side s = sides[location];
  if (*s.decal) {
    (*s.decal)->gameObject().SetActive(true);
    (*s.decal)->SetDecal(material);
  }
  *s.index = FindMaterialIndex(material);
  return true;
}

void Motrel_VehicleUpgrade_DecalManager::Upgrade(int location, eng::Material* material) {
  Apply(location, material);
  Refresh(this);
  SaveIfAuto();
}

void Motrel_VehicleUpgrade_DecalManager::UpgradeWithoutSave(int location, eng::Material* material) {
  Apply(location, material);
}

void Motrel_VehicleUpgrade_DecalManager::DisableAll() { Blank(false); }
// Shows the sides with the blank material when decal_Null is set, not with the decals chosen
// before.
void Motrel_VehicleUpgrade_DecalManager::EnableAll() { Blank(true); }
void Motrel_VehicleUpgrade_DecalManager::Restore() {
  index_decalFront = index_decalBack = index_decalLeft = index_decalRight = -1;
  Blank(false);
}

// --- neon ---

Motrel_VehicleUpgrade_Neon* Motrel_VehicleUpgrade_NeonManager::Neon() {
  // Each path returns an object, so the other methods use the result without a null check. The
  // child search includes inactive objects, which prevents a second neon when the existing one is
  // hidden.
  if (_neon) return _neon.get();
  if (auto* found = GetComponentInChildren<Motrel_VehicleUpgrade_Neon>(true)) {
    _neon = found;
    return found;
  }
  eng::GameObject& go = eng::GameObject::Create("Neon");
  go.transform().SetParent(&transform(), false);
  go.transform().SetLocalPosition({0, 0, 0});
  go.transform().SetLocalRotation(eng::QuatIdentity());
  _neon = &go.AddComponent<Motrel_VehicleUpgrade_Neon>();
  return _neon.get();
}

int Motrel_VehicleUpgrade_NeonManager::FindMaterialIndex(const eng::Material* material) const {
  int found = -1;
  for (size_t i = 0; i < neons.size(); ++i)
    if (material && neons[i].get() == material) found = static_cast<int>(i);
  return found;
}

void Motrel_VehicleUpgrade_NeonManager::Initialize() {
  // The blank material is set before the loadout is read, so it is what remains when there is no
  // hub or no stored choice.
  Neon()->SetNeonMaterial(neon_Null.get());
  Motrel_CustomizationLoadout* l = Loadout();
  if (!l) return;
  index = Checked(l->neonIndex, neons.size(), "Neon");
  if (index == -1) return;
  Neon()->gameObject().SetActive(true);
  Neon()->SetNeonMaterial(neons[index].get());
}

// The material is shown even when neons does not list it; the index is then -1.
void Motrel_VehicleUpgrade_NeonManager::UpgradeWithoutSave(eng::Material* material) {
  Neon()->gameObject().SetActive(true);
  Neon()->SetNeonMaterial(material);
  index = FindMaterialIndex(material);
}

void Motrel_VehicleUpgrade_NeonManager::Upgrade(eng::Material* material) {
  UpgradeWithoutSave(material);
  Refresh(this);
  SaveIfAuto();
}

// Goes through Neon(), so even switching off creates the child when the vehicle has none.
void Motrel_VehicleUpgrade_NeonManager::DisableAll() { Neon()->gameObject().SetActive(false); }
void Motrel_VehicleUpgrade_NeonManager::EnableAll() { Neon()->gameObject().SetActive(true); }
void Motrel_VehicleUpgrade_NeonManager::Restore() {
  if (!neon_Null) return;
  Neon()->SetNeonMaterial(neon_Null.get());
  Neon()->gameObject().SetActive(false);
}

ENG_OP(Motrel_VehicleUpgrade_WheelManager, UpdateWheel);
ENG_OP(Motrel_VehicleUpgrade_SpoilerManager, Upgrade);
ENG_OP(Motrel_VehicleUpgrade_SirenManager, Upgrade);
