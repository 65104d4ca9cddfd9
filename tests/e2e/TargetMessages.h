// Expected messages of input_target as tables, and the one checker that
// compares them with what the target recorded, row by row.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InputTarget.h"

namespace e2e {
namespace input {

// A row matches a recorded message with the same number and role whose
// wParam and lParam agree with the row's values in the bits of the masks.
struct ExpectedMessage {
  unsigned message;
  std::string role;
  unsigned long wParam;
  unsigned long wParamMask;
  unsigned long lParam;
  unsigned long lParamMask;
};

// Keys: the virtual key and the scan code (lParam bits 16-23).
ExpectedMessage KeyDown(unsigned virtualKey, unsigned scanCode, const std::string& role = "keys");
ExpectedMessage KeyUp(unsigned virtualKey, unsigned scanCode, const std::string& role = "keys");
// Mouse buttons; for the X buttons the button (high word of wParam).
ExpectedMessage Button(unsigned message, const std::string& role = "keys");
ExpectedMessage XButton(unsigned message, unsigned xButton, const std::string& role = "keys");
// Any message compared in full.
ExpectedMessage Exactly(unsigned message, const std::string& role, unsigned long wParam,
                        unsigned long lParam);

// The clock of TargetMessage::us, read in this process. A message reaches
// the target some time after it was sent, and that time varies, so the
// time between two received messages can be shorter than the time between
// their sending. What holds is that a message is received no earlier than
// it was sent: a stored delay is checked as the least time from a moment
// taken before the event that started the sequence.
unsigned long long MicrosecondsNow();
double MsAfter(unsigned long long startUs, const TargetMessage& message);

bool Matches(const TargetMessage& actual, const ExpectedMessage& expected);
std::string Describe(const TargetMessage& message);
std::string Describe(const ExpectedMessage& message);
std::string Describe(const std::vector<TargetMessage>& messages);

// Equal length and every row matching; otherwise names the first row that
// differs and lists both sequences.
::testing::AssertionResult MessagesAre(const std::vector<TargetMessage>& actual,
                                       const std::vector<ExpectedMessage>& expected);

}  // namespace input
}  // namespace e2e
