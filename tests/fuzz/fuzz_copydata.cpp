// WM_COPYDATA of any size and content, then any of the messages another
// program can post to the monitor's window (above all the driver library's
// device messages 1325 and 1326) with any wParam and lParam, to a monitor on
// the portable backend.
//
// The input:
//   bytes 0-3   cbData, little-endian, taken modulo 64 KiB (the monitor reads
//               151 bytes at most, and any size gets a buffer of exactly that
//               size, so larger ones show nothing more, only cost more)
//   bytes 4-7   dwData
//   byte 8      mode: 0x01 the OSD window exists, 0x02 the mouse is removed
//               before the WM_COPYDATA, 0x04 the same WM_COPYDATA again after
//               the device messages, 0x08 no data pointer when cbData is 0,
//               0x10 the customizer's window exists, 0x20 the mouse is not
//               there when the monitor starts
//   then        the data: cbData bytes, zero-padded when the input ends first
//   then        up to 64 messages of 9 bytes: a selector (low four bits: the
//               message, from kPostedMessages; bit 7: wParam gets high bits
//               set, as a 64-bit build could see), wParam (4 bytes), lParam
//               (4 bytes, sign-extended). WM_COMMAND 6002, the tray menu's
//               exit, is taken as 6001: it ends the monitor, which is no
//               fault.
//
// The data is handed over in a buffer of exactly cbData bytes, so reading one
// byte past it is caught. Besides "no sanitizer report": a WM_COPYDATA of 151
// bytes writes the text from byte 1 up to its first zero byte (at most 150
// characters; control characters may be replaced) to "OSDData"/"Message" of
// config.ini, and posts the OSD window 1324/50 when that window exists and the
// mouse is connected; any other size writes and posts nothing. The messages
// change no byte of the settings block outside the fields the monitor owns.
//
// The monitor's worker threads are not started, so each input runs on the
// window thread alone and behaves the same on every run. Each input gets a
// monitor of its own, in a program folder whose files are held in memory: a
// reused one
// would carry the records its fakes keep from one input into the next, and
// libFuzzer's leak check would run after every input and give up.
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/Framework.h"
#include "platform/portable/PortablePlatform.h"
#include "profiles/ProfileData.h"
#include "profiles/ProfileStore.h"
#include "shell/Messages.h"
#include "shell/MonitorApp.h"
#include "shell/MonitorWnd.h"
#include "tests/fuzz/FuzzMonitor.h"

