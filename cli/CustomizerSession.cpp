/*
 * Hands a changed settings block to the running monitor while standing in for the customizer, and
 * turns what the monitor does next into an exit code. CheckCustomizerCanRun comes first and
 * supplies the monitor window that EditAsCustomizer posts to. EditAsCustomizer opens the hidden
 * window, edits the block under its lock, posts the request and reads messages until an answer, a
 * close, the monitor's end or a bound settles the outcome. The waits measure elapsed time on the
 * clock in MonitorAccess, which tests can bound through its Bounds.
 */
#include "cli/CustomizerSession.h"

#include <algorithm>

#include "cli/ExitCodes.h"
#include "cli/MonitorFolder.h"
#include "cli/ProfileLoad.h"
#include "cli/SectionCopy.h"

namespace {

// The hidden window, closed on every path out.
class HiddenCustomizerWindow {
 public:
  explicit HiddenCustomizerWindow(plat::PeerWindows& windows)
      : windows_(windows), open_(windows.OpenHiddenWindow(peer_title::kCustomizer)) {}
  ~HiddenCustomizerWindow() {
    // When opening failed there is no window of ours to close.
    if (open_) windows_.CloseHiddenWindow();
  }
  // A copy would close the same window a second time from its own destructor.
  HiddenCustomizerWindow(const HiddenCustomizerWindow&) = delete;
  HiddenCustomizerWindow& operator=(const HiddenCustomizerWindow&) = delete;
  bool Open() const { return open_; }

 private:
  plat::PeerWindows& windows_;
  bool open_;
};

// WM_CLOSE reaches the customizer when the mouse is removed and when the
// monitor ends; only in the second case does the monitor's window go away.
int AfterClose(MonitorAccess& access, plat::WindowHandle monitor, std::ostream& err) {
  const std::uint64_t start = access.clock.NowMs();
  while (access.clock.NowMs() - start < access.bounds.monitorEndMs) {
    if (!access.windows.Exists(monitor)) {
      err << "The monitor ended during the wait (it closed the customizer's window); the new "
             "block may not have been applied.\n";
      return exit_code::kNoMonitor;
    }
    std::uint32_t ignored = 0;  // the window keeps answering while it looks
    // Serves as the pause between two looks at the monitor's window, 50 ms at most; whatever
    // message arrives is dropped.
    access.windows.NextMessage(50, ignored);
  }
  err << "The monitor closed the customizer's window (qmxprofile's, while it waited): the mouse "
         "was probably removed, and its upload stopped. The block was handed over; the mouse "
         "gets it at its next arrival.\n";
  return exit_code::kNoAnswer;
}

// Whether a WM_CLOSE comes within the bound after the answer.
bool CloseFollows(MonitorAccess& access) {
  const std::uint64_t start = access.clock.NowMs();
  std::uint32_t message = 0;
  for (;;) {
    // The next wait is only what remains of the bound, so unrelated messages cannot stretch it:
    // with a bound of 500 and 120 ms gone, the slice is 380. The test before the subtraction keeps
    // the unsigned difference from wrapping.
    const std::uint64_t waited = access.clock.NowMs() - start;
    if (waited >= access.bounds.closeAfterAnswerMs) return false;
    const auto slice = static_cast<std::uint32_t>(access.bounds.closeAfterAnswerMs - waited);
    if (access.windows.NextMessage(slice, message) && message == peer_message::kClose) return true;
  }
}

}  // namespace

int CheckCustomizerCanRun(MonitorAccess& access, plat::WindowHandle& monitor, std::ostream& err) {
  monitor = access.windows.Find(peer_title::kMonitor);
  if (monitor == 0) {
    err << "No monitor is running: there is no window \"" << peer_title::kMonitor << "\".\n";
    return exit_code::kNoMonitor;
  }
  // Must run before EditAsCustomizer opens its hidden window, which bears this same title and
  // would be found here as a running customizer.
  if (access.windows.Find(peer_title::kCustomizer) != 0) {
    err << "A customizer is running (its window \"" << peer_title::kCustomizer
        << "\" exists): close it first, since two editors of the monitor's block would "
           "overwrite each other. Nothing changed.\n";
    return exit_code::kProblem;
  }
  return exit_code::kDone;
}

