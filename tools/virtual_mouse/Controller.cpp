/*
 * Receives text messages on a mailslot in a background thread and passes each one to a callback.
 * Start creates the slot and then the thread. Stop sets a flag and sends an empty message, so that
 * the blocked read returns and the loop sees the flag. The thread itself closes the slot and gives
 * up its DLL reference as it leaves.
 */
#include "Controller.h"

namespace {

constexpr DWORD kStopBoundMs = 2000;
constexpr DWORD kMaxCommand = 512;

}  // namespace

bool Controller::Start(HMODULE module, const std::string& mailslotName, Handler handler) {
  if (thread_ != nullptr) return true;
  mailslot_ = CreateMailslotA(mailslotName.c_str(), kMaxCommand, MAILSLOT_WAIT_FOREVER, nullptr);
  if (mailslot_ == INVALID_HANDLE_VALUE) return false;
  mailslotName_ = mailslotName;
  // The thread holds its own reference to the DLL, so that unloading the
  // library while the thread still runs cannot pull the code from under it.
  char path[MAX_PATH] = {};
  GetModuleFileNameA(module, path, MAX_PATH);
  module_ = LoadLibraryA(path);
  handler_ = handler;
  stopRequested_ = 0;
  thread_ = CreateThread(nullptr, 0, &Controller::Run, this, 0, nullptr);
  // With no thread to clean up at its end, the slot and the DLL reference are released here;
  // thread_ stays null, so Start can be called again.
  if (thread_ == nullptr) {
    CloseHandle(mailslot_);
    mailslot_ = INVALID_HANDLE_VALUE;
    if (module_ != nullptr) FreeLibrary(module_);
    module_ = nullptr;
    return false;
  }
  return true;
}

void Controller::Stop() {
  if (thread_ == nullptr) return;
  // Set before the wake-up message, or the thread could read that message, find no request and
  // block again.
  InterlockedExchange(&stopRequested_, 1);
  HANDLE wake = CreateFileA(mailslotName_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (wake != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(wake, "", 0, &written, nullptr);
    CloseHandle(wake);
  }
  WaitForSingleObject(thread_, kStopBoundMs);
  CloseHandle(thread_);
  thread_ = nullptr;
}

DWORD WINAPI Controller::Run(void* self) {
  Controller& controller = *static_cast<Controller*>(self);
  char buffer[kMaxCommand + 1];
  while (InterlockedCompareExchange(&controller.stopRequested_, 0, 0) == 0) {
    DWORD read = 0;
    if (!ReadFile(controller.mailslot_, buffer, kMaxCommand, &read, nullptr)) continue;
    // Keeps the wake-up message of Stop from reaching the handler as a command.
    if (InterlockedCompareExchange(&controller.stopRequested_, 0, 0) != 0) break;
    buffer[read] = '\0';
    controller.handler_(std::string(buffer, read));
  }
  CloseHandle(controller.mailslot_);
  controller.mailslot_ = INVALID_HANDLE_VALUE;
  HMODULE module = controller.module_;
  controller.module_ = nullptr;
  // Frees the DLL and ends the thread in one system call; after a plain FreeLibrary, the code to
  // return to might already be unmapped.
  if (module != nullptr) FreeLibraryAndExitThread(module, 0);
  return 0;
}
