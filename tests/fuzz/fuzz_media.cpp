// Any values as the media players' registry entries, which their installers
// (or any other program) write below HKEY_LOCAL_MACHINE: the monitor reads
// the one of the profile's player when the launch button is pressed, takes
// the program's path from it and starts that program.
//
// The input, for each of the four players (Windows Media Player, iTunes,
// RealPlayer, Winamp) in turn:
//   byte 0      bit 0-1: how the value is stored (0 absent, 1 a string with
//               its terminator, 2 a string without one, 3 a DWORD value of
//               those bytes); bit 2: the player's window is open
//   byte 1      its length (bytes; at most 255)
//   then        that many bytes, zero-padded when the input ends first
// and last, the rest of the input as the value of %ProgramFiles%.
//
// Each player is then launched. Besides "no sanitizer report": at most one
// program is started per launch, never one with a command line of 260
// characters or more; a player whose window is open is brought to the front
// instead of being started (Windows Media Player), and iTunes, RealPlayer and
// Winamp are started only with a path that names them.
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "input/MediaControl.h"
#include "input/TimerControl.h"
#include "platform/portable/FakeWindowTree.h"
#include "platform/portable/MemoryRegistry.h"
#include "platform/portable/RecordingInputSink.h"
#include "tests/fuzz/FuzzRegistryValue.h"

namespace {

struct Player {
  const char* key;
  const char* valueName;  // "" for the key's default value
  const char* windowClass;
  const char* windowTitle;
  const char* namedBy;  // the word its path must hold; none for Windows Media Player
};

constexpr Player kPlayers[] = {
    {"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\wmplayer.exe", "", "WMPlayerApp",
     "Windows Media Player", nullptr},
    {"SOFTWARE\\Apple Computer, Inc.\\iPod\\RegisteredApps\\4", "path", "iTunes", "iTunes",
     "itunes"},
    {"SOFTWARE\\Classes\\Applications\\RealPlay.exe\\shell\\open\\command", "", "GeminiWindowClass",
     "RealPlayer", "realplay"},
    {"SOFTWARE\\Classes\\Winamp.File\\shell\\open\\command", "", "Winamp v1.x", "Winamp", "winamp"},
};

constexpr int kCodeLaunch = 32;
constexpr std::size_t kPathSize = 260;

class NoTimers : public TimerControl {
 public:
  void StartTimer(std::uintptr_t, std::uint32_t) override {}
  void StopTimer(std::uintptr_t) override {}
};

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_media: %s\n", what);
  std::abort();
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr auto kMachine = plat::RegistryRoot::LocalMachine;
  plat::MemoryRegistry registry;
  plat::FakeWindowTree windows;
  plat::RecordingInputSink sink;
  NoTimers timers;
  const plat::WindowHandle monitor = windows.AddWindow(0, "Monitor", "Monitor", 0, plat::Rect{});

  bool open[std::size(kPlayers)] = {};
  std::size_t at = 0;
  for (std::size_t p = 0; p < std::size(kPlayers); ++p) {
    const Player& player = kPlayers[p];
    const std::uint8_t how =
        fuzz::StoreRegistryValue(registry, kMachine, player.key, player.valueName, data, size, at);
    open[p] = (how & 4) != 0;
    if (open[p]) windows.AddWindow(0, player.windowClass, player.windowTitle, 0, plat::Rect{});
  }
  windows.SetEnvironment("ProgramFiles",
                         std::string(reinterpret_cast<const char*>(data + at), size - at));

  MediaControl media(sink, windows, registry, timers, monitor);
  for (std::size_t p = 0; p < std::size(kPlayers); ++p) {
    const std::size_t callsBefore = windows.Calls().size();
    media.DispatchMediaFunction(kCodeLaunch, 0, static_cast<std::int32_t>(p));
    int started = 0;
    for (std::size_t c = callsBefore; c < windows.Calls().size(); ++c) {
      const plat::FakeWindowTree::Call& call = windows.Calls()[c];
      if (call.kind != plat::FakeWindowTree::CallKind::Run) continue;
      ++started;
      if (call.commandLine.size() >= kPathSize) Fail("a command line too long for its buffer");
      const Player& player = kPlayers[p];
      if (player.namedBy == nullptr && open[p]) Fail("a player started while its window is open");
      if (player.namedBy != nullptr &&
          Lower(call.commandLine).find(player.namedBy) == std::string::npos) {
        Fail("a program started whose path does not name the player");
      }
    }
    if (started > 1) Fail("more than one program started for one launch");
  }
  return 0;
}
