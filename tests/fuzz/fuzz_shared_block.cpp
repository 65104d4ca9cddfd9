// Any bytes as the settings block that the customizer leaves in the shared
// section (cut or padded with zeros to 42,796 bytes). A monitor on the
// portable backend takes it over with message 1226, 1227 or 1224, and then
// the window thread's readers of the block run on it as the monitor runs
// them: device events of every class, the game check and the repeat timers.
// What the worker threads read it with (the encoders, the upload and the
// macro player) runs in fuzz_upload on any block: the one the workers take
// is the customizer's with only the fields the monitor owns changed (checked
// here), a block like any other, and the inputs of both targets are alike.
//
// Besides "no sanitizer report", two things must hold: taking the block over
// copies it exactly (only the Acceleration that applying the pointer settings
// writes back may differ), and afterwards the monitor has changed no byte of
// it but the fields it owns (CurrentProfile, CpiStep, Sensitivity_X and _Y,
// PollingRate, Acceleration). A write past a field but inside the block is
// invisible to AddressSanitizer; the comparison catches it.
//
// The input also chooses how it is driven, from bytes the monitor only
// carries: Reserved (the last 20 bytes) and, for the name of the process in
// front, PendingOther.
//
//   Reserved[0]   notice: 1226, 1227 or 1224 (value modulo 3)
//   Reserved[1]   flags: 0x01 switch profile before the events, 0x02 the
//                 customizer's window exists, 0x04 the OSD window exists,
//                 0x08 the registry holds acceleration values, 0x10 mouse
//                 buttons swapped, 0x20 (read by fuzz_upload), 0x40 the process
//                 in front is named by a profile's GameFile (else by
//                 PendingOther), 0x80 the four media players' windows exist
//   Reserved[2]   argument of that first switch (modulo 7: 0 and 6 are out of
//                 range); Reserved[9] the same for the last switch
//   Reserved[3]   CPI level argument, Reserved[4] report interval (modulo 10)
//   Reserved[5,6] sensitivity argument, low and high byte
//   Reserved[7]   high byte of every release (0 counts as 1)
//   Reserved[8]   low byte of the classes 0x07xx, 0x05xx and 0x70xx
//   Reserved[10]  class of the window under the pointer
//   Reserved[11]  the windows around it: 0x01 it has WS_HSCROLL, 0x02 a
//                 scroll bar child, 0x04 a wrapped scroll bar after it (0x08
//                 a vertical one), 0x10 all inside a container, 0x20 a bar
//                 deep inside a sibling, 0x40 a container with a bar before it
//   Reserved[12]  profile whose GameFile names the process in front
//   Reserved[13]  button held for the key-combination repeat (modulo 15, + 1)
//   Reserved[15]  bit 0: volume down held instead of up (Reserved[14] and
//                 the other bits of 15 are read by fuzz_upload)
//
// The monitor's worker threads are not started: each input then runs on the
// window thread alone, so it behaves the same on every run and a finding
// reproduces.
//
// Bounded on purpose, because they make the program run long by design, not
// wrongly: TiltSpeed above 8 or below -8 is taken modulo 9 before the block is
// handed over (a tilt sends that many scroll messages).
//
// Each input gets a monitor of its own, started in a program folder whose
// files are held in memory. A monitor reused across inputs would carry the
// records its fakes keep of every call from one input into the next, growing without end, and
// libFuzzer's leak check would then run after every input and give up; a
// fresh one makes every input start from the same state and lets a leak in
// the monitor's start-up or shutdown be reported.
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/portable/PortablePlatform.h"
#include "profiles/Config.h"
#include "profiles/ProfileData.h"
#include "inifiles/StructEncoding.h"
#include "shell/Messages.h"
#include "shell/MonitorApp.h"
#include "shell/MonitorWnd.h"
#include "tests/fuzz/FuzzMonitor.h"

