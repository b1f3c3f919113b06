#pragma once
// The player's progress: the level to play next, the money, and the sound and vibration switches.
// The property names are also the preference keys.

#include <cstdint>
#include <vector>

#include "services/data/data_property.h"
#include "services/data/i_data.h"

namespace Infrastructure {

class Progress : public Services::DataService::IData {
public:
    /// The highest level number: winning it keeps it, so that the number never overflows.
    static constexpr int32_t kMaxLevel = 999'999'999;
    /// The money a win adds, saturating at the largest storable sum.
    static int32_t AddMoney(int32_t money, int32_t reward);

    /// The level number to play next, counted from 1. Written only by the next Save.
    int32_t level() const { return level_; }
    void level(int32_t value) { level_ = value; }
    /// Money earned. Written only by the next Save.
    int32_t money() const { return money_; }
    void money(int32_t value) { money_ = value; }
    /// Sound effects on. Setting it writes its key at once.
    bool isSound() const { return issound; }
    void isSound(bool value);
    /// Vibration on. Setting it writes its key at once.
    bool isHaptic() const { return ishaptic; }
    void isHaptic(bool value);

    void Init(Services::DataService::DataSaver saver) override { this->saver = std::move(saver); }
    /// Keeps every value: nothing of the progress is reset between levels.
    void Reset() override {}

    /// level, money, isSound, isHaptic, in this order.
    static const std::vector<Services::DataService::DataProperty<Progress>>& Properties();

private:
    Services::DataService::DataSaver saver;
    bool issound = true;
    bool ishaptic = true;
    int32_t level_ = 1;
    int32_t money_ = 0;
};

}  // namespace Infrastructure
