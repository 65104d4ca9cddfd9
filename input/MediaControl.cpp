/*
 * Turns the media codes of a device event into key strokes, window messages or program starts.
 * DispatchMediaFunction is the entry: mute and volume go straight to the input sink, while launch,
 * track, play and stop codes branch on the chosen player. Only the volume codes react to a
 * release, because a press starts a timer whose ticks come back through OnVolumeTimer until the
 * release stops it. Two fields carry state between calls: the last volume code, which the tick
 * reads, and the play or pause turn kept for Winamp.
 */
#include "input/MediaControl.h"

#include <cctype>
#include <cstring>
#include <string>

#include "input/KeyStrokeMessages.h"
#include "pointer/RegistryKey.h"

namespace {

using plat::LParam;
using plat::WindowHandle;
using plat::WParam;

constexpr int kCodeLaunch = 32;
constexpr int kCodeNext = 33;
constexpr int kCodePrevious = 34;
constexpr int kCodePlayPause = 35;
constexpr int kCodeStop = 36;
constexpr int kCodeMute = 37;
constexpr int kCodeVolumeUp = 38;
constexpr int kCodeVolumeDown = 39;

// These numbers are the caller's mediaOption values, so they cannot be renumbered here alone.
constexpr std::int32_t kWindowsMediaPlayer = 0;
constexpr std::int32_t kITunes = 1;
constexpr std::int32_t kRealPlay = 2;
constexpr std::int32_t kWinamp = 3;

constexpr std::uint8_t kVkVolumeMute = 0xAD;
constexpr std::uint8_t kVkVolumeDown = 0xAE;
constexpr std::uint8_t kVkVolumeUp = 0xAF;
// The KEYEVENTF flags of a synthesized key event; an event without the key-up flag is a press.
constexpr std::uint32_t kKeyExtended = 0x1;
constexpr std::uint32_t kKeyUp = 0x2;

using namespace keystroke;

constexpr std::uint32_t kWmCommand = 0x0111;
constexpr std::uint32_t kWmAppCommand = 0x0319;

constexpr WParam kVkControl = 0x11;
constexpr WParam kVkSpace = 0x20;
// Real key strokes, like the arrows': repeat count 1 and the key's scan
// code; key-up adds the previous-state and transition bits.
constexpr LParam kControlDownBits = 0x001D0001;
// The key-down value 0x001D0001 plus 0xC0000000, which is bits 30 and 31. The scan code 0x1D sits
// in bits 16 to 23.
constexpr LParam kControlUpBits = static_cast<LParam>(0xC01D0001u);
constexpr LParam kSpaceDownBits = 0x00390001;
constexpr LParam kSpaceUpBits = static_cast<LParam>(0xC0390001u);
// A track change spends three of these gaps, 300 ms in all; a Space stroke spends one.
constexpr std::uint32_t kITunesKeyGapMs = 100;

// KEY_READ, which allows queries but no changes to the key.
constexpr std::uint32_t kKeyRead = 0x20019;
constexpr std::size_t kPathSize = 260;

constexpr char kWindowsMediaPlayerKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\wmplayer.exe";
constexpr char kITunesKey[] = "SOFTWARE\\Apple Computer, Inc.\\iPod\\RegisteredApps\\4";
constexpr char kRealPlayKey[] =
    "SOFTWARE\\Classes\\Applications\\RealPlay.exe\\shell\\open\\command";
constexpr char kWinampKey[] = "SOFTWARE\\Classes\\Winamp.File\\shell\\open\\command";

// Winamp's menu command numbers.
constexpr WParam kWinampPrevious = 40044;
constexpr WParam kWinampPlay = 40045;
constexpr WParam kWinampPause = 40046;
constexpr WParam kWinampStop = 40047;
constexpr WParam kWinampNext = 40048;

// A string value below HKEY_LOCAL_MACHINE (null name: the default value);
// empty when the key or value cannot be read. The look-up only reads: a
// missing key is not created.
std::string ReadMachineString(plat::Registry& registry, const char* keyPath,
                              const char* valueName) {
  // Zero-filled, so that a look-up that writes nothing leaves an empty string; the results of the
  // two calls below are not tested.
  char buffer[kPathSize] = {};
  RegistryKey key(registry);
  key.OpenExisting(keyPath, kKeyRead);
  key.ReadString(valueName, buffer, sizeof buffer);
  // The length is bounded by the buffer, so a value that fills all 260 bytes without a terminator
  // is not read past its end.
  return std::string(buffer, strnlen(buffer, sizeof buffer));
}

// An "open" command: with a double quote anywhere, the text from its second
// character up to the next double quote; otherwise the whole text.
std::string ProgramPathOf(const std::string& command) {
  if (command.find('"') == std::string::npos) return command;
  // For the text "a b" x, with its quotes, the second quote is at index 4, so three characters
  // from index 1 give a b. Without a second quote the rest of the text is taken.
  const std::size_t end = command.find('"', 1);
  return command.substr(1, end == std::string::npos ? std::string::npos : end - 1);
}

bool ContainsIgnoringCase(const std::string& text, const char* word) {
  std::string lowerText;
  // tolower is undefined for negative values, which a plain char above 127 can be, hence the
  // detour through unsigned char.
  for (char c : text) lowerText += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string lowerWord;
  for (const char* c = word; *c != '\0'; ++c) {
    lowerWord += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  }
  return lowerText.find(lowerWord) != std::string::npos;
}

}  // namespace

