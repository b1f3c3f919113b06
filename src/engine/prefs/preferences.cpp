#include "engine/prefs/preferences.h"

#include <fcntl.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>

#include "engine/core/log.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

// Marks our files: a SQLite file with another application id or version is not ours to read.
constexpr int32_t kApplicationId = 0x53465046;  // "SFPF"
// There is no migration step: raising this number makes ReadAll reject existing files, and Open
// then moves them aside and starts with an empty store.
constexpr int32_t kSchemaVersion = 1;
// How long an open or a save waits for a lock another connection holds.
constexpr int kBusyTimeoutMs = 500;

// Files SQLite keeps beside a database: they belong to it and move with it.
constexpr const char* kCompanions[] = {"-journal", "-wal", "-shm"};

// Whether a new file can be made in `dir` (a save's journal is one).
bool FolderWritable(const fs::path& dir) {
    const std::string probe = (dir / ".springfist-write-probe").string();
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            unlink(probe.c_str());
            return true;
        }
        if (errno != EEXIST) return false;
        unlink(probe.c_str());  // left by a run that was killed at this very moment
    }
    return false;
}

// Looks at the name itself rather than a symlink's target, so a dangling link counts as present. A
// lookup that fails reads as absent.
bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// UTC and fixed-width fields keep the stamps in time order when file names are sorted. The 15
// characters fit the buffer easily.
std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Decides the fate of the file in Open: Locked leaves it in place, Unusable gets it moved aside.
enum class OpenStatus { Ok, Locked, Unusable };

// Extended result codes carry the primary code in their low byte: SQLITE_BUSY_SNAPSHOT is 517, and
// 517 & 0xff is 5, SQLITE_BUSY. Every code other than busy or locked becomes Unusable, so call
// this only after a failure.
OpenStatus Classify(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? OpenStatus::Locked : OpenStatus::Unusable;
}

// One prepared statement, finalized when it goes out of scope.
class Statement {
public:
    // A failed prepare leaves stmt_ null, which sqlite3_finalize accepts, and keeps the code so
    // that callers can pass it to Classify.
    Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool Prepared() const { return rc_ == SQLITE_OK; }
    int PrepareCode() const { return rc_; }
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_OK;
};

// Touches `error` only on failure. The message belongs to SQLite, so it is copied before
// sqlite3_free, which also accepts null.
int Exec(sqlite3* db, const char* sql, std::string& error) {
    char* msg = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) error = msg ? msg : sqlite3_errstr(rc);
    sqlite3_free(msg);
    return rc;
}

// Runs a pragma that returns one integer.
int PragmaInt(sqlite3* db, const char* sql, int& out, std::string& error) {
    Statement s(db, sql);
    if (!s.Prepared()) {
        error = sqlite3_errmsg(db);
        return s.PrepareCode();
    }
    const int rc = sqlite3_step(s.get());
    if (rc != SQLITE_ROW) {
        error = sqlite3_errmsg(db);
        return rc == SQLITE_DONE ? SQLITE_CORRUPT : rc;
    }
    out = sqlite3_column_int(s.get(), 0);
    return SQLITE_OK;
}

}  // namespace

struct PreferenceStore::Impl {
    Mode mode = Mode::Memory;
    std::string path;
    std::string notSaved;  // for the player: why this run saves nothing (empty when it saves)
    std::map<std::string, PrefValue, std::less<>> values;
    // Keys whose in-memory state (a value, or no value: deleted) the file does not hold yet.
    std::set<std::string, std::less<>> dirty;
    sqlite3* db = nullptr;
    int lockFd = -1;
    // The file was held by another program when the store opened: each Save tries it again.
    bool retry = false;
    // A failed save warns once; the next ones stay quiet until a save succeeds again.
    bool saveFailureTold = false;

    // The database closes before the lock is released, so another copy cannot take the folder
    // while this connection is still open.
    ~Impl() {
        if (db) sqlite3_close_v2(db);
        if (lockFd >= 0) close(lockFd);  // also releases the lock
    }

