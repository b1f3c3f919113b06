// Templates: field values of every kind, references inside a copy, placed instances with
// overrides, template fields, event bindings, and the load errors a designer sees.

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/scene/template.h"
#include "engine/scene/type_registry.h"
#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "test_world.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

enum class TplMode { Idle, Run, Fly };
// The strings are the spellings a template may use. The enum error case expects them listed in
// this order: Idle, Run, Fly.
ENGINE_REGISTER_ENUM(TplMode, {"Idle", int(TplMode::Idle)}, {"Run", int(TplMode::Run)}, {"Fly", int(TplMode::Fly)})

struct TplParams {
    // The default is deliberately not 0: a list entry that sets only count must come out with
    // speed 1, which shows that unset members keep the struct's own defaults instead of being
    // zeroed.
    float speed = 1;
    int count = 0;
    std::vector<Vector3> points;
    // These names are the JSON keys of a nested struct. A key that is not listed here, such as
    // "sped", is a load error that names TplParams.
    static void Describe(TypeInfo<TplParams>& t) {
        t.Field("speed", &TplParams::speed);
        t.Field("count", &TplParams::count);
        t.Field("points", &TplParams::points);
    }
};
ENGINE_REGISTER_STRUCT(TplParams)

// What event bindings call.
class TplTarget : public Behaviour {
public:
    // Not described as a field, so a template cannot set it. It starts at 0, which is the value a
    // probe's Awake records when its reference was already in place.
    int hits = 0;
    // Serves two checks: a template or an override can preset it, and Add accumulates into it, so
    // two calls with 5 on a fresh target give 10.
    int total = 0;
    // Say appends instead of assigning, so the text also shows how often the binding ran.
    std::string said;
    void Hit() { ++hits; }
    void Add(int n) { total += n; }
    void Say(const std::string& s) { said += s; }
    // Only what is described here can be reached from JSON: one settable field and three methods
    // that event bindings find by name. They cover no argument, a whole number and a string.
    static void Describe(TypeInfo<TplTarget>& t) {
        t.Field("total", &TplTarget::total);
        t.Method("Hit", &TplTarget::Hit);
        t.Method("Add", &TplTarget::Add);
        t.Method("Say", &TplTarget::Say);
    }
};
// The registered name is what "type" in a component entry and the part after # in a reference look
// up.
ENGINE_REGISTER_COMPONENT(TplTarget)

class TplSpecialTarget : public TplTarget {
public:
    // Adds nothing of its own. Base brings in the inherited field and methods, so "Hit" can be
    // bound on this type, and it lets a reference to TplTarget accept this component.
    static void Describe(TypeInfo<TplSpecialTarget>& t) { t.Base<TplTarget>(); }
};
ENGINE_REGISTER_COMPONENT(TplSpecialTarget)

// A component that cannot work without its target; a derived type inherits the requirement.
class TplNeedy : public Behaviour {
public:
    Ref<TplTarget> target;
    // A required reference makes the load fail when it is left out, set to null, or set to null
    // later by a placed instance's override.
    static void Describe(TypeInfo<TplNeedy>& t) { t.RequiredField("target", &TplNeedy::target); }
};
ENGINE_REGISTER_COMPONENT(TplNeedy)
class TplNeedier : public TplNeedy {
public:
    // The requirement comes through Base alone, yet the error must name this derived type and not
    // TplNeedy, as that is the type the designer wrote.
    static void Describe(TypeInfo<TplNeedier>& t) { t.Base<TplNeedy>(); }
};
ENGINE_REGISTER_COMPONENT(TplNeedier)

// A component with a field of every kind templates can set.
class TplProbe : public Behaviour {
public:
    // The simple fields start with values that differ from those the tests set, so a field that
    // the loader skipped shows up as a failed comparison.
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string label;
    Vector3 offset{0, 0, 0};
    // Alpha starts at 0, so the alpha of 1 expected after loading three channels can only come
    // from the loader and not from this default.
    Color tint{0, 0, 0, 0};
    Quaternion turn{1, 0, 0, 0};
    TplMode mode = TplMode::Idle;
    LayerMask mask;
    Ref<SceneObject> object;
    Ref<Transform> transform;
    Ref<TplTarget> target;
    // Has the same type as target but is filled through a reference without a path, which means a
    // component on the object at the root of the template.
    Ref<TplTarget> rootTarget;
    // Entries may be null. A null keeps its place in the list as an empty reference, so the
    // indices of later entries do not shift.
    std::vector<Ref<TplTarget>> targets;
    TemplateRef effect;
    TplParams params;
    std::vector<TplParams> paramList;
    // Filled from a JSON list of bindings, each with a target component, a method name and an
    // optional argument.
    Event<> onFire;
    int awakeSawTargetHits = -1;  // Awake runs after fields and references are set

    // Leaves -1 when no target is set by now, and otherwise copies the target's hits. A result of
    // 0 therefore proves two things at once: Awake ran, and the reference was resolved before it.
    void Awake() override {
        if (target) awakeSawTargetHits = target->hits;
    }

