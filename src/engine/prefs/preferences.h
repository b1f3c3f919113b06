#pragma once
// The key-value preference store: typed values (32-bit integer, 32-bit float, text) kept in
// memory and written to one SQLite file only when `Save` is called.
//
// The file never stops the game: a file that is not a usable store is moved aside (the name
// gains a UTC timestamp) with one warning, and a fresh store starts. A file another running copy
// of the game holds is read but never written or moved, so that copy's progress stays intact.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/scene/world.h"

namespace engine {

/// A stored value: which alternative is held is its type.
using PrefValue = std::variant<int32_t, float, std::string>;

class PreferenceStore {
public:
    enum class Mode {
        Memory,    // nothing is ever written (no data folder, or the folder cannot be used)
        File,      // Save writes the file
        ReadOnly,  // values come from a file this store may not write (another copy holds it)
    };

    /// An empty store that lives in memory only.
    PreferenceStore();
    /// Opens the store file at `path`, creating it (and its folder) when missing. An empty path
    /// gives a memory store. Problems with the file are logged as warnings, never thrown.
    explicit PreferenceStore(const std::string& path);
    /// Closes the file without saving: unsaved changes are dropped.
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    /// Whether `key` holds a value of any type (keys are case-sensitive).
    bool HasKey(std::string_view key) const;
    /// The integer under `key`; `defaultValue` when missing or of another type.
    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
    /// The float under `key`; `defaultValue` when missing or of another type.
    float GetFloat(std::string_view key, float defaultValue = 0) const;
    /// The text under `key`; `defaultValue` when missing or of another type.
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    /// The value under `key` with its type, or nothing.
    std::optional<PrefValue> Get(std::string_view key) const;

    /// Set values in memory; they reach the file with the next Save.
    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    /// Removes `key` (in memory; from the file at the next Save). Unknown keys are ignored.
    void DeleteKey(std::string_view key);
    /// Removes every key.
    void DeleteAll();

    /// Writes every change made since the last successful Save in one transaction: after a crash
    /// at any moment the file holds either all of them or none. Returns false when the changes
    /// could not be written (they stay pending and the next Save tries again) or when this store
    /// may not write its file; a memory store returns true.
    bool Save();
    /// Whether there are changes that no Save has written yet.
    bool HasUnsavedChanges() const;

    Mode GetMode() const;
    /// For the player, in one sentence: why progress of this run will not be saved although a
    /// store file was asked for ("Another copy of the game is running."); empty otherwise.
    const std::string& NotSavedReason() const;
    /// The store file's path; empty for a memory store.
    const std::string& Path() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// The world's preference store. It lives in `<dataDir>/prefs.db` (in memory when the world has
/// no data folder) and is saved when the world ends.
class Preferences : public System, public PreferenceStore {
public:
    explicit Preferences(World& world);
    void OnWorldEnding() override;
    /// The store file of a data folder.
    static std::string FileIn(const std::string& dataDir);
};

}  // namespace engine
