// `import` refuses JSON that does not fit the record, naming the key, and
// then writes nothing; it writes atomically and replaces a file only when
// told to.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "CliTestSupport.h"
#include "cli/ProfileJson.h"
#include "cli/ProfileLoad.h"
#include "profiles/ProfileStore.h"

namespace {

using cli_test::Qmxprofile;

// A complete JSON form of a default record. Each changed row starts from it and alters one thing,
// so a refusal can only come from that change.
Json DefaultJson() {
  ProfileRecord record;
  std::memset(&record, 0, sizeof record);
  MakeDefaultProfile(record, 0);
  return ProfileToJson(record);
}

// The text is a function, so the JSON is built only when its row runs. The message leaves out the
// ending "; nothing written", which the loop adds for every row.
struct ImportCase {
  const char* what;
  std::function<std::string()> text;
  std::string message;  // after "FILE: "
};

// `change` is captured by value because the returned function runs long after the caller's
// temporary is gone; a reference would dangle. Each call changes a fresh default, so no row sees
// another's change.
std::function<std::string()> Changed(const std::function<void(Json&)>& change) {
  return [change] {
    Json json = DefaultJson();
    change(json);
    return json.dump();
  };
}

TEST(QmxprofileImport, RefusesWhatTheRecordCannotHoldAndWritesNothing) {
  // The numbers lie just past their limits. 2147483648 is one above the largest 32-bit integer and
  // -2147483649 one below the smallest; 256 and 65536 are the first values too large for 8 and 16
  // bits. Texts of 250 and 20 characters are one longer than fits. erase(7) leaves 7 of 8 entries.
  // The cut-off JSON text is 16 characters long, so its parse error is at column 17. The bytes E2
  // 82 AC are the UTF-8 form of U+20AC, which lies above U+00FF.
  const ImportCase cases[] = {
      {"not JSON", [] { return std::string("{\"ProFileName\": "); },
       "not JSON: parse error at line 1, column 17: syntax error while parsing value - "
       "unexpected end of input; expected '[', '{', or a literal"},
      {"a number too large even for a double", [] { return std::string("{\"CpiStep\": 1e999}"); },
       "not JSON: number overflow parsing '1e999'"},
      {"not an object", [] { return std::string("[1, 2]"); }, "must be a JSON object"},
      {"a key missing", Changed([](Json& j) { j.erase("PollingRate"); }), "PollingRate: missing"},
      {"an unknown key", Changed([](Json& j) { j["Polling"] = 1; }), "Polling: unknown key"},
      {"a text for a number", Changed([](Json& j) { j["CpiStep"] = "2"; }),
       "CpiStep: must be a whole number"},
      {"a fraction", Changed([](Json& j) { j["CpiStep"] = 2.5; }),
       "CpiStep: must be a whole number"},
      {"true for a number", Changed([](Json& j) { j["Orientation"] = true; }),
       "Orientation: must be a whole number"},
      {"above 32 bits", Changed([](Json& j) { j["CpiLevel_X"][3] = 2147483648LL; }),
       "CpiLevel_X[3]: 2147483648 does not fit a 32-bit integer"},
      {"below 32 bits", Changed([](Json& j) { j["DbleClickSpeed"] = -2147483649LL; }),
       "DbleClickSpeed: -2147483649 does not fit a 32-bit integer"},
      {"a byte field of 256", Changed([](Json& j) { j["dpibyDpiIndicator"][9] = 256; }),
       "dpibyDpiIndicator[9]: 256 does not fit a byte (0 to 255)"},
      {"a negative byte", Changed([](Json& j) { j["DpiIndicationType"] = -1; }),
       "DpiIndicationType: -1 does not fit a byte (0 to 255)"},
      {"an array too short", Changed([](Json& j) { j["CpiLevel_Y"].erase(7); }),
       "CpiLevel_Y: must have 8 entries, not 7"},
      {"a number for an array", Changed([](Json& j) { j["ClDPICustom"] = 0; }),
       "ClDPICustom: must be an array of 8"},
      {"a name too long", Changed([](Json& j) { j["ProFileName"] = std::string(250, 'n'); }),
       "ProFileName: is 250 characters long; at most 249 fit"},
      {"a line break in a text", Changed([](Json& j) { j["GameFile"] = "a\nb"; }),
       "GameFile: holds a control character, which a profile file cannot keep"},
      {"a character beyond 8 bits", Changed([](Json& j) { j["GameFile"] = "\xE2\x82\xAC"; }),
       "GameFile: holds a character outside the 8-bit set (U+0000 to U+00FF)"},
      {"a number for a text", Changed([](Json& j) { j["GameFile"] = 5; }),
       "GameFile: must be a string"},
      {"15 button records", Changed([](Json& j) { j["MacroKeyInfo"].erase(15); }),
       "MacroKeyInfo: must have 16 entries, not 15"},
      {"a button field missing",
       Changed([](Json& j) { j["MacroKeyInfo"][4].erase("RepeatCount"); }),
       "MacroKeyInfo[4].RepeatCount: missing"},
      {"a button type above a byte",
       Changed([](Json& j) { j["MacroKeyInfo"][2]["FunctionType"] = 300; }),
       "MacroKeyInfo[2].FunctionType: 300 does not fit a byte (0 to 255)"},
      {"an action count above 16 bits",
       Changed([](Json& j) { j["MacroKeyInfo"][0]["ActionCount"] = 65536; }),
       "MacroKeyInfo[0].ActionCount: 65536 does not fit a 16-bit value (0 to 65535)"},
      {"39 actions", Changed([](Json& j) { j["MacroKeyInfo"][1]["Actions"].erase(0); }),
       "MacroKeyInfo[1].Actions: must have 40 entries, not 39"},
      {"a delay too long",
       Changed([](Json& j) { j["MacroKeyInfo"][3]["Actions"][39]["DelayMs"] = 70000; }),
       "MacroKeyInfo[3].Actions[39].DelayMs: 70000 does not fit a 16-bit value (0 to 65535)"},
      {"an unknown action field",
       Changed([](Json& j) { j["MacroKeyInfo"][3]["Actions"][0]["Wait"] = 1; }),
       "MacroKeyInfo[3].Actions[0].Wait: unknown key"},
      {"a macro name too long",
       Changed([](Json& j) { j["MacroKeyInfo"][6]["MacroName"] = std::string(20, 'm'); }),
       "MacroKeyInfo[6].MacroName: is 20 characters long; at most 19 fit"},
  };
  // All rows share one folder and one output name. A file wrongly written by one row would
  // therefore also fail the rows after it.
  cli_test::ScratchFolder folder;
  const std::string json = folder.File("profile.json");
  const std::string out = folder.File("out.gmp");
  for (const ImportCase& row : cases) {
    SCOPED_TRACE(row.what);
    // The JSON file is overwritten in each round, so the folder's count of files does not grow
    // with the rows.
    cli_test::WriteFile(json, row.text());
    const cli_test::Run run = Qmxprofile({"import", json, "-o", out});
    EXPECT_EQ(run.exitCode, 1);
    // The whole error text is compared, so a second complaint or a missing key path would fail the
    // row.
    EXPECT_EQ(run.err, json + ": " + row.message + "; nothing written\n");
    EXPECT_FALSE(std::filesystem::exists(out));
    // Counting the entries also finds a temporary file under another name, which the check for
    // `out` alone would miss.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.File("")),
                            std::filesystem::directory_iterator()),
              1)
        << "only the JSON file";
  }
}

