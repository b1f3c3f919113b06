// Template loading: JSON → checked template trees (engine/scene/template_builder.cpp builds them).

#include "engine/assets/assets.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/assets/content_file.h"
#include "engine/scene/template.h"
#include "engine/scene/type_registry.h"
#include "engine/scene/world.h"
#include "engine/core/log.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

Result<Value> ParseJson(std::string_view text, const std::string& label) { return ParseJsonText(text, label); }

// The folders that may hold the game's content, in the order they are tried: the one the world
// was given, $SPRINGFIST_CONTENT (each used as they are, found or not), ./content, content/
// beside the executable or in the share/springfist folder next to its bin/ (an installed copy),
// and the source tree the build came from.
std::vector<std::string> ContentCandidates(const std::string& given, bool& forced) {
    forced = true;
    if (!given.empty()) return {given};
    // A variable that is set but empty counts as not set, and the search goes on to the usual
    // folders.
    if (const char* env = std::getenv("SPRINGFIST_CONTENT"); env && *env) return {env};
    forced = false;
    std::vector<std::string> out;
    std::error_code ec;
    out.push_back(fs::absolute("content", ec).string());
    // The link names the running executable on Linux. Where it cannot be read, `ec` is set and the
    // two folders derived from it are left out. For /opt/game/bin/play they are
    // /opt/game/bin/content and /opt/game/share/springfist/content.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && !exe.empty()) {
        out.push_back((exe.parent_path() / "content").string());
        out.push_back((exe.parent_path().parent_path() / "share" / "springfist" / "content").string());
    }
#ifdef SPRINGFIST_SOURCE_DIR
    out.push_back(std::string(SPRINGFIST_SOURCE_DIR) + "/content");
#endif
    return out;
}

// The presence of project.json is what marks a content folder. With the error code overload a
// folder that cannot be looked into counts as not holding content, instead of throwing.
bool HoldsContent(const std::string& dir) {
    std::error_code ec;
    return fs::exists(fs::path(dir) / "project.json", ec);
}

