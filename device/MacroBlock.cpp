/*
 * Encodes key sequences as 128-byte blocks: a two-byte repeat count, then press and release
 * events, with zeros after the last one. User macros come from the recorded actions with their
 * delays, while built-in shortcuts come from a fixed key list and are expanded into presses and
 * releases. Both write the same event format.
 */
#include "device/MacroBlock.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint8_t kPressKind = 1;
constexpr std::uint8_t kReleaseFlag = 0x80;
constexpr std::uint8_t kDelayUnitBit = 0x01;
constexpr int kEventsStart = 2;
constexpr int kBlockLength = 128;
constexpr unsigned kShortDelayLimit = 127;  // in units of 10 ms, what 7 bits carry

// High byte first: 300 is stored as 0x01, 0x2C. Only the low 16 bits are kept.
void PutRepeatCount(std::int32_t repeatCount, std::uint8_t (&block)[128]) {
  const auto count = static_cast<std::uint32_t>(repeatCount);
  block[0] = static_cast<std::uint8_t>(count >> 8);
  block[1] = static_cast<std::uint8_t>(count);
}

// One action as 2 bytes (flag with the delay in 10 ms units, code) or, for a
// delay too long for 7 bits, 4 bytes (flag, code, delay in 50 ms units, 2).
int EncodeAction(const MacroAction& action, std::uint8_t (&event)[4]) {
  // Any kind other than 1 counts as a release.
  const std::uint8_t releaseFlag = action.Kind == kPressKind ? 0 : kReleaseFlag;
  const unsigned tens = action.DelayMs / 10u;
  // The short form reaches up to 1279 ms. A release after 50 ms becomes 0x85 and the code; 1280 ms
  // needs the long form, with 1280 / 50 = 25 in its third byte.
  if (tens <= kShortDelayLimit) {
    event[0] = static_cast<std::uint8_t>(tens | kDelayUnitBit | releaseFlag);
    event[1] = action.Code;
    return 2;
  }
  event[0] = static_cast<std::uint8_t>(kDelayUnitBit | releaseFlag);
  event[1] = action.Code;
  event[2] = static_cast<std::uint8_t>(action.DelayMs / 50u);
  event[3] = 0x02;
  return 4;
}

// The number of events is twice keyCount and must equal byte 3 of the same type's row in
// ButtonFunctionTable: two keys give 4 events, three give 6.
struct BuiltInShortcut {
  int functionType;
  int keyCount;
  std::uint8_t keys[3];  // usages of the Keyboard/Keypad page, pressed in order
};

constexpr std::uint8_t kLeftControl = 0xE0;
constexpr std::uint8_t kLeftShift = 0xE1;
constexpr std::uint8_t kLeftAlt = 0xE2;
constexpr std::uint8_t kLeftGui = 0xE3;

constexpr BuiltInShortcut kBuiltInShortcuts[] = {
    {48, 2, {kLeftControl, 0x06}},
    {49, 2, {kLeftControl, 0x1B}},
    {50, 2, {kLeftControl, 0x11}},
    {51, 2, {kLeftControl, 0x12}},
    {52, 2, {kLeftControl, 0x19}},
    {53, 2, {kLeftControl, 0x13}},
    {54, 2, {kLeftControl, 0x1C}},
    {55, 2, {kLeftControl, 0x16}},
    {56, 3, {kLeftControl, kLeftShift, 0x16}},
    {57, 2, {kLeftControl, 0x04}},
    {58, 2, {kLeftControl, 0x1D}},
    {64, 2, {kLeftAlt, 0x3D}},
    {65, 2, {kLeftControl, 0x09}},
    {66, 2, {kLeftControl, 0x08}},
    {67, 3, {kLeftAlt, 0x2C, 0x1B}},
    {68, 3, {kLeftAlt, 0x2C, 0x11}},
    {69, 2, {kLeftGui, 0x07}},
    {70, 2, {kLeftGui, 0x15}},
    {84, 2, {kLeftAlt, 0x2B}},
    {85, 2, {kLeftGui, 0x0F}},
};

const BuiltInShortcut* FindBuiltInShortcut(int functionType) {
  for (const BuiltInShortcut& shortcut : kBuiltInShortcuts) {
    if (shortcut.functionType == functionType) return &shortcut;
  }
  return nullptr;
}

}  // namespace

// The clamp keeps a count from the record from leading the encoder past the end of Actions.
int UsableActionCount(const MacroKeyInfo& record) {
  return std::min<int>(record.ActionCount, kMaxMacroActions);
}

void EncodeUserMacro(const MacroKeyInfo& record, std::uint8_t (&block)[128]) {
  std::memset(block, 0, sizeof block);
  PutRepeatCount(record.RepeatCount, block);
  int used = kEventsStart;
  const int actionCount = UsableActionCount(record);
  for (int i = 0; i < actionCount; ++i) {
    std::uint8_t event[4];
    const int length = EncodeAction(record.Actions[i], event);
    // Events take 2 or 4 bytes, so the room left is checked per event; 126 bytes hold 63 short
    // ones. Stopping here, instead of trying later shorter events, keeps the sequence unbroken.
    if (used + length > kBlockLength) break;
    std::memcpy(block + used, event, static_cast<std::size_t>(length));
    used += length;
  }
}

// Repeat count 1; the presses in order, then the releases in reverse order.
bool EncodeBuiltInShortcut(int functionType, std::uint8_t (&block)[128]) {
  const BuiltInShortcut* shortcut = FindBuiltInShortcut(functionType);
  // Returning before the memset is what leaves the caller's block untouched for an unknown type.
  if (shortcut == nullptr) return false;
  std::memset(block, 0, sizeof block);
  block[0] = 0;
  block[1] = 1;
  int used = kEventsStart;
  for (int i = 0; i < shortcut->keyCount; ++i) {
    block[used++] = kDelayUnitBit;
    block[used++] = shortcut->keys[i];
  }
  // Reverse order holds the modifier until the other keys are up. Type 48 gives 00 01, 01 E0, 01
  // 06, 81 06, 81 E0. The longest shortcut uses 14 bytes, so no room check is needed.
  for (int i = shortcut->keyCount - 1; i >= 0; --i) {
    block[used++] = kDelayUnitBit | kReleaseFlag;
    block[used++] = shortcut->keys[i];
  }
  return true;
}
