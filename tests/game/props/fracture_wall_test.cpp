// Breakable walls on the real wall template: what breaks them and what does not, what breaking
// does to the wall and its pieces, explosions before and after the break, and the pieces' fade.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/scene/type_registry.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/arm/arm_fixture.h"
#include "game/enemies/enemy_behaviour.h"
#include "game/props/default_prop.h"
#include "game/props/explosion_hit_prop.h"
#include "game/props/props_fixture.h"
#include "game/props/fracture.h"
#include "game/props/fracture_wall.h"
#include "test_world.h"

using engine::Vector3;

namespace {

// Drives a test body at a constant velocity: a kinematic body is moved every physics step, a
// dynamic one is launched once.
class WallTestMover : public engine::Behaviour {
public:
    Vector3 velocity{0.0f};
    void Awake() override { rb = GetComponent<engine::RigidBody>(); }
    void Start() override {
        if (!rb->IsKinematic()) rb->SetVelocity(velocity);
    }
    void FixedUpdate() override {
        if (rb->IsKinematic()) rb->MovePosition(rb->Position() + velocity * GetWorld().GetTime().fixedDeltaTime);
    }
    static void Describe(engine::TypeInfo<WallTestMover>& t) { t.Field("velocity", &WallTestMover::velocity); }

private:
    engine::Ref<engine::RigidBody> rb;
};
ENGINE_REGISTER_COMPONENT(WallTestMover)

std::string Num(float v) { return std::to_string(v); }

// The wall stands at z = 5 on a ground whose top is y = 0, facing -Z; `set` overrides its fields.
std::string Scene(const std::string& wallSet, bool ground = true, const std::string& extra = "") {
    std::string children;
    if (ground) {
        children += R"({ "name": "Ground", "position": [0, -0.5, 5], "components": [ { "type": "BoxCollider", "size": [20, 1, 20] } ] },)";
    }
    children += R"({ "instance": "props/wall", "name": "Wall", "position": [0, 0, 5])";
    if (!wallSet.empty()) children += R"(, "set": )" + wallSet;
    children += "}" + extra;
    return R"({ "name": "Scene", "children": [ )" + children + " ] }";
}

// Thresholds for the tests, apart from the template's tuning.
std::string Thresholds(float punch, float prop = 6, float enemy = 5) {
    return R"({ "FractureWall": { "punchImpulse": )" + Num(punch) + R"(, "propImpulse": )" + Num(prop) +
           R"(, "enemyImpulse": )" + Num(enemy) + " } }";
}

// Something coming at the wall's face from 1.5 units in front, at `speed` units per second.
enum class Kind { Fist, Body, Trigger };
std::string Striker(Kind kind, const std::string& tag, const std::string& layer, float speed, float mass = 1.5f) {
    const std::string move = R"({ "type": "WallTestMover", "velocity": [0, 0, )" + Num(speed) + "] }";
    switch (kind) {
        case Kind::Fist:  // the arm: a kinematic body whose solid sphere, on a child, carries the tag
            return R"(, { "name": "Striker", "layer": ")" + layer + R"(", "position": [0, 1, 3.25], "components": [
                { "type": "RigidBody", "isKinematic": true, "useGravity": false }, )" + move + R"( ],
                "children": [ { "name": "Solid", "tag": ")" + tag + R"(", "layer": ")" + layer + R"(",
                    "components": [ { "type": "SphereCollider", "radius": 0.25 } ] } ] })";
        case Kind::Body:
            return R"(, { "name": "Striker", "tag": ")" + tag + R"(", "layer": ")" + layer + R"(", "position": [0, 1, 3.25],
                "components": [ { "type": "RigidBody", "mass": )" + Num(mass) + R"(, "useGravity": false },
                                { "type": "SphereCollider", "radius": 0.25 }, )" + move + " ] }";
        case Kind::Trigger:
            return R"(, { "name": "Striker", "tag": ")" + tag + R"(", "layer": ")" + layer + R"(", "position": [0, 1, 3.25],
                "components": [ { "type": "RigidBody", "isKinematic": true, "useGravity": false },
                                { "type": "SphereCollider", "radius": 0.25, "isTrigger": true }, )" + move + " ] }";
    }
    return "";
}

