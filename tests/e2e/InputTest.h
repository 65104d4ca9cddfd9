// The fixture of the synthetic-input tests: the monitor started on profiles
// of the test's own, with the mouse present, and input_target as the window
// that the input and messages reach. The pointer settings in the registry,
// which a profile switch stores, are put back afterwards.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "InputProfile.h"
#include "InputTarget.h"
#include "MonitorTest.h"
#include "PointerRegistry.h"
#include "TargetMessages.h"

namespace e2e {
namespace input {

class InputTest : public MonitorTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes Default0.gmp, Default1.gmp, ... from these profiles, profile 0
  // current, and starts the monitor with the mouse present.
  void StartMonitorWithProfiles(const std::vector<ProfileText>& profiles);
  // Starts input_target with these options and makes its keyboard window the
  // foreground window, with the pointer over it.
  void StartTarget(const std::string& options = "");
  // One device event through vmousectl; returns once the virtual mouse has
  // posted it to the monitor.
  void DeviceEvent(unsigned eventClass, unsigned argument);
  // Moves the pointer and waits until the system reports it there and, with
  // input_target started, until no earlier pointer move can come after it.
  void PointAt(POINT point);

  std::unique_ptr<InputTarget> target;
  HWND monitorWindow = nullptr;

 private:
  std::unique_ptr<PointerRegistrySnapshot> pointerRegistry_;
};

}  // namespace input
}  // namespace e2e