    void Open(const std::string& file);
    bool Reopen();
    bool TakeFolderLock(const fs::path& dir);
    OpenStatus OpenFile(int flags, std::string& reason);
    OpenStatus ReadAll(std::string& reason);
    bool CreateFresh(std::string& error);
    bool MoveAside(std::string& aside, std::string& error);
    void CloseDb() {
        if (db) sqlite3_close_v2(db);
        db = nullptr;
    }
    void Set(std::string_view key, PrefValue value) {
        auto it = values.find(key);
        if (it != values.end()) {
            if (it->second == value) return;
            it->second = std::move(value);
        } else {
            values.emplace(std::string(key), std::move(value));
        }
        dirty.emplace(key);
    }
};

void PreferenceStore::Impl::Open(const std::string& file) {
    path = file;
    fs::path dir = fs::path(file).parent_path();
    if (dir.empty()) dir = ".";
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir, ec)) {
        Log::Warning("Preferences: cannot create the data folder {} ({}); progress of this run will not be saved",
                     dir.string(), ec ? ec.message() : "not a folder");
        notSaved = "The save folder cannot be created.";
        return;
    }

    if (!TakeFolderLock(dir)) {
        // Another running copy of the game owns the file: read what it holds, never write or
        // move it, so that copy's progress stays whole.
        std::string reason;
        if (Exists(path) && OpenFile(SQLITE_OPEN_READONLY, reason) == OpenStatus::Ok) {
            values.clear();
            if (ReadAll(reason) != OpenStatus::Ok) values.clear();
        }
        CloseDb();
        mode = Mode::ReadOnly;
        notSaved = "Another copy of the game is running.";
        Log::Warning("Preferences: {} is in use by another running copy of the game; this copy reads it but saves "
                     "nothing",
                     path);
        return;
    }

    std::string reason;
    if (!Exists(path)) {
        // Companions without their database are leftovers that could be mistaken for a hot
        // journal of the new file: they go aside first.
        bool strays = false;
        for (const char* c : kCompanions) strays |= Exists(path + c);
        if (strays) {
            std::string aside, error;
            if (!MoveAside(aside, error)) {
                Log::Warning("Preferences: could not move leftover files of {} aside ({}); progress of this run will "
                             "not be saved",
                             path, error);
                notSaved = "The save file cannot be written.";
                return;
            }
            Log::Warning("Preferences: {} was missing but its journal was left; moved the journal to {}-journal",
                         path, aside);
        }
        if (!CreateFresh(reason)) {
            Log::Warning("Preferences: cannot create {} ({}); progress of this run will not be saved", path, reason);
            notSaved = "The save file cannot be written.";
        }
        return;
    }

    OpenStatus status = OpenFile(SQLITE_OPEN_READWRITE, reason);
    if (status == OpenStatus::Ok) status = ReadAll(reason);
    if (status == OpenStatus::Ok) {
        if (sqlite3_db_readonly(db, "main") == 1) {
            CloseDb();
            mode = Mode::ReadOnly;
            notSaved = "The save file is read-only.";
            Log::Warning("Preferences: {} cannot be written; this run reads it but saves nothing", path);
        } else if (!FolderWritable(dir)) {
            // Every save writes its journal beside the file: a folder that takes no new file
            // fails each one, however writable the file itself is.
            CloseDb();
            mode = Mode::ReadOnly;
            notSaved = "The save folder is read-only.";
            Log::Warning("Preferences: the folder of {} cannot be written; this run reads the store but saves nothing",
                         path);
        } else {
            // Every save reaches the disk before Save returns, so a power cut loses nothing saved.
            Exec(db, "PRAGMA synchronous=FULL", reason);
            mode = Mode::File;
        }
        return;
    }
    CloseDb();
    values.clear();
    if (status == OpenStatus::Locked) {
        // Some other program holds the file mid-write. Moving it aside would break that
        // program's transaction (its journal stays behind under our name), so it stays put.
        Log::Warning("Preferences: {} is locked by another program ({}); this run starts with defaults and tries "
                     "the file again at each save",
                     path, reason);
        notSaved = "Another program is using the save file.";
        retry = true;
        return;
    }
    std::string aside, error;
    if (!MoveAside(aside, error)) {
        Log::Warning("Preferences: {} is not a usable store ({}) and could not be moved aside ({}); progress of this "
                     "run will not be saved",
                     path, reason, error);
        notSaved = "The save file cannot be written.";
        return;
    }
    Log::Warning("Preferences: {} is not a usable store ({}); moved it to {} and started a fresh store", path, reason,
                 aside);
    std::string createError;
    if (!CreateFresh(createError)) {
        Log::Warning("Preferences: cannot create {} ({}); progress of this run will not be saved", path, createError);
        notSaved = "The save file cannot be written.";
    }
}