struct WallScene {
    TestWorld tw;
    engine::SceneObject* root = nullptr;
    FractureWall* wall = nullptr;

    explicit WallScene(const std::string& json) {
        root = tw.Spawn(json);
        if (!root) return;
        wall = root->GetTransform().Find("Wall")->Object().GetComponent<FractureWall>();
    }
    std::vector<Fracture*> Pieces() const {
        std::vector<Fracture*> out;
        for (const auto& p : wall->fractures) out.push_back(p.Get());
        return out;
    }
    Fracture* Piece(int i) const { return wall->fractures.at(size_t(i)).Get(); }
};

float Alpha(const Fracture& piece) { return piece.Object().GetComponent<engine::MeshRenderer>()->GetColor().a; }

// The impulse of the wall's first collision with a collider tagged `tag`, read from its log line.
float LoggedImpulse(const engine::LogCapture& log, const std::string& tag) {
    const std::string prefix = "tag = " + tag + ", impulse = ";
    for (const auto& line : log.Lines()) {
        if (line.text.rfind(prefix, 0) == 0) return std::stof(line.text.substr(prefix.size()));
    }
    return -1;
}

}  // namespace

TEST(FractureWall, TemplateHasAnIntactWallAndWaitingPieces) {
    WallScene s(Scene(""));
    ASSERT_TRUE(s.wall);
    EXPECT_FALSE(s.wall->firstPunch);
    ASSERT_TRUE(s.wall->visualWall);
    EXPECT_TRUE(s.wall->visualWall->ActiveInHierarchy());
    EXPECT_TRUE(s.wall->GetCollider()->InPhysics());
    EXPECT_FALSE(s.wall->Rb()->IsKinematic());
    const auto pieces = s.Pieces();
    EXPECT_GE(pieces.size(), 8u);
    EXPECT_LE(pieces.size(), 16u);
    for (Fracture* p : pieces) {
        ASSERT_TRUE(p);
        EXPECT_EQ(p->Wall(), s.wall) << "found among its parents";
        EXPECT_TRUE(p->Rb()->IsKinematic());
        EXPECT_FALSE(p->GetCollider()->Enabled());
        EXPECT_FALSE(p->GetCollider()->InPhysics());
        EXPECT_EQ(Alpha(*p), 1.0f);
    }
}

TEST(FractureWall, CollisionsBreakItByTagAndImpulseAndAlwaysLogThem) {
    // The handler fed with exact impulses: each threshold passes at its value and not just below;
    // a living enemy breaks the wall at any impulse; other tags never do.
    const float punch = 120, prop = 6, enemy = 5;
    const float below = [](float v) { return std::nextafter(v, 0.0f); }(punch);
    const struct {
        const char* tag;
        float impulse;
        float punchThreshold;
        bool breaks;
    } cases[] = {
        {"Punch", punch, punch, true},
        {"Punch", below, punch, false},
        {"Prop", prop, punch, true},
        {"Prop", std::nextafter(prop, 0.0f), punch, false},
        {"EnemyInactive", enemy, punch, true},
        {"EnemyInactive", std::nextafter(enemy, 0.0f), punch, false},
        {"Enemy", 0, punch, true},
        {"Player", 1e6f, punch, false},
        {"Bullet", 1e6f, punch, false},
        {"Untagged", 1e6f, punch, false},
        {"Punch", 0, -1, true},  // a negative threshold lets any impulse through
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " at " + Num(c.impulse));
        WallScene s(Scene(Thresholds(c.punchThreshold, prop, enemy)));
        ASSERT_TRUE(s.wall);
        engine::SceneObject& other = s.tw.Create("Other");
        other.SetTag(c.tag);
        engine::Collision hit;
        hit.object = &other;
        hit.impulse = Vector3(0, 0, -c.impulse);
        engine::LogCapture log;
        s.wall->OnCollisionEnter(hit);
        EXPECT_EQ(s.wall->firstPunch, c.breaks);
        EXPECT_EQ(LoggedImpulse(log, c.tag), c.impulse) << "one line \"tag = ..., impulse = ...\" per collision";
    }
}

