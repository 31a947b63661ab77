#pragma once
// JSON text for lines of output: string literals of UTF-8 text, and an object of
// text values on one line (JSON lines).

#include <optional>
#include <string>
#include <vector>

// The text as a JSON string literal: quotes, backslashes and control characters
// escaped, everything else (UTF-8) as it is.
std::string JsonString(const std::string& text);
// {"key":"value",...} and a newline; keys and values pair by position.
std::string JsonTextLine(const std::vector<std::string>& keys, const std::vector<std::string>& values);
// {"key":literal,...} and a newline, the literals already JSON (strings or numbers).
std::string JsonLine(const std::vector<std::string>& keys, const std::vector<std::string>& literals);
// The JSON number a shown text stands for, or nullopt when it is not one. Only
// plain decimals (-12, 0, 3.25; no leading zeros, signs or exponents beyond JSON's
// own) and hex ids ("0X1F", up to 2^53 - 1 so every reader keeps them exact, written
// as their decimal value) count; anything else is text.
std::optional<std::string> JsonNumber(const std::string& shown);
