/*
 * Puts a button's function number and a macro's actions into words. A function that needs more of
 * the button's fields is handled in the switch; the others are looked up in two tables of fixed
 * texts, first the named functions, then the shortcuts. A number found nowhere is printed as it
 * is, so every button gets a text.
 */
#include "cli/ButtonFunctionText.h"

#include <cstring>
#include <iterator>

#include "cli/KeyNames.h"
#include "device/MacroBlock.h"

namespace {

struct NamedFunction {
  int functionType;
  const char* text;
};

// The functions the mouse carries out by itself, by the report it is sent.
constexpr NamedFunction kNamedFunctions[] = {
    {0, "no function"},
    {1, "left button"},
    {2, "right button"},
    {3, "middle button"},
    {7, "X button 1"},
    {8, "X button 2"},
    {22, "OTG speed"},
    {25, "media: open the media player"},
    {26, "media: previous track"},
    {27, "media: next track"},
    {28, "media: play/pause"},
    {29, "media: stop"},
    {30, "media: mute"},
    {31, "media: volume up"},
    {32, "media: volume down"},
    {33, "open the calculator"},
    {34, "open the mail program"},
    {35, "browser: favourites"},
    {36, "browser: forward"},
    {37, "browser: back"},
    {38, "browser: stop"},
    {39, "open My Computer"},
    {40, "browser: refresh"},
    {41, "browser: home"},
    {42, "browser: search"},
    {86, "key Page Up"},
    {87, "key Page Down"},
};

// The built-in shortcuts the mouse plays as key sequences.
constexpr NamedFunction kShortcuts[] = {
    {48, "Ctrl+C"},       {49, "Ctrl+X"},    {50, "Ctrl+N"},      {51, "Ctrl+O"},
    {52, "Ctrl+V"},       {53, "Ctrl+P"},    {54, "Ctrl+Y"},      {55, "Ctrl+S"},
    {56, "Ctrl+Shift+S"}, {57, "Ctrl+A"},    {58, "Ctrl+Z"},      {64, "Alt+F4"},
    {65, "Ctrl+F"},       {66, "Ctrl+E"},    {67, "Alt+Space+X"}, {68, "Alt+Space+N"},
    {69, "Windows+D"},    {70, "Windows+R"}, {84, "Alt+Tab"},     {85, "Windows+L"},
};

// Returns nullptr for a number not in the table, which the callers use as the condition to go on
// to the next step. The texts are literals, so the pointer stays valid.
const char* Find(const NamedFunction* table, std::size_t count, int functionType) {
  for (std::size_t i = 0; i < count; ++i) {
    if (table[i].functionType == functionType) return table[i].text;
  }
  return nullptr;
}

// For fixed-size fields that may be full and so lack a terminating zero.
std::string FieldText(const char* field, std::size_t size) {
  return std::string(field, strnlen(field, size));
}

}  // namespace

std::string ButtonFunctionText(const ProfileRecord& profile, const MacroKeyInfo& button) {
  const int type = button.FunctionType;
  switch (type) {
    case kFunctionMacro: {
      const int count = UsableActionCount(button);
      return "macro '" + FieldText(button.MacroName, sizeof button.MacroName) +
             "': " + std::to_string(count) + (count == 1 ? " action" : " actions") + ", repeat " +
             std::to_string(button.RepeatCount);
    }
    case kFunctionKeyCombination: {
      // For this function the start of Actions holds key bytes, not macro actions. Copying them
      // with memcpy reads the raw bytes whatever the layout of MacroAction; the first two make up
      // the name.
      std::uint8_t combination[4];
      std::memcpy(combination, button.Actions, sizeof combination);
      return "key combination " + KeyCombinationName(combination[0], combination[1]);
    }
    case kFunctionOpenProgram:
      return "program " + FieldText(button.ProgramPath, sizeof button.ProgramPath);
    // Shown by number, with both parameters as stored.
    case 21:
      return "function 21 (parameters " + std::to_string(button.FunctionParam1) + ", " +
             std::to_string(button.FunctionParam2) + ")";
    default:
      break;
  }
  if (const char* text = Find(kNamedFunctions, std::size(kNamedFunctions), type)) {
    // Type 22 is the one named function with a value, and it comes from the profile, not the
    // button: an OTGSpeed of 4 gives "OTG speed 4".
    return type == 22 ? std::string(text) + " " + std::to_string(profile.OTGSpeed) : text;
  }
  if (const char* keys = Find(kShortcuts, std::size(kShortcuts), type)) {
    return std::string("shortcut ") + keys;
  }
  // The last resort keeps the number visible: 99, which is in neither table, gives "function 99".
  return "function " + std::to_string(type);
}

std::string MacroActionText(const MacroAction& action) {
  // A kind other than 1 or 2 is shown by its number, as "kind 5", so that odd data in a file stays
  // visible.
  const char* kind = action.Kind == 1 ? "press" : action.Kind == 2 ? "release" : nullptr;
  const std::string what =
      kind != nullptr ? std::string(kind) : "kind " + std::to_string(action.Kind);
  // The delay is named last because it follows the action: the wait comes after the press or
  // release.
  return what + " " + KeyName(action.Code) + ", then " + std::to_string(action.DelayMs) + " ms";
}