bool ValidTemplateName(std::string_view name) { return IsContentRelativePath(name); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Loading

class TemplateLoader {
public:
    // One loader serves one file: `file_` starts its messages and marks the nodes it parses, and
    // `objects_` adds up over its ParseNode calls. ParseNode has to finish the whole tree before
    // Check runs, because references may point to objects further down the file.
    TemplateLoader(Assets& assets, std::string file) : assets_(assets), file_(std::move(file)) {}

    // Gives "file: path: message", or "file: message" for the top object, whose path is empty.
    std::string Error(const std::string& path, const std::string& message) const {
        return file_ + ": " + (path.empty() ? "" : path + ": ") + message;
    }

    // Pass 1: the node tree, with instances expanded.
    std::optional<std::string> ParseNode(const Value& v, const std::string& path, TemplateNode& node) {
        if (!v.IsObject()) return Error(path, "expected an object, got " + v.Describe());
        node.file = file_;
        if (const Value* inst = v.Find("instance")) {
            if (!inst->IsString()) return Error(path + ".instance", "expected a template name, got " + inst->Describe());
            // Load returns a template that its own loader has parsed and checked, from the cache
            // if it was used before. A nested instance is therefore expanded already, and a cycle
            // comes back as an error from here.
            auto loaded = assets_.Load(inst->AsString());
            if (!loaded) return Error(path + ".instance", loaded.Error());
            // Counted before the copy is made: instances of instances multiply, and the copy
            // itself is what would run out of memory.
            objects_ += CountObjects(loaded.Value()->root);
            if (objects_ > kMaxTemplateObjects) return TooManyObjects(path + ".instance");
            // The loaded template is shared by its users, so the overrides below go to a copy. The
            // copy also replaces `node.file` with the template's own file label.
            node = loaded.Value()->root;
            // References inside the copy are resolved from this node, not from the file that
            // places it, so two instances of one template do not reach into each other.
            node.scopeRoot = true;
            for (const auto& [key, value] : v.Members()) {
                const std::string at = path + "." + key;
                if (key == "instance") continue;
                if (key == "set") {
                    // Overrides change the stored field values only; Check reads them later,
                    // together with the values the template gave.
                    if (auto e = ApplyOverrides(value, at, node)) return e;
                } else if (auto e = ParseNodeKey(key, value, at, node, true)) {
                    return e;
                }
            }
            return {};
        }
        // Counts this object before its children are parsed, so a file over the limit stops at the
        // first object too many.
        if (++objects_ > kMaxTemplateObjects) return TooManyObjects(path);
        for (const auto& [key, value] : v.Members()) {
            if (auto e = ParseNodeKey(key, value, path.empty() ? key : path + "." + key, node, false)) return e;
        }
        return {};
    }

    // Counts the node itself and all below it: a root with 3 children that have 2 children each
    // gives 1 + 3 * (1 + 2) = 10.
    static size_t CountObjects(const TemplateNode& node) {
        size_t n = 1;
        for (const auto& c : node.children) n += CountObjects(c);
        return n;
    }
    std::string TooManyObjects(const std::string& path) const {
        return Error(path, "the template expands to more than " + std::to_string(kMaxTemplateObjects) +
                               " objects (count the copies its instances place)");
    }

    // Takes one key of a plain object or of an instance, and returns a message on failure, nothing
    // on success. With `instance` true, "components" and "children" fall through to the unknown
    // key error: an instance changes its components through "set" and cannot gain children.
    std::optional<std::string> ParseNodeKey(const std::string& key, const Value& value, const std::string& at,
                                            TemplateNode& node, bool instance) {
        auto vec = [&](Vector3& out) -> std::optional<std::string> {
            // The reader fills the three floats in place. Its `subPath` says where inside the
            // value the fault is, so it is joined to `at` without a dot.
            if (auto r = ReadFloats(&out[0], 3, value)) return Error(at + r->subPath, r->message);
            return {};
        };
        if (key == "name") {
            if (!value.IsString()) return Error(at, "expected a string, got " + value.Describe());
            node.name = value.AsString();
        } else if (key == "tag") {
            if (!value.IsString()) return Error(at, "expected a tag name, got " + value.Describe());
            if (!assets_.Project().HasTag(value.AsString())) {
                return Error(at, "unknown tag \"" + value.AsString() + "\" (tags are listed in project.json)");
            }
            node.tag = value.AsString();
        } else if (key == "layer") {
            int layer = -1;
            // An unknown name gives -1 and a number outside 0-31 leaves the -1 set above, so both
            // end in the same error below.
            if (value.IsString()) layer = assets_.Project().NameToLayer(value.AsString());
            if (value.IsInteger() && value.AsNumber() >= 0 && value.AsNumber() < 32) layer = int(value.AsNumber());
            if (layer < 0) return Error(at, "expected a layer name or a number 0-31, got " + value.Describe());
            node.layer = layer;
        } else if (key == "active") {
            if (!value.IsBool()) return Error(at, "expected true or false, got " + value.Describe());
            node.active = value.AsBool();
        } else if (key == "position") {
            if (auto e = vec(node.position)) return e;
            for (int i = 0; i < 3; ++i) {
                // Tested for what passes, not for what fails, so that a NaN, which compares false,
                // is refused as well.
                if (std::fabs(node.position[i]) <= kMaxPositionUnits) continue;
                return Error(at + "[" + std::to_string(i) + "]",
                             fmt::format("expected a coordinate within {} units, got {}", kMaxPositionUnits,
                                         value.Items()[size_t(i)].Describe()));
            }
        } else if (key == "rotation") {
            return vec(node.rotation);
        } else if (key == "scale") {
            return vec(node.scale);
        } else if (key == "components" && !instance) {
            if (!value.IsArray()) return Error(at, "expected an array, got " + value.Describe());
            for (size_t i = 0; i < value.Items().size(); ++i) {
                if (auto e = ParseComponent(value.Items()[i], at + "[" + std::to_string(i) + "]", node)) return e;
            }
        } else if (key == "children" && !instance) {
            if (!value.IsArray()) return Error(at, "expected an array, got " + value.Describe());
            for (size_t i = 0; i < value.Items().size(); ++i) {
                // The child is made first and filled in place. The reference stays good during the
                // call because the recursion adds to the child's own list, not to this one.
                node.children.emplace_back();
                if (auto e = ParseNode(value.Items()[i], at + "[" + std::to_string(i) + "]", node.children.back())) return e;
            }
        } else {
            return Error(at, instance ? "unknown key of an instance (expected instance, name, tag, layer, active, "
                                        "position, rotation, scale, set)"
                                      : "unknown key of an object (expected name, tag, layer, active, position, "
                                        "rotation, scale, components, children)");
        }
        return {};
    }

    // Records the component's type and its raw field values without reading them. They are read in
    // Check, after an enclosing instance had the chance to override them.
    std::optional<std::string> ParseComponent(const Value& v, const std::string& at, TemplateNode& node) {
        if (!v.IsObject()) return Error(at, "expected a component object, got " + v.Describe());
        const Value* type = v.Find("type");
        if (!type || !type->IsString()) return Error(at + ".type", "expected a component type name");
        const TypeDesc* desc = TypeRegistry::Instance().Find(type->AsString());
        // A registered type without a `create` function cannot be made as a component, so it is
        // refused like an unknown one.
        if (!desc || !desc->create) {
            return Error(at + ".type", "unknown component type \"" + type->AsString() + "\"");
        }
        ComponentDef def;
        def.type = desc;
        // Kept for messages of the second pass, when the JSON is no longer at hand, for example
        // "children[0].components[1] (Animator)".
        def.jsonPath = at + " (" + desc->name + ")";
        for (const auto& [key, value] : v.Members()) {
            if (key == "type") continue;
            if (key == "enabled") {
                if (!value.IsBool()) return Error(at + ".enabled", "expected true or false, got " + value.Describe());
                def.enabled = value.AsBool();
                continue;
            }
            def.fields.emplace_back(key, value);
        }
        node.components.push_back(std::move(def));
        return {};
    }

    // Changes components that the instance already has; it cannot add one. Field names are not
    // checked here: an unknown one is stored and refused by Check.
    std::optional<std::string> ApplyOverrides(const Value& set, const std::string& at, TemplateNode& root) {
        if (!set.IsObject()) return Error(at, "expected {\"Type\": {\"field\": value}}, got " + set.Describe());
        for (const auto& [key, fields] : set.Members()) {
            // "Type" names a component on the instance's root; "Path#Type" one on a child.
            const size_t hash = key.find('#');
            const std::string path = hash == std::string::npos ? "" : key.substr(0, hash);
            // "Body/Arm#Animator" gives the path "Body/Arm" and the type "Animator"; plain
            // "Animator" gives an empty path, for which FindNode returns the root itself.
            const std::string typeName = hash == std::string::npos ? key : key.substr(hash + 1);
            TemplateNode* node = FindNode(root, path);
            if (!node) return Error(at + "." + key, "no object \"" + path + "\" in the instance");
            ComponentDef* def = nullptr;
            for (auto& c : node->components) {
                // The type name has to match exactly, and the first such component is taken. A
                // base type's name does not find a derived component here, unlike in ResolveRef.
                if (c.type->name == typeName) {
                    def = &c;
                    break;
                }
            }
            if (!def) return Error(at + "." + key, "the instance has no " + typeName + " component there");
            if (!fields.IsObject()) return Error(at + "." + key, "expected an object of field values, got " + fields.Describe());
            for (const auto& [field, value] : fields.Members()) {
                if (field == "enabled") {
                    if (!value.IsBool()) return Error(at + "." + key + ".enabled", "expected true or false, got " + value.Describe());
                    def->enabled = value.AsBool();
                    continue;
                }
                bool replaced = false;
                // An existing entry is overwritten in place, so the field is not listed twice with
                // the old value beside the new one.
                for (auto& [name, existing] : def->fields) {
                    if (name == field) {
                        existing = value;
                        replaced = true;
                    }
                }
                if (!replaced) def->fields.emplace_back(field, value);
            }
            // From now on errors in this component name the "set" entry. That holds for its other
            // fields too, also those whose values came from the template.
            def->jsonPath = at + "." + key;
        }
        return {};
    }

    // Walks down by child names; an empty path is the scope itself, and among children with the
    // same name the first is taken. For "Body/Arm" it finds "Body", cuts five characters and looks
    // for "Arm" below it. The pointer leads into the tree and lasts only while the lists of
    // children on the way do not grow.
    static TemplateNode* FindNode(TemplateNode& scope, std::string_view path) {
        TemplateNode* n = &scope;
        while (!path.empty()) {
            const size_t slash = path.find('/');
            const std::string_view name = path.substr(0, slash);
            TemplateNode* next = nullptr;
            for (auto& c : n->children) {
                if (c.name == name) {
                    next = &c;
                    break;
                }
            }
            if (!next) return nullptr;
            n = next;
            if (slash == std::string_view::npos) break;
            path.remove_prefix(slash + 1);
        }
        return n;
    }

    // Pass 2: every component's fields, against a scratch instance, with references resolved
    // inside the node's scope.
    std::optional<std::string> Check(TemplateNode& node, TemplateNode& scope, const std::string& path) {
        // A scope root starts a new scope for its own components and everything below it; other
        // nodes keep the scope of their parent.
        TemplateNode& here = node.scopeRoot ? node : scope;
        for (auto& def : node.components) {
            if (auto e = CheckRequired(def, path)) return e;
            // The fields are read into a throwaway component, so the same readers that fill a real
            // one decide whether a value is acceptable. It is gone before the next definition is
            // looked at.
            std::unique_ptr<Component> scratch = def.type->create();
            for (const auto& [field, value] : def.fields) {
                const TypeDesc* owner = nullptr;
                // The field may be declared by a base type. `owner` is that type, and its
                // `fromComponent` turns the scratch component into the pointer the reader expects.
                const FieldDesc* f = def.type->FindField(field, &owner);
                const std::string at = (path.empty() ? "" : path + ".") + def.jsonPath;
                if (!f) return Error(at + "." + field, "unknown field of " + def.type->name);
                CheckContext ctx(*this, here);
                if (auto r = f->read(owner->fromComponent(scratch.get()), value, ctx)) {
                    return Error(at + "." + field + r->subPath, r->message);
                }
            }
            // Rules run after every field is read, since one may compare several fields. The walk
            // goes from the type itself up through its bases, and the first rule that objects ends
            // it.
            for (const TypeDesc* t = def.type; t; t = t->base) {
                for (const auto& rule : t->checks) {
                    if (auto r = rule(t->fromComponent(scratch.get()))) {
                        return Error((path.empty() ? "" : path + ".") + def.jsonPath + r->subPath, r->message);
                    }
                }
            }
        }
        for (auto& c : node.children) {
            // Copies of instances are checked again although their templates passed on their own,
            // because overrides may have changed their fields.
            if (auto e = Check(c, here, c.file == file_ ? "" : path)) return e;
        }
        return {};
    }

    // Every reference the type (or a base) declares required is set, to something.
    std::optional<std::string> CheckRequired(const ComponentDef& def, const std::string& path) const {
        for (const TypeDesc* t = def.type; t; t = t->base) {
            for (const FieldDesc& f : t->fields) {
                // Only the definition's listed values are looked at, so a required reference has
                // to be written in the template or in a "set"; a null written over it counts as
                // missing.
                if (!f.required) continue;
                const Value* value = nullptr;
                for (const auto& [name, v] : def.fields) {
                    if (name == f.name) value = &v;  // later entries override
                }
                if (!value || value->IsNull()) {
                    return Error((path.empty() ? "" : path + ".") + def.jsonPath + "." + f.name,
                                 def.type->name + " cannot work without this reference; expected {\"ref\": ...}" +
                                     (value ? ", got null" : ", but it is missing"));
                }
            }
        }
        return {};
    }

    // Answers the field readers during Check from the template's nodes. No scene objects exist at
    // this point, so the callback that would hand one over is ignored and a reference is only
    // tested for having a target. It holds plain references to the loader and the scope, and is
    // made anew for each field.
    struct CheckContext : FieldContext {
        CheckContext(TemplateLoader& l, TemplateNode& s) : loader(l), scope(s) {}
        bool Checking() const override { return true; }
        FieldResult ResolveRef(const std::string& path, const TypeDesc* type, const char* label,
                               std::function<void(SceneObject*, Component*)>, const TypeDesc** found) override {
            const size_t hash = path.find('#');
            // Without a '#' the position is npos and the whole text is the object path.
            // "Body#Animator" asks for the object "Body" and its Animator.
            const std::string objPath = path.substr(0, hash);
            const TemplateNode* node = FindNode(scope, objPath);
            if (!node) return FieldError{"", "reference \"" + path + "\": no object \"" + objPath + "\" in this template"};
            const TypeDesc* named = nullptr;
            if (hash != std::string::npos) {
                named = TypeRegistry::Instance().Find(path.substr(hash + 1));
                if (!named) return FieldError{"", "reference \"" + path + "\": unknown component type"};
            }
            // A type written in the reference narrows the one the field asks for, and has to be
            // that type or derived from it. With neither there is no component to look for, and
            // finding the object is enough.
            const TypeDesc* want = named ? named : type;
            if (!want) return {};  // an object reference
            if (type && !want->IsA(*type)) {
                return FieldError{"", std::string("reference \"") + path + "\": expected " + label + ", got " + want->name};
            }
            for (const auto& c : node->components) {
                if (c.type->IsA(*want)) {
                    // Passes back the component's actual type, which may be derived from the
                    // wanted one.
                    if (found) *found = c.type;
                    return {};
                }
            }
            return FieldError{"", "reference \"" + path + "\": the object has no " + want->name + " component"};
        }
        FieldResult LoadTemplate(const std::string& name, TemplateRef& out) override {
            // Goes through Load while the current template is still on its loading list, so a
            // template that refers to itself through a field is reported as a cycle, just as one
            // that places itself.
            auto r = loader.assets_.Load(name);
            if (!r) return FieldError{"", r.Error()};
            out.tmpl = r.Value();
            out.name = name;
            return {};
        }
        int LayerByName(const std::string& name) const override { return loader.assets_.Project().NameToLayer(name); }
        std::string ContentPath(const std::string& relative) const override { return loader.assets_.ContentPath(relative); }
        TemplateLoader& loader;
        TemplateNode& scope;
    };

    Assets& assets_;
    std::string file_;
    size_t objects_ = 0;  // objects this file has expanded to so far, copies of instances included
};

// ---------------------------------------------------------------------------------------------

Assets::Assets(std::string contentDir) {
    bool forced = false;
    searched_ = ContentCandidates(contentDir, forced);
    // The first candidate stands in when no folder has a project.json, so that paths can still be
    // formed; `found_` then keeps its initial value.
    contentDir_ = searched_.front();
    for (const std::string& dir : searched_) {
        if (HoldsContent(dir)) {
            contentDir_ = dir;
            found_ = true;
            break;
        }
    }
    const std::string path = ContentPath("project.json");
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        // A missing file leaves the default settings in use and only notes the fact.
        // `projectBroken_` is kept for a file that exists but cannot be read or parsed.
        projectError_ = path + ": not found; using default project settings";
        return;
    }
    auto text = ReadContentFile(path, path);
    // A failed read is turned into a failed parse, so both are handled by the one branch below.
    auto parsed = text ? ParseProject(text.Value(), path) : Result<ProjectSettings>::Fail(text.Error());
    if (parsed) {
        project_ = parsed.Value();
    } else {
        // Told by whoever loads a scene with these settings: a content folder may be looked at
        // (for its paths) without being played.
        projectError_ = parsed.Error();
        projectBroken_ = true;
    }
}