    // The loader knows the fields only by these names. awakeSawTargetHits is left out because it
    // is a result of the run, not an input.
    static void Describe(TypeInfo<TplProbe>& t) {
        t.Field("flag", &TplProbe::flag);
        t.Field("count", &TplProbe::count);
        t.Field("speed", &TplProbe::speed);
        t.Field("label", &TplProbe::label);
        t.Field("offset", &TplProbe::offset);
        t.Field("tint", &TplProbe::tint);
        t.Field("turn", &TplProbe::turn);
        t.Field("mode", &TplProbe::mode);
        t.Field("mask", &TplProbe::mask);
        t.Field("object", &TplProbe::object);
        t.Field("transform", &TplProbe::transform);
        t.Field("target", &TplProbe::target);
        t.Field("rootTarget", &TplProbe::rootTarget);
        t.Field("targets", &TplProbe::targets);
        t.Field("effect", &TplProbe::effect);
        t.Field("params", &TplProbe::params);
        t.Field("paramList", &TplProbe::paramList);
        t.Field("onFire", &TplProbe::onFire);
    }
};
ENGINE_REGISTER_COMPONENT(TplProbe)

// A content folder of our own: the real project settings and a few small templates.
class Templates : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the folder is complete when the first
    // fixture object opens it. The process id keeps parallel test processes apart, and removing
    // the folder first clears what an earlier process with the same id may have left.
    static void SetUpTestSuite() {
        dir = fs::temp_directory_path() / ("springfist-templates-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "templates/tpl");
        // The real settings are needed because the templates below use the game's tag and layer
        // names, such as "Enemy" and "Prop", which are checked at load.
        fs::copy_file(fs::path(SPRINGFIST_SOURCE_DIR) / "content/project.json", dir / "project.json");
        // The placed-instance tests rely on this shape: a probe on the root whose target lies in a
        // child. Each placed copy must resolve "Tip" within itself, even with two of them side by
        // side.
        Write("tpl/part", R"({
            "name": "Part",
            "components": [ { "type": "TplProbe", "label": "part", "speed": 1, "target": { "ref": "Tip#TplTarget" } } ],
            "children": [ { "name": "Tip", "position": [0, 1, 0], "components": [ { "type": "TplTarget" } ] } ]
        })");
        Write("tpl/effect", R"({ "name": "Effect", "components": [ { "type": "TplTarget" } ] })");
        // Each of these two places the other, so neither can load. Writing them is harmless, as
        // they are only read when a test asks for one by name.
        Write("tpl/cycle-a", R"({ "name": "A", "children": [ { "instance": "tpl/cycle-b" } ] })");
        Write("tpl/cycle-b", R"({ "name": "B", "children": [ { "instance": "tpl/cycle-a" } ] })");
        // Loads on its own, since its required reference is set. The failing case takes this
        // reference away from outside with an override.
        Write("tpl/needy", R"({ "name": "Needy", "components": [ { "type": "TplTarget" }, { "type": "TplNeedy", "target": { "ref": "#TplTarget" } } ] })");
        // Holds text where a number belongs. A field naming this template must report both files:
        // the one that refers to it and this one with the path of the bad value.
        Write("tpl/broken", R"({ "name": "Broken", "components": [ { "type": "TplProbe", "speed": "fast" } ] })");
    }
    static void TearDownTestSuite() { fs::remove_all(dir); }
    // The name is relative to templates/ and has no extension, so "tpl/part" becomes
    // templates/tpl/part.json. The folder must exist already, because a stream does not create
    // one. The temporary stream closes at the end of the statement, so the file is complete on
    // return.
    static void Write(const std::string& name, const std::string& json) {
        std::ofstream(dir / "templates" / (name + ".json")) << json;
    }
    // Reads dir, so it gives a usable folder only after SetUpTestSuite has run.
    static WorldOptions Options() {
        WorldOptions o;
        o.contentDir = dir.string();
        return o;
    }
    // The load error of an inline template, or "" when it loads.
    std::string ErrorOf(const std::string& json) {
        // The second argument stands in for a file name. Nothing of that name is read; it is the
        // prefix the error messages are expected to carry.
        auto r = tw.World().GetAssets().Parse(json, "broken.json");
        return r.Ok() ? std::string() : r.Error();
    }

    static fs::path dir;
    // Built anew for each test, so objects made by one test are not seen by the next, while the
    // folder on disk is shared by the whole suite.
    TestWorld tw{Options()};
};
fs::path Templates::dir;

}  // namespace

