// Writes the starting inputs of the fuzz targets, one folder per target:
//
//   make_seeds <folder>   ->  <folder>/fuzz_shared_block/, fuzz_upload/,
//                             fuzz_copydata/, fuzz_ini/, fuzz_import/
//
// The blocks are whole 42,796-byte settings blocks: all zero, sane defaults
// with each CurrentProfile, and busy ones whose buttons carry macros, key
// combinations and programs, with texts that fill their fields without a
// terminator. The last 20 bytes of a block (Reserved, which the monitor only
// carries) steer fuzz_shared_block and fuzz_upload; see the tables at the top
// of those files.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "profiles/Config.h"
#include "profiles/ProfileData.h"

namespace {

// Builds every starting input in memory and writes it as one file, with no randomness, so repeated
// runs write the same inputs. main sets this root once and creates its folder before the seed
// builders run. Each builder passes its finished bytes to WriteSeed, directly or through
// WriteText, and that joins root, target and seed name into the path. Settings blocks are layered:
// DefaultBlock clears and fills a block, MakeBusy overwrites parts of it, then single fields and
// the steering bytes are set. A folder or file error ends the program with status 1 and leaves the
// files already written.
std::string g_root;

// Creates one level only, so the parent must exist: main makes the root before a seed makes its
// target folder. A path that already exists is accepted, because WriteSeed calls this again for
// every seed of the same target.
void MakeFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
    std::perror(path.c_str());
    std::exit(1);
  }
}

void WriteSeed(const std::string& target, const std::string& name, const void* data,
               std::size_t size) {
  const std::string folder = g_root + "/" + target;
  MakeFolder(folder);
  const std::string path = folder + "/" + name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  // The result of fclose counts too, since buffered bytes may reach the disk only there and a full
  // disk would otherwise go unnoticed. The order matters: the file is closed only after a complete
  // write.
  if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
}

void WriteText(const std::string& target, const std::string& name, const std::string& text) {
  WriteSeed(target, name, text.data(), text.size());
}

// Takes the array by reference so that N is the field's real size. Text longer than N - 1 is cut
// and the last byte stays zero; seeds that need a field without a terminator use memset instead.
template <std::size_t N>
void PutText(char (&field)[N], const char* text) {
  std::memset(field, 0, N);
  std::strncpy(field, text, N - 1);
}

// The defaults a new profile gets.
void DefaultProfile(ProfileRecord& p, int i) {
  // Clears the whole record first, so every field not set below is zero and nothing of an earlier
  // use survives.
  std::memset(&p, 0, sizeof p);
  // The index counts from 0 and the name from 1: profile 0 becomes "Default1".
  std::snprintf(p.ProFileName, sizeof p.ProFileName, "Default%d", i + 1);
  p.DbleClickSpeed = 500;
  p.ScrollWheelSpeed = 3;
  p.MouseSpeed = 10;
  p.Acceleration = 10;
  p.MouseTrails = 4;
  p.TiltSpeed = 3;
  p.XYSynchronous = 1;
  p.Sensitivity_X = 10;
  p.Sensitivity_Y = 10;
  // Eight levels, copied as raw 32-bit values to both axes, so X and Y start out equal.
  const std::int32_t levels[8] = {8, 16, 24, 32, 40, 64, 100, 320};
  std::memcpy(p.CpiLevel_X, levels, sizeof levels);
  std::memcpy(p.CpiLevel_Y, levels, sizeof levels);
  p.CpiStep = 2;
  p.LightSwitch = 2;
  p.LightType = 2;
  p.ColorOptions = 18;
  p.ClCustom = 0x00FF0000;
  const std::int32_t colours[8] = {0x000000FF, 0x0000FF00, 0x00FF0000, 0x0000FFFF,
                                   0x00FF00FF, 0x00FFFF00, 0x000061FF, 0x00FFFFFF};
  std::memcpy(p.ClDPICustom, colours, sizeof colours);
  for (auto& t : p.DPIColorType) t = 1;
  p.PollingRate = 3;
  p.OTGSpeed = 10;
  p.HeartBFlag = 1;
  p.HeartBSpeed = 20;
  for (auto& f : p.dpiStepFlag) f = 1;
  const std::uint8_t indicators[10] = {1, 2, 3, 4, 4, 5, 5, 6, 6, 0};
  std::memcpy(p.dpibyDpiIndicator, indicators, sizeof indicators);
  p.DpiIndicationType = 1;
  // One entry per button, read by index below, so the table must have at least kButtonsPerProfile
  // entries. Buttons 6 to 13 get function 0, and the last two get 9 and 10.
  const std::uint8_t functions[16] = {1, 2, 3, 8, 7, 13, 0, 0, 0, 0, 0, 0, 0, 0, 9, 10};
  for (int b = 0; b < kButtonsPerProfile; ++b) {
    p.MacroKeyInfo[b].ButtonIndex = static_cast<std::uint8_t>(b);
    p.MacroKeyInfo[b].FunctionType = functions[b];
  }
}

