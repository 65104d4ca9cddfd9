// An InputSink for tests: it records every input event, wait, trace line and
// timer-resolution change in order, each with the virtual time it came at,
// and answers the layout look-ups from a US keyboard (set-1 scan codes).
//
// The virtual clock counts microseconds. Wait moves it by the time asked
// for (plus a set oversleep), WaitMicroseconds by the time asked for plus a
// set error (negative: it ends early), YieldTimeSlice by a set step and every
// input event by a set cost, so that a test can give the calls the durations
// real ones have. Oversleep, error, step and cost are 0, 0, 100 and 0 us
// unless a test sets them.
//
// The look-ups (VkToScan, ScanToVk) are answered, not recorded, so that a
// recorded sequence shows only what the program sent; neither are the clock
// reads and yields.
//
// Lines() gives each call as text:
//   KeyEvent        "key VK SCAN FLAGS"   hex, VK and SCAN two digits: "key 10 2A 2"
//   MouseEvent      "mouse FLAGS DATA"    FLAGS hex, DATA signed decimal: "mouse 80 2"
//   MouseEventAt    "mouseat FLAGS X Y"   FLAGS hex, X and Y decimal: "mouseat 8002 5 7"
//   Wait            "wait MS"             decimal: "wait 100"
//   WaitMicroseconds "waitus US"          decimal: "waitus 9870"
//   Trace           "trace TEXT"          TEXT as given, newline included
//   Raise/RestoreTimerResolution  "resolution raise" / "resolution restore"
//
// Thread-safe: one thread may play input while another reads the record.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/InputSink.h"

namespace plat {

struct SinkCall {
  enum class Kind {
    Key,
    Mouse,
    MouseAt,
    Wait,
    WaitMicroseconds,
    Trace,
    ResolutionRaise,
    ResolutionRestore
  };

  Kind kind = Kind::Key;
  std::uint8_t vk = 0;
  std::uint8_t scan = 0;
  std::uint32_t flags = 0;
  std::uint32_t data = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t ms = 0;
  std::uint32_t us = 0;  // of WaitMicroseconds
  std::string text;
  std::uint64_t atUs = 0;  // the virtual time the call began at

  std::string ToString() const;
};

class RecordingInputSink : public InputSink {
 public:
  // Called at the end of each Wait and WaitMicroseconds, after the clock
  // moved on, with the wait's length (whole ms, rounded down) and the new
  // virtual time in whole ms. Runs on the waiting thread,
  // outside the sink's lock, so it may call the sink.
  using WaitHook = std::function<void(std::uint32_t ms, std::uint64_t now)>;

  void KeyEvent(std::uint8_t virtualKey, std::uint8_t scanCode, std::uint32_t flags) override;
  void MouseEvent(std::uint32_t flags, std::uint32_t data) override;
  void MouseEventAt(std::uint32_t flags, std::int32_t x, std::int32_t y) override;
  void Wait(std::uint32_t ms) override;
  std::uint32_t VkToScan(std::uint32_t virtualKey) override;
  std::uint32_t ScanToVk(std::uint32_t scanCode) override;
  void Trace(const char* text) override;
  std::uint64_t NowMicroseconds() override;
  void YieldTimeSlice() override;
  void WaitMicroseconds(std::uint32_t us) override;
  void RaiseTimerResolution() override;
  void RestoreTimerResolution() override;

  std::vector<SinkCall> Calls() const;
  std::vector<std::string> Lines() const;  // Calls() as ToString texts
  std::uint64_t Now() const;               // the virtual time in whole ms

  void SetWaitHook(WaitHook hook);
  void SetDurations(std::uint32_t inputEventUs, std::uint32_t oversleepUs, std::uint32_t yieldUs);
  void SetFineWaitError(std::int32_t us);
  // Forgets the calls, sets the clock back to 0, removes the hook and sets
  // the durations back.
  void Reset();

 private:
  void Record(SinkCall call, bool inputEvent = false);
  // Records a wait, moves the clock by `us` and calls the hook.
  void RecordWait(SinkCall call, std::uint64_t us);

  mutable std::mutex mutex_;
  std::vector<SinkCall> calls_;
  std::uint64_t nowUs_ = 0;
  std::uint32_t inputEventUs_ = 0;
  std::uint32_t oversleepUs_ = 0;
  std::uint32_t yieldUs_ = 100;
  std::int32_t fineWaitErrorUs_ = 0;
  WaitHook waitHook_;
};

}  // namespace plat
