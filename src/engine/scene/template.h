#pragma once
// Templates: object trees parsed and checked once from JSON, then instantiated many times.

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/value.h"
#include "engine/core/math.h"

namespace engine {

struct TypeDesc;

/// One component of a template node, with the field values to apply (already checked).
struct ComponentDef {
    const TypeDesc* type = nullptr;
    std::vector<std::pair<std::string, Value>> fields;  // in file order; later entries override
    std::string jsonPath;                                // "children[0].components[2]", for messages
    bool enabled = true;                                 // `"enabled": false` builds it disabled
};

struct TemplateNode {
    std::string name = "Object";
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vector3 position{0, 0, 0};
    Vector3 rotation{0, 0, 0};  // Euler degrees
    Vector3 scale{1, 1, 1};
    std::vector<ComponentDef> components;
    std::vector<TemplateNode> children;
    /// Root of a template file (or of a placed instance): references inside resolve from here.
    bool scopeRoot = false;
    std::string file;  // the file the node came from
};

struct Template {
    std::string name;  // "props/barrel", or the file path for scenes and inline templates
    std::string file;
    TemplateNode root;
    bool isScene = false;  // the root is virtual: its children are the scene's root objects
};

}  // namespace engine
