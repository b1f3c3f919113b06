/*
 * Checks how a data service moves a record's properties between memory and a preference store.
 * Building the service loads the stored values into the record, Save writes the table of
 * properties or a single named one, and the progress record's switches write themselves through
 * the saver they were given. Level and money stay in memory until a save. A second record type
 * with its own table shows that the service depends on the table and not on the progress record.
 */
#include "services/data/data_service.h"

#include <gtest/gtest.h>

#include <climits>
#include <type_traits>
#include <variant>

#include "engine/core/log.h"
#include "engine/prefs/preferences.h"
#include "services/data/progress.h"

using engine::PreferenceStore;
using Infrastructure::Progress;
using Services::DataService::DataService;

namespace {

// The store's keys and values, as "key=value" lines in key order.
std::string Dump(const PreferenceStore& s, std::initializer_list<const char*> keys) {
    // The text form shows the stored type as well as the value: floats end in "f", strings are
    // quoted and integers are bare. An entry of the wrong type therefore fails the comparison even
    // when its number is right.
    std::string out;
    for (const char* k : keys) {
        // Missing keys are skipped instead of shown with a default, so a test can tell "never
        // written" from "written as 0".
        if (!s.HasKey(k)) continue;
        auto v = *s.Get(k);
        out += std::string(k) + "=";
        // The variant holds one alternative at a time, so one of these three lines adds the value.
        if (auto* i = std::get_if<int32_t>(&v)) out += std::to_string(*i);
        if (auto* f = std::get_if<float>(&v)) out += std::to_string(*f) + "f";
        if (auto* t = std::get_if<std::string>(&v)) out += "'" + *t + "'";
        out += " ";
    }
    return out;
}

// The keys are given in the record's table order, and a key outside this list does not show up in
// the result.
std::string DumpProgress(const PreferenceStore& s) { return Dump(s, {"level", "money", "isSound", "isHaptic"}); }

}  // namespace

