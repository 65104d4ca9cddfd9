// Macros and key combinations of the mouse's buttons, played by the real
// monitor into a real foreground window: the keys and buttons it receives,
// their order, the held-key repeat, a stop and the keys it releases.
#include <windows.h>

#include "InputCodes.h"
#include "InputTest.h"

namespace e2e {
namespace input {
namespace {

// Virtual keys and US-layout scan codes as the target window sees them. The
// player sends the generic VK_SHIFT for left Shift, with VK_SHIFT's scan code.
constexpr unsigned kVkC = 0x43, kScanC = 0x2E;
constexpr unsigned kVkShift = 0x10, kScanShift = 0x2A;

std::vector<ExpectedMessage> Repeated(const std::vector<ExpectedMessage>& pass, int times) {
  std::vector<ExpectedMessage> all;
  for (int i = 0; i < times; ++i) all.insert(all.end(), pass.begin(), pass.end());
  return all;
}

class MacroInput : public InputTest {
 protected:
  void StartWith(const ProfileText& profile) {
    ASSERT_NO_FATAL_FAILURE(StartMonitorWithProfiles({profile}));
    ASSERT_NO_FATAL_FAILURE(StartTarget());
  }
  void Press(int button) { DeviceEvent(kButtonEvent, static_cast<unsigned>(button)); }
  void Release(int button) { DeviceEvent(kButtonEvent, kReleased | static_cast<unsigned>(button)); }
};

struct MacroCase {
  const char* name;
  int repeatCount;
  std::vector<MacroAction> actions;
  std::vector<ExpectedMessage> expected;
};

const MacroCase kMacroCases[] = {
    {"keys and every mouse button, two passes",
     2,
     {{kKeyA, kPress, 20},
      {kKeyA, kRelease, 20},
      {kLeftShift, kPress, 20},
      {kKeyB, kPress, 20},
      {kKeyB, kRelease, 20},
      {kLeftShift, kRelease, 20},
      {kLeftButton, kPress, 20},
      {kLeftButton, kRelease, 20},
      {kRightButton, kPress, 20},
      {kRightButton, kRelease, 20},
      {kMiddleButton, kPress, 20},
      {kMiddleButton, kRelease, 20},
      {kXButton1, kPress, 20},
      {kXButton1, kRelease, 20},
      {kXButton2, kPress, 20},
      {kXButton2, kRelease, 20}},
     Repeated({KeyDown(kVkA, kScanA), KeyUp(kVkA, kScanA), KeyDown(kVkShift, kScanShift),
               KeyDown(kVkB, kScanB), KeyUp(kVkB, kScanB), KeyUp(kVkShift, kScanShift),
               Button(WM_LBUTTONDOWN), Button(WM_LBUTTONUP), Button(WM_RBUTTONDOWN),
               Button(WM_RBUTTONUP), Button(WM_MBUTTONDOWN), Button(WM_MBUTTONUP),
               XButton(WM_XBUTTONDOWN, XBUTTON1), XButton(WM_XBUTTONUP, XBUTTON1),
               XButton(WM_XBUTTONDOWN, XBUTTON2), XButton(WM_XBUTTONUP, XBUTTON2)},
              2)},
    // A press held longer than 500 ms repeats every 33 ms as a release and a
    // new press: 600 ms gives four repeats.
    {"key held for 600 ms",
     1,
     {{kKeyA, kPress, 600}, {kKeyA, kRelease, 20}},
     {KeyDown(kVkA, kScanA), KeyUp(kVkA, kScanA), KeyDown(kVkA, kScanA), KeyUp(kVkA, kScanA),
      KeyDown(kVkA, kScanA), KeyUp(kVkA, kScanA), KeyDown(kVkA, kScanA), KeyUp(kVkA, kScanA),
      KeyDown(kVkA, kScanA), KeyUp(kVkA, kScanA)}},
    {"repeat count 0 plays once",
     0,
     {{kKeyB, kPress, 20}, {kKeyB, kRelease, 20}},
     {KeyDown(kVkB, kScanB), KeyUp(kVkB, kScanB)}},
};

// The first repeat of a held key (a release and a press) follows its press
// after 500 ms, the others follow 33 ms apart, and the key's own release
// comes at the press's stored delay: waits are never shorter than stored,
// counted from before the button press that started the macro.
void ExpectHeldKeyTiming(const std::vector<TargetMessage>& keys, unsigned long long pressedUs,
                         double heldMs) {
  for (size_t i = 1; i < keys.size(); ++i) {
    const double leastMs =
        i + 1 == keys.size() ? heldMs : 500.0 + 33.0 * static_cast<double>((i - 1) / 2);
    EXPECT_GE(MsAfter(pressedUs, keys[i]), leastMs) << "message " << i << "\n" << Describe(keys);
  }
}

TEST_F(MacroInput, MacrosReachTheForegroundWindowInOrder) {
  ProfileText profile;
  for (size_t i = 0; i < std::size(kMacroCases); ++i) {
    const int button = kMacroButton + static_cast<int>(i);
    profile.Button(button, MacroButton(button, kMacroCases[i].repeatCount, kMacroCases[i].actions));
  }
  ASSERT_NO_FATAL_FAILURE(StartWith(profile));
  size_t seen = 0;
  for (size_t i = 0; i < std::size(kMacroCases); ++i) {
    const MacroCase& macro = kMacroCases[i];
    SCOPED_TRACE(macro.name);
    const unsigned long long pressedUs = MicrosecondsNow();
    ASSERT_NO_FATAL_FAILURE(Press(kMacroButton + static_cast<int>(i)));
    const std::vector<TargetMessage> received =
        target->NewMessagesOnceSettled(seen, macro.expected.size(), IsInput);
    const ::testing::AssertionResult inOrder = MessagesAre(received, macro.expected);
    EXPECT_TRUE(inOrder);
    const double heldMs = macro.actions.front().delayMs;
    if (inOrder && heldMs > 500) ExpectHeldKeyTiming(received, pressedUs, heldMs);
    seen += received.size();
  }
}

// A press of a macro button during a long wait lets the wait run out, stops
// the macro before its next action and releases what it holds, newest
// first, 50 ms apart. The press starts nothing, whether it is of the playing
// button or of another one; the press after that plays the macro again.
TEST_F(MacroInput, PressDuringAWaitStopsTheMacroAndReleasesTheHeldKeyAndButton) {
  constexpr int kOtherButton = kMacroButton + 1;
  ASSERT_NO_FATAL_FAILURE(StartWith(
      ProfileText()
          .Button(kMacroButton, MacroButton(kMacroButton, 1,
                                            {{kKeyA, kPress, 20},
                                             {kLeftButton, kPress, 20},
                                             {kKeyB, kPress, 20},
                                             {kKeyB, kRelease, 800},
                                             {kKeyC, kPress, 20},
                                             {kKeyC, kRelease, 20},
                                             {kLeftButton, kRelease, 20},
                                             {kKeyA, kRelease, 20}}))
          .Button(kOtherButton,
                  MacroButton(kOtherButton, 1, {{kKeyD, kPress, 20}, {kKeyD, kRelease, 20}}))));
  const std::vector<ExpectedMessage> stoppedMacro = {KeyDown(kVkA, kScanA), Button(WM_LBUTTONDOWN),
                                                     KeyDown(kVkB, kScanB), KeyUp(kVkB, kScanB),
                                                     Button(WM_LBUTTONUP),  KeyUp(kVkA, kScanA)};
  size_t seen = 0;
  for (int stopButton : {kMacroButton, kOtherButton}) {
    SCOPED_TRACE("stopped by button " + std::to_string(stopButton));
    const unsigned long long pressedUs = MicrosecondsNow();
    ASSERT_NO_FATAL_FAILURE(Press(kMacroButton));
    ASSERT_EQ(target->WaitForMessages(seen + 4, IsInput).size(), seen + 4) << target->LogText();
    ASSERT_NO_FATAL_FAILURE(Press(stopButton));
    const std::vector<TargetMessage> stopped = target->NewMessagesOnceSettled(seen, 6, IsInput);
    ASSERT_TRUE(MessagesAre(stopped, stoppedMacro));
    // Three waits of 20 ms and the one of 800 before the stop takes effect,
    // then 50 ms between the two releases.
    EXPECT_GE(MsAfter(pressedUs, stopped[4]), 860.0) << "the wait was cut short\n"
                                                     << Describe(stopped);
    EXPECT_GE(MsAfter(pressedUs, stopped[5]), 910.0) << Describe(stopped);
    seen += stopped.size();
  }

  ASSERT_NO_FATAL_FAILURE(Press(kMacroButton));
  EXPECT_TRUE(MessagesAre(
      target->NewMessagesOnceSettled(seen, 8, IsInput),
      {KeyDown(kVkA, kScanA), Button(WM_LBUTTONDOWN), KeyDown(kVkB, kScanB), KeyUp(kVkB, kScanB),
       KeyDown(kVkC, kScanC), KeyUp(kVkC, kScanC), Button(WM_LBUTTONUP), KeyUp(kVkA, kScanA)}));
}

// Combinations pressed and released at once, before any repeat: modifiers
// go down in the order Ctrl, Shift, then the key, and come up in reverse.
struct ComboCase {
  const char* name;
  uint8_t key;
  uint8_t modifiers;
  std::vector<ExpectedMessage> expected;
};

const ComboCase kComboCases[] = {
    {"Ctrl+C",
     kKeyC,
     kCtrl,
     {KeyDown(kVkControl, kScanControl), KeyDown(kVkC, kScanC), KeyUp(kVkC, kScanC),
      KeyUp(kVkControl, kScanControl)}},
    {"the no-modifiers bit overrides Ctrl",
     kKeyC,
     kNoModifiers | kCtrl,
     {KeyDown(kVkC, kScanC), KeyUp(kVkC, kScanC)}},
    {"Ctrl+Shift+C",
     kKeyC,
     kShift | kCtrl,
     {KeyDown(kVkControl, kScanControl), KeyDown(kVkShift, kScanShift), KeyDown(kVkC, kScanC),
      KeyUp(kVkC, kScanC), KeyUp(kVkShift, kScanShift), KeyUp(kVkControl, kScanControl)}},
    {"Ctrl and Shift without a key",
     0,
     kShift | kCtrl,
     {KeyDown(kVkControl, kScanControl), KeyDown(kVkShift, kScanShift), KeyUp(kVkShift, kScanShift),
      KeyUp(kVkControl, kScanControl)}},
};

TEST_F(MacroInput, KeyCombinationsPressAndReleaseTheirKeysInOrder) {
  constexpr int kFirstButton = 4;
  ProfileText profile;
  for (size_t i = 0; i < std::size(kComboCases); ++i) {
    const int button = kFirstButton + static_cast<int>(i);
    profile.Button(button,
                   KeyCombinationButton(button, kComboCases[i].key, kComboCases[i].modifiers));
  }
  ASSERT_NO_FATAL_FAILURE(StartWith(profile));
  size_t seen = 0;
  for (size_t i = 0; i < std::size(kComboCases); ++i) {
    const ComboCase& combo = kComboCases[i];
    SCOPED_TRACE(combo.name);
    const int button = kFirstButton + static_cast<int>(i);
    ASSERT_NO_FATAL_FAILURE(Press(button));
    ASSERT_NO_FATAL_FAILURE(Release(button));
    const std::vector<TargetMessage> received =
        target->NewMessagesOnceSettled(seen, combo.expected.size(), IsInput);
    EXPECT_TRUE(MessagesAre(received, combo.expected));
    seen += received.size();
  }
}

// Held for about 1.3 s: the key repeats 1,000 ms after the press, then every
// 100 ms, as a release and a press with Ctrl kept down.
TEST_F(MacroInput, HeldKeyCombinationRepeatsAfterASecondThenEvery100ms) {
  constexpr int kButton = 5;
  ASSERT_NO_FATAL_FAILURE(
      StartWith(ProfileText().Button(kButton, KeyCombinationButton(kButton, kKeyC, kCtrl))));
  const unsigned long long pressedUs = MicrosecondsNow();
  ASSERT_NO_FATAL_FAILURE(Press(kButton));
  Sleep(1300);
  ASSERT_NO_FATAL_FAILURE(Release(kButton));
  target->WaitForMessages(
      1, [](const TargetMessage& m) { return m.message == WM_KEYUP && m.wParam == kVkControl; });
  const std::vector<TargetMessage> keys = target->Messages(IsInput);

  ASSERT_GE(keys.size(), 4u) << Describe(keys);
  const size_t repeats = (keys.size() - 4) / 2;
  std::vector<ExpectedMessage> expected = {KeyDown(kVkControl, kScanControl),
                                           KeyDown(kVkC, kScanC)};
  for (size_t i = 0; i < repeats; ++i) {
    expected.push_back(KeyUp(kVkC, kScanC));
    expected.push_back(KeyDown(kVkC, kScanC));
  }
  expected.push_back(KeyUp(kVkC, kScanC));
  expected.push_back(KeyUp(kVkControl, kScanControl));
  ASSERT_TRUE(MessagesAre(keys, expected));
  // Repeats at 1,000, 1,100, 1,200 (and perhaps 1,300) ms: a timer that
  // kept its first period would give one at most.
  ASSERT_GE(repeats, 2u) << "held for 1.3 s\n" << Describe(keys);
  for (size_t i = 0; i < repeats; ++i) {
    EXPECT_GE(MsAfter(pressedUs, keys[2 * i + 2]), 1000.0 + 100.0 * static_cast<double>(i))
        << "repeat " << i + 1 << "\n"
        << Describe(keys);
  }
}

}  // namespace
}  // namespace input
}  // namespace e2e
