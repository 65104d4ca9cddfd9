// The customizer stand-in (Brellcast.exe of the program folder) driven by a
// test: it writes the shared section under the mutex and notifies the
// monitor, holds or abandons the mutex, and logs the section's CurrentProfile
// with every message it receives (tools/standins/Customizer.h).
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "ExpectedBlock.h"
#include "Notices.h"
#include "Processes.h"
#include "ProgramFolder.h"

namespace e2e {

class CustomizerStandIn {
 public:
  explicit CustomizerStandIn(const ProgramFolder& folder) : folder_(folder) {}

  // Starts the folder's Brellcast.exe; true once its window exists.
  bool Start();
  HWND Window() const { return window_; }
  ChildProcess& Process() { return *process_; }

  // Each returns the stand-in's reply: true when it was carried out.
  // Writes the whole block under the mutex, then posts notice (0: none) to
  // the monitor window.
  bool WriteBlock(const Bytes& block, UINT notice);
  // Changes bytes at offset of the section under the mutex, then the notice.
  bool WriteBytes(std::size_t offset, const Bytes& bytes, UINT notice);
  bool WriteInt32(std::size_t offset, std::int32_t value, UINT notice);
  bool HoldLock();
  bool ReleaseLock();
  // Takes the mutex and ends the process without releasing it.
  bool ExitHoldingLock();

 private:
  bool Send(ULONG_PTR command, const Bytes& payload);

  const ProgramFolder& folder_;
  std::unique_ptr<ChildProcess> process_;
  HWND window_ = nullptr;
};

// A "<ms> section <message> CurrentProfile <value>" line of the stand-in's
// log: the section's CurrentProfile when it received that message.
struct SectionReading {
  unsigned long ms = 0;
  unsigned message = 0;
  bool read = false;  // false for "none" or "locked"
  std::int32_t currentProfile = 0;
  std::string value;
};
std::vector<SectionReading> SectionReadings(const std::string& logText, unsigned message);

}  // namespace e2e
