#pragma once
// The type registry: every component type (and every plain struct used as a field) registers its
// short name, base, fields and bindable methods once, next to its definition:
//
//   void EnemyGun::Describe(engine::TypeInfo<EnemyGun>& t) {
//       t.Base<EnemyBehaviour>();
//       t.Field("fireDelay", &EnemyGun::fireDelay);
//       t.Method("Fire", &EnemyGun::Fire);
//   }
//   ENGINE_REGISTER_COMPONENT(EnemyGun)
//
// Templates set fields by name through this registry; loading checks every value against it.

#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/scene/value.h"
#include "engine/core/event.h"
#include "engine/core/layer_mask.h"
#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {

struct Template;
class SceneObject;
class Transform;

/// A reference from content to another template (`{"template": "fx/hit"}`). Loaded and checked
/// together with the template that names it.
struct TemplateRef {
    std::shared_ptr<const Template> tmpl;
    std::string name;
    explicit operator bool() const { return tmpl != nullptr; }
    const Template& operator*() const { return *tmpl; }
};

/// A template reference read by name only: the file is not loaded when the content naming it
/// loads, only checked to exist. Whoever needs the template loads it (Assets::Load, which checks
/// it, caches it and names the file and path of any fault) and may keep it in `tmpl`. For
/// templates of which the game uses one at a time, such as levels: loading every one of them
/// with the scene would make the boot pay for all of them.
struct LazyTemplateRef : TemplateRef {
    LazyTemplateRef() = default;
    LazyTemplateRef(TemplateRef loaded) : TemplateRef(std::move(loaded)) {}  // NOLINT: a loaded ref is a lazy one
    /// Whether it names a template (loaded or not); `bool(ref)` says whether it is loaded.
    bool Named() const { return tmpl || !name.empty(); }
};

/// Where a field value failed: a path below the field ("[2]", ".x") and what was expected.
struct FieldError {
    std::string subPath;
    std::string message;
};
using FieldResult = std::optional<FieldError>;

inline FieldResult Expected(const char* what, const Value& got) {
    return FieldError{"", std::string("expected ") + what + ", got " + got.Describe()};
}

/// What a field reader can ask of the loader: resolve object references, load templates,
/// bind events. Implemented by the template loader (check mode) and builder (instantiate mode).
class FieldContext {
public:
    virtual ~FieldContext() = default;
    /// True while checking a template at load time: nothing real is being built.
    virtual bool Checking() const = 0;
    /// Resolves `{"ref": path}` to a component of `type` (null type: the object itself). In
    /// instantiate mode `assign` is called once the whole tree exists; in check mode only the
    /// path and type are verified.
    /// `found` (when given) receives the component type the path names in check mode.
    virtual FieldResult ResolveRef(const std::string& path, const TypeDesc* type, const char* typeLabel,
                                   std::function<void(SceneObject*, Component*)> assign,
                                   const TypeDesc** found = nullptr) = 0;
    /// Loads (and checks) a template by name.
    virtual FieldResult LoadTemplate(const std::string& name, TemplateRef& out) = 0;
    /// Layer number of a layer name, or -1.
    virtual int LayerByName(const std::string& name) const = 0;
    /// Path of a file named relative to the content folder (sounds, fonts).
    virtual std::string ContentPath(const std::string& relative) const { return relative; }
};

struct FieldDesc {
    std::string name;
    /// Reads `v` into the field of `object` (a pointer to the declaring type).
    std::function<FieldResult(void* object, const Value& v, FieldContext& ctx)> read;
    /// A reference the component cannot work without: content must set it, and not to null.
    bool required = false;
};

struct MethodDesc {
    std::string name;
    /// Calls the method on `object` (a pointer to the declaring type) with the binding's
    /// argument (null when the method takes none).
    std::function<void(void* object, const Value* arg)> call;
    /// Checks a binding's argument: none for methods without a parameter.
    std::function<FieldResult(const Value* arg)> checkArg;
};

