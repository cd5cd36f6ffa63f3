/*
 * Registers the outline materials, the culling tiers and the showroom scene, and builds the
 * objects that make up that scene. Registration hands over factories and a scene builder, and the
 * culling asset must be registered before a showroom camera is built, because the camera loads it
 * by name. The scene builder makes the car first, since the orbit camera needs its transform, then
 * the buttons, hint, floor strip and memory-dependent props. The reporter comes last because it is
 * wired to the objects made before it.
 */
#include "content/frontend/interface_content.h"

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/device/application.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "frontend/render/memory_culling.h"
#include "frontend/render/outline_shader_custom.h"
#include "frontend/ui/interface_animation.h"
#include "frontend/ui/orbit_movement.h"
#include "frontend/ui/show_hide_timers.h"
#include "gameplay/controls/fixed_touch_field.h"

namespace content {
namespace {

// One function serves both outline passes: fill picks the shader, and only the fill material gets
// a colour and a width.
std::shared_ptr<eng::Material> OutlineMaterial(const char* name, bool fill) {
  auto m = std::make_shared<eng::Material>(name, fill ? "Outline/Fill" : "Outline/Mask");
  m->SetFloat("_ZTest", 8);
  if (fill) {
    m->SetColor("_OutlineColor", eng::Color(1, 1, 1, 1));
    m->SetFloat("_OutlineWidth", 2);
  }
  return m;
}

// Each tier holds a memory bound in MB, an overall distance and pairs of layer and distance. A
// 3000 MB device is past 2048 but under 4096, so it gets the second tier: 600 overall, props to
// 110, foliage to 80. Every layer distance stays below its tier's overall one.
std::shared_ptr<CamCulling> MakeCamCulling() {
  auto c = std::make_shared<CamCulling>();
  // Layers: 0 default, 8 props, 9 foliage, 10 far buildings, 11 particles.
  c->CullDistances = {
      {2048, 350, {{8, 60}, {9, 40}, {10, 220}, {11, 35}}},
      {4096, 600, {{8, 110}, {9, 80}, {10, 400}, {11, 60}}},
      {8192, 900, {{8, 180}, {9, 140}, {10, 650}, {11, 90}}},
  };
  return c;
}

eng::GameObject& Child(const char* name, eng::GameObject& parent) {
  eng::GameObject& go = eng::GameObject::Create(name);
  go.transform().SetParent(&parent.transform(), false);
  return go;
}

// Says once a second how the showroom stands.
class ShowroomReporter final : public eng::Component {
  // Each reference may be empty; the report tests every one before using it, so a partly wired
  // reporter still runs.
  ENG_COMPONENT(ShowroomReporter)

  eng::Ref<OrbitMovement> orbit;
  eng::Ref<CarColorAnimation> car;
  eng::Ref<eng::Camera> camera;
  eng::Ref<ButtonSlideAnimation> play, shop, settings;
  eng::Ref<eng::Renderer> body;

  void Start() override { StartRoutine(Report()); }

