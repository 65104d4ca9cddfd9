#include "input/MacroPlayer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "input/KeyCodeTable.h"

namespace {

constexpr std::uint8_t kPress = 1;
constexpr std::uint8_t kRelease = 2;
// Held longer than this, a key repeats the way a held keyboard key would.
constexpr std::uint32_t kTypematicDelayMs = 500;
constexpr std::uint32_t kTypematicRepeatMs = 33;
constexpr std::uint32_t kReleaseGapMs = 50;

constexpr std::uint8_t kFirstMouseCode = 240;
constexpr std::uint8_t kLastMouseCode = 244;

struct MouseButtonEvents {
  std::uint32_t downFlags;
  std::uint32_t upFlags;
  std::uint32_t data;
};

// Codes 240-244: left, right, middle, X button 2, X button 1.
constexpr MouseButtonEvents kMouseButtons[] = {
    {0x0002, 0x0004, 0}, {0x0008, 0x0010, 0}, {0x0020, 0x0040, 0},
    {0x0080, 0x0100, 2}, {0x0080, 0x0100, 1},
};

bool IsMouseCode(std::uint8_t code) { return code >= kFirstMouseCode && code <= kLastMouseCode; }

const MouseButtonEvents& MouseButton(std::uint8_t code) {
  return kMouseButtons[code - kFirstMouseCode];
}

}  // namespace

// A press of a key that is already down makes it the newest (the system
// holds it once, and one release lets it go); a release forgets it.
void MacroPlayer::BookKeepHeld(HeldInputs& held, const HeldInput& input, std::uint8_t kind) {
  if (kind != kPress && kind != kRelease) return;
  const auto same = std::find_if(held.begin(), held.end(), [&input](const HeldInput& entry) {
    if (IsMouseCode(input.code) || IsMouseCode(entry.code)) return entry.code == input.code;
    return entry.vk == input.vk && entry.scan == input.scan;
  });
  if (same != held.end()) held.erase(same);
  if (kind == kPress) held.push_back(input);
}

MacroPlayer::MacroPlayer(plat::InputSink& sink) : sink_(sink), timeline_(sink) {}

void MacroPlayer::StartMacro(const ProfileData& block, int button,
                             const std::function<bool()>& postPlayRequest) {
  const MacroKeyInfo* record = CurrentButtonRecord(block, button);
  if (record == nullptr || record->FunctionType != kFunctionMacro || record->ActionCount == 0) {
    return;
  }
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (released_) return;
    if (MacroPlaying == 1) {
      StopRequested = 1;
      return;
    }
    std::memcpy(slots_.Actions, record->Actions, sizeof slots_.Actions);
    // The record has room for 40 actions; a larger count plays those 40.
    slots_.End = std::min<int>(record->ActionCount, kMaxMacroActions);
    const std::int32_t repeatCount = record->RepeatCount;
    slots_.Passes = repeatCount > 0 ? repeatCount : 1;
    StopRequested = 0;
    g_iCurAction = 0;
  }
  postPlayRequest();
}

void MacroPlayer::OnPlayRequest() {
  MacroSlots slots;
  int start;
  {
    std::lock_guard<std::mutex> guard(lock_);
    MacroPlaying = 1;
    start = g_iCurAction;
    slots = slots_;
  }
  PlayMacro(slots, start, slots.End, slots.Passes);
  MacroPlaying = 0;
}

void MacroPlayer::PlayMacro(const MacroSlots& slots, int start, int end, int passes) {
  // Never past the 40 slots, whatever the caller passes.
  start = std::max(start, 0);
  end = std::min(end, kMaxMacroActions);
  if (end <= start) return;

  sink_.RaiseTimerResolution();
  timeline_.Start();
  bool anyHeld;
  {
    std::lock_guard<std::mutex> guard(lock_);
    held_.clear();
  }
  for (int pass = 0; pass < passes; ++pass) {
    PlayPass(slots, start, end);
    if (StopSeen()) break;  // seen inside the pass or after it
  }
  TraceEnd(start, end);
  {
    std::lock_guard<std::mutex> guard(lock_);
    anyHeld = !held_.empty();
  }
  const int current = g_iCurAction;
  if (StopSeen() && start < current && current < end && anyHeld) ReleaseHeld(start);
  sink_.RestoreTimerResolution();
}

void MacroPlayer::RequestStop() { StopRequested = 1; }

void MacroPlayer::ReleaseAndStop() {
  std::lock_guard<std::mutex> guard(lock_);
  released_ = true;
  StopRequested = 1;
  while (!held_.empty()) {
    Release(held_.back());
    held_.pop_back();
  }
}

