#include "engine/scene/world.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/scene/type_registry.h"
#include "engine/scene/template.h"
#include "engine/core/assert.h"
#include "engine/core/block_pool.h"
#include "engine/core/log.h"
#include "engine/scene/content.h"
#include "engine/scene/project_settings.h"
#include "engine/scene/quit_notice.h"
#include "engine/scene/template_builder.h"

namespace engine {

namespace {
// Indexed by Phase, so the entries must stay in the order of that enum.
constexpr unsigned kPhaseBit[] = {Component::kFixedUpdate, Component::kUpdate, Component::kLateUpdate,
                                  Component::kOnGui, Component::kPhysicsStepEnd};

bool ByOrder(const Component* a, const Component* b) { return a->CallOrder() < b->CallOrder(); }

// Keeps the list sorted by CallOrder(). A component that belongs last is appended without a
// search, and one with an order already present goes after its equals.
void InsertOrdered(std::vector<Component*>& list, Component* c) {
    if (list.empty() || ByOrder(list.back(), c)) {
        list.push_back(c);
    } else {
        list.insert(std::upper_bound(list.begin(), list.end(), c, ByOrder), c);
    }
}
}  // namespace

World::World(WorldOptions options) : options_(std::move(options)) {
    scene_ = std::make_unique<Scene>(*this);
    content_ = OpenContent(options_.contentDir);
    time_.fixedDeltaTime = content_->Project().fixedStep;
}

World::~World() {
    // Before any system ends: what a listener stores still reaches the files.
    if (QuitNotice* quit = Find<QuitNotice>()) quit->Notify();
    ending_ = true;
    for (System* s : systemOrder_) s->OnWorldEnding();
    for (SceneObject* r : std::vector<SceneObject*>(scene_->roots_)) Destroy(r);
    FlushDestructions();
    systemOrder_.clear();
    systems_.clear();
    while (!ownedSystems_.empty()) ownedSystems_.pop_back();
}

const ProjectSettings& World::Project() const { return content_->Project(); }

// Get() pushes the key here and pops it after the constructor returns, so building_ holds the
// constructors now running, outermost first. If A asks for B and B asks for A, the list is [A, B]
// and the message reads "A -> B -> A".
void World::BeginBuilding(std::type_index key) {
    if (std::find(building_.begin(), building_.end(), key) != building_.end()) {
        std::string chain;
        for (const std::type_index& k : building_) chain += TypeNameOf(k) + " -> ";
        chain += TypeNameOf(key);
        // The constructors would call each other until the stack runs out: stop here, named.
        SetAssertsFatal(true);
        ENGINE_ASSERT_MSG(false, "the system {} is asked for while it is being built: {}", TypeNameOf(key), chain);
    }
    building_.push_back(key);
}

System& World::AddSystem(std::type_index key, std::unique_ptr<System> sys) {
    // Only Get() adds systems, after finding none and building one without a cycle.
    if (auto it = systems_.find(key); it != systems_.end()) {
        ENGINE_ASSERT_MSG(false, "a system of type {} exists already", TypeNameOf(key));
        return *it->second;  // the new one is dropped
    }
    System* raw = sys.get();
    systems_[key] = raw;
    ownedSystems_.push_back(std::move(sys));
    // Stable by Order(): equal orders keep creation order.
    auto pos = std::upper_bound(systemOrder_.begin(), systemOrder_.end(), raw,
                                [](System* a, System* b) { return a->Order() < b->Order(); });
    systemOrder_.insert(pos, raw);
    return *raw;
}

SceneObject& World::CreateObject(std::string name, Transform* parent) {
    auto obj = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject& ref = *obj;
    // Numbers grow in creation order and are not reused.
    ref.order_ = nextObjectOrder_++;
    if (parent) {
        ref.transform_.parent_ = parent;
        parent->children_.push_back(&ref.transform_);
        // A child added to a tree still being built has its callbacks held back too, until
        // ActivateTrees clears the flag.
        ref.building_ = parent->Object().building_;
        ref.activeInHierarchy_ = parent->Object().ActiveInHierarchy();
    } else {
        scene_->roots_.push_back(&ref);
        ref.activeInHierarchy_ = true;
    }
    scene_->objects_.push_back(std::move(obj));
    return ref;
}

void World::ComponentAttached(Component& c) {
    for (int p = 0; p < kPhaseCount; ++p) {
        if (!(c.handled_ & kPhaseBit[p])) continue;
        // Inserting into the list being walked would shift it under RunPhase's index and could
        // call a component twice. The newcomer waits in pendingAdds_ until the phase ends; lists
        // of other phases can take it at once.
        if (iteratingPhase_ == p) {
            pendingAdds_[p].push_back(&c);
        } else {
            InsertOrdered(lists_[p], &c);
        }
    }
    SceneObject& o = c.Object();
    // A component skipped here gets its Awake later: from ActivateTrees when its tree is finished,
    // or from RefreshActive when its object becomes active.
    if (o.building_ || !o.ActiveInHierarchy()) return;
    c.awoken_ = true;
    c.Awake();
    if (c.enabled_ && c.IsAlive()) SetEnabledActive(c, true);
}

void World::SetEnabledActive(Component& c, bool on) {
    // Calls that change nothing stop here, which keeps OnEnable and OnDisable strictly
    // alternating. The flag is written before the callback so that a nested call sees the new
    // state.
    if (c.enabledActive_ == on) return;
    c.enabledActive_ = on;
    if (on) {
        c.OnEnable();
        // Disabling and enabling again before Start queues the component twice; RunStarts skips
        // the second entry because started_ is set by then.
        if (!c.started_) startQueue_.push_back(&c);
    } else {
        // OnDisable comes first, so it can still use what is bound to the scope that ends next.
        c.OnDisable();
        EndScope(c);
    }
}

void World::EndScope(Component& c, bool destroyed) {
    // Moved out first: what ends may bind again, which begins the next scope.
    if (std::shared_ptr<OwnerScope> scope = std::move(c.scope_)) scope->End();
    if (!destroyed) return;
    if (std::shared_ptr<OwnerScope> scope = std::move(c.lifeScope_)) scope->End();
}

void World::RefreshActive(SceneObject& o, bool parentActive) {
    const bool active = parentActive && o.activeSelf_;
    // Children depend on this object only through this value, so when it is unchanged the whole
    // subtree is left alone. An object switched off by itself under a parent turning active gives
    // true && false, and stays off with everything below it.
    if (active == o.activeInHierarchy_) return;
    o.activeInHierarchy_ = active;
    // While the tree is being built only the flags are updated; ActivateTrees reads them when it
    // delivers the callbacks.
    if (!o.building_) {
        // Index loops: a callback may add components or children.
        for (size_t i = 0; i < o.components_.size(); ++i) {
            Component& c = *o.components_[i];
            if (active) {
                if (!c.awoken_) {
                    c.awoken_ = true;
                    c.Awake();
                }
                if (c.enabled_ && !c.IsDestroying()) SetEnabledActive(c, true);
            } else {
                SetEnabledActive(c, false);
            }
        }
    }
    for (size_t i = 0; i < o.transform_.children_.size(); ++i) {
        RefreshActive(o.transform_.children_[i]->Object(), active);
    }
}

void World::Activate(SceneObject& root) {
    SceneObject* const roots[] = {&root};
    ActivateTrees(roots);
}

void World::ActivateTrees(std::span<SceneObject* const> roots) {
    // The trees were built with callbacks held back. Deliver Awake then OnEnable per component in
    // tree order (parent first, component order), types with a lower execution order first.
    // The working lists come from the block pool (a callback may instantiate, which comes back
    // here), and the sort is by execution order then tree position, which keeps the tree order
    // among equals without the buffer a stable sort takes from the heap.
    struct Entry {
        int executionOrder;
        uint32_t position;
        Component* component;
    };
    PooledVector<Entry> order;
    PooledVector<SceneObject*> stack;
    // Roots and children are pushed in reverse because the stack pops the last one first; that
    // gives parent before child and siblings in their order.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(*it);
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        // Cleared for all the trees before the first callback, so a component that an Awake adds
        // to any of these objects is awoken at once by ComponentAttached.
        o->building_ = false;
        for (auto& c : o->components_) {
            order.push_back({c->type_ ? c->type_->executionOrder : 0, uint32_t(order.size()), c.get()});
        }
        const auto& kids = o->transform_.children_;
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&(*it)->Object());
    }
    // Components P, Q, R in tree order with execution orders 0, -10, 0 run as Q, P, R.
    std::sort(order.begin(), order.end(), [](const Entry& a, const Entry& b) {
        return a.executionOrder != b.executionOrder ? a.executionOrder < b.executionOrder : a.position < b.position;
    });
    // A callback may bring about the end of a later component, so each is held by a Ref that reads
    // null once it is dead.
    PooledVector<Ref<Component>> refs;
    refs.reserve(order.size());
    for (const Entry& e : order) refs.emplace_back(e.component);
    for (auto& ref : refs) {
        Component* c = ref.Get();
        // Checked at each turn, since an earlier callback may have deactivated the object. Its
        // component then stays unawoken until RefreshActive turns the object on.
        if (!c || !c->object_->activeInHierarchy_) continue;
        if (!c->awoken_) {
            c->awoken_ = true;
            c->Awake();
        }
        // Tested again because Awake itself may have disabled or destroyed the component, or
        // deactivated its object.
        if (c->enabled_ && !c->IsDestroying() && c->object_->activeInHierarchy_) SetEnabledActive(*c, true);
    }
}

