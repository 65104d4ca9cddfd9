/*
 * Turns each call into a SinkCall stamped with the virtual time, appends it to calls_ and moves
 * the clock on, so nothing here really sleeps or sends input. Input events, traces and resolution
 * changes go through Record; the two waits go through RecordWait, which also runs the hook. One
 * mutex guards the record, the clock, the durations and the hook. The key look-ups take no lock,
 * because they read constant tables built from the two lists below.
 */
#include "platform/portable/RecordingInputSink.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace plat {

namespace {

struct ScanAndKey {
  std::uint8_t scan;
  std::uint8_t vk;
};

// US layout: set-1 make code to virtual key as MapVirtualKeyA(scan, 3) gives
// it (left and right modifiers told apart, the keypad as its navigation keys).
constexpr ScanAndKey kUsLayout[] = {
    {0x01, 0x1B}, {0x02, 0x31}, {0x03, 0x32}, {0x04, 0x33}, {0x05, 0x34}, {0x06, 0x35},
    {0x07, 0x36}, {0x08, 0x37}, {0x09, 0x38}, {0x0A, 0x39}, {0x0B, 0x30}, {0x0C, 0xBD},
    {0x0D, 0xBB}, {0x0E, 0x08}, {0x0F, 0x09}, {0x10, 0x51}, {0x11, 0x57}, {0x12, 0x45},
    {0x13, 0x52}, {0x14, 0x54}, {0x15, 0x59}, {0x16, 0x55}, {0x17, 0x49}, {0x18, 0x4F},
    {0x19, 0x50}, {0x1A, 0xDB}, {0x1B, 0xDD}, {0x1C, 0x0D}, {0x1D, 0xA2}, {0x1E, 0x41},
    {0x1F, 0x53}, {0x20, 0x44}, {0x21, 0x46}, {0x22, 0x47}, {0x23, 0x48}, {0x24, 0x4A},
    {0x25, 0x4B}, {0x26, 0x4C}, {0x27, 0xBA}, {0x28, 0xDE}, {0x29, 0xC0}, {0x2A, 0xA0},
    {0x2B, 0xDC}, {0x2C, 0x5A}, {0x2D, 0x58}, {0x2E, 0x43}, {0x2F, 0x56}, {0x30, 0x42},
    {0x31, 0x4E}, {0x32, 0x4D}, {0x33, 0xBC}, {0x34, 0xBE}, {0x35, 0xBF}, {0x36, 0xA1},
    {0x37, 0x6A}, {0x38, 0xA4}, {0x39, 0x20}, {0x3A, 0x14}, {0x3B, 0x70}, {0x3C, 0x71},
    {0x3D, 0x72}, {0x3E, 0x73}, {0x3F, 0x74}, {0x40, 0x75}, {0x41, 0x76}, {0x42, 0x77},
    {0x43, 0x78}, {0x44, 0x79}, {0x45, 0x90}, {0x46, 0x91}, {0x47, 0x24}, {0x48, 0x26},
    {0x49, 0x21}, {0x4A, 0x6D}, {0x4B, 0x25}, {0x4C, 0x0C}, {0x4D, 0x27}, {0x4E, 0x6B},
    {0x4F, 0x23}, {0x50, 0x28}, {0x51, 0x22}, {0x52, 0x2D}, {0x53, 0x2E}, {0x56, 0xE2},
    {0x57, 0x7A}, {0x58, 0x7B},
};

// Virtual keys that no entry above yields but MapVirtualKeyA(vk, 0) still
// maps: the generic and right-hand modifiers, extended keys (the low byte of
// their E0 code), the keypad digits and the media keys.
constexpr ScanAndKey kUsKeysBeyondLayout[] = {
    {0x2A, 0x10}, {0x1D, 0x11}, {0x38, 0x12}, {0x1D, 0xA3}, {0x38, 0xA5}, {0x5B, 0x5B},
    {0x5C, 0x5C}, {0x5D, 0x5D}, {0x54, 0x2C}, {0x45, 0x13}, {0x52, 0x60}, {0x4F, 0x61},
    {0x50, 0x62}, {0x51, 0x63}, {0x4B, 0x64}, {0x4C, 0x65}, {0x4D, 0x66}, {0x47, 0x67},
    {0x48, 0x68}, {0x49, 0x69}, {0x53, 0x6E}, {0x35, 0x6F}, {0x20, 0xAD}, {0x2E, 0xAE},
    {0x30, 0xAF}, {0x19, 0xB0}, {0x10, 0xB1}, {0x24, 0xB2}, {0x22, 0xB3},
};

// Both directions as tables, filled so that the first row of a key wins, as
// in the lists above; 0 for none.
struct KeyMaps {
  // Indexed by virtual key and filled from both lists.
  std::uint8_t scanOfVk[256];
  // Indexed by scan code and filled from kUsLayout alone, so 0x1D gives 0xA2 although the second
  // list pairs it with 0x11 and 0xA3 too.
  std::uint8_t vkOfScan[256];
};

// The zeroed start matters: 0 marks a free slot, which works because no row holds 0 as scan code
// or key.
constexpr KeyMaps MakeKeyMaps() {
  KeyMaps maps{};
  for (const ScanAndKey& key : kUsLayout) {
    if (maps.scanOfVk[key.vk] == 0) maps.scanOfVk[key.vk] = key.scan;
    if (maps.vkOfScan[key.scan] == 0) maps.vkOfScan[key.scan] = key.vk;
  }
  // Only the key-to-scan direction is added here. Key 0x10 gives scan 0x2A, but 0x2A still gives
  // 0xA0, and scan 0x5B gives no key at all.
  for (const ScanAndKey& key : kUsKeysBeyondLayout) {
    if (maps.scanOfVk[key.vk] == 0) maps.scanOfVk[key.vk] = key.scan;
  }
  return maps;
}

constexpr KeyMaps kKeyMaps = MakeKeyMaps();

}  // namespace