// One object sets values of many kinds in a single template, then each is read back. The tag,
// layer and transform belong to the object itself, the rest to the component.
TEST_F(Templates, FieldsOfEveryKindAreSet) {
    SceneObject* o = tw.Spawn(R"({
        "name": "Probe", "tag": "Enemy", "layer": "Prop", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
        "components": [ {
            "type": "TplProbe", "flag": true, "count": -4, "speed": 2.5, "label": "hello",
            "offset": [1, 2, 3], "tint": [0.5, 0.25, 1], "turn": [0, 0, 90], "mode": "Fly",
            "mask": ["Enemy", "Prop"],
            "params": { "speed": 7, "points": [[1, 0, 0], [0, 1, 0]] },
            "paramList": [ { "count": 1 }, { "count": 2, "speed": 3 } ]
        } ]
    })");
    ASSERT_TRUE(o);
    EXPECT_EQ(o->Name(), "Probe");
    EXPECT_EQ(o->Tag(), "Enemy");
    // "Prop" is layer 11 in the project settings, the same number that appears as a bit in the
    // mask below.
    EXPECT_EQ(o->Layer(), 11);
    EXPECT_EQ(o->GetTransform().Position(), Vector3(1, 2, 3));
    // Compared with a tolerance because the angle is stored as a rotation and converted back to
    // degrees.
    EXPECT_NEAR(o->GetTransform().EulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(o->GetTransform().LocalScale(), Vector3(2, 2, 2));
    auto* p = o->GetComponent<TplProbe>();
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->count, -4);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_EQ(p->label, "hello");
    EXPECT_EQ(p->offset, Vector3(1, 2, 3));
    EXPECT_EQ(p->tint, Color(0.5f, 0.25f, 1, 1)) << "three channels leave alpha at 1";
    // A quaternion field is written as three angles. A turn of 90 degrees about Z carries right
    // (1, 0, 0) to up (0, 1, 0); reading 90 as radians would point elsewhere.
    EXPECT_LT(glm::length(p->turn * Vec3::right - Vec3::up), 1e-5f) << "Euler degrees";
    EXPECT_EQ(p->mode, TplMode::Fly);
    // A mask is a list of layer names, each setting the bit of its number: Enemy is 9 and Prop is
    // 11, so the value is 512 + 2048 = 2560.
    EXPECT_EQ(p->mask.value, (1u << 9) | (1u << 11));
    EXPECT_FLOAT_EQ(p->params.speed, 7.0f);
    EXPECT_EQ(p->params.count, 0) << "unset struct members keep their defaults";
    ASSERT_EQ(p->params.points.size(), 2u);
    EXPECT_EQ(p->params.points[1], Vector3(0, 1, 0));
    ASSERT_EQ(p->paramList.size(), 2u);
    EXPECT_EQ(p->paramList[0].count, 1);
    // The first entry gives only count, so speed is the default of 1 from TplParams.
    EXPECT_FLOAT_EQ(p->paramList[0].speed, 1.0f);
    EXPECT_FLOAT_EQ(p->paramList[1].speed, 3.0f);
}

TEST_F(Templates, ReferencesPointIntoTheirOwnCopy) {
    // Parsed once and instantiated several times below, so every copy comes from the same loaded
    // data and must still get references of its own.
    auto t = tw.Parse(R"({
        "name": "Root",
        "components": [
            { "type": "TplTarget" },
            { "type": "TplProbe",
              "object": { "ref": "Arm/Fist" },
              "transform": { "ref": "Arm" },
              "target": { "ref": "Arm/Fist" },
              "rootTarget": { "ref": "#TplTarget" },
              "targets": [ { "ref": "Arm/Fist#TplTarget" }, null, { "ref": "Special" } ] }
        ],
        "children": [
            { "name": "Arm", "children": [ { "name": "Fist", "components": [ { "type": "TplTarget" } ] } ] },
            { "name": "Special", "components": [ { "type": "TplSpecialTarget" } ] }
        ]
    })");
    ASSERT_TRUE(t);
    SceneObject& a = tw.World().Instantiate(*t);
    SceneObject& b = tw.World().Instantiate(*t);
    for (SceneObject* copy : {&a, &b}) {
        Transform& root = copy->GetTransform();
        // The expected objects are looked up by path in the copy at hand, so a reference that led
        // into the other copy would fail here.
        SceneObject& fist = root.Find("Arm/Fist")->Object();
        auto* p = copy->GetComponent<TplProbe>();
        EXPECT_EQ(p->object.Get(), &fist);
        EXPECT_EQ(p->transform.Get(), root.Find("Arm"));
        EXPECT_EQ(p->target.Get(), fist.GetComponent<TplTarget>()) << "the field's type picks the component";
        EXPECT_EQ(p->rootTarget.Get(), copy->GetComponent<TplTarget>()) << "#Type alone: on the root";
        ASSERT_EQ(p->targets.size(), 3u);
        EXPECT_EQ(p->targets[0].Get(), fist.GetComponent<TplTarget>());
        EXPECT_FALSE(p->targets[1]);
        // The null before it kept its slot, so the third entry is still at index 2. It was written
        // as a path without a type, and the list's element type accepted the derived component.
        EXPECT_EQ(p->targets[2].Get(), root.Find("Special")->Object().GetComponent<TplSpecialTarget>())
            << "a derived component satisfies a reference to its base";
        EXPECT_EQ(p->awakeSawTargetHits, 0) << "references are set before Awake";
    }
    EXPECT_NE(a.GetComponent<TplProbe>()->target.Get(), b.GetComponent<TplProbe>()->target.Get());

    // Changing one copy leaves the other and the template alone.
    a.GetComponent<TplProbe>()->targets.clear();
    // Destroys an object that a reference in the first copy points to. The second copy's object of
    // the same path must not be affected.
    tw.World().Destroy(&a.GetTransform().Find("Arm/Fist")->Object());
    // A frame passes so that the destruction has taken effect before the references are tested.
    tw.Step();
    // A reference to a destroyed component tests as empty instead of keeping a stale pointer.
    EXPECT_FALSE(a.GetComponent<TplProbe>()->target);
    EXPECT_TRUE(b.GetComponent<TplProbe>()->target);
    EXPECT_EQ(b.GetComponent<TplProbe>()->targets.size(), 3u);
    // Made after the first copy's list was cleared. Three entries here show that copies own their
    // lists and do not share the template's.
    SceneObject& c = tw.World().Instantiate(*t);
    EXPECT_EQ(c.GetComponent<TplProbe>()->targets.size(), 3u);
}

