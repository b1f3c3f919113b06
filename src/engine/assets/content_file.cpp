#include "engine/assets/content_file.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace engine {

Result<std::string> ReadContentFile(const std::string& path, const std::string& label, size_t maxBytes) {
    using R = Result<std::string>;
    const std::string& name = label.empty() ? path : label;
    std::error_code ec;
    if (fs::is_directory(path, ec)) return R::Fail(name + ": is a folder, not a file");
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) return R::Fail(name + ": cannot open the file");
    // Read in pieces up to one byte past the limit, so that devices and pipes that never end
    // are refused as surely as large files.
    std::string text;
    char buffer[1 << 16];
    while (true) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, f.get());
        if (n > 0) {
            if (text.size() + n > maxBytes) {
                const std::string limit = maxBytes >= (1u << 20) ? std::to_string(maxBytes >> 20) + " MB" : std::to_string(maxBytes) + " bytes";
                return R::Fail(name + ": larger than " + limit + "; no content file is that large");
            }
            text.append(buffer, n);
        }
        if (n < sizeof buffer) break;
    }
    if (std::ferror(f.get())) return R::Fail(name + ": cannot read the file");
    return text;
}

namespace {

// Builds Values straight from the parser's events, with an explicit stack: nothing here recurses,
// so the depth limit is the only bound on nesting and deep input cannot overflow the stack.
class ValueBuilder {
public:
    explicit ValueBuilder(std::string_view text) : text_(text) {}

    bool null() { return Put(Value()); }
    bool boolean(bool b) { return Put(Value::MakeBool(b)); }
    bool number_integer(int64_t i) { return Put(Value::MakeNumber(double(i), true)); }
    bool number_unsigned(uint64_t u) { return Put(Value::MakeNumber(double(u), true)); }
    bool number_float(double d, const std::string&) { return Put(Value::MakeNumber(d, false)); }
    bool string(std::string& s) { return Put(Value::MakeString(std::move(s))); }
    bool binary(nlohmann::json::binary_t&) { return Put(Value()); }
    bool start_object(size_t) { return Open(true); }
    bool key(std::string& k) {
        stack_.back().key = std::move(k);
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(size_t) { return Open(false); }
    bool end_array() { return Close(); }
    bool parse_error(size_t position, const std::string&, const nlohmann::json::exception& e) {
        // The library's message starts with its own tag; keep what a person can act on.
        std::string what = e.what();
        if (const size_t p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
        if (what.rfind("parse error", 0) != 0) what = "parse error at " + Where(position) + ": " + what;
        error_ = what;
        return false;
    }

    Value Take() { return std::move(root_); }
    const std::string& Error() const { return error_; }

private:
    struct Frame {
        bool object;
        std::vector<Value> items;
        std::vector<std::pair<std::string, Value>> members;
        std::string key;
    };

    bool Put(Value v) {
        if (stack_.empty()) {
            root_ = std::move(v);
        } else if (stack_.back().object) {
            stack_.back().members.emplace_back(std::move(stack_.back().key), std::move(v));
        } else {
            stack_.back().items.push_back(std::move(v));
        }
        return true;
    }
    bool Open(bool object) {
        if (int(stack_.size()) >= kMaxJsonDepth) {
            error_ = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels at " + Where(DeepBracket());
            return false;
        }
        stack_.push_back(Frame{object, {}, {}, {}});
        return true;
    }
    bool Close() {
        Frame f = std::move(stack_.back());
        stack_.pop_back();
        return Put(f.object ? Value::MakeObject(std::move(f.members)) : Value::MakeArray(std::move(f.items)));
    }
    // "line L, column C" of a byte offset.
    std::string Where(size_t position) const {
        size_t line = 1, column = 1;
        for (size_t i = 0; i < position && i < text_.size(); ++i) {
            if (text_[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        return "line " + std::to_string(line) + ", column " + std::to_string(column);
    }

    // Offset of the first bracket that crosses the depth limit (the parser gives no position
    // to start_object); only looked for when the limit is hit.
    size_t DeepBracket() const {
        int depth = 0;
        bool inString = false;
        for (size_t i = 0; i < text_.size(); ++i) {
            const char c = text_[i];
            if (inString) {
                if (c == '\\') ++i;
                else if (c == '"') inString = false;
            } else if (c == '"') {
                inString = true;
            } else if (c == '[' || c == '{') {
                if (++depth > kMaxJsonDepth) return i;
            } else if (c == ']' || c == '}') {
                --depth;
            }
        }
        return text_.size();
    }

    std::string_view text_;
    std::vector<Frame> stack_;
    Value root_;
    std::string error_;
};

}  // namespace

Result<Value> ParseJsonText(std::string_view text, const std::string& label) {
    ValueBuilder builder(text);
    bool ok = false;
    try {
        ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const std::exception& e) {
        // The parser reports its errors through the builder; anything else is still bad input.
        return Result<Value>::Fail(label + ": bad JSON: " + e.what());
    }
    if (!ok) return Result<Value>::Fail(label + ": bad JSON: " + builder.Error());
    return builder.Take();
}

}  // namespace engine
