/*
 * Builds the rows that tests expect of input_target, compares them with the recorded messages and
 * turns both into readable text. Masks carry the idea: a builder marks the bits of wParam and
 * lParam that count for its kind of message, Matches compares those bits alone, and Describe
 * leaves out a parameter whose mask is 0. MessagesAre walks both sequences with Matches and takes
 * its failure text from the Describe functions. The clock functions stand apart and serve checks
 * of delays.
 */
#include "TargetMessages.h"

#include <windows.h>

#include <cstdio>

namespace e2e {
namespace input {
namespace {

constexpr unsigned long kAll = 0xFFFFFFFF;
constexpr unsigned long kScanCodeBits = 0x00FF0000;
constexpr unsigned long kXButtonBits = 0xFFFF0000;

std::string MessageName(unsigned message) {
  struct Name {
    unsigned message;
    const char* name;
  };
  static const Name names[] = {
      {WM_KEYDOWN, "WM_KEYDOWN"},
      {WM_KEYUP, "WM_KEYUP"},
      {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"},
      {WM_SYSKEYUP, "WM_SYSKEYUP"},
      {WM_COMMAND, "WM_COMMAND"},
      {WM_HSCROLL, "WM_HSCROLL"},
      {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
      {WM_LBUTTONUP, "WM_LBUTTONUP"},
      {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"},
      {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
      {WM_RBUTTONUP, "WM_RBUTTONUP"},
      {WM_RBUTTONDBLCLK, "WM_RBUTTONDBLCLK"},
      {WM_MBUTTONDOWN, "WM_MBUTTONDOWN"},
      {WM_MBUTTONUP, "WM_MBUTTONUP"},
      {WM_XBUTTONDOWN, "WM_XBUTTONDOWN"},
      {WM_XBUTTONUP, "WM_XBUTTONUP"},
  };
  for (const Name& name : names) {
    if (name.message == message) return name.name;
  }
  char number[16];
  std::snprintf(number, sizeof number, "0x%04X", message);
  return number;
}

std::string HexText(unsigned long value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", value);
  return text;
}

}  // namespace

ExpectedMessage KeyDown(unsigned virtualKey, unsigned scanCode, const std::string& role) {
  // Scan code 0x1E becomes lParam 0x001E0000. The mask leaves out the repeat count and the flag
  // bits above bit 23, so neither auto-repeat nor the extended-key flag decides the match.
  return {WM_KEYDOWN,   role, virtualKey, kAll, static_cast<unsigned long>(scanCode) << 16,
          kScanCodeBits};
}

ExpectedMessage KeyUp(unsigned virtualKey, unsigned scanCode, const std::string& role) {
  return {WM_KEYUP,     role, virtualKey, kAll, static_cast<unsigned long>(scanCode) << 16,
          kScanCodeBits};
}

ExpectedMessage Button(unsigned message, const std::string& role) {
  // Masks of 0 let the position in lParam and the held keys in wParam take any value.
  return {message, role, 0, 0, 0, 0};
}

ExpectedMessage XButton(unsigned message, unsigned xButton, const std::string& role) {
  return {message, role, static_cast<unsigned long>(xButton) << 16, kXButtonBits, 0, 0};
}

ExpectedMessage Exactly(unsigned message, const std::string& role, unsigned long wParam,
                        unsigned long lParam) {
  return {message, role, wParam, kAll, lParam, kAll};
}

unsigned long long MicrosecondsNow() {
  LARGE_INTEGER frequency, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&now);
  // The product is formed in double because a signed 64-bit integer could overflow: at 10 MHz, the
  // counter times 1,000,000 passes its limit after about 10.7 days.
  return static_cast<unsigned long long>(static_cast<double>(now.QuadPart) * 1e6 /
                                         static_cast<double>(frequency.QuadPart));
}

double MsAfter(unsigned long long startUs, const TargetMessage& message) {
  // Both times are converted before the subtraction, so a message from before startUs gives a
  // negative result; an unsigned subtraction would wrap to a huge one.
  return (static_cast<double>(message.us) - static_cast<double>(startUs)) / 1000.0;
}

bool Matches(const TargetMessage& actual, const ExpectedMessage& expected) {
  return actual.message == expected.message && actual.role == expected.role &&
         (actual.wParam & expected.wParamMask) == (expected.wParam & expected.wParamMask) &&
         (actual.lParam & expected.lParamMask) == (expected.lParam & expected.lParamMask);
}

std::string Describe(const TargetMessage& message) {
  std::string text = MessageName(message.message) + " to " + message.role + " wParam " +
                     HexText(message.wParam) + " lParam " + HexText(message.lParam);
  if (message.IsKey()) text += " (scan " + HexText(message.ScanCode()) + ")";
  if (message.IsButton()) {
    text +=
        " at (" + std::to_string(message.point.x) + ", " + std::to_string(message.point.y) + ")";
  }
  return text;
}

std::string Describe(const ExpectedMessage& message) {
  std::string text = MessageName(message.message) + " to " + message.role;
  if (message.wParamMask != 0) text += " wParam " + HexText(message.wParam);
  // A row that compares just the scan code shows it shifted back down: 0x001E0000 prints as
  // 0x0000001E.
  if (message.lParamMask == kScanCodeBits) {
    text += " scan " + HexText(message.lParam >> 16);
  } else if (message.lParamMask != 0) {
    text += " lParam " + HexText(message.lParam);
  }
  return text;
}

std::string Describe(const std::vector<TargetMessage>& messages) {
  std::string text;
  const unsigned long long first = messages.empty() ? 0 : messages.front().us;
  for (const TargetMessage& message : messages) {
    // Times count from the first message in whole milliseconds, rounded down: 1,999 microseconds
    // print as +1 ms. The unsigned difference needs the first message to be the earliest.
    text += "  +" + std::to_string((message.us - first) / 1000) + " ms " + Describe(message) + "\n";
  }
  return text;
}

::testing::AssertionResult MessagesAre(const std::vector<TargetMessage>& actual,
                                       const std::vector<ExpectedMessage>& expected) {
  size_t row = 0;
  // The walk stops at the first mismatch or at the end of the shorter sequence. Unless both end
  // together, row is therefore a valid index into at least one of them, which the failure text
  // below relies on.
  while (row < actual.size() && row < expected.size() && Matches(actual[row], expected[row])) {
    ++row;
  }
  if (row == actual.size() && row == expected.size()) return ::testing::AssertionSuccess();
  std::string wanted;
  for (const ExpectedMessage& message : expected) wanted += "  " + Describe(message) + "\n";
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  if (row < expected.size()) {
    failure << "row " << row << ": expected " << Describe(expected[row]) << ", ";
    failure << (row < actual.size() ? "got " + Describe(actual[row]) : std::string("got nothing"));
  } else {
    failure << "row " << row << ": unexpected " << Describe(actual[row]);
  }
  return failure << "\nexpected:\n" << wanted << "received:\n" << Describe(actual);
}

}  // namespace input
}  // namespace e2e