TEST_F(Templates, PlacedInstancesTakePoseAndOverrides) {
    auto t = tw.Parse(R"({
        "name": "Level",
        "components": [ { "type": "TplProbe", "label": "level", "target": { "ref": "Second/Tip" } } ],
        "children": [
            { "instance": "tpl/part", "name": "First", "position": [5, 0, 0], "rotation": [0, 90, 0] },
            { "instance": "tpl/part", "name": "Second", "position": [-5, 0, 0],
              "set": { "TplProbe": { "label": "second", "count": 3 }, "Tip#TplTarget": { "total": 9 } } }
        ]
    })");
    ASSERT_TRUE(t);
    // The offset of 10 along Z tells local from world positions: First is placed at (5, 0, 0)
    // under the root and must end up at (5, 0, 10).
    SceneObject& level = tw.World().Instantiate(*t, Vector3(0, 0, 10), QuatIdentity());
    Transform& first = *level.GetTransform().Find("First");
    Transform& second = *level.GetTransform().Find("Second");
    EXPECT_EQ(first.Position(), Vector3(5, 0, 10));
    // The tip sits 1 up in the part; turning the part about Y leaves it there.
    EXPECT_LT(glm::length(first.Find("Tip")->Position() - Vector3(5, 1, 10)), 1e-5f);
    EXPECT_NEAR(first.EulerAngles().y, 90.0f, 1e-3f);

    auto* p1 = first.Object().GetComponent<TplProbe>();
    auto* p2 = second.Object().GetComponent<TplProbe>();
    // First has no overrides, so it shows the template's own label. Had Second's overrides been
    // written into the shared template, this could read "second".
    EXPECT_EQ(p1->label, "part");
    EXPECT_EQ(p2->label, "second");
    EXPECT_EQ(p2->count, 3);
    EXPECT_FLOAT_EQ(p2->speed, 1.0f) << "fields not overridden keep the template's values";
    // The override key "Tip#TplTarget" combines a path inside the instance with a component type,
    // so it reaches a child and not only the instance's root.
    EXPECT_EQ(second.Find("Tip")->Object().GetComponent<TplTarget>()->total, 9);
    EXPECT_EQ(first.Find("Tip")->Object().GetComponent<TplTarget>()->total, 0);
    // References inside each instance resolve within it; the outer template reaches into one.
    EXPECT_EQ(p1->target.Get(), first.Find("Tip")->Object().GetComponent<TplTarget>());
    EXPECT_EQ(p2->target.Get(), second.Find("Tip")->Object().GetComponent<TplTarget>());
    EXPECT_EQ(level.GetComponent<TplProbe>()->target.Get(), p2->target.Get());

    // The placed template itself is untouched by the overrides.
    auto part = tw.World().GetAssets().Load("tpl/part");
    ASSERT_TRUE(part.Ok()) << part.Error();
    SceneObject& plain = tw.World().Instantiate(*part.Value());
    // The names First and Second were also given at the place of use, so the template loaded by
    // itself still carries its own.
    EXPECT_EQ(plain.Name(), "Part");
    EXPECT_EQ(plain.GetComponent<TplProbe>()->label, "part");
    EXPECT_EQ(plain.GetTransform().Find("Tip")->Object().GetComponent<TplTarget>()->total, 0);
}

