// The log file of input_target, one line per record, written through at once
// so that a test in another process reads every line as soon as it is out.
// Lines:
//   window <role> <handle> <left> <top> <right> <bottom>   screen rectangle
//   ready                                                   all windows exist
//   <us> <message> <role> <wParam> <lParam> <x> <y>         a message received
//   pointer <name>=<value> ...                              --report-pointer
// <us> is QueryPerformanceCounter in microseconds; message, wParam, lParam
// and handles are 0x-hexadecimal; x and y the screen point of the message.
#pragma once

#include <windows.h>

#include <string>

class EventLog {
 public:
  bool Open(const std::string& path);
  ~EventLog();

  void Line(const std::string& text);
  void Message(const char* role, UINT message, WPARAM wParam, LPARAM lParam, POINT point);

 private:
  HANDLE file_ = INVALID_HANDLE_VALUE;
  LARGE_INTEGER frequency_ = {};
};

std::string Hex(unsigned long long value);
