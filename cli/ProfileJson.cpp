/*
 * Converts a record to JSON and back, using the same tables of names, offsets and widths in both
 * directions, so the two stay in step. On the way in, the record is zeroed first, each object's
 * key set is checked before its values are looked up, and each value is checked before its bytes
 * are stored. The first fault is put in the caller's JsonProblem and a false return carries it up
 * through the nested readers. Parsing the text is a separate step that comes before.
 */
#include "cli/ProfileJson.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "cli/Latin1.h"
#include "profiles/ProfileKeys.h"

namespace {

// Takes the bytes up to the first zero, or the whole field if there is none. JSON strings are
// UTF-8, so the field's 8-bit characters have to be converted.
std::string FieldText(const char* field, std::size_t size) {
  return Latin1ToUtf8(std::string(field, strnlen(field, size)));
}

// Widths 1 and 2 are unsigned, anything else is a signed 32-bit value: FF FF reads as 65535 at
// width 2, and FF FF FF FF as -1 at width 4. The result type holds all three ranges.
std::int64_t IntegerAt(const unsigned char* field, std::size_t width) {
  if (width == 1) return *field;
  if (width == 2) {
    std::uint16_t value;
    std::memcpy(&value, field, sizeof value);
    return value;
  }
  std::int32_t value;
  std::memcpy(&value, field, sizeof value);
  return value;
}

// The inverse of IntegerAt. The casts drop high bits silently (256 at width 1 would be stored as
// 0), so the range check in JsonReader::Integer has to come first.
void PutInteger(unsigned char* field, std::size_t width, std::int64_t value) {
  if (width == 1) {
    *field = static_cast<unsigned char>(value);
  } else if (width == 2) {
    const auto narrow = static_cast<std::uint16_t>(value);
    std::memcpy(field, &narrow, sizeof narrow);
  } else {
    const auto narrow = static_cast<std::int32_t>(value);
    std::memcpy(field, &narrow, sizeof narrow);
  }
}

// A field of MacroKeyInfo that is not an array of actions.
struct ButtonField {
  const char* name;
  // From the start of MacroKeyInfo, to be added to a byte pointer.
  std::size_t offset;
  std::size_t width;  // of one integer; 0 for a text of `count` bytes
  int count;          // 1 for a single integer
};

// ordered_json keeps insertion order, so this is also the order of a button's keys in the output.
// The reader demands exactly these names. The entry for Actions has width and count 0, which sends
// it to the code for the nested array.
constexpr ButtonField kButtonFields[] = {
    {"ButtonIndex", offsetof(MacroKeyInfo, ButtonIndex), 1, 1},
    {"FunctionType", offsetof(MacroKeyInfo, FunctionType), 1, 1},
    {"Reserved0", offsetof(MacroKeyInfo, Reserved0), 1, 2},
    {"FunctionParam1", offsetof(MacroKeyInfo, FunctionParam1), 4, 1},
    {"FunctionParam2", offsetof(MacroKeyInfo, FunctionParam2), 4, 1},
    {"MacroName", offsetof(MacroKeyInfo, MacroName), 0, sizeof(MacroKeyInfo::MacroName)},
    {"RepeatCount", offsetof(MacroKeyInfo, RepeatCount), 4, 1},
    {"ActionCount", offsetof(MacroKeyInfo, ActionCount), 2, 1},
    {"Actions", offsetof(MacroKeyInfo, Actions), 0, 0},
    {"ProgramPath", offsetof(MacroKeyInfo, ProgramPath), 0, sizeof(MacroKeyInfo::ProgramPath)},
    {"Reserved1", offsetof(MacroKeyInfo, Reserved1), 1, 2},
};

// One integer inside a MacroAction; the offset counts from the start of that action, not of the
// button.
struct ActionField {
  const char* name;
  std::size_t offset;
  std::size_t width;
};

constexpr ActionField kActionFields[] = {
    {"Code", offsetof(MacroAction, Code), 1},
    {"Kind", offsetof(MacroAction, Kind), 1},
    {"DelayMs", offsetof(MacroAction, DelayMs), 2},
};

// Width 0 alone does not tell the two special kinds apart: the count does, being 0 for the actions
// and the byte size for a text.
bool IsActions(const ButtonField& field) { return field.width == 0 && field.count == 0; }
bool IsText(const ButtonField& field) { return field.width == 0 && field.count > 0; }

// A count of 1 gives a bare number, not an array of one, and JsonReader::Integers expects the same
// shape. Reserved0, with count 2, becomes an array such as [0, 0].
Json IntegersToJson(const unsigned char* first, std::size_t width, int count) {
  if (count == 1) return IntegerAt(first, width);
  Json array = Json::array();
  for (int i = 0; i < count; ++i) array.push_back(IntegerAt(first + width * i, width));
  return array;
}

Json ButtonToJson(const MacroKeyInfo& button) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&button);
  Json object = Json::object();
  for (const ButtonField& field : kButtonFields) {
    if (IsActions(field)) {
      Json actions = Json::array();
      // Every element goes out, whatever ActionCount says, because the reader insists on
      // kMaxMacroActions entries and bytes past the count would otherwise be lost.
      for (const MacroAction& action : button.Actions) {
        Json entry = Json::object();
        const auto* actionBytes = reinterpret_cast<const unsigned char*>(&action);
        for (const ActionField& part : kActionFields) {
          entry[part.name] = IntegerAt(actionBytes + part.offset, part.width);
        }
        actions.push_back(entry);
      }
      object[field.name] = actions;
    } else if (IsText(field)) {
      object[field.name] =
          FieldText(reinterpret_cast<const char*>(bytes + field.offset), field.count);
    } else {
      object[field.name] = IntegersToJson(bytes + field.offset, field.width, field.count);
    }
  }
  return object;
}