std::unique_ptr<ProfileData> DefaultBlock(std::int32_t current) {
  auto block = std::make_unique<ProfileData>();
  // The block is later written to disk as raw bytes, so all of it, Reserved included, has to start
  // from a known value.
  std::memset(block.get(), 0, sizeof(ProfileData));
  block->CurrentProfile = current;
  for (int i = 0; i < kProfileCount; ++i) DefaultProfile(block->Profiles[i], i);
  return block;
}

// The count is stored as given and not checked against the actions, so a seed can claim more
// actions than it supplies. Actions beyond kMaxMacroActions are dropped, and slots that get none
// keep what the record held before.
void Macro(MacroKeyInfo& record, const char* name, std::int32_t repeat,
           const std::vector<MacroAction>& actions, std::uint16_t count) {
  record.FunctionType = 16;
  PutText(record.MacroName, name);
  record.RepeatCount = repeat;
  for (std::size_t i = 0; i < actions.size() && i < kMaxMacroActions; ++i) {
    record.Actions[i] = actions[i];
  }
  record.ActionCount = count;
}

// A combination has no fields of its own: its four bytes lie over the start of Actions, key first
// and modifiers second. ActionCount is left as it was.
void Combination(MacroKeyInfo& record, std::uint8_t key, std::uint8_t modifiers) {
  record.FunctionType = 5;
  const std::uint8_t combination[4] = {key, modifiers, 0, 0};
  std::memcpy(record.Actions, combination, sizeof combination);
}

