#pragma once
// Names that come from content files: whether a path stays inside the content folder, which
// template a file holds, and how a message quotes a name of any length.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

/// True when `relative` names a path inside the content folder: not absolute, no "..", ".",
/// empty or backslash parts.
bool IsContentRelativePath(std::string_view relative);

/// `text` as a message shows it: whole when short, else its start and how long it is, so that a
/// runaway name in content cannot fill the log.
std::string ShortForMessage(std::string_view text, size_t keep = 80);

/// The template a content file holds: "levels/period-16" for ".../content/templates/levels/period-16.json";
/// a path outside a templates folder comes back as it is.
std::string TemplateNameOfFile(std::string_view file);

}  // namespace engine