// Keeps references to the four services and owns none of them, so they must outlive this object.
MediaControl::MediaControl(plat::InputSink& sink, plat::WindowAccess& windows,
                           plat::Registry& registry, TimerControl& timers,
                           plat::WindowHandle monitorWindow)
    : sink_(sink),
      windows_(windows),
      registry_(registry),
      timers_(timers),
      monitorWindow_(monitorWindow) {}

void MediaControl::DispatchMediaFunction(int code, int released, std::int32_t mediaOption) {
  const bool pressed = released == 0;
  switch (code) {
    case kCodeLaunch:
      if (pressed) LaunchPlayer(mediaOption);
      break;
    case kCodeNext:
      if (pressed) PlayerCommand(mediaOption, Command::Next);
      break;
    case kCodePrevious:
      if (pressed) PlayerCommand(mediaOption, Command::Previous);
      break;
    case kCodePlayPause:
      if (pressed) PlayerCommand(mediaOption, Command::PlayPause);
      break;
    case kCodeStop:
      if (pressed) PlayerCommand(mediaOption, Command::Stop);
      break;
    case kCodeMute:
      if (pressed) VolumeStroke(kVkVolumeMute);
      break;
    case kCodeVolumeUp:
    case kCodeVolumeDown:
      // Stored before the stroke, since OnVolumeTimer picks its key from this field. One timer
      // serves both directions, and the latest code decides which key it repeats.
      volumeCode_ = code;
      if (pressed) {
        // The first stroke comes at once and the timer supplies the rest: a key held for 700 ms
        // gives strokes at about 0, 300 and 600 ms.
        OnVolumeTimer();
        timers_.StartTimer(kVolumeTimer, kVolumeRepeatMs);
      } else {
        timers_.StopTimer(kVolumeTimer);
      }
      break;
    default:
      break;
  }
}

void MediaControl::OnVolumeTimer() {
  // Every code but 38 selects volume down, even the initial 0, so volumeCode_ has to be set before
  // the timer runs.
  VolumeStroke(volumeCode_ == kCodeVolumeUp ? kVkVolumeUp : kVkVolumeDown);
}

// Sends press and release together, so each tick is a complete stroke and no key stays down
// between ticks.
void MediaControl::VolumeStroke(std::uint8_t virtualKey) {
  sink_.KeyEvent(virtualKey, 0, kKeyExtended);
  sink_.KeyEvent(virtualKey, 0, kKeyExtended | kKeyUp);
}

void MediaControl::LaunchPlayer(std::int32_t player) {
  switch (player) {
    case kWindowsMediaPlayer:
      LaunchWindowsMediaPlayer();
      break;
    case kITunes:
      // iTunes is read from a value named "path" and used as it stands; the two players below are
      // read from the default value of an "open" command, from which the program path must first
      // be cut.
      LaunchNamedProgram(kITunesKey, "path", false, "iTunes");
      break;
    case kRealPlay:
      LaunchNamedProgram(kRealPlayKey, nullptr, true, "realplay");
      break;
    case kWinamp:
      LaunchNamedProgram(kWinampKey, nullptr, true, "winamp");
      break;
    default:
      break;
  }
}

void MediaControl::LaunchWindowsMediaPlayer() {
  const std::string path = ReadMachineString(registry_, kWindowsMediaPlayerKey, nullptr);
  // The registry text may hold variables such as %ProgramFiles%, which have to be replaced before
  // the path can be run.
  char expanded[kPathSize] = {};
  windows_.ExpandEnvironment(path.c_str(), expanded, sizeof expanded);
  // Looked up by title alone, with no class given. A player that is already open is brought
  // forward instead of being started again.
  const WindowHandle running = windows_.FindTopWindow(nullptr, "Windows Media Player");
  if (running != 0) {
    BringToFront(running);
  } else {
    windows_.Run(std::string(expanded, strnlen(expanded, sizeof expanded)).c_str());
  }
}

// The program is started only when its path names the player, so that a
// stale or foreign registry entry starts nothing.
void MediaControl::LaunchNamedProgram(const char* keyPath, const char* valueName, bool quotedPath,
                                      const char* programName) {
  const std::string text = ReadMachineString(registry_, keyPath, valueName);
  const std::string path = quotedPath ? ProgramPathOf(text) : text;
  // An empty path never contains the name, so a failed registry read also ends here without a
  // start.
  if (ContainsIgnoringCase(path, programName)) windows_.Run(path.c_str());
}