// Buttons with every kind of function the monitor reads itself, and texts
// that fill their fields completely.
void MakeBusy(ProfileData& block, int profile) {
  // Expects a block that DefaultBlock has filled: only some fields are replaced, and buttons set
  // to a macro without actions rely on their slots being zero.
  ProfileRecord& p = block.Profiles[profile];
  std::memset(p.ProFileName, 'N', sizeof p.ProFileName);
  MacroKeyInfo* keys = p.MacroKeyInfo;
  // Keys a, b, then a mouse button, a long hold (typematic) and a release.
  Macro(keys[0], "TypeAB", 2,
        {{0x04, 1, 30},
         {0x04, 2, 10},
         {0x05, 1, 0},
         {0x05, 2, 700},
         {240, 1, 5},
         {240, 2, 5},
         {0xE1, 1, 600},
         {0xE1, 2, 1}},
        8);
  Macro(keys[1], "FullMacroNameNoNul!", 1, {}, 40);
  // Has to follow the Macro call, which stores a terminated name and would undo this fill.
  std::memset(keys[1].MacroName, 'M', sizeof keys[1].MacroName);  // no terminator
  // Fills every slot with press and release pairs on rising keys: slots 4 and 5 are press and
  // release of 0x20, with delays of 12 and 15 ms.
  for (int i = 0; i < kMaxMacroActions; ++i) {
    keys[1].Actions[i] = {static_cast<std::uint8_t>(0x1E + i / 2),
                          static_cast<std::uint8_t>(i % 2 == 0 ? 1 : 2),
                          static_cast<std::uint16_t>(i * 3)};
  }
  // The count of 41 goes with two real actions, and the repeat count is negative, which
  // fuzz_upload plays as a single pass.
  Macro(keys[2], "Count41", -5, {{0x2C, 1, 1}, {0x2C, 2, 1}}, 41);
  // 0xFFFF is the largest count the 16-bit field holds, against four real actions.
  Macro(keys[3], "Huge", 3, {{244, 1, 50}, {243, 1, 50}, {244, 2, 1}, {243, 2, 1}}, 0xFFFF);
  Combination(keys[4], 0x06, 0x04);                // Ctrl+C
  Combination(keys[5], 0x3A, 0x02 | 0x08 | 0x10);  // Shift+Alt+Win+F1
  Combination(keys[6], 0xE6, 0x01);                // right Alt, no modifiers
  keys[7].FunctionType = 17;
  PutText(keys[7].ProgramPath, "C:\\Windows\\notepad.exe");
  keys[8].FunctionType = 17;
  std::memset(keys[8].ProgramPath, 'p', sizeof keys[8].ProgramPath);  // no terminator
  keys[9].FunctionType = 21;
  keys[9].FunctionParam1 = 7;
  keys[9].FunctionParam2 = 12;
  keys[10].FunctionType = 22;
  keys[11].FunctionType = 48;
  keys[12].FunctionType = 16;  // the button the mouse takes no function for
  // Claims two actions but sets none, so both are the zeros left by DefaultBlock.
  keys[12].ActionCount = 2;
  keys[13].FunctionType = 16;
  keys[13].ActionCount = 0;  // a macro without actions
  keys[14].FunctionType = 67;
  keys[15].FunctionType = 87;
  p.CpiStep = 7;
  // Only X changes. Y keeps 320 at this level, so the axes differ although XYSynchronous is still
  // 1.
  p.CpiLevel_X[7] = 511;
  // The remainders spread the options over the profiles: profiles 0 to 4 get MediaOption 0, 1, 2,
  // 3, 0 and LightType 3, 2, 1, 0, 3.
  p.MediaOption = profile % 4;
  p.AccelerationFlag = 1;
  p.Acceleration = 19;
  p.bMouseTrails = 1;
  p.MouseTrails = 0;
  p.ScrollWheelFlag = profile == 1 ? 1 : 0;
  p.LightSwitch = profile;
  p.LightType = 3 - profile % 4;
  p.Orientation = profile == 2 ? 1 : 0;
  p.PollingRate = profile % 4;
}

// Steering bytes of fuzz_shared_block, in Reserved.
void Steer(ProfileData& block, std::initializer_list<std::uint8_t> bytes) {
  // Bytes are placed by position from Reserved[0], so the order of a list is its meaning. Bytes
  // not listed keep their value, and a list must not be longer than Reserved, as nothing here
  // checks it.
  std::size_t i = 0;
  for (std::uint8_t b : bytes) block.Reserved[i++] = b;
}