// Each row fills a fresh store and then checks both the loaded record and what loading left in the
// store. The switch stored as 7 loads as true and is written back as 1, while a first start leaves
// the store empty.
TEST(DataService, LoadsWhatTheStoreHoldsAndWritesBackOnlyTheSwitchesItLoaded) {
    const struct {
        const char* name;
        // Fills the store before the service is built, since building it does the loading.
        std::function<void(PreferenceStore&)> stored;
        int level, money;
        bool sound, haptic;
        const char* storeAfterLoad;
    } cases[] = {
        {"first start", [](PreferenceStore&) {}, 1, 0, true, true, ""},
        {"sound off only", [](PreferenceStore& s) { s.SetInt("isSound", 0); }, 1, 0, false, true, "isSound=0 "},
        {"a switch stored as 7", [](PreferenceStore& s) { s.SetInt("isHaptic", 7); }, 1, 0, true, true,
         "isHaptic=1 "},
        {"everything", [](PreferenceStore& s) {
             s.SetInt("level", 12);
             s.SetInt("money", 330);
             s.SetInt("isSound", 1);
             s.SetInt("isHaptic", 0);
         }, 12, 330, true, false, "level=12 money=330 isSound=1 isHaptic=0 "},
        {"other keys are not the record's", [](PreferenceStore& s) {
             // Keys are case-sensitive, so "Level" = 40 must not reach "level", which keeps its
             // default of 1.
             s.SetInt("Level", 40);
             s.SetInt("LevelCount", 3);
         }, 1, 0, true, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PreferenceStore store;
        c.stored(store);
        DataService<Progress> service(store);
        const Progress& p = service.Data();
        EXPECT_EQ(p.level(), c.level);
        EXPECT_EQ(p.money(), c.money);
        EXPECT_EQ(p.isSound(), c.sound);
        EXPECT_EQ(p.isHaptic(), c.haptic);
        EXPECT_EQ(DumpProgress(store), c.storeAfterLoad);
    }
}

// Rows cover numbers out of range, such as level 0 or one above the maximum, and values of the
// wrong type. A decimal number is refused even when it is whole, as 3.0 for the level is.
TEST(DataService, AStoredValueTheRecordCannotTakeCountsAsMissingWithOneWarning) {
    const struct {
        const char* key;
        engine::PrefValue stored;
        const char* shown;  // how the warning names the value
    } cases[] = {
        {"level", int32_t(0), "0"},
        {"level", int32_t(-7), "-7"},
        {"level", std::string("five"), "'five' (text)"},
        {"level", 3.0f, "3.0 (a decimal number)"},
        {"level", int32_t(Progress::kMaxLevel + 1), "1000000000"},
        {"money", 2.5f, "2.5 (a decimal number)"},
        {"money", std::string("lots"), "'lots' (text)"},
        {"isSound", std::string("off"), "'off' (text)"},
        {"isSound", 0.0f, "0.0 (a decimal number)"},
        {"isHaptic", std::string("no"), "'no' (text)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.shown);
        PreferenceStore store;
        // The setter is picked by the type the variant holds, so the store gets a true integer,
        // float or string entry.
        std::visit([&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            // The choice has to be made at compile time: the lambda is built once per type, and a
            // plain if would also have to compile SetInt with a string.
            if constexpr (std::is_same_v<V, int32_t>) store.SetInt(c.key, v);
            else if constexpr (std::is_same_v<V, float>) store.SetFloat(c.key, v);
            else store.SetString(c.key, v);
        }, c.stored);
        // Opened after the store is filled and before the service is built, so it catches what
        // loading logs.
        engine::LogCapture log;
        DataService<Progress> service(store);
        // The record keeps its own value: level 1, no money, both switches on.
        const Progress& p = service.Data();
        EXPECT_EQ(p.level(), 1);
        EXPECT_EQ(p.money(), 0);
        EXPECT_TRUE(p.isSound());
        EXPECT_TRUE(p.isHaptic());
        // Checked with ASSERT because the message below reads the first log line, which must
        // exist.
        ASSERT_EQ(log.Count(engine::LogType::Warning), 1);
        EXPECT_TRUE(log.Contains(std::string("\"") + c.key + "\" holds " + c.shown)) << log.Lines()[0].text;
        // The bad value stays stored until the next save replaces it.
        EXPECT_EQ(store.Get(c.key), c.stored);
    }
    // Values the record can take load without a word.
    PreferenceStore store;
    // The largest level is itself allowed, one below the refused value in the table above. Money
    // may be negative, so -40 loads unchanged.
    store.SetInt("level", Progress::kMaxLevel);
    store.SetInt("money", -40);
    engine::LogCapture log;
    DataService<Progress> service(store);
    EXPECT_EQ(service.Data().level(), Progress::kMaxLevel);
    EXPECT_EQ(service.Data().money(), -40);
    EXPECT_EQ(log.Count(engine::LogType::Warning), 0);
}

// Sums beyond the 32-bit range stop at its ends instead of wrapping. With INT32_MAX - 10 and a
// reward of 30 the true sum is 20 too large, so the result is INT32_MAX; INT32_MIN with -30 stays
// at INT32_MIN.
TEST(Progress, MoneySaturatesAtTheLargestStorableSum) {
    const struct { int32_t money, reward, sum; } cases[] = {
        {0, 30, 30},
        {INT32_MAX - 30, 30, INT32_MAX},
        {INT32_MAX, 30, INT32_MAX},
        {INT32_MAX - 10, 30, INT32_MAX},
        {-50, 30, -20},
        {INT32_MIN, -30, INT32_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(Progress::AddMoney(c.money, c.reward), c.sum) << c.money << " + " << c.reward;
}

TEST(DataService, SwitchesWriteAtOnceWhileLevelAndMoneyWaitForSave) {
    PreferenceStore store;
    DataService<Progress> service(store);
    // A reference to the service's own record, so changes made through it are what Save writes.
    Progress& p = service.Data();
    p.isSound(false);
    EXPECT_EQ(DumpProgress(store), "isSound=0 ");
    p.level(2);
    p.money(30);
    EXPECT_EQ(DumpProgress(store), "isSound=0 ");
    service.Save();
    // A full save writes the whole table, including isHaptic, which nobody changed and which was
    // not in the store before.
    EXPECT_EQ(DumpProgress(store), "level=2 money=30 isSound=0 isHaptic=1 ");

    p.level(3);
    service.Save("Level");    // names are case-sensitive
    service.Save("nothing");  // no such property
    // Neither unknown name may fall back to saving everything, so the store still holds the level
    // from the earlier save.
    EXPECT_EQ(store.GetInt("level"), 2);
    service.Save("level");
    EXPECT_EQ(store.GetInt("level"), 3);

    p.money(999);
    service.Reset();
    EXPECT_EQ(p.money(), 999) << "a reset keeps the record";
    // The unsaved 999 must not be written by the reset, so the store keeps the 30 saved earlier.
    EXPECT_EQ(store.GetInt("money"), 30) << "and leaves the store alone";
}

namespace {

// A record with every kind of property, to show the service knows only the table.
class Settings : public Services::DataService::IData {
public:
    float volume = 0.5f;
    std::string name = "player";
    bool flag = false;
    int32_t count = 0;
    int resets = 0;
    // The saver is ignored, so nothing in this record writes itself and a value reaches the store
    // through the service's Save alone.
    void Init(Services::DataService::DataSaver) override {}
    // Counts the calls, so a test can see that the service passes its own Reset on to the record.
    void Reset() override { ++resets; }
    static const std::vector<Services::DataService::DataProperty<Settings>>& Properties() {
        using Services::DataService::Property;
        // Built on the first call and kept for the whole run, so the returned reference stays
        // valid. The row order is the order in which the service walks the properties.
        static const std::vector<Services::DataService::DataProperty<Settings>> table = {
            Property<Settings, float>("volume", [](const Settings& s) { return s.volume; },
                                      [](Settings& s, float v) { s.volume = v; }),
            Property<Settings, std::string>("name", [](const Settings& s) { return s.name; },
                                            [](Settings& s, std::string v) { s.name = std::move(v); }),
            Property<Settings, bool>("flag", [](const Settings& s) { return s.flag; },
                                     [](Settings& s, bool v) { s.flag = v; }),
            Property<Settings, int32_t>("count", [](const Settings& s) { return s.count; },
                                        [](Settings& s, int32_t v) { s.count = v; }),
        };
        return table;
    }
};

}  // namespace

TEST(DataService, WalksAnyRecordsTableInOrderWithEachTypesStorageForm) {
    PreferenceStore store;
    {
        DataService<Settings> service(store);
        // Every value differs from the record's default, so a property that was not saved or
        // loaded cannot pass by chance.
        service.Data().volume = 0.75f;
        service.Data().name = "Fist";
        service.Data().flag = true;
        service.Data().count = -4;
        service.Save();
        service.Reset();
        EXPECT_EQ(service.Data().resets, 1);
    }
    // The bool is stored as the integer 1, as the missing quotes and "f" show. 0.75 is exact in
    // binary, so its text and the exact comparison after reloading are both reliable.
    EXPECT_EQ(Dump(store, {"volume", "name", "flag", "count"}), "volume=0.750000f name='Fist' flag=1 count=-4 ");
    // A new service with a new record, so the values below can only have come from the store.
    DataService<Settings> reloaded(store);
    EXPECT_EQ(reloaded.Data().volume, 0.75f);
    EXPECT_EQ(reloaded.Data().name, "Fist");
    EXPECT_TRUE(reloaded.Data().flag);
    EXPECT_EQ(reloaded.Data().count, -4);
}

TEST(Progress, DeclaresItsFourPropertiesInOrder) {
    std::vector<std::string> names;
    for (const auto& p : Progress::Properties()) names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"level", "money", "isSound", "isHaptic"}));
    // Without a saver (before Init) a switch changes only the record.
    Progress p;
    // With no saver set, the setter must skip the write and still change the value.
    p.isHaptic(false);
    EXPECT_FALSE(p.isHaptic());
}
