#pragma once
// A parsed JSON value, kept in document order. Templates are checked and stored in this form so
// that nothing outside the loader depends on the JSON library.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class Value {
public:
    enum class Kind { Null, Bool, Number, String, Array, Object };

    Value() = default;
    static Value MakeBool(bool b);
    static Value MakeNumber(double d, bool integer);
    static Value MakeString(std::string s);
    static Value MakeArray(std::vector<Value> items);
    static Value MakeObject(std::vector<std::pair<std::string, Value>> members);

    Kind GetKind() const { return kind_; }
    bool IsNull() const { return kind_ == Kind::Null; }
    bool IsBool() const { return kind_ == Kind::Bool; }
    bool IsNumber() const { return kind_ == Kind::Number; }
    /// A number written without fraction or exponent.
    bool IsInteger() const { return kind_ == Kind::Number && integer_; }
    bool IsString() const { return kind_ == Kind::String; }
    bool IsArray() const { return kind_ == Kind::Array; }
    bool IsObject() const { return kind_ == Kind::Object; }

    bool AsBool() const { return bool_; }
    double AsNumber() const { return number_; }
    const std::string& AsString() const { return string_; }
    const std::vector<Value>& Items() const { return items_; }
    const std::vector<std::pair<std::string, Value>>& Members() const { return members_; }
    /// Member named `key` of an object, or null.
    const Value* Find(std::string_view key) const;
    /// Replaces or appends a member of an object.
    void Set(const std::string& key, Value v);

    /// Short description for error messages: `"fast"`, `3`, `an array`, `an object`, `null`.
    std::string Describe() const;

private:
    Kind kind_ = Kind::Null;
    bool bool_ = false;
    bool integer_ = false;
    double number_ = 0;
    std::string string_;
    std::vector<Value> items_;
    std::vector<std::pair<std::string, Value>> members_;
};

}  // namespace engine
