// export then import: the file import writes loads, as the monitor loads
// it, to the very record that was exported, with every field at its bounds.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>

#include "CliTestSupport.h"
#include "cli/ProfileFileText.h"
#include "cli/ProfileLoad.h"
#include "profiles/ProfileStore.h"

namespace {

using cli_test::Qmxprofile;

// Starts from the default profile at index 0, so each case changes only the fields it is about.
ProfileRecord DefaultRecord() {
  ProfileRecord record;
  // Zeroes the padding and the bytes behind each text as well. The test compares records with
  // memcmp, so a byte left unset could make two equal records differ.
  std::memset(&record, 0, sizeof record);
  MakeDefaultProfile(record, 0);
  return record;
}

void FillText(char* field, std::size_t size, char c) {
  // Fills size - 1 characters and ends them with a 0, the longest text the field can hold. The
  // size must be at least 1, as size - 1 would wrap around at 0.
  std::memset(field, c, size - 1);
  field[size - 1] = '\0';
}

// The bytes after a text's end are not kept in a file: they stay 0 here.
template <std::size_t N>
void SetText(char (&field)[N], const char* text) {
  std::memset(field, 0, N);
  // Copies at most N - 1 characters, so the last 0 from the memset stays as the end of the text
  // and a longer text is cut.
  std::strncpy(field, text, N - 1);
}

void SetAllIntegers(ProfileRecord& r, std::int32_t value) {
  // The list holds pointers into r. A field that is not listed keeps its default and is then not
  // tested at the bounds.
  for (std::int32_t* field :
       {&r.DbleClickSpeed, &r.ScrollWheelSpeed, &r.ScrollWheelFlag, &r.MouseSpeed,
        &r.Acceleration,   &r.AccelerationFlag, &r.MouseTrails,     &r.bMouseTrails,
        &r.TiltSpeed,      &r.MediaOption,      &r.Orientation,     &r.XYSynchronous,
        &r.Sensitivity_X,  &r.Sensitivity_Y,    &r.Cpi_X,           &r.Cpi_Y,
        &r.XYCpiFlag,      &r.CpiStep,          &r.ColorFlag,       &r.LightSwitch,
        &r.LightType,      &r.ColorOptions,     &r.ClCustom,        &r.DPIColor,
        &r.ColorType,      &r.PollingRate,      &r.ColorChangeMode, &r.OTGSpeed,
        &r.HeartBFlag,     &r.HeartBSpeed}) {
    *field = value;
  }
  // In this list the arrays decay to pointers and lose their length, so the 8 is written out.
  // LedDPIColor below is looped over directly and brings its own length.
  for (auto* array : {r.CpiLevel_X, r.CpiLevel_Y, r.ClDPICustom, r.DPIColorType, r.dpiStepFlag}) {
    for (int i = 0; i < 8; ++i) array[i] = value;
  }
  for (std::int32_t& colour : r.LedDPIColor) colour = value;
}

void SetButtons(ProfileRecord& r, std::uint8_t byte, std::int32_t integer, std::uint16_t word) {
  for (MacroKeyInfo& b : r.MacroKeyInfo) {
    b.ButtonIndex = b.FunctionType = byte;
    // The reserved bytes are set too, so an export or import that dropped them would show in the
    // comparison.
    b.Reserved0[0] = b.Reserved0[1] = b.Reserved1[0] = b.Reserved1[1] = byte;
    b.FunctionParam1 = b.FunctionParam2 = b.RepeatCount = integer;
    b.ActionCount = word;
    for (MacroAction& action : b.Actions) {
      action.Code = action.Kind = byte;
      action.DelayMs = word;
    }
  }
}

struct RoundTripCase {
  const char* what;
  std::function<void(ProfileRecord&)> change;
};

TEST(QmxprofileRoundTrip, ExportThenImportGivesTheSameRecord) {
  const RoundTripCase cases[] = {
      {"the default profile", [](ProfileRecord&) {}},
      {"every int32 at its lowest", [](ProfileRecord& r) { SetAllIntegers(r, INT32_MIN); }},
      {"every int32 at its highest", [](ProfileRecord& r) { SetAllIntegers(r, INT32_MAX); }},
      {"every int32 -1, as a missing key loads", [](ProfileRecord& r) { SetAllIntegers(r, -1); }},
      {"every byte field 0",
       [](ProfileRecord& r) {
         std::memset(r.dpibyDpiIndicator, 0, sizeof r.dpibyDpiIndicator);
         r.DpiIndicationType = 0;
       }},
      {"every byte field 255",
       [](ProfileRecord& r) {
         std::memset(r.dpibyDpiIndicator, 255, sizeof r.dpibyDpiIndicator);
         r.DpiIndicationType = 255;
       }},
      {"texts at their longest",
       [](ProfileRecord& r) {
         FillText(r.ProFileName, sizeof r.ProFileName, 'N');
         FillText(r.GameFile, sizeof r.GameFile, 'G');
         for (MacroKeyInfo& b : r.MacroKeyInfo) {
           FillText(b.MacroName, sizeof b.MacroName, 'M');
           FillText(b.ProgramPath, sizeof b.ProgramPath, 'P');
         }
       }},
      {"texts of one character and of 8-bit characters",
       [](ProfileRecord& r) {
         SetText(r.ProFileName, "x");
         // A hex escape runs on while hex digits follow. The r after \xC4 and the dot after \xFF
         // end them at one byte each.
         SetText(r.GameFile, "C:\\Spiele\\\xC4rger \xFF.exe");
         SetText(r.MacroKeyInfo[3].MacroName, "\x80\xA0\xE9");
       }},
      {"texts the reader would trim or unquote",
       [](ProfileRecord& r) {
         SetText(r.ProFileName, "  blanks around  ");
         SetText(r.GameFile, "\"quoted\"");
         SetText(r.MacroKeyInfo[0].ProgramPath, "'single' = ; [x]");
       }},
      {"a text of only a quote", [](ProfileRecord& r) { SetText(r.ProFileName, "\""); }},
      {"button records all 0", [](ProfileRecord& r) { SetButtons(r, 0, 0, 0); }},
      {"button records at their highest",
       [](ProfileRecord& r) { SetButtons(r, 255, INT32_MAX, 65535); }},
      {"button records at their lowest integers",
       [](ProfileRecord& r) { SetButtons(r, 0, INT32_MIN, 0); }},
  };
  cli_test::ScratchFolder folder;
  for (const RoundTripCase& row : cases) {
    SCOPED_TRACE(row.what);
    ProfileRecord record = DefaultRecord();
    row.change(record);
    const std::string original = folder.File("original.gmp");
    const std::string json = folder.File("profile.json");
    const std::string imported = folder.File("imported.gmp");
    cli_test::WriteFile(original, ProfileFileText(record));
    // The rows share one folder, so the file of the row before is still there. Without removing
    // it, an import that wrote nothing could pass on old data.
    std::filesystem::remove(imported);
    const ProfileRecord loaded = LoadProfileRecord(original);
    // Checks that the record survives writing and loading by itself, before any command runs. A
    // failure here points at the row or the file text, not at export or import. As an ASSERT it
    // ends the whole test, so later rows do not run.
    ASSERT_EQ(std::memcmp(&loaded, &record, sizeof record), 0) << "the fixture itself";

    const cli_test::Run exported = Qmxprofile({"export", original});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    // Export prints the JSON to its standard output; saving it here does what a shell redirection
    // would.
    cli_test::WriteFile(json, exported.out);
    const cli_test::Run run = Qmxprofile({"import", json, "-o", imported});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const ProfileRecord back = LoadProfileRecord(imported);
    EXPECT_EQ(std::memcmp(&back, &record, sizeof record), 0);
    // Asks the tool itself as well: its diff must agree with the byte comparison above.
    EXPECT_EQ(Qmxprofile({"diff", original, imported}).out, "same\n");
  }
}

}  // namespace
