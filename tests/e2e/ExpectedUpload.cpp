/*
 * Turns a settings block into the ordered list of driver writes an upload must produce, and checks
 * logged writes against it. ExpectedUpload reads records 0 to 3 and gets the data for each
 * on-board profile from SettingsBlockOf and ButtonDataOf, which encode 128-byte blocks with the
 * help of constant tables. WithBlock halves such a block into two packets behind its command.
 * StreamMatches then lays the commands out as single writes and compares them one for one, from an
 * index that FindUploadStart can supply.
 */
#include "ExpectedUpload.h"

#include <map>
#include <sstream>

namespace e2e {

using namespace layout;

namespace {

// The 64-bit parameter lets callers pass sums and products that would overflow int32. Negative
// values keep their low byte too: -1 gives 0xFF, and 300 gives 0x2C.
unsigned char Low8(std::int64_t value) { return static_cast<unsigned char>(value & 0xFF); }

std::int32_t RecordInt(const Bytes& block, int record, std::size_t field) {
  return GetInt32(block, Record(record) + field);
}

// The button function table: the starting entry of each FunctionType.
const std::map<int, Bytes>& FunctionTable() {
  // Rows 5, 16, 17, 21 and 22 are templates that ButtonDataOf completes from the button or the
  // record. A first byte of 9 makes it build a macro block as well, so a new row starting with 9
  // also needs its keys in ShortcutKeys.
  static const std::map<int, Bytes> table = [] {
    std::map<int, Bytes> rows = {
        {1, {1, 0x00, 0xF0, 0x00}},   {2, {1, 0x00, 0xF1, 0x00}},   {3, {1, 0x00, 0xF2, 0x00}},
        {4, {10, 0xF0, 0x32, 0x02}},  {5, {0, 0x00, 0x00, 0x00}},   {6, {6, 0x00, 0x00, 0x00}},
        {7, {1, 0x00, 0xF4, 0x00}},   {8, {1, 0x00, 0xF3, 0x00}},   {9, {4, 0x00, 0x01, 0x00}},
        {10, {4, 0x00, 0x02, 0x00}},  {11, {4, 0x00, 0x03, 0x00}},  {12, {4, 0x00, 0x04, 0x00}},
        {13, {7, 0x00, 0x03, 0x00}},  {14, {7, 0x00, 0x01, 0x00}},  {15, {7, 0x00, 0x02, 0x00}},
        {16, {9, 0x00, 0x00, 0x00}},  {17, {6, 0x00, 0x00, 0x00}},  {21, {10, 0xF0, 0x00, 0x00}},
        {22, {10, 0x00, 0x0A, 0x0A}}, {25, {3, 0x00, 0x83, 0x01}},  {26, {3, 0x00, 0xB6, 0x00}},
        {27, {3, 0x00, 0xB5, 0x00}},  {28, {3, 0x00, 0xCD, 0x00}},  {29, {3, 0x00, 0xB7, 0x00}},
        {30, {3, 0x00, 0xE2, 0x00}},  {31, {3, 0x00, 0xE9, 0x00}},  {32, {3, 0x00, 0xEA, 0x00}},
        {33, {3, 0x00, 0x92, 0x01}},  {34, {3, 0x00, 0x8A, 0x01}},  {35, {3, 0x00, 0x2A, 0x02}},
        {36, {3, 0x00, 0x25, 0x02}},  {37, {3, 0x00, 0x24, 0x02}},  {38, {3, 0x00, 0x26, 0x02}},
        {39, {3, 0x00, 0x94, 0x01}},  {40, {3, 0x00, 0x27, 0x02}},  {41, {3, 0x00, 0x23, 0x02}},
        {42, {3, 0x00, 0x21, 0x02}},  {80, {10, 0xF0, 0x32, 0x03}}, {81, {5, 0x00, 0x01, 0x00}},
        {82, {5, 0x00, 0x02, 0x00}},  {83, {5, 0x00, 0x03, 0x00}},  {86, {0, 0x00, 0x4B, 0x00}},
        {87, {0, 0x00, 0x4E, 0x00}},
    };
    // The last byte equals the number of key events that ShortcutBlock writes: two keys give two
    // presses and two releases, so 4, and the three-key types below give 6. The third byte is a
    // placeholder for the macro number.
    for (int t : {48, 49, 50, 51, 52, 53, 54, 55, 57, 58, 64, 65, 66, 69, 70, 84, 85}) {
      rows[t] = {9, 0x00, 0x00, 0x04};
    }
    for (int t : {56, 67, 68}) rows[t] = {9, 0x00, 0x00, 0x06};
    return rows;
  }();
  return table;
}

// The keys of each BuiltInShortcut, pressed in this order.
const std::map<int, Bytes>& ShortcutKeys() {
  static const std::map<int, Bytes> keys = {
      {48, {0xE0, 0x06}},       {49, {0xE0, 0x1B}}, {50, {0xE0, 0x11}},
      {51, {0xE0, 0x12}},       {52, {0xE0, 0x19}}, {53, {0xE0, 0x13}},
      {54, {0xE0, 0x1C}},       {55, {0xE0, 0x16}}, {56, {0xE0, 0xE1, 0x16}},
      {57, {0xE0, 0x04}},       {58, {0xE0, 0x1D}}, {64, {0xE2, 0x3D}},
      {65, {0xE0, 0x09}},       {66, {0xE0, 0x08}}, {67, {0xE2, 0x2C, 0x1B}},
      {68, {0xE2, 0x2C, 0x11}}, {69, {0xE3, 0x07}}, {70, {0xE3, 0x15}},
      {84, {0xE2, 0x2B}},       {85, {0xE3, 0x0F}},
  };
  return keys;
}

Bytes ShortcutBlock(int functionType) {
  Bytes block(128, 0);
  // at() throws for a type without keys, so a missing table row stops the test instead of yielding
  // an empty macro.
  const Bytes& keys = ShortcutKeys().at(functionType);
  std::size_t at = 0;
  block[at++] = 0x00;
  block[at++] = 0x01;
  for (unsigned char key : keys) {
    block[at++] = 0x01;
    block[at++] = key;
  }
  // Keys are released in reverse order, so the key pressed first is held longest. Type 48 gives 00
  // 01, then 01 E0 01 06 for the presses and 81 06 81 E0 for the releases; the rest stays 0.
  for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
    block[at++] = 0x81;
    block[at++] = *key;
  }
  return block;
}

// The MacroBlock of a user macro (FunctionType 16). The test profiles keep
// within the 126 bytes and 40 actions, where the encoding is specified.
Bytes UserMacroBlock(const Bytes& block, std::size_t button) {
  Bytes macro(128, 0);
  const std::int32_t repeat = GetInt32(block, button + kRepeatCount);
  // High byte first, unlike the little-endian settings block: a repeat count of 300 (0x012C)
  // becomes 01 2C.
  macro[0] = Low8(repeat >> 8);
  macro[1] = Low8(repeat);
  const int count = GetUint16(block, button + kActionCount);
  std::size_t at = 2;
  for (int i = 0; i < count && i < kMaxActions; ++i) {
    const std::size_t action = button + kActions + 4 * static_cast<std::size_t>(i);
    const unsigned char code = block[action];
    const unsigned char kind = block[action + 1];
    const unsigned delay = GetUint16(block, action + 2);
    const unsigned q = delay / 10;
    // Delays up to 1279 fit the two-byte form, where bit 0 is always set and bit 7 marks any kind
    // other than 1. A delay of 200 gives q = 20, stored as 0x15 for kind 1 and 0x95 otherwise.
    // From 1280 on, q would reach bit 7, so the four-byte form carries delay / 50 instead: 1280
    // gives 25.
    if (q <= 127) {
      if (at + 2 > macro.size()) break;
      macro[at++] = static_cast<unsigned char>(q | 0x01 | (kind != 1 ? 0x80 : 0x00));
      macro[at++] = code;
    } else {
      // An action is written whole or not at all. After 31 long actions at is 126, and a 32nd
      // would end at 130, so the loop stops there.
      if (at + 4 > macro.size()) break;
      macro[at++] = kind == 1 ? 0x01 : 0x81;
      macro[at++] = code;
      macro[at++] = Low8(delay / 50);
      macro[at++] = 0x02;
    }
  }
  return macro;
}

std::string CommandName(unsigned code) {
  switch (code) {
    case 1:
      return "command 1 (start)";
    case 2:
      return "command 2 (active profile)";
    case 3:
      return "command 3 (report rate)";
    case 4:
      return "command 4 (CPI level)";
    case 12:
      return "command 12 (settings block)";
    case 13:
      return "command 13 (button table)";
    case 15:
      return "command 15 (on-board macro)";
    default:
      return "command " + std::to_string(code);
  }
}

ExpectedCommand Plain(unsigned code, unsigned byte1, unsigned byte2, const std::string& what) {
  return {CommandName(code) + what, DeviceCommand(code, byte1, byte2), {}};
}

ExpectedCommand WithBlock(unsigned code, unsigned argument, const Bytes& data,
                          const std::string& what) {
  ExpectedCommand command = Plain(code, argument, 0x80, what);
  command.packets.emplace_back(data.begin(), data.begin() + 64);
  command.packets.emplace_back(data.begin() + 64, data.end());
  return command;
}

}  // namespace