namespace {

// --- The steering bytes ----------------------------------------------------

enum Steer : int {
  kNotice = 0,
  kFlags = 1,
  kFirstSwitch = 2,
  kCpiArgument = 3,
  kIntervalArgument = 4,
  kSensitivityLow = 5,
  kSensitivityHigh = 6,
  kReleaseByte = 7,
  kClassLowByte = 8,
  kLastSwitch = 9,
  kPointerClass = 10,
  kTreeShape = 11,
  kGameProfile = 12,
  kHeldButton = 13,
  kHeldVolume = 15,
};

constexpr std::uint8_t kSwitchFirst = 0x01;
constexpr std::uint8_t kCustomizerOpen = 0x02;
constexpr std::uint8_t kOsdOpen = 0x04;
constexpr std::uint8_t kAccelerationInRegistry = 0x08;
constexpr std::uint8_t kButtonsSwapped = 0x10;
constexpr std::uint8_t kGameFromProfile = 0x40;
constexpr std::uint8_t kPlayersRunning = 0x80;

constexpr std::uint32_t kNotices[3] = {msg::kCustomizerReload, msg::kCustomizerReloadAndApply,
                                       msg::kCustomizerApplyAll};

constexpr std::uint32_t kClassTilt = 0x1000;
constexpr std::uint32_t kClassButtonPress = 0x4000;
constexpr std::uint32_t kClassButton = 0x5000;
constexpr std::uint32_t kGroupProgram = 0x6000;
constexpr std::uint32_t kGroupProfile = 0x7000;
constexpr std::uint32_t kClassCustomizer = 0xA000;
constexpr std::uint32_t kGroupCpi = 0x0700;
constexpr std::uint32_t kGroupReportRate = 0x0500;
constexpr std::uint32_t kClassSensitivity = 0xC000;
constexpr std::uint32_t kClassMedia = 0xF000;

constexpr std::uint32_t kGameProcessId = 4242;

constexpr char kTarget[] = "fuzz_shared_block";

[[noreturn]] void Fail(const char* what) { fuzz::Fail(kTarget, what); }

// config.ini with every OSD notice switched on, so that the monitor writes
// the CPI text and the macro name of the block.
std::string MakeConfigText() {
  OsdSettings osd{};
  osd.ShowProfileOsd = 1;
  osd.ShowMacroOsd = 1;
  osd.ShowCpiOsd = 1;
  osd.OsdValueHigh = 3;
  osd.OsdValueLow = 7;
  return "[Setting]\r\nCurrentProfile=0\r\n[OSDSetting]\r\nconfig=" +
         EncodeStruct(&osd, sizeof osd) + "\r\n";
}

const std::string& ConfigText() {
  static const std::string text = MakeConfigText();
  return text;
}

// --- The world: a running monitor ------------------------------------------

class World : public fuzz::Monitor {
 public:
  // The registry's pointer values are there before the monitor reads them.
  explicit World(const std::uint8_t* steer) {
    world.log.SetRecording(false);  // no check reads it
    const bool accelerated = (steer[kFlags] & kAccelerationInRegistry) != 0;
    const char* mouseKey = "Control Panel\\Mouse";
    world.registry.SetString(plat::RegistryRoot::CurrentUser, mouseKey, "MouseSpeed",
                             accelerated ? "1" : "0");
    world.registry.SetString(plat::RegistryRoot::CurrentUser, mouseKey, "MouseThreshold1",
                             accelerated ? "6" : "0");
    world.registry.SetString(plat::RegistryRoot::CurrentUser, mouseKey, "MouseThreshold2",
                             accelerated ? "10" : "0");
    WriteConfig(ConfigText());
    Start(kTarget);
    if (app->Process().DeviceState != kDeviceConnected) Fail("the mouse is not connected");
    game = world.windows.AddForeignWindow("Game");
    world.windows.SetProcessId(game, kGameProcessId);
    if ((steer[kFlags] & kCustomizerOpen) != 0) {
      world.windows.AddForeignWindow(names::kCustomizerTitle);
    }
    if ((steer[kFlags] & kOsdOpen) != 0) world.windows.AddForeignWindow(names::kOsdTitle);
    BuildWindowTree(steer[kPointerClass], steer[kTreeShape],
                    (steer[kFlags] & kButtonsSwapped) != 0);
    if ((steer[kFlags] & kPlayersRunning) != 0) {
      plat::FakeWindowTree& tree = world.windowAccess;
      tree.AddWindow(0, "WMPlayerApp", "Windows Media Player", 0, plat::Rect{});
      tree.AddWindow(0, "iTunes", "iTunes", 0, plat::Rect{});
      tree.AddWindow(0, "GeminiWindowClass", "RealPlayer", 0, plat::Rect{});
      tree.AddWindow(0, "Winamp v1.x", "Winamp", 0, plat::Rect{});
    }
  }

  CMonitorWnd& Window() { return *app->Window(); }

  void Event(std::uint32_t eventClass, std::uint32_t argument) {
    world.windows.Post(handle, msg::kDeviceEvent, eventClass, static_cast<plat::LParam>(argument));
  }

  plat::WindowHandle game = 0;