TEST(QmxprofileImport, ReplacesAFileOnlyWithForce) {
  cli_test::ScratchFolder folder;
  const std::string json = folder.File("profile.json");
  const std::string out = folder.File("out.gmp");
  Json profile = DefaultJson();
  profile["ProFileName"] = "Imported";
  cli_test::WriteFile(json, profile.dump());
  // The old content is not a profile at all. It only has to be recognisable, so that an untouched
  // file can be told from a replaced one.
  cli_test::WriteFile(out, "kept");

  cli_test::Run run = Qmxprofile({"import", json, "-o", out});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, out + " exists; give --force to replace it; nothing written\n");
  EXPECT_EQ(cli_test::ReadFile(out), "kept");

  // The same command with nothing but --force added, so the different result comes from that
  // option alone.
  run = Qmxprofile({"import", json, "-o", out, "--force"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // Loading the result shows that a complete, readable profile took the place of the old bytes,
  // not merely that the file changed.
  EXPECT_STREQ(LoadProfileRecord(out).ProFileName, "Imported");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.File("")),
                          std::filesystem::directory_iterator()),
            2)
      << "no temporary file left";
}

TEST(QmxprofileImport, AFolderThatCannotTakeTheFileLeavesNothing) {
  cli_test::ScratchFolder folder;
  const std::string json = folder.File("profile.json");
  cli_test::WriteFile(json, DefaultJson().dump());
  // The JSON itself is valid, so the only reason for the failure is the missing parent folder.
  // import must not create that folder either.
  const std::string out = folder.File("no-such-folder/out.gmp");
  const cli_test::Run run = Qmxprofile({"import", json, "-o", out});
  EXPECT_EQ(run.exitCode, 1);
  // Only the ending of the message is compared here; the rest of the wording is left open.
  EXPECT_NE(run.err.find("nothing written"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(folder.File("no-such-folder")));
}

// The name is taken by a folder with a file in it: the rename fails even
// with --force, and the temporary file goes again.
TEST(QmxprofileImport, AFailedRenameLeavesNoTemporaryFile) {
  cli_test::ScratchFolder folder;
  const std::string json = folder.File("profile.json");
  cli_test::WriteFile(json, DefaultJson().dump());
  const std::string out = folder.File("taken");
  std::filesystem::create_directory(out);
  // The file inside lets the end of the test prove that --force did not remove the folder or its
  // content to make room.
  cli_test::WriteFile(out + "/inside", "kept");
  const cli_test::Run run = Qmxprofile({"import", json, "-o", out, "--force"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "cannot rename the new file to " + out + "; nothing written\n");
  // directory_iterator does not go into subfolders, so "inside" is not counted and the two entries
  // are the JSON file and the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.File("")),
                          std::filesystem::directory_iterator()),
            2)
      << "the JSON file and the folder only";
  EXPECT_EQ(cli_test::ReadFile(out + "/inside"), "kept");
}

