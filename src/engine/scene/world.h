#pragma once
// A World is one running game: it owns the scene, time, the random generator, the assets and the
// engine's systems (physics, tweens, input, audio, rendering...), and runs the frame.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/scene/scene.h"

namespace engine {

class Assets;
class Content;
struct Template;
struct ProjectSettings;

/// How a world is set up. Systems read it to choose their backends.
struct WorldOptions {
    bool headless = true;       // no window and no devices: null or recording backends
    std::string contentDir;     // folder holding project.json and templates/; empty: found automatically
    std::string dataDir;        // folder for saved progress and analytics; empty: in memory only
    bool mute = false;          // no sound device even when windowed
    bool analytics = true;      // whether the analytics instance exists
    int windowWidth = 540;      // pixels
    int windowHeight = 960;     // pixels
    // Physics steps one frame may take to catch up; the rest of the time is dropped. A count, not
    // a time limit, so that a run with the same frame times takes the same steps. Four of the
    // heaviest steps the game meets (thirty ragdolls piling up, under 2 ms each) fit in the frame
    // budget at 120 frames per second (8.3 ms); more would make a late frame later still.
    int maxStepsPerFrame = 4;
};

/// An engine facility living in a world. Each hook runs in its phase of the frame, in the order
/// of `Order()` (lower first); a system overrides those it needs.
class System {
public:
    explicit System(World& world) : world_(world) {}
    virtual ~System() = default;
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    /// Position among the systems within each phase.
    virtual int Order() const { return 0; }
    /// Phase 1: input for the frame of unscaled length `dt`.
    virtual void OnFrameBegin(float /*dt*/) {}
    /// Phase 2, once per fixed step: after every FixedUpdate (physics steps here and raises contacts).
    virtual void OnFixedStep(float /*fixedDt*/) {}
    /// Phase 4: after every Update (tweens, with scaled `dt`).
    virtual void OnAfterUpdate(float /*dt*/) {}
    /// Phase 6: drawing (the 3D view, the UI).
    virtual void OnRender() {}
    /// Phase 6, around the components' OnGui calls.
    virtual void OnGuiBegin() {}
    virtual void OnGuiEnd() {}
    /// Phase 7: after pending destructions.
    virtual void OnFrameEnd() {}
    /// The world is ending, before its objects are destroyed (flush files, close devices).
    virtual void OnWorldEnding() {}

    World& GetWorld() const { return world_; }

private:
    World& world_;
};

class World {
public:
    /// Creates a world; loads content/project.json when it is found (else default settings).
    explicit World(WorldOptions options = {});
    /// Destroys every object (OnDisable and OnDestroy run), then the systems, newest first.
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    const WorldOptions& Options() const { return options_; }
    Scene& GetScene() { return *scene_; }
    Time& GetTime() { return time_; }
    const Time& GetTime() const { return time_; }
    /// The shared seedable generator of this world.
    Random& GetRandom() { return random_; }
    /// What the world loads from (the scene's view of its assets).
    Content& GetContent() { return *content_; }
    /// The world's assets: the content folder, project settings and template cache (defined by
    /// engine/assets, which provides the content).
    Assets& GetAssets();
    const ProjectSettings& Project() const;

    /// The system of type T, created (with `T(World&)`) on first use. A constructor that asks for
    /// its own system, directly or through the systems it asks for, is a programmer error: it
    /// stops the program with the chain of systems (in every build: nothing could go on).
    template <class T> T& Get() {
        if (T* found = Find<T>()) return *found;
        const std::type_index key(typeid(T));
        BeginBuilding(key);
        auto sys = std::make_unique<T>(*this);
        building_.pop_back();
        return static_cast<T&>(AddSystem(key, std::move(sys)));
    }
    /// The system of type T when it exists, else null.
    template <class T> T* Find() const {
        auto it = systems_.find(std::type_index(typeid(T)));
        return it == systems_.end() ? nullptr : static_cast<T*>(it->second);
    }

    /// Creates an empty active object under `parent` (null: at the root).
    SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
    /// Marks the object and its subtree for destruction at the end of the frame. Null is ignored.
    void Destroy(SceneObject* object);
    /// Marks one component for destruction at the end of the frame. Null is ignored.
    void Destroy(Component* component);
    /// Builds a fresh copy of `tmpl` at the world pose given (under `parent` when not null), then
    /// runs the creation callbacks of the whole tree. Returns the copy's root.
    SceneObject& Instantiate(const Template& tmpl, const Vector3& position, const Quaternion& rotation,
                             Transform* parent = nullptr);
    /// Instantiates at the template's own pose.
    SceneObject& Instantiate(const Template& tmpl, Transform* parent = nullptr);
    /// Loads a scene file (a list of root objects) and instantiates it. Returns false (and logs
    /// the load error) when the file cannot be loaded; nothing is created then.
    bool LoadScene(const std::string& path);

