// An InputSink for tests: it records every input event, wait, trace line and
// precise-wait bracket in order, keeps a virtual clock that only Wait moves,
// and answers the layout look-ups from a US keyboard (set-1 scan codes).
//
// The look-ups (VkToScan, ScanToVk) are answered, not recorded, so that a
// recorded sequence shows only what the program sent.
//
// Lines() gives each call as text:
//   KeyEvent        "key VK SCAN FLAGS"   hex, VK and SCAN two digits: "key 10 2A 2"
//   MouseEvent      "mouse FLAGS DATA"    FLAGS hex, DATA signed decimal: "mouse 80 2"
//   MouseEventAt    "mouseat FLAGS X Y"   FLAGS hex, X and Y decimal: "mouseat 8002 5 7"
//   Wait            "wait MS"             decimal: "wait 100"
//   Trace           "trace TEXT"          TEXT as given, newline included
//   Begin/EndPreciseWaits  "precise begin" / "precise end"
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
  enum class Kind { Key, Mouse, MouseAt, Wait, Trace, PreciseBegin, PreciseEnd };

  Kind kind = Kind::Key;
  std::uint8_t vk = 0;
  std::uint8_t scan = 0;
  std::uint32_t flags = 0;
  std::uint32_t data = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t ms = 0;
  std::string text;

  std::string ToString() const;
};

class RecordingInputSink : public InputSink {
 public:
  // Called at the end of each Wait, after the clock moved on, with the wait's
  // length and the new virtual time. Runs on the waiting thread, outside the
  // sink's lock, so it may call the sink.
  using WaitHook = std::function<void(std::uint32_t ms, std::uint64_t now)>;

  void KeyEvent(std::uint8_t virtualKey, std::uint8_t scanCode, std::uint32_t flags) override;
  void MouseEvent(std::uint32_t flags, std::uint32_t data) override;
  void MouseEventAt(std::uint32_t flags, std::int32_t x, std::int32_t y) override;
  void Wait(std::uint32_t ms) override;
  std::uint32_t VkToScan(std::uint32_t virtualKey) override;
  std::uint32_t ScanToVk(std::uint32_t scanCode) override;
  void Trace(const char* text) override;
  void BeginPreciseWaits() override;
  void EndPreciseWaits() override;

  std::vector<SinkCall> Calls() const;
  std::vector<std::string> Lines() const;  // Calls() as ToString texts
  std::uint64_t Now() const;               // sum of all waits so far, in ms

  void SetWaitHook(WaitHook hook);
  // Forgets the calls, sets the clock back to 0 and removes the hook.
  void Reset();

 private:
  void Record(SinkCall call);

  mutable std::mutex mutex_;
  std::vector<SinkCall> calls_;
  std::uint64_t now_ = 0;
  WaitHook waitHook_;
};

}  // namespace plat