struct TypeDesc {
    std::string name;
    std::type_index type = typeid(void);
    std::type_index baseType = typeid(void);
    const TypeDesc* base = nullptr;
    /// Null for abstract types and plain structs.
    std::function<std::unique_ptr<Component>()> create;
    /// The per-frame and contact callbacks the type declares (`CallbacksOf`), for what `create` makes.
    unsigned callbacks = 0;
    /// Pointer to the declaring type inside a component of this type (or derived), or null.
    std::function<void*(Component*)> fromComponent;
    std::vector<FieldDesc> fields;
    std::vector<MethodDesc> methods;
    /// Rules over the values read from content (see TypeInfo::Check), given the declaring type.
    std::vector<std::function<FieldResult(const void* object)>> checks;
    bool isStruct = false;
    /// Creation callbacks of a freshly built tree run for lower orders first (managers that others
    /// look up in their Awake use a negative order); equal orders keep tree order.
    int executionOrder = 0;

    /// Field by name, searching the bases too; `owner` receives the declaring type.
    const FieldDesc* FindField(std::string_view field, const TypeDesc** owner = nullptr) const;
    const MethodDesc* FindMethod(std::string_view method, const TypeDesc** owner = nullptr) const;
    /// True when this type is `other` or derives from it.
    bool IsA(const TypeDesc& other) const;
};

class TypeRegistry {
public:
    static TypeRegistry& Instance();

    /// Records a type; its description runs on first lookup, once every type is registered.
    void Add(std::string name, std::type_index type, std::function<void(TypeDesc&)> describe);
    /// Registered type by short name, or null.
    const TypeDesc* Find(std::string_view name);
    const TypeDesc* FindByTypeId(std::type_index type);
    template <class T> const TypeDesc* Of() { return FindByTypeId(typeid(T)); }
    /// Every registered component type that can be created, sorted by name.
    std::vector<const TypeDesc*> ComponentTypes();

    /// A rule over a whole scene file, run once its objects have loaded and checked: the message
    /// of what is wrong with the scene (without the file name), or nothing. For what no single
    /// component can see, such as the objects a scene must hold exactly once.
    using SceneRule = std::function<std::optional<std::string>(const Template& scene)>;
    void AddSceneRule(SceneRule rule) { sceneRules_.push_back(std::move(rule)); }
    const std::vector<SceneRule>& SceneRules() const { return sceneRules_; }

    /// Names of an enum's values, registered with ENGINE_REGISTER_ENUM.
    void AddEnum(std::type_index type, std::vector<std::pair<std::string, int>> values);
    const std::vector<std::pair<std::string, int>>* EnumValues(std::type_index type) const;

private:
    void Finalize();
    struct Pending {
        std::string name;
        std::type_index type;
        std::function<void(TypeDesc&)> describe;
    };
    std::vector<Pending> pending_;
    std::vector<std::unique_ptr<TypeDesc>> types_;
    std::unordered_map<std::string, TypeDesc*> byName_;
    std::unordered_map<std::type_index, TypeDesc*> byType_;
    std::unordered_map<std::type_index, std::vector<std::pair<std::string, int>>> enums_;
    std::vector<SceneRule> sceneRules_;
};

// ---------------------------------------------------------------------------------------------
// Field codecs: how a JSON value becomes a field of type M.

template <class M, class = void> struct FieldCodec;

template <> struct FieldCodec<bool> {
    static FieldResult Read(bool& out, const Value& v, FieldContext&) {
        if (!v.IsBool()) return Expected("true or false", v);
        out = v.AsBool();
        return {};
    }
};
template <> struct FieldCodec<int> {
    static FieldResult Read(int& out, const Value& v, FieldContext&) {
        // Out-of-range values would not survive the conversion: refuse them like any bad value.
        if (!v.IsInteger()) return Expected("a whole number", v);
        if (v.AsNumber() < double(INT_MIN) || v.AsNumber() > double(INT_MAX)) {
            return Expected("a whole number from -2147483648 to 2147483647", v);
        }
        out = int(v.AsNumber());
        return {};
    }
};
template <> struct FieldCodec<uint32_t> {
    static FieldResult Read(uint32_t& out, const Value& v, FieldContext&) {
        if (!v.IsInteger() || v.AsNumber() < 0 || v.AsNumber() > double(UINT32_MAX)) {
            return Expected("a whole number from 0 to 4294967295", v);
        }
        out = uint32_t(v.AsNumber());
        return {};
    }
};
/// True when `v` is a number a float can hold (finite once converted).
bool FitsFloat(const Value& v);
template <> struct FieldCodec<float> {
    static FieldResult Read(float& out, const Value& v, FieldContext&) {
        if (!v.IsNumber()) return Expected("a number", v);
        if (!FitsFloat(v)) return Expected("a number from -3.4e38 to 3.4e38", v);
        out = float(v.AsNumber());
        return {};
    }
};
template <> struct FieldCodec<double> {
    static FieldResult Read(double& out, const Value& v, FieldContext&) {
        if (!v.IsNumber()) return Expected("a number", v);
        out = v.AsNumber();
        return {};
    }
};
template <> struct FieldCodec<std::string> {
    static FieldResult Read(std::string& out, const Value& v, FieldContext&) {
        if (!v.IsString()) return Expected("a string", v);
        out = v.AsString();
        return {};
    }
};

