#pragma once
// The service owning a persisted record of type T.

#include <memory>
#include <string>

#include "services/i_service.h"

namespace Services::DataService {

template <class T>
class IDataService : public Infrastructure::IService {
public:
    /// The record.
    virtual T& Data() = 0;
    /// Replaces the record.
    virtual void Data(std::unique_ptr<T> data) = 0;
    /// Reads every property that has a stored key into the record.
    virtual void Load() = 0;
    /// Writes every property to the store.
    virtual void Save() = 0;
    /// Writes the one property named `propertyName` (exact match); an unknown name writes nothing.
    virtual void Save(const std::string& propertyName) = 0;
    /// Runs the record's reset step.
    virtual void Reset() = 0;
};

}  // namespace Services::DataService