// Reads one object into the record's bytes; stops at the first fault.
class JsonReader {
 public:
  // Keeps a reference, so the caller's problem must outlive the reader.
  explicit JsonReader(JsonProblem& problem) : problem_(problem) {}

  // Returns false so that a check can record its fault and leave in one statement. Callers must
  // stop on false, or a later fault would replace the first.
  bool Fail(const std::string& key, const std::string& what) {
    problem_ = {key, what};
    return false;
  }

  // Every expected key present, and nothing else.
  bool HasExactly(const Json& object, const std::string& path,
                  const std::vector<std::string>& keys) {
    if (!object.is_object()) return Fail(path, "must be an object");
    // Missing keys are looked for first, so a misspelt key is reported as the missing right name,
    // not as the unknown wrong one. Later lookups with [] on a const object rely on this check,
    // since there a missing key is undefined behaviour.
    for (const std::string& key : keys) {
      if (!object.contains(key)) return Fail(Join(path, key), "missing");
    }
    for (const auto& item : object.items()) {
      bool known = false;
      for (const std::string& key : keys) known = known || key == item.key();
      if (!known) return Fail(Join(path, item.key()), "unknown key");
    }
    return true;
  }

  bool Integer(const Json& value, const std::string& path, std::size_t width,
               unsigned char* field) {
    // A number written as 1.0 is a floating-point value to the parser and is refused here, even
    // though it is whole.
    if (!value.is_number_integer()) return Fail(path, "must be a whole number");
    std::int64_t low = std::numeric_limits<std::int32_t>::min();
    std::int64_t high = std::numeric_limits<std::int32_t>::max();
    const char* type = "a 32-bit integer";
    if (width == 1) {
      low = 0, high = 255, type = "a byte (0 to 255)";
    } else if (width == 2) {
      low = 0, high = 65535, type = "a 16-bit value (0 to 65535)";
    }
    // Unsigned values are compared as unsigned. Read as int64, 18446744073709551615 would turn
    // into -1 and pass for a 32-bit integer. The lower bound needs no test there, as it is at most
    // 0.
    const bool fits = value.is_number_unsigned()
                          ? value.get<std::uint64_t>() <= static_cast<std::uint64_t>(high)
                          : value.get<std::int64_t>() >= low && value.get<std::int64_t>() <= high;
    if (!fits) return Fail(path, value.dump() + " does not fit " + type);
    PutInteger(field, width, value.get<std::int64_t>());
    return true;
  }