TEST(FractureWall, ArmStrikeBreaksAtExactlyPunchImpulseAndNotJustBelow) {
    // The same strike in three fresh worlds gives the same impulse: measure it, then put the
    // threshold on it and just above it.
    auto strike = [](float threshold, float& impulse) {
        WallScene s(Scene(Thresholds(threshold), true, Striker(Kind::Fist, "Punch", "Arm", 6)));
        engine::LogCapture log;
        s.tw.StepSeconds(0.5);
        impulse = LoggedImpulse(log, "Punch");
        return s.wall->firstPunch;
    };
    float measured = 0;
    EXPECT_FALSE(strike(1e9f, measured));
    ASSERT_GT(measured, 0) << "the arm's collision reached the wall";
    float again = 0;
    EXPECT_TRUE(strike(measured, again));
    EXPECT_EQ(again, measured);
    EXPECT_FALSE(strike(std::nextafter(measured, std::numeric_limits<float>::infinity()), again));
    EXPECT_EQ(again, measured);
}

TEST(FractureWall, WhatBreaksItInPlay) {
    // Real contacts with the template's wall and the thresholds above: hard strikes by the arm,
    // props and knocked-out bodies break it, soft ones do not; a living enemy and anything of
    // those kinds reaching in as a trigger break it however slowly.
    const struct {
        const char* what;
        Kind kind;
        const char* tag;
        const char* layer;
        float speed;
        bool breaks;
    } cases[] = {
        {"fist, fast", Kind::Fist, "Punch", "Arm", 8, true},
        {"fist, slow", Kind::Fist, "Punch", "Arm", 1, false},
        {"prop, fast", Kind::Body, "Prop", "Prop", 12, true},
        {"prop, slow", Kind::Body, "Prop", "Prop", 1, false},
        {"knocked-out bone, fast", Kind::Body, "EnemyInactive", "Ragdoll", 12, true},
        {"knocked-out bone, slow", Kind::Body, "EnemyInactive", "Ragdoll", 1, false},
        {"living enemy, slow", Kind::Body, "Enemy", "Enemy", 1, true},
        {"untagged body, fast", Kind::Body, "Untagged", "Prop", 12, false},
        {"fist trigger, slow", Kind::Trigger, "Punch", "Arm", 1, true},
        {"prop trigger, slow", Kind::Trigger, "Prop", "Prop", 1, true},
        {"enemy trigger, slow", Kind::Trigger, "Enemy", "Enemy", 1, true},
        {"bone trigger, slow", Kind::Trigger, "EnemyInactive", "Ragdoll", 1, true},
        {"untagged trigger, slow", Kind::Trigger, "Untagged", "Prop", 1, false},
        {"player trigger, slow", Kind::Trigger, "Player", "Player", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WallScene s(Scene(Thresholds(120), true, Striker(c.kind, c.tag, c.layer, c.speed)));
        ASSERT_TRUE(s.wall);
        s.tw.StepSeconds(1.5);
        EXPECT_EQ(s.wall->firstPunch, c.breaks);
    }
}

TEST(FractureWall, TheCharactersFistDraggedIntoTheWallBreaksIt) {
    // The real character and wall: the fist's trigger carries no tag, its solid child sphere
    // carries "Punch", and that sphere's collision is what breaks the wall.
    for (const bool hardEnough : {true, false}) {
        SCOPED_TRACE(hardEnough ? "template's punchImpulse" : "punchImpulse out of reach");
        ArmFixture f;
        engine::SceneObject* world = f.tw.Spawn(R"({ "name": "Scene", "children": [
            { "name": "Ground", "position": [0, -0.5, 5], "components": [ { "type": "BoxCollider", "size": [20, 1, 20] } ] },
            { "instance": "props/wall", "name": "Wall", "position": [-0.45, 0, 3] } ] })");
        ASSERT_TRUE(world);
        FractureWall* wall = world->GetTransform().Find("Wall")->Object().GetComponent<FractureWall>();
        if (!hardEnough) wall->punchImpulse = 1e9f;
        f.tw.Step(10);
        engine::LogCapture log;
        const engine::Vector2 grab = f.Screen(f.Find("FistTarget").Position());
        f.tw.Script().Press(grab).MoveTo({grab.x, grab.y + 700}, 1);  // a swipe far beyond the wall
        f.tw.Step(60);
        EXPECT_GT(LoggedImpulse(log, "Punch"), 0) << "the fist struck the wall";
        EXPECT_EQ(wall->firstPunch, hardEnough);
    }
}