bool PreferenceStore::Impl::Reopen() {
    std::map<std::string, PrefValue, std::less<>> mine = std::move(values);
    values.clear();
    std::string reason;
    OpenStatus status = OpenFile(SQLITE_OPEN_READWRITE, reason);
    if (status == OpenStatus::Ok) {
        // A try while the game plays: a file still held fails at once instead of stalling a frame.
        sqlite3_busy_timeout(db, 0);
        status = ReadAll(reason);
    }
    auto giveUp = [&] {
        CloseDb();
        values = std::move(mine);
        return false;
    };
    if (status == OpenStatus::Locked) return giveUp();  // still held: the changes stay pending
    if (status != OpenStatus::Ok || sqlite3_db_readonly(db, "main") == 1) {
        retry = false;
        notSaved = "The save file cannot be written.";
        Log::Warning("Preferences: {} is no longer locked but cannot be used ({}); progress of this run will not be "
                     "saved",
                     path, status == OpenStatus::Ok ? "read-only" : reason);
        return giveUp();
    }
    // This run started from defaults. Its changes go on top of what the file holds; where they
    // replace a stored value, the file as it was is kept beside it, so that nothing is lost.
    bool replaces = false;
    for (const std::string& key : dirty) {
        auto stored = values.find(key);
        auto ours = mine.find(key);
        if (stored != values.end() && (ours == mine.end() || ours->second != stored->second)) replaces = true;
    }
    std::string kept;
    if (replaces) {
        kept = path + ".before-" + UtcStamp();
        std::error_code ec;
        fs::copy_file(path, kept, ec);
        if (ec) {
            retry = false;
            notSaved = "The save file cannot be written.";
            Log::Warning("Preferences: {} is free again, but a copy of what it holds could not be made ({}); progress "
                         "of this run will not be saved over it",
                         path, ec.message());
            return giveUp();
        }
    }
    for (const std::string& key : dirty) {
        auto ours = mine.find(key);
        if (ours == mine.end()) {
            values.erase(key);
        } else {
            values.insert_or_assign(key, ours->second);
        }
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    Exec(db, "PRAGMA synchronous=FULL", reason);
    mode = Mode::File;
    retry = false;
    notSaved.clear();
    if (replaces) {
        Log::Warning("Preferences: {} is free again and this run's progress is saved in it; what it held before is "
                     "kept in {}",
                     path, kept);
    } else {
        Log::Info("Preferences: {} is free again; this run's progress is saved in it", path);
    }
    return true;
}

// Returns false only when another holder has the lock. The lock sits on the folder and not on the
// store file, so it stays valid when that file is renamed or replaced. LOCK_NB makes the answer
// immediate instead of waiting for the other copy to exit.
bool PreferenceStore::Impl::TakeFolderLock(const fs::path& dir) {
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return true;  // cannot tell; go on as the only copy
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        lockFd = fd;
        return true;
    }
    // close may overwrite errno, so it is saved first.
    const int err = errno;
    close(fd);
    // Only a lock held elsewhere counts; a file system without locks leaves us in charge.
    return err != EWOULDBLOCK;
}

// Expects `db` to be null, since the handle is overwritten. SQLite usually hands back a handle
// even when opening fails; the error text is read from it before it is closed.
OpenStatus PreferenceStore::Impl::OpenFile(int flags, std::string& reason) {
    const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        CloseDb();
        return Classify(rc);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    return OpenStatus::Ok;
}

