#pragma once
// A record a data service owns and persists.

#include "services/data/data_saver.h"

namespace Services::DataService {

class IData {
public:
    virtual ~IData() = default;
    /// Hands the record the saver its setters may call.
    virtual void Init(DataSaver saver) = 0;
    /// Called at each reset of the game flow.
    virtual void Reset() = 0;
};

}  // namespace Services::DataService
