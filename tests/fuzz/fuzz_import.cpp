// Any bytes as the JSON that `qmxprofile import` reads. Each input is tried
// twice: as the whole document, and as a JSON merge patch over the export of
// a default profile, so that most inputs reach the checks of single keys.
// Either import gives a clear message (a key and what is wrong, or the
// parser's message), or the profile file it would write loads, as the
// monitor loads it, to the very record import built, and exports again to
// the document it came from.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "cli/ProfileFileText.h"
#include "cli/ProfileJson.h"
#include "cli/ProfileLoad.h"
#include "profiles/ProfileStore.h"

namespace {

// A plain array, so that it is still there when the exit handler removes it.
char g_scratchFolder[] = "/tmp/fuzz-import-XXXXXX";

std::string ScratchFile() {
  static const bool made = [] {
    if (mkdtemp(g_scratchFolder) == nullptr) abort();
    std::atexit([] { std::filesystem::remove_all(g_scratchFolder); });
    return true;
  }();
  (void)made;
  return std::string(g_scratchFolder) + "/imported.gmp";
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_import: %s\n", what);
  abort();
}

const Json& DefaultExport() {
  static const Json json = [] {
    ProfileRecord record;
    std::memset(&record, 0, sizeof record);
    MakeDefaultProfile(record, 2);
    return ProfileToJson(record);
  }();
  return json;
}

void Import(const Json& json) {
  ProfileRecord record;
  JsonProblem problem;
  if (!ProfileFromJson(json, record, problem)) {
    if (problem.what.empty()) Fail("a refusal without a message");
    return;
  }
  const std::string path = ScratchFile();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  const std::string text = ProfileFileText(record);
  if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size()) {
    Fail("cannot write the scratch file");
  }
  std::fclose(file);
  const ProfileRecord loaded = LoadProfileRecord(path);
  if (std::memcmp(&loaded, &record, sizeof record) != 0) Fail("the file loads to another record");
  if (ProfileToJson(loaded) != json) Fail("the record exports to another document");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Json json;
  JsonProblem problem;
  if (!ParseJsonText(text, json, problem)) {
    if (problem.what.empty()) Fail("a parse error without a message");
    // Not an object, or not JSON: as a patch it may still be JSON.
    const Json patch = Json::parse(text, nullptr, false);
    if (patch.is_discarded()) return 0;
    json = patch;
  } else {
    Import(json);
  }
  Json patched = DefaultExport();
  patched.merge_patch(json);
  Import(patched);
  return 0;
}
