// Any command line and any program file path, which whoever starts the
// monitor and wherever it was installed decide: the monitor reads the first
// from its command tail and takes its program folder from the second, and
// from then on opens its files, libraries and companion programs there.
//
// The input:
//   byte 0      bit 0: the mouse is there at start; bit 1: the customizer's
//               window is open
//   then        the command tail, up to the first zero byte (at most 64 bytes)
//   then        the program file's path, up to the next zero byte (at most
//               400 bytes; the monitor reads 259 of them)
//
// Besides "no sanitizer report": the monitor starts; it opens the customizer
// at start exactly when the tail starts with '1', the mouse is there and the
// customizer is not open yet; and every program it opens lies in the program
// folder, the path up to its last separator.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "shell/Messages.h"
#include "tests/fuzz/FuzzMonitor.h"

namespace {

constexpr char kTarget[] = "fuzz_start";
constexpr std::size_t kMaxTail = 64;
constexpr std::size_t kMaxPath = 400;
constexpr std::size_t kPathRead = 259;

[[noreturn]] void Fail(const char* what) { fuzz::Fail(kTarget, what); }

// The text from `at` up to the next zero byte or `limit` bytes; `at` moves
// past the zero byte.
std::string TakeText(const std::uint8_t* data, std::size_t size, std::size_t& at,
                     std::size_t limit) {
  const std::size_t begin = at;
  while (at < size && data[at] != 0 && at - begin < limit) ++at;
  std::string text(reinterpret_cast<const char*>(data) + begin, at - begin);
  if (at < size && data[at] == 0) ++at;
  return text;
}

class World : public fuzz::Monitor {
 public:
  World(std::uint8_t flags, const std::string& tail, const std::string& modulePath) {
    world.log.SetRecording(false);  // the shell keeps what was opened
    world.registry.AddKey(plat::RegistryRoot::CurrentUser, "Control Panel\\Mouse");
    world.process.SetCommandTail(tail);
    if ((flags & 0x02) != 0) world.windows.AddForeignWindow(names::kCustomizerTitle);
    fuzz::g_present = (flags & 0x01) != 0 ? 1 : 0;
    Start(kTarget, modulePath);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return -1;
  const std::uint8_t flags = data[0];
  std::size_t at = 1;
  const std::string tail = TakeText(data, size, at, kMaxTail);
  const std::string modulePath = TakeText(data, size, at, kMaxPath);

  const World w(flags, tail, modulePath);

  const std::string read = modulePath.substr(0, kPathRead);
  const std::size_t separator = read.find_last_of("\\/");
  const std::string folder = separator == std::string::npos ? "" : read.substr(0, separator + 1);
  bool customizerOpened = false;
  for (const std::string& program : w.world.shell.Opened()) {
    if (program.compare(0, folder.size(), folder) != 0) {
      Fail("a program opened outside the program folder");
    }
    const std::string name = "Brellcast.exe";
    if (program.size() >= name.size() &&
        program.compare(program.size() - name.size(), name.size(), name) == 0) {
      customizerOpened = true;
    }
  }
  const bool asked = !tail.empty() && tail[0] == '1';
  const bool expected = asked && (flags & 0x01) != 0 && (flags & 0x02) == 0;
  if (customizerOpened != expected) Fail("the customizer was opened at start wrongly");
  return 0;
}
