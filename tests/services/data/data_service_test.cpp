#include "services/data/data_service.h"

#include <gtest/gtest.h>

#include "engine/prefs/preferences.h"
#include "services/data/progress.h"

using engine::PreferenceStore;
using Infrastructure::Progress;
using Services::DataService::DataService;

namespace {

// The store's keys and values, as "key=value" lines in key order.
std::string Dump(const PreferenceStore& s, std::initializer_list<const char*> keys) {
    std::string out;
    for (const char* k : keys) {
        if (!s.HasKey(k)) continue;
        auto v = *s.Get(k);
        out += std::string(k) + "=";
        if (auto* i = std::get_if<int32_t>(&v)) out += std::to_string(*i);
        if (auto* f = std::get_if<float>(&v)) out += std::to_string(*f) + "f";
        if (auto* t = std::get_if<std::string>(&v)) out += "'" + *t + "'";
        out += " ";
    }
    return out;
}

std::string DumpProgress(const PreferenceStore& s) { return Dump(s, {"level", "money", "isSound", "isHaptic"}); }

}  // namespace

TEST(DataService, LoadsWhatTheStoreHoldsAndWritesBackOnlyTheSwitchesItLoaded) {
    const struct {
        const char* name;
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

TEST(DataService, SwitchesWriteAtOnceWhileLevelAndMoneyWaitForSave) {
    PreferenceStore store;
    DataService<Progress> service(store);
    Progress& p = service.Data();
    p.isSound(false);
    EXPECT_EQ(DumpProgress(store), "isSound=0 ");
    p.level(2);
    p.money(30);
    EXPECT_EQ(DumpProgress(store), "isSound=0 ");
    service.Save();
    EXPECT_EQ(DumpProgress(store), "level=2 money=30 isSound=0 isHaptic=1 ");

    p.level(3);
    service.Save("Level");    // names are case-sensitive
    service.Save("nothing");  // no such property
    EXPECT_EQ(store.GetInt("level"), 2);
    service.Save("level");
    EXPECT_EQ(store.GetInt("level"), 3);

    p.money(999);
    service.Reset();
    EXPECT_EQ(p.money(), 999) << "a reset keeps the record";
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
    void Init(Services::DataService::DataSaver) override {}
    void Reset() override { ++resets; }
    static const std::vector<Services::DataService::DataProperty<Settings>>& Properties() {
        using Services::DataService::Property;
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
        service.Data().volume = 0.75f;
        service.Data().name = "Fist";
        service.Data().flag = true;
        service.Data().count = -4;
        service.Save();
        service.Reset();
        EXPECT_EQ(service.Data().resets, 1);
    }
    EXPECT_EQ(Dump(store, {"volume", "name", "flag", "count"}), "volume=0.750000f name='Fist' flag=1 count=-4 ");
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
    p.isHaptic(false);
    EXPECT_FALSE(p.isHaptic());
}
