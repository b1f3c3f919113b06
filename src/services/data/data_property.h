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
    /// Which stored values of the right form the record can take (empty: all of them), and how
    /// to name them in the warning about one it cannot.
    std::function<bool(const PropertyValue&)> accepts;
    std::string expected;
};

/// A table entry for a property of value type V (bool, 32-bit int, float or std::string).
/// `accepts`, when given, narrows the stored values that load; `expected` names them.
template <class T, class V, class Get, class Set>
DataProperty<T> Property(std::string name, Get getter, Set setter, std::function<bool(V)> accepts = {},
                         std::string expected = {}) {
    static_assert(std::is_same_v<V, bool> || std::is_same_v<V, int32_t> || std::is_same_v<V, float> ||
                      std::is_same_v<V, std::string>,
                  "a persisted property is a bool, a 32-bit integer, a float or text");
    PropertyType type = std::is_same_v<V, bool>      ? PropertyType::Bool
                        : std::is_same_v<V, int32_t> ? PropertyType::Int
                        : std::is_same_v<V, float>   ? PropertyType::Float
                                                     : PropertyType::Text;
    if (expected.empty()) {
        expected = type == PropertyType::Bool    ? "a switch stored as a whole number"
                   : type == PropertyType::Int   ? "a whole number"
                   : type == PropertyType::Float ? "a number"
                                                 : "text";
    }
    std::function<bool(const PropertyValue&)> check;
    if (accepts) check = [accepts](const PropertyValue& v) { return accepts(std::get<V>(v)); };
    return DataProperty<T>{std::move(name), type,
                           [getter](const T& record) { return PropertyValue(V(getter(record))); },
                           [setter](T& record, const PropertyValue& v) { setter(record, std::get<V>(v)); },
                           std::move(check), std::move(expected)};
}

}  // namespace Services::DataService