// Checks integrity, then the id and version, then loads the rows, so nothing is loaded from a file
// that is damaged or foreign. It adds to `values` without clearing it; after a failure the caller
// has to drop what was loaded.
OpenStatus PreferenceStore::Impl::ReadAll(std::string& reason) {
    // The first read also rolls back a transaction a crash interrupted (a hot journal).
    {
        // The argument 1 stops the check at the first problem. A sound file gives a single row
        // with the text "ok".
        Statement check(db, "PRAGMA quick_check(1)");
        if (!check.Prepared()) {
            reason = sqlite3_errmsg(db);
            return Classify(check.PrepareCode());
        }
        const int rc = sqlite3_step(check.get());
        if (rc != SQLITE_ROW) {
            reason = sqlite3_errmsg(db);
            return Classify(rc);
        }
        const char* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
        if (!verdict || std::strcmp(verdict, "ok") != 0) {
            reason = std::string("damaged: ") + (verdict ? verdict : "no verdict");
            return OpenStatus::Unusable;
        }
    }
    int appId = 0, version = 0;
    if (int rc = PragmaInt(db, "PRAGMA application_id", appId, reason)) return Classify(rc);
    if (int rc = PragmaInt(db, "PRAGMA user_version", version, reason)) return Classify(rc);
    // A zero-byte file passes the check above as an empty database, but its id and version read as
    // 0, so it is refused here.
    if (appId != kApplicationId || version != kSchemaVersion) {
        reason = fmt::format("wrong schema: application id {:#x} version {}, expected {:#x} version {}", appId,
                             version, kApplicationId, kSchemaVersion);
        return OpenStatus::Unusable;
    }
    Statement rows(db, "SELECT key, value FROM prefs");
    if (!rows.Prepared()) {
        reason = std::string("wrong schema: ") + sqlite3_errmsg(db);
        return Classify(rows.PrepareCode());
    }
    int rc;
    while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
        sqlite3_stmt* s = rows.get();
        // The type is asked before the text is fetched, because fetching may convert the value and
        // make the type meaningless.
        if (sqlite3_column_type(s, 0) != SQLITE_TEXT) {
            reason = "wrong schema: a key that is not text";
            return OpenStatus::Unusable;
        }
        // The explicit byte count keeps keys that contain a NUL character whole.
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), size_t(sqlite3_column_bytes(s, 0)));
        switch (sqlite3_column_type(s, 1)) {
            case SQLITE_INTEGER: {
                // Read as 64 bits so that the range can be tested: 2147483648 is one above
                // INT32_MAX and would not survive the cast. The break leaves only the switch, and
                // the loop goes on with the next row.
                const sqlite3_int64 v = sqlite3_column_int64(s, 1);
                // One value the store cannot hold costs only that key, never the rest of the
                // player's progress: it reads as missing, and the next save of the key replaces it.
                if (v < INT32_MIN || v > INT32_MAX) {
                    Log::Warning("Preferences: {}: \"{}\" holds {}, beyond a 32-bit integer; reading it as missing",
                                 path, key, v);
                    break;
                }
                values[key] = int32_t(v);
                break;
            }
            // Save widens the float to a double, which is exact, so narrowing it here gives back
            // the same float.
            case SQLITE_FLOAT: values[key] = float(sqlite3_column_double(s, 1)); break;
            case SQLITE_TEXT:
                values[key] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)),
                                          size_t(sqlite3_column_bytes(s, 1)));
                break;
            default:
                Log::Warning("Preferences: {}: \"{}\" holds neither a number nor text; reading it as missing", path,
                             key);
                break;
        }
    }
    // The loop also ends on errors; only SQLITE_DONE means that every row was seen.
    if (rc != SQLITE_DONE) {
        reason = sqlite3_errmsg(db);
        return Classify(rc);
    }
    return OpenStatus::Ok;
}

