#pragma once
// The texts of project files of earlier versions, to and from the UTF-8 that
// Quorvel keeps every text in: single-byte texts are in Windows-1252, wide ones in
// UTF-16.

#include <optional>
#include <string>
#include <string_view>

// Each byte as its Windows-1252 character; the five bytes the code page leaves
// undefined become the control characters of the same number, as Windows does.
std::string Windows1252ToUtf8(std::string_view bytes);
// The text in Windows-1252, or none when it holds a character the code page lacks
// or is not valid UTF-8.
std::optional<std::string> Utf8ToWindows1252(std::string_view text);
// UTF-16 of UTF-8 text; a byte that is no UTF-8 becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
