// The text form of a fixed-size record in an INI value, as written by
// WritePrivateProfileStructA and read by GetPrivateProfileStructA: each byte
// as two hexadecimal digits, high digit first, then one more byte, the sum of
// all bytes modulo 256. A record of n bytes is 2 * n + 2 characters.
#pragma once

#include <cstddef>
#include <string>

// Upper-case digits, as the system writes them.
std::string EncodeStruct(const void* data, std::size_t size);

// True only for exactly 2 * size + 2 hexadecimal digits whose checksum
// matches; only then is `out` written. Lower-case digits are accepted, as the
// system reader accepts them.
bool DecodeStruct(const char* text, void* out, std::size_t size);
