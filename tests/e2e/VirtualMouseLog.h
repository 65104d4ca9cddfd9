// vmouse.log as the virtual mouse writes it: one driver call per line,
//   <ms> <call> [refused|failed] <arguments...>
// for instance "12345 SetFeature 8 01 88 00 00 00 00 00 76",
// "12350 Open_ReportDevice 1", "12400 Inject event 0x4000 0x0003" or
// "12500 Hang WriteUSB 64 ..." (a write that has begun and hangs).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

using Bytes = std::vector<unsigned char>;

// "01 88 00" -> {0x01, 0x88, 0x00}.
Bytes HexBytes(const std::string& hex);
std::string HexText(const Bytes& bytes);
// A window handle as the log writes it: "0x0001009E".
std::string LoggedHandle(const void* handle);

struct DriverCall {
  unsigned long ms = 0;
  std::string name;
  bool refused = false;                // the mouse was unplugged or the device closed
  bool failed = false;                 // the fail mode made a write the mouse would take fail
  std::vector<std::string> arguments;  // the words after the name
  Bytes data;                          // SetFeature and WriteUSB: the bytes sent
  std::string line;

  bool IsWrite() const { return name == "SetFeature" || name == "WriteUSB"; }
};

// A write as `qmxprofile upload --hex` prints it: the call's name, then its
// bytes in hex without spaces.
std::string HexLine(const DriverCall& write);

class VirtualMouseLog {
 public:
  static VirtualMouseLog Read(const std::string& path);
  static VirtualMouseLog Parse(const std::string& text);

  const std::vector<DriverCall>& Calls() const { return calls_; }
  // Index of the first call with this name at or after from, or -1.
  int Find(const std::string& name, int from = 0) const;
  // Index of the first write of this kind ("SetFeature", "WriteUSB") whose
  // data begins with prefix, or -1.
  int FindWrite(const std::string& name, const Bytes& prefix, int from = 0) const;
  // Index of the first call at or after from whose line holds text
  // ("Inject remove"), or -1.
  int FindLine(const std::string& text, int from = 0) const;
  // The callback address that the library's own timer was set with
  // ("Library timer set <address>"), 0 when it was not set.
  std::uintptr_t LibraryTimerCallback() const;
  // How many SetFeature and WriteUSB come before call index `call`: the index
  // among Writes() of the first write at or after it.
  std::size_t WritesBefore(int call) const;
  // Index of the last SetFeature or WriteUSB, or -1.
  int LastWrite() const;
  std::vector<DriverCall> Writes() const;
  const std::string& Text() const { return text_; }

 private:
  std::vector<DriverCall> calls_;
  std::string text_;
};

// The calls with these names occur in this order (other calls may lie
// between them); the failure message names the first one missing and shows
// the log.
::testing::AssertionResult CallsInOrder(const VirtualMouseLog& log,
                                        const std::vector<std::string>& names);

}  // namespace e2e