Bytes DeviceCommand(unsigned code, unsigned byte1, unsigned byte2) {
  Bytes command = {Low8(code), Low8(byte1), Low8(byte2), 0, 0, 0, 0, 0};
  // The checksum makes all eight bytes add up to 0xFF modulo 256. For 01 88 00 the sum is 0x89, so
  // the last byte is 0x76.
  unsigned sum = 0;
  for (int i = 0; i < 7; ++i) sum += command[i];
  command[7] = Low8(0xFF - sum);
  return command;
}

unsigned ReportInterval(std::int32_t pollingRate) {
  switch (pollingRate) {
    case 0:
      return 8;
    case 1:
      return 4;
    case 3:
      return 1;
    // Covers 2 and everything out of range, such as the -1 that an absent key leaves.
    default:
      return 2;
  }
}

Bytes SettingsBlockOf(const Bytes& block, int record) {
  Bytes s(128, 0);
  s[0x00] = 0xFF;
  s[0x01] = 0xFF;
  s[0x30] = 0x2E;
  s[0x31] = 0x10;
  s[0x32] = 0x42;
  s[0x40] = 0x0F;
  const unsigned char fixed42[] = {0x0A, 0x0A, 0x19, 0x19, 0x08};
  for (int i = 0; i < 5; ++i) s[0x42 + i] = fixed42[i];

  const std::int32_t lightSwitch = RecordInt(block, record, kLightSwitch);
  const std::int32_t lightType = RecordInt(block, record, kLightType);
  const std::int32_t colorFlag = RecordInt(block, record, kColorFlag);
  // With LightSwitch 0 the bytes 0x47 to 0x49 stay 0. Otherwise LightType picks the source of
  // 0x48: type 0 takes it from LightSwitch, other types from LightType itself. An absent key (-1)
  // counts as switched on and ends in the fallback value 0x01.
  if (lightSwitch != 0) {
    const unsigned char flag = colorFlag == 1 ? 5 : 3;
    if (lightType == 0) {
      s[0x47] = 1;
      s[0x48] = lightSwitch == 1 ? 3 : lightSwitch == 2 ? 7 : lightSwitch == 3 ? 10 : 0x01;
    } else {
      s[0x47] = 2;
      s[0x48] = lightType == 1 ? 5 : lightType == 2 ? 3 : lightType == 3 ? 1 : 0x01;
    }
    s[0x49] = flag;
  }
  s[0x4A] = Low8(static_cast<std::int64_t>(RecordInt(block, record, kSensitivity_X)) * 10);
  s[0x4B] = Low8(static_cast<std::int64_t>(RecordInt(block, record, kSensitivity_Y)) * 10);
  const unsigned char fixed4C[] = {0x01, 0xC0, 0xF0, 0x03, 0x01, 0x01};
  for (int i = 0; i < 6; ++i) s[0x4C + i] = fixed4C[i];
  unsigned steps = 0;
  for (int i = 0; i < 8; ++i) {
    const std::int32_t x = RecordInt(block, record, kCpiLevel_X + 4 * i);
    const std::int32_t y = RecordInt(block, record, kCpiLevel_Y + 4 * i);
    // Each level is split into a low byte and a bit in a shared mask: 300 at index 2 stores 0x2C
    // and sets bit 2. A negative level sets no bit, so -1 is just 0xFF.
    if (x >= 256) s[0x52] |= static_cast<unsigned char>(1u << i);
    if (y >= 256) s[0x53] |= static_cast<unsigned char>(1u << i);
    s[0x54 + i] = Low8(x);
    s[0x5C + i] = Low8(y);
    // The whole flag is shifted, not only its lowest bit, so -1 at index 3 sets bits 3 to 7 of the
    // stored byte. The unsigned cast keeps the shift of a negative value well defined.
    steps |= static_cast<std::uint32_t>(RecordInt(block, record, kdpiStepFlag + 4 * i)) << i;
    const std::int32_t colour = RecordInt(block, record, kClDPICustom + 4 * i);
    // Lowest byte first: 0x112233 is stored as 33 22 11. The eight triples fill the block exactly
    // to its last byte, 0x7F.
    s[0x68 + 3 * i] = Low8(colour);
    s[0x69 + 3 * i] = Low8(colour >> 8);
    s[0x6A + 3 * i] = Low8(colour >> 16);
  }
  s[0x64] = Low8(steps);
  s[0x65] = s[0x66] = s[0x67] = 0xFF;
  return s;
}