TEST_F(Templates, ComponentsMarkedDisabledWakeButNeverEnable) {
    // The part's probe is switched off in the placed copy only; the outer target is off itself.
    SceneObject* o = tw.Spawn(R"({
        "components": [ { "type": "TplTarget", "enabled": false, "total": 4 } ],
        "children": [ { "instance": "tpl/part", "name": "Part", "set": { "TplProbe": { "enabled": false } } },
                      { "instance": "tpl/part", "name": "Other" } ]
    })");
    ASSERT_TRUE(o);
    auto* target = o->GetComponent<TplTarget>();
    EXPECT_FALSE(target->Enabled());
    // Enabled is the component's own switch; this one also tells whether it is in effect. The test
    // checks both before and after turning the component on.
    EXPECT_FALSE(target->IsActiveAndEnabled());
    EXPECT_EQ(target->total, 4) << "its fields are set as usual";
    auto* probe = o->GetTransform().Find("Part")->Object().GetComponent<TplProbe>();
    EXPECT_FALSE(probe->Enabled());
    // The value is 0 and not the initial -1, so Awake ran on the disabled probe and found its
    // target already set.
    EXPECT_EQ(probe->awakeSawTargetHits, 0) << "Awake still runs";
    // The second instance of the same part has no override. It must stay enabled, or switching off
    // one placed copy would have changed the part for all.
    EXPECT_TRUE(o->GetTransform().Find("Other")->Object().GetComponent<TplProbe>()->Enabled());
    target->SetEnabled(true);
    EXPECT_TRUE(target->IsActiveAndEnabled());
}

TEST_F(Templates, TemplateFieldsLoadTheNamedTemplate) {
    SceneObject* o = tw.Spawn(R"({ "components": [ { "type": "TplProbe", "effect": { "template": "tpl/effect" } } ] })");
    ASSERT_TRUE(o);
    // The field holds the loaded template together with its name. Dereferencing it below gives
    // what Instantiate takes, with no separate load by the test.
    const TemplateRef& fx = o->GetComponent<TplProbe>()->effect;
    ASSERT_TRUE(fx);
    EXPECT_EQ(fx.name, "tpl/effect");
    SceneObject& e = tw.World().Instantiate(*fx, Vector3(0, 3, 0), QuatIdentity());
    EXPECT_EQ(e.Name(), "Effect");
    EXPECT_NE(e.GetComponent<TplTarget>(), nullptr);
    // An explicit null is valid for a template field that is not required: the object loads and
    // the field tests as empty.
    SceneObject* none = tw.Spawn(R"({ "components": [ { "type": "TplProbe", "effect": null } ] })");
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->GetComponent<TplProbe>()->effect);
}

TEST_F(Templates, EventBindingsCallRegisteredMethodsOfTheirCopy) {
    // Three bindings go to one target and differ in their argument, and the fourth goes to a
    // derived component. The template is instantiated twice to see which copy the calls reach.
    auto t = tw.Parse(R"({
        "components": [ { "type": "TplProbe", "onFire": [
            { "target": { "ref": "Light#TplTarget" }, "method": "Hit" },
            { "target": { "ref": "Light#TplTarget" }, "method": "Add", "arg": 5 },
            { "target": { "ref": "Light#TplTarget" }, "method": "Say", "arg": "boom" },
            { "target": { "ref": "Special#TplSpecialTarget" }, "method": "Hit" }
        ] } ],
        "children": [
            { "name": "Light", "components": [ { "type": "TplTarget" } ] },
            { "name": "Special", "components": [ { "type": "TplSpecialTarget" } ] }
        ]
    })");
    ASSERT_TRUE(t);
    SceneObject& a = tw.World().Instantiate(*t);
    SceneObject& b = tw.World().Instantiate(*t);
    auto* lightA = a.GetTransform().Find("Light")->Object().GetComponent<TplTarget>();
    auto* lightB = b.GetTransform().Find("Light")->Object().GetComponent<TplTarget>();
    auto* special = a.GetTransform().Find("Special")->Object().GetComponent<TplSpecialTarget>();

    // Only the first copy's event is fired, and twice, so the sums show both calls: 2 hits, 5 + 5
    // = 10, and the word said two times.
    a.GetComponent<TplProbe>()->onFire.Invoke();
    a.GetComponent<TplProbe>()->onFire.Invoke();
    EXPECT_EQ(lightA->hits, 2);
    EXPECT_EQ(lightA->total, 10);
    EXPECT_EQ(lightA->said, "boomboom");
    EXPECT_EQ(special->hits, 2) << "a method inherited from a registered base binds too";
    EXPECT_EQ(lightB->hits, 0) << "each copy binds to its own targets";

    // A binding whose target was destroyed does nothing.
    tw.World().Destroy(lightA);
    tw.Step();
    a.GetComponent<TplProbe>()->onFire.Invoke();
    // The fourth binding still runs although the three before it have lost their target, so the
    // count goes from 2 to 3. A dead binding is skipped and does not end the list.
    EXPECT_EQ(special->hits, 3);
}

