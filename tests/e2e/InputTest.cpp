#include "InputTest.h"

#include <cstdio>
#include <iostream>

namespace e2e {
namespace input {
namespace {

int InjectedCount(const VirtualMouseLog& log) {
  int count = 0;
  for (const DriverCall& call : log.Calls()) count += call.name == "Inject" ? 1 : 0;
  return count;
}

}  // namespace

void InputTest::SetUp() {
  pointerRegistry_ = std::make_unique<PointerRegistrySnapshot>();
  MonitorTest::SetUp();
}

void InputTest::TearDown() {
  if (target != nullptr && HasFailure()) std::cout << "input_target.log:\n" << target->LogText();
  target.reset();
  MonitorTest::TearDown();
  pointerRegistry_->Restore();
}

void InputTest::StartMonitorWithProfiles(const std::vector<ProfileText>& profiles) {
  for (size_t i = 0; i < profiles.size(); ++i) {
    folder.WriteProfile(static_cast<int>(i), profiles[i].Text());
  }
  folder.SetMousePresent(true);
  monitorWindow = WaitForMonitorWindow(StartMonitor());
  ASSERT_NE(monitorWindow, nullptr) << "the monitor did not start";
}

void InputTest::StartTarget(const std::string& options) {
  target = std::make_unique<InputTarget>(folder.File("input_target.log"), options);
  std::string error;
  ASSERT_TRUE(target->WaitUntilReady(&error)) << error;
  ASSERT_TRUE(target->BringToFront()) << "input_target is not the foreground window";
  ASSERT_NO_FATAL_FAILURE(PointAt(target->Centre("keys")));
}

void InputTest::DeviceEvent(unsigned eventClass, unsigned argument) {
  const int before = InjectedCount(folder.MouseLog());
  char command[64];
  std::snprintf(command, sizeof command, "event 0x%04X 0x%04X", eventClass, argument);
  ASSERT_EQ(Vmousectl(command), 0u) << command;
  ASSERT_TRUE(WaitFor([&] { return InjectedCount(folder.MouseLog()) > before; }))
      << command << " was not posted by the virtual mouse";
}

void InputTest::PointAt(POINT point) {
  const auto isThere = [&] {
    POINT now = {};
    GetCursorPos(&now);
    return now.x == point.x && now.y == point.y;
  };
  ASSERT_TRUE(WaitFor([&] {
    SetCursorPos(point.x, point.y);
    return isThere();
  })) << "the pointer does not go to ("
      << point.x << ", " << point.y << ")";
  if (target == nullptr) return;
  // Under Wine the move reaches the X server asynchronously, and the target
  // turns what the server reports of it into pointer moves of its own when it
  // gets round to it. Moving the pointer to the same place again asks the
  // server for an answer, which it gives only once it has handled the first
  // move and reported its crossings; then the target takes them in.
  SetCursorPos(point.x, point.y);
  ASSERT_TRUE(target->CatchUpWithPointer()) << "input_target does not answer";
  ASSERT_TRUE(isThere()) << "the pointer did not stay at (" << point.x << ", " << point.y << ")";
}

}  // namespace input
}  // namespace e2e