EditOutcome EditAsCustomizer(MonitorAccess& access, plat::WindowHandle monitor,
                             const std::function<bool(ProfileData&)>& change, ProfileData& block,
                             std::ostream& err) {
  // Opened before the block is touched, so a failure here leaves the block as it was, and before
  // the post, so the answer has a window to go to. It stays open until this function returns,
  // through the waits in CloseFollows and AfterClose too.
  HiddenCustomizerWindow window(access.windows);
  if (!window.Open()) {
    err << "The window the monitor answers to (\"" << peer_title::kCustomizer
        << "\") cannot be made; nothing changed.\n";
    return {exit_code::kNoMonitor, 0};
  }
  const SectionCopyResult copied =
      EditSectionBlock(access.sync, access.bounds.lockMs, block, change);
  // Any other result returns before the post, so the monitor is not told to apply a block that was
  // not copied back.
  if (copied != SectionCopyResult::kCopied) {
    err << SectionCopyText(copied, access.bounds.lockMs) << '\n';
    return {SectionCopyExitCode(copied), 0};
  }
  const std::uint64_t start = access.clock.NowMs();
  if (!access.windows.Post(monitor, peer_message::kApplyAll, 0, 0)) {
    err << "The monitor ended before it was told of the new block; it was not applied.\n";
    return {exit_code::kNoMonitor, 0};
  }
  for (;;) {
    const std::uint64_t waited = access.clock.NowMs() - start;
    if (waited >= access.bounds.answerMs) {
      err << "The monitor did not answer within " << access.bounds.answerMs
          << " ms (the bound for its answer, 1256); the block was handed over.\n";
      return {exit_code::kNoAnswer, waited};
    }
    // Waits at most 100 ms at a time so that the monitor's window is looked at in between; with
    // 29950 of 30000 ms gone the slice shrinks to 50.
    const std::uint64_t slice = std::min<std::uint64_t>(access.bounds.answerMs - waited, 100);
    std::uint32_t message = 0;
    if (access.windows.NextMessage(static_cast<std::uint32_t>(slice), message)) {
      if (message == peer_message::kApplyDone) {
        // Taken before CloseFollows, whose extra wait would otherwise count as part of the answer
        // time. The answer alone does not mean success: a close right after it sends the outcome
        // to AfterClose.
        const std::uint64_t answered = access.clock.NowMs() - start;
        if (CloseFollows(access)) return {AfterClose(access, monitor, err), answered};
        return {exit_code::kDone, answered};
      }
      if (message == peer_message::kClose) return {AfterClose(access, monitor, err), 0};
      continue;  // 1255 and 1257: the monitor's own changes, not an answer
    }
    // Reached only when a slice ends without a message, so an answer that is already waiting is
    // read before the monitor is given up.
    if (!access.windows.Exists(monitor)) {
      err << "The monitor ended before it answered; the new block may not have been applied.\n";
      return {exit_code::kNoMonitor, 0};
    }
  }
}

void SayWhenTheMouseIsAway(const std::string& monitorFolder, std::ostream& out) {
  if (LoadConfigValues(ConfigPathIn(monitorFolder)).device != 0) return;
  out << "The mouse is not connected: it gets this at its next arrival.\n";
}

void MarkOnlyTheseProfilesPending(ProfileData& block, const bool (&changed)[kProfileCount]) {
  // Clears flags left from before the call as well, so the result depends on `changed` alone.
  std::fill(std::begin(block.PendingUpload), std::end(block.PendingUpload), 0);
  // The upload's test of a profile also reads the first flag of the next
  // profile's row, so that flag stays clear: setting it would send the
  // previous profile as well.
  for (int profile = 0; profile < kProfileCount; ++profile) {
    if (!changed[profile]) continue;
    std::int32_t* row = block.PendingUpload + profile * kPendingRowLength;
    // Starts at the row's second flag. For profile 2 it sets indexes 2 * kPendingRowLength + 1 up
    // to 3 * kPendingRowLength - 1.
    std::fill(row + 1, row + kPendingRowLength, 1);
  }
}