 private:
  // Gives "-" when the button or its rect is not there, otherwise the rounded position, with " in"
  // added once the slide has ended: a finished shop button at its target reads "(380, -700) in".
  static std::string Slide(const ButtonSlideAnimation* b) {
    if (!b || !b->getRect) return "-";
    const eng::Vec2 p = b->getRect->anchoredPosition();
    return fmt::format("({:.0f}, {:.0f}){}", p.x, p.y, b->endedAnimation ? " in" : "");
  }
  eng::Routine Report() {
    while (true) {
      // Waiting comes first, so the first line appears a second after Start. Real time is used so
      // that reports go on even when game time is paused.
      co_await eng::WaitRealtime(1.0f);
      // Missing parts are printed as 0, so a zero here can mean either a real value or an empty
      // reference.
      eng::Log::Infof("[Showroom] orbit yaw {:.1f} pitch {:.1f} spin {:.2f} | dissolve {:.2f} | play {} shop {} "
                      "settings {} | far {:.0f} | body materials {}",
                      orbit ? orbit->rotationYAxis : 0.0f, orbit ? orbit->rotationXAxis : 0.0f,
                      orbit ? orbit->GetX() : 0.0f, car ? car->matValue : 0.0f, Slide(play.get()), Slide(shop.get()),
                      Slide(settings.get()), camera ? camera->farClipPlane() : 0.0f,
                      body ? body->materialCount() : 0);
    }
  }
};

void BuildShowroomScene() {
  eng::ui::EventSystem::FindOrCreate();
  CarColorAnimation& car = BuildDissolveCar({0, 0, 0});
  OrbitMovement& orbit = BuildShowroomCamera(car.transform());

  eng::GameObject& canvas = eng::ui::CreateCanvas("ShowroomCanvas");
  ButtonSlideAnimation& play = BuildSlideInButton(canvas.transform(), "PlayBtn", {0, -700}, 0);
  // Passing play makes this button wait for the play button's slide to end, so the two come in one
  // after the other.
  ButtonSlideAnimation& shop = BuildSlideInButton(canvas.transform(), "ShopBtn", {380, -700}, 1, &play);
  ButtonSlideAnimation& settings = BuildSlideInButton(canvas.transform(), "SettingsBtn", {-420, 600}, 2);
  // Both automatic triggers are turned off, which leaves the timer below as the one thing here
  // that starts this slide.
  settings.actWhenEnabled = false;
  settings.actNow = false;
  // The settings button comes in on request; here a timer asks 2 s after the screen opens.
  settings.gameObject().AddComponentWith<OnEnable_Disable>([&](OnEnable_Disable& t) {
    t.Time = 2;
    // The target method is given by name, so renaming Animate means changing this string too; the
    // compiler will not catch a mismatch.
    t.OnEnableEvent.AddPersistentCall({&settings, "Animate"});
  });

  // Shown 1.5 s, then hidden: the hint that the car can be turned.
  eng::GameObject& hint = eng::ui::CreateRect("DragHint", canvas.transform(), {0, 0}, {500, 80});
  hint.AddComponent<eng::ui::Text>().text = "Drag to turn the car";
  // No time is set here, so the hint's duration is AutoOff's own default.
  hint.AddComponent<AutoOff>();

  // A scrolling light strip on the showroom floor.
  auto& strip = eng::Material::Create("FloorStrip");
  eng::GameObject::Create("FloorStrip").AddComponentWith<ShaderOffsetController>([&](ShaderOffsetController& s) {
    s.speed = 0.5f;
    s.mpb = &strip;
  });

  // Low-memory devices lose the reflections, smaller ones the crowd too.
  eng::GameObject& reflections = eng::GameObject::Create("FloorReflections");
  eng::GameObject& crowd = eng::GameObject::Create("Crowd");
  eng::GameObject::Create("RamBasedObjVisibility").AddComponentWith<RamBasedObjVisibility>(
      [&](RamBasedObjVisibility& r) {
        // The reflections are listed in both entries, the crowd only in the lower one. A 4000 MB
        // device is under 6000 but not 3000, so it loses the reflections and keeps the crowd.
        r.visibilityHandlers.push_back({3000, {&reflections, &crowd}, {}});
        r.visibilityHandlers.push_back({6000, {&reflections}, {}});
      });

  eng::GameObject::Create("ShowroomReporter").AddComponentWith<ShowroomReporter>([&](ShowroomReporter& r) {
    r.orbit = &orbit;
    r.car = &car;
    // The camera is found through the orbit component because BuildShowroomCamera puts both on the
    // same object.
    r.camera = orbit.GetComponent<eng::Camera>();
    r.play = &play;
    r.shop = &shop;
    r.settings = &settings;
    // The first extra mesh is the car's body; the empty check guards the index.
    r.body = car.ExtraMeshes.empty() ? nullptr : car.ExtraMeshes[0]->GetComponent<eng::Renderer>();
  });
  eng::Log::Infof("[Showroom] device memory {} MB", eng::SystemInfo::systemMemorySize());
}

}  // namespace

void RegisterInterfaceContent() {
  eng::Resources::RegisterAsset(OutlineShaderCustom::kMaskResource,
                                [] { return OutlineMaterial("OutlineMask", false); });
  eng::Resources::RegisterAsset(OutlineShaderCustom::kFillResource, [] { return OutlineMaterial("OutlineFill", true); });
  eng::Resources::RegisterAsset("CamCulling", [] { return MakeCamCulling(); });
  eng::SceneManager::Register("Showroom", -1, BuildShowroomScene);
}

// slideFrom is cast straight to the SlideFrom enum, so callers must pass one of its values. A null
// after means there is no other button to wait for.
ButtonSlideAnimation& BuildSlideInButton(eng::Transform& parent, const char* name, eng::Vec2 at, int slideFrom,
                                         ButtonSlideAnimation* after) {
  eng::GameObject& go = eng::ui::CreateRect(name, parent, at, {340, 120});
  go.AddComponent<eng::ui::Image>();
  go.AddComponent<eng::ui::Button>();
  return go.AddComponentWith<ButtonSlideAnimation>([&](ButtonSlideAnimation& b) {
    b.slideFrom = static_cast<ButtonSlideAnimation::SlideFrom>(slideFrom);
    b.playWhenThisEnds = after;
  });
}

OrbitMovement& BuildShowroomCamera(eng::Transform& target) {
  // At order -10 this full-screen field lies beneath canvases with a higher order, so their
  // buttons get a touch before the drag field does.
  eng::GameObject& touch = eng::ui::CreateCanvas("ShowroomTouchCanvas", eng::ui::RenderMode::ScreenSpaceOverlay, -10);
  eng::GameObject& field = eng::ui::CreateRect("TouchField", touch.transform(), {0, 0}, {1080, 1920});
  // The image is fully transparent but still gives the field a graphic for touches to hit;
  // removing it would leave nothing to receive the drag.
  field.AddComponent<eng::ui::Image>().color = eng::Color(0, 0, 0, 0);
  field.AddComponent<FixedTouchField>();

  eng::GameObject& cam = eng::GameObject::Create("ShowroomCamera");
  cam.transform().SetPositionAndRotation({0, 1.5f, -5}, eng::FromEuler(10, 0, 0));
  cam.AddComponent<eng::Camera>();
  // CamCulling is looked up by name, so RegisterInterfaceContent must have run before this.
  cam.AddComponentWith<CullTarvoDistance>(
      [](CullTarvoDistance& c) { c.CamCullingData = eng::Resources::Load<CamCulling>("CamCulling"); });
  return cam.AddComponentWith<OrbitMovement>([&](OrbitMovement& o) {
    o.target = &target;
    o.distance = 6;
    o.ypos = 0.8f;
  });
}

CarColorAnimation& BuildDissolveCar(eng::Vec3 at) {
  eng::GameObject& root = eng::GameObject::Create("ShowroomCar");
  root.transform().SetPosition(at);
  // The root stays inactive while its children and components are put together, so the dissolve,
  // which starts on enable, cannot begin with its materials and meshes unset.
  root.SetActive(false);
  eng::GameObject& placeholder = Child("Placeholder", root);
  placeholder.AddComponent<eng::MeshFilter>().SetSharedMesh(&eng::CreatePrimitiveMesh(eng::PrimitiveType::Cube));
  auto& dissolve = eng::Material::Create("CarDissolve", "Custom/Dissolve");
  // The placeholder shares the very material instance that the animation is given below, so
  // changes to the dissolve value show on it.
  placeholder.AddComponent<eng::MeshRenderer>().SetSharedMaterials({&dissolve});
  eng::GameObject& body = Child("Body", root);
  body.transform().SetLocalScale({1.8f, 1.2f, 4.2f});
  body.AddComponent<eng::MeshFilter>().SetSharedMesh(&eng::CreatePrimitiveMesh(eng::PrimitiveType::Cube));
  auto& paint = eng::Material::Create("CarPaint");
  body.AddComponent<eng::MeshRenderer>().SetSharedMaterials({&paint});
  body.AddComponentWith<OutlineShaderCustom>([](OutlineShaderCustom& o) {
    o.outlineColor = eng::Color(1.0f, 0.85f, 0.2f, 1);
    o.outlineWidth = 4;
    o.outlineMode = OutlineShaderCustom::Mode::OutlineVisible;
  });
  auto& anim = root.AddComponentWith<CarColorAnimation>([&](CarColorAnimation& c) {
    c.materials = {&dissolve};
    // The body goes first in this list; the showroom's reporter relies on that when it reads entry
    // 0.
    c.ExtraMeshes = {&body};
    c.AnimModel = &placeholder;
  });
  // Activation must come after the animation's fields are filled, as this is what enables it and
  // sets off the dissolve.
  root.SetActive(true);
  return anim;
}

}  // namespace content