  // Element i lands at first + width * i: with width 4, element 3 starts 12 bytes in. Elements
  // before a faulty one are already stored when this fails.
  bool Integers(const Json& value, const std::string& path, std::size_t width, int count,
                unsigned char* first) {
    if (count == 1) return Integer(value, path, width, first);
    if (!Array(value, path, count)) return false;
    for (int i = 0; i < count; ++i) {
      if (!Integer(value[i], Index(path, i), width, first + width * i)) return false;
    }
    return true;
  }

  // The length must match exactly, so that callers can index up to count and no element of the
  // field is left unset.
  bool Array(const Json& value, const std::string& path, int count) {
    if (!value.is_array()) return Fail(path, "must be an array of " + std::to_string(count));
    if (value.size() != static_cast<std::size_t>(count)) {
      return Fail(path, "must have " + std::to_string(count) + " entries, not " +
                            std::to_string(value.size()));
    }
    return true;
  }

  // At most size - 1 characters of the 8-bit set; a control character would
  // break the line of the file.
  bool Text(const Json& value, const std::string& path, std::size_t size, char* field) {
    if (!value.is_string()) return Fail(path, "must be a string");
    // The length is judged after conversion, in bytes of the field: an e with an acute accent is
    // two bytes in UTF-8 but takes one here.
    const std::optional<std::string> bytes = Utf8ToLatin1(value.get<std::string>());
    if (!bytes) return Fail(path, "holds a character outside the 8-bit set (U+0000 to U+00FF)");
    for (const char c : *bytes) {
      // Where char is signed, a byte such as 0xE9 is negative and would count as below 0x20
      // without this cast.
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte == 0x7F) {
        return Fail(path, "holds a control character, which a profile file cannot keep");
      }
    }
    // One byte stays free for the terminating zero: a field of 32 bytes takes 31 characters.
    if (bytes->size() > size - 1) {
      return Fail(path, "is " + std::to_string(bytes->size()) + " characters long; at most " +
                            std::to_string(size - 1) + " fit");
    }
    // No terminator is written; it is there because ProfileFromJson zeroed the record beforehand.
    std::memcpy(field, bytes->data(), bytes->size());
    return true;
  }

  // Checks the key set, then sends each table entry to the reader for its kind, which stores
  // straight into the button.
  bool Button(const Json& value, const std::string& path, MacroKeyInfo& button) {
    std::vector<std::string> names;
    for (const ButtonField& field : kButtonFields) names.emplace_back(field.name);
    if (!HasExactly(value, path, names)) return false;
    auto* bytes = reinterpret_cast<unsigned char*>(&button);
    for (const ButtonField& field : kButtonFields) {
      const std::string at = Join(path, field.name);
      const Json& item = value[field.name];
      bool ok;
      if (IsActions(field)) {
        ok = Actions(item, at, button);
      } else if (IsText(field)) {
        ok = Text(item, at, field.count, reinterpret_cast<char*>(bytes + field.offset));
      } else {
        ok = Integers(item, at, field.width, field.count, bytes + field.offset);
      }
      if (!ok) return false;
    }
    return true;
  }

  // Needs the whole array, unused entries included, each with exactly the keys of kActionFields.
  // ActionCount is not compared with the entries.
  bool Actions(const Json& value, const std::string& path, MacroKeyInfo& button) {
    if (!Array(value, path, kMaxMacroActions)) return false;
    std::vector<std::string> names;
    for (const ActionField& part : kActionFields) names.emplace_back(part.name);
    for (int i = 0; i < kMaxMacroActions; ++i) {
      const std::string at = Index(path, i);
      if (!HasExactly(value[i], at, names)) return false;
      auto* bytes = reinterpret_cast<unsigned char*>(&button.Actions[i]);
      for (const ActionField& part : kActionFields) {
        if (!Integer(value[i][part.name], Join(at, part.name), part.width, bytes + part.offset)) {
          return false;
        }
      }
    }
    return true;
  }

  // The empty path stands for the whole document, so a top-level key gets no leading dot.
  // "MacroKeyInfo[2]" and "Actions" join to "MacroKeyInfo[2].Actions".
  static std::string Join(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
  }
  static std::string Index(const std::string& path, int i) {
    return path + "[" + std::to_string(i) + "]";
  }

 private:
  JsonProblem& problem_;
};

}  // namespace