TEST(FractureWall, AFistCarriedPastAtRestOnlyBumpsIt) {
    // The character runs by a wall standing in its fist's way: the fist at rest strikes it at
    // running speed, which is not a punch.
    PropsFixture p(Place("props/wall", "[-2, 0, 12]"));
    ASSERT_TRUE(p.ok);
    FractureWall* wall = p.Level().GetTransform().Find("Wall")->Object().GetComponent<FractureWall>();
    ASSERT_TRUE(wall);
    engine::LogCapture log;
    StartPlay(p.f);
    p.StepSeconds(4);
    ASSERT_GT(p.f.Player()->GetTransform().Position().z, 14) << "the character ran past the wall";
    EXPECT_GT(LoggedImpulse(log, "Punch"), 0) << "the fist struck the wall";
    EXPECT_FALSE(wall->firstPunch);
}

TEST(FractureWall, RealEnemiesBreakItAliveOrFlungAsARagdoll) {
    // A standing enemy just in front of the wall: shoved into it alive, or blown into it by an
    // explosion behind it (the wall itself out of the blast's reach).
    for (const bool alive : {true, false}) {
        SCOPED_TRACE(alive ? "shoved alive" : "flung as a ragdoll");
        WallScene s(Scene("", true, R"(, { "instance": "enemies/standing", "name": "Enemy", "position": [0, 0, 3.9], "rotation": [0, 180, 0] })"));
        ASSERT_TRUE(s.wall);
        auto* enemy = s.root->GetTransform().Find("Enemy")->Object().GetComponent<Game::Enemies::EnemyBehaviour>();
        ASSERT_TRUE(enemy);
        enemy->Init(nullptr);  // sets up the living body; neither push below needs the level
        s.tw.Step(5);
        engine::LogCapture log;
        if (alive) {
            enemy->rigidbody->SetVelocity(Vector3(0, 0, 3));
        } else {
            enemy->Explode(Vector3(0, 0, 20), Vector3(0, 1, 2.4f), 2.2f);
        }
        s.tw.StepSeconds(1.5);
        EXPECT_TRUE(s.wall->firstPunch);
        EXPECT_GT(LoggedImpulse(log, alive ? "Enemy" : "EnemyInactive"), alive ? -1.0f : 5.0f);
    }
}

TEST(FractureWall, ACrateThrownHardBreaksItAndABarrelsBlastThrowsItsBricks) {
    // The real crate and barrel in a level, beside a wall at z = 20.
    for (const float speed : {5.0f, 1.0f}) {
        SCOPED_TRACE("crate at " + Num(speed));
        PropsFixture p(Place("props/wall", "[-3, 0, 20]") + Place("props/crate", "[-3, 0.5, 18.5]"));
        ASSERT_TRUE(p.ok);
        FractureWall* wall = p.Level().GetTransform().Find("Wall")->Object().GetComponent<FractureWall>();
        auto* crate = p.Level().GetComponentInChildren<Game::Props::DefaultProp>();
        ASSERT_TRUE(wall && crate);
        p.Step(10);
        crate->GetComponent<engine::RigidBody>()->SetVelocity(Vector3(0, 0, speed));
        p.StepSeconds(1);
        EXPECT_EQ(wall->firstPunch, speed > 2);
    }
    PropsFixture p(Place("props/wall", "[-3, 0, 20]") + Place("props/barrel", "[-3, 0.6, 18.5]"));
    ASSERT_TRUE(p.ok);
    FractureWall* wall = p.Level().GetTransform().Find("Wall")->Object().GetComponent<FractureWall>();
    auto* barrel = p.Level().GetComponentInChildren<Game::Props::ExplosionHitProp>();
    ASSERT_TRUE(wall && barrel);
    p.Step(10);
    barrel->SendExplode();
    p.Step(4);
    EXPECT_TRUE(wall->firstPunch);
    EXPECT_FALSE(wall->visualWall->ActiveInHierarchy());
    for (const auto& piece : wall->fractures) {
        EXPECT_GT(piece->Rb()->Velocity().z, 2.0f) << piece->Name() << " thrown away from the barrel";
    }
}

