/*
 * Builds sets of profile files, lays them into a program folder and computes the block that
 * loading them should give. Lay and Expected work from the same FolderProfiles members, so a
 * change in how one treats a missing file or key has to be made in the other too. UploadProfiles
 * assembles its set from the four builders in the unnamed namespace and leaves index 1 empty.
 * Those builders mix ordinary values with negative ones, absent ones and ones too large for a byte
 * or for 16 bits.
 */
#include "TestProfiles.h"

#include <windows.h>

#include "Files.h"

namespace e2e {

void FolderProfiles::Lay(ProgramFolder& folder) const {
  if (configFile) {
    std::string config = "[Setting]\r\n";
    // An absent key gets no line at all, which Expected counts as -1; a key written with the value
    // 0 is a different case.
    if (currentProfile) config += "CurrentProfile=" + std::to_string(*currentProfile) + "\r\n";
    if (mouseType) config += "MouseType=" + std::to_string(*mouseType) + "\r\n";
    if (mouseColor) config += "MouseColor=" + std::to_string(*mouseColor) + "\r\n";
    folder.WriteConfig(config);
  } else {
    // A file left by an earlier Lay would otherwise stay in the folder and no longer agree with
    // Expected. The result is ignored because the file may already be absent.
    DeleteFileA(folder.File("config.ini").c_str());
  }
  for (int i = 0; i < layout::kProfileCount; ++i) {
    if (files[i]) {
      folder.WriteProfile(i, files[i]->FileText());
    } else {
      DeleteFileA(folder.File("config\\Default" + std::to_string(i) + ".gmp").c_str());
    }
  }
}

Bytes FolderProfiles::Expected(const PointerRegistry& registry) const {
  // Without config.ini the three numbers do not count even when they are set, just as Lay does not
  // write them then.
  const std::int32_t current = configFile && currentProfile ? *currentProfile : -1;
  Bytes block = StartBlock(current, configFile && mouseType ? *mouseType : -1,
                           configFile && mouseColor ? *mouseColor : -1);
  for (int i = 0; i < layout::kProfileCount; ++i) {
    if (files[i]) {
      files[i]->Fill(block, i);
    } else {
      FillDefaultProfile(block, i);
    }
  }
  // The registry settings go on top of the current profile once it has been filled. With current
  // -1 or 5 no profile takes them, and the block stays as filled above.
  if (current >= 0 && current < layout::kProfileCount) ApplyPointerRead(block, current, registry);
  return block;
}

PointerRegistry QuietPointerRegistry() {
  PointerRegistry registry;
  // The values are texts, as the registry holds them, and all seven differ, so no field can pass
  // for another.
  registry.doubleClickSpeed = "430";
  registry.mouseSensitivity = "13";
  registry.mouseTrails = "5";
  registry.mouseSpeed = "2";
  registry.threshold1 = "4";
  registry.threshold2 = "7";
  registry.wheelScrollLines = "6";
  return registry;
}

namespace {

// Works on its own copy of file, so the caller must assign the result back. The index is appended
// to key, which gives CpiLevel_X0 to CpiLevel_X7.
ProfileFile Levels(ProfileFile file, const char* key, const std::int32_t (&levels)[8]) {
  for (int i = 0; i < 8; ++i) file.Int(key + std::to_string(i), levels[i]);
  return file;
}

// On-board profile 1: every kind of button the table changes.
ProfileFile FirstOnBoardProfile() {
  ProfileFile file;
  file.Text("ProFileName", "Upload One")
      .Int("PollingRate", 2)
      .Int("CpiStep", 5)
      .Int("Sensitivity_X", 26)
      .Int("Sensitivity_Y", 7)
      .Int("LightSwitch", 2)
      .Int("LightType", 7)
      .Int("ColorFlag", 1)
      .Int("OTGSpeed", 25);
  // 255 and 256 stand on either side of the one-byte limit; 300 is 0x12C and 511 is 0x1FF, so both
  // need a ninth bit.
  file = Levels(file, "CpiLevel_X", {10, 20, 255, 300, 256, 511, -3, 100});
  file = Levels(file, "CpiLevel_Y", {300, 9, 18, 27, 36, 45, 54, 511});
  const std::int32_t steps[8] = {1, 0, 1, 1, 0, 0, 1, 1};
  for (int i = 0; i < 8; ++i) file.Int("dpiStepFlag" + std::to_string(i), steps[i]);
  const std::int32_t colours[8] = {0x000061FF, 0x00123456, 0x00FF0000, 0x0000FF00,
                                   0x000000FF, 0x00ABCDEF, 0x00010203, 0x00FFFFFF};
  for (int i = 0; i < 8; ++i) file.Int("ClDPICustom" + std::to_string(i), colours[i]);

  file.Button(0, ButtonRecord(0, 1));
  file.Button(1, ButtonRecord(1, 2));
  // A user macro with two-byte events and four-byte ones (delays of 1,280 ms
  // and more), and the boundary 1,279 ms.
  file.Button(2, ButtonRecord(2, 16)
                     .Name("Two byte four byte")
                     .Repeat(2)
                     .Action(0, 0x04, 1, 100)
                     .Action(1, 0x04, 2, 0)
                     .Action(2, 0x05, 1, 2000)
                     .Action(3, 0x05, 2, 1279)
                     .Action(4, 0x06, 1, 1280)
                     .Action(5, 0x06, 2, 20));
  file.Button(3, ButtonRecord(3, 48));  // Ctrl+C
  file.Button(4, ButtonRecord(4, 5).KeyCombination(0x06, 0x05));
  file.Button(5, ButtonRecord(5, 17).Program("C:\\Windows\\notepad.exe"));
  file.Button(6, ButtonRecord(6, 21).Params(3, 9));
  // Function 22 goes with OTGSpeed halved in whole numbers, as noted at button 0 of
  // FourthOnBoardProfile: the 25 above gives 12.
  file.Button(7, ButtonRecord(7, 22));
  file.Button(8, ButtonRecord(8, 56));  // Ctrl+Shift+S
  file.Button(9, ButtonRecord(9, 99));  // not in the table
  file.Button(10, ButtonRecord(10, 21).Params(300, 4));
  file.Button(11, ButtonRecord(11, 86));
  // Button 12 is skipped whatever it holds.
  file.Button(12, ButtonRecord(12, 16).Repeat(1).Action(0, 0x10, 1, 10).Action(1, 0x10, 2, 10));
  file.Button(13, ButtonRecord(13, 67));  // Alt+Space, X
  file.Button(14, ButtonRecord(14, 9));
  file.Button(15, ButtonRecord(15, 16).Repeat(0));  // a macro without actions
  return file;
}

// On-board profile 3: a 40-action macro repeated 300 times, lighting off.
ProfileFile ThirdOnBoardProfile() {
  ProfileFile file;
  file.Text("ProFileName", "Upload Three")
      .Int("PollingRate", 0)
      .Int("CpiStep", 0)
      .Int("Sensitivity_X", 1)
      .Int("Sensitivity_Y", 20)
      .Int("LightSwitch", 0)
      .Int("LightType", 3)
      .Int("ColorFlag", 1)
      .Int("OTGSpeed", 7);
  file = Levels(file, "CpiLevel_X", {256, 257, 258, 259, 260, 261, 262, 263});
  file = Levels(file, "CpiLevel_Y", {1, 2, 3, 4, 5, 6, 7, 8});
  for (int i = 0; i < 8; ++i) file.Int("dpiStepFlag" + std::to_string(i), i % 2);
  ButtonRecord long_macro(0, 16);
  long_macro.Name("Forty").Repeat(300);
  for (int i = 0; i < 40; ++i) {
    // Two neighbouring actions share a code, the first with 1 and the second with 2, and the codes
    // run from 0x04 to 0x17. The delays grow from 0 to 39 * 30 = 1,170 ms, below the 1,280 ms from
    // which an event takes four bytes.
    long_macro.Action(i, static_cast<std::uint8_t>(0x04 + i / 2), i % 2 == 0 ? 1 : 2,
                      static_cast<std::uint16_t>(i * 30));
  }
  file.Button(0, long_macro);
  file.Button(1, ButtonRecord(1, 64));  // Alt+F4
  file.Button(2, ButtonRecord(2, 85));  // Win+L
  file.Button(3, ButtonRecord(3, 5).KeyCombination(0x2C, 0x1F));
  file.Button(4, ButtonRecord(4, 22));
  file.Button(5, ButtonRecord(5, 17));
  file.Button(6, ButtonRecord(6, 68));
  file.Button(7, ButtonRecord(7, 25));
  file.Button(8, ButtonRecord(8, 80));
  file.Button(9, ButtonRecord(9, 83));
  file.Button(10, ButtonRecord(10, 87));
  file.Button(11, ButtonRecord(11, 42));
  file.Button(13, ButtonRecord(13, 70));
  file.Button(14, ButtonRecord(14, 16).Repeat(-5).Action(0, 0xF0, 1, 50).Action(1, 0xF0, 2, 3000));
  file.Button(15, ButtonRecord(15, 21).Params(-1, 600));
  return file;
}

// On-board profile 4: most keys absent, so their fields are -1.
ProfileFile FourthOnBoardProfile() {
  ProfileFile file;
  file.Text("ProFileName", "Upload Four");
  file.Button(0, ButtonRecord(0, 22));  // OTGSpeed -1: (-1) / 2 = 0
  file.Button(1, ButtonRecord(1, 16).Repeat(1).Action(0, 0x1E, 1, 65535).Action(1, 0x1E, 2, 9));
  file.Button(2, ButtonRecord(2, 57));
  // 65536 + 2 is 0x10002, so a count cut to its low 16 bits would be 2.
  file.Button(5, ButtonRecord(5, 16).Repeat(65536 + 2).Action(0, 0x2A, 1, 10));
  return file;
}

// Profile index 4 is never uploaded, whatever it holds.
ProfileFile FifthProfile() {
  ProfileFile file;
  file.Text("ProFileName", "Not on board").Int("PollingRate", 0);
  file.Button(0, ButtonRecord(0, 16).Repeat(3).Action(0, 0x04, 1, 10));
  file.Button(1, ButtonRecord(1, 48));
  return file;
}

}  // namespace

FolderProfiles UploadProfiles() {
  FolderProfiles profiles;
  profiles.files[0] = FirstOnBoardProfile();
  // files[1] stays missing: on-board profile 2 gets the default profile.
  profiles.files[2] = ThirdOnBoardProfile();
  profiles.files[3] = FourthOnBoardProfile();
  profiles.files[4] = FifthProfile();
  // The index counts from 0, so the current profile is the one from FourthOnBoardProfile, and
  // Expected applies the registry to it.
  profiles.currentProfile = 3;
  profiles.mouseType = 2;
  profiles.mouseColor = 1;
  return profiles;
}

}  // namespace e2e