Json ProfileToJson(const ProfileRecord& record) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
  Json json = Json::object();
  for (const ProfileTextKey& key : kProfileTextKeys) {
    json[key.name] = FieldText(reinterpret_cast<const char*>(bytes + key.offset), key.size);
  }
  // The key's bare name is used once for all its elements, without the element number that the
  // profile file adds.
  for (const ProfileIntegerKey& key : kProfileIntegerKeys) {
    json[key.name] = IntegersToJson(bytes + key.offset, key.width, key.count);
  }
  Json buttons = Json::array();
  for (const MacroKeyInfo& button : record.MacroKeyInfo) buttons.push_back(ButtonToJson(button));
  json["MacroKeyInfo"] = buttons;
  return json;
}

bool ProfileFromJson(const Json& json, ProfileRecord& record, JsonProblem& problem) {
  // Gives texts their terminators and leaves 0 in each byte that no key fills.
  std::memset(&record, 0, sizeof record);
  JsonReader reader(problem);
  std::vector<std::string> names;
  for (const ProfileTextKey& key : kProfileTextKeys) names.emplace_back(key.name);
  for (const ProfileIntegerKey& key : kProfileIntegerKeys) names.emplace_back(key.name);
  names.emplace_back("MacroKeyInfo");
  // Covers the button array's key too, so the lookups below find every name they ask for.
  if (!reader.HasExactly(json, "", names)) return false;

  auto* bytes = reinterpret_cast<unsigned char*>(&record);
  for (const ProfileTextKey& key : kProfileTextKeys) {
    if (!reader.Text(json[key.name], key.name, key.size,
                     reinterpret_cast<char*>(bytes + key.offset))) {
      return false;
    }
  }
  for (const ProfileIntegerKey& key : kProfileIntegerKeys) {
    if (!reader.Integers(json[key.name], key.name, key.width, key.count, bytes + key.offset)) {
      return false;
    }
  }
  const Json& buttons = json["MacroKeyInfo"];
  if (!reader.Array(buttons, "MacroKeyInfo", kButtonsPerProfile)) return false;
  for (int b = 0; b < kButtonsPerProfile; ++b) {
    if (!reader.Button(buttons[b], JsonReader::Index("MacroKeyInfo", b), record.MacroKeyInfo[b])) {
      return false;
    }
  }
  return true;
}

bool ParseJsonText(const std::string& text, Json& json, JsonProblem& problem) {
  try {
    // The assignment happens only after a successful parse, so a parse error leaves json as it
    // was.
    json = Json::parse(text);
  } catch (const Json::exception& error) {
    // A parse error, or a number too large even for a double. After the
    // bracket of "[json.exception.parse_error.101] parse error at ..." comes
    // the message for a person.
    std::string what = error.what();
    const std::size_t end = what.find("] ");
    if (end != std::string::npos) what = what.substr(end + 2);
    problem = {"", "not JSON: " + what};
    return false;
  }
  // A bare array, string or number is valid JSON and gets past the parser, but has no keys to
  // read. In that case json already holds the parsed value.
  if (!json.is_object()) {
    problem = {"", "must be a JSON object"};
    return false;
  }
  return true;
}