TEST_F(Templates, BrokenTemplatesNameTheFileThePathAndWhatWasExpected) {
    // Each row is one broken template with the parts its error must contain. The path in a message
    // follows the JSON from the top, with indices in lists and the component's type in brackets,
    // as in "components[0] (TplProbe).paramList[1].speed".
    const struct {
        // A label for the failure message only; it takes no part in the check.
        const char* what;
        const char* json;
        // Pieces of the message instead of the whole, so that the wording of the JSON parser or a
        // folder path in the middle does not matter. For example, 3000000000 is above the largest
        // int, 2147483647, and only the expectation and the number are looked for.
        std::vector<const char*> fragments;
    } cases[] = {
        {"bad JSON", R"({ "name": "X", )", {"broken.json: bad JSON: parse error", "line 1"}},
        {"unknown type", R"({ "components": [ { "type": "Nope" } ] })",
         {"broken.json: components[0].type: unknown component type \"Nope\""}},
        {"unknown field", R"({ "components": [ { "type": "TplTarget" }, { "type": "TplProbe", "sped": 1 } ] })",
         {"broken.json: components[1] (TplProbe).sped: unknown field of TplProbe"}},
        {"wrong value type", R"({ "components": [ { "type": "TplProbe", "speed": "fast" } ] })",
         {"broken.json: components[0] (TplProbe).speed: expected a number, got \"fast\""}},
        {"whole number expected", R"({ "components": [ { "type": "TplProbe", "count": 1.5 } ] })",
         {"components[0] (TplProbe).count: expected a whole number, got 1.5"}},
        {"whole number out of range", R"({ "components": [ { "type": "TplProbe", "count": 3000000000 } ] })",
         {"components[0] (TplProbe).count: expected a whole number", "3000000000"}},
        {"wrong vector", R"({ "components": [ { "type": "TplProbe", "offset": [1, 2] } ] })",
         {"components[0] (TplProbe).offset: expected an array of 3 numbers"}},
        {"wrong struct member", R"({ "components": [ { "type": "TplProbe", "paramList": [ {}, { "speed": true } ] } ] })",
         {"components[0] (TplProbe).paramList[1].speed: expected a number, got true"}},
        {"unknown struct member", R"({ "components": [ { "type": "TplProbe", "params": { "sped": 1 } } ] })",
         {"components[0] (TplProbe).params.sped: unknown field of TplParams"}},
        {"enum name", R"({ "components": [ { "type": "TplProbe", "mode": "Walk" } ] })",
         {"components[0] (TplProbe).mode: expected one of Idle, Run, Fly, got \"Walk\""}},
        {"unknown layer in a mask", R"({ "components": [ { "type": "TplProbe", "mask": ["Enemy", "Lava"] } ] })",
         {"components[0] (TplProbe).mask[1]: expected a layer name, got \"Lava\""}},
        {"reference to nothing", R"({ "components": [ { "type": "TplProbe", "object": { "ref": "Missing" } } ] })",
         {"components[0] (TplProbe).object: reference \"Missing\": no object \"Missing\""}},
        {"reference in a list to nothing",
         R"({ "components": [ { "type": "TplProbe", "targets": [ { "ref": "#TplTarget" } ] } ] })",
         {"components[0] (TplProbe).targets[0]: reference \"#TplTarget\": the object has no TplTarget component"}},
        {"reference to a component of the wrong type",
         R"({ "components": [ { "type": "TplProbe", "target": { "ref": "#TplProbe" } } ] })",
         {"(TplProbe).target: reference \"#TplProbe\": expected TplTarget, got TplProbe"}},
        {"reference that is not a reference", R"({ "components": [ { "type": "TplProbe", "target": "Tip" } ] })",
         {"(TplProbe).target: expected {\"ref\": \"Path#Type\"} or null, got \"Tip\""}},
        {"unknown tag", R"({ "children": [ { "name": "C", "tag": "Boss" } ] })",
         {"broken.json: children[0].tag: unknown tag \"Boss\""}},
        {"unknown layer", R"({ "layer": "Lava" })", {"broken.json: layer: expected a layer name or a number 0-31, got \"Lava\""}},
        {"unknown key of an object", R"({ "nmae": "X" })", {"broken.json: nmae: unknown key of an object"}},
        {"missing template", R"({ "components": [ { "type": "TplProbe", "effect": { "template": "tpl/nope" } } ] })",
         {"broken.json: components[0] (TplProbe).effect: ", "templates/tpl/nope.json: cannot open the file"}},
        {"broken template named by a field", R"({ "components": [ { "type": "TplProbe", "effect": { "template": "tpl/broken" } } ] })",
         {"broken.json: components[0] (TplProbe).effect: ", "templates/tpl/broken.json: components[0] (TplProbe).speed: expected a number"}},
        {"template name outside the folder", R"({ "children": [ { "instance": "../project" } ] })",
         {"broken.json: children[0].instance: ", "is not a path under templates/"}},
        {"override of a component the instance lacks", R"({ "children": [ { "instance": "tpl/effect", "set": { "TplProbe": { "speed": 1 } } } ] })",
         {"broken.json: children[0].set.TplProbe: the instance has no TplProbe component there"}},
        {"override of an unknown field", R"({ "children": [ { "instance": "tpl/part", "set": { "Tip#TplTarget": { "totl": 1 } } } ] })",
         {"broken.json: children[0].set.Tip#TplTarget.totl: unknown field of TplTarget"}},
        {"override with a wrong value", R"({ "children": [ { "instance": "tpl/part", "set": { "TplProbe": { "speed": [1] } } } ] })",
         {"broken.json: children[0].set.TplProbe.speed: expected a number, got an array"}},
        {"unknown bound method", R"({ "components": [ { "type": "TplTarget" },
            { "type": "TplProbe", "onFire": [ { "target": { "ref": "#TplTarget" }, "method": "Explode" } ] } ] })",
         {"components[1] (TplProbe).onFire[0].method: TplTarget has no bindable method \"Explode\""}},
        {"argument for a method without one", R"({ "components": [ { "type": "TplTarget" },
            { "type": "TplProbe", "onFire": [ { "target": { "ref": "#TplTarget" }, "method": "Hit", "arg": 1 } ] } ] })",
         {"components[1] (TplProbe).onFire[0].arg: this method takes no argument"}},
        {"argument of the wrong type", R"({ "components": [ { "type": "TplTarget" },
            { "type": "TplProbe", "onFire": [ { "target": { "ref": "#TplTarget" }, "method": "Add", "arg": "five" } ] } ] })",
         {"components[1] (TplProbe).onFire[0].arg: expected a whole number, got \"five\""}},
        {"enabled that is not a flag", R"({ "components": [ { "type": "TplTarget", "enabled": 0 } ] })",
         {"broken.json: components[0].enabled: expected true or false, got 0"}},
        {"override of enabled that is not a flag", R"({ "children": [ { "instance": "tpl/effect", "set": { "TplTarget": { "enabled": "no" } } } ] })",
         {"broken.json: children[0].set.TplTarget.enabled: expected true or false"}},
        {"required reference left out", R"({ "components": [ { "type": "TplNeedy" } ] })",
         {"broken.json: components[0] (TplNeedy).target: TplNeedy cannot work without this reference", "missing"}},
        {"required reference of a base set to null", R"({ "components": [ { "type": "TplTarget" }, { "type": "TplNeedier", "target": null } ] })",
         {"broken.json: components[1] (TplNeedier).target: TplNeedier cannot work without this reference", "got null"}},
        {"required reference removed by an override", R"({ "children": [ { "instance": "tpl/needy", "set": { "TplNeedy": { "target": null } } } ] })",
         {"broken.json: children[0].set.TplNeedy.target: TplNeedy cannot work without this reference"}},
        // Values that read but that physics cannot use: refused with the file and path, not found
        // on an object at run time.
        {"box of size 0", R"({ "children": [ { "name": "Wall", "components": [ { "type": "BoxCollider", "size": [1, 0, 1] } ] } ] })",
         {"broken.json: children[0].components[0] (BoxCollider).size: expected sizes above 0 and at most 10000 units, got [1, 0, 1]"}},
        {"position beyond physics", R"({ "children": [ { "name": "Far", "position": [0, 2147483648, 0] } ] })",
         {"broken.json: children[0].position[1]: expected a coordinate within 1000000 units, got 2147483648"}},
        {"sphere of radius 0", R"({ "components": [ { "type": "SphereCollider", "radius": 0 } ] })",
         {"broken.json: components[0] (SphereCollider).radius: expected a radius above 0"}},
        {"capsule of negative height", R"({ "components": [ { "type": "CapsuleCollider", "height": -1 } ] })",
         {"broken.json: components[0] (CapsuleCollider).height: expected a height from 0 to 10000 units, got -1"}},
        {"collider centre beyond physics", R"({ "components": [ { "type": "BoxCollider", "center": [0, 0, 1e7] } ] })",
         {"broken.json: components[0] (BoxCollider).center: expected a point within 1000000 units"}},
        {"body without mass", R"({ "components": [ { "type": "RigidBody", "mass": 0 } ] })",
         {"broken.json: components[0] (RigidBody).mass: expected a mass above 0 and at most 1000000, got 0"}},
        {"binding to an object", R"({ "components": [
            { "type": "TplProbe", "onFire": [ { "target": { "ref": "" }, "method": "Hit" } ] } ] })",
         {"components[0] (TplProbe).onFire[0].target: expected a component"}},
    };
    for (const auto& c : cases) {
        // The cases share one world, which works because each only parses its template and creates
        // no object.
        const std::string error = ErrorOf(c.json);
        EXPECT_FALSE(error.empty()) << c.what << ": loaded";
        // All fragments are checked, even after one is missing, so a single run shows everything a
        // message lacks.
        for (const char* f : c.fragments) EXPECT_NE(error.find(f), std::string::npos) << c.what << ":\n  " << error << "\n  lacks: " << f;
    }
}

