#pragma once
// The callbacks a record uses to ask its data service to write one property, or all of them.

#include <functional>
#include <string>
#include <utility>

namespace Services::DataService {

class DataSaver {
public:
    using StringDelegate = std::function<void(const std::string&)>;
    using VoidDelegate = std::function<void()>;

    /// Both callbacks empty: saving does nothing.
    DataSaver() = default;
    DataSaver(StringDelegate propertySaver, VoidDelegate allSaver)
        : propertySaver(std::move(propertySaver)), allSaver(std::move(allSaver)) {}

    /// Writes the property named `propertyName`, when a property saver is set.
    void SaveProperty(const std::string& propertyName) const {
        if (propertySaver) propertySaver(propertyName);
    }
    /// Writes every property, when an all-saver is set.
    void Save() const {
        if (allSaver) allSaver();
    }

private:
    StringDelegate propertySaver;
    VoidDelegate allSaver;
};

}  // namespace Services::DataService