TEST(FractureWall, BreakingHidesTheVisualFreesThePiecesAndSwitchesTheWallOff) {
    WallScene s(Scene(""));
    ASSERT_TRUE(s.wall);
    s.tw.Step(2);
    std::vector<float> heights;
    for (Fracture* p : s.Pieces()) heights.push_back(p->GetTransform().Position().y);
    s.wall->DestroyWall();
    EXPECT_TRUE(s.wall->firstPunch);
    EXPECT_FALSE(s.wall->visualWall->ActiveInHierarchy());
    EXPECT_FALSE(s.wall->GetCollider()->Enabled());
    EXPECT_FALSE(s.wall->GetCollider()->InPhysics());
    EXPECT_TRUE(s.wall->Rb()->IsKinematic());
    for (Fracture* p : s.Pieces()) {
        EXPECT_FALSE(p->Rb()->IsKinematic());
        EXPECT_TRUE(p->GetCollider()->InPhysics());
        EXPECT_FALSE(p->GetCollider()->IsTrigger());
    }
    // Free bodies settle under gravity: the upper rows come down onto the lower ones.
    s.tw.StepSeconds(1.0);
    const auto pieces = s.Pieces();
    float topNow = 0, topBefore = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        topNow = std::max(topNow, pieces[i]->GetTransform().Position().y);
        topBefore = std::max(topBefore, heights[i]);
    }
    EXPECT_LT(topNow, topBefore - 0.02f) << "the top row sank as the mortar gaps closed";
}

TEST(FractureWall, SecondBreakChangesNothingButExplosionsStillThrowThePieces) {
    WallScene s(Scene(""));
    ASSERT_TRUE(s.wall);
    s.wall->DestroyWall();
    s.tw.StepSeconds(1.0);
    // Show the visual again: a break that ran twice would hide it.
    s.wall->visualWall->SetActive(true);
    engine::SceneObject& fist = s.tw.Create("Fist");
    fist.SetTag("Punch");
    engine::Collision hit;
    hit.object = &fist;
    hit.impulse = Vector3(0, 0, -1e4f);
    s.wall->OnCollisionEnter(hit);
    EXPECT_TRUE(s.wall->visualWall->ActiveInHierarchy());
    std::vector<Vector3> before;
    for (Fracture* p : s.Pieces()) before.push_back(p->GetTransform().Position());
    // An explosion in front of the wall's foot throws every piece away from it.
    s.wall->Explode(Vector3(0, 0, 20), Vector3(0, 0.5f, 3.5f), 6);
    EXPECT_TRUE(s.wall->visualWall->ActiveInHierarchy());
    s.tw.StepSeconds(0.3);
    const auto pieces = s.Pieces();
    for (size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_GT(pieces[i]->GetTransform().Position().z, before[i].z + 0.2f) << pieces[i]->Name();
    }
}

