// A profile as one JSON object, and back. Its keys are the profile file's
// key names; an array key ("CpiLevel_X", from CpiLevel_X0 to CpiLevel_X7)
// holds an array, and "MacroKeyInfo" the 16 button records as objects
// named by their fields. The fields no key fills are not part of it.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "profiles/ProfileData.h"

using Json = nlohmann::ordered_json;

Json ProfileToJson(const ProfileRecord& record);

// Where a JSON value is wrong: "CpiLevel_X[3]", "MacroKeyInfo[2].Actions",
// or "" for the whole document, and what is wrong with it.
struct JsonProblem {
  std::string key;
  std::string what;
};

// Builds the record from the object: every key present, no other key, each
// value of its field's type and within it, each text short enough for its
// field and free of control characters. On success the record is what the
// object says with every other byte 0; on failure the record is undefined
// and `problem` names the first fault.
bool ProfileFromJson(const Json& json, ProfileRecord& record, JsonProblem& problem);

// The text of a file as a JSON object; false with the parser's message.
bool ParseJsonText(const std::string& text, Json& json, JsonProblem& problem);
