/*
 * Reports where a profile file would load as something other than what it says, or holds values
 * out of range. CheckProfileFile makes a FileChecker, which reads the document for line numbers
 * and raw values, then fetches texts and integers again through PortableProfileFiles, so that the
 * value as written can be set against the value as loaded. Button records are decoded with
 * DecodeStruct instead. The checks add to one list in the order texts, integers, buttons, so the
 * problems are not sorted by line.
 */
#include "cli/ProfileCheck.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#include "inifiles/PortableProfileFiles.h"
#include "profiles/IniNames.h"
#include "profiles/ProfileKeys.h"
#include "inifiles/StructEncoding.h"

namespace {

// The documented range of a value; keys without one take any number.
struct Range {
  const char* key;  // the key, or the array's name
  std::int64_t low;
  std::int64_t high;
};

constexpr std::int64_t kTopColour = 0x00FFFFFF;

constexpr Range kRanges[] = {
    {"MouseSpeed", 1, 20},       {"Acceleration", 0, 19},
    {"MediaOption", 0, 3},       {"Sensitivity_X", 1, 20},
    {"Sensitivity_Y", 1, 20},    {"CpiLevel_X", 0, 511},
    {"CpiLevel_Y", 0, 511},      {"CpiStep", 0, 7},
    {"LightSwitch", 0, 3},       {"LightType", 0, 3},
    {"PollingRate", 0, 3},       {"dpiStepFlag", 0, 1},
    {"ClCustom", 0, kTopColour}, {"ClDPICustom", 0, kTopColour},
};

const Range* RangeOf(const char* name) {
  for (const Range& range : kRanges) {
    // Compares the name without an index, so one row serves all elements of an array such as
    // CpiLevel_X.
    if (std::strcmp(range.key, name) == 0) return &range;
  }
  return nullptr;
}

std::string RangeText(const Range& range) {
  char text[64];
  // A colour is recognised by its upper bound alone; a new range with the same top would be
  // described as a colour too.
  if (range.high == kTopColour) return "a colour 0x00BBGGRR (0 to 0x00FFFFFF)";
  std::snprintf(text, sizeof text, "%lld to %lld", static_cast<long long>(range.low),
                static_cast<long long>(range.high));
  return text;
}

// An integer as written: a sign, a base prefix ("0x", "0o", "0b")
// and digits, nothing else. The value in 64 bits, or none when the text is
// not of that form (the reader then takes its leading digits only).
std::optional<std::int64_t> WrittenInteger(const std::string& text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  // Only lower-case prefixes count. In "0X1F" the X is taken as a digit, which is too large for
  // base 10, so the result is none.
  if (i + 1 < text.size() && text[i] == '0' &&
      (text[i + 1] == 'x' || text[i + 1] == 'o' || text[i + 1] == 'b')) {
    base = text[i + 1] == 'x' ? 16 : text[i + 1] == 'o' ? 8 : 2;
    i += 2;
  }
  // No digits are left: the text was empty, a lone sign or a bare prefix such as "0x".
  if (i == text.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    const int c = std::tolower(static_cast<unsigned char>(text[i]));
    // Letters count on from 10, and other characters become 99, which is above every base used
    // here and so is refused below. "0b12" fails at its 2.
    const int digit = std::isdigit(c) ? c - '0' : (c >= 'a' && c <= 'z') ? c - 'a' + 10 : 99;
    if (digit >= base) return std::nullopt;
    value = value * base + digit;
    // The cap keeps the next multiplication, by 16 at most, well inside 64 bits however many
    // digits follow. A capped value still differs from every 32-bit number, so CheckInteger
    // reports it as not fitting.
    if (value > (std::int64_t{1} << 40)) value = std::int64_t{1} << 40;  // far past 32 bits
  }
  return negative ? -value : value;
}

class FileChecker {
 public:
  explicit FileChecker(const std::string& path)
      : path_(path), document_(plat::ReadIniDocument(path.c_str())) {}

  std::vector<CheckProblem> Run() {
    for (const ProfileTextKey& key : kProfileTextKeys) CheckText(key);
    for (const ProfileIntegerKey& key : kProfileIntegerKeys) {
      for (int i = 0; i < key.count; ++i) CheckInteger(key, i);
    }
    for (int b = 0; b < kButtonsPerProfile; ++b) CheckButton(b);
    return problems_;
  }

 private:
  void Add(std::size_t line, const std::string& key, const std::string& what) {
    problems_.push_back({line, key, what});
  }

  // The entry the monitor reads: its line (from 1) and its value as it
  // stands, trimmed (none for a key line without '=').
  struct Entry {
    std::size_t line;
    std::optional<std::string> value;
  };

  // Every later entry of the key is reported, since the monitor never reads it.
  std::optional<Entry> EntryOf(const std::string& key) {
    const std::optional<std::size_t> index = document_.EntryLine(ini::kSettingSection, key);
    if (!index) return std::nullopt;
    // The document counts lines from 0 and the reports count from 1.
    const Entry entry{*index + 1, document_.Value(ini::kSettingSection, key)};
    for (const std::size_t other : document_.AllEntryLines(ini::kSettingSection, key)) {
      if (other != *index) {
        Add(other + 1, key, "repeated; only line " + std::to_string(entry.line) + " is read");
      }
    }
    return entry;
  }

  // Missing keys are reported at the line of "[Setting]", or line 1.
  std::size_t SectionLine() const {
    const std::optional<std::size_t> header = document_.HeaderLine(ini::kSettingSection);
    return header ? *header + 1 : 1;
  }

