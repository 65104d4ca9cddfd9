// One registry value as the registry targets read it from their input: two
// header bytes, then the value's bytes.
//   byte 0      bits 0-1: how it is stored (0 absent, 1 a string with its
//               terminator, 2 a string without one, 3 a DWORD value of those
//               bytes); the other bits are the target's
//   byte 1      its length (bytes; at most 255)
//   then        that many bytes, zero-padded when the input ends first
#ifndef TESTS_FUZZ_FUZZREGISTRYVALUE_H_
#define TESTS_FUZZ_FUZZREGISTRYVALUE_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/portable/MemoryRegistry.h"

namespace fuzz {

// Stores the value that starts at data[at] (moving at past it) as name below
// key; returns its first header byte.
inline std::uint8_t StoreRegistryValue(plat::MemoryRegistry& registry, plat::RegistryRoot root,
                                       const char* key, const char* name, const std::uint8_t* data,
                                       std::size_t size, std::size_t& at) {
  std::uint8_t header[2] = {};
  const std::size_t headerSize = std::min<std::size_t>(size - at, 2);
  std::memcpy(header, data + at, headerSize);
  at += headerSize;
  std::vector<std::uint8_t> bytes(header[1], 0);
  const std::size_t given = std::min<std::size_t>(size - at, bytes.size());
  if (given > 0) std::memcpy(bytes.data(), data + at, given);
  at += given;
  const std::string text(bytes.begin(), bytes.end());
  switch (header[0] & 3) {
    case 1:
      registry.SetString(root, key, name, text);
      break;
    case 2:
      registry.SetStringWithoutTerminator(root, key, name, text);
      break;
    case 3:
      registry.SetValue(root, key, name, plat::MemoryRegistry::kDword, bytes);
      break;
    default:
      break;
  }
  return header[0];
}

}  // namespace fuzz

#endif  // TESTS_FUZZ_FUZZREGISTRYVALUE_H_