Assets::~Assets() = default;

std::unique_ptr<Content> OpenContent(const std::string& contentDir) { return std::make_unique<Assets>(contentDir); }

// The world holds its content as the scene's interface; the assets are what engine/assets put there.
Assets& World::GetAssets() { return static_cast<Assets&>(GetContent()); }

std::string Assets::ContentPath(std::string_view relative) const { return (fs::path(contentDir_) / relative).string(); }

namespace {
// The label of a content file in messages: its path from the folder holding content/.
std::string Label(const std::string& contentDir, const std::string& path) {
    std::error_code ec;
    // Taken from the parent of the content folder, so /game/content/templates/ball.json is shown
    // as content/templates/ball.json. When no relative path can be formed, the full one is used.
    fs::path rel = fs::relative(path, fs::path(contentDir).parent_path(), ec);
    return ec || rel.empty() ? path : rel.string();
}
}  // namespace

std::string Assets::ContentSearchNote() const {
    std::string where;
    for (const std::string& dir : searched_) where += (where.empty() ? "" : ", ") + dir;
    return "no game content (a folder with project.json) in " + where +
           "; set SPRINGFIST_CONTENT to the content folder, or give the scene with --scene FILE";
}

namespace {
}  // namespace

// Loads a template by its name under templates/, once: later calls return the same shared object.
// Failures are not cached, so asking again reads the file again.
Result<std::shared_ptr<const Template>> Assets::Load(std::string_view name) {
    using R = Result<std::shared_ptr<const Template>>;
    if (auto it = cache_.find(name); it != cache_.end()) return it->second;
    if (!ValidTemplateName(name)) {
        return R::Fail("template name \"" + ShortForMessage(name) + "\" is not a path under templates/");
    }
    // `loading_` holds the names being parsed now, outermost first. If a places b and b places a,
    // the second request for a finds it there and reports "a -> b -> a"; without this test the two
    // would load each other without end.
    if (std::find(loading_.begin(), loading_.end(), name) != loading_.end()) {
        std::string chain;
        for (const auto& n : loading_) chain += n + " -> ";
        return R::Fail("template cycle: " + chain + std::string(name));
    }
    const std::string path = ContentPath("templates/" + std::string(name) + ".json");
    const std::string label = ShortForMessage(Label(contentDir_, path));
    auto text = ReadContentFile(path, label);
    if (!text) {
        // A long name is in the label already (shortened): it is not repeated.
        if (name.size() > 80) return R::Fail(text.Error());
        return R::Fail(text.Error() + " (template \"" + std::string(name) + "\")");
    }
    // The name has to be listed while Parse runs, since nested templates are loaded from inside
    // it, and is taken off before the result is looked at, so a failed parse does not leave it
    // behind.
    loading_.emplace_back(name);
    auto result = Parse(text.Value(), label);
    loading_.pop_back();
    if (!result) return result;
    // Parse made the object as a plain Template, so casting the const away is allowed. It returned
    // it named after its label; the name is set before the object goes into the cache, and `file`
    // keeps the label.
    auto t = std::const_pointer_cast<Template>(result.Value());
    t->name = std::string(name);
    cache_.emplace(std::string(name), t);
    return result;
}