void World::Destroy(SceneObject* object) {
    if (!object || object->destroying_ || !object->IsAlive()) return;
    std::vector<Transform*>& stack = destroyStack_;
    stack.assign(1, &object->transform_);
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        // The whole subtree is marked at once but only its top is queued, so a later Destroy of a
        // descendant is ignored and nothing is torn down twice.
        t->object_->destroying_ = true;
        for (Transform* c : t->children_) stack.push_back(c);
    }
    destroyObjects_.emplace_back(object);
}

void World::Destroy(Component* component) {
    if (!component || component->destroying_ || !component->IsAlive()) return;
    component->destroying_ = true;
    destroyComponents_.emplace_back(component);
}

void World::FlushDestructions() {
    // The working lists are members, kept with their room from frame to frame, so that
    // destroying things allocates no list. Only the end of a frame and the world's end call this.
    std::vector<std::unique_ptr<Component>>& deadComponents = deadComponents_;
    std::vector<std::unique_ptr<SceneObject>>& deadObjects = deadObjects_;
    std::vector<Ref<Component>>& components = flushComponents_;
    std::vector<Ref<SceneObject>>& objects = flushObjects_;
    std::vector<SceneObject*>& tree = flushTree_;
    std::vector<Transform*>& stack = flushStack_;
    // OnDisable and OnDestroy may destroy more: loop until nothing is pending.
    while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
        // Swapping leaves the member queues free for requests made by the callbacks below; those
        // are handled in the next round of the loop.
        components.swap(destroyComponents_);
        objects.swap(destroyObjects_);
        destroyComponents_.clear();
        destroyObjects_.clear();

        for (auto& ref : components) {
            Component* c = ref.Get();
            // Null when the component already died with its object in an earlier round.
            if (!c) continue;
            SetEnabledActive(*c, false);
            EndScope(*c, true);
            if (c->awoken_ && !c->destroyed_) {
                c->destroyed_ = true;
                c->OnDestroy();
            }
            auto& list = c->object_->components_;
            auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
            if (it != list.end()) {
                // The component leaves its object now, but its memory is kept: the phase lists and
                // the start queue still hold raw pointers to it.
                deadComponents.push_back(std::move(*it));
                list.erase(it);
                ++c->object_->componentsVersion_;
            }
        }
        for (auto& ref : objects) {
            SceneObject* root = ref.Get();
            if (!root) continue;
            tree.clear();
            stack.assign(1, &root->transform_);
            while (!stack.empty()) {
                Transform* t = stack.back();
                stack.pop_back();
                tree.push_back(t->object_);
                for (auto it = t->children_.rbegin(); it != t->children_.rend(); ++it) stack.push_back(*it);
            }
            // Every component of the tree is disabled before the first OnDestroy runs, so no
            // OnDestroy meets a part of the tree that is still enabled.
            for (SceneObject* o : tree) {
                for (size_t i = 0; i < o->components_.size(); ++i) SetEnabledActive(*o->components_[i], false);
            }
            for (SceneObject* o : tree) {
                for (size_t i = 0; i < o->components_.size(); ++i) {
                    Component& c = *o->components_[i];
                    EndScope(c, true);
                    if (c.awoken_ && !c.destroyed_) {
                        c.destroyed_ = true;
                        c.OnDestroy();
                    }
                }
            }
            root->transform_.DetachFromParent();
            scene_->SetRootState(*root, false);
            for (SceneObject* o : tree) {
                // From here every Ref to these objects and components reads null, though their
                // memory remains.
                o->life_->alive = false;
                for (auto& c : o->components_) c->life_->alive = false;
            }
        }
        for (auto& c : deadComponents) c->life_->alive = false;
        // Move the dead objects out of the scene, keeping their memory until the lists are clean.
        auto& objs = scene_->objects_;
        // Moving an owner out leaves a null entry behind, which the erase below removes.
        for (auto& o : objs) {
            if (!o->life_->alive) deadObjects.push_back(std::move(o));
        }
        std::erase_if(objs, [](const auto& o) { return o == nullptr; });
        components.clear();
        objects.clear();
    }
    if (deadComponents.empty() && deadObjects.empty()) return;
    // These passes read each component's liveness, so they must come before the clears that free
    // the memory. They run once per flush, however many rounds it took.
    for (auto& list : lists_) std::erase_if(list, [](Component* c) { return !c || !c->IsAlive(); });
    for (auto& list : pendingAdds_) std::erase_if(list, [](Component* c) { return !c->IsAlive(); });
    std::erase_if(startQueue_, [](Component* c) { return !c->IsAlive(); });
    deadComponents.clear();
    deadObjects.clear();
}

