/*
 * Judges and shortens names by their text alone; the disk is never touched.
 */
#include "engine/core/content_names.h"

namespace engine {

bool IsContentRelativePath(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos) return false;
    if (name.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    // The <= makes a trailing slash fail: for "a/" start reaches 2, the size, and the last part is
    // empty.
    while (start <= name.size()) {
        const size_t slash = name.find('/', start);
        const std::string_view part = name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

std::string ShortForMessage(std::string_view text, size_t keep) {
    // With keep at 80, 100 characters stay whole and 101 are cut, since the ending itself takes
    // about 20.
    if (text.size() <= keep + 20) return std::string(text);
    return std::string(text.substr(0, keep)) + "... (" + std::to_string(text.size()) + " characters)";
}

std::string TemplateNameOfFile(std::string_view file) {
    const size_t at = file.rfind("templates/");
    // The match must begin a folder name: "mytemplates/a.json" comes back whole.
    if (at == std::string_view::npos || (at > 0 && file[at - 1] != '/')) return std::string(file);
    std::string name(file.substr(at + 10));
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0) name.resize(name.size() - 5);
    return name;
}

}  // namespace engine
