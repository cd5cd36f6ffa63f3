#pragma once
// Resources by name: assets (settings assets, clips, action maps) and templates.
// Providers are registered once (configuration, kept across engine resets); the loaded
// instance is made on first load and cached until the engine resets.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/engine.h"

namespace eng {

class Resources {
 public:
  using AssetFactory = std::function<std::shared_ptr<Asset>()>;
  using TemplateFactory = std::function<GameObject&()>;
  static void RegisterAsset(std::string name, AssetFactory f);
  static void RegisterTemplate(std::string name, TemplateFactory f);
  static bool Has(std::string_view name);

  // Empty (nullptr) when missing or of another type.
  template <class T>
  static T* Load(std::string_view name) {
    if constexpr (std::is_same_v<T, GameObject>) {
      return LoadTemplate(name);
    } else {
      return dynamic_cast<T*>(LoadAsset(name));
    }
  }
  static Asset* LoadAsset(std::string_view name);
  static GameObject* LoadTemplate(std::string_view name);
  static void ClearCache();  // engine reset
};

}  // namespace eng