void World::RunStarts() {
    // A Start may enable further components; they join the end of the queue and are started in
    // this same pass.
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i];
        // One that was disabled meanwhile is dropped, and enabling it queues it again.
        if (!c->IsAlive() || c->started_ || !c->enabledActive_) continue;
        c->started_ = true;
        c->Start();
    }
    startQueue_.clear();
}

void World::RunPhase(Phase phase) {
    auto& list = lists_[phase];
    iteratingPhase_ = phase;
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        // A component created during Update is not started yet, so it misses this frame's
        // LateUpdate and begins next frame. OnGui is the exception and may run before Start.
        if (!c->enabledActive_ || (!c->started_ && phase != kOnGui)) continue;
        switch (phase) {
            case kFixedUpdate: c->FixedUpdate(); break;
            case kUpdate: c->Update(); break;
            case kLateUpdate: c->LateUpdate(); break;
            case kOnGui: c->OnGui(); break;
            case kPhysicsStepEnd: c->OnPhysicsStepEnd(); break;
            default: break;
        }
    }
    iteratingPhase_ = -1;
    for (Component* c : pendingAdds_[phase]) InsertOrdered(list, c);
    pendingAdds_[phase].clear();
}

void World::FixedStep() {
    const float frameDelta = time_.deltaTime;
    time_.inFixedStep = true;
    // Code running inside the step reads the step length as deltaTime; the frame's own value is
    // put back at the end.
    time_.deltaTime = time_.fixedDeltaTime;
    RunPhase(kFixedUpdate);
    for (size_t i = 0; i < systemOrder_.size(); ++i) systemOrder_[i]->OnFixedStep(time_.fixedDeltaTime);
    RunPhase(kPhysicsStepEnd);
    // Advanced last, so callbacks within a step see the time at which it began.
    time_.fixedTime += time_.fixedDeltaTime;
    time_.inFixedStep = false;
    time_.deltaTime = frameDelta;
}

