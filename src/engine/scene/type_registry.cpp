/*
 * Turns parsed values into typed C++ data, guided by descriptors of types, fields and methods.
 * Registrations are only queued at first; the first lookup after them builds the descriptors,
 * indexes them by name and by type id, and links each to its base. The readers below check a value
 * and store it in a field, and an empty FieldResult means success. ReadStruct joins the two
 * halves: it finds a field by name through the base chain and runs that field's reader. A failing
 * reader returns an error whose subPath is relative to its own value, and callers put their own
 * key or index in front.
 */
#include "engine/scene/type_registry.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <filesystem>

#include "engine/core/content_names.h"
#include "engine/core/log.h"
#include "engine/scene/scene_object.h"

namespace engine {

namespace {
// The first entry named `name` in `list` of a type or its bases, and the type that declares it.
template <class Desc, class List>
const Desc* FindNamed(const TypeDesc* type, List TypeDesc::*list, std::string_view name, const TypeDesc** owner) {
    // Goes from the type itself towards its bases, so an entry of a derived type hides one of the
    // same name further up. Bases are linked by Finalize; until then the walk ends at the type
    // itself.
    for (const TypeDesc* t = type; t; t = t->base) {
        for (const Desc& d : t->*list) {
            if (d.name == name) {
                // Written only on a match: after a null result the caller's owner pointer still
                // holds what it held before.
                if (owner) *owner = t;
                return &d;
            }
        }
    }
    return nullptr;
}
}  // namespace

const FieldDesc* TypeDesc::FindField(std::string_view field, const TypeDesc** owner) const {
    return FindNamed<FieldDesc>(this, &TypeDesc::fields, field, owner);
}

const MethodDesc* TypeDesc::FindMethod(std::string_view method, const TypeDesc** owner) const {
    return FindNamed<MethodDesc>(this, &TypeDesc::methods, method, owner);
}

bool TypeDesc::IsA(const TypeDesc& other) const {
    // Compares addresses, not names, so both sides must be descriptors held by the registry. A
    // type counts as being itself.
    for (const TypeDesc* t = this; t; t = t->base) {
        if (t == &other) return true;
    }
    return false;
}

TypeRegistry& TypeRegistry::Instance() {
    // Constructed on the first call, so registrations made during static initialization work in
    // whatever order they run.
    static TypeRegistry registry;
    return registry;
}

void TypeRegistry::Add(std::string name, std::type_index type, std::function<void(TypeDesc&)> describe) {
    // Registered names are unqualified: "Game::Enemies::EnemyGun" is "EnemyGun" in templates.
    if (const size_t colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
    // The describe callback doesn't run yet: the base may not have been added at this point, and
    // Finalize needs the whole batch to link it.
    pending_.push_back({std::move(name), type, std::move(describe)});
}

void TypeRegistry::Finalize() {
    if (pending_.empty()) return;
    // The queue is emptied before any callback runs. A callback that adds a type then fills a
    // fresh queue instead of changing the one being walked, and a lookup from a callback doesn't
    // process this batch again.
    auto pending = std::move(pending_);
    pending_.clear();
    std::vector<TypeDesc*> added;
    for (auto& p : pending) {
        // Names are compared without their namespaces, so "A::Gun" and "B::Gun" clash as "Gun".
        // The first one registered wins, and the other gets no descriptor.
        if (byName_.count(p.name)) {
            Log::Error("TypeRegistry: the type name '{}' is registered twice; the second is ignored", p.name);
            continue;
        }
        auto desc = std::make_unique<TypeDesc>();
        desc->name = p.name;
        desc->type = p.type;
        p.describe(*desc);
        byName_[desc->name] = desc.get();
        byType_[p.type] = desc.get();
        added.push_back(desc.get());
        // The maps hold plain pointers while types_ owns the descriptors. Moving the unique_ptr
        // leaves the descriptor at its address, but empties desc, so this has to come last.
        types_.push_back(std::move(desc));
    }
    // A second pass, because a derived type may be queued before its base. Only this batch is
    // linked: a base must be registered before or together with the types derived from it.
    for (TypeDesc* d : added) {
        // void as the base type means that there is no base.
        if (d->baseType == typeid(void)) continue;
        auto it = byType_.find(d->baseType);
        if (it == byType_.end()) {
            Log::Error("TypeRegistry: the base of '{}' is not registered; its fields are not inherited", d->name);
        } else {
            d->base = it->second;
        }
    }
}

const TypeDesc* TypeRegistry::Find(std::string_view name) {
    // Each lookup picks up registrations made since the last one; with an empty queue this returns
    // at once.
    Finalize();
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

const TypeDesc* TypeRegistry::FindByTypeId(std::type_index type) {
    Finalize();
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

std::vector<const TypeDesc*> TypeRegistry::ComponentTypes() {
    Finalize();
    std::vector<const TypeDesc*> out;
    for (const auto& t : types_) {
        if (t->create) out.push_back(t.get());
    }
    // types_ is in registration order; sorting by name makes the result independent of it.
    std::sort(out.begin(), out.end(), [](const TypeDesc* a, const TypeDesc* b) { return a->name < b->name; });
    return out;
}

void TypeRegistry::AddEnum(std::type_index type, std::vector<std::pair<std::string, int>> values) {
    // Registering the same enum again replaces its earlier values.
    enums_[type] = std::move(values);
}

const std::vector<std::pair<std::string, int>>* TypeRegistry::EnumValues(std::type_index type) const {
    auto it = enums_.find(type);
    return it == enums_.end() ? nullptr : &it->second;
}

Transform& TransformOf(SceneObject& o) { return o.GetTransform(); }

FieldResult ReadFloats(float* out, int n, const Value& v, int minimum) {
    // A negative minimum asks for exactly n numbers. With n = 4 and minimum = 3, an array of three
    // is accepted too, and out[3] keeps the value it had.
    const int lo = minimum < 0 ? n : minimum;
    const char* what = n == 2 ? "an array of 2 numbers" : n == 3 ? "an array of 3 numbers" : "an array of 3 or 4 numbers";
    if (!v.IsArray() || int(v.Items().size()) < lo || int(v.Items().size()) > n) return Expected(what, v);
    for (size_t i = 0; i < v.Items().size(); ++i) {
        if (!v.Items()[i].IsNumber()) {
            return FieldError{"[" + std::to_string(i) + "]", "expected a number, got " + v.Items()[i].Describe()};
        }
        if (!FitsFloat(v.Items()[i])) {
            return FieldError{"[" + std::to_string(i) + "]", "expected a number from -3.4e38 to 3.4e38, got " + v.Items()[i].Describe()};
        }
    }
    // Written only after every item has passed, so a bad array leaves out untouched.
    for (size_t i = 0; i < v.Items().size(); ++i) out[i] = float(v.Items()[i].AsNumber());
    return {};
}

bool FitsFloat(const Value& v) {
    const double d = v.AsNumber();
    // Converting a double outside float's range is undefined, hence the test before the cast in
    // ReadFloats. NaN fails both comparisons and is refused as well.
    return d >= -double(FLT_MAX) && d <= double(FLT_MAX);
}

FieldResult ReadEnum(std::type_index type, int& out, const Value& v) {
    const auto* values = TypeRegistry::Instance().EnumValues(type);
    // The list of names is for the error only: instantiating a template reads enums too.
    auto names = [values] {
        // Dereferences values, so it may only be called where the enum is known to be registered,
        // as at both uses below.
        std::string list;
        for (const auto& [name, value] : *values) list += (list.empty() ? "" : ", ") + name;
        return list;
    };
    if (v.IsInteger()) {
        // Code indexes tables by enum values, so only the registered ones may come from content.
        if (!values) {
            // Without registered values any int is accepted, but the range is tested first because
            // casting a larger double to int is undefined.
            if (v.AsNumber() < double(INT_MIN) || v.AsNumber() > double(INT_MAX)) return Expected("a whole number", v);
            out = int(v.AsNumber());
            return {};
        }
        for (const auto& [name, value] : *values) {
            // Compared as doubles, so a huge number can't wrap onto a registered value: 4294967297
            // cut to 32 bits would pass as 1.
            if (double(value) == v.AsNumber()) {
                out = value;
                return {};
            }
        }
        return FieldError{"", "expected one of " + names() + " (or its number), got " + v.Describe()};
    }
    if (!v.IsString() || !values) return Expected(values ? "a value name" : "a whole number", v);
    for (const auto& [name, value] : *values) {
        if (name == v.AsString()) {
            out = value;
            return {};
        }
    }
    return FieldError{"", "expected one of " + names() + ", got " + v.Describe()};
}

FieldResult FieldCodec<LayerMask>::Read(LayerMask& out, const Value& v, FieldContext& ctx) {
    if (v.IsInteger()) {
        if (v.AsNumber() < 0 || v.AsNumber() > double(UINT32_MAX)) return Expected("a mask from 0 to 4294967295", v);
        out.value = uint32_t(v.AsNumber());
        return {};
    }
    if (!v.IsArray()) return Expected("an array of layer names or a whole-number mask", v);
    uint32_t mask = 0;
    for (size_t i = 0; i < v.Items().size(); ++i) {
        const Value& item = v.Items()[i];
        int layer = -1;
        if (item.IsString()) layer = ctx.LayerByName(item.AsString());
        // Numbers stop at 31, since the mask has 32 bits and a wider shift is undefined. Anything
        // else leaves layer at -1 and is refused below.
        if (item.IsInteger() && item.AsNumber() >= 0 && item.AsNumber() < 32) layer = int(item.AsNumber());
        if (layer < 0) return FieldError{"[" + std::to_string(i) + "]", "expected a layer name, got " + item.Describe()};
        // The items [0, 3] give 1 | 8 = 9, the same mask as the plain number 9. Repeated layers
        // change nothing, and an empty array gives 0.
        mask |= 1u << unsigned(layer);
    }
    out.value = mask;
    return {};
}

FieldResult FieldCodec<TemplateRef>::Read(TemplateRef& out, const Value& v, FieldContext& ctx) {
    if (v.IsNull()) {
        out = {};
        return {};
    }
    const Value* name = v.IsObject() ? v.Find("template") : nullptr;
    // Exactly one member is allowed, so a stray key beside "template" is an error rather than
    // silently ignored.
    if (!name || !name->IsString() || v.Members().size() != 1) return Expected("{\"template\": \"name\"} or null", v);
    return ctx.LoadTemplate(name->AsString(), out);
}

FieldResult FieldCodec<LazyTemplateRef>::Read(LazyTemplateRef& out, const Value& v, FieldContext& ctx) {
    // Cleared first, so null and every failure leave an empty reference.
    out = {};
    if (v.IsNull()) return {};
    const Value* name = v.IsObject() ? v.Find("template") : nullptr;
    if (!name || !name->IsString() || v.Members().size() != 1) return Expected("{\"template\": \"name\"} or null", v);
    const std::string& n = name->AsString();
    if (!IsContentRelativePath(n)) {
        return FieldError{"", "template name \"" + ShortForMessage(n) + "\" is not a path under templates/"};
    }
    if (ctx.Checking()) {
        // Only that the file is there: its content is checked when it is loaded.
        std::error_code ec;
        const std::string path = ctx.ContentPath("templates/" + n + ".json");
        // With the error_code overload a file system error doesn't throw; it ends up reported as
        // not found.
        if (!std::filesystem::is_regular_file(path, ec)) {
            // Named from the content folder, as the loader names template files.
            const std::string folder = std::filesystem::path(ctx.ContentPath("")).parent_path().filename().string();
            // The full message repeats the name twice, so a long name gets the shortened path
            // alone.
            if (n.size() > 80) return FieldError{"", ShortForMessage(folder + "/templates/" + n + ".json") + ": not found"};
            return FieldError{"", folder + "/templates/" + n + ".json: not found (template \"" + n + "\")"};
        }
    }
    out.name = n;
    return {};
}

FieldResult ReadRef(const Value& v, FieldContext& ctx, const TypeDesc* type, const char* label,
                    std::function<void(SceneObject*, Component*)> assign) {
    // Null succeeds without calling assign, so the field keeps its current value.
    if (v.IsNull()) return {};
    const Value* path = v.IsObject() ? v.Find("ref") : nullptr;
    if (!path || !path->IsString() || v.Members().size() != 1) return Expected("{\"ref\": \"Path#Type\"} or null", v);
    return ctx.ResolveRef(path->AsString(), type, label, std::move(assign));
}

FieldResult ReadStruct(const TypeDesc& type, void* object, const Value& v, FieldContext& ctx) {
    if (!v.IsObject()) return Expected(("an object (" + type.name + ")").c_str(), v);
    // Walks the members of the value, not the fields of the type: fields that are not mentioned
    // keep their values. Those read before a failing one stay written.
    for (const auto& [key, value] : v.Members()) {
        const TypeDesc* owner = nullptr;
        const FieldDesc* f = type.FindField(key, &owner);
        if (!f) return FieldError{"." + key, "unknown field of " + type.name};
        if (auto r = f->read(object, value, ctx)) {
            // Paths grow from the inside out: an error at "[1]" under the key "pos" becomes
            // ".pos[1]", and an enclosing struct puts its own key before that.
            r->subPath = "." + key + r->subPath;
            return r;
        }
    }
    return {};
}

FieldResult FieldCodec<Event<>>::Read(Event<>& out, const Value& v, FieldContext& ctx) {
    if (!v.IsArray()) return Expected("an array of {\"target\": {\"ref\": ...}, \"method\": ...} bindings", v);
    for (size_t i = 0; i < v.Items().size(); ++i) {
        const Value& b = v.Items()[i];
        const std::string at = "[" + std::to_string(i) + "]";
        const Value* target = b.IsObject() ? b.Find("target") : nullptr;
        const Value* method = b.IsObject() ? b.Find("method") : nullptr;
        const Value* arg = b.IsObject() ? b.Find("arg") : nullptr;
        if (!target || !method || !method->IsString()) {
            return FieldError{at, "expected {\"target\": {\"ref\": \"Path#Type\"}, \"method\": \"Name\"}, got " + b.Describe()};
        }
        for (const auto& [key, _] : b.Members()) {
            if (key != "target" && key != "method" && key != "arg") return FieldError{at + "." + key, "unknown key of a binding"};
        }
        const Value* path = target->IsObject() ? target->Find("ref") : nullptr;
        if (!path || !path->IsString()) return FieldError{at + ".target", "expected {\"ref\": \"Path#Type\"}, got " + target->Describe()};
        const std::string methodName = method->AsString();
        // Copied because the callbacks below may run after v is gone. hasArg is kept beside it to
        // tell a missing "arg" from one that was given.
        const Value argCopy = arg ? *arg : Value();
        const bool hasArg = arg != nullptr;
        // The resolve callback writes through this pointer, so the event must stay at its address
        // until the callback has run.
        Event<>* event = &out;
        const TypeDesc* found = nullptr;
        auto r = ctx.ResolveRef(
            path->AsString(), nullptr, "a component",
            [event, methodName, argCopy, hasArg](SceneObject*, Component* c) {
                // Bindings that can't be made are dropped silently here; the checking branch
                // further down is what reports them.
                if (!c || !c->Type()) return;
                const TypeDesc* owner = nullptr;
                const MethodDesc* m = c->Type()->FindMethod(methodName, &owner);
                if (!m) return;
                Ref<Component> target(c);
                // This inner callback runs each time the event fires, the outer one when the
                // reference is resolved. The method may come from a base type, so the component is
                // converted through the descriptor of the type that declares it.
                event->Subscribe([target, m, owner, argCopy, hasArg] {
                    // A binding to a destroyed component does nothing.
                    if (Component* t = target.Get()) m->call(owner->fromComponent(t), hasArg ? &argCopy : nullptr);
                });
            },
            &found);
        if (r) {
            r->subPath = at + ".target" + r->subPath;
            return r;
        }
        if (ctx.Checking()) {
            // found is filled in by ResolveRef, and stays null when the path names an object
            // without a component.
            if (!found) return FieldError{at + ".target", "expected a component (\"Path#Type\"), got an object"};
            const MethodDesc* m = found->FindMethod(methodName);
            if (!m) return FieldError{at + ".method", found->name + " has no bindable method \"" + methodName + "\""};
            if (auto ar = m->checkArg(hasArg ? &argCopy : nullptr)) {
                ar->subPath = at + ar->subPath;
                return ar;
            }
        }
    }
    return {};
}

}  // namespace engine
