#pragma once
// Reading content files safely: bounded in size, bounded in nesting, and every failure a message
// naming the file. Used by the template loader and by the project settings.

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/content_names.h"
#include "engine/scene/value.h"
#include "engine/core/result.h"

namespace engine {

/// No content file comes near this size; anything larger is refused before it is read.
inline constexpr size_t kMaxContentFileBytes = 32u << 20;
/// Objects one template (or scene) may expand to, copies placed by its instances included. Levels
/// hold a few hundred; nested instances multiply, so the cap keeps a small file from filling memory.
inline constexpr size_t kMaxTemplateObjects = 20000;
/// Units from its parent an object's position may be: physics cannot place anything further out.
inline constexpr float kMaxPositionUnits = 1.0e6f;
/// Arrays and objects nested deeper than this are refused (content nests about 20 deep).
inline constexpr int kMaxJsonDepth = 256;


/// The whole file at `path`, at most `maxBytes` long. Folders, unreadable files and files that
/// are too large (or endless, like /dev/zero) are errors starting with `label` (the path when empty).
Result<std::string> ReadContentFile(const std::string& path, const std::string& label = {},
                                    size_t maxBytes = kMaxContentFileBytes);

/// Parses JSON text into a Value, keeping the file's member order. Syntax errors, numbers too
/// large for a double and nesting deeper than kMaxJsonDepth are errors starting with `label`.
Result<Value> ParseJsonText(std::string_view text, const std::string& label);


}  // namespace engine
