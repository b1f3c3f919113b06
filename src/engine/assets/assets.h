#pragma once
// Content: where it lives, the project settings, and the template cache of a world.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/project_settings.h"
#include "engine/core/result.h"
#include "engine/scene/content.h"

namespace engine {

struct Template;

class Assets : public Content {
public:
    /// Uses `contentDir` when given, else $SPRINGFIST_CONTENT, else the first of ./content,
    /// content/ beside the executable, ../share/springfist/content from it, and the source tree's
    /// content/ that holds project.json. Loads project.json from there (defaults when missing).
    explicit Assets(std::string contentDir = {});
    ~Assets() override;

    const std::string& ContentDir() const { return contentDir_; }
    /// Whether the content folder was found (it holds project.json).
    bool ContentFound() const { return found_; }
    /// One sentence for an error about missing content: where it looked and how to point elsewhere.
    std::string ContentSearchNote() const;
    /// Absolute path of a file under the content folder.
    std::string ContentPath(std::string_view relative) const override;
    const ProjectSettings& Project() const override { return project_; }
    /// Error from loading project.json (empty when it loaded).
    const std::string& ProjectError() const override { return projectError_; }
    /// Whether project.json exists but could not be used (the default settings stand in for it).
    bool ProjectBroken() const override { return projectBroken_; }

    /// Template by name ("props/barrel" is content/templates/props/barrel.json), checked and cached.
    Result<std::shared_ptr<const Template>> Load(std::string_view name) override;
    /// A template from JSON text; `label` names it in messages (tests use inline templates).
    /// Templates it names are loaded from the content folder.
    Result<std::shared_ptr<const Template>> Parse(std::string_view json, const std::string& label);
    /// A scene file: `{"objects": [...]}`; references resolve among its root objects.
    Result<std::shared_ptr<const Template>> LoadSceneFile(const std::string& path) override;
    /// Names of every template file under content/templates, sorted.
    std::vector<std::string> TemplateNames() const;

    /// Parses project settings from JSON text (for tests and for the loader).
    static Result<ProjectSettings> ParseProject(std::string_view json, const std::string& label);

private:
    friend class TemplateLoader;
    std::string contentDir_;
    std::vector<std::string> searched_;  // the folders tried, in order
    bool found_ = false;
    ProjectSettings project_;
    std::string projectError_;
    bool projectBroken_ = false;
    std::map<std::string, std::shared_ptr<const Template>, std::less<>> cache_;
    std::vector<std::string> loading_;  // names being loaded, to report cycles
};

}  // namespace engine
