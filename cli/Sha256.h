// SHA-256 of a byte string, for the manifest of a backup.
#pragma once

#include <string>

// 64 lower-case hexadecimal digits.
std::string Sha256Hex(const std::string& bytes);
