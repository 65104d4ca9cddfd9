/*
 * Prints the values loaded from config.ini as aligned lines, mostly with the raw number beside its
 * meaning. Missing values are recognised by what the loaded struct holds, -1 for a number and an
 * empty string for a text, and are labelled as absent.
 */
#include "cli/ConfigView.h"

#include <cstdio>
#include <string>

namespace {

std::string Value(std::int32_t value) {
  return value == -1 ? "-1 (absent)" : std::to_string(value);
}

// Exactly 1 counts as on, the same test SwitchProfile makes before asking for the notice: 2 prints
// "2 (off)".
std::string Switch(std::int32_t value) {
  return std::to_string(value) + (value == 1 ? " (on)" : " (off)");
}

bool AllZero(const std::uint8_t* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

void Line(std::ostream& out, const char* label, const std::string& value) {
  char head[32];
  // Pads the label to 22 columns so that the values line up; a label over 31 characters would be
  // cut to fit the buffer.
  std::snprintf(head, sizeof head, "%-22s", label);
  out << head << value << '\n';
}

// Keeps the low 16 bits: -1 gives 0xFFFF, and 70000 gives 0x1170.
std::string Hex16(std::int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value) & 0xFFFFu);
  return text;
}

}  // namespace

void ShowConfig(const ConfigValues& c, std::ostream& out) {
  // 0 to 4 also name the profile's file. Anything else means none is current: 7 prints "7 (no
  // profile current)", and -1 is marked absent as well.
  const std::string current = c.currentProfile >= 0 && c.currentProfile <= 4
                                  ? std::to_string(c.currentProfile) + " (config\\Default" +
                                        std::to_string(c.currentProfile) + ".gmp)"
                                  : Value(c.currentProfile) + " (no profile current)";
  Line(out, "Current profile:", current);
  Line(out, "Device:",
       c.device == 1   ? "1 (mouse connected)"
       : c.device == 0 ? "0 (mouse not connected)"
                       : Value(c.device));
  Line(out, "MouseType:", Value(c.mouseType));
  Line(out, "MouseColor:", Value(c.mouseColor));
  // The fields of osd are read just when the settings are valid; otherwise one line replaces them.
  if (!c.osdSettingsValid) {
    Line(out, "OSD settings:", "absent or invalid (every OSD off)");
  } else {
    const OsdSettings& osd = c.osd;
    out << "OSD settings:\n";
    Line(out, "  ShowProfileOsd:", Switch(osd.ShowProfileOsd));
    Line(out, "  ShowMacroOsd:", Switch(osd.ShowMacroOsd));
    Line(out, "  ShowCpiOsd:", Switch(osd.ShowCpiOsd));
    Line(out, "  OsdValueHigh:",
         std::to_string(osd.OsdValueHigh) + " (sent as " + Hex16(osd.OsdValueHigh) + ")");
    Line(out, "  OsdValueLow:",
         std::to_string(osd.OsdValueLow) + " (sent as " + Hex16(osd.OsdValueLow) + ")");
    // The remaining bytes are summed up in one line, enough to show that something is stored
    // there.
    const bool othersZero =
        AllZero(osd.Unused0, sizeof osd.Unused0) && AllZero(osd.Unused1, sizeof osd.Unused1) &&
        AllZero(osd.Unused2, sizeof osd.Unused2) && AllZero(osd.Unused3, sizeof osd.Unused3);
    Line(out, "  other bytes:", othersZero ? "all 0" : "not all 0 (the customizer's)");
  }
  out << "Macro OSD:\n";
  // An empty text is shown as absent, so a key with nothing after it looks the same as a missing
  // one.
  Line(out, "  Number:", c.macroOsdNumber.empty() ? "(absent)" : c.macroOsdNumber);
  Line(out, "  MacroName:", c.macroOsdName.empty() ? "(absent)" : c.macroOsdName);
  Line(out, "OSD message:", c.osdMessage.empty() ? "(absent)" : c.osdMessage);
}