/// Reads an array of exactly `n` numbers (or at least `minimum` of them when given).
FieldResult ReadFloats(float* out, int n, const Value& v, int minimum = -1);

template <glm::length_t N> struct FieldCodec<glm::vec<N, float, glm::defaultp>> {
    static FieldResult Read(glm::vec<N, float, glm::defaultp>& out, const Value& v, FieldContext&) {
        glm::vec<N, float, glm::defaultp> tmp = out;
        if (N == 4 && !v.IsArray()) return Expected("an array of 3 or 4 numbers", v);
        // A colour written as [r, g, b] is opaque, whatever the field's default alpha.
        if constexpr (N == 4) {
            if (v.Items().size() == 3) tmp[3] = 1.0f;
        }
        auto r = ReadFloats(&tmp[0], int(N), v, N == 4 ? 3 : -1);
        if (!r) out = tmp;
        return r;
    }
};
template <> struct FieldCodec<Quaternion> {
    static FieldResult Read(Quaternion& out, const Value& v, FieldContext&) {
        Vector3 e;
        if (auto r = ReadFloats(&e[0], 3, v)) {
            r->message = "expected Euler angles [x, y, z] in degrees, got " + v.Describe();
            return r;
        }
        out = Euler(e);
        return {};
    }
};
template <> struct FieldCodec<LayerMask> {
    static FieldResult Read(LayerMask& out, const Value& v, FieldContext& ctx);
};
template <> struct FieldCodec<TemplateRef> {
    static FieldResult Read(TemplateRef& out, const Value& v, FieldContext& ctx);
};
template <> struct FieldCodec<LazyTemplateRef> {
    static FieldResult Read(LazyTemplateRef& out, const Value& v, FieldContext& ctx);
};
template <> struct FieldCodec<Event<>> {
    static FieldResult Read(Event<>& out, const Value& v, FieldContext& ctx);
};

FieldResult ReadEnum(std::type_index type, int& out, const Value& v);
template <class E> struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static FieldResult Read(E& out, const Value& v, FieldContext&) {
        int i = int(out);
        auto r = ReadEnum(typeid(E), i, v);
        if (!r) out = E(i);
        return r;
    }
};

Transform& TransformOf(SceneObject& o);

/// Reads `{"ref": "Path#Type"}` (or null) into a reference to an object, a transform or a component.
FieldResult ReadRef(const Value& v, FieldContext& ctx, const TypeDesc* type, const char* label,
                    std::function<void(SceneObject*, Component*)> assign);

template <class T> struct FieldCodec<Ref<T>> {
    static FieldResult Read(Ref<T>& out, const Value& v, FieldContext& ctx) {
        Ref<T>* target = &out;
        if constexpr (std::is_same_v<T, SceneObject>) {
            return ReadRef(v, ctx, nullptr, "an object", [target](SceneObject* o, Component*) { *target = o; });
        } else if constexpr (std::is_same_v<T, Transform>) {
            return ReadRef(v, ctx, nullptr, "an object",
                           [target](SceneObject* o, Component*) { *target = o ? &TransformOf(*o) : nullptr; });
        } else {
            const TypeDesc* type = TypeRegistry::Instance().Of<T>();
            return ReadRef(v, ctx, type, type ? type->name.c_str() : "a registered component",
                           [target](SceneObject*, Component* c) { *target = dynamic_cast<T*>(c); });
        }
    }
};