void BlockSeeds() {
  const char* targets[] = {"fuzz_shared_block", "fuzz_upload"};
  // Blocks are held by pointer, so growing the list moves pointers and not whole blocks.
  std::vector<std::pair<std::string, std::unique_ptr<ProfileData>>> seeds;

  auto zero = std::make_unique<ProfileData>();
  std::memset(zero.get(), 0, sizeof(ProfileData));
  seeds.emplace_back("zero", std::move(zero));

  // Starts at -1, a CurrentProfile that names no profile; the first steering byte is then 0. Flags
  // 0x06 lack 0x20, so fuzz_upload does not force the upload for these.
  for (int current = -1; current < kProfileCount; ++current) {
    auto block = DefaultBlock(current);
    Steer(*block, {static_cast<std::uint8_t>(current + 1), 0x06, 3, 3, 4, 5, 10, 1, 0, 2});
    seeds.emplace_back("defaults_current" + std::to_string(current), std::move(block));
  }

  // Every profile busy, games named in two of them, all pending.
  for (int current = 0; current < kProfileCount; ++current) {
    auto block = DefaultBlock(current);
    for (int i = 0; i < kProfileCount; ++i) MakeBusy(*block, i);
    // The blanks and line end around the path are part of the stored text, so a reader meets them
    // as they are.
    PutText(block->Profiles[1].GameFile, "  C:\\Games\\Quest\\QUEST.EXE \r\n");
    std::memset(block->Profiles[3].GameFile, 'g', sizeof block->Profiles[3].GameFile);
    for (auto& flag : block->PendingUpload) flag = 1;
    block->MouseType = 1;
    block->MouseColor = 2;
    const std::uint8_t notice = static_cast<std::uint8_t>(current % 3);
    // Alternately the process in front is a profile's game and a raw name.
    const std::uint8_t flags = static_cast<std::uint8_t>(0x26 | (current % 2 == 0 ? 0x40 : 0x08) |
                                                         (current == 4 ? 0x11 : 0));
    // Each a different window under the pointer and tree around it, and a
    // replay of a macro stopped after a few waits.
    const std::uint8_t pointerClasses[5] = {0, 1, 2, 4, 7};
    const std::uint8_t shapes[5] = {0x03, 0x02, 0x41, 0x30, 0x54};
    const std::uint8_t intervals[5] = {8, 4, 2, 1, 3};
    // The last byte holds the stop count in bits 1 to 7: 1 + 2 * (3 + 4 * current) gives 3, 7, 11,
    // 15 and 19 waits. The byte before it starts the replay at action number current.
    Steer(*block, {notice, static_cast<std::uint8_t>(flags | (current >= 2 ? 0x80 : 0)),
                   static_cast<std::uint8_t>(current + 2), static_cast<std::uint8_t>(current + 4),
                   intervals[current], 0x0A, 0x05, 1, 0x03, static_cast<std::uint8_t>(5 - current),
                   pointerClasses[current], shapes[current], 1,
                   static_cast<std::uint8_t>(5 + current), static_cast<std::uint8_t>(current),
                   static_cast<std::uint8_t>(1 + 2 * (3 + 4 * current))});
    // PutText takes char arrays only, so the field is viewed as one of the same size in bytes,
    // which keeps the cut at its real end.
    PutText(reinterpret_cast<char(&)[sizeof block->PendingOther]>(block->PendingOther),
            "quest.exe");
    seeds.emplace_back("busy_current" + std::to_string(current), std::move(block));
  }

  // Values outside the ranges the customizer writes.
  auto odd = DefaultBlock(4);
  // Comes before the values below, because MakeBusy sets CpiStep, Acceleration, MediaOption,
  // PollingRate and LightSwitch itself and would overwrite them.
  MakeBusy(*odd, 4);
  ProfileRecord& p = odd->Profiles[4];
  // The last of the eight CPI levels has index 7, so this is one past it.
  p.CpiStep = 8;
  p.Acceleration = 20;
  p.TiltSpeed = 100000;
  p.MediaOption = 7;
  p.OTGSpeed = -3;
  p.PollingRate = -1;
  p.LightSwitch = 9;
  // The largest 32-bit value; fuzz_upload bounds it to 1 + 2147483646 % 4 = 3 passes.
  p.MacroKeyInfo[0].RepeatCount = 0x7FFFFFFF;
  std::memset(p.GameFile, 0, sizeof p.GameFile);
  // A drive letter without a backslash, which Windows takes as relative to the current folder of
  // that drive.
  PutText(p.GameFile, "D:quest.exe");
  // Byte 14 is 0x80, read as signed by fuzz_upload, so the extra replay starts at -128. Byte 15 is
  // 0x20, which stops it after 16 waits.
  Steer(*odd, {2, 0xBF, 5, 9, 9, 0x15, 0x15, 0xFF, 0x0F, 6, 6, 0x0C, 4, 15, 0x80, 0x20});
  seeds.emplace_back("out_of_range", std::move(odd));

  // Both targets get the same blocks, since they read the steering bytes at the same places.
  for (const char* target : targets) {
    for (const auto& [name, block] : seeds)
      WriteSeed(target, name, block.get(), sizeof(ProfileData));
  }
}

// fuzz_copydata: cbData (4 bytes), dwData (4), mode (1), the data, then
// device messages of 9 bytes each: selector, wParam (4), lParam (4).
struct CopyDataInput {
  std::vector<std::uint8_t> bytes;