void World::Frame(float dt) {
    if (!std::isfinite(dt) || dt < 0) {
        Log::Error("World::Frame: frame time {} is not a finite non-negative number; using 0", dt);
        dt = 0;
    }
    time_.unscaledDeltaTime = dt;
    // A pause stops scaled time apart from timeScale, so that an effect restoring the time scale
    // (the end of a slow-motion) cannot end a pause.
    time_.deltaTime = time_.paused ? 0.0f : dt * time_.timeScale;

    for (size_t i = 0; i < systemOrder_.size(); ++i) systemOrder_[i]->OnFrameBegin(dt);

    RunStarts();
    fixedAccumulator_ += time_.deltaTime;
    const double fixed = time_.fixedDeltaTime;
    int steps = 0;
    // A small tolerance keeps 1/60 s frames from drifting against 0.02 s steps.
    while (fixed > 0 && fixedAccumulator_ + 1e-7 >= fixed) {
        if (steps == options_.maxStepsPerFrame) {
            fixedAccumulator_ = std::fmod(fixedAccumulator_, fixed);  // drop what a slow frame cannot catch up
            break;
        }
        FixedStep();
        fixedAccumulator_ -= fixed;
        ++steps;
    }
    if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;

    time_.time += time_.deltaTime;
    time_.unscaledTime += dt;

    RunStarts();
    RunPhase(kUpdate);
    for (size_t i = 0; i < systemOrder_.size(); ++i) systemOrder_[i]->OnAfterUpdate(time_.deltaTime);
    RunPhase(kLateUpdate);

    for (size_t i = 0; i < systemOrder_.size(); ++i) systemOrder_[i]->OnRender();
    if (guiPass_) {
        for (size_t i = 0; i < systemOrder_.size(); ++i) systemOrder_[i]->OnGuiBegin();
        RunPhase(kOnGui);
        for (size_t i = 0; i < systemOrder_.size(); ++i) systemOrder_[i]->OnGuiEnd();
    }

    FlushDestructions();
    for (size_t i = 0; i < systemOrder_.size(); ++i) systemOrder_[i]->OnFrameEnd();
    ++time_.frameCount;
}

