/*
 * Builds tagged JSON values through factories that each set the kind and its one matching payload,
 * then looks up, edits and describes them by that kind.
 */
#include "engine/scene/value.h"

#include <fmt/format.h>

namespace engine {

// Payloads of other kinds keep their defaults, so AsNumber() on a bool yields 0 rather than
// failing.
Value Value::MakeBool(bool b) {
    Value v;
    v.kind_ = Kind::Bool;
    v.bool_ = b;
    return v;
}
Value Value::MakeNumber(double d, bool integer) {
    Value v;
    v.kind_ = Kind::Number;
    v.number_ = d;
    v.integer_ = integer;
    return v;
}
Value Value::MakeString(std::string s) {
    Value v;
    v.kind_ = Kind::String;
    v.string_ = std::move(s);
    return v;
}
Value Value::MakeArray(std::vector<Value> items) {
    Value v;
    v.kind_ = Kind::Array;
    v.items_ = std::move(items);
    return v;
}
Value Value::MakeObject(std::vector<std::pair<std::string, Value>> members) {
    Value v;
    v.kind_ = Kind::Object;
    v.members_ = std::move(members);
    return v;
}

// Linear scan: the first of duplicate keys wins, and a non-object has no members, so the result is
// null. A later Set may append and invalidate the pointer.
const Value* Value::Find(std::string_view key) const {
    for (const auto& [k, v] : members_) {
        if (k == key) return &v;
    }
    return nullptr;
}

// Replacing keeps the member's position, preserving document order; kind_ is not touched.
void Value::Set(const std::string& key, Value v) {
    for (auto& [k, existing] : members_) {
        if (k == key) {
            existing = std::move(v);
            return;
        }
    }
    members_.emplace_back(key, std::move(v));
}

std::string Value::Describe() const {
    switch (kind_) {
        case Kind::Null: return "null";
        case Kind::Bool: return bool_ ? "true" : "false";
        case Kind::Number:
            // Whole numbers print without a fraction; those beyond what a long long holds (the cast
            // would be undefined) print every digit of the double they became.
            if (!integer_) return fmt::format("{}", number_);
            // The bounds sit just inside the long long range of about 9.22e18; 1e19 falls through
            // and prints as 10000000000000000000.
            if (number_ >= -9.2e18 && number_ <= 9.2e18) return fmt::format("{}", (long long)number_);
            return fmt::format("{:.0f}", number_);
        case Kind::String: return "\"" + string_ + "\"";
        case Kind::Array: return "an array";
        case Kind::Object: return "an object";
    }
    return "?";
}

}  // namespace engine
