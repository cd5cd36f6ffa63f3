/*
 * Makes assets and templates on first load from factories registered by name, and returns the same
 * instance on later loads. The cache holds weak handles, so an entry whose object has died reads
 * null and the next load runs the factory again. The factories sit in a table of their own, which
 * the reset hook does not touch.
 */
#include "engine/core/resources.h"

#include <map>

#include "engine/core/event.h"

namespace eng {
namespace {
struct Reg {
  std::map<std::string, Resources::AssetFactory, std::less<>> assets;
  std::map<std::string, Resources::TemplateFactory, std::less<>> templates;
};
Reg& R() {
  static Reg r;
  return r;
}
struct Cache {
  // Assets and templates share this map; the casts in the two loaders tell them apart.
  std::map<std::string, RefBase, std::less<>> loaded;
  Cache() {
    detail::RegisterStaticReset(this, [this] { loaded.clear(); });
  }
};
Cache& C() {
  static Cache c;
  return c;
}
// A resource outlives the scene that first loads it: what its factory makes belongs to no scene.
struct OwnerlessScope {
  // Read before the constructor body sets the owner to 0, so nested loads and early returns each
  // put back the value they found.
  int saved = Engine::Get().sceneAssetOwner();
  OwnerlessScope() { Engine::Get().SetSceneAssetOwner(0); }
  ~OwnerlessScope() { Engine::Get().SetSceneAssetOwner(saved); }
};
}  // namespace

void Resources::RegisterAsset(std::string name, AssetFactory f) { R().assets[std::move(name)] = std::move(f); }
void Resources::RegisterTemplate(std::string name, TemplateFactory f) { R().templates[std::move(name)] = std::move(f); }
bool Resources::Has(std::string_view name) { return R().assets.count(name) || R().templates.count(name); }

Asset* Resources::LoadAsset(std::string_view name) {
  auto& c = C().loaded;
  if (auto it = c.find(name); it != c.end())
    if (auto* a = dynamic_cast<Asset*>(it->second.object())) return a;
  auto f = R().assets.find(name);
  if (f == R().assets.end()) return nullptr;
  OwnerlessScope ownerless;
  std::shared_ptr<Asset> a = f->second();
  if (!a) return nullptr;
  Asset* raw = a.get();
  if (raw->name().empty()) raw->SetName(std::string(name));
  // The handle stored next does not keep the asset alive, so the shared pointer goes to the engine
  // first.
  Engine::Get().AdoptAsset(std::move(a));
  c[std::string(name)] = RefBase(raw);
  return raw;
}

GameObject* Resources::LoadTemplate(std::string_view name) {
  auto& c = C().loaded;
  if (auto it = c.find(name); it != c.end())
    if (auto* g = dynamic_cast<GameObject*>(it->second.object())) return g;
  auto f = R().templates.find(name);
  if (f == R().templates.end()) return nullptr;
  OwnerlessScope ownerless;
  GameObject& g = f->second();
  c[std::string(name)] = RefBase(&g);
  return &g;
}

void Resources::ClearCache() { C().loaded.clear(); }

}  // namespace eng