TEST_F(Templates, ARunawayTemplateNameIsShortenedInTheMessage) {
    // Long enough that printing it in full even once would break the limit of 400 characters
    // below.
    const std::string name(100000, 'a');
    // Four ways a name can reach the loader: a bare name, one with a folder in front, one leading
    // out of the templates folder, and one named by a field. They may fail for different reasons,
    // yet all must shorten the name.
    const std::string jsons[] = {
        R"({ "children": [ { "instance": ")" + name + R"(" } ] })",
        R"({ "children": [ { "instance": "levels/)" + name + R"(" } ] })",
        R"({ "children": [ { "instance": "../)" + name + R"(" } ] })",
        R"({ "components": [ { "type": "TplProbe", "effect": { "template": ")" + name + R"(" } } ] })",
    };
    for (const std::string& json : jsons) {
        const std::string error = ErrorOf(json);
        EXPECT_LT(error.size(), 400u) << error.substr(0, 400);
        // The cut name is followed by a number starting with 1000. That fits the full length of
        // each name: 100000 alone, 100007 with "levels/" in front and 100003 with "../".
        EXPECT_NE(error.find("aaaa... (1000"), std::string::npos) << error.substr(0, 400);
        // Searching backwards from position 0 can only match at the very start, so this tests that
        // the message begins with the file and the path. The first three templates fail in
        // children, the last in components.
        EXPECT_EQ(error.rfind("broken.json: children[0].", 0) == 0 || error.rfind("broken.json: components[0]", 0) == 0, true)
            << error.substr(0, 400);
    }
}