// Builds the file, renames it, then opens and reads it through the same path as an existing store,
// which proves it usable before `mode` becomes File. Callers make sure that nothing is left under
// the real name.
bool PreferenceStore::Impl::CreateFresh(std::string& error) {
    // Built under a temporary name and renamed into place, so that a crash during creation never
    // leaves a half-made file under the real name.
    const std::string tmp = path + ".new";
    std::error_code ec;
    // A crashed earlier attempt may have left these; an old journal could otherwise be applied to
    // the new file.
    fs::remove(tmp, ec);
    for (const char* c : kCompanions) fs::remove(tmp + c, ec);
    sqlite3* fresh = nullptr;
    int rc = sqlite3_open_v2(tmp.c_str(), &fresh, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        const std::string schema = fmt::format(
            "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; BEGIN;"
            " PRAGMA application_id={}; PRAGMA user_version={};"
            " CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID; COMMIT;",
            kApplicationId, kSchemaVersion);
        rc = Exec(fresh, schema.c_str(), error);
    } else {
        error = fresh ? sqlite3_errmsg(fresh) : sqlite3_errstr(rc);
    }
    // Closed before the rename, because SQLite derives the journal's name from the path it opened.
    // A connection made on the ".new" name could not serve the final one.
    sqlite3_close_v2(fresh);
    if (rc != SQLITE_OK) {
        fs::remove(tmp, ec);
        return false;
    }
    fs::rename(tmp, path, ec);
    if (ec) {
        error = ec.message();
        fs::remove(tmp, ec);
        return false;
    }
    std::string reason;
    OpenStatus status = OpenFile(SQLITE_OPEN_READWRITE, reason);
    if (status == OpenStatus::Ok) status = ReadAll(reason);
    if (status != OpenStatus::Ok) {
        CloseDb();
        error = reason;
        return false;
    }
    mode = Mode::File;
    return true;
}

