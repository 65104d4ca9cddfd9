// vmouse.log: one line per driver call, "<ms> <text>", written through at
// once so that a test reading the file sees every call that has returned;
// a write that hangs also gets a line when it begins ("Hang SetFeature ...").
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

class DriverLog {
 public:
  DriverLog();
  ~DriverLog();
  DriverLog(const DriverLog&) = delete;
  DriverLog& operator=(const DriverLog&) = delete;

  void SetPath(const std::string& path);
  void Write(const std::string& text);

  // "<length> 01 88 00 ..." for a buffer of the given length; a null buffer
  // or a negative length gives the length alone.
  static std::string Bytes(const unsigned char* buffer, int length);

 private:
  CRITICAL_SECTION lock_;
  std::string path_;
};