    /// Name of the scene file last loaded (its file name without folder and extension), or empty.
    const std::string& SceneName() const { return sceneName_; }

    /// Runs one frame of unscaled length `dt` seconds in the order: input, fixed steps, Start and
    /// Update, tweens, LateUpdate, render and GUI, pending destructions.
    void Frame(float dt);
    /// Runs the fixed-step part of a frame only: one FixedUpdate pass and the systems' step.
    void FixedStep();

    /// Whether components' OnGui run (the renderer turns this on when it draws a GUI).
    void SetGuiPass(bool on) { guiPass_ = on; }
    /// Asks the app to quit at the end of the frame (Escape, the window closing, a test).
    /// A non-zero `exitCode` is what the app exits with (the highest asked for wins): content the
    /// game found broken while playing.
    void RequestQuit(int exitCode = 0) {
        quitRequested_ = true;
        if (exitCode > exitCode_) exitCode_ = exitCode;
    }
    bool QuitRequested() const { return quitRequested_; }
    int ExitCode() const { return exitCode_; }

    /// Carries out pending destructions now (the end-of-frame step); for tests and teardown.
    void FlushDestructions();

private:
    friend class SceneObject;
    friend class Component;
    friend class Scene;
    friend class Transform;

    enum Phase { kFixedUpdate, kUpdate, kLateUpdate, kOnGui, kPhysicsStepEnd, kPhaseCount };

    // Notes that the system `key` is being built; stops the program when it already is.
    void BeginBuilding(std::type_index key);
    // Takes `sys` as the system of type `key` and returns it; one of that type already there wins.
    System& AddSystem(std::type_index key, std::unique_ptr<System> sys);
    void ComponentAttached(Component& c);
    void Activate(SceneObject& root);
    void ActivateTrees(std::span<SceneObject* const> roots);
    void RefreshActive(SceneObject& object, bool parentActive);
    void SetEnabledActive(Component& c, bool on);
    // Ends what is bound to `c` until its next disable, and with `destroyed` what is bound for its life.
    void EndScope(Component& c, bool destroyed = false);
    void RunStarts();
    void RunPhase(Phase phase);
    void Compact();

    WorldOptions options_;
    Time time_;
    Random random_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<Content> content_;
    std::unordered_map<std::type_index, System*> systems_;
    std::vector<std::unique_ptr<System>> ownedSystems_;  // in creation order; destroyed newest first
    std::vector<System*> systemOrder_;                   // by Order(), for the phase hooks
    std::vector<std::type_index> building_;              // systems whose constructors are running

    // Per-phase call lists, in call order: the components whose type declares the phase's callback.
    std::vector<Component*> lists_[kPhaseCount];
    std::vector<Component*> pendingAdds_[kPhaseCount];
    std::vector<Component*> startQueue_;
    int iteratingPhase_ = -1;

    std::vector<Ref<SceneObject>> destroyObjects_;
    std::vector<Ref<Component>> destroyComponents_;
    // Working lists of Destroy and FlushDestructions, kept with their room.
    std::vector<Transform*> destroyStack_;
    std::vector<Ref<SceneObject>> flushObjects_;
    std::vector<Ref<Component>> flushComponents_;
    std::vector<std::unique_ptr<Component>> deadComponents_;
    std::vector<std::unique_ptr<SceneObject>> deadObjects_;
    std::vector<SceneObject*> flushTree_;
    std::vector<Transform*> flushStack_;
    double fixedAccumulator_ = 0;
    uint64_t nextObjectOrder_ = 1;
    bool guiPass_ = false;
    std::string sceneName_;
    bool quitRequested_ = false;
    int exitCode_ = 0;
    bool ending_ = false;
};

/// Helpers that read like the engine calls game code uses.
inline void Destroy(SceneObject* o) {
    if (o) o->GetWorld().Destroy(o);
}
inline void Destroy(Component* c) {
    if (c) c->GetWorld().Destroy(c);
}

}  // namespace engine
