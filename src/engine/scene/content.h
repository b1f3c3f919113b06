#pragma once
// What a world loads from: its project settings and its templates. The world and the template
// builder use it through this interface; engine/assets provides it (the content folder, the
// files, the JSON and its checks), so that the scene depends on no loader.

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/result.h"

namespace engine {

struct ProjectSettings;
struct Template;

class Content {
public:
    virtual ~Content() = default;

    virtual const ProjectSettings& Project() const = 0;
    /// Whether project.json exists but could not be used (the default settings stand in for it).
    virtual bool ProjectBroken() const = 0;
    /// Error from loading project.json (empty when it loaded).
    virtual const std::string& ProjectError() const = 0;
    /// Absolute path of a file under the content folder.
    virtual std::string ContentPath(std::string_view relative) const = 0;
    /// Template by name ("props/barrel"), checked and cached.
    virtual Result<std::shared_ptr<const Template>> Load(std::string_view name) = 0;
    /// A scene file: `{"objects": [...]}`; references resolve among its root objects.
    virtual Result<std::shared_ptr<const Template>> LoadSceneFile(const std::string& path) = 0;
};

/// The content a new world loads from: the folder `contentDir`, or the one found when empty.
/// Defined by engine/assets (its `Assets`).
std::unique_ptr<Content> OpenContent(const std::string& contentDir);

}  // namespace engine
