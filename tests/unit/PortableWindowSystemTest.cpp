/*
 * Checks plat::PortableWindowSystem, which delivers messages, timers and menu commands to windows
 * on a virtual clock. Posted messages wait in a queue until Pump, AdvanceTime or RunMessageLoop
 * hands them to a frame's WindowProc. The frame used here records what arrives and lets a test
 * answer a message before the default handling. Time passes only when a test advances the clock or
 * sleeps on it, so the expected tick times are exact.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "platform/portable/PortableWindowSystem.h"

namespace {

constexpr std::uint32_t kCreate = 0x0001;
constexpr std::uint32_t kDestroy = 0x0002;
constexpr std::uint32_t kClose = 0x0010;
constexpr std::uint32_t kNcDestroy = 0x0082;
constexpr std::uint32_t kTimer = 0x0113;
constexpr std::uint32_t kUser = 0x0400;
constexpr std::uint32_t kNull = 0x0000;

struct Tick {
  std::uint64_t at;
  std::uintptr_t id;
  // Needed by EXPECT_EQ to compare whole vectors of ticks.
  bool operator==(const Tick& other) const { return at == other.at && id == other.id; }
};

// Records every message; a test may answer some of them itself, the rest get
// the default handling.
class RecordingFrame : public plat::FrameWindow {
 public:
  using Handler = std::function<bool(std::uint32_t, plat::WParam, plat::LResult&)>;

  explicit RecordingFrame(plat::Clock& clock) : clock_(clock) {}

  // Records first, so a message counts as received whether the handler answers it or not. A
  // handler that returns true supplies the result and suppresses Default; with false, whatever it
  // wrote to the result is ignored.
  plat::LResult WindowProc(std::uint32_t message, plat::WParam wParam,
                           plat::LParam lParam) override {
    messages.push_back(message);
    if (message == kTimer) ticks.push_back(Tick{clock_.NowMs(), wParam});
    plat::LResult result = 0;
    if (handler && handler(message, wParam, result)) return result;
    return Default(message, wParam, lParam);
  }

  Handler handler;
  std::vector<std::uint32_t> messages;
  std::vector<Tick> ticks;

 private:
  plat::Clock& clock_;
};

// The members are built in the order they are declared: the clock and the log must come before the
// window system and the frame that are given them. The log also has to outlive the window system,
// which holds its address.
class PortableWindowSystemTest : public ::testing::Test {
 protected:
  plat::WindowHandle Create(RecordingFrame& frame, const char* title = "Monitor") {
    plat::WindowCreateParams params;
    params.title = title;
    return windows.CreateFrame(frame, params);
  }

  plat::VirtualClock clock;
  plat::CallLog log;
  plat::PortableWindowSystem windows{clock, &log};
  RecordingFrame frame{clock};
};

TEST_F(PortableWindowSystemTest, TimersFireInTimeOrderAndSetTimerReplacesOne) {
  const plat::WindowHandle window = Create(frame);
  // The later call for id 1 replaces its period of 300 by 150, so that timer ticks at 150, 300 and
  // 450. Timer 2 ticks at 200 and 400. With the old period still running, id 1 would tick twice at
  // 300.
  windows.SetTimer(window, 1, 300);
  windows.SetTimer(window, 2, 200);
  windows.SetTimer(window, 1, 150);
  windows.AdvanceTime(500);
  const std::vector<Tick> expected = {{150, 1}, {200, 2}, {300, 1}, {400, 2}, {450, 1}};
  EXPECT_EQ(frame.ticks, expected);
  EXPECT_EQ(clock.NowMs(), 500u);
}

TEST_F(PortableWindowSystemTest, TimerRestartedByItsOwnFirstTickRunsOnItsNewPeriod) {
  const plat::WindowHandle window = Create(frame);
  bool first = true;
  frame.handler = [&](std::uint32_t message, plat::WParam id, plat::LResult&) {
    // The flag limits the restart to the first tick. Restarting on each tick would give the same
    // times and hide whether the new period repeats by itself.
    if (message == kTimer && id == 102 && first) {
      first = false;
      windows.KillTimer(window, 102);
      windows.SetTimer(window, 102, 100);
    }
    return false;
  };
  windows.SetTimer(window, 102, 1000);
  // The first tick comes at 1000 and sets the period to 100, so the next are at 1100, 1200 and
  // 1300. The one at 1400 lies beyond the 1350 reached here.
  windows.AdvanceTime(1350);
  const std::vector<Tick> expected = {{1000, 102}, {1100, 102}, {1200, 102}, {1300, 102}};
  EXPECT_EQ(frame.ticks, expected);
}

// The handler sleeps from 0 to 1000 while a timer of 100 is running. Ten periods pass, yet only
// one tick is delivered, stamped 1000, and the timer goes on from there to 1100.
TEST_F(PortableWindowSystemTest, TimerDueDuringASleepFiresOnceAtTheNextPump) {
  const plat::WindowHandle window = Create(frame);
  frame.handler = [&](std::uint32_t message, plat::WParam, plat::LResult&) {
    if (message == kUser) clock.Sleep(1000);
    return false;
  };
  windows.SetTimer(window, 7, 100);
  windows.Post(window, kUser, 0, 0);
  // Two messages are handled: the posted one and the tick that fell due during its handler.
  EXPECT_EQ(windows.Pump(), 2);
  EXPECT_EQ(frame.ticks, (std::vector<Tick>{{1000, 7}}));
  windows.AdvanceTime(100);
  EXPECT_EQ(frame.ticks, (std::vector<Tick>{{1000, 7}, {1100, 7}}));
}

TEST_F(PortableWindowSystemTest, CreateAnsweredWithMinusOneStillDeliversDestroy) {
  // The result is set for whatever arrives, but it counts only for kCreate, where the handler
  // returns true. The destroy messages still get the default handling.
  frame.handler = [](std::uint32_t message, plat::WParam, plat::LResult& result) {
    result = -1;
    return message == kCreate;
  };
  EXPECT_EQ(Create(frame), 0u);
  EXPECT_EQ(frame.messages, (std::vector<std::uint32_t>{kCreate, kDestroy, kNcDestroy}));
  // The frame must let go of its handle after a refused creation, or it would refer to a window
  // that no longer exists.
  EXPECT_EQ(frame.Handle(), 0u);
  EXPECT_EQ(windows.FindByTitle("Monitor"), 0u);
  // Destroying a window that was never fully created must not end the program's message loop.
  EXPECT_FALSE(windows.QuitPosted());
}

TEST_F(PortableWindowSystemTest, CloseByDefaultDestroysTheMainWindowAndEndsTheLoop) {
  const plat::WindowHandle window = Create(frame);
  windows.SetTimer(window, 1, 10);
  windows.Post(window, kClose, 0, 0);
  windows.Post(window, kUser, 0, 0);  // queued behind the close: dropped with the window

  // Returns once the quit has been posted, here with exit code 0. The window's timer and its
  // queued messages go with the window, so kUser is missing from the recorded list.
  EXPECT_EQ(windows.RunMessageLoop(), 0);
  EXPECT_EQ(frame.messages, (std::vector<std::uint32_t>{kCreate, kClose, kDestroy, kNcDestroy}));
  EXPECT_FALSE(windows.Exists(window));
  EXPECT_FALSE(windows.HasTimer(window, 1));
  EXPECT_TRUE(windows.QuitPosted());
  EXPECT_EQ(frame.Handle(), 0u);
  EXPECT_FALSE(windows.Post(window, kUser, 0, 0));
}

TEST_F(PortableWindowSystemTest, PostsReachForeignWindowsAndAreLoggedByTitleOrHandle) {
  // A foreign window has no frame in this process, so its messages are kept for ReceivedBy instead
  // of going to a WindowProc.
  const plat::WindowHandle option = windows.AddForeignWindow("QMX Driver Option");
  const plat::WindowHandle untitled = windows.AddForeignWindow("");
  EXPECT_TRUE(windows.Post(option, 1255, 0, 0));
  EXPECT_TRUE(windows.Post(untitled, 1324, 40, -1));
  EXPECT_TRUE(windows.RemoveWindow(option));
  // The window is gone, so the post fails but is still logged. Its title can no longer be looked
  // up, and the line names it by handle, just like the untitled window.
  EXPECT_FALSE(windows.Post(option, 0x0010, 0, 0));

  ASSERT_EQ(windows.ReceivedBy(option).size(), 1u);
  EXPECT_EQ(windows.ReceivedBy(option)[0].message, 1255u);
  ASSERT_EQ(windows.ReceivedBy(untitled).size(), 1u);
  EXPECT_EQ(windows.ReceivedBy(untitled)[0].lParam, -1);
  const std::string untitledName = "#" + std::to_string(untitled);
  const std::string optionName = "#" + std::to_string(option);
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Post \"QMX Driver Option\" 1255 0 0",
                                                   "Post " + untitledName + " 1324 40 -1",
                                                   "Post " + optionName + " 16 0 0"}));
}

TEST_F(PortableWindowSystemTest, ChosenMenuCommandArrivesOnceAndOnlyIfTheMenuHoldsIt) {
  const plat::WindowHandle window = Create(frame);
  // Builds the menu, tracks it and returns the messages pumped afterwards. The record is cleared
  // after the tracking, so a command found in it must have been queued and not delivered during
  // TrackPopupMenu.
  const auto showMenu = [&] {
    const plat::MenuHandle menu = windows.CreatePopupMenu();
    windows.AppendMenu(menu, 0, 6001, "Open");
    windows.AppendMenu(menu, 0x0800, 0, nullptr);
    windows.AppendMenu(menu, 0, 6002, "Exit");
    EXPECT_TRUE(windows.TrackPopupMenu(menu, 0, 5, 5, window));
    windows.Post(window, kNull, 0, 0);
    windows.DestroyMenu(menu);
    frame.messages.clear();
    windows.Pump();
    return frame.messages;
  };

  // The choice holds for one tracking only: the first call delivers the command ahead of the kNull
  // posted after it, and the second call delivers kNull alone.
  windows.ChooseOnTrack(6002);
  EXPECT_EQ(showMenu(), (std::vector<std::uint32_t>{plat::kMessageCommand, kNull}));
  EXPECT_EQ(showMenu(), (std::vector<std::uint32_t>{kNull}));
  // The menu holds 6001 and 6002, so a choice of 6003 produces no command.
  windows.ChooseOnTrack(6003);
  EXPECT_EQ(showMenu(), (std::vector<std::uint32_t>{kNull}));
  EXPECT_EQ(windows.OpenMenuCount(), 0u);
  // The record of the last tracked menu outlives DestroyMenu and still has its three entries, the
  // one without text included.
  EXPECT_EQ(windows.LastTrackedMenu().items.size(), 3u);
}

// SetForegroundWindow brings any window to the front and activates it;
// SetActiveWindow works only on the windows of the calling thread.
TEST_F(PortableWindowSystemTest, ForegroundActivatesButActivationAloneReachesOnlyOwnWindows) {
  RecordingFrame frame(clock);
  const plat::WindowHandle own = Create(frame);
  const plat::WindowHandle foreign = windows.AddForeignWindow("Other");

  // Has no effect on a window that is not the caller's own, so nothing becomes active.
  windows.SetActive(foreign);
  EXPECT_EQ(windows.Active(), 0u);
  EXPECT_EQ(windows.CurrentForeground(), 0u);
  windows.SetActive(own);
  EXPECT_EQ(windows.Active(), own);
  // Activation alone leaves the foreground as it was, which is still no window.
  EXPECT_EQ(windows.CurrentForeground(), 0u);
  windows.SetForeground(foreign);
  EXPECT_EQ(windows.Active(), foreign);
  EXPECT_EQ(windows.CurrentForeground(), foreign);
  windows.SetForeground(own);
  EXPECT_EQ(windows.Active(), own);
  EXPECT_EQ(windows.CurrentForeground(), own);
}

}  // namespace
