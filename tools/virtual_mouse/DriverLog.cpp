/*
 * Appends time-stamped lines to a log file, with one critical section guarding both the path and
 * the append, so that threads sharing a log write one line at a time.
 */
#include "DriverLog.h"

#include <cstdio>

#include "../common/AppendLine.h"

DriverLog::DriverLog() { InitializeCriticalSection(&lock_); }

DriverLog::~DriverLog() { DeleteCriticalSection(&lock_); }

void DriverLog::SetPath(const std::string& path) {
  EnterCriticalSection(&lock_);
  path_ = path;
  LeaveCriticalSection(&lock_);
}

void DriverLog::Write(const std::string& text) {
  EnterCriticalSection(&lock_);
  // Taken under the lock, so that the time stamps of the file never go back.
  AppendLine(path_, std::to_string(GetTickCount()) + " " + text);
  LeaveCriticalSection(&lock_);
}

std::string DriverLog::Bytes(const unsigned char* buffer, int length) {
  std::string text = std::to_string(length);
  if (buffer == nullptr || length < 0) return text;
  for (int i = 0; i < length; ++i) {
    // Exactly a space, two hex digits and the terminator: the byte 0x0A becomes " 0A".
    char hex[4];
    std::snprintf(hex, sizeof hex, " %02X", buffer[i]);
    text += hex;
  }
  return text;
}
