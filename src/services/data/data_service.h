#pragma once
// The generic data service: owns one record, loads it from the preference store when created and
// writes it back property by property, each under its own name. Writes go to the store's memory;
// the store reaches the disk when something flushes it (the level counters do at every level
// load, and the world does when it ends).

#include <memory>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/prefs/preferences.h"
#include "engine/scene/world.h"
#include "services/data/data_property.h"
#include "services/data/data_saver.h"
#include "services/data/i_data_service.h"

namespace Services::DataService {

/// T derives from IData, can be made without arguments and lists its persisted properties in
/// `static const std::vector<DataProperty<T>>& Properties()`.
template <class T>
class DataService : public IDataService<T> {
public:
    /// Creates the record, hands it a saver and loads it from `store`, which must outlive the service.
    explicit DataService(engine::PreferenceStore& store) : store_(store) {
        data_ = std::make_unique<T>();
        DataSaver saver([this](const std::string& name) { Save(name); }, [this] { Save(); });
        data_->Init(saver);
        Load();
    }
    /// Uses the world's preference store.
    explicit DataService(engine::World& world) : DataService(world.Get<engine::Preferences>()) {}
    DataService(const DataService&) = delete;
    DataService& operator=(const DataService&) = delete;

    T& Data() override { return *data_; }
    void Data(std::unique_ptr<T> data) override { data_ = std::move(data); }

    // A stored value the record cannot take (another form than the property's, or one its
    // record rules out, like a level below 1) counts as missing: the record keeps its own value
    // and one warning names the key and the value. The file is left as it is until the next save.
    void Load() override {
        for (const DataProperty<T>& p : T::Properties()) {
            const std::optional<engine::PrefValue> stored = store_.Get(p.name);
            if (!stored) continue;  // the record keeps its own value
            const std::optional<PropertyValue> value = FromStored(p.type, *stored);
            if (!value || (p.accepts && !p.accepts(*value))) {
                engine::Log::Warning("{}: \"{}\" holds {}, not {}; using {}", StoreName(), p.name, Describe(*stored),
                                     p.expected, Describe(p.get(*data_)));
                continue;
            }
            p.set(*data_, *value);
        }
    }

    // Both saves also flush the store, so that a win or a switch survives a crash that follows.
    void Save() override {
        for (const DataProperty<T>& p : T::Properties()) Write(p);
        store_.Save();
    }

    void Save(const std::string& propertyName) override {
        for (const DataProperty<T>& p : T::Properties()) {
            if (p.name == propertyName) {
                Write(p);
                store_.Save();
                return;
            }
        }
    }

    void Reset() override { data_->Reset(); }

private:
    static bool ToBool(int value) { return value != 0; }

    // The stored value in the form the property's type selects; nothing when it has another form.
    // A float property also takes a whole number; nothing else converts.
    static std::optional<PropertyValue> FromStored(PropertyType type, const engine::PrefValue& v) {
        const int32_t* i = std::get_if<int32_t>(&v);
        switch (type) {
            case PropertyType::Bool:
                if (i) return PropertyValue(ToBool(*i));
                break;
            case PropertyType::Int:
                if (i) return PropertyValue(*i);
                break;
            case PropertyType::Float:
                if (i) return PropertyValue(float(*i));
                if (const float* f = std::get_if<float>(&v)) return PropertyValue(*f);
                break;
            case PropertyType::Text:
                if (const std::string* s = std::get_if<std::string>(&v)) return PropertyValue(*s);
                break;
        }
        return std::nullopt;
    }

    static std::string Describe(const engine::PrefValue& v) {
        if (const int32_t* i = std::get_if<int32_t>(&v)) return fmt::format("{}", *i);
        if (const float* f = std::get_if<float>(&v)) return fmt::format("{:#} (a decimal number)", *f);
        std::string text = std::get<std::string>(v);
        if (text.size() > 40) text = text.substr(0, 40) + "...";
        return fmt::format("'{}' (text)", text);
    }

    static std::string Describe(const PropertyValue& v) {
        if (const bool* b = std::get_if<bool>(&v)) return *b ? "on" : "off";
        if (const int32_t* i = std::get_if<int32_t>(&v)) return fmt::format("{}", *i);
        if (const float* f = std::get_if<float>(&v)) return fmt::format("{}", *f);
        return fmt::format("'{}'", std::get<std::string>(v));
    }

    std::string StoreName() const { return store_.Path().empty() ? std::string("preferences") : store_.Path(); }
    static int FromBool(bool value) { return value ? 1 : 0; }

    void Write(const DataProperty<T>& p) {
        const PropertyValue v = p.get(*data_);
        switch (p.type) {
            case PropertyType::Bool: store_.SetInt(p.name, FromBool(std::get<bool>(v))); break;
            case PropertyType::Int: store_.SetInt(p.name, std::get<int32_t>(v)); break;
            case PropertyType::Float: store_.SetFloat(p.name, std::get<float>(v)); break;
            case PropertyType::Text: store_.SetString(p.name, std::get<std::string>(v)); break;
        }
    }

    engine::PreferenceStore& store_;
    std::unique_ptr<T> data_;
};

}  // namespace Services::DataService
