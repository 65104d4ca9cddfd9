/*
 * Prints a profile as labelled lines, followed by the CPI table, the buttons and the macros.
 * ShowProfile sets the order, and small helpers turn stored numbers into words or units. Many
 * lines show the raw stored value next to its meaning, so an unexpected value can still be seen.
 * Nothing in the record is changed.
 */
#include "cli/ShowProfile.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "cli/ButtonFunctionText.h"
#include "device/DeviceCommand.h"
#include "device/MacroBlock.h"

namespace {

// A level value of 10 is shown as 900.
constexpr int kCpiUnit = 90;  // the CPI shown for a level value of 1

// The length is bounded by the field, which may have no terminating zero.
std::string Text(const char* field, std::size_t size) {
  return std::string(field, strnlen(field, size));
}

// Only 1 counts as on; 2 or -1 prints "off", like 0.
std::string OnOff(std::int32_t flag) { return flag == 1 ? "on" : "off"; }

// 0x00BBGGRR as #RRGGBB.
std::string Colour(std::int32_t value) {
  // Red is in the lowest byte: 0x00FF8000 has red 00, green 80 and blue FF, and prints as
  // "#0080FF". The top byte is ignored. The unsigned copy keeps the shifts free of sign bits.
  const auto bits = static_cast<std::uint32_t>(value);
  char text[16];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", bits & 0xFF, (bits >> 8) & 0xFF,
                (bits >> 16) & 0xFF);
  return text;
}

// The rate is a whole-number division, so 8 ms gives 125 Hz and 3 ms gives 333. It needs an
// interval of at least 1 from ReportInterval.
std::string ReportRate(std::int32_t pollingRate) {
  const unsigned interval = ReportInterval(pollingRate);
  return std::to_string(1000 / interval) + " Hz (every " + std::to_string(interval) +
         " ms; PollingRate " + std::to_string(pollingRate) + ")";
}

const char* MediaPlayer(std::int32_t option) {
  switch (option) {
    case 0:
      return "Windows Media Player";
    case 1:
      return "iTunes";
    case 2:
      return "RealPlayer";
    case 3:
      return "Winamp";
    default:
      return "unknown";
  }
}

// Pads the label to 18 columns so that the values line up. The buffer cuts a label after 23
// characters.
void Line(std::ostream& out, const char* label, const std::string& value) {
  char head[24];
  std::snprintf(head, sizeof head, "%-18s", label);
  out << head << value << '\n';
}

void ShowCpiLevels(const ProfileRecord& p, std::ostream& out) {
  // Steps count from 0 in the record and from 1 on screen: CpiStep 2 prints "3 of 8". Widening
  // before the addition keeps the largest 32-bit value from overflowing.
  Line(out, "CPI step:",
       std::to_string(static_cast<long long>(p.CpiStep) + 1) + " of 8 (CpiStep " +
           std::to_string(p.CpiStep) + ")");
  out << "CPI levels:        level  X       Y       enabled  colour\n";
  for (int i = 0; i < 8; ++i) {
    char row[96];
    // The products are widened for the same reason: 30000000 * 90 exceeds 32 bits. Even the
    // longest products leave the row at 82 characters, within its buffer. A CpiStep outside 0 to 7
    // marks no row as active.
    std::snprintf(row, sizeof row, "                   %-6d %-7lld %-7lld %-8s %s%s\n", i + 1,
                  static_cast<long long>(p.CpiLevel_X[i]) * kCpiUnit,
                  static_cast<long long>(p.CpiLevel_Y[i]) * kCpiUnit,
                  p.dpiStepFlag[i] == 1 ? "yes" : "no", Colour(p.ClDPICustom[i]).c_str(),
                  i == p.CpiStep ? "  <- active" : "");
    out << row;
  }
}

void ShowButtons(const ProfileRecord& p, std::ostream& out) {
  out << "Buttons:\n";
  for (int b = 0; b < kButtonsPerProfile; ++b) {
    char number[16];
    // Numbers start at 1, as in the macro list below, so a reader can match a button to its macro.
    std::snprintf(number, sizeof number, "  %2d  ", b + 1);
    out << number << ButtonFunctionText(p, p.MacroKeyInfo[b]) << '\n';
  }
}

void ShowMacros(const ProfileRecord& p, std::ostream& out) {
  bool any = false;
  for (int b = 0; b < kButtonsPerProfile; ++b) {
    const MacroKeyInfo& button = p.MacroKeyInfo[b];
    if (button.FunctionType != kFunctionMacro) continue;
    // The heading waits for the first macro button, so a profile without one prints no empty
    // section.
    if (!any) out << "Macros:\n";
    any = true;
    out << "  button " << b + 1 << ", '" << Text(button.MacroName, sizeof button.MacroName)
        << "', repeat " << button.RepeatCount << ":\n";
    // The bound comes from UsableActionCount, not from the raw ActionCount field.
    const int count = UsableActionCount(button);
    if (count == 0) out << "    (no actions)\n";
    for (int i = 0; i < count; ++i) {
      out << "    " << i + 1 << ". " << MacroActionText(button.Actions[i]) << '\n';
    }
  }
}

}  // namespace

void ShowProfile(const ProfileRecord& p, std::ostream& out) {
  // Kept in a variable because an empty name is shown as "none".
  const std::string game = Text(p.GameFile, sizeof p.GameFile);
  Line(out, "Profile:", Text(p.ProFileName, sizeof p.ProFileName));
  Line(out, "Game:", game.empty() ? "none" : game);
  ShowCpiLevels(p, out);
  Line(out, "Report rate:", ReportRate(p.PollingRate));
  Line(out, "Sensitivity:",
       "X " + std::to_string(p.Sensitivity_X) + ", Y " + std::to_string(p.Sensitivity_Y));
  Line(out, "Lighting:",
       "LightSwitch " + std::to_string(p.LightSwitch) + ", LightType " +
           std::to_string(p.LightType) + ", ColorFlag " + std::to_string(p.ColorFlag) +
           (p.LightSwitch == 0 ? " (no lighting effect)" : ""));
  Line(out, "Pointer speed:", std::to_string(p.MouseSpeed) + " of 20");
  Line(out, "Acceleration:",
       OnOff(p.AccelerationFlag) + " (row " + std::to_string(p.Acceleration) + ")");
  Line(out, "Double-click:", std::to_string(p.DbleClickSpeed) + " ms");
  // With the flag at 1 the stored line count is left out.
  Line(out, "Wheel:",
       p.ScrollWheelFlag == 1 ? "one page a notch"
                              : std::to_string(p.ScrollWheelSpeed) + " lines a notch");
  Line(out, "Buttons swapped:", p.Orientation == 1 ? "yes" : "no");
  Line(out, "Pointer trails:",
       OnOff(p.bMouseTrails) + " (length " + std::to_string(p.MouseTrails) + ")");
  Line(out, "Tilt speed:", std::to_string(p.TiltSpeed) + " steps");
  Line(out, "Media player:",
       std::string(MediaPlayer(p.MediaOption)) + " (MediaOption " + std::to_string(p.MediaOption) +
           ")");
  ShowButtons(p, out);
  ShowMacros(p, out);
}