 private:
  // The window under the pointer, for tilt scrolling, and windows around it
  // for each way of finding its horizontal scroll bar: a child, a wrapped
  // sibling after it, a container sibling before it, one deep inside a
  // sibling (the pane search).
  void BuildWindowTree(std::uint8_t classIndex, std::uint8_t shape, bool swapped) {
    static const char* const kClasses[] = {
        "Edit",          "EXCEL7",      "MozillaWindowClass",
        "_WwG",          "paneClassDC", "Internet Explorer_Server",
        "SysListView32", "AfxWnd70"};
    constexpr std::uint32_t kHScroll = 0x00100000;
    constexpr std::uint32_t kVerticalBar = 0x1;
    plat::FakeWindowTree& tree = world.windowAccess;
    const std::string className = kClasses[classIndex % std::size(kClasses)];
    plat::WindowHandle parent = 0;
    if (className == "SysListView32" || (shape & 0x10) != 0) {
      parent = tree.AddWindow(0, className == "SysListView32" ? "Progman" : "AfxWnd42", "", 0,
                              plat::Rect{0, 0, 1000, 800});
    }
    if ((shape & 0x40) != 0) {
      const plat::WindowHandle before =
          tree.AddWindow(parent, "AfxWnd70", "", 0, plat::Rect{100, 540, 600, 580});
      tree.AddWindow(before, "ScrollBar", "", 0, plat::Rect{100, 560, 600, 577});
    }
    const plat::WindowHandle target =
        tree.AddWindow(parent, className, "Target", (shape & 0x01) != 0 ? kHScroll : 0,
                       plat::Rect{100, 100, 600, 500});
    if ((shape & 0x02) != 0) {
      tree.AddWindow(target, "ScrollBar", "", 0, plat::Rect{100, 480, 600, 497});
    }
    if ((shape & 0x04) != 0) {
      const plat::WindowHandle wrapper =
          tree.AddWindow(parent, "AVL_AVScrollBar", "", 0, plat::Rect{100, 500, 600, 517});
      tree.AddWindow(wrapper, "ScrollBar", "", (shape & 0x08) != 0 ? kVerticalBar : 0,
                     plat::Rect{100, 500, 600, 517});
    }
    if ((shape & 0x20) != 0) {
      const plat::WindowHandle box =
          tree.AddWindow(parent, "Static", "", 0, plat::Rect{50, 510, 650, 540});
      tree.AddWindow(box, "NUIScrollbar", "", 0, plat::Rect{75, 520, 625, 530});
    }
    tree.PlaceCursor(plat::Point{300, 300});
    tree.SetButtonsSwapped(swapped);
  }
};

// --- What the monitor may change in the block --------------------------------

// Byte ranges of the block, as offset and size.
using Fields = std::vector<std::pair<std::size_t, std::size_t>>;

std::size_t ProfileField(int profile, std::size_t offset) {
  return offsetof(ProfileData, Profiles) + sizeof(ProfileRecord) * profile + offset;
}

// The ranges in order, ended by an empty one at the end of the block; made
// once for all inputs.
Fields InOrder(Fields fields) {
  std::sort(fields.begin(), fields.end());
  fields.emplace_back(sizeof(ProfileData), 0);
  return fields;
}

const Fields& NoFields() {
  static const Fields fields = InOrder({});
  return fields;
}

// Applying the pointer settings writes back the current profile's
// Acceleration.
const Fields& PointerApplyFields() {
  static const Fields fields = [] {
    Fields acceleration;
    for (int p = 0; p < kProfileCount; ++p) {
      acceleration.emplace_back(ProfileField(p, offsetof(ProfileRecord, Acceleration)), 4);
    }
    return InOrder(acceleration);
  }();
  return fields;
}

// Everything the device events, the game check and the pointer settings write.
const Fields& MonitorFields() {
  static const Fields fields = [] {
    Fields written = {{offsetof(ProfileData, CurrentProfile), 4}};
    for (int p = 0; p < kProfileCount; ++p) {
      for (const std::size_t offset :
           {offsetof(ProfileRecord, Sensitivity_X), offsetof(ProfileRecord, Sensitivity_Y),
            offsetof(ProfileRecord, Acceleration), offsetof(ProfileRecord, CpiStep),
            offsetof(ProfileRecord, PollingRate)}) {
        written.emplace_back(ProfileField(p, offset), 4);
      }
    }
    return InOrder(written);
  }();
  return fields;
}

// Every byte outside the allowed fields (as InOrder gives them) is the same
// in both blocks.
void ExpectOnly(const ProfileData& before, const ProfileData& after, const Fields& allowed,
                const char* when) {
  const auto* a = reinterpret_cast<const std::uint8_t*>(&before);
  const auto* b = reinterpret_cast<const std::uint8_t*>(&after);
  std::size_t from = 0;
  for (const auto& [offset, length] : allowed) {
    if (offset > from && std::memcmp(a + from, b + from, offset - from) != 0) {
      std::size_t i = from;
      while (a[i] == b[i]) ++i;
      std::fprintf(stderr, "fuzz_shared_block: %s changed byte %zu of the block: %02X -> %02X\n",
                   when, i, a[i], b[i]);
      std::abort();
    }
    from = std::max(from, offset + length);
  }
}

// --- The process in front ------------------------------------------------------

std::string ProcessName(const ProfileData& block, const std::uint8_t* steer) {
  if ((steer[kFlags] & kGameFromProfile) != 0) {
    const ProfileRecord& profile = block.Profiles[steer[kGameProfile] % kProfileCount];
    std::string name(profile.GameFile, strnlen(profile.GameFile, sizeof profile.GameFile));
    const std::size_t separator = name.find_last_of("\\/:");
    if (separator != std::string::npos) name.erase(0, separator + 1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\r' || name.back() == '\n' ||
                             name.back() == '\t')) {
      name.pop_back();
    }
    return name;
  }
  const char* raw = reinterpret_cast<const char*>(block.PendingOther);
  return std::string(raw, strnlen(raw, sizeof block.PendingOther));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto input = std::make_unique<ProfileData>();
  static const auto taken = std::make_unique<ProfileData>();
  std::memset(input.get(), 0, sizeof(ProfileData));
  std::memcpy(input.get(), data, std::min(size, sizeof(ProfileData)));
  for (ProfileRecord& profile : input->Profiles) {
    if (profile.TiltSpeed > 8 || profile.TiltSpeed < -8) profile.TiltSpeed %= 9;
  }
  std::uint8_t steer[sizeof input->Reserved];
  std::memcpy(steer, input->Reserved, sizeof steer);
  const std::uint8_t flags = steer[kFlags];
  const std::uint32_t release = steer[kReleaseByte] != 0 ? steer[kReleaseByte] : 1;
  const std::uint32_t classLow = steer[kClassLowByte];

