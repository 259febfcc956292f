/*
 * Declares JsonWriter, a chainable writer whose calls append to one string that text() returns,
 * together with jsonString, its escaping helper.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vexa::cli {

// A small streaming JSON writer that keeps keys in the order they are written.
class JsonWriter {
public:
    JsonWriter& beginObject(std::string_view key = {});
    JsonWriter& endObject();
    JsonWriter& beginArray(std::string_view key = {});
    JsonWriter& endArray();
    JsonWriter& value(std::string_view key, std::string_view v);
    // Without this overload, a string literal would pick the bool overload, because
    // pointer-to-bool is a standard conversion and string_view needs a user-defined one.
    JsonWriter& value(std::string_view key, const char* v) { return value(key, std::string_view(v)); }
    JsonWriter& value(std::string_view key, double v);
    JsonWriter& value(std::string_view key, std::int32_t v);
    JsonWriter& value(std::string_view key, bool v);
    JsonWriter& null(std::string_view key);
    const std::string& text() const { return out_; }

private:
    void key(std::string_view k);
    std::string out_;
    // True when the next key or value must be preceded by a comma.
    bool needComma_ = false;
};

std::string jsonString(std::string_view s);

} // namespace vexa::cli