  // Writes the lowest byte first, whatever the host's byte order: 0x1234 becomes 34 12 00 00.
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void Event(std::uint8_t selector, std::uint32_t wParam, std::uint32_t lParam) {
    bytes.push_back(selector);
    U32(wParam);
    U32(lParam);
  }
};

void CopyDataSeeds() {
  // cbData is the size the message claims and dataBytes the size that really follows, so the two
  // can disagree. The data is zero filled, starts with 0x7E and holds the text from its second
  // byte, cut to what fits.
  const auto make = [](std::uint32_t cbData, std::uint8_t mode, const std::string& text,
                       std::size_t dataBytes, bool events) {
    CopyDataInput input;
    input.U32(cbData);
    input.U32(0x1234);
    input.bytes.push_back(mode);
    std::vector<std::uint8_t> data(dataBytes, 0);
    // Data of size 0 has no first byte to mark; the copy loop below then does nothing either.
    if (!data.empty()) data[0] = 0x7E;
    for (std::size_t i = 0; i < text.size() && i + 1 < data.size(); ++i) {
      data[i + 1] = static_cast<std::uint8_t>(text[i]);
    }
    input.bytes.insert(input.bytes.end(), data.begin(), data.end());
    if (events) {
      input.Event(1, 0x4000, 1);
      input.Event(1, 0x4000, 0x0101);
      input.Event(1, 0x5005, 5);
      input.Event(0, 0, 0);  // removal
      input.Event(0, 1, 0);  // arrival
      input.Event(1, 0x7003, 2);
      input.Event(1, 0x0700, 3);
      input.Event(1, 0x0501, 4);
      input.Event(1, 0xC000, 0x0A05);
      input.Event(1, 0xF000, 38);
      // 0x0126 has the same low byte as the 38 (0x26) before it, as 0x0101 has with the 1 in the
      // first two messages, so these pairs differ only in the higher bytes.
      input.Event(1, 0xF000, 0x0126);
      input.Event(1, 0x1000, 1);
      input.Event(1, 0x1000, 255);
      input.Event(1, 0x6005, 0);
      input.Event(1, 0xA000, 0);
      input.Event(1, 0x4005, 0);
      input.Event(0, 7, 0);  // neither
    }
    return input.bytes;
  };
  // In full_text the 150 letters fill bytes 1 to 150 and the line end is cut off, so no terminator
  // remains. The control text is split before its "d" because that letter would otherwise be read
  // as part of the hex escape. In size_large only 40 bytes follow a claimed 1,048,983.
  const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> seeds = {
      {"hello", make(151, 0x07, "Hello", 151, true)},
      {"full_text", make(151, 0x03, std::string(150, 'x') + "\r\n", 151, false)},
      {"control_characters", make(151, 0x01,
                                  "a\tb\r\nc\x7f"
                                  "d",
                                  151, true)},
      {"size_150", make(150, 0x03, "short", 150, false)},
      {"size_152", make(152, 0x03, "long", 152, true)},
      {"size_0", make(0, 0x02, "", 0, true)},
      {"size_large", make(0x00100197, 0x01, "large", 40, false)},
  };
  for (const auto& [name, bytes] : seeds)
    WriteSeed("fuzz_copydata", name, bytes.data(), bytes.size());
}

// Two digits for each byte, high half first, then the low 8 bits of the sum of all bytes as a
// checksum. The bytes FF 02 add up to 0x101 and give "FF0201".
std::string Hex(const void* data, std::size_t size) {
  static const char digits[] = "0123456789ABCDEF";
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::string text;
  unsigned sum = 0;
  for (std::size_t i = 0; i < size; ++i) {
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 0x0F];
    sum += bytes[i];
  }
  text += digits[(sum >> 4) & 0x0F];
  text += digits[sum & 0x0F];
  return text;
}

