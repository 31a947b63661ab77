#include "base/JsonText.h"

#include <cstdio>

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string JsonTextLine(const std::vector<std::string>& keys, const std::vector<std::string>& values) {
    std::string line = "{";
    for (std::size_t i = 0; i < keys.size() && i < values.size(); ++i)
        line += (i ? "," : "") + JsonString(keys[i]) + ":" + JsonString(values[i]);
    return line + "}\n";
}