// Builds a template from text without touching the cache for it, though the templates it names are
// loaded and cached on the way. The two passes run in order, and the first error ends the work.
Result<std::shared_ptr<const Template>> Assets::Parse(std::string_view jsonText, const std::string& label) {
    using R = Result<std::shared_ptr<const Template>>;
    auto value = ParseJson(jsonText, label);
    if (!value) return R::Fail(value.Error());
    auto t = std::make_shared<Template>();
    t->name = label;
    t->file = label;
    TemplateLoader loader(*this, label);
    if (auto e = loader.ParseNode(value.Value(), "", t->root)) return R::Fail(*e);
    // Set after ParseNode, which fills the root. The flag travels with the copies that instances
    // make of this root.
    t->root.scopeRoot = true;
    if (auto e = loader.Check(t->root, t->root, "")) return R::Fail(*e);
    return std::shared_ptr<const Template>(t);
}

// Reads a scene: a list of objects under a nameless root, parsed and checked as a template is. The
// result is not cached, so each call reads the file anew.
Result<std::shared_ptr<const Template>> Assets::LoadSceneFile(const std::string& path) {
    using R = Result<std::shared_ptr<const Template>>;
    // Named in messages as the caller gave it (an absolute path stays absolute).
    const std::string& label = path;
    auto text = ReadContentFile(path, label);
    if (!text) return R::Fail(text.Error());
    auto value = ParseJson(text.Value(), label);
    if (!value) return R::Fail(value.Error());
    const Value* objects = value.Value().IsObject() ? value.Value().Find("objects") : nullptr;
    if (!objects || !objects->IsArray()) return R::Fail(label + ": expected {\"objects\": [...]}");
    auto t = std::make_shared<Template>();
    t->name = label;
    t->file = label;
    t->isScene = true;
    t->root.name = "";
    // Makes the whole scene one scope, so one top-level object can refer to another by a path
    // starting with its name. Instances within it still have their own.
    t->root.scopeRoot = true;
    // A single loader for all the objects, so the limit on their number holds for the scene as a
    // whole and not for each entry.
    TemplateLoader loader(*this, label);
    for (size_t i = 0; i < objects->Items().size(); ++i) {
        t->root.children.emplace_back();
        if (auto e = loader.ParseNode(objects->Items()[i], "objects[" + std::to_string(i) + "]", t->root.children.back())) {
            return R::Fail(*e);
        }
    }
    if (auto e = loader.Check(t->root, t->root, "")) return R::Fail(*e);
    // Registered scene rules look at the finished tree, so they run last, when every component in
    // it has passed its own checks. Parse does not run them.
    for (const TypeRegistry::SceneRule& rule : TypeRegistry::Instance().SceneRules()) {
        if (auto e = rule(*t)) return R::Fail(label + ": " + *e);
    }
    return std::shared_ptr<const Template>(t);
}