TEST_F(Templates, TemplateCycleIsReportedWithTheChain) {
    // Loading has to end with an error instead of following the two templates into each other
    // without limit.
    auto r = tw.World().GetAssets().Load("tpl/cycle-a");
    ASSERT_FALSE(r.Ok());
    // Each file on the way adds its own place to the message, so both files appear in it as well
    // as the chain, which closes with the name it began with.
    for (const char* f : {"templates/tpl/cycle-a.json: children[0].instance: ", "templates/tpl/cycle-b.json: children[0].instance: ",
                          "template cycle: tpl/cycle-a -> tpl/cycle-b -> tpl/cycle-a"}) {
        EXPECT_NE(r.Error().find(f), std::string::npos) << r.Error() << "\n  lacks: " << f;
    }
    // Entering the cycle from another template reports the loop from where it starts.
    const std::string self = ErrorOf(R"({ "children": [ { "instance": "tpl/cycle-b" } ] })");
    // The inline template is not part of the loop and so is not in the chain, which starts at
    // cycle-b, the first template of the loop to be entered.
    EXPECT_NE(self.find("template cycle: tpl/cycle-b -> tpl/cycle-a -> tpl/cycle-b"), std::string::npos) << self;
}

TEST_F(Templates, NothingIsCreatedWhenLoadingFails) {
    // A scene whose second object is broken creates none of its objects.
    const fs::path scene = dir / "broken-scene.json";
    // The temporary stream is closed at the end of this statement, so the whole text is on disk
    // before the scene is loaded.
    std::ofstream(scene) << R"({ "objects": [
        { "name": "Fine", "components": [ { "type": "TplTarget" } ] },
        { "name": "Bad", "components": [ { "type": "TplProbe", "object": { "ref": "Nowhere" } } ] }
    ] })";
    LogCapture log;
    // Keeps the errors expected here off the test's output. The capture above still receives them,
    // as the checks below need.
    Log::SetStderr(false);
    // A check that does not end the test on failure, so the line that turns the output on again is
    // always reached.
    EXPECT_FALSE(tw.World().LoadScene(scene.string()));
    EXPECT_FALSE(tw.World().LoadScene((dir / "no-such-scene.json").string()));
    // The setting belongs to the log and not to this test's world, so it is put back before the
    // other tests run.
    Log::SetStderr(true, LogType::Warning);
    // "Fine" comes first and is valid by itself. Its absence shows that the whole scene is checked
    // before the first object is created.
    EXPECT_TRUE(tw.Scene().Objects().empty());
    EXPECT_TRUE(log.Contains("broken-scene.json: objects[1].components[0] (TplProbe).object: reference \"Nowhere\"")) << "the error is logged";
    EXPECT_TRUE(log.Contains("no-such-scene.json: cannot open"));

    // The same scene with the reference fixed: references resolve among the root objects.
    std::ofstream(scene) << R"({ "objects": [
        { "name": "Fine", "components": [ { "type": "TplTarget" } ] },
        { "name": "Good", "components": [ { "type": "TplProbe", "target": { "ref": "Fine" } } ] }
    ] })";
    // Loads in the same world that has just refused two scenes, so a failed load must not stand in
    // the way of a good one.
    ASSERT_TRUE(tw.World().LoadScene(scene.string()));
    // Exactly the two objects of this file, with nothing left over from the failed loads.
    ASSERT_EQ(tw.Scene().Roots().size(), 2u);
    // In a scene file a path starts at the root objects, so "Fine" finds a sibling. It names no
    // component type, and the field's own type picks TplTarget.
    EXPECT_EQ(tw.Scene().Find("Good")->GetComponent<TplProbe>()->target.Get(),
              tw.Scene().Find("Fine")->GetComponent<TplTarget>());
}
