/*
 * Builds button records byte by byte and renders them as the text of a profile file. MacroButton
 * and KeyCombinationButton fill in a zeroed record, StructValue turns it into hex digits with a
 * checksum, and ProfileText keeps that text beside the plain settings until Text joins them in
 * insertion order.
 */
#include "InputProfile.h"

#include <cstdio>

namespace e2e {
namespace input {
namespace {

constexpr int kFunctionTypeOffset = 1;
constexpr int kRepeatCountOffset = 32;
constexpr int kActionCountOffset = 36;
// Both kinds of button store their payload from here: a macro its four-byte actions, a key
// combination its key and modifier bytes.
constexpr int kActionsOffset = 38;
constexpr int kMaxActions = 40;
constexpr uint8_t kKeyCombinationFunction = 5;
constexpr uint8_t kMacroFunction = 16;

// Lowest byte first: 500 (0x01F4) with width 2 is stored as F4 01. The caller keeps offset + width
// within the record.
void PutLittleEndian(ButtonRecord& record, int offset, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) record[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

ButtonRecord EmptyButton(int button, uint8_t functionType) {
  ButtonRecord record = {};
  record[0] = static_cast<uint8_t>(button - 1);
  record[kFunctionTypeOffset] = functionType;
  return record;
}

}  // namespace

ButtonRecord MacroButton(int button, int repeatCount, const std::vector<MacroAction>& actions) {
  ButtonRecord record = EmptyButton(button, kMacroFunction);
  PutLittleEndian(record, kRepeatCountOffset, static_cast<uint32_t>(repeatCount), 4);
  // Actions past the fortieth are dropped without notice; a full macro ends at byte 38 + 4 * 40 =
  // 198 of the 460.
  const int count = actions.size() < kMaxActions ? static_cast<int>(actions.size()) : kMaxActions;
  PutLittleEndian(record, kActionCountOffset, static_cast<uint32_t>(count), 2);
  for (int i = 0; i < count; ++i) {
    const int offset = kActionsOffset + 4 * i;
    record[offset] = actions[i].code;
    record[offset + 1] = actions[i].kind;
    PutLittleEndian(record, offset + 2, actions[i].delayMs, 2);
  }
  return record;
}

ButtonRecord KeyCombinationButton(int button, uint8_t key, uint8_t modifiers) {
  ButtonRecord record = EmptyButton(button, kKeyCombinationFunction);
  record[kActionsOffset] = key;
  record[kActionsOffset + 1] = modifiers;
  return record;
}

std::string StructValue(const ButtonRecord& record) {
  std::string text;
  unsigned sum = 0;
  char digits[3];
  for (uint8_t byte : record) {
    std::snprintf(digits, sizeof digits, "%02X", byte);
    text += digits;
    sum += byte;
  }
  // The sum is of the byte values, not of their digits: a sum of 300 leaves 44, written as 2C.
  std::snprintf(digits, sizeof digits, "%02X", sum % 256);
  return text + digits;
}

ProfileText::ProfileText() {
  const std::pair<const char*, int> defaults[] = {
      {"DbleClickSpeed", 500}, {"ScrollWheelSpeed", 3}, {"ScrollWheelFlag", 0}, {"MouseSpeed", 10},
      {"Acceleration", 10},    {"AccelerationFlag", 0}, {"MouseTrails", 4},     {"bMouseTrails", 0},
      {"TiltSpeed", 3},        {"MediaOption", 0},      {"Orientation", 0},
  };
  for (const auto& entry : defaults) Set(entry.first, entry.second);
}

ProfileText& ProfileText::Set(const std::string& key, int value) {
  SetText(key, std::to_string(value));
  return *this;
}

ProfileText& ProfileText::Button(int button, const ButtonRecord& record) {
  SetText("MacroKeyInfo" + std::to_string(button - 1), StructValue(record));
  return *this;
}

void ProfileText::SetText(const std::string& key, const std::string& value) {
  // A key already present keeps its place and takes the new value, so a test can override a
  // default without the key appearing twice.
  for (auto& entry : keys_) {
    if (entry.first == key) {
      entry.second = value;
      return;
    }
  }
  keys_.emplace_back(key, value);
}

std::string ProfileText::Text() const {
  std::string text = "[Setting]\r\n";
  for (const auto& entry : keys_) text += entry.first + "=" + entry.second + "\r\n";
  return text;
}

}  // namespace input
}  // namespace e2e
