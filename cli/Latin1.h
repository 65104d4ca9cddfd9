// The profile texts are 8-bit text; JSON strings are UTF-8. Each byte is
// taken as the character of the same number (ISO 8859-1), so that every
// byte goes out and comes back unchanged.
#pragma once

#include <optional>
#include <string>

std::string Latin1ToUtf8(const std::string& bytes);

// None when the text is not UTF-8 or holds a character above U+00FF.
std::optional<std::string> Utf8ToLatin1(const std::string& utf8);
