// A PointerSystem that records every call in order and keeps the settings it
// was given, so that a test can check both.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/PointerSystem.h"
#include "platform/portable/CallLog.h"

namespace plat {

class RecordingPointerSystem : public PointerSystem {
 public:
  // The settings as the last successful calls left them.
  struct Settings {
    std::uint32_t doubleClickTime = 0;
    bool swapped = false;
    std::int32_t mouse[3] = {0, 0, 0};  // threshold1, threshold2, speed
    std::int32_t speed = 0;
    std::uint32_t wheelLines = 0;
    std::uint32_t trails = 0;
  };

  // Each call is recorded, and added to `log` when given, as one line: the
  // operation's name and its arguments in decimal, separated by blanks, e.g.
  // "SetMouse 6 10 1" or "BroadcastSettingChange 105 WheelScrollLines".
  explicit RecordingPointerSystem(CallLog* log = nullptr);

  bool SetDoubleClickTime(std::uint32_t ms) override;
  bool SwapMouseButton(bool swapped) override;
  bool SetMouse(const std::int32_t values[3]) override;
  bool SetMouseSpeed(std::int32_t speed) override;
  bool SetWheelScrollLines(std::uint32_t lines) override;
  bool SetMouseTrails(std::uint32_t length) override;
  void BroadcastSettingChange(WParam wParam, const char* text) override;
  void PostSettingChange(WParam wParam) override;

  // The operation of that name (e.g. "SetMouse") is recorded but fails from
  // now on and leaves its setting unchanged.
  void Fail(const std::string& operation);

  // Every call so far, as the lines above.
  std::vector<std::string> Calls() const;
  const Settings& Current() const { return current_; }

 private:
  // A call as it was made; its line is written only when asked for.
  struct Call {
    const char* operation;
    std::int64_t numbers[3];
    int numberCount;
    std::optional<std::string> text;  // BroadcastSettingChange's only
    std::string Line() const;
  };

  // Records the call; true when it is to succeed.
  bool Record(Call call);

  CallLog* log_;
  std::vector<Call> calls_;
  Settings current_;
  std::set<std::string> failing_;
};

}  // namespace plat
