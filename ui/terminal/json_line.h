#pragma once
// One JSON object on one line, for --json. A file name on Linux is bytes:
// a path that is well-formed UTF-8 is given as a JSON string ("path"), any
// other as its bytes in base64 ("path_base64"), so that a script gets back
// exactly the bytes of the name either way.

#include <cstdint>
#include <string>
#include <string_view>

// Standard base64 (RFC 4648), with padding.
std::string base64(std::string_view bytes);

// The text as a JSON string, quotes included; the text must be UTF-8.
std::string jsonString(std::string_view utf8);

class JsonLine {
public:
    JsonLine& add(std::string_view key, std::string_view utf8);
    JsonLine& add(std::string_view key, const char* utf8) { return add(key, std::string_view(utf8)); }
    JsonLine& add(std::string_view key, std::int64_t number);
    JsonLine& addFlag(std::string_view key, bool value);
    // "KEY" when the bytes are UTF-8, else "KEY_base64".
    JsonLine& addPath(std::string_view key, std::string_view bytes);
    // A value already written as JSON (an array, say).
    JsonLine& addRaw(std::string_view key, std::string_view json);
    // The object, without a line break.
    std::string text() const { return body_ + "}"; }

private:
    void startMember(std::string_view key);
    std::string body_ = "{";
};
