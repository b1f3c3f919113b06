// Building: a checked template (see engine/scene/template.h) becomes a tree of scene objects.
// The tree is built with callbacks held back; World::Instantiate delivers Awake and OnEnable.

#include "engine/scene/template_builder.h"

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/content.h"
#include "engine/scene/project_settings.h"
#include "engine/scene/template.h"
#include "engine/scene/type_registry.h"
#include "engine/core/log.h"
#include "engine/scene/world.h"

namespace engine {

namespace {

// What field readers call while a tree is being filled in. The caller sets fixups and content once
// and moves scope along with the component being read; ResolveRef needs a scope that is not null.
struct BuildContext : FieldContext {
    SceneObject* scope = nullptr;
    std::vector<std::function<void()>>* fixups = nullptr;
    Content* content = nullptr;

    bool Checking() const override { return false; }
    // Only queues the lookup, so the result is success even when the path later finds nothing;
    // assign is then never called. The lambda copies scope because the context moves on to other
    // components before it runs. "Door/Hinge#Collider" looks up "Door/Hinge" below the scope,
    // while "#Collider" means the scope object itself.
    FieldResult ResolveRef(const std::string& path, const TypeDesc* type, const char*,
                           std::function<void(SceneObject*, Component*)> assign, const TypeDesc**) override {
        SceneObject* s = scope;
        fixups->push_back([s, path, type, assign = std::move(assign)] {
            const size_t hash = path.find('#');
            const std::string objPath = path.substr(0, hash);
            Transform* t = objPath.empty() ? &s->GetTransform() : s->GetTransform().Find(objPath);
            if (!t) return;
            SceneObject& o = t->Object();
            const TypeDesc* want = type;
            // A type named after '#' replaces the one the field asked for. With neither, assign
            // receives the object and a null component.
            if (hash != std::string::npos) want = TypeRegistry::Instance().Find(path.substr(hash + 1));
            Component* found = nullptr;
            if (want) {
                for (const auto& c : o.Components()) {
                    // Derived types match too, and the first match in attachment order wins.
                    // Type() is null for a component whose class is not registered.
                    if (c->Type() && c->Type()->IsA(*want)) {
                        found = c.get();
                        break;
                    }
                }
            }
            assign(&o, found);
        });
        return {};
    }
    FieldResult LoadTemplate(const std::string& name, TemplateRef& out) override {
        auto r = content->Load(name);
        if (!r) return FieldError{"", r.Error()};
        out.tmpl = r.Value();
        out.name = name;
        return {};
    }
    int LayerByName(const std::string& name) const override { return content->Project().NameToLayer(name); }
    std::string ContentPath(const std::string& relative) const override { return content->ContentPath(relative); }
};

// A component whose fields are still to be read. def points into the template, which must
// therefore outlive the field pass.
struct PendingFields {
    Component* component;
    const ComponentDef* def;
    SceneObject* scope;
};

// Creates the node before its children, so creation order runs depth first with parents ahead.
// Field values are not read here, only listed in pending in that same order.
SceneObject& BuildNode(World& world, const TemplateNode& node, Transform* parent, SceneObject* scope,
                       std::vector<PendingFields>& pending) {
    SceneObject& o = world.CreateObject(node.name, parent);
    o.SetBuilding();  // no callback until the whole tree has its fields
    o.SetTag(node.tag);
    o.SetLayer(node.layer);
    o.SetActive(node.active);
    o.GetTransform().SetLocalPosition(node.position);
    o.GetTransform().SetLocalRotation(Euler(node.rotation));
    o.GetTransform().SetLocalScale(node.scale);
    // A placed instance starts a scope of its own for itself and its subtree, so two copies of one
    // template each resolve "Hinge" to their own child.
    SceneObject* here = node.scopeRoot ? &o : scope;  // null: among a scene's roots
    for (const auto& def : node.components) {
        Component& c = o.AddComponent(*def.type);
        if (!def.enabled) c.SetEnabled(false);  // before any callback: it wakes but never enables
        pending.push_back({&c, &def, here});
    }
    for (const auto& child : node.children) BuildNode(world, child, &o.GetTransform(), here, pending);
    return o;
}

// Works in two passes: first every plain value is read and references are queued, then the queue
// runs. A field that fails is logged and the remaining ones still apply.
void ApplyFields(World& world, std::vector<PendingFields>& pending) {
    std::vector<std::function<void()>> fixups;
    BuildContext ctx;
    ctx.fixups = &fixups;
    ctx.content = &world.GetContent();
    for (const auto& p : pending) {
        ctx.scope = p.scope;
        for (const auto& [field, value] : p.def->fields) {
            const TypeDesc* owner = nullptr;
            const FieldDesc* f = p.def->type->FindField(field, &owner);
            if (!f) continue;  // checked at load
            // A set result is an error. The component is converted through owner, the type
            // FindField reports for the field, which need not be the component's own type.
            if (auto r = f->read(owner->fromComponent(p.component), value, ctx)) {
                Log::Error("{}: {}.{}{}: {}", p.def->type->name, p.def->jsonPath, field, r->subPath, r->message);
            }
        }
    }
    // References resolve once the whole tree exists, so they may point anywhere in the copy.
    for (auto& f : fixups) f();
}

}  // namespace

// The outer scope is null, so components receive one only from a node marked scopeRoot. Callbacks
// are still held back when the root is returned.
SceneObject& BuildTemplate(World& world, const Template& tmpl, Transform* parent) {
    std::vector<PendingFields> pending;
    SceneObject& root = BuildNode(world, tmpl.root, parent, nullptr, pending);
    ApplyFields(world, pending);
    return root;
}

// The template's own root node is never created; only its children become objects, without a
// parent. All of them exist before the first field is read, so the first root can refer to the
// last.
std::vector<SceneObject*> BuildScene(World& world, const Template& scene) {
    std::vector<PendingFields> pending;
    std::vector<SceneObject*> roots;
    for (const auto& child : scene.root.children) {
        roots.push_back(&BuildNode(world, child, nullptr, nullptr, pending));
    }
    // Scene references resolve among the root objects: use a lookup through the scene instead of
    // one root's subtree.
    std::vector<std::function<void()>> fixups;
    struct SceneContext : BuildContext {
        std::vector<SceneObject*>* roots = nullptr;
        // The first path segment picks a root by name, the earliest one when names repeat, and the
        // base class resolves the rest below it.
        FieldResult ResolveRef(const std::string& path, const TypeDesc* type, const char*,
                               std::function<void(SceneObject*, Component*)> assign, const TypeDesc**) override {
            const size_t slash = path.find_first_of("/#");
            const std::string first = path.substr(0, slash);
            SceneObject* root = nullptr;
            for (SceneObject* r : *roots) {
                if (r->Name() == first) {
                    root = r;
                    break;
                }
            }
            if (!root) return {};
            // The '/' is dropped but the '#' is kept: "Door/Hinge" leaves "Hinge", "Door#Collider"
            // leaves "#Collider", and plain "Door" leaves nothing, which means the root itself.
            const std::string rest = slash == std::string::npos ? "" : (path[slash] == '/' ? path.substr(slash + 1) : path.substr(slash));
            SceneObject* saved = scope;
            scope = root;
            auto r = BuildContext::ResolveRef(rest, type, "", std::move(assign), nullptr);
            // Restoring at once is fine, since the queued lookup has already copied the root as
            // its scope.
            scope = saved;
            return r;
        }
    } ctx;
    ctx.fixups = &fixups;
    ctx.content = &world.GetContent();
    ctx.roots = &roots;
    for (const auto& p : pending) {
        // Objects inside placed instances resolve within the instance; others among the roots.
        const bool inInstance = p.scope != nullptr;
        for (const auto& [field, value] : p.def->fields) {
            const TypeDesc* owner = nullptr;
            const FieldDesc* f = p.def->type->FindField(field, &owner);
            if (!f) continue;
            FieldResult r;
            if (inInstance) {
                // This context may end before its references resolve, because the queued lambdas
                // hold the scope pointer and not the context. Sharing one queue keeps both kinds
                // of reference waiting for the same final pass.
                BuildContext inner;
                inner.fixups = &fixups;
                inner.content = &world.GetContent();
                inner.scope = p.scope;
                r = f->read(owner->fromComponent(p.component), value, inner);
            } else {
                r = f->read(owner->fromComponent(p.component), value, ctx);
            }
            if (r) Log::Error("{}: {}.{}{}: {}", p.def->type->name, p.def->jsonPath, field, r->subPath, r->message);
        }
    }
    for (auto& f : fixups) f();
    return roots;
}

}  // namespace engine