// Windows lets only the foreground thread hand the foreground on; sharing
// its input state for the moment of the switch makes the monitor's request
// count as its own.
void MediaControl::BringToFront(WindowHandle window) {
  const std::uint32_t foregroundThread = windows_.ThreadOf(windows_.ForegroundWindow());
  const std::uint32_t monitorThread = windows_.ThreadOf(monitorWindow_);
  windows_.AttachInput(foregroundThread, monitorThread, true);
  windows_.SetForeground(window);
  // Undoes the attachment with the same pair of threads; left in place, the two would go on
  // sharing their input state.
  windows_.AttachInput(foregroundThread, monitorThread, false);
}

void MediaControl::PlayerCommand(std::int32_t player, Command command) {
  switch (player) {
    case kWindowsMediaPlayer:
      WindowsMediaPlayerCommand(command);
      break;
    case kITunes:
      ITunesCommand(command);
      break;
    case kRealPlay:
      RealPlayCommand(command);
      break;
    case kWinamp:
      WinampCommand(command);
      break;
    default:
      break;
  }
}

// Left to default window processing, the application command reaches the
// shell hook, which hands it to the media player.
void MediaControl::WindowsMediaPlayerCommand(Command command) {
  // The command number belongs in the high word: 0x000B0000 carries 11 there and leaves the low
  // word zero.
  LParam appCommand = 0;
  switch (command) {
    case Command::Next:
      appCommand = 0x000B0000;  // APPCOMMAND_MEDIA_NEXTTRACK
      break;
    case Command::Previous:
      appCommand = 0x000C0000;  // APPCOMMAND_MEDIA_PREVIOUSTRACK
      break;
    case Command::PlayPause:
      appCommand = 0x000E0000;  // APPCOMMAND_MEDIA_PLAY_PAUSE
      break;
    case Command::Stop:
      appCommand = 0x000D0000;  // APPCOMMAND_MEDIA_STOP
      break;
  }
  // Goes to the monitor's own window, which also names itself as the source in the WParam, so no
  // player window has to be found.
  windows_.Post(monitorWindow_, kWmAppCommand, static_cast<WParam>(monitorWindow_), appCommand);
}

// Drives iTunes by keyboard messages and does nothing when its window is not found. Play/pause and
// stop both become a Space stroke; next is Control+Right and previous Control+Left.
void MediaControl::ITunesCommand(Command command) {
  const WindowHandle window = windows_.FindTopWindow("iTunes", "iTunes");
  if (window == 0) return;
  if (command == Command::PlayPause || command == Command::Stop) {
    windows_.Post(window, kWmKeyDown, kVkSpace, kSpaceDownBits);
    sink_.Wait(kITunesKeyGapMs);
    windows_.Post(window, kWmKeyUp, kVkSpace, kSpaceUpBits);
    return;
  }
  const bool next = command == Command::Next;
  // Control goes down before the arrow and comes up after it, so that the arrow's whole stroke
  // falls inside the combination.
  windows_.Send(window, kWmKeyDown, kVkControl, kControlDownBits);
  sink_.Wait(kITunesKeyGapMs);
  windows_.Send(window, kWmKeyDown, next ? kVkRight : kVkLeft,
                next ? kRightDownBits : kLeftDownBits);
  sink_.Wait(kITunesKeyGapMs);
  windows_.Send(window, kWmKeyUp, next ? kVkRight : kVkLeft, next ? kRightUpBits : kLeftUpBits);
  sink_.Wait(kITunesKeyGapMs);
  windows_.Send(window, kWmKeyUp, kVkControl, kControlUpBits);
}

void MediaControl::RealPlayCommand(Command command) {
  // Matched by class alone, whatever the title shows.
  const WindowHandle window = windows_.FindTopWindow("GeminiWindowClass", nullptr);
  if (window == 0) return;
  WParam id = 0;  // high word 1, low word RealPlay's command number
  switch (command) {
    case Command::Next:
      // 0x000100CB splits into 1 in the high word and 0xCB, or 203, in the low word.
      id = 0x000100CB;
      break;
    case Command::Previous:
      id = 0x000100CC;
      break;
    case Command::PlayPause:
      id = 0x000100C8;
      break;
    case Command::Stop:
      id = 0x000100C9;
      break;
  }
  // The last argument is 0 because no control is the sender of this command.
  windows_.Send(window, kWmCommand, id, 0);
}

// Winamp has separate play and pause commands; the monitor alternates them
// without asking the player what it is doing.
void MediaControl::WinampCommand(Command command) {
  const WindowHandle window = windows_.FindTopWindow("Winamp v1.x", nullptr);
  // Leaving here keeps winampPlaying_ as it was, so a press without a Winamp window does not use
  // up a turn.
  if (window == 0) return;
  WParam id = 0;
  switch (command) {
    case Command::Next:
      id = kWinampNext;
      break;
    case Command::Previous:
      id = kWinampPrevious;
      break;
    case Command::PlayPause:
      // The command is chosen before the flag flips: the first press finds 0, sends play (40045)
      // and stores 1; the second sends pause (40046) and stores 0.
      id = winampPlaying_ == 0 ? kWinampPlay : kWinampPause;
      winampPlaying_ = winampPlaying_ == 0 ? 1 : 0;
      break;
    case Command::Stop:
      id = kWinampStop;
      break;
  }
  windows_.Send(window, kWmCommand, id, 0);
}
