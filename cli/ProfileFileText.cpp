/*
 * Writes a profile file's text from the raw bytes of a record. The tables of text and integer keys
 * supply name, offset and size, and the button records follow as encoded structs. The tables'
 * order becomes the file's order.
 */
#include "cli/ProfileFileText.h"

#include <cstdint>
#include <cstring>

#include "profiles/IniNames.h"
#include "profiles/ProfileKeys.h"
#include "inifiles/StructEncoding.h"

namespace {

// The reader trims blanks around a value and takes off one pair of matching
// quotes, so a text that would lose either is written inside double quotes.
bool NeedsQuotes(const std::string& text) {
  if (text.empty()) return false;
  auto blank = [](char c) { return (c >= '\t' && c <= '\r') || c == '\x1a' || c == ' '; };
  if (blank(text.front()) || blank(text.back())) return true;
  return text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
         text.back() == text.front();
}

// Any width but 1 is read as a signed 32-bit value, so the bytes FF FF FF FF give "-1". The memcpy
// needs no aligned field.
std::string IntegerText(const unsigned char* field, std::size_t width) {
  if (width == 1) return std::to_string(*field);
  std::int32_t value;
  std::memcpy(&value, field, sizeof value);
  return std::to_string(value);
}

}  // namespace

std::string ProfileFileText(const ProfileRecord& record) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
  std::string text = std::string("[") + ini::kSettingSection + "]\r\n";
  for (const ProfileTextKey& key : kProfileTextKeys) {
    const char* field = reinterpret_cast<const char*>(bytes + key.offset);
    // strnlen stops at the field's end when its text fills it and no zero follows.
    std::string value(field, strnlen(field, key.size));
    // A value already in quotes gains an outer pair, the one the reader removes.
    if (NeedsQuotes(value)) value = "\"" + value + "\"";
    text += std::string(key.name) + "=" + value + "\r\n";
  }
  for (const ProfileIntegerKey& key : kProfileIntegerKeys) {
    for (int i = 0; i < key.count; ++i) {
      text += ProfileKeyName(key, i) + "=" +
              IntegerText(bytes + key.offset + key.width * i, key.width) + "\r\n";
    }
  }
  for (int b = 0; b < kButtonsPerProfile; ++b) {
    text += ButtonRecordKeyName(b) + "=" +
            EncodeStruct(&record.MacroKeyInfo[b], sizeof(MacroKeyInfo)) + "\r\n";
  }
  return text;
}