bool MacroPlayer::Playing() const { return MacroPlaying == 1; }

bool MacroPlayer::StopSeen() const { return StopRequested != 0; }

void MacroPlayer::PlayPass(const MacroSlots& slots, int start, int end) {
  for (int index = start; index < end; ++index) {
    g_iCurAction = index;
    if (StopSeen()) return;
    PlayAction(slots.Actions[index]);
  }
}

// One input event of the macro and the book-keeping of the code it presses
// or releases, as one step against ReleaseAndStop; false once that ran.
template <class Input>
bool MacroPlayer::SendInput(const HeldInput& held, std::uint8_t kind, Input input) {
  std::lock_guard<std::mutex> guard(lock_);
  if (released_) return false;
  BookKeepHeld(held_, held, kind);
  input();
  return true;
}

void MacroPlayer::PlayAction(const MacroAction& action) {
  const std::uint32_t delay = action.DelayMs != 0 ? action.DelayMs : 1;
  if (IsMouseCode(action.Code)) {
    PlayMouseAction(action.Code, action.Kind, delay);
  } else {
    PlayKeyAction(action.Code, action.Kind, delay);
  }
}

// Any other kind only waits.
void MacroPlayer::PlayMouseAction(std::uint8_t code, std::uint8_t kind, std::uint32_t delay) {
  const MouseButtonEvents& button = MouseButton(code);
  const bool sent = SendInput({code, 0, 0}, kind, [&] {
    if (kind == kPress) sink_.MouseEvent(button.downFlags, button.data);
    if (kind == kRelease) sink_.MouseEvent(button.upFlags, button.data);
  });
  if (sent) timeline_.WaitFor(delay);
}

// Any other kind sends a press and does not wait.
void MacroPlayer::PlayKeyAction(std::uint8_t code, std::uint8_t kind, std::uint32_t delay) {
  const std::uint8_t vk = GenericModifier(CodeToVirtualKey(code, sink_).vk);
  const auto scan = static_cast<std::uint8_t>(sink_.VkToScan(vk));
  if (!SendInput({code, vk, scan}, kind,
                 [&] { sink_.KeyEvent(vk, scan, kind == kRelease ? kKeyEventKeyUp : 0); }))
    return;
  if (kind == kRelease) timeline_.WaitFor(delay);
  if (kind == kPress) EmulateTypematic(vk, scan, delay);
}

// A long press repeats every 33 ms after the first 500 ms, as release and
// press pairs; the only check point inside an action. The last repeat waits
// only until the press's stored delay is over, where the next action is due.
void MacroPlayer::EmulateTypematic(std::uint8_t vk, std::uint8_t scan, std::uint32_t delay) {
  if (delay <= kTypematicDelayMs) {
    timeline_.WaitFor(delay);
    return;
  }
  timeline_.WaitFor(kTypematicDelayMs);
  for (std::uint32_t remaining = delay - kTypematicDelayMs; remaining > 0;
       remaining -= std::min(remaining, kTypematicRepeatMs)) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (released_) return;
      sink_.KeyEvent(vk, scan, kKeyEventKeyUp);
      sink_.KeyEvent(vk, scan, 0);
    }
    if (StopSeen()) return;
    timeline_.WaitFor(std::min(remaining, kTypematicRepeatMs));
  }
}

// Newest first, at most one entry for each action of the pass already played,
// 50 ms apart from the moment the stop was seen.
void MacroPlayer::ReleaseHeld(int start) {
  timeline_.Start();
  while (g_iCurAction > start) {
    bool more;
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (held_.empty()) return;  // ReleaseAndStop took them
      const HeldInput held = held_.back();
      held_.pop_back();
      --g_iCurAction;
      Release(held);
      more = !held_.empty();
    }
    timeline_.WaitFor(kReleaseGapMs);
    if (!more) return;
  }
}

void MacroPlayer::Release(const HeldInput& held) {
  if (IsMouseCode(held.code)) {
    const MouseButtonEvents& button = MouseButton(held.code);
    sink_.MouseEvent(button.upFlags, button.data);
    return;
  }
  sink_.KeyEvent(held.vk, held.scan, kKeyEventKeyUp);
}

void MacroPlayer::TraceEnd(int start, int end) {
  char line[80];
  std::snprintf(line, sizeof line, "g_iCurAction= %d,start=%d,end=%d\n",
                static_cast<int>(g_iCurAction), start, end);
  sink_.Trace(line);
}
