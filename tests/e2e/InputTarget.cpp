/*
 * Runs input_target.exe and learns what reached it by reading its log. The constructor starts the
 * process, and WaitUntilReady then fills the window list from the log; focusing, pointer catch-up,
 * window lookup and the closing messages all depend on that list. Message queries keep no
 * position: each one parses the whole log again, so callers tell old messages from new by count.
 */
#include "InputTarget.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "Files.h"
#include "Wait.h"
#include "tools/input_target/TargetCommands.h"

namespace e2e {
namespace input {
namespace {

constexpr DWORD kCloseBoundMs = 3000;
constexpr DWORD kSettleMs = 100;

bool ParseWindowLine(const std::string& line, std::pair<std::string, TargetWindow>* window) {
  std::istringstream words(line);
  std::string keyword, handle;
  TargetWindow parsed;
  words >> keyword >> window->first >> handle >> parsed.rect.left >> parsed.rect.top >>
      parsed.rect.right >> parsed.rect.bottom;
  // A failed parse may already have written window->first, so the pair counts only when this
  // returns true.
  if (keyword != "window" || !words) return false;
  parsed.handle = reinterpret_cast<HWND>(std::strtoul(handle.c_str(), nullptr, 0));
  window->second = parsed;
  return true;
}

bool ParseMessageLine(const std::string& line, TargetMessage* message) {
  std::istringstream words(line);
  std::string time, number, wParam, lParam;
  words >> time >> number >> message->role >> wParam >> lParam >> message->point.x >>
      message->point.y;
  // The digit check is what keeps window lines out: "window keys 0x1 0 0 800 600" also has seven
  // words that end in two numbers, so the stream alone would accept it.
  if (!words || time.empty() || time[0] < '0' || time[0] > '9') return false;
  message->us = std::strtoull(time.c_str(), nullptr, 10);
  message->message = static_cast<unsigned>(std::strtoul(number.c_str(), nullptr, 0));
  message->wParam = std::strtoul(wParam.c_str(), nullptr, 0);
  message->lParam = std::strtoul(lParam.c_str(), nullptr, 0);
  return true;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) {
    // Without this a CRLF log would give "ready\r", which WaitUntilReady's comparison would not
    // match.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

bool TargetMessage::IsKey() const {
  return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN ||
         message == WM_SYSKEYUP;
}

bool TargetMessage::IsButton() const {
  // Two ranges, because WM_MOUSEWHEEL lies between WM_MBUTTONDBLCLK and WM_XBUTTONDOWN and is not
  // a button message.
  return (message >= WM_LBUTTONDOWN && message <= WM_MBUTTONDBLCLK) ||
         (message >= WM_XBUTTONDOWN && message <= WM_XBUTTONDBLCLK);
}

std::vector<TargetMessage> ParseTargetMessages(const std::string& logText) {
  std::vector<TargetMessage> messages;
  for (const std::string& line : Lines(logText)) {
    TargetMessage message;
    if (ParseMessageLine(line, &message)) messages.push_back(message);
  }
  return messages;
}

InputTarget::InputTarget(const std::string& logPath, const std::string& options)
    : logPath_(logPath) {
  // A log left by an earlier run could already hold a "ready" line and the handles of windows that
  // are gone.
  DeleteFileA(logPath.c_str());
  const std::string program = JoinPath(ProgramDirectory(), "input_target.exe");
  process_ =
      std::make_unique<ChildProcess>(program, "\"" + logPath + "\" " + options, ProgramDirectory());
}

InputTarget::~InputTarget() {
  for (const auto& window : windows_) PostMessageA(window.second.handle, WM_CLOSE, 0, 0);
  // If WaitUntilReady found no windows, nothing was asked to close, and a process still running is
  // terminated after the full bound.
  if (!process_->WaitForExit(kCloseBoundMs)) process_->Terminate();
}

bool InputTarget::WaitUntilReady(std::string* error) {
  if (!process_->Started()) {
    *error = "cannot start " + JoinPath(ProgramDirectory(), "input_target.exe");
    return false;
  }
  bool ready = false;
  WaitFor([&] {
    // Each poll reads the log from its start, so windows found by the previous poll would
    // otherwise be listed twice.
    windows_.clear();
    for (const std::string& line : Lines(LogText())) {
      std::pair<std::string, TargetWindow> window;
      if (ParseWindowLine(line, &window)) windows_.push_back(window);
      if (line == "ready") ready = true;
    }
    // An exited process ends the wait early; ready still decides the result.
    return ready || !process_->Running();
  });
  if (!ready) *error = "input_target did not get ready; its log:\n" + LogText();
  return ready;
}

bool InputTarget::BringToFront() {
  HWND keys = Window("keys").handle;
  if (keys == nullptr) return false;
  return WaitFor([&] {
    if (GetForegroundWindow() == keys) return true;
    // This is only a request, which the system may refuse, so it is repeated on each poll and
    // success is judged by GetForegroundWindow alone.
    SetForegroundWindow(keys);
    return false;
  });
}

bool InputTarget::CatchUpWithPointer() {
  DWORD_PTR answer = 0;
  // Delivery is not enough: a window procedure that does not know the message normally returns 0,
  // so the answer must also be 1.
  return SendMessageTimeoutA(Window("keys").handle, kCatchUpWithPointer, 0, 0, SMTO_ABORTIFHUNG,
                             kBoundMs, &answer) != 0 &&
         answer == 1;
}

TargetWindow InputTarget::Window(const std::string& role) const {
  for (const auto& window : windows_) {
    if (window.first == role) return window.second;
  }
  return TargetWindow();
}

POINT InputTarget::Centre(const std::string& role) const {
  // An unknown role has an empty rectangle, which gives the point (0, 0).
  const RECT r = Window(role).rect;
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

std::vector<TargetMessage> InputTarget::Messages(const MessageFilter& filter) const {
  std::vector<TargetMessage> messages;
  for (const TargetMessage& message : ParseTargetMessages(LogText())) {
    if (!filter || filter(message)) messages.push_back(message);
  }
  return messages;
}

std::vector<TargetMessage> InputTarget::WaitForMessages(size_t count, const MessageFilter& filter,
                                                        DWORD timeoutMs) const {
  std::vector<TargetMessage> messages;
  WaitFor(
      [&] {
        messages = Messages(filter);
        return messages.size() >= count;
      },
      timeoutMs);
  // A timeout is not reported here; the caller has to compare the size with count.
  return messages;
}

std::vector<TargetMessage> InputTarget::NewMessagesOnceSettled(size_t seen, size_t count,
                                                               const MessageFilter& filter) const {
  WaitForMessages(seen + count, filter);
  Sleep(kSettleMs);
  // Read again after the pause to include late extras. With seen 4 and count 2 the wait is for 6
  // messages; if 7 are there now, the last 3 are returned. seen must have been counted with the
  // same filter.
  const std::vector<TargetMessage> all = Messages(filter);
  // Capping seen at the size gives an empty result when fewer messages than that are in the log.
  return std::vector<TargetMessage>(
      all.begin() + static_cast<std::ptrdiff_t>(std::min(seen, all.size())), all.end());
}

std::string InputTarget::LogText() const { return ReadFileText(logPath_); }

}  // namespace input
}  // namespace e2e