namespace {

constexpr std::uint8_t kOsdOpen = 0x01;
constexpr std::uint8_t kRemoveFirst = 0x02;
constexpr std::uint8_t kCopyAgain = 0x04;
constexpr std::uint8_t kNullData = 0x08;
constexpr std::uint8_t kCustomizerOpen = 0x10;
constexpr std::uint8_t kAbsentAtStart = 0x20;

// What the selector's low four bits choose: the device messages most often.
constexpr std::uint32_t kPostedMessages[16] = {msg::kDeviceArrival,
                                               msg::kDeviceEvent,
                                               msg::kDeviceEvent,
                                               msg::kDeviceEvent,
                                               msg::kCustomizerApplyAll,
                                               msg::kCustomizerReload,
                                               msg::kCustomizerReloadAndApply,
                                               msg::kCustomizerNotice,
                                               msg::kSystray,
                                               msg::kTimer,
                                               msg::kCommand,
                                               msg::kDeviceEvent,
                                               msg::kDeviceEvent,
                                               msg::kDeviceEvent,
                                               msg::kDeviceArrival,
                                               msg::kDeviceArrival};

constexpr std::size_t kHeaderSize = 9;
constexpr std::size_t kEventSize = 9;
constexpr int kMaxEvents = 64;
constexpr std::uint32_t kMaxCopySize = 1u << 16;
constexpr std::uint32_t kTextMessageSize = 151;

constexpr char kTarget[] = "fuzz_copydata";

[[noreturn]] void Fail(const char* what) { fuzz::Fail(kTarget, what); }

std::uint32_t ReadU32(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// The block every input starts from: default profiles whose buttons carry
// each function the device events reach.
std::unique_ptr<ProfileData> MakeStartBlock() {
  auto block = std::make_unique<ProfileData>();
  std::memset(block.get(), 0, sizeof(ProfileData));
  block->CurrentProfile = 0;
  for (int i = 0; i < kProfileCount; ++i) {
    ProfileRecord& profile = block->Profiles[i];
    MakeDefaultProfile(profile, i);
    profile.MediaOption = i % 4;
    MacroKeyInfo* keys = profile.MacroKeyInfo;
    keys[3].FunctionType = 16;
    std::memset(keys[3].MacroName, 'M', sizeof keys[3].MacroName);
    keys[3].RepeatCount = 2;
    keys[3].ActionCount = 2;
    keys[3].Actions[0] = MacroAction{0x04, 1, 20};
    keys[3].Actions[1] = MacroAction{0x04, 2, 20};
    keys[4].FunctionType = 5;
    keys[4].Actions[0] = MacroAction{0x06, 0x04, 0};  // Ctrl+C
    keys[5].FunctionType = 17;
    std::memset(keys[5].ProgramPath, 'p', sizeof keys[5].ProgramPath);
    keys[6].FunctionType = 16;
    keys[6].ActionCount = 0;
  }
  return block;
}

// Made once: it is the same for every input.
const ProfileData& StartBlock() {
  static const std::unique_ptr<ProfileData> block = MakeStartBlock();
  return *block;
}

class World : public fuzz::Monitor {
 public:
  explicit World(std::uint8_t mode) : start(StartBlock()) {
    world.log.SetRecording(false);  // read only around a WM_COPYDATA
    world.registry.AddKey(plat::RegistryRoot::CurrentUser, "Control Panel\\Mouse");
    // The mouse is there when the monitor starts unless the input says not.
    fuzz::g_present = (mode & kAbsentAtStart) != 0 ? 0 : 1;
    WriteConfig("[Setting]\r\nCurrentProfile=0\r\n");
    Start(kTarget);
    if ((mode & kOsdOpen) != 0) osd = world.windows.AddForeignWindow(names::kOsdTitle);
    if ((mode & kCustomizerOpen) != 0) world.windows.AddForeignWindow(names::kCustomizerTitle);
    world.windowAccess.AddWindow(0, "Edit", "Target", 0x00100000, plat::Rect{0, 0, 500, 500});
    world.windowAccess.PlaceCursor(plat::Point{10, 10});

    // The customizer hands over a block whose buttons have every function.
    const plat::MappingBlock section = world.sync.MappingBytes(names::kSharedSection);
    if (section.data == nullptr || section.size != sizeof(ProfileData)) {
      Fail("the shared section is missing or not one block");
    }
    std::memcpy(section.data, &start, sizeof(ProfileData));
    Send(msg::kCustomizerReload, 0, 0);
    if (std::memcmp(&Block(), &start, sizeof(ProfileData)) != 0) {
      Fail("the block was not taken over");
    }
    if ((mode & kRemoveFirst) != 0) Send(msg::kDeviceArrival, 0, 0);
  }

  const ProfileData& Block() { return app->Window()->WorkingBlock(); }
  std::int32_t DeviceState() { return app->Process().DeviceState; }
  bool OsdShown() const { return osd != 0; }

  void Send(std::uint32_t message, plat::WParam wParam, plat::LParam lParam) {
    world.windows.Post(handle, message, wParam, lParam);
    world.windows.Pump();
  }

  const ProfileData& start;

 private:
  plat::WindowHandle osd = 0;
};

std::vector<std::string> LinesStartingWith(const plat::CallLog& log, const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& line : log.Lines()) {
    if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
  }
  return found;
}

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// One WM_COPYDATA, sent as the system sends it: the structure and the data
// live until the message has been handled.
void SendCopyData(World& w, std::uintptr_t dwData, std::uint32_t cbData, const std::uint8_t* data) {
  w.world.log.Clear();
  w.world.log.SetRecording(true);
  const plat::CopyDataView view{dwData, cbData, data};
  w.Send(msg::kCopyData, 0x00C0FFEE, reinterpret_cast<plat::LParam>(&view));
  w.world.log.SetRecording(false);

  const std::string writePrefix = "WriteProfileString OSDData Message ";
  const std::vector<std::string> writes = LinesStartingWith(w.world.log, writePrefix);
  const std::vector<std::string> posts =
      LinesStartingWith(w.world.log, "Post \"" + std::string(names::kOsdTitle) + "\" 1324 50 ");
  if (cbData != kTextMessageSize || data == nullptr) {
    if (!writes.empty() || !posts.empty()) Fail("a WM_COPYDATA of another size was relayed");
    return;
  }
  if (writes.size() != 1) Fail("a WM_COPYDATA of 151 bytes did not write its text once");
  const std::string written = writes[0].substr(writePrefix.size());
  const char* text = reinterpret_cast<const char*>(data) + 1;
  const std::size_t length = strnlen(text, kTextMessageSize - 1);
  if (written.size() != length) Fail("the relayed text has the wrong length");
  for (std::size_t i = 0; i < length; ++i) {
    if (written[i] != text[i] && !IsControl(static_cast<unsigned char>(text[i]))) {
      Fail("the relayed text differs from the data");
    }
  }
  const bool told = w.OsdShown() && w.DeviceState() == kDeviceConnected;
  if (posts.size() != (told ? 1u : 0u)) Fail("the OSD program was told wrongly");
}

// What the device messages may change: the fields the monitor owns, and the
// change flags that an arrival sets. Every other byte stays as it was.
void ExpectOnlyOwnFields(const ProfileData& before, const ProfileData& after) {
  std::vector<std::pair<std::size_t, std::size_t>> allowed = {
      {offsetof(ProfileData, CurrentProfile), 4},
      {offsetof(ProfileData, PendingUpload), sizeof before.PendingUpload},
      {offsetof(ProfileData, PendingOther), sizeof before.PendingOther},
  };
  for (int p = 0; p < kProfileCount; ++p) {
    const std::size_t base = offsetof(ProfileData, Profiles) + sizeof(ProfileRecord) * p;
    for (const std::size_t offset :
         {offsetof(ProfileRecord, Acceleration), offsetof(ProfileRecord, Sensitivity_X),
          offsetof(ProfileRecord, Sensitivity_Y), offsetof(ProfileRecord, CpiStep),
          offsetof(ProfileRecord, PollingRate)}) {
      allowed.emplace_back(base + offset, 4);
    }
  }
  std::sort(allowed.begin(), allowed.end());
  allowed.emplace_back(sizeof(ProfileData), 0);
  const auto* a = reinterpret_cast<const std::uint8_t*>(&before);
  const auto* b = reinterpret_cast<const std::uint8_t*>(&after);
  std::size_t from = 0;
  for (const auto& [offset, length] : allowed) {
    if (offset > from && std::memcmp(a + from, b + from, offset - from) != 0) {
      std::size_t i = from;
      while (a[i] == b[i]) ++i;
      std::fprintf(stderr, "fuzz_copydata: a device message changed byte %zu of the block\n", i);
      std::abort();
    }
    from = std::max(from, offset + length);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t header[kHeaderSize] = {};
  std::memcpy(header, data, std::min(size, kHeaderSize));
  const std::uint32_t cbData = ReadU32(header) % kMaxCopySize;
  const std::uintptr_t dwData = ReadU32(header + 4);
  const std::uint8_t mode = header[8];
  std::size_t at = std::min(size, kHeaderSize);

  // Exactly cbData bytes, as the system hands them to the receiver.
  const std::size_t given = std::min<std::size_t>(cbData, size - at);
  const std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[cbData]);
  std::memset(copy.get(), 0, cbData);
  if (given > 0) std::memcpy(copy.get(), data + at, given);
  at += given;
  const std::uint8_t* copyData = cbData == 0 && (mode & kNullData) != 0 ? nullptr : copy.get();

  const auto world = std::make_unique<World>(mode);
  World& w = *world;
  SendCopyData(w, dwData, cbData, copyData);

  for (int n = 0; n < kMaxEvents && size - at >= kEventSize; ++n, at += kEventSize) {
    const std::uint8_t selector = data[at];
    plat::WParam wParam = ReadU32(data + at + 1);
    if ((selector & 0x80) != 0 && sizeof(plat::WParam) > 4) {
      wParam |= ~static_cast<plat::WParam>(0xFFFFFFFFu);
    }
    const auto lParam =
        static_cast<plat::LParam>(static_cast<std::int32_t>(ReadU32(data + at + 5)));
    const std::uint32_t message = kPostedMessages[selector & 0x0F];
    if (message == msg::kCommand && (wParam & 0xFFFF) == msg::kCommandExit) {
      wParam = (wParam & ~static_cast<plat::WParam>(0xFFFF)) | msg::kCommandCustomizer;
    }
    w.world.windows.Post(w.handle, message, wParam, lParam);
  }
  w.world.windows.Pump();
  w.world.windows.AdvanceTime(1200);
  ExpectOnlyOwnFields(w.start, w.Block());

  if ((mode & kCopyAgain) != 0) SendCopyData(w, dwData, cbData, copyData);
  return 0;
}