template <class X> struct FieldCodec<std::vector<X>> {
    static FieldResult Read(std::vector<X>& out, const Value& v, FieldContext& ctx) {
        if (!v.IsArray()) return Expected("an array", v);
        // References inside the list are assigned later into the elements: size the list first so
        // that the element addresses stay put.
        out.clear();
        out.resize(v.Items().size());
        for (size_t i = 0; i < v.Items().size(); ++i) {
            if (auto r = FieldCodec<X>::Read(out[i], v.Items()[i], ctx)) {
                r->subPath = "[" + std::to_string(i) + "]" + r->subPath;
                return r;
            }
        }
        return {};
    }
};

/// Reads the members of a registered plain struct (one with a static `Describe`).
FieldResult ReadStruct(const TypeDesc& type, void* object, const Value& v, FieldContext& ctx);

template <class S, class = void> struct IsDescribedStruct : std::false_type {};
template <class S>
struct IsDescribedStruct<S, std::enable_if_t<std::is_class_v<S> && !std::is_base_of_v<Component, S>,
                                             std::void_t<decltype(&S::Describe)>>> : std::true_type {};

template <class S> struct FieldCodec<S, std::enable_if_t<IsDescribedStruct<S>::value>> {
    static FieldResult Read(S& out, const Value& v, FieldContext& ctx) {
        const TypeDesc* type = TypeRegistry::Instance().Of<S>();
        if (!type) return FieldError{"", "struct type is not registered (ENGINE_REGISTER_STRUCT)"};
        return ReadStruct(*type, &out, v, ctx);
    }
};

// ---------------------------------------------------------------------------------------------

template <class M> struct IsRefField : std::false_type {};
template <class X> struct IsRefField<Ref<X>> : std::true_type {};
template <> struct IsRefField<TemplateRef> : std::true_type {};

/// The builder a type's `Describe` fills in.
template <class T>
class TypeInfo {
public:
    explicit TypeInfo(TypeDesc& desc) : desc_(desc) {}

    /// Declares the registered base whose fields and methods this type inherits.
    template <class B> void Base() {
        static_assert(std::is_base_of_v<B, T>);
        desc_.baseType = typeid(B);
    }
    /// Where this type's Awake and OnEnable run among a freshly built tree's (lower first).
    void ExecutionOrder(int order) { desc_.executionOrder = order; }
    /// A field that templates may set, read into `member`.
    template <class M> void Field(const char* name, M T::*member) {
        desc_.fields.push_back({name, [member](void* obj, const Value& v, FieldContext& ctx) {
                                    return FieldCodec<M>::Read(static_cast<T*>(obj)->*member, v, ctx);
                                }});
    }
    /// A reference field the component cannot work without (it dereferences it unchecked):
    /// templates that leave it out or set it to null are refused at load.
    template <class M> void RequiredField(const char* name, M T::*member) {
        static_assert(IsRefField<M>::value, "only references (Ref<T>, TemplateRef) can be required");
        Field(name, member);
        desc_.fields.back().required = true;
    }
    /// A rule over several fields, checked when content loads, once every field of the component
    /// has been read: an error fails the load. Its `subPath` names the field (".Levels[2]").
    void Check(std::function<FieldResult(const T&)> rule) {
        desc_.checks.push_back([rule = std::move(rule)](const void* obj) { return rule(*static_cast<const T*>(obj)); });
    }
    /// A method that template event bindings may call, with no argument.
    template <class R> void Method(const char* name, R (T::*fn)()) {
        desc_.methods.push_back({name, [fn](void* obj, const Value*) { (static_cast<T*>(obj)->*fn)(); },
                                 [](const Value* arg) -> FieldResult {
                                     if (arg) return FieldError{".arg", "this method takes no argument"};
                                     return {};
                                 }});
    }
    /// A method with one argument, given by the binding's "arg" (bool, int, float or string).
    template <class R, class A> void Method(const char* name, R (T::*fn)(A)) {
        using Arg = std::decay_t<A>;
        desc_.methods.push_back({name,
                                 [fn](void* obj, const Value* arg) {
                                     Arg a{};
                                     NullContext nc;
                                     if (arg) FieldCodec<Arg>::Read(a, *arg, nc);
                                     (static_cast<T*>(obj)->*fn)(a);
                                 },
                                 [](const Value* arg) -> FieldResult {
                                     if (!arg) return FieldError{".arg", "this method needs an argument"};
                                     Arg a{};
                                     NullContext nc;
                                     auto r = FieldCodec<Arg>::Read(a, *arg, nc);
                                     if (r) r->subPath = ".arg" + r->subPath;
                                     return r;
                                 }});
    }

private:
    struct NullContext : FieldContext {
        bool Checking() const override { return true; }
        FieldResult ResolveRef(const std::string&, const TypeDesc*, const char*,
                               std::function<void(SceneObject*, Component*)>, const TypeDesc**) override {
            return FieldError{"", "references are not allowed here"};
        }
        FieldResult LoadTemplate(const std::string&, TemplateRef&) override {
            return FieldError{"", "templates are not allowed here"};
        }
        int LayerByName(const std::string&) const override { return -1; }
    };
    TypeDesc& desc_;
};