ButtonData ButtonDataOf(const Bytes& block, int record) {
  ButtonData data;
  data.table.assign(128, 0);
  for (int b = 0; b < kButtonCount; ++b) {
    if (b == 12) continue;  // button 12 is always 0, 0, 0, 0
    const std::size_t button = Button(record, b);
    const int t = block[button + kFunctionType];
    const auto row = FunctionTable().find(t);
    // A copy, because the switch below patches it and the shared table must stay unchanged. Types
    // without a row give four zero bytes.
    Bytes entry = row == FunctionTable().end() ? Bytes{0, 0, 0, 0} : row->second;
    switch (t) {
      case 5:
        entry[1] = static_cast<unsigned char>(block[button + kActions + 1] >> 1);
        entry[2] = block[button + kActions];
        break;
      case 16:
        entry[3] = Low8(GetUint16(block, button + kActionCount));
        break;
      case 17:
        entry[3] = Low8(b + 1);
        break;
      case 21: {
        const std::int32_t param1 = GetInt32(block, button + kFunctionParam1);
        const std::int32_t param2 = GetInt32(block, button + kFunctionParam2);
        // Param2 of 4 or less, negative values included, gives the minimum 2; above that it is
        // halved, so 10 gives 5.
        entry[2] = param2 > 4 ? Low8(param2 / 2) : 2;
        entry[3] = Low8(param1);
        break;
      }
      case 22: {
        const std::int32_t otg = RecordInt(block, record, kOTGSpeed);
        entry[2] = entry[3] = Low8(otg / 2);
        break;
      }
      default:
        break;
    }
    // Each record owns 16 consecutive numbers, starting at 1: button 2 of record 1 gets 16 + 2 + 1
    // = 19.
    const int macroNumber = record * 16 + b + 1;
    if (entry[0] == 9) {
      entry[2] = Low8(macroNumber);
      data.macros.emplace_back(macroNumber,
                               t == 16 ? UserMacroBlock(block, button) : ShortcutBlock(t));
    }
    std::copy(entry.begin(), entry.end(), data.table.begin() + 4 * b);
  }
  return data;
}