// Renames the database and its companions to one shared new base name, returned in `aside`. The
// database itself may be missing, when only companions were left. Any failed rename returns false,
// and Open then creates no new store beside the remains.
bool PreferenceStore::Impl::MoveAside(std::string& aside, std::string& error) {
    const std::string base = path + ".broken-" + UtcStamp();
    aside = base;
    // A second move within the same second gets "-2", the next "-3". The journal name is tested
    // too, since an earlier move may have had no database file.
    for (int n = 2; Exists(aside) || Exists(aside + "-journal"); ++n) aside = base + "-" + std::to_string(n);
    std::error_code ec;
    if (Exists(path)) {
        fs::rename(path, aside, ec);
        if (ec) {
            error = ec.message();
            return false;
        }
    }
    // The journal keeps its name relative to the file, so opening the moved file still replays it.
    for (const char* c : kCompanions) {
        if (!Exists(path + c)) continue;
        fs::rename(path + c, aside + c, ec);
        if (ec) {
            error = ec.message();
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------

PreferenceStore::PreferenceStore() : impl_(std::make_unique<Impl>()) {}

// An empty path skips Open: the mode stays Memory and there is no reason to report.
PreferenceStore::PreferenceStore(const std::string& path) : impl_(std::make_unique<Impl>()) {
    if (!path.empty()) impl_->Open(path);
}

PreferenceStore::~PreferenceStore() = default;

bool PreferenceStore::HasKey(std::string_view key) const { return impl_->values.find(key) != impl_->values.end(); }

std::optional<PrefValue> PreferenceStore::Get(std::string_view key) const {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return std::nullopt;
    return it->second;
}

// No conversion between types: a key holding float 3.0 gives the default here, not 3.
int32_t PreferenceStore::GetInt(std::string_view key, int32_t defaultValue) const {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return defaultValue;
    const int32_t* v = std::get_if<int32_t>(&it->second);
    return v ? *v : defaultValue;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return defaultValue;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = impl_->values.find(key);
    if (it != impl_->values.end()) {
        if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
    }
    return std::string(defaultValue);
}

void PreferenceStore::SetInt(std::string_view key, int32_t value) { impl_->Set(key, value); }

// NaN never equals itself, so it would also defeat the equality test in Set and mark the key
// changed on every call.
void PreferenceStore::SetFloat(std::string_view key, float value) {
    // SQLite stores NaN as NULL, which would make the file unreadable as a store.
    if (std::isnan(value)) {
        Log::Error("Preferences: SetFloat(\"{}\") with NaN ignored", key);
        return;
    }
    impl_->Set(key, value);
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    impl_->Set(key, std::string(value));
}

// The key goes into `dirty` without a value in the map, which Save reads as a delete. If the file
// never held the key, that delete simply matches no row.
void PreferenceStore::DeleteKey(std::string_view key) {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return;
    impl_->values.erase(it);
    impl_->dirty.emplace(key);
}

// The keys are noted before the map is cleared, as they are the only record of which rows to
// delete.
void PreferenceStore::DeleteAll() {
    for (const auto& [key, value] : impl_->values) impl_->dirty.insert(key);
    impl_->values.clear();
}

bool PreferenceStore::HasUnsavedChanges() const { return !impl_->dirty.empty(); }

const std::string& PreferenceStore::NotSavedReason() const { return impl_->notSaved; }

PreferenceStore::Mode PreferenceStore::GetMode() const { return impl_->mode; }

const std::string& PreferenceStore::Path() const { return impl_->path; }

bool PreferenceStore::Save() {
    Impl& m = *impl_;
    if (m.mode == Mode::Memory) {
        if (!m.retry) {
            m.dirty.clear();
            return true;
        }
        if (!m.Reopen()) return false;
    }
    if (m.mode == Mode::ReadOnly) return false;
    if (m.dirty.empty()) return true;

    sqlite3* db = m.db;
    std::string error;
    auto fail = [&](const std::string& what) {
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        if (!m.saveFailureTold) {
            Log::Warning("Preferences: could not save to {} ({}); the changes stay pending", m.path, what);
        }
        m.saveFailureTold = true;
        return false;
    };
    if (Exec(db, "BEGIN IMMEDIATE", error) != SQLITE_OK) return fail(error);
    Statement upsert(db, "INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = ?2");
    Statement remove(db, "DELETE FROM prefs WHERE key = ?1");
    if (!upsert.Prepared() || !remove.Prepared()) return fail(sqlite3_errmsg(db));
    for (const std::string& key : m.dirty) {
        auto it = m.values.find(key);
        sqlite3_stmt* s = it == m.values.end() ? remove.get() : upsert.get();
        sqlite3_reset(s);
        sqlite3_bind_text(s, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
        if (it != m.values.end()) {
            const PrefValue& v = it->second;
            if (const int32_t* i = std::get_if<int32_t>(&v)) {
                sqlite3_bind_int(s, 2, *i);
            } else if (const float* f = std::get_if<float>(&v)) {
                sqlite3_bind_double(s, 2, double(*f));
            } else {
                const std::string& t = std::get<std::string>(v);
                sqlite3_bind_text(s, 2, t.data(), int(t.size()), SQLITE_TRANSIENT);
            }
        }
        if (sqlite3_step(s) != SQLITE_DONE) return fail(sqlite3_errmsg(db));
    }
    if (Exec(db, "COMMIT", error) != SQLITE_OK) return fail(error);
    m.dirty.clear();
    if (m.saveFailureTold) Log::Info("Preferences: saved to {} again", m.path);
    m.saveFailureTold = false;
#ifdef __EMSCRIPTEN__
    // In the browser the file system is in memory: the page copies the committed file to the
    // browser's persistent storage (in one transaction of its own, so a closed tab keeps the
    // copy before).
    EM_ASM({ if (Module.springfistPersist) Module.springfistPersist(); });
#endif
    return true;
}

// ---------------------------------------------------------------------------------------------

Preferences::Preferences(World& world)
    : System(world), PreferenceStore(world.Options().dataDir.empty() ? std::string() : FileIn(world.Options().dataDir)) {}

// The store's destructor does not save, so this is the last chance for pending changes. A failed
// write has already logged its warning.
void Preferences::OnWorldEnding() { Save(); }

// An empty folder would give plain "prefs.db" in the working directory; the constructor tests for
// that first and asks for a memory store.
std::string Preferences::FileIn(const std::string& dataDir) { return (fs::path(dataDir) / "prefs.db").string(); }

}  // namespace engine
