/*
 * Exercises PreferenceStore on real files: typed values, what a save leaves behind, and how
 * opening copes with a file that is damaged, locked, read-only, held by another copy or cut short
 * by a kill. The file tests prepare the file with an earlier store, raw bytes or a plain SQLite
 * connection, open a store on it, then check its mode, its values, the log and what lies in the
 * folder. Stores sit in blocks or behind a unique_ptr because one must be destroyed before the
 * next can open the same path for writing. Two tests fork, and judge the child by its exit code or
 * by the file it leaves.
 */
#include "engine/prefs/preferences.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "engine/core/log.h"
#include "temp_dir.h"
#include "test_world.h"

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogType;
using engine::PreferenceStore;

namespace {

// Reads in binary so that bytes compare exactly. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces what was there. The temporary stream closes at the end of the statement, so the bytes
// are in the file on return; empty `bytes` still creates the file, which the "empty file" case
// relies on. The parent folder must exist.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Runs SQL on a file with a plain connection, as another program would.
void RunSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    // ASSERT needs a function returning void, so this helper returns nothing.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    // `err` stays null when the SQL succeeds, and sqlite3_free accepts null.
    sqlite3_free(err);
    sqlite3_close(db);
}

// The storage class SQLite holds for `key` ("integer", "real", "text"), read with a plain connection.
std::string StoredType(const std::string& path, const std::string& key) {
    sqlite3* db = nullptr;
    // Read-only, so that looking at the file can neither create nor change it.
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT typeof(value) FROM prefs WHERE key = ?1", -1, &s, nullptr);
    sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    // The text belongs to the statement, so it is copied into `type` before the finalize below
    // frees it. A missing key gives an empty string.
    std::string type = sqlite3_step(s) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0)) : "";
    sqlite3_finalize(s);
    sqlite3_close(db);
    return type;
}

