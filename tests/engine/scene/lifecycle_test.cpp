// Callback order, activation cascades and deferred destruction of the object model.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/type_registry.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "test_world.h"

using namespace engine;

namespace {

// Recorders reach the running test's journal through this pointer. It is null outside a
// JournalTest, and Note then drops the entry. A TestWorld local to a test body is destroyed before
// TearDown clears the pointer, so callbacks during that destruction still write to a live vector.
std::vector<std::string>* g_journal = nullptr;

// Logs every callback as "name:Callback".
class Recorder : public Behaviour {
public:
    std::string label;
    bool destroyOtherOnUpdate = false;
    Ref<SceneObject> other;

    void Note(const char* what) {
        // An empty label falls back to the object's name, so a test can tell from the text whether
        // the label had been set when the callback ran.
        if (g_journal) g_journal->push_back((label.empty() ? Name() : label) + ":" + what);
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override {
        Note("Update");
        // The reference is tested first because it turns null once its target is gone, while this
        // Update keeps running every frame.
        if (destroyOtherOnUpdate && other) GetWorld().Destroy(other.Get());
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnPhysicsStepEnd() override { Note("StepEnd"); }
    void OnDestroy() override { Note("OnDestroy"); }

    static void Describe(TypeInfo<Recorder>& t) {
        // Only the fields listed here can be filled from a template by name. destroyOtherOnUpdate
        // is not listed, so tests set it in code.
        t.Field("label", &Recorder::label);
        t.Field("other", &Recorder::other);
    }
};
ENGINE_REGISTER_COMPONENT(Recorder)

// Counts Update calls only; overrides nothing else.
class UpdateCounter : public Behaviour {
public:
    int updates = 0;
    void Update() override { ++updates; }
};

class JournalTest : public ::testing::Test {
protected:
    void SetUp() override { g_journal = &journal; }
    void TearDown() override { g_journal = nullptr; }
    // Hands over the entries and leaves the journal empty, so each expectation sees just the
    // callbacks since the previous Take.
    std::vector<std::string> Take() { return std::exchange(journal, {}); }
    std::vector<std::string> journal;
};

}  // namespace

TEST_F(JournalTest, CallbacksFollowTheFrameOrderFromCreationToDestruction) {
    TestWorld tw;
    SceneObject& a = tw.Create("A");
    a.AddComponent<Recorder>();
    SceneObject& b = tw.Create("B");
    b.AddComponent<Recorder>();
    // Awake and OnEnable run inside AddComponent, before any frame. Start is absent here and shows
    // up in the first frame below.
    EXPECT_EQ(Take(), (std::vector<std::string>{"A:Awake", "A:OnEnable", "B:Awake", "B:OnEnable"}));

    // 0.02 s frames against the 0.02 s step: one fixed step per frame.
    tw.Step(1, 0.02f);
    // Each phase runs for both objects before the next phase begins; A does not finish its whole
    // frame before B starts.
    EXPECT_EQ(Take(), (std::vector<std::string>{"A:Start", "B:Start", "A:FixedUpdate", "B:FixedUpdate", "A:StepEnd",
                                                "B:StepEnd", "A:Update", "B:Update", "A:LateUpdate", "B:LateUpdate"}));
    // Half a step: no fixed update this frame, the remainder carries over to the next.
    tw.Step(1, 0.01f);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A:Update", "B:Update", "A:LateUpdate", "B:LateUpdate"}));
    // 0.01 s carried over plus 0.01 s makes 0.02 s, exactly one fixed step, and leaves no
    // remainder.
    tw.Step(1, 0.01f);
    EXPECT_EQ(Take()[0], "A:FixedUpdate");

    a.GetComponent<Recorder>()->SetEnabled(false);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A:OnDisable"}));
    // The previous frame used up the carried time, so this 0.01 s is again too short for a fixed
    // step. It is kept for the frame that destroys B.
    tw.Step(1, 0.01f);
    EXPECT_EQ(Take(), (std::vector<std::string>{"B:Update", "B:LateUpdate"}));

    tw.World().Destroy(&b);
    EXPECT_TRUE(Take().empty()) << "destruction waits for the end of the frame";
    EXPECT_TRUE(b.IsAlive());
    // The carried 0.01 s completes a step, so B gets a full frame, fixed step included, before
    // OnDisable and OnDestroy. A is still disabled and logs nothing.
    tw.Step(1, 0.01f);
    EXPECT_EQ(Take(), (std::vector<std::string>{"B:FixedUpdate", "B:StepEnd", "B:Update", "B:LateUpdate", "B:OnDisable",
                                                "B:OnDestroy"}));
}

TEST_F(JournalTest, FixedStepsAreCappedPerFrame) {
    TestWorld tw;
    auto& counter = tw.Create("A").AddComponent<UpdateCounter>();
    struct Fixed : Behaviour {
        int steps = 0;
        void FixedUpdate() override { ++steps; }
    };
    auto& fixed = tw.Create("F").AddComponent<Fixed>();
    tw.Step(1, 10.0f);  // 500 steps' worth of time
    // 10 s at 0.02 s per step would be 500 steps, but the frame stops at maxStepsPerFrame.
    EXPECT_EQ(fixed.steps, tw.World().Options().maxStepsPerFrame);
    tw.Step(1, 0.02f);
    EXPECT_EQ(fixed.steps, tw.World().Options().maxStepsPerFrame + 1) << "the dropped time does not come back";
    // Update runs once per frame, however many fixed steps the frame held: two frames, two
    // updates.
    EXPECT_EQ(counter.updates, 2);
}

TEST_F(JournalTest, DestroyedObjectStaysUntilEndOfFrameThenEveryRefIsNull) {
    TestWorld tw;
    SceneObject& parent = tw.Create("P");
    // The recorder sits on the child, while only the parent is destroyed, so its entries show that
    // destruction reaches down the tree.
    SceneObject& child = tw.Create("C", &parent.GetTransform());
    auto& rec = child.AddComponent<Recorder>();
    Ref<SceneObject> parentRef(parent), childRef(child);
    Ref<Recorder> recRef(rec);
    Ref<Transform> childTransform(child.GetTransform());

    SceneObject& killer = tw.Create("K");
    auto& k = killer.AddComponent<Recorder>();
    k.destroyOtherOnUpdate = true;
    k.other = parentRef;
    // Drops the Awake and OnEnable entries from the set-up.
    Take();
    tw.Step(1, 0.001f);
    // The killer ran its Update after the child's (creation order), so the child still updated.
    auto j = Take();
    EXPECT_NE(std::find(j.begin(), j.end(), "C:LateUpdate"), j.end()) << "still there for the rest of the frame";
    EXPECT_NE(std::find(j.begin(), j.end(), "C:OnDestroy"), j.end());
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(recRef);
    EXPECT_FALSE(childTransform);
    EXPECT_EQ(tw.Scene().Find("P"), nullptr);
    // Only the killer is left: parent and child were both removed from the scene's list.
    EXPECT_EQ(tw.Scene().Objects().size(), 1u);
}

TEST_F(JournalTest, DestroyingOneComponentLeavesTheObject) {
    TestWorld tw;
    SceneObject& o = tw.Create("O");
    auto& rec = o.AddComponent<Recorder>();
    auto& counter = o.AddComponent<UpdateCounter>();
    Ref<Recorder> ref(rec);
    tw.World().Destroy(&rec);
    // Destroy hides the component from lookups at once, while OnDestroy and the clearing of
    // references wait for the end of the frame.
    EXPECT_EQ(o.GetComponent<Recorder>(), nullptr) << "a component being destroyed is not found";
    tw.Step();
    EXPECT_FALSE(ref);
    EXPECT_TRUE(o.IsAlive());
    // The sibling component still received its Update in the frame that removed the recorder.
    EXPECT_EQ(counter.updates, 1);
    EXPECT_EQ(o.Components().size(), 1u);
}

TEST_F(JournalTest, ActivationCascadesThroughChildrenAndDefersAwake) {
    TestWorld tw;
    SceneObject& root = tw.Create("Root");
    SceneObject& mid = tw.Create("Mid", &root.GetTransform());
    SceneObject& leaf = tw.Create("Leaf", &mid.GetTransform());
    root.SetActive(false);
    leaf.AddComponent<Recorder>();
    EXPECT_TRUE(Take().empty()) << "no Awake on an inactive object";
    EXPECT_FALSE(leaf.ActiveInHierarchy());
    // The object's own flag stays true; it is inactive only because Root above it is.
    EXPECT_TRUE(leaf.ActiveSelf());

    root.SetActive(true);
    // The Awake held back when the component was added runs now, on first activation, followed by
    // OnEnable.
    EXPECT_EQ(Take(), (std::vector<std::string>{"Leaf:Awake", "Leaf:OnEnable"}));
    mid.SetActive(false);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Leaf:OnDisable"}));
    root.SetActive(false);
    root.SetActive(true);
    EXPECT_TRUE(Take().empty()) << "Mid is still inactive itself";
    // These lookups skip inactive objects unless true is passed, as the third one does.
    EXPECT_EQ(leaf.GetComponentInParent<Recorder>(), nullptr);
    EXPECT_EQ(root.GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_NE(root.GetComponentInChildren<Recorder>(true), nullptr);
    mid.SetActive(true);
    // Only OnEnable this time: Awake runs once in a component's life, not at each activation.
    EXPECT_EQ(Take(), (std::vector<std::string>{"Leaf:OnEnable"}));

    // Re-parenting under an inactive object deactivates.
    SceneObject& off = tw.Create("Off");
    off.SetActive(false);
    leaf.GetTransform().SetParent(&off.GetTransform());
    EXPECT_EQ(Take(), (std::vector<std::string>{"Leaf:OnDisable"}));
    EXPECT_EQ(tw.Scene().FindObjectOfType<Recorder>(), nullptr);
    EXPECT_NE(tw.Scene().FindObjectOfType<Recorder>(true), nullptr);
}

TEST_F(JournalTest, TemplateTreeGetsCallbacksAfterFieldsAndReferencesAreSet) {
    TestWorld tw;
    auto t = tw.Parse(R"({
        "name": "Root",
        "components": [ { "type": "Recorder", "label": "root", "other": { "ref": "Child" } } ],
        "children": [ { "name": "Child", "components": [ { "type": "Recorder", "label": "child" } ] } ]
    })");
    // The parse result is dereferenced below, so a failed parse has to end the test here.
    ASSERT_TRUE(t);
    SceneObject& a = tw.World().Instantiate(*t, Vector3(1, 2, 3), QuatIdentity());
    // The lower-case names come from the label fields. Had Awake run before the fields were set,
    // Note would have logged the object names \"Root\" and \"Child\" instead.
    EXPECT_EQ(Take(), (std::vector<std::string>{"root:Awake", "root:OnEnable", "child:Awake", "child:OnEnable"}));
    // The same template is used a second time, so a reference resolved for the first copy must not
    // leak into this one.
    SceneObject& b = tw.World().Instantiate(*t, Vector3(0), QuatIdentity());
    auto* ra = a.GetComponent<Recorder>();
    auto* rb = b.GetComponent<Recorder>();
    // Each copy's reference points into its own tree.
    EXPECT_EQ(ra->other.Get(), &a.GetTransform().GetChild(0)->Object());
    EXPECT_EQ(rb->other.Get(), &b.GetTransform().GetChild(0)->Object());
    EXPECT_EQ(a.GetTransform().Position(), Vector3(1, 2, 3));
}