std::string SinkCall::ToString() const {
  // Holds the longest formatted line: "mouseat", eight hex digits and two eleven-character numbers
  // take 40 characters plus the terminator.
  char line[48] = "";
  switch (kind) {
    case Kind::Key:
      std::snprintf(line, sizeof line, "key %02X %02X %X", vk, scan, static_cast<unsigned>(flags));
      break;
    case Kind::Mouse:
      // The cast shows a negative amount carried in the unsigned field as such: 0xFFFFFF88 prints
      // as -120.
      std::snprintf(line, sizeof line, "mouse %X %d", static_cast<unsigned>(flags),
                    static_cast<int>(data));
      break;
    case Kind::MouseAt:
      std::snprintf(line, sizeof line, "mouseat %X %d %d", static_cast<unsigned>(flags),
                    static_cast<int>(x), static_cast<int>(y));
      break;
    case Kind::Wait:
      std::snprintf(line, sizeof line, "wait %u", static_cast<unsigned>(ms));
      break;
    case Kind::WaitMicroseconds:
      std::snprintf(line, sizeof line, "waitus %u", static_cast<unsigned>(us));
      break;
    case Kind::Trace:
      // Built as a string rather than in the buffer, so a long text is not cut off.
      return "trace " + text;
    case Kind::ResolutionRaise:
      return "resolution raise";
    case Kind::ResolutionRestore:
      return "resolution restore";
  }
  return line;
}

void RecordingInputSink::KeyEvent(std::uint8_t virtualKey, std::uint8_t scanCode,
                                  std::uint32_t flags) {
  SinkCall call;
  call.kind = SinkCall::Kind::Key;
  call.vk = virtualKey;
  call.scan = scanCode;
  call.flags = flags;
  Record(std::move(call), true);
}

void RecordingInputSink::MouseEvent(std::uint32_t flags, std::uint32_t data) {
  SinkCall call;
  call.kind = SinkCall::Kind::Mouse;
  call.flags = flags;
  call.data = data;
  Record(std::move(call), true);
}

void RecordingInputSink::MouseEventAt(std::uint32_t flags, std::int32_t x, std::int32_t y) {
  SinkCall call;
  call.kind = SinkCall::Kind::MouseAt;
  call.flags = flags;
  call.x = x;
  call.y = y;
  Record(std::move(call), true);
}

void RecordingInputSink::Wait(std::uint32_t ms) {
  SinkCall call;
  call.kind = SinkCall::Kind::Wait;
  call.ms = ms;
  std::uint32_t oversleep;
  {
    // Released before RecordWait, which locks the same non-recursive mutex.
    std::lock_guard<std::mutex> lock(mutex_);
    oversleep = oversleepUs_;
  }
  // Widened before multiplying, since 32 bits would overflow from 4294968 ms on. With an oversleep
  // of 500, Wait(10) moves the clock by 10500 us.
  RecordWait(std::move(call), std::uint64_t{ms} * 1000 + oversleep);
}

