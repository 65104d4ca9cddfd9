// The button functions of one on-board profile: the 128-byte button table
// (command 13) and the macro blocks (command 15) of its buttons.
#pragma once

#include <cstdint>

#include "profiles/ProfileData.h"

constexpr int kOnBoardMacroSlots = 64;  // 16 buttons of 4 on-board profiles

// What the button phase of an upload sends, indexed by MacroNumber - 1.
struct UploadStaging {
  std::uint8_t ButtonTable[128];
  std::uint8_t MacroBlock[kOnBoardMacroSlots][128];
  std::uint8_t MacroReady[kOnBoardMacroSlots];

  void Clear();
};

// The on-board macro slot, 1 to 64, of button 0-15 of profile index 0-3.
int MacroNumber(int profileIndex, int button);

// Fills the staging's ButtonTable from record k (0-3) of Profiles and, for
// every button the mouse plays as a key sequence, its MacroBlock and
// MacroReady flag. Writes nothing else; a k outside 0-3 writes nothing.
void BuildButtonData(const ProfileData& block, int k, UploadStaging& staging);