// Full paths of the entries directly in `dir` that were moved aside, folders as well as files.
// Sorted, since directory iteration has no set order.
std::vector<std::string> AsideFiles(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.find(".broken-") != std::string::npos) out.push_back(e.path().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(PreferenceStore, ValuesAreTypedAndKeysCaseSensitive) {
    PreferenceStore store;
    store.SetInt("level", 7);
    store.SetFloat("volume", 0.25f);
    store.SetString("name", "Fist");
    EXPECT_EQ(store.GetInt("level"), 7);
    EXPECT_EQ(store.GetFloat("volume"), 0.25f);
    EXPECT_EQ(store.GetString("name"), "Fist");
    // Another type's getter sees the default, though the key exists.
    EXPECT_TRUE(store.HasKey("volume"));
    // The defaults are chosen so that a conversion would show: 0.25 as an int would be 0, not -1,
    // and 7 as a float would be 7, not 9.5.
    EXPECT_EQ(store.GetInt("volume", -1), -1);
    EXPECT_EQ(store.GetFloat("level", 9.5f), 9.5f);
    EXPECT_EQ(store.GetString("level", "none"), "none");
    EXPECT_FALSE(store.HasKey("Level"));
    EXPECT_EQ(store.GetInt("Level", 3), 3);
    // Setting replaces the type too.
    store.SetString("level", "eight");
    EXPECT_EQ(store.GetInt("level", -1), -1);
    EXPECT_EQ(store.GetString("level"), "eight");
    store.DeleteKey("level");
    EXPECT_FALSE(store.HasKey("level"));
}

TEST(PreferenceStore, WritesReachTheFileOnlyOnSaveWithTheirTypes) {
    TempDir dir;
    const std::string path = dir.Path("nested/folder/prefs.db");
    {
        PreferenceStore store(path);
        ASSERT_EQ(store.GetMode(), PreferenceStore::Mode::File);
        EXPECT_TRUE(fs::exists(path)) << "the missing folder and file are created at once";
        store.SetInt("kept", 1);
        EXPECT_TRUE(store.Save());
        store.SetInt("lost", 2);  // never saved: a crash or a quit without Save drops it
        EXPECT_TRUE(store.HasUnsavedChanges());
    }
    {
        PreferenceStore store(path);
        EXPECT_EQ(store.GetInt("kept"), 1);
        // Ending the first store did not save for it: "lost" was set after the last Save and went
        // with the store.
        EXPECT_FALSE(store.HasKey("lost"));
        // The smallest 32-bit int, written as a subtraction because 2147483648 does not fit an int
        // literal.
        store.SetInt("i", -2147483647 - 1);
        store.SetFloat("f", 0.1f);
        // The explicit length keeps the NUL after "a", where a plain literal would end. The text
        // has 26 characters, so 27 takes in the closing NUL too, and the value must survive both.
        // The quote would end an SQL string if the value were pasted into a statement instead of
        // bound.
        store.SetString("s", std::string("a\0b'; DROP TABLE prefs; --", 27));
        store.SetInt("gone", 5);
        ASSERT_TRUE(store.Save());
        // Two kinds of deletion: "gone" was written by this store's own save, "kept" was loaded
        // from the file. Both rows must leave the file at the next Save.
        store.DeleteKey("gone");
        store.DeleteKey("kept");
        ASSERT_TRUE(store.Save());
        EXPECT_FALSE(store.HasUnsavedChanges());
    }
    EXPECT_EQ(StoredType(path, "i"), "integer");
    EXPECT_EQ(StoredType(path, "f"), "real");
    EXPECT_EQ(StoredType(path, "s"), "text");
    PreferenceStore store(path);
    EXPECT_EQ(store.GetInt("i"), -2147483647 - 1);
    // SQLite holds a real as a double. Each float fits a double exactly, so the way there and back
    // loses nothing, even for 0.1f.
    EXPECT_EQ(store.GetFloat("f"), 0.1f) << "a float comes back bit for bit";
    EXPECT_EQ(store.GetString("s"), std::string("a\0b'; DROP TABLE prefs; --", 27));
    EXPECT_FALSE(store.HasKey("gone"));
    EXPECT_FALSE(store.HasKey("kept"));
}

TEST(PreferenceStore, NanIsRefusedSoTheFileStaysReadable) {
    LogCapture log;
    PreferenceStore store;
    store.SetFloat("f", 1);
    // SQLite turns a bound NaN into NULL, so it could not be read back as a number. The setter
    // must refuse it and leave the earlier 1 in place.
    store.SetFloat("f", std::nanf(""));
    EXPECT_EQ(store.GetFloat("f"), 1);
    EXPECT_TRUE(log.Contains("NaN"));
}

// A value the store cannot hold is one bad key in an otherwise good file: only that key is lost.
TEST(PreferenceStore, AValueItCannotHoldReadsAsMissingAndKeepsTheRestOfTheFile) {
    TempDir dir;
    const std::string path = dir.Path("prefs.db");
    {
        PreferenceStore s(path);
        s.SetInt("level", 7);
        s.SetString("name", "kept");
        ASSERT_TRUE(s.Save());
    }
    // 1099511627776 is 2 to the power 40, a valid SQLite integer but too wide for a 32-bit int;
    // the other row is a blob, which no getter's type matches. The store above is closed by now,
    // so the next one meets both rows as it loads.
    RunSql(path, "INSERT INTO prefs VALUES ('money', 1099511627776);"
                 "INSERT INTO prefs VALUES ('blob', x'00ff');");
    LogCapture log;
    {
        PreferenceStore store(path);
        EXPECT_EQ(store.GetMode(), PreferenceStore::Mode::File);
        EXPECT_EQ(store.GetInt("level"), 7);
        EXPECT_EQ(store.GetString("name"), "kept");
        EXPECT_FALSE(store.HasKey("money"));
        EXPECT_FALSE(store.HasKey("blob"));
        // A key that read as missing can be set again, and the new value replaces the row the
        // store could not hold.
        store.SetInt("money", 30);
        EXPECT_TRUE(store.Save());
    }
    EXPECT_TRUE(AsideFiles(dir.Path()).empty());
    // One warning for each bad key, none for the file as a whole.
    EXPECT_EQ(log.Count(LogType::Warning), 2);
    EXPECT_TRUE(log.Contains("\"money\" holds 1099511627776"));
    EXPECT_TRUE(log.Contains("\"blob\" holds neither a number nor text"));
    PreferenceStore reopened(path);
    EXPECT_EQ(reopened.GetInt("money"), 30);
    EXPECT_EQ(reopened.GetInt("level"), 7);
}

// Each case puts something that is not a usable store where the file should be.
TEST(PreferenceStore, UnusableFileIsMovedAsideWithOneWarningAndAFreshStoreStarts) {
    const struct {
        const char* name;
        std::function<void(const std::string& path)> make;
    } cases[] = {
        {"not a database", [](const std::string& p) { WriteFile(p, "level=3\nmoney=90\n"); }},
        {"empty file", [](const std::string& p) { WriteFile(p, ""); }},
        {"a folder in its place (unreadable)",
         [](const std::string& p) {
             // The folder is not empty, so the check below can tell that it was moved with its
             // contents rather than replaced.
             fs::create_directory(p);
             WriteFile(p + "/inside", "x");
         }},
        {"another program's database", [](const std::string& p) { RunSql(p, "CREATE TABLE scores (n INTEGER);"); }},
        {"our table without our marks", [](const std::string& p) {
             // The columns fit and "level" is there, yet the file must not be taken for a store:
             // the loop below expects "level" to be missing after opening.
             RunSql(p, "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;"
                       "INSERT INTO prefs VALUES ('level', 4);");
         }},
        {"truncated",
         [](const std::string& p) {
             {
                 PreferenceStore s(p);
                 // 400 values of 40 characters are at least 16000 bytes, so the file spans several
                 // pages and half of it is still a good piece of a database.
                 for (int i = 0; i < 400; ++i) s.SetString("key" + std::to_string(i), std::string(40, 'v'));
                 ASSERT_TRUE(s.Save());
             }
             const auto size = fs::file_size(p);
             ASSERT_GT(size, 8192u);
             // Cuts inside a page: a file of 20480 bytes would keep 10340, and page sizes are
             // powers of two from 512 up. The start of the file stays intact, so it still looks
             // like a database at first sight.
             fs::resize_file(p, size / 2 + 100);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.Path("prefs.db");
        c.make(path);
        // Taken before the store opens, since afterwards a fresh file stands at `path`.
        const bool wasFolder = fs::is_directory(path);
        const std::string before = wasFolder ? "" : ReadFile(path);

        LogCapture log;
        {
            PreferenceStore store(path);
            EXPECT_EQ(store.GetMode(), PreferenceStore::Mode::File);
            EXPECT_FALSE(store.HasKey("level"));
            store.SetInt("level", 2);
            EXPECT_TRUE(store.Save());
        }
        const auto aside = AsideFiles(dir.Path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(log.Count(LogType::Warning), 1);
        // The warning is the only line of any kind, and it must name both the old path and the new
        // one so that a player can find the file.
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].text.find(path), std::string::npos) << log.Lines()[0].text;
        EXPECT_NE(log.Lines()[0].text.find(aside[0]), std::string::npos) << log.Lines()[0].text;
        // Nothing is overwritten: the old bytes are all there under the new name.
        if (wasFolder) {
            EXPECT_TRUE(fs::exists(aside[0] + "/inside"));
        } else {
            EXPECT_EQ(ReadFile(aside[0]), before);
        }
        // Drops the expected warning, so that the count below covers the reopening alone.
        log.Clear();
        PreferenceStore again(path);
        EXPECT_EQ(again.GetInt("level"), 2);
        EXPECT_EQ(log.Lines().size(), 0u) << "the fresh store opens quietly";
    }
}

TEST(PreferenceStore, FileLockedByAnotherProgramIsLeftAloneAndNothingIsSaved) {
    TempDir dir;
    const std::string path = dir.Path("prefs.db");
    {
        PreferenceStore s(path);
        s.SetInt("level", 6);
        ASSERT_TRUE(s.Save());
    }
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
    // An exclusive transaction keeps other connections from reading as well as writing, so the
    // store cannot even load the values. That is why Memory is expected here and not ReadOnly.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        LogCapture log;
        PreferenceStore store(path);
        EXPECT_EQ(store.GetMode(), PreferenceStore::Mode::Memory);
        EXPECT_EQ(log.Count(LogType::Warning), 1);
        EXPECT_TRUE(log.Contains(path));
        // This value must never reach the file. The store ends while the lock is still held, and
        // the last lines read 6 again.
        store.SetInt("level", 1);
        store.Save();
    }
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    EXPECT_TRUE(AsideFiles(dir.Path()).empty());
    PreferenceStore store(path);
    EXPECT_EQ(store.GetInt("level"), 6);
}

TEST(PreferenceStore, FileLockedAtTheStartIsTriedAgainAtEachSaveAndKeepsWhatItHeld) {
    TempDir dir;
    const std::string path = dir.Path("prefs.db");
    {
        PreferenceStore s(path);
        s.SetInt("level", 6);
        s.SetInt("LevelCount", 40);
        ASSERT_TRUE(s.Save());
    }
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    LogCapture log;
    // On the heap so that the store can outlive the lock and still be ended before the file is
    // read again.
    auto owned = std::make_unique<PreferenceStore>(path);
    PreferenceStore& store = *owned;
    EXPECT_FALSE(store.NotSavedReason().empty());
    EXPECT_FALSE(store.HasKey("level")) << "the run starts from defaults";
    store.SetInt("level", 2);
    store.SetInt("money", 30);
    EXPECT_FALSE(store.Save()) << "still held";
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(log.Count(LogType::Warning), 1) << "the lock is told once, not at every save";
    EXPECT_TRUE(store.HasUnsavedChanges());

    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    // The first save after the lock is gone joins both sides. The file had level 6 and LevelCount
    // 40, this run set level 2 and money 30, so the result is level 2, money 30 and LevelCount 40.
    EXPECT_TRUE(store.Save());
    EXPECT_EQ(store.GetMode(), PreferenceStore::Mode::File);
    EXPECT_TRUE(store.NotSavedReason().empty());
    EXPECT_EQ(store.GetInt("LevelCount"), 40) << "keys this run never set come from the file";
    // A second save on the now opened file must not make another copy; exactly one is expected
    // below.
    store.SetInt("money", 60);
    EXPECT_TRUE(store.Save());
    // The file as it was is kept beside the new one, since this run's values replaced its level.
    std::vector<std::string> kept;
    for (const auto& e : fs::directory_iterator(dir.Path())) {
        if (e.path().filename().string().find("prefs.db.before-") == 0) kept.push_back(e.path().string());
    }
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(log.Contains(kept[0]));
    {
        // The copy is a complete store of its own and still has the level this run replaced.
        // Reading is all that matters here, so its mode is not checked while `store` is alive in
        // the same folder.
        PreferenceStore before(kept[0]);
        EXPECT_EQ(before.GetInt("level"), 6);
    }
    // Must go first: a store opened while another holds the folder is read-only.
    owned.reset();
    PreferenceStore reread(path);
    EXPECT_EQ(reread.GetInt("level"), 2);
    EXPECT_EQ(reread.GetInt("money"), 60);
    EXPECT_EQ(reread.GetInt("LevelCount"), 40);
}

TEST(PreferenceStore, FolderThatTakesNoNewFileMakesAWritableFileReadOnlyWithOneWarning) {
    // Run as another user when root, whom no folder permission stops.
    TempDir dir;
    const std::string folder = dir.Path("data");
    const std::string path = folder + "/prefs.db";
    {
        PreferenceStore s(path);
        s.SetInt("level", 4);
        ASSERT_TRUE(s.Save());
    }
    const bool root = geteuid() == 0;
    const uid_t user = root ? 65534 : geteuid();  // nobody
    // The other user needs to pass through the temporary folder and to own the file, so that the
    // closed folder is the one thing in the way.
    if (root) {
        ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
        ASSERT_EQ(chown(path.c_str(), user, gid_t(-1)), 0);
    }
    // No new file can be made in the folder now, not even the journal SQLite puts beside the
    // database while it writes.
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    // A child process, because giving up root cannot be undone. It reports through exit codes, as
    // a failed assertion in it would not reach the parent's results. Leaving by _exit also skips
    // destructors, so the child does not remove the temporary folder the parent still uses.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Sets the real user id along with the others, which matters because access() below judges
        // by the real one.
        if (root && setresuid(user, user, user) != 0) _exit(10);
        if (access(path.c_str(), W_OK) != 0) _exit(11);  // the file itself stays writable
        LogCapture log;
        PreferenceStore store(path);
        if (store.GetMode() != PreferenceStore::Mode::ReadOnly) _exit(12);
        if (store.GetInt("level") != 4) _exit(13);
        if (store.NotSavedReason() != "The save folder is read-only.") _exit(14);
        // Every Save must return false, yet the five of them and the opening together may log one
        // warning.
        for (int i = 0; i < 5; ++i) {
            store.SetInt("level", 5 + i);
            if (store.Save()) _exit(15);
        }
        _exit(log.Count(LogType::Warning) == 1 ? 0 : 16);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Done before the assertions, so that the folder can be written and removed again even when
    // one of them ends the test.
    chmod(folder.c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no other user, 11: file not writable, 12: not read-only, 13: values "
                                         "not read, 14: reason, 15: a save said it wrote, 16: not one warning";
    PreferenceStore store(path);
    EXPECT_EQ(store.GetInt("level"), 4);
}

TEST(PreferenceStore, SecondCopyOfTheGameReadsButNeverWritesTheFirstsFile) {
    TempDir dir;
    const std::string path = dir.Path("prefs.db");
    // On the heap so that it can be ended below, before the last store opens.
    auto first = std::make_unique<PreferenceStore>(path);
    first->SetInt("level", 5);
    ASSERT_TRUE(first->Save());
    {
        LogCapture log;
        PreferenceStore second(path);
        EXPECT_EQ(second.GetMode(), PreferenceStore::Mode::ReadOnly);
        EXPECT_EQ(second.GetInt("level"), 5);
        EXPECT_EQ(log.Count(LogType::Warning), 1);
        EXPECT_TRUE(log.Contains("another running copy"));
        // 99 and 1000 stay in the second store's memory. The final checks find 6, and no "money"
        // at all.
        second.SetInt("level", 99);
        second.SetInt("money", 1000);
        EXPECT_FALSE(second.Save());
    }
    // The first copy must still be able to write after a second one has come and gone.
    first->SetInt("level", 6);
    EXPECT_TRUE(first->Save());
    first.reset();
    EXPECT_TRUE(AsideFiles(dir.Path()).empty());
    PreferenceStore store(path);
    EXPECT_EQ(store.GetMode(), PreferenceStore::Mode::File) << "the folder is free once the first copy ends";
    EXPECT_EQ(store.GetInt("level"), 6);
    EXPECT_FALSE(store.HasKey("money"));
}

TEST(PreferenceStore, FolderThatCannotBeMadeGivesAMemoryStore) {
    TempDir dir;
    WriteFile(dir.Path("file"), "x");
    // Below a file, and a name longer than a file system allows (the calls on it fail rather than
    // answer "no").
    const std::string folders[] = {dir.Path("file/sub"), dir.Path(std::string(256, 'd'))};
    for (const std::string& folder : folders) {
        LogCapture log;
        PreferenceStore store(folder + "/prefs.db");
        EXPECT_EQ(store.GetMode(), PreferenceStore::Mode::Memory) << folder;
        EXPECT_EQ(log.Count(LogType::Warning), 1) << folder;
        EXPECT_FALSE(store.NotSavedReason().empty()) << folder;
        // Without a file the store still serves the running game.
        store.SetInt("level", 3);
        EXPECT_EQ(store.GetInt("level"), 3);
    }
    // The file standing where a folder was wanted is neither moved aside nor changed.
    EXPECT_EQ(ReadFile(dir.Path("file")), "x");
}

namespace {

// Shared by WriteState and IsWholeState, which must agree on it. A state has 130 keys, or 131 when
// `n` is odd, so one save touches many rows.
constexpr int kKeysPerSave = 64;

// One saved state: every key derives from `n`, so a mix of two saves is visible.
void WriteState(PreferenceStore& s, int n) {
    // For n = 5, "i3" is 8, "s2" is "value 5..", "f" is 2.5 and "odd" is 5. Save 6 changes each of
    // these and removes "odd", so a row left over from the save before gives itself away.
    s.SetInt("n", n);
    for (int k = 0; k < kKeysPerSave; ++k) {
        s.SetInt("i" + std::to_string(k), n + k);
        s.SetString("s" + std::to_string(k), "value " + std::to_string(n) + std::string(size_t(k), '.'));
    }
    s.SetFloat("f", float(n) * 0.5f);
    // Makes saves add and delete a row in turn, so that a half-done insertion or deletion shows as
    // well as a half-done update.
    if (n % 2) {
        s.SetInt("odd", n);
    } else {
        s.DeleteKey("odd");
    }
}

::testing::AssertionResult IsWholeState(const PreferenceStore& s) {
    // Saves count from 1, so -1 or 0 means that no state was ever stored.
    const int n = s.GetInt("n", -1);
    if (n < 1) return ::testing::AssertionFailure() << "no saved state (n = " << n << ")";
    for (int k = 0; k < kKeysPerSave; ++k) {
        if (s.GetInt("i" + std::to_string(k), -1) != n + k ||
            s.GetString("s" + std::to_string(k)) != "value " + std::to_string(n) + std::string(size_t(k), '.')) {
            return ::testing::AssertionFailure() << "key " << k << " does not belong to save " << n;
        }
    }
    // Exact comparison works because halving a small whole number loses nothing in a float.
    if (s.GetFloat("f", -1) != float(n) * 0.5f) return ::testing::AssertionFailure() << "f is not from save " << n;
    // The key must be there exactly when `n` is odd, and then hold `n` itself.
    if (s.HasKey("odd") != (n % 2 == 1) || (n % 2 && s.GetInt("odd") != n)) {
        return ::testing::AssertionFailure() << "odd is not from save " << n;
    }
    return ::testing::AssertionSuccess();
}

// The child: continues from the file's state and saves a new whole state in a loop until killed.
[[noreturn]] void SaveForever(const std::string& path, int readyFd) {
    PreferenceStore s(path);
    // Starts at 0 on a new file and otherwise goes on from the last state, so `n` grows across
    // children and the parent can notice a lost save.
    int n = s.GetInt("n", 0);
    bool told = false;
    for (;;) {
        WriteState(s, ++n);
        // An exit code here shows up in the parent as a child that ended on its own instead of by
        // the signal.
        if (!s.Save()) _exit(3);
        if (!told) {
            // Sent after a Save has returned, so the byte promises the parent one whole state in
            // the file. A failed write is tried again on the next round.
            told = write(readyFd, "r", 1) == 1;
        }
    }
}

}  // namespace

TEST(PreferenceStore, KillAtAnyMomentLeavesTheStateOfOneSaveOrTheNext) {
    TempDir dir;
    const std::string path = dir.Path("prefs.db");
    // A new seed each run varies the kill moments; the trace prints it with a failure so that the
    // delays can be drawn again.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delayUs(0, 15000);
    // Slow machines stop early instead of running all 40 rounds; at least 10 are required at the
    // end.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);

    int lastSeen = 0;
    int kills = 0;
    int midSave = 0;  // kills that left a journal: the save they cut short was rolled back
    for (; kills < 40 && std::chrono::steady_clock::now() < deadline; ++kills) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(ready[0]);
            SaveForever(path, ready[1]);
        }
        // The parent's copy of the write end must be closed before reading. Otherwise the read
        // would wait for good if the child died without sending its byte.
        close(ready[1]);
        char byte = 0;
        const bool started = read(ready[0], &byte, 1) == 1;  // the child has saved once
        close(ready[0]);
        // Up to 15 ms of further saves, so that the kill lands at a different point of the loop
        // each round.
        if (started) usleep(useconds_t(delayUs(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        // The child has to be gone, and its locks with it, before the store below opens the file.
        // Waiting ahead of the assertions also leaves no process behind if one fails.
        waitpid(pid, &status, 0);
        ASSERT_TRUE(started) << "the child stopped before its first save";
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own with " << WEXITSTATUS(status);
        // Must be looked up before the store opens, because SQLite rolls a leftover journal back
        // and removes it on the next access.
        midSave += fs::exists(path + "-journal");

        LogCapture log;
        PreferenceStore store(path);
        ASSERT_EQ(store.GetMode(), PreferenceStore::Mode::File);
        ASSERT_TRUE(IsWholeState(store)) << "after kill " << kills;
        const int n = store.GetInt("n");
        ASSERT_GE(n, lastSeen) << "a finished save was lost";
        lastSeen = n;
        // Recovering from a cut-short save is routine and must not be logged.
        ASSERT_EQ(log.Lines().size(), 0u) << log.Lines()[0].text;
    }
    RecordProperty("kills", kills);
    // Goes into the test report and is not checked, since how many kills fall within a save
    // depends on timing.
    RecordProperty("killsDuringASave", midSave);
    EXPECT_GE(kills, 10);
    // Each round waits for one finished save, which raises `n` by at least 1, so 40 kills leave it
    // at 40 or more.
    EXPECT_GE(lastSeen, kills) << "each child saves at least once";
    EXPECT_TRUE(AsideFiles(dir.Path()).empty());
}

TEST(Preferences, WorldStoreLivesInItsDataFolderAndIsSavedWhenTheWorldEnds) {
    TempDir dir;
    engine::WorldOptions options;
    options.dataDir = dir.Path("data");
    {
        TestWorld tw(options);
        auto& prefs = tw.World().Get<engine::Preferences>();
        EXPECT_EQ(prefs.Path(), dir.Path("data/prefs.db"));
        // No Save follows: the end of the block destroys the world, and that alone must write the
        // value the next store reads.
        prefs.SetInt("LevelCount", 4);
    }
    PreferenceStore store(dir.Path("data/prefs.db"));
    EXPECT_EQ(store.GetInt("LevelCount"), 4);

    // A world given no options, and so no data folder here, keeps its preferences in memory.
    TestWorld memory;
    EXPECT_EQ(memory.World().Get<engine::Preferences>().GetMode(), PreferenceStore::Mode::Memory);
}