void RecordingInputSink::WaitMicroseconds(std::uint32_t us) {
  SinkCall call;
  call.kind = SinkCall::Kind::WaitMicroseconds;
  call.us = us;
  // Only for the hook, which takes whole milliseconds: 9870 us is passed on as 9.
  call.ms = us / 1000;
  std::int64_t length;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Signed 64-bit, so that a negative error can be added to any length without wrapping.
    length = std::int64_t{us} + fineWaitErrorUs_;
  }
  // A wait of 100 us with an error of -300 would come to -200; it counts as 0, so the clock never
  // runs backwards.
  RecordWait(std::move(call), static_cast<std::uint64_t>(std::max<std::int64_t>(0, length)));
}

// Stamps the call with the time before the wait, while the hook gets the time after it.
void RecordingInputSink::RecordWait(SinkCall call, std::uint64_t us) {
  const std::uint32_t ms = call.ms;
  WaitHook hook;
  std::uint64_t now;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    call.atUs = nowUs_;
    calls_.push_back(std::move(call));
    nowUs_ += us;
    now = nowUs_ / 1000;
    // A copy, so the hook can run after the lock is released and may itself call SetWaitHook or
    // Reset without destroying the function being run.
    hook = waitHook_;
  }
  if (hook) hook(ms, now);
}

std::uint32_t RecordingInputSink::VkToScan(std::uint32_t virtualKey) {
  // Keys from 256 up would lie outside the table and get 0, the same answer as an unmapped key.
  return virtualKey < 256 ? kKeyMaps.scanOfVk[virtualKey] : 0;
}

std::uint32_t RecordingInputSink::ScanToVk(std::uint32_t scanCode) {
  return scanCode < 256 ? kKeyMaps.vkOfScan[scanCode] : 0;
}

void RecordingInputSink::Trace(const char* text) {
  SinkCall call;
  call.kind = SinkCall::Kind::Trace;
  // A null text is recorded as an empty one, since a std::string must not be built from null.
  call.text = text != nullptr ? text : "";
  Record(std::move(call));
}

// Reading does not move the clock, so a loop that polls it ends only if something else does, such
// as YieldTimeSlice or a wait.
std::uint64_t RecordingInputSink::NowMicroseconds() {
  std::lock_guard<std::mutex> lock(mutex_);
  return nowUs_;
}

void RecordingInputSink::YieldTimeSlice() {
  std::lock_guard<std::mutex> lock(mutex_);
  nowUs_ += yieldUs_;
}

void RecordingInputSink::RaiseTimerResolution() {
  SinkCall call;
  call.kind = SinkCall::Kind::ResolutionRaise;
  Record(std::move(call));
}

void RecordingInputSink::RestoreTimerResolution() {
  SinkCall call;
  call.kind = SinkCall::Kind::ResolutionRestore;
  Record(std::move(call));
}

// Returns a copy made under the lock, which stays valid while other threads go on recording.
std::vector<SinkCall> RecordingInputSink::Calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

// Formats a snapshot, so the lock is not held while the texts are built.
std::vector<std::string> RecordingInputSink::Lines() const {
  std::vector<std::string> lines;
  for (const SinkCall& call : Calls()) lines.push_back(call.ToString());
  return lines;
}

std::uint64_t RecordingInputSink::Now() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return nowUs_ / 1000;
}

void RecordingInputSink::SetWaitHook(WaitHook hook) {
  std::lock_guard<std::mutex> lock(mutex_);
  waitHook_ = std::move(hook);
}

// Applies to later calls only; times already recorded stay as they are.
void RecordingInputSink::SetDurations(std::uint32_t inputEventUs, std::uint32_t oversleepUs,
                                      std::uint32_t yieldUs) {
  std::lock_guard<std::mutex> lock(mutex_);
  inputEventUs_ = inputEventUs;
  oversleepUs_ = oversleepUs;
  yieldUs_ = yieldUs;
}

void RecordingInputSink::SetFineWaitError(std::int32_t us) {
  std::lock_guard<std::mutex> lock(mutex_);
  fineWaitErrorUs_ = us;
}

void RecordingInputSink::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.clear();
  nowUs_ = 0;
  inputEventUs_ = 0;
  oversleepUs_ = 0;
  // Must match the member's initial value in the header, so that a reset sink behaves like a new
  // one.
  yieldUs_ = 100;
  fineWaitErrorUs_ = 0;
  waitHook_ = nullptr;
}

// The cost is added after the stamp, so it shows in the next call's time: with a cost of 20 us,
// three events in a row from 0 are stamped 0, 20 and 40.
void RecordingInputSink::Record(SinkCall call, bool inputEvent) {
  std::lock_guard<std::mutex> lock(mutex_);
  call.atUs = nowUs_;
  calls_.push_back(std::move(call));
  if (inputEvent) nowUs_ += inputEventUs_;
}

}  // namespace plat
