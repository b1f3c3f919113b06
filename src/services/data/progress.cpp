#include "services/data/progress.h"

namespace Infrastructure {

using Services::DataService::DataProperty;
using Services::DataService::Property;

void Progress::isSound(bool value) {
    issound = value;
    saver.SaveProperty("isSound");
}

void Progress::isHaptic(bool value) {
    ishaptic = value;
    saver.SaveProperty("isHaptic");
}

const std::vector<DataProperty<Progress>>& Progress::Properties() {
    static const std::vector<DataProperty<Progress>> table = {
        Property<Progress, int32_t>("level", [](const Progress& p) { return p.level(); },
                                    [](Progress& p, int32_t v) { p.level(v); }),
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
