/*
 * Defines the switch setters, the saturating money sum and the property table through which the
 * data service loads and saves the record.
 */
#include "services/data/progress.h"

#include <algorithm>
#include <cstdint>

#include <fmt/format.h>

namespace Infrastructure {

using Services::DataService::DataProperty;
using Services::DataService::Property;

void Progress::isSound(bool value) {
    // Set before the save, since the data service reads the value back through the table's getter.
    issound = value;
    saver.SaveProperty("isSound");
}

void Progress::isHaptic(bool value) {
    ishaptic = value;
    saver.SaveProperty("isHaptic");
}

int32_t Progress::AddMoney(int32_t money, int32_t reward) {
    // Summed in 64 bits so that the clamp sees the true total: 2147483600 + 100 gives 2147483700,
    // returned as 2147483647.
    const int64_t sum = int64_t(money) + int64_t(reward);
    return int32_t(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

const std::vector<DataProperty<Progress>>& Progress::Properties() {
    // Loading uses these setters too, so a stored switch is written back as it loads. A stored
    // level of 0 fails the check and the record keeps its own.
    static const std::vector<DataProperty<Progress>> table = {
        Property<Progress, int32_t>(
            "level", [](const Progress& p) { return p.level(); }, [](Progress& p, int32_t v) { p.level(v); },
            [](int32_t v) { return v >= 1 && v <= kMaxLevel; }, fmt::format("a level number from 1 to {}", kMaxLevel)),
        Property<Progress, int32_t>("money", [](const Progress& p) { return p.money(); },
                                    [](Progress& p, int32_t v) { p.money(v); }),
        Property<Progress, bool>("isSound", [](const Progress& p) { return p.isSound(); },
                                 [](Progress& p, bool v) { p.isSound(v); }),
        Property<Progress, bool>("isHaptic", [](const Progress& p) { return p.isHaptic(); },
                                 [](Progress& p, bool v) { p.isHaptic(v); }),
    };
    return table;
}

}  // namespace Infrastructure