  void CheckText(const ProfileTextKey& key) {
    const std::optional<Entry> entry = EntryOf(key.name);
    if (!entry) return Add(SectionLine(), key.name, "missing; loads as the empty text");
    char buffer[2048];
    files_.GetString(path_.c_str(), ini::kSettingSection, key.name, "", buffer, sizeof buffer);
    const std::size_t length = std::strlen(buffer);
    // One byte of the field goes to the closing zero: a field of 20 bytes keeps 19 characters.
    if (length > key.size - 1) {
      Add(entry->line, key.name,
          "text of " + std::to_string(length) + " characters is cut to " +
              std::to_string(key.size - 1));
    }
  }

  // Goes from the coarsest fault to the finest and returns at the first, so a key gets at most one
  // report besides those for repeats. The order matters: the byte and range tests look at `loaded`
  // alone, which is meaningful only once it is known to equal the number as written.
  void CheckInteger(const ProfileIntegerKey& key, int index) {
    const std::string name = ProfileKeyName(key, index);
    const std::optional<Entry> entry = EntryOf(name);
    if (!entry) return Add(SectionLine(), name, "missing; loads as -1");
    const std::int32_t loaded =
        files_.GetInt(path_.c_str(), ini::kSettingSection, name.c_str(), -1);
    const std::string value = entry->value.value_or("");
    if (value.empty()) return Add(entry->line, name, "no value; loads as -1");
    const std::optional<std::int64_t> written = WrittenInteger(value);
    if (!written) {
      return Add(entry->line, name,
                 "'" + value + "' is not a whole number; loads as " + std::to_string(loaded));
    }
    if (*written != loaded) {
      return Add(entry->line, name,
                 value + " does not fit 32 bits; loads as " + std::to_string(loaded));
    }
    // A field one byte wide keeps the low eight bits: 300 is reported as loading as 44, and -1 as
    // 255.
    if (key.width == 1 && (loaded < 0 || loaded > 255)) {
      return Add(entry->line, name,
                 std::to_string(loaded) + " does not fit its byte; loads as " +
                     std::to_string(loaded & 0xFF));
    }
    const Range* range = RangeOf(key.name);
    if (range != nullptr && (loaded < range->low || loaded > range->high)) {
      Add(entry->line, name, std::to_string(loaded) + " is outside " + RangeText(*range));
    }
  }

  void CheckButton(int b) {
    const std::string name = ButtonRecordKeyName(b);
    const std::optional<Entry> entry = EntryOf(name);
    if (!entry) return Add(SectionLine(), name, "missing; the record stays zeros");
    // A key line without '=' is treated as empty text and fails the length test with 0 characters.
    const std::string value = entry->value.value_or("");
    // Two hexadecimal digits for each byte of the record, and two more for the checksum.
    const std::size_t digits = 2 * sizeof(MacroKeyInfo) + 2;
    const std::string stays = "; the record stays zeros";
    if (value.size() != digits) {
      return Add(
          entry->line, name,
          std::to_string(value.size()) + " characters, not " + std::to_string(digits) + stays);
    }
    // Length and digits are tested before decoding, so that a failure of DecodeStruct can be put
    // down to the checksum.
    for (std::size_t i = 0; i < value.size(); ++i) {
      // The cast is needed because isxdigit is undefined for negative values, which a plain char
      // above 0x7F can have.
      if (!std::isxdigit(static_cast<unsigned char>(value[i]))) {
        return Add(entry->line, name,
                   "character " + std::to_string(i + 1) + " ('" + value.substr(i, 1) +
                       "') is not a hexadecimal digit" + stays);
      }
    }
    MacroKeyInfo record;
    if (!DecodeStruct(value.c_str(), &record, sizeof record)) {
      return Add(entry->line, name, "bad checksum" + stays);
    }
    CheckButtonFields(b, entry->line, record);
  }

  // Runs only on a record that decoded. The four tests are independent and none returns early, so
  // one button can give several reports. The limits in the messages are written out as text and
  // have to follow any change of the constants or field sizes.
  void CheckButtonFields(int b, std::size_t line, const MacroKeyInfo& record) {
    const std::string prefix = ButtonRecordKeyName(b) + ".";
    if (record.ButtonIndex >= kButtonsPerProfile) {
      Add(line, prefix + "ButtonIndex", std::to_string(record.ButtonIndex) + " is outside 0 to 15");
    }
    if (record.ActionCount > kMaxMacroActions) {
      Add(line, prefix + "ActionCount",
          std::to_string(record.ActionCount) + " is outside 0 to 40; 40 are used");
    }
    // strnlen gives the full field size only when there is no zero byte in it.
    if (strnlen(record.MacroName, sizeof record.MacroName) == sizeof record.MacroName) {
      Add(line, prefix + "MacroName", "fills all 20 bytes without an end; its text is cut");
    }
    if (strnlen(record.ProgramPath, sizeof record.ProgramPath) == sizeof record.ProgramPath) {
      Add(line, prefix + "ProgramPath", "fills all 260 bytes without an end; its text is cut");
    }
  }

  std::string path_;
  plat::IniDocument document_;
  plat::PortableProfileFiles files_;
  std::vector<CheckProblem> problems_;
};

}  // namespace

std::vector<CheckProblem> CheckProfileFile(const std::string& path) {
  return FileChecker(path).Run();
}

std::string ProblemText(const std::string& path, const CheckProblem& problem) {
  // Gives lines such as "a.gmp:12: CpiStep: 9 is outside 0 to 7".
  return path + ":" + std::to_string(problem.line) + ": " + problem.key + ": " + problem.what;
}
