/*
 * Runs the object world: it owns the game objects, assets and systems, drives component callbacks
 * and advances the clock one Frame at a time. New components go through Register into waiting
 * lists; RunStarts starts them, SortIfNeeded files them by callback, and Dispatch then calls them
 * in order. Callbacks may create, disable or destroy things in the middle of a loop, so the loops
 * work on snapshots, indexes, nulled entries and RefBase handles. RequestDestroy just queues a
 * target, and ProcessDestroys removes it near the end of the frame. BeginBatch and EndBatch hold
 * back Awake for a group of objects until the outermost batch closes.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <functional>
#include <typeinfo>

#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "engine/core/scene.h"
#include "engine/core/tasks.h"
#include "engine/core/time.h"

namespace eng {

namespace {
std::unique_ptr<Engine>& Instance() {
  static std::unique_ptr<Engine> e;
  return e;
}
bool g_tearingDown = false;
}  // namespace

Engine::Engine() = default;

// While g_tearingDown is set, RequestDestroy returns at once, so a destructor that asks for
// another destroy can't add to the queue being emptied. Objects go before assets and systems, so
// both are still there while component destructors run.
Engine::~Engine() {
  if (current_ == this) current_ = nullptr;
  g_tearingDown = true;
  routines_.Clear();
  invokes_.clear();
  destroyQueue_.clear();
  // Children before parents is not required: destructors never walk the hierarchy (see
  // TearingDown).
  objects_.clear();
  assets_.clear();
  systems_.clear();
  systemOrder_.clear();
  g_tearingDown = false;
}

bool Engine::TearingDown() { return g_tearingDown; }

Engine* Engine::current_ = nullptr;

// Repeated calls return the same engine and just make it current again. The main thread is marked
// when the engine is built, so the first call decides which thread that is.
Engine& Engine::Create() {
  auto& e = Instance();
  if (!e) {
    e.reset(new Engine());
    MainThread::MarkMainThread();
  }
  current_ = e.get();
  return *e;
}

// Destroys the engine, so a reference taken from Create before this call dangles afterwards. The
// process-wide state outside the engine object is reset separately, after its destructor has run.
void Engine::Reset() {
  MainThread::Clear();
  current_ = nullptr;
  Instance().reset();
  ResetProcessStatics();
  SceneManager::ResetState();
  Clock::Reset();
  Log::ClearCapture();
  Get();
}

// ---------------- objects ----------------

GameObject& Engine::NewObject(std::string name, bool asTemplate) {
  std::unique_ptr<GameObject> go(new GameObject(std::move(name)));
  GameObject& ref = *go;
  ref.template_ = asTemplate;
  ref.scene_ = asTemplate ? kTemplateScene : activeScene_;
  // Inside a batch the object is queued, and pendingAwake_ makes OnAttached skip Awake and
  // OnEnable until EndBatch clears it. Templates stay out of the batch because they get no
  // callbacks.
  if (!asTemplate && batchDepth_ > 0) {
    ref.pendingAwake_ = true;
    batch_.push_back(&ref);
  }
  objects_.push_back(std::move(go));
  sceneObjectsDirty_ = true;
  ref.Attach(std::make_unique<Transform>());
  return ref;
}

// Rebuilt on demand when the dirty flag is set, leaving out templates and dead objects. The result
// refers to the cache itself, so a later call may rewrite the contents under a caller who is still
// looping over it.
const std::vector<GameObject*>& Engine::sceneObjects() {
  if (sceneObjectsDirty_) {
    sceneObjects_.clear();
    for (auto& g : objects_)
      if (!g->template_ && !g->dead_) sceneObjects_.push_back(g.get());
    sceneObjectsDirty_ = false;
  }
  return sceneObjects_;
}

void Engine::Register(Component& c) {
  // The flag makes a second call harmless: without it a component would sit twice in the waiting
  // lists and be updated twice a frame.
  if (c.internal().registered) return;
  c.internal().registered = true;
  if (dynamic_cast<Transform*>(&c)) return;  // transforms have no callbacks
  c.internal().callbacks = c.FrameCallbacks();
  pendingBehaviours_.push_back(&c);
  needStart_.push_back(&c);
  ++startEpoch_;
}

// The updater lists may be in the middle of a Dispatch loop that goes by index, so entries there
// are nulled instead of erased, which would shift the rest. SortIfNeeded sweeps out the nulls the
// next time it has work to do.
void Engine::Unlist(Component* c) {
  for (auto* list : {&fixedUpdaters_, &updaters_, &lateUpdaters_})
    std::replace(list->begin(), list->end(), c, static_cast<Component*>(nullptr));
  std::erase(pendingBehaviours_, c);
  std::erase(needStart_, c);
}

void Engine::OnAttached(GameObject& go, Component& c) {
  // seq grows with each attach and breaks ties between components of equal execution order. Both
  // values are set even for templates, which stop before Register.
  c.internal().seq = ++seq_;
  c.internal().order = c.ExecutionOrder();
  if (go.template_) return;
  Register(c);
  if (go.pendingAwake_ || !go.activeInHierarchy()) return;
  // Awake and OnEnable run inside AddComponent.
  c.internal().awoken = true;
  // RequestDestroy reads inCreation: a component destroyed from within its own Awake is marked
  // silentDestroy and gets neither OnEnable nor OnDestroy.
  c.internal().inCreation = true;
  c.Awake();
  c.internal().inCreation = false;
  if (c.destroyRequested() || c.internal().silentDestroy) return;
  // Awake may have switched the component off, or off and on again. In the second case
  // SetComponentEnabled has already run OnEnable, and the enableCalled test prevents a second one.
  if (c.enabled() && !c.internal().enableCalled && go.activeInHierarchy()) EnableComponent(c);
}

void Engine::NotifyActivation(Component& c, bool on) {
  ForEachSystem([&](EngineSystem* s) { s->ActivationChanged(c, on); });
}

// enableCalled records that an OnEnable is owed an OnDisable. It is set before the callback, so a
// component that disables itself inside OnEnable still gets its OnDisable.
void Engine::EnableComponent(Component& c) {
  // The only way a component waiting for Start becomes startable (see RunStarts).
  ++startEpoch_;
  c.internal().enableCalled = true;
  c.OnEnable();
  NotifyActivation(c, true);
}

void Engine::DisableComponent(Component& c) {
  c.internal().enableCalled = false;
  c.OnDisable();
  NotifyActivation(c, false);
}

void Engine::Awaken(GameObject& go) {
  // Index loop: Awake may add components to the same object.
  for (size_t i = 0; i < go.components_.size(); ++i) {
    Component* c = go.components_[i].get();
    if (c->destroyRequested()) continue;
    // Awake or OnEnable of an earlier component may have deactivated the object. The components
    // not reached keep awoken false, so a later activation picks up where this one stopped.
    if (!go.activeInHierarchy()) return;
    if (!c->internal().awoken) {
      c->internal().awoken = true;
      c->internal().inCreation = true;
      c->Awake();
      c->internal().inCreation = false;
      if (c->destroyRequested() || c->internal().silentDestroy) continue;
    }
    if (c->enabled() && !c->internal().enableCalled && go.activeInHierarchy()) EnableComponent(*c);
  }
}

namespace {
// Takes a snapshot of the tree, so callers can run callbacks that reshape the hierarchy without
// disturbing a walk in progress.
void Collect(GameObject& go, bool includeInactive, std::vector<GameObject*>& out) {
  go.Walk(includeInactive, [&](const GameObject& g) {
    out.push_back(const_cast<GameObject*>(&g));
    return false;
  });
}
}  // namespace

void Engine::ActivateTree(GameObject& root) {
  std::vector<GameObject*> objs;
  Collect(root, false, objs);
  RefBase alive;
  for (GameObject* g : objs) {
    alive.Set(g);
    // Objects still held by an open batch are skipped here, because EndBatch will awaken them.
    if (!alive || g->dead_ || g->pendingAwake_) continue;
    Awaken(*g);
  }
}

// Inactive objects are collected too, and enableCalled picks out the components that are owed an
// OnDisable. Routines stop for each component, including disabled ones.
void Engine::DeactivateTree(GameObject& root) {
  std::vector<GameObject*> objs;
  Collect(root, true, objs);
  RefBase alive;
  for (GameObject* g : objs) {
    alive.Set(g);
    if (!alive) continue;
    for (size_t i = 0; i < g->components_.size(); ++i) {
      Component* c = g->components_[i].get();
      routines_.StopAll(c);
      if (c->internal().enableCalled) DisableComponent(*c);
    }
  }
}

void Engine::SetComponentEnabled(Component& c, bool e) {
  if (c.enabled_ == e) return;
  if (dynamic_cast<Transform*>(&c)) return;
  c.enabled_ = e;
  GameObject& go = c.gameObject();
  // The new value is already stored at this point. If no callback may run yet, Awaken reads it
  // later and decides then whether OnEnable is due.
  if (go.template_ || go.pendingAwake_ || !go.activeInHierarchy() || !c.internal().awoken) return;
  if (e && !c.internal().enableCalled) EnableComponent(c);
  else if (!e && c.internal().enableCalled) DisableComponent(c);
}

void Engine::MoveToPersistent(GameObject& go) {
  if (go.template_) return;
  if (go.transform().parent()) {
    Log::Warning("DontDestroyOnLoad only works for root GameObjects or components on root GameObjects.");
    return;
  }
  const int from = go.scene_;
  go.Walk(true, [&](const GameObject& g) {
    const_cast<GameObject&>(g).scene_ = kPersistentScene;
    return false;
  });
  // Objects that move out may still use assets of the scene they came from. Recording that scene
  // makes ReleaseSceneAssets keep its assets when it unloads.
  if (from != kPersistentScene && std::find(scenesHandingOn_.begin(), scenesHandingOn_.end(), from) == scenesHandingOn_.end())
    scenesHandingOn_.push_back(from);
}

// Turns a live tree into a template. Enabled components get OnDisable but no OnDestroy, then leave
// the callback lists and return to an unregistered, unawoken state. Just the sort keys and the
// callback mask survive the reset.
void Engine::MakeTemplate(GameObject& root) {
  std::vector<GameObject*> objs;
  Collect(root, true, objs);
  for (GameObject* g : objs) {
    for (auto& c : g->components_) {
      routines_.StopAll(c.get());
      if (c->internal().enableCalled) DisableComponent(*c);
      Unlist(c.get());
      Component::Internal fresh;
      fresh.seq = c->internal().seq;
      fresh.order = c->internal().order;
      fresh.callbacks = c->internal().callbacks;
      c->internal() = fresh;
      c->objectLive_ = false;
    }
    g->template_ = true;
    g->pendingAwake_ = false;
    g->scene_ = kTemplateScene;
    std::erase(batch_, g);
  }
  sceneObjectsDirty_ = true;
}

// ---------------- batches ----------------

void Engine::BeginBatch() { ++batchDepth_; }
void Engine::EndBatch() {
  // Nested batches count up, so the inner ends do nothing but lower the depth. An EndBatch without
  // a matching BeginBatch is ignored.
  if (batchDepth_ == 0 || --batchDepth_ > 0) return;
  // Creation order; objects created while awakening join the same pass.
  for (size_t i = 0; i < batch_.size(); ++i) {
    GameObject* g = batch_[i];
    // The flags are cleared for the whole batch before anything awakens. If the first object's
    // Awake adds a component to the third, active object, OnAttached then awakens that component
    // on the spot.
    g->pendingAwake_ = false;
  }
  std::vector<GameObject*> list;
  // Swapping leaves batch_ empty, so a batch opened from within an Awake below collects its own
  // objects and not these.
  list.swap(batch_);
  RefBase alive;
  for (GameObject* g : list) {
    alive.Set(g);
    if (!alive || g->dead_ || g->destroyRequested()) continue;
    if (g->activeInHierarchy()) Awaken(*g);
  }
}

// ---------------- cloning ----------------

GameObject& Engine::CloneTree(const GameObject& src, Transform* parent, const Pose* pose, bool worldStays) {
  // Copying has separate stages: build the whole tree, place its root, register all components,
  // then awaken. ctx.map pairs originals with copies, and Remap waits until the tree is finished
  // because a component may refer to an object copied after it.
  CloneContext ctx;
  std::vector<GameObject*> made;
  const int scene = parent ? parent->gameObject().scene_ : activeScene_;
  std::function<GameObject&(const GameObject&)> copy = [&](const GameObject& s) -> GameObject& {
    std::unique_ptr<GameObject> d(new GameObject(s.name()));
    GameObject& g = *d;
    // The vector may reallocate as children are added, but g stays valid because the vector holds
    // pointers, not the objects themselves.
    objects_.push_back(std::move(d));
    g.tag_ = s.tag_;
    g.layer_ = s.layer_;
    g.activeSelf_ = s.activeSelf_;
    g.navigationStatic = s.navigationStatic;
    g.isStatic = s.isStatic;
    g.scene_ = scene;
    made.push_back(&g);
    ctx.map[&s] = &g;
    for (auto& c : s.components_) {
      // A component already marked for destruction is neither copied nor entered in the map.
      if (c->destroyRequested()) continue;
      if (auto* t = dynamic_cast<const Transform*>(c.get())) {
        auto nt = std::make_unique<Transform>(*t);
        nt->gameObject_ = &g;
        g.transform_ = nt.get();
        ctx.map[t] = nt.get();
        g.components_.push_back(std::move(nt));
        continue;
      }
      CloneContext::current = &ctx;
      std::unique_ptr<Component> nc = c->Clone();
      CloneContext::current = nullptr;
      if (typeid(*nc) != typeid(*c)) {
        Log::Errorf("Copy of {} lost its type (missing ENG_COMPONENT in {}?)", s.name(), typeid(*c).name());
      }
      nc->gameObject_ = &g;
      ctx.map[c.get()] = nc.get();
      if (nc->DeclaresContactCallbacks()) g.contactListeners_.push_back(nc.get());
      g.components_.push_back(std::move(nc));
    }
    // Done after the loop, so it works wherever the Transform stands among the components.
    for (auto& c : g.components_) c->transform_ = g.transform_;
    for (Transform* ct : s.transform_->children()) {
      GameObject& child = copy(ct->gameObject());
      child.transform_->parent_ = g.transform_;
      g.transform_->children_.push_back(child.transform_);
    }
    return g;
  };
  GameObject& root = copy(src);
  ctx.Remap();
  sceneObjectsDirty_ = true;

  Transform& rt = root.transform();
  if (parent) {
    // Under an unrotated, unscaled parent at x = 10, a root original with local x = 3 gives a copy
    // whose world x is 3 with worldStays and 13 without. SetPosition needs the parent link in
    // place to work out the local value. Scale is not adjusted in either case.
    if (worldStays && !pose) {
      // Keep the original's world pose under the new parent.
      const Vec3 wp = src.transform().position();
      const Quat wr = src.transform().rotation();
      rt.parent_ = parent;
      parent->children_.push_back(&rt);
      rt.SetPosition(wp);
      rt.SetRotation(wr);
    } else {
      rt.parent_ = parent;
      parent->children_.push_back(&rt);
    }
  } else if (!pose) {
    rt.localPosition_ = src.transform().position();
    rt.localRotation_ = src.transform().rotation();
    rt.localScale_ = src.transform().lossyScale();
  }
  root.RefreshActiveInHierarchy();
  Transform::BumpHierarchyVersion();
  if (pose) {
    rt.SetPosition(pose->position);
    rt.SetRotation(pose->rotation);
  }
  // The copies were linked by hand: nothing cached while they were put together holds.
  for (GameObject* g : made) g->transform_->valid_ = 0;
  rt.MarkDirty();

  // Fresh seq values follow the order in which the copies were made, parents before their
  // children. All copies are registered before the first Awake, which may already reach across the
  // new tree.
  for (GameObject* g : made)
    for (auto& c : g->components_) {
      c->internal().seq = ++seq_;
      c->internal().order = c->ExecutionOrder();
      Register(*c);
    }
  if (batchDepth_ > 0) {
    for (GameObject* g : made) {
      g->pendingAwake_ = true;
      batch_.push_back(g);
    }
  } else {
    RefBase alive;
    for (GameObject* g : made) {
      alive.Set(g);
      if (!alive || g->dead_) continue;
      if (g->activeInHierarchy()) Awaken(*g);
    }
  }
  return root;
}

// ---------------- destruction ----------------

void Engine::RequestDestroy(Object* o, float delay) {
  if (!o || g_tearingDown) return;
  if (delay > 0) {
    destroyQueue_.push_back({RefBase(o), clock.time + delay});
    return;
  }
  if (o->destroyRequested_) return;
  o->destroyRequested_ = true;
  Transform::BumpHierarchyVersion();
  if (auto* c = dynamic_cast<Component*>(o)) {
    if (c->internal().inCreation) c->internal().silentDestroy = true;
  }
  if (auto* g = dynamic_cast<GameObject*>(o)) {
    // The whole subtree goes; components created this instant get no more callbacks.
    g->Walk(true, [&](const GameObject& x) {
      for (auto& c : x.components_)
        if (c->internal().inCreation) c->internal().silentDestroy = true;
      return false;
    });
  }
  // A due time of -1 is already past, so the next ProcessDestroys takes it. Repeated requests stop
  // at the destroyRequested_ test above.
  destroyQueue_.push_back({RefBase(o), -1.0});
}

void Engine::DestroyComponentNow(Component& c, bool callbacks) {
  if (dynamic_cast<Transform*>(&c)) {
    Log::Error("Can't destroy Transform component. If you want to destroy the game object, please call 'Destroy' on the game object instead.");
    return;
  }
  GameObject& go = c.gameObject();
  routines_.StopAll(&c);
  if (callbacks && !c.internal().silentDestroy) {
    if (c.internal().enableCalled) DisableComponent(c);
    if (c.internal().awoken) c.OnDestroy();
  } else if (c.internal().enableCalled) {
    c.internal().enableCalled = false;
    NotifyActivation(c, false);
  }
  ForEachSystem([&](EngineSystem* s) { s->ComponentDestroyed(c); });
  Unlist(&c);
  auto it = std::find_if(go.components_.begin(), go.components_.end(),
                         [&](const std::unique_ptr<Component>& p) { return p.get() == &c; });
  std::erase(go.contactListeners_, &c);
  // This frees c, so whatever needs the component has to come before it.
  if (it != go.components_.end()) go.components_.erase(it);
  // A component going on the spot (no request came first) must end what was found by
  // looking over objects, as a request does.
  Transform::BumpHierarchyVersion();
}

// Works in passes over the whole subtree: OnDisable everywhere, then OnDestroy, then unlisting.
// The objects are just marked dead_ here; callers erase them from objects_ afterwards, which keeps
// the pointers in objs usable throughout.
void Engine::DestroyObjectNow(GameObject& root, bool callbacks) {
  if (root.dead_) return;
  std::vector<GameObject*> objs;
  Collect(root, true, objs);
  // Disable everything first, then destroy, as a scene unload does.
  for (GameObject* g : objs)
    for (size_t i = 0; i < g->components_.size(); ++i) {
      Component* c = g->components_[i].get();
      routines_.StopAll(c);
      if (c->internal().enableCalled) {
        if (callbacks && !c->internal().silentDestroy) DisableComponent(*c);
        else {
          c->internal().enableCalled = false;
          NotifyActivation(*c, false);
        }
      }
    }
  for (GameObject* g : objs)
    for (size_t i = 0; i < g->components_.size(); ++i) {
      Component* c = g->components_[i].get();
      if (callbacks && c->internal().awoken && !c->internal().silentDestroy) c->OnDestroy();
    }
  for (GameObject* g : objs) {
    for (auto& c : g->components_) {
      routines_.StopAll(c.get());
      ForEachSystem([&](EngineSystem* s) { s->ComponentDestroyed(*c); });
      Unlist(c.get());
    }
    g->dead_ = true;
    g->destroyRequested_ = true;
  }
  // The parent survives, so its child entry has to go. Links inside the subtree can stay, since
  // both ends are removed together.
  if (Transform* p = root.transform().parent()) std::erase(p->children_, &root.transform());
  root.transform_->parent_ = nullptr;
  root.transform_->MarkDirty();
  root.RefreshActiveInHierarchy();
  Transform::BumpHierarchyVersion();
  std::erase(batch_, &root);
  sceneObjectsDirty_ = true;
}

void Engine::DestroyNow(Object* o) {
  if (!o) return;
  if (auto* g = dynamic_cast<GameObject*>(o)) {
    DestroyObjectNow(*g, true);
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& x) { return x->dead_; });
  } else if (auto* c = dynamic_cast<Component*>(o)) {
    DestroyComponentNow(*c, true);
  } else if (auto* a = dynamic_cast<Asset*>(o)) {
    // This drops the engine's share; the asset lives on while another shared_ptr holds it. The
    // erase after it uses the address purely as a key.
    std::erase_if(assets_, [a](const std::shared_ptr<Asset>& x) { return x.get() == a; });
    sceneAssets_.erase(a);
  }
}

void Engine::ProcessDestroys() {
  bool any = false;
  // An OnDestroy may request further destroys, which land in destroyQueue_ and are handled by the
  // next pass. Chains longer than eight passes continue on the next call.
  for (int pass = 0; pass < 8; ++pass) {
    std::vector<RefBase> due;
    std::vector<PendingDestroy> later;
    for (auto& d : destroyQueue_) {
      if (!d.target) continue;
      if (d.due <= clock.time) due.push_back(d.target);
      else later.push_back(d);
    }
    destroyQueue_.swap(later);
    if (due.empty()) break;
    any = true;
    for (auto& r : due) {
      Object* o = r.object();
      if (!o) continue;
      o->destroyRequested_ = true;
      if (auto* g = dynamic_cast<GameObject*>(o)) DestroyObjectNow(*g, true);
      else if (auto* c = dynamic_cast<Component*>(o)) {
        // If the owning object died earlier in this pass, the component has already had its
        // callbacks and was unlisted there.
        if (!c->gameObject().dead_) DestroyComponentNow(*c, true);
      } else if (auto* a = dynamic_cast<Asset*>(o)) {
        std::erase_if(assets_, [a](const std::shared_ptr<Asset>& x) { return x.get() == a; });
        sceneAssets_.erase(a);
      }
    }
  }
  if (any) std::erase_if(objects_, [](const std::unique_ptr<GameObject>& x) { return x->dead_; });
}

void Engine::UnloadSceneObjects(int sceneHandle) {
  // Roots suffice, as DestroyObjectNow takes the children along. Handles are kept because an
  // OnDestroy of one root may destroy another.
  std::vector<RefBase> roots;
  for (auto& g : objects_)
    if (!g->template_ && !g->dead_ && g->scene_ == sceneHandle && !g->transform().parent()) roots.emplace_back(g.get());
  for (auto& r : roots)
    if (auto* g = static_cast<GameObject*>(r.object()); g && !g->dead_) DestroyObjectNow(*g, true);
  std::erase_if(objects_, [](const std::unique_ptr<GameObject>& x) { return x->dead_; });
  // Pending delayed destroys of the unloaded objects are moot now.
  std::erase_if(destroyQueue_, [](const PendingDestroy& d) { return !d.target; });
  ReleaseSceneAssets(sceneHandle);
}

void Engine::ReleaseSceneAssets(int sceneHandle) {
  const bool handedOn = std::find(scenesHandingOn_.begin(), scenesHandingOn_.end(), sceneHandle) != scenesHandingOn_.end();
  if (!handedOn) {
    std::erase_if(assets_, [&](const std::shared_ptr<Asset>& a) {
      auto it = sceneAssets_.find(a.get());
      return it != sceneAssets_.end() && it->second == sceneHandle;
    });
  }
  // The entries go even when the scene handed objects on. Its assets then stay in assets_ without
  // a scene, so releasing a scene no longer removes them.
  std::erase_if(sceneAssets_, [&](const auto& e) { return e.second == sceneHandle; });
}

void Engine::NotifySystemsSceneLoaded() {
  ForEachSystem([&](EngineSystem* s) { s->SceneLoaded(); });
}

void Engine::AdoptAsset(std::shared_ptr<Asset> a) {
  if (!a) return;
  // Has to come before the push, because the move leaves a empty.
  NoteSceneAsset(*a);
  assets_.push_back(std::move(a));
}

// ---------------- delayed calls ----------------

void Engine::ScheduleInvoke(Component& c, std::string name, float delay, float rate) {
  // Negative delays count as zero. Storing the current frame keeps a call scheduled now from
  // running before the next frame, even with no delay.
  invokes_.push_back(DelayedCall{RefBase(&c), std::move(name), clock.time + std::max(0.0f, delay), rate, clock.frame});
}
// Entries are flagged and not erased, because a method called from RunDelayedCalls may cancel
// while that loop is indexing the list.
void Engine::CancelInvoke(const Component& c, std::string_view name, bool all) {
  for (auto& d : invokes_)
    if (d.owner.object() == &c && (all || d.name == name)) d.cancelled = true;
}
bool Engine::IsInvoking(const Component& c, std::string_view name, bool any) const {
  for (auto& d : invokes_)
    if (!d.cancelled && d.owner.object() == &c && (any || d.name == name)) return true;
  return false;
}

void Engine::RunDelayedCalls() {
  // The count is fixed up front, so calls scheduled by the methods run here wait for a later
  // frame.
  const size_t n = invokes_.size();
  for (size_t i = 0; i < n && i < invokes_.size(); ++i) {
    if (invokes_[i].cancelled || !invokes_[i].owner) continue;
    if (invokes_[i].due > clock.time || invokes_[i].frame >= clock.frame) continue;
    auto* c = static_cast<Component*>(invokes_[i].owner.object());
    // The name is copied and the entry updated before the call, since the called method may
    // schedule more and make the vector reallocate.
    std::string name = invokes_[i].name;
    // A negative rate means a single call. For a repeating one with due 1.0, rate 0.5 and time
    // 2.2, the first step gives 1.5, which is still past, so due becomes 2.7 and the missed calls
    // are dropped. The 1e-4 floor keeps a zero rate moving forward.
    if (invokes_[i].rate >= 0) {
      // Repeating: catch up by whole periods, never more than once a frame.
      invokes_[i].due += std::max(invokes_[i].rate, 1e-4f);
      if (invokes_[i].due <= clock.time) invokes_[i].due = clock.time + std::max(invokes_[i].rate, 1e-4f);
      invokes_[i].frame = clock.frame;
    } else {
      invokes_[i].cancelled = true;
    }
    if (!Ops::Call(*c, name))
      Log::Errorf("Trying to Invoke method: {}.{} couldn't be called.", c->TypeName(), name);
  }
  std::erase_if(invokes_, [](const DelayedCall& d) { return d.cancelled || !d.owner; });
}

// ---------------- the frame ----------------

// By index: a system created inside another system's hook joins the list safely.
template <class F>
void Engine::ForEachSystem(F&& f) {
  for (size_t i = 0; i < systemOrder_.size(); ++i) f(systemOrder_[i]);
}

void Engine::SortIfNeeded() {
  if (pendingBehaviours_.empty() && !behavioursDirty_) return;
  // Lower execution order runs first, and equal orders run by seq: order -10 with seq 7 precedes
  // order 0 with seq 2, which precedes order 0 with seq 5.
  auto before = [](Component* a, Component* b) {
    if (a->internal().order != b->internal().order) return a->internal().order < b->internal().order;
    return a->internal().seq < b->internal().seq;
  };
  const std::pair<std::vector<Component*>*, uint8_t> lists[] = {
      {&fixedUpdaters_, kFixedUpdateCallback}, {&updaters_, kUpdateCallback}, {&lateUpdaters_, kLateUpdateCallback}};
  for (auto [list, bit] : lists) {
    std::erase(*list, static_cast<Component*>(nullptr));
    for (Component* c : pendingBehaviours_)
      if (c->internal().callbacks & bit) list->push_back(c);
    std::sort(list->begin(), list->end(), before);
  }
  pendingBehaviours_.clear();
  behavioursDirty_ = false;
}

// Components registered by a callback wait in pendingBehaviours_, so the list neither grows nor
// gets reordered under the loop; they join at the next Dispatch. Those whose Start hasn't run are
// skipped.
template <class F>
void Engine::Dispatch(std::vector<Component*>& list, F&& f) {
  SortIfNeeded();
  const size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    // Nearly every listed component runs, and each lives elsewhere on the heap: fetch the
    // flags below (and the start of the component's own fields) a few components ahead, so
    // the misses overlap instead of stalling one after another. Prefetching never faults, a
    // null entry included.
    if (i + kDispatchAhead < n) {
      const char* next = reinterpret_cast<const char*>(list[i + kDispatchAhead]);
      __builtin_prefetch(next);
      __builtin_prefetch(next + 64);
      __builtin_prefetch(next + 128);
    }
    Component* c = list[i];
    // isActiveAndEnabled, from the component's own memory.
    if (!c || !c->enabled_ || !c->objectLive_ || !c->internal().started || c->destroyRequested()) continue;
    f(*c);
  }
}

void Engine::RunStarts() {
  // Components kept waiting (disabled, or in inactive objects) can only become startable
  // through EnableComponent, and new ones come through Register; both bump startEpoch_. If
  // neither happened since a pass found nothing to start, this one would find nothing either.
  if (needStart_.empty() || startsSettledAt_ == startEpoch_) return;
  for (int pass = 0; pass < 8 && !needStart_.empty(); ++pass) {
    std::vector<Component*> list;
    // A Start may add components, which register into the emptied needStart_ and are started by
    // the next pass, up to eight passes per call.
    list.swap(needStart_);
    std::sort(list.begin(), list.end(), [](Component* a, Component* b) {
      if (a->internal().order != b->internal().order) return a->internal().order < b->internal().order;
      return a->internal().seq < b->internal().seq;
    });
    std::vector<Component*> keep;
    bool ran = false;
    for (size_t i = 0; i < list.size(); ++i) {
      Component* c = list[i];
      if (!c) continue;
      if (c->internal().started) continue;
      if (c->destroyRequested() || c->internal().silentDestroy) continue;
      // Components that can't start yet go back into needStart_, whereas started or destroyed ones
      // drop out of it.
      if (!c->isActiveAndEnabled() || !c->internal().awoken) {
        keep.push_back(c);
        continue;
      }
      c->internal().started = true;
      ran = true;
      RefBase alive(c);
      c->Start();
      // A Start that destroyed objects immediately could have freed later entries.
      if (!alive) continue;
    }
    needStart_.insert(needStart_.begin(), keep.begin(), keep.end());
    if (!ran) {
      // No Start ran in this pass, so nothing changed while it looked.
      startsSettledAt_ = startEpoch_;
      break;
    }
  }
}

void Engine::Frame(float dt) {
  // Written as a negation so that NaN, which fails every comparison, becomes 0 just like a
  // negative dt.
  if (!(dt >= 0)) dt = 0;
  auto& c = clock;
  ++c.frame;
  c.unscaledDt = dt;
  // With timeScale 0.5 and a dt of 0.02, time gains 0.01 while unscaledTime gains 0.02.
  c.dt = dt * c.timeScale;
  c.time += c.dt;
  c.unscaledTime += dt;
  c.realtime += dt;

  if (Tasks::lockstep()) Tasks::WaitWork();
  MainThread::Drain();
  ForEachSystem([&](EngineSystem* s) { s->PreFrame(dt); });
  RunStarts();

  // The cap limits how many physics steps one slow frame can demand. Time beyond maxDelta is not
  // made up by later steps, although clock.time still advances in full.
  c.accumulator += std::min<double>(c.dt, c.maxDelta);
  const double step = c.fixedDt;
  // With a step of 0.02 and 0.05 accumulated, two steps run and 0.01 carries over. The 1e-9
  // tolerance keeps a rounding error from postponing a step that is due, and a step of 0 would
  // otherwise loop forever.
  while (c.accumulator + 1e-9 >= step && step > 0) {
    c.accumulator -= step;
    c.fixedTime += step;
    ++c.physicsSteps;
    c.inFixed = true;
    RunStarts();
    Dispatch(fixedUpdaters_, [](Component& x) { x.FixedUpdate(); });
    ForEachSystem([&](EngineSystem* s) { s->PhysicsStep(static_cast<float>(step)); });
    routines_.ResumePhysicsPhase();
    c.inFixed = false;
  }
  // Keep fixed time from drifting ahead of frame time.
  if (c.fixedTime > c.time) c.fixedTime = c.time;

  // Repeated here because physics callbacks may have created or enabled components, which need
  // their Start before this frame's Update.
  RunStarts();
  Dispatch(updaters_, [](Component& x) { x.Update(); });
  ForEachSystem([&](EngineSystem* s) { s->FrameUpdate(c.dt); });
  routines_.ResumeFramePhase();
  RunDelayedCalls();
  Dispatch(lateUpdaters_, [](Component& x) { x.LateUpdate(); });
  ForEachSystem([&](EngineSystem* s) { s->LateFrame(c.dt); });
  routines_.ResumeEndOfFrame();
  ForEachSystem([&](EngineSystem* s) { s->EndOfFrame(); });
  // Destroys come after the frame's callbacks, so an object destroyed in Update is still there for
  // LateUpdate and the end-of-frame hooks. Scene changes follow once the dead objects are gone.
  ProcessDestroys();
  SceneManager::AdvanceAsync();
  SceneManager::ProcessPendingLoad();
}

void Engine::RunFrames(int n, float dt) {
  for (int i = 0; i < n; ++i) Frame(dt);
}
void Engine::RunSeconds(double seconds, float dt) {
  // A dt of zero would never move unscaledTime towards the end.
  if (dt <= 0) return;
  // Measured in unscaled time, so timeScale doesn't affect the number of frames. One second at a
  // dt of 0.25 takes four; the 1e-9 keeps a rounding error from adding a fifth.
  const double end = clock.unscaledTime + seconds - 1e-9;
  while (clock.unscaledTime < end) Frame(dt);
}

}  // namespace eng