SceneObject& World::Instantiate(const Template& tmpl, const Vector3& position, const Quaternion& rotation,
                                Transform* parent) {
    SceneObject& root = BuildTemplate(*this, tmpl, parent);
    // The pose is set before activation so that Awake and OnEnable already see the object in its
    // final place.
    root.transform_.SetPositionAndRotation(position, rotation);
    Activate(root);
    return root;
}

SceneObject& World::Instantiate(const Template& tmpl, Transform* parent) {
    SceneObject& root = BuildTemplate(*this, tmpl, parent);
    Activate(root);
    return root;
}

bool World::LoadScene(const std::string& path) {
    // The scene's layers and tags come from the project file: with a broken one, the first error
    // would otherwise be some scene object's layer, blaming the wrong file.
    if (content_->ProjectBroken()) {
        Log::Error("{}", content_->ProjectError());
        return false;
    }
    auto loaded = content_->LoadSceneFile(path);
    if (!loaded) {
        Log::Error("{}", loaded.Error());
        return false;
    }
    const Template& sceneTmpl = *loaded.Value();
    sceneName_ = std::filesystem::path(path).stem().string();
    // A scene is a template whose root is virtual: its children become root objects.
    ActivateTrees(BuildScene(*this, sceneTmpl));
    return true;
}

}  // namespace engine