// The arguments are given without the program's name; an empty list is a call without any command.
struct UsageCase {
  std::vector<std::string> arguments;
  int exitCode;
};

TEST(QmxprofileUsage, HelpVersionAndBadArgumentsGiveTheirExitCodes) {
  // 0 is for help and version, 2 for a call that cannot be carried out: a missing or unknown
  // argument, a slot outside the range (0 and 5 here), or a path that cannot be read. For diff
  // this keeps an unreadable file apart from exit code 1, which means that the files differ.
  const UsageCase cases[] = {
      {{"--help"}, 0},
      {{"--version"}, 0},
      {{"show", "--help"}, 0},
      {{"check", "--help"}, 0},
      {{"diff", "--help"}, 0},
      {{"export", "--help"}, 0},
      {{"import", "--help"}, 0},
      {{"upload", "--help"}, 0},
      {{"config", "--help"}, 0},
      {{"backup", "--help"}, 0},
      {{"restore", "--help"}, 0},
      {{"backup"}, 2},
      {{"backup", "/no/such/dir"}, 2},
      {{}, 2},
      {{"frobnicate"}, 2},
      {{"show"}, 2},
      {{"upload", "x.gmp", "--slot", "5"}, 2},
      {{"upload", "x.gmp", "--slot", "0"}, 2},
      {{"import", "x.json"}, 2},
      {{"show", "/no/such/file.gmp"}, 2},
      {{"config", "/no/such/config.ini"}, 2},
      {{"diff", "/no/such/a.gmp", "/no/such/b.gmp"}, 2},
  };
  for (const UsageCase& row : cases) {
    // The arguments are joined only to name the row in a failure message.
    std::string words;
    for (const std::string& word : row.arguments) words += word + " ";
    SCOPED_TRACE(words);
    const cli_test::Run run = Qmxprofile(row.arguments);
    EXPECT_EQ(run.exitCode, row.exitCode) << run.out << run.err;
    // A successful call has to print to the standard output. For the failing rows only the exit
    // code is fixed.
    if (row.exitCode == 0) {
      EXPECT_FALSE(run.out.empty());
    }
  }
  // The three literals are joined by the compiler, so QMXPROFILE_VERSION has to be defined as a
  // string literal, quotes included.
  EXPECT_EQ(Qmxprofile({"--version"}).out, "qmxprofile " QMXPROFILE_VERSION "\n");
  // Qmxprofile is called here without a MonitorAccess, unlike in the customizer tests, so these
  // commands have no monitor side to work with and end with the usage code.
  for (const char* command : {"live", "apply", "switch"}) {
    EXPECT_EQ(Qmxprofile({command}).exitCode, 2) << command << " needs the monitor's Windows";
  }
}

}  // namespace