TEST(FractureWall, ExplosionsBreakAnIntactWallThroughTheWallOrAnyPiece) {
    for (const bool throughPiece : {false, true}) {
        SCOPED_TRACE(throughPiece ? "through a piece" : "through the wall");
        WallScene s(Scene(""));
        ASSERT_TRUE(s.wall);
        Game::IExplosive* target = throughPiece ? static_cast<Game::IExplosive*>(s.Piece(5)) : s.wall;
        target->Explode(Vector3(0, 0, 20), Vector3(0, 1, 3.5f), 6);
        EXPECT_TRUE(s.wall->firstPunch);
        EXPECT_FALSE(s.wall->visualWall->ActiveInHierarchy());
        s.tw.Step(3);  // the force acts over the next physics step
        // Only the pieces the explosion reached were thrown: all of them from the wall, one alone
        // from the piece.
        int thrown = 0;
        for (Fracture* p : s.Pieces()) thrown += p->Rb()->Velocity().z > 0.5f;
        EXPECT_EQ(thrown, throughPiece ? 1 : int(s.Pieces().size()));
        EXPECT_GT(s.Piece(5)->Rb()->Velocity().z, 2.0f);
    }
}

TEST(FractureWall, AWallPutTogetherWronglySaysWhatItLacksAndStillBreaks) {
    engine::LogCapture log;
    TestWorld tw;
    engine::SceneObject* o = tw.Spawn(R"({ "name": "Bare", "components": [
        { "type": "FractureWall", "fractures": [ { "ref": "Piece#Fracture" } ] } ],
        "children": [ { "name": "Piece", "components": [ { "type": "RigidBody", "isKinematic": true }, { "type": "Fracture" } ] } ] })");
    ASSERT_TRUE(o);
    EXPECT_TRUE(log.Contains("Bare: FractureWall needs a collider, a RigidBody, visualWall and its pieces "
                             "(collider missing, body missing, visual missing, pieces 1, 0 of them empty)"));
    EXPECT_TRUE(log.Contains("Bare/Piece: Fracture needs a RigidBody, a collider and a MeshRenderer on its object "
                             "(body ok, collider missing, renderer missing)"));
    EXPECT_EQ(log.Count(engine::LogType::Error), 2);
    auto* wall = o->GetComponent<FractureWall>();
    wall->Explode(Vector3(0, 0, 1), Vector3(0, 0, -1), 3);
    tw.Step(3);
    EXPECT_TRUE(wall->firstPunch);
    EXPECT_FALSE(wall->fractures[0]->Rb()->IsKinematic()) << "the piece it has is freed";
}

TEST(FractureWall, PieceInitTiesItToAnotherWall) {
    WallScene s(Scene(""));
    ASSERT_TRUE(s.wall);
    engine::SceneObject* loose = s.tw.Spawn(R"({ "name": "Loose", "position": [4, 1, 0], "components": [
        { "type": "RigidBody" }, { "type": "BoxCollider" }, { "type": "MeshRenderer" }, { "type": "Fracture" } ] })");
    ASSERT_TRUE(loose);
    Fracture* piece = loose->GetComponent<Fracture>();
    EXPECT_EQ(piece->Wall(), nullptr);
    piece->Explode(Vector3(1, 0, 0), Vector3(3, 1, 0), 3);
    EXPECT_FALSE(s.wall->firstPunch);
    piece->Init(s.wall);
    piece->Explode(Vector3(1, 0, 0), Vector3(3, 1, 0), 3);
    EXPECT_TRUE(s.wall->firstPunch);
}

