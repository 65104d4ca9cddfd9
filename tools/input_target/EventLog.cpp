/*
 * Open gets the file handle and the counter frequency, and Message formats a record that Line
 * writes out. Open must come before Message, which divides by the frequency; without an open file
 * Line drops its text.
 */
#include "EventLog.h"

#include <cstdio>

std::string Hex(unsigned long long value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", value);
  return text;
}

bool EventLog::Open(const std::string& path) {
  QueryPerformanceFrequency(&frequency_);
  file_ = CreateFileA(path.c_str(), FILE_APPEND_DATA,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
  return file_ != INVALID_HANDLE_VALUE;
}

EventLog::~EventLog() {
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
}

void EventLog::Line(const std::string& text) {
  if (file_ == INVALID_HANDLE_VALUE) return;
  const std::string line = text + "\r\n";
  DWORD written = 0;
  WriteFile(file_, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

void EventLog::Message(const char* role, UINT message, WPARAM wParam, LPARAM lParam, POINT point) {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  // Doubles keep the product with 1e6 from overflowing; 25,000,000 ticks at 10 MHz give 2,500,000.
  const unsigned long long microseconds = static_cast<unsigned long long>(
      static_cast<double>(now.QuadPart) * 1e6 / static_cast<double>(frequency_.QuadPart));
  // unsigned long has 32 bits on Windows, so an lParam of -1 is logged as 0xFFFFFFFF.
  Line(std::to_string(microseconds) + " " + Hex(message) + " " + role + " " +
       Hex(static_cast<unsigned long>(wParam)) + " " + Hex(static_cast<unsigned long>(lParam)) +
       " " + std::to_string(point.x) + " " + std::to_string(point.y));
}
