#include "input/ButtonFunctions.h"

#include <cstring>
#include <iterator>

#include "input/KeyCodeTable.h"

namespace {

constexpr std::uint32_t kFirstRepeatMs = 1000;
constexpr std::uint32_t kRepeatMs = 100;
constexpr std::uint32_t kModifierGapMs = 1;

constexpr std::uint8_t kNoModifiersBit = 0x01;

struct Modifier {
  std::uint8_t bit;
  std::uint8_t vk;
};

// Pressed in this order, released in the reverse one.
constexpr Modifier kModifierOrder[] = {
    {0x04, 0x11},  // Ctrl, VK_CONTROL
    {0x02, 0x10},  // Shift, VK_SHIFT
    {0x08, 0x12},  // Alt, VK_MENU
    {0x10, 0x5B},  // Windows, VK_LWIN
};

std::uint8_t KeyCode(std::uint32_t combination) { return combination & 0xFF; }

bool UsesModifier(std::uint32_t combination, const Modifier& modifier) {
  const std::uint8_t bits = (combination >> 8) & 0xFF;
  return (bits & kNoModifiersBit) == 0 && (bits & modifier.bit) != 0;
}

// 0 when the code is not in the table: the combination is modifiers only.
std::uint8_t MainKey(plat::InputSink& sink, std::uint32_t combination) {
  return GenericModifier(CodeToVirtualKey(KeyCode(combination), sink).vk);
}

// Shift, Ctrl, Alt and the Windows keys do not repeat.
bool Repeats(std::uint8_t vk) {
  return vk != 0 && !(vk >= 0xA0 && vk <= 0xA5) && vk != 0x5B && vk != 0x5C;
}

void SendKey(plat::InputSink& sink, std::uint8_t vk, std::uint32_t flags) {
  sink.KeyEvent(vk, static_cast<std::uint8_t>(sink.VkToScan(vk)), flags);
}

std::uint32_t ReadKeyCombination(const MacroKeyInfo& record) {
  std::uint32_t combination;
  std::memcpy(&combination, record.Actions, sizeof combination);
  return combination;
}

}  // namespace

void ComboPress(plat::InputSink& sink, std::uint32_t combination) {
  for (const Modifier& modifier : kModifierOrder) {
    if (!UsesModifier(combination, modifier)) continue;
    SendKey(sink, modifier.vk, 0);
    sink.Wait(kModifierGapMs);
  }
  const std::uint8_t vk = MainKey(sink, combination);
  if (vk != 0) SendKey(sink, vk, 0);
}

void ComboRepeat(plat::InputSink& sink, std::uint32_t combination) {
  const std::uint8_t vk = CodeToVirtualKey(KeyCode(combination), sink).vk;
  if (!Repeats(vk)) return;
  SendKey(sink, vk, kKeyEventKeyUp);
  sink.Wait(kModifierGapMs);
  SendKey(sink, vk, 0);
}

void ComboRelease(plat::InputSink& sink, std::uint32_t combination) {
  const std::uint8_t vk = MainKey(sink, combination);
  if (vk != 0) SendKey(sink, vk, kKeyEventKeyUp);
  for (auto modifier = std::rbegin(kModifierOrder); modifier != std::rend(kModifierOrder);
       ++modifier) {
    if (!UsesModifier(combination, *modifier)) continue;
    sink.Wait(kModifierGapMs);
    SendKey(sink, modifier->vk, kKeyEventKeyUp);
  }
}

ButtonFunctions::ButtonFunctions(plat::InputSink& sink, MacroPlayer& player, TimerControl& timers)
    : sink_(sink), player_(player), timers_(timers) {}

void ButtonFunctions::DispatchButtonFunction(const ProfileData& block, std::uint16_t argument,
                                             const std::function<bool()>& postPlayRequest) {
  const int button = (argument & 0xFF) - 1;
  const bool released = (argument >> 8) != 0;
  const MacroKeyInfo* record = CurrentButtonRecord(block, button);
  if (record == nullptr) return;

  if (record->FunctionType == kFunctionKeyCombination) {
    if (stopped_) return;
    activeCombination_ = ReadKeyCombination(*record);
    if (released) {
      ReleaseCombination(activeCombination_);
    } else {
      PressCombination(activeCombination_);
    }
  } else if (record->FunctionType == kFunctionMacro && !released) {
    player_.StartMacro(block, button, postPlayRequest);
  }
}

void ButtonFunctions::OnComboTimer() {
  if (stopped_) return;
  if (firstRepeat_) {
    timers_.StopTimer(kComboTimer);
    firstRepeat_ = false;
    timers_.StartTimer(kComboTimer, kRepeatMs);
  }
  ComboRepeat(sink_, activeCombination_);
}

void ButtonFunctions::PressCombination(std::uint32_t combination) {
  combinationHeld_ = true;
  ComboPress(sink_, combination);
  firstRepeat_ = true;
  timers_.StartTimer(kComboTimer, kFirstRepeatMs);
}

void ButtonFunctions::ReleaseCombination(std::uint32_t combination) {
  timers_.StopTimer(kComboTimer);
  combinationHeld_ = false;
  ComboRelease(sink_, combination);
}

// The timer is left alone: it belongs to the window thread, and its ticks
// send nothing from now on.
void ButtonFunctions::ReleaseHeldCombination() {
  stopped_ = true;
  if (combinationHeld_.exchange(false)) ComboRelease(sink_, activeCombination_);
}