bool ProfilePending(const Bytes& block, int onBoardProfile) {
  const std::size_t row =
      kPendingUpload + kPendingRowSize * static_cast<std::size_t>(onBoardProfile - 1);
  // A row holds 15 values, so the sixteenth read is the first value of the next row. A 1 there
  // makes both neighbouring profiles pending.
  for (int i = 0; i < 16; ++i) {
    if (GetInt32(block, row + 4 * static_cast<std::size_t>(i)) == 1) return true;
  }
  return false;
}

std::vector<ExpectedCommand> ExpectedUpload(const Bytes& block, bool force) {
  // The order of the pushes is the order StreamMatches demands. Rates, levels and settings go out
  // for all four profiles whatever is pending; only the button tables and their macros depend on
  // force or ProfilePending.
  std::vector<ExpectedCommand> stream;
  auto forProfile = [](int p) { return " for on-board profile " + std::to_string(p); };
  stream.push_back(Plain(1, 0x88, 0, ""));
  for (int p = 1; p <= 4; ++p) {
    stream.push_back(
        Plain(3, p, ReportInterval(RecordInt(block, p - 1, kPollingRate)), forProfile(p)));
  }
  for (int p = 1; p <= 4; ++p) {
    // The stored step counts from 0 and the command from 1, so an absent key (-1) is sent as 0.
    stream.push_back(Plain(4, p,
                           Low8(static_cast<std::int64_t>(RecordInt(block, p - 1, kCpiStep)) + 1),
                           forProfile(p)));
  }
  for (int p = 1; p <= 4; ++p) {
    stream.push_back(WithBlock(12, p, SettingsBlockOf(block, p - 1), forProfile(p)));
  }
  for (int p = 1; p <= 4; ++p) {
    if (!force && !ProfilePending(block, p)) continue;
    const ButtonData data = ButtonDataOf(block, p - 1);
    stream.push_back(WithBlock(13, p, data.table, forProfile(p)));
    for (const auto& macro : data.macros) {
      stream.push_back(WithBlock(15, macro.first, macro.second,
                                 " MacroNumber " + std::to_string(macro.first) + " (button " +
                                     std::to_string(macro.first - 1 - 16 * (p - 1)) + " of " +
                                     "on-board profile " + std::to_string(p) + ")"));
    }
  }
  stream.push_back(
      Plain(2, Low8(static_cast<std::int64_t>(GetInt32(block, kCurrentProfile)) + 1), 0, ""));
  return stream;
}