  const auto world = std::make_unique<World>(steer);
  World& w = *world;

  // The customizer writes the section and tells the monitor.
  const plat::MappingBlock section = w.world.sync.MappingBytes(names::kSharedSection);
  if (section.data == nullptr || section.size != sizeof(ProfileData)) {
    Fail("the shared section is missing or not one block");
  }
  std::memcpy(section.data, input.get(), sizeof(ProfileData));
  const std::uint32_t notice = kNotices[steer[kNotice] % 3];
  w.world.windows.Post(w.handle, notice, 0, 0);
  w.world.windows.Pump();
  std::memcpy(taken.get(), &w.Window().WorkingBlock(), sizeof(ProfileData));
  ExpectOnly(*input, *taken, notice == msg::kCustomizerReload ? NoFields() : PointerApplyFields(),
             "taking the block over");

  // Device events of every class.
  if ((flags & kSwitchFirst) != 0) w.Event(kGroupProfile | classLow, steer[kFirstSwitch] % 7);
  for (std::uint32_t button = 1; button <= 15; ++button) {
    w.Event(kClassButtonPress, button);
    w.Event(kClassButtonPress, release << 8 | button);
    w.Event(kClassButton, button);
    w.Event(kClassButton, release << 8 | button);
  }
  for (std::uint32_t button = 1; button <= 15; ++button) w.Event(kGroupProgram | button, 0);
  w.Event(kGroupProgram | (steer[kHeldButton] % 15 + 1), release << 8);
  w.Event(kGroupCpi | classLow, steer[kCpiArgument] % 10);
  w.Event(kGroupReportRate | classLow, steer[kIntervalArgument] % 10);
  w.Event(kClassSensitivity,
          static_cast<std::uint32_t>(steer[kSensitivityHigh]) << 8 | steer[kSensitivityLow]);
  for (std::uint32_t code = 32; code <= 39; ++code) {
    w.Event(kClassMedia, code);
    w.Event(kClassMedia, release << 8 | code);
  }
  w.Event(kClassTilt, 1);
  w.Event(kClassTilt, 255);
  w.Event(kGroupProfile | classLow, steer[kLastSwitch] % 7);
  w.Event(kClassCustomizer, 0);
  w.world.windows.Pump();

  // A key combination and a volume key held while the timers run, with a
  // process in front for the game check.
  const std::uint32_t held = steer[kHeldButton] % 15 + 1;
  const std::uint32_t volume = (steer[kHeldVolume] & 1) != 0 ? 39 : 38;
  w.Event(kClassButtonPress, held);
  w.Event(kClassMedia, volume);
  w.world.windows.Pump();
  w.world.processes.SetProcesses({{4, "System"}, {kGameProcessId, ProcessName(*taken, steer)}});
  w.world.windows.MakeForeground(w.game);
  w.world.windows.AdvanceTime(1500);
  w.Event(kClassButtonPress, release << 8 | held);
  w.Event(kClassMedia, release << 8 | volume);
  w.world.windows.Pump();
  w.world.windows.AdvanceTime(2000);

  const ProfileData& after = w.Window().WorkingBlock();
  ExpectOnly(*taken, after, MonitorFields(), "the device events and timers");
  return 0;
}
