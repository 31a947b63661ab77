#pragma once
// JSON text for lines of output: string literals of UTF-8 text, and an object of
// text values on one line (JSON lines).

#include <string>
#include <vector>

// The text as a JSON string literal: quotes, backslashes and control characters
// escaped, everything else (UTF-8) as it is.
std::string JsonString(const std::string& text);
// {"key":"value",...} and a newline; keys and values pair by position.
std::string JsonTextLine(const std::vector<std::string>& keys, const std::vector<std::string>& values);