void IniSeeds() {
  OsdSettings osd{};
  osd.ShowProfileOsd = 1;
  osd.ShowMacroOsd = 1;
  osd.ShowCpiOsd = 1;
  osd.OsdValueHigh = 0x12;
  osd.OsdValueLow = 0x34;
  WriteText("fuzz_ini", "config",
            "[Setting]\r\nCurrentProfile=2\r\nMouseType=1\r\nMouseColor=0x10\r\nDevice=0\r\n"
            "[OSDSetting]\r\nconfig=" +
                Hex(&osd, sizeof osd) +
                "\r\n"
                "[OSDData]\r\nMessage=\"CPI: 1800\"\r\n"
                "[MacroOSD]\r\nNumber=3\r\nMacroName=TypeAB\r\n");

  auto block = DefaultBlock(0);
  MakeBusy(*block, 0);
  const ProfileRecord& p = block->Profiles[0];
  std::string text = "[Setting]\r\nProFileName=Busy\r\nGameFile=C:\\Games\\quest.exe\r\n";
  // Mixes ways to write a number: plain, signed, hexadecimal and binary. The 300 does not fit in a
  // byte, and index 9 is the last of the ten indicators DefaultProfile sets.
  const char* keys[] = {
      "DbleClickSpeed=500", "ScrollWheelSpeed=3", "MouseSpeed=10",          "Acceleration=19",
      "AccelerationFlag=1", "TiltSpeed=-3",       "PollingRate=0x3",        "CpiStep=7",
      "CpiLevel_X7=511",    "dpiStepFlag3=0",     "dpibyDpiIndicator9=300", "LightSwitch=+2",
      "MediaOption=0b11"};
  for (const char* key : keys) text += std::string(key) + "\r\n";
  // The first six buttons of MakeBusy are its four macros and two of its combinations; each goes
  // out as the whole raw record with its checksum.
  for (int b = 0; b < 6; ++b) {
    text += "MacroKeyInfo" + std::to_string(b) + "=" +
            Hex(&p.MacroKeyInfo[b], sizeof(MacroKeyInfo)) + "\r\n";
  }
  WriteText("fuzz_ini", "profile", text);
  // Each piece bends the format in one way: a section left open, blanks inside brackets, a key
  // without a value, a quote never closed, a lone carriage return as line end, a second equals
  // sign and a 0x1A byte.
  WriteText("fuzz_ini", "odd_lines",
            "no section line\n[Setting\n[ Setting ]\nCurrentProfile\n[Setting]\n;x=1\n"
            "CurrentProfile = '4'\nGameFile=\"unterminated\nDevice=1\rMessage=a=b\x1a\n");
}

}  // namespace

// fuzz_import takes each input also as a merge patch over a default
// profile's export, so short patches reach every check of a single key.
void ImportSeeds() {
  // As a merge patch this changes nothing, so the default export goes through as it is.
  WriteText("fuzz_import", "empty_patch", "{}");
  // Holds the lowest and the highest 32-bit integer next to ordinary values.
  WriteText("fuzz_import", "numbers",
            "{\"CpiStep\": 7, \"PollingRate\": -2147483648, \"DpiIndicationType\": 255,"
            " \"CpiLevel_X\": [1, 2, 3, 4, 5, 6, 7, 2147483647]}");
  // After both levels of escaping, the name has quotes and outer blanks in it, and the path has
  // one backslash and a non-ASCII letter.
  WriteText("fuzz_import", "texts",
            "{\"ProFileName\": \" \\\"quoted\\\" \", \"GameFile\": \"C:\\\\g\\u00e9.exe\"}");
  // In a merge patch null removes a key, so "Unknown" adds nothing there, while read directly it
  // is a key with a null value.
  WriteText("fuzz_import", "wrong_types",
            "{\"CpiStep\": \"2\", \"MacroKeyInfo\": [], \"Unknown\": null}");
  // A merge patch that is not an object replaces the whole document, so both uses of this input
  // end in an array.
  WriteText("fuzz_import", "not_an_object", "[1, {\"a\": 2.5}, true]");
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds <folder>\n");
    return 2;
  }
  // Has to be set before any seed is written, as WriteSeed builds its paths from it.
  g_root = argv[1];
  MakeFolder(g_root);
  BlockSeeds();
  CopyDataSeeds();
  IniSeeds();
  ImportSeeds();
  return 0;
}