template <class T> struct HasDescribe {
    template <class U> static auto test(int) -> decltype(U::Describe(std::declval<TypeInfo<U>&>()), std::true_type{});
    template <class> static std::false_type test(...);
    static constexpr bool value = decltype(test<T>(0))::value;
};

/// Registers component type T under `name`. T may define `static void Describe(TypeInfo<T>&)`.
template <class T>
void RegisterComponentType(const char* name) {
    TypeRegistry::Instance().Add(name, typeid(T), [](TypeDesc& d) {
        if constexpr (!std::is_abstract_v<T>) d.create = [] { return std::unique_ptr<Component>(new T()); };
        d.callbacks = CallbacksOf<T>();
        d.fromComponent = [](Component* c) -> void* { return dynamic_cast<T*>(c); };
        if constexpr (HasDescribe<T>::value) {
            TypeInfo<T> info(d);
            T::Describe(info);
        }
    });
}
/// Registers a plain struct used as a field; S must define `static void Describe(TypeInfo<S>&)`.
template <class S>
void RegisterStructType(const char* name) {
    TypeRegistry::Instance().Add(name, typeid(S), [](TypeDesc& d) {
        d.isStruct = true;
        TypeInfo<S> info(d);
        S::Describe(info);
    });
}

}  // namespace engine

#define ENGINE_CONCAT_INNER(a, b) a##b
#define ENGINE_CONCAT(a, b) ENGINE_CONCAT_INNER(a, b)
/// Registers a component type under its own (unqualified) name; use at namespace scope in its .cpp.
#define ENGINE_REGISTER_COMPONENT_AS(Type, Name)                                                         \
    static const bool ENGINE_CONCAT(engine_registered_, __LINE__) = [] {                             \
        ::engine::RegisterComponentType<Type>(Name);                                                  \
        return true;                                                                                  \
    }();
#define ENGINE_REGISTER_COMPONENT(Type) ENGINE_REGISTER_COMPONENT_AS(Type, #Type)
#define ENGINE_REGISTER_STRUCT_AS(Type, Name)                                                            \
    static const bool ENGINE_CONCAT(engine_registered_, __LINE__) = [] {                             \
        ::engine::RegisterStructType<Type>(Name);                                                     \
        return true;                                                                                  \
    }();
#define ENGINE_REGISTER_STRUCT(Type) ENGINE_REGISTER_STRUCT_AS(Type, #Type)
/// Registers a rule over scene files: ENGINE_REGISTER_SCENE_RULE(CheckGameScene)
#define ENGINE_REGISTER_SCENE_RULE(Rule)                                                                 \
    static const bool ENGINE_CONCAT(engine_registered_, __LINE__) = [] {                             \
        ::engine::TypeRegistry::Instance().AddSceneRule(Rule);                                        \
        return true;                                                                                  \
    }();
/// Registers the names of an enum's values: ENGINE_REGISTER_ENUM(Mode, {"A", int(Mode::A)}, ...)
#define ENGINE_REGISTER_ENUM(Type, ...)                                                                  \
    static const bool ENGINE_CONCAT(engine_registered_, __LINE__) = [] {                             \
        ::engine::TypeRegistry::Instance().AddEnum(typeid(Type), {__VA_ARGS__});                      \
        return true;                                                                                  \
    }();
