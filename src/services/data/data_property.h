#pragma once
// A record's property table: each persisted property's name, value type, getter and setter, in
// the order the record declares them. The data service walks it to load and save the record
// without knowing its fields.

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace Services::DataService {

enum class PropertyType { Bool, Int, Float, Text };

using PropertyValue = std::variant<bool, int32_t, float, std::string>;

template <class T>
struct DataProperty {
    std::string name;  // also the preference key
    PropertyType type;
    std::function<PropertyValue(const T&)> get;
    std::function<void(T&, const PropertyValue&)> set;
};

/// A table entry for a property of value type V (bool, 32-bit int, float or std::string).
template <class T, class V, class Get, class Set>
DataProperty<T> Property(std::string name, Get getter, Set setter) {
    static_assert(std::is_same_v<V, bool> || std::is_same_v<V, int32_t> || std::is_same_v<V, float> ||
                      std::is_same_v<V, std::string>,
                  "a persisted property is a bool, a 32-bit integer, a float or text");
    PropertyType type = std::is_same_v<V, bool>      ? PropertyType::Bool
                        : std::is_same_v<V, int32_t> ? PropertyType::Int
                        : std::is_same_v<V, float>   ? PropertyType::Float
                                                     : PropertyType::Text;
    return DataProperty<T>{std::move(name), type,
                           [getter](const T& record) { return PropertyValue(V(getter(record))); },
                           [setter](T& record, const PropertyValue& v) { setter(record, std::get<V>(v)); }};
}

}  // namespace Services::DataService