std::size_t WriteCount(const std::vector<ExpectedCommand>& stream) {
  std::size_t count = 0;
  // A plain command is one write and a command with a block is three. With nothing pending and no
  // force, an upload has 1 + 4 + 4 + 12 + 1 = 22 writes.
  for (const ExpectedCommand& command : stream) count += 1 + command.packets.size();
  return count;
}

::testing::AssertionResult StreamMatches(const std::vector<ExpectedCommand>& expected,
                                         const std::vector<DriverCall>& writes, std::size_t from) {
  std::size_t at = from;
  for (std::size_t index = 0; index < expected.size(); ++index) {
    const ExpectedCommand& command = expected[index];
    std::vector<std::pair<std::string, const Bytes*>> parts = {{"SetFeature", &command.command}};
    for (const Bytes& packet : command.packets) parts.push_back({"WriteUSB", &packet});
    // The log index runs on across commands, so an additional or missing write shifts everything
    // after it and shows up as the first mismatch.
    for (std::size_t part = 0; part < parts.size(); ++part, ++at) {
      std::ostringstream where;
      where << "command #" << index << " of " << expected.size() << ", " << command.what;
      if (parts.size() > 1) where << ", part " << part + 1 << " of " << parts.size();
      where << ": expected " << parts[part].first << " " << parts[part].second->size() << " "
            << HexText(*parts[part].second);
      if (at >= writes.size()) {
        return ::testing::AssertionFailure()
               << where.str() << "\n  got nothing (the log has " << writes.size() - from
               << " writes from the upload's start)";
      }
      const DriverCall& call = writes[at];
      // A refused or failed call is a mismatch even when its bytes are right.
      if (call.name != parts[part].first || call.data != *parts[part].second || call.refused ||
          call.failed) {
        return ::testing::AssertionFailure() << where.str() << "\n  got      " << call.line;
      }
    }
  }
  // Writes after the last expected one are not examined; WriteCount tells where the stream ends.
  return ::testing::AssertionSuccess();
}

int FindUploadStart(const std::vector<DriverCall>& writes, std::size_t from) {
  const Bytes start = DeviceCommand(1, 0x88, 0);
  for (std::size_t i = from; i < writes.size(); ++i) {
    if (writes[i].name == "SetFeature" && writes[i].data == start) return static_cast<int>(i);
  }
  // Check for -1 before passing the result to StreamMatches, whose index is unsigned.
  return -1;
}

}  // namespace e2e
