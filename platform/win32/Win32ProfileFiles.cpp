// The system's INI profile functions, straight through: every call reads or
// writes the file itself.
#include <cctype>
#include <cstring>
#include <memory>
#include <new>

#include "platform/ProfileFiles.h"
#include "platform/win32/Win32Api.h"
#include "platform/win32/Win32Backends.h"

namespace plat::win32 {
namespace {

class Win32ProfileFiles final : public ProfileFiles {
 public:
  std::uint32_t GetString(const char* path, const char* section, const char* key,
                          const char* fallback, char* buffer, std::uint32_t size) override {
    return ::GetPrivateProfileStringA(section, key, fallback, buffer, size, path);
  }

  std::int32_t GetInt(const char* path, const char* section, const char* key,
                      std::int32_t fallback) override {
    return static_cast<std::int32_t>(::GetPrivateProfileIntA(section, key, fallback, path));
  }

  bool GetStruct(const char* path, const char* section, const char* key, void* buffer,
                 std::uint32_t size) override {
    if (!HasStructForm(path, section, key, size)) return false;
    // The system decodes into the buffer before it checks the checksum, so a
    // damaged value is decoded aside and only a sound one reaches the caller.
    std::unique_ptr<unsigned char[]> decoded(new (std::nothrow) unsigned char[size]);
    if (decoded == nullptr) return false;
    if (!::GetPrivateProfileStructA(section, key, decoded.get(), size, path)) return false;
    std::memcpy(buffer, decoded.get(), size);
    return true;
  }

  bool WriteString(const char* path, const char* section, const char* key,
                   const char* value) override {
    return ::WritePrivateProfileStringA(section, key, value, path) != FALSE;
  }

  bool CanOpenForReading(const char* path) override {
    HANDLE file = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(file);
    return true;
  }

 private:
  // Two hex digits a byte and two for the checksum, no more and no fewer:
  // Wine's GetPrivateProfileStructA also takes a value one digit longer.
  // Exactly two hexadecimal digits a byte and two for the checksum: the
  // system decodes any longer value and takes any character as a digit.
  static bool HasStructForm(const char* path, const char* section, const char* key,
                            std::uint32_t size) {
    const std::uint64_t digits = 2ull * size + 2;
    // Room for one character more than a sound value, so a longer one shows.
    const std::uint64_t capacity = digits + 2;
    if (capacity > 0xFFFFFFFFull) return false;
    std::unique_ptr<char[]> text(new (std::nothrow) char[capacity]);
    if (text == nullptr) return false;
    DWORD length = ::GetPrivateProfileStringA(section, key, "", text.get(),
                                              static_cast<DWORD>(capacity), path);
    if (length != digits) return false;
    for (DWORD i = 0; i < length; ++i) {
      if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
  }
};

}  // namespace

ProfileFiles& Ini() {
  static Win32ProfileFiles ini;
  return ini;
}

}  // namespace plat::win32