// Gives names in the form Load takes: templates/ui/menu.json becomes "ui/menu", with forward
// slashes on any platform. Without a templates folder the list is empty.
std::vector<std::string> Assets::TemplateNames() const {
    std::vector<std::string> names;
    const fs::path base = fs::path(contentDir_) / "templates";
    std::error_code ec;
    if (!fs::exists(base, ec)) return names;
    for (const auto& e : fs::recursive_directory_iterator(base, ec)) {
        if (!e.is_regular_file() || e.path().extension() != ".json") continue;
        std::string rel = fs::relative(e.path(), base).replace_extension("").generic_string();
        names.push_back(rel);
    }
    // Directory order is not specified, so sorting is what makes the list the same from run to
    // run.
    std::sort(names.begin(), names.end());
    return names;
}

Result<ProjectSettings> Assets::ParseProject(std::string_view text, const std::string& label) {
    using R = Result<ProjectSettings>;
    auto parsed = ParseJson(text, label);
    if (!parsed) return R::Fail(parsed.Error());
    const Value& v = parsed.Value();
    if (!v.IsObject()) return R::Fail(label + ": expected an object");
    // Starts from the defaults; a key that is absent leaves its setting as it was. Unknown keys
    // are errors, so a misspelt one does not pass unnoticed.
    ProjectSettings p;
    auto fail = [&](const std::string& at, const std::string& msg) { return R::Fail(label + ": " + at + ": " + msg); };
    for (const auto& [key, value] : v.Members()) {
        if (key == "tags") {
            if (!value.IsArray()) return fail(key, "expected an array of tag names");
            // The file's list replaces the default tags instead of adding to them, which is why
            // "Untagged" is put back below when it is not listed.
            p.tags.clear();
            for (size_t i = 0; i < value.Items().size(); ++i) {
                if (!value.Items()[i].IsString()) return fail(key + "[" + std::to_string(i) + "]", "expected a string");
                p.tags.push_back(value.Items()[i].AsString());
            }
            if (!p.HasTag("Untagged")) p.tags.insert(p.tags.begin(), "Untagged");
        } else if (key == "layers") {
            // Either an array of up to 32 names by number, or an object {"name": number}.
            p.layers = {};
            if (value.IsArray()) {
                if (value.Items().size() > 32) return fail(key, "at most 32 layers");
                for (size_t i = 0; i < value.Items().size(); ++i) {
                    const Value& n = value.Items()[i];
                    if (!n.IsString() && !n.IsNull()) return fail(key + "[" + std::to_string(i) + "]", "expected a name or null");
                    // A null leaves its number without a name: ["Default", null, "Ball"] names
                    // layers 0 and 2.
                    if (n.IsString()) p.layers[i] = n.AsString();
                }
            } else if (value.IsObject()) {
                for (const auto& [name, num] : value.Members()) {
                    if (!num.IsInteger() || num.AsNumber() < 0 || num.AsNumber() > 31) {
                        return fail(key + "." + name, "expected a layer number 0-31, got " + num.Describe());
                    }
                    // When two names are given the same number, the later one replaces the
                    // earlier.
                    p.layers[size_t(num.AsNumber())] = name;
                }
            } else {
                return fail(key, "expected an array or an object of layer names");
            }
        } else if (key == "collisions") {
            // {"Layer": ["Other", ...]}: the layers each layer collides with; made symmetric.
            // Layers not listed keep colliding with everything.
            if (!value.IsObject()) return fail(key, "expected {\"Layer\": [\"Other\", ...]}");
            // All listed layers are cleared, row and column, before any pair is set. In a single
            // pass, clearing a later layer would wipe out a pair that an earlier one had just
            // switched on.
            for (const auto& [name, list] : value.Members()) {
                const int a = p.NameToLayer(name);
                if (a < 0) return fail(key + "." + name, "unknown layer (list layers before collisions)");
                if (!list.IsArray()) return fail(key + "." + name, "expected an array of layer names");
                p.collisionMatrix[size_t(a)] = 0;
                for (int b = 0; b < 32; ++b) p.collisionMatrix[size_t(b)] &= ~(1u << a);
            }
            for (const auto& [name, list] : value.Members()) {
                const int a = p.NameToLayer(name);
                for (size_t i = 0; i < list.Items().size(); ++i) {
                    const Value& other = list.Items()[i];
                    const int b = other.IsString() ? p.NameToLayer(other.AsString()) : -1;
                    if (b < 0) return fail(key + "." + name + "[" + std::to_string(i) + "]", "unknown layer " + other.Describe());
                    // Both halves of the pair are set, so naming it on one side is enough: layer 8
                    // listing layer 9 sets bit 9 in row 8 and bit 8 in row 9, even if layer 9 has
                    // an empty list.
                    p.collisionMatrix[size_t(a)] |= 1u << b;
                    p.collisionMatrix[size_t(b)] |= 1u << a;
                }
            }
        } else if (key == "fixedStep") {
            if (!value.IsNumber() || value.AsNumber() <= 0 || value.AsNumber() > 1) {
                return fail(key, "expected seconds per physics step (0 to 1], got " + value.Describe());
            }
            p.fixedStep = float(value.AsNumber());
        } else if (key == "referenceResolution") {
            if (auto r = ReadFloats(&p.referenceResolution[0], 2, value)) return fail(key + r->subPath, r->message);
        } else if (key == "gravity") {
            if (auto r = ReadFloats(&p.gravity[0], 3, value)) return fail(key + r->subPath, r->message);
        } else if (key == "queriesHitTriggers") {
            if (!value.IsBool()) return fail(key, "expected true or false");
            p.queriesHitTriggers = value.AsBool();
        } else if (key == "targetFrameRate") {
            if (!value.IsInteger() || value.AsNumber() < -1 || value.AsNumber() > 1000) {
                return fail(key, "expected frames per second up to 1000 (-1: the platform default), got " + value.Describe());
            }
            p.targetFrameRate = int(value.AsNumber());
        } else {
            return fail(key, "unknown key of project settings");
        }
    }
    // Filled in after all keys are read, so layer 0 has a name whatever the file listed.
    if (p.layers[0].empty()) p.layers[0] = "Default";
    return p;
}

// The lowest matching number wins. Unnamed layers are skipped, so an empty name gives -1 and not
// the first free slot.
int ProjectSettings::NameToLayer(std::string_view name) const {
    for (size_t i = 0; i < layers.size(); ++i) {
        if (!layers[i].empty() && layers[i] == name) return int(i);
    }
    return -1;
}

// A number outside 0-31 gives an empty string, the same as a layer without a name.
std::string ProjectSettings::LayerToName(int layer) const {
    return layer >= 0 && layer < 32 ? layers[size_t(layer)] : std::string();
}

bool ProjectSettings::HasTag(std::string_view tag) const {
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

}  // namespace engine