TEST(FractureWall, PiecesFadeAfterTheirFirstImpactAndVanish) {
    // Brick0 (bottom row) keeps the template's 3 s; Brick1 fades at once. Both touch the ground
    // in the first step after the break.
    WallScene s(Scene(R"({ "Brick1#Fracture": { "_fadeToDelay": 0 } })"));
    ASSERT_TRUE(s.wall);
    engine::Ref<Fracture> slow = s.Piece(0), quick = s.Piece(1);
    s.wall->DestroyWall();
    while (!slow->IsFading() && s.tw.Time().time < 1) s.tw.Step();
    ASSERT_TRUE(slow->IsFading());
    ASSERT_TRUE(quick->IsFading());
    const double t0 = s.tw.Time().time;
    const double frame = s.tw.Time().FixedFrameTime();
    const engine::Tween fade = slow->FadeTween();

    s.tw.StepSeconds(4 * frame);
    EXPECT_LT(Alpha(*quick), 1.0f) << "no delay: fading from the impact on";
    EXPECT_EQ(Alpha(*slow), 1.0f);

    // Lifted and dropped while it waits: the second impact does not restart the fade.
    slow->Rb()->SetPosition(slow->GetTransform().Position() + Vector3(0, 1, 0));
    s.tw.StepSeconds(3 - 2 * frame - (s.tw.Time().time - t0));
    EXPECT_EQ(slow->FadeTween(), fade);
    EXPECT_EQ(Alpha(*slow), 1.0f) << "fully visible until the delay is over";

    s.tw.StepSeconds(2 * frame + 1.25);
    EXPECT_NEAR(Alpha(*slow), 1 - std::sin(0.5 * M_PI / 2), 0.05) << "half-way through an out-sine fade";
    EXPECT_FALSE(quick) << "the quick piece went 2.6 s after its impact";

    s.tw.StepSeconds(1.25 + 2 * frame);
    ASSERT_TRUE(slow) << "still there just after the fade ends";
    EXPECT_EQ(Alpha(*slow), 0.0f);
    s.tw.StepSeconds(0.1);
    EXPECT_FALSE(slow) << "destroyed 0.1 s after the fade";
    EXPECT_FALSE(fade.IsPlaying());
}

TEST(FractureWall, PieceThatNeverTouchesAnythingStays) {
    // No ground: the freed pieces fall side by side, never touching each other.
    WallScene s(Scene("", false));
    ASSERT_TRUE(s.wall);
    s.wall->DestroyWall();
    s.tw.StepSeconds(6);
    for (Fracture* p : s.Pieces()) {
        ASSERT_TRUE(p);
        EXPECT_FALSE(p->IsFading());
        EXPECT_EQ(Alpha(*p), 1.0f);
    }
}

namespace {

// What the striker hears from the wall.
class StrikerEar : public engine::Behaviour {
public:
    std::vector<std::string> heard;
    void OnCollisionEnter(const engine::Collision& c) override { heard.push_back("CollisionEnter " + c.object->Name()); }
    void OnTriggerEnter(engine::Collider& c) override { heard.push_back("TriggerEnter " + c.Object().Name()); }
};

}  // namespace

TEST(FractureWall, WhatBreaksItHearsThatItHitTheWall) {
    // The wall switches its collider off inside its own contact handler; the striker hears the
    // contact all the same, whether it or the wall was made first.
    for (const bool trigger : {false, true}) {
        for (const bool strikerFirst : {false, true}) {
            SCOPED_TRACE(std::string(trigger ? "trigger" : "body") + (strikerFirst ? ", striker made first" : ", wall made first"));
            const std::string striker = Striker(trigger ? Kind::Trigger : Kind::Body, "Prop", "Prop", 12);
            const std::string json =
                strikerFirst ? R"({ "name": "Scene", "children": [ )" + striker.substr(2) +
                                   R"(, { "instance": "props/wall", "name": "Wall", "position": [0, 0, 5], "set": )" +
                                   Thresholds(120) + " } ] }"
                             : Scene(Thresholds(120), false, striker);
            WallScene s(json);
            ASSERT_TRUE(s.wall);
            engine::SceneObject& struck = s.root->GetTransform().Find("Striker")->Object();
            auto& ear = struck.AddComponent<StrikerEar>();
            s.tw.StepSeconds(1);
            EXPECT_TRUE(s.wall->firstPunch);
            EXPECT_FALSE(s.wall->Object().GetComponent<engine::Collider>()->IsActiveAndEnabled())
                << "the wall switched its collider off";
            ASSERT_FALSE(ear.heard.empty()) << "the striker never heard that it hit the wall";
            EXPECT_EQ(ear.heard.front(), std::string(trigger ? "TriggerEnter " : "CollisionEnter ") + "Wall");
        }
    }
}
