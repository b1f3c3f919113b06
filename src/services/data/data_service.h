#pragma once
// The generic data service: owns one record, loads it from the preference store when created and
// writes it back property by property, each under its own name. Writes go to the store's memory;
// the store reaches the disk when something flushes it (the level counters do at every level
// load, and the world does when it ends).

#include <memory>
#include <string>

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

    void Load() override {
        for (const DataProperty<T>& p : T::Properties()) {
            if (!store_.HasKey(p.name)) continue;  // the record keeps its own value
            switch (p.type) {
                case PropertyType::Bool: p.set(*data_, ToBool(store_.GetInt(p.name))); break;
                case PropertyType::Int: p.set(*data_, store_.GetInt(p.name)); break;
                case PropertyType::Float: p.set(*data_, store_.GetFloat(p.name)); break;
                case PropertyType::Text: p.set(*data_, store_.GetString(p.name)); break;
            }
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
