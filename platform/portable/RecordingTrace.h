// A Trace that keeps every text written, as written.
//
// Log line, one per Write:  Trace <text>   with one trailing newline left out,
// e.g. Write("CMonitorWnd OnCustomizer hWnd==NULL\n") logs
// "Trace CMonitorWnd OnCustomizer hWnd==NULL".
//
// Thread-safe: worker threads trace too.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/ProcessServices.h"
#include "platform/portable/CallLog.h"

namespace plat {

class RecordingTrace : public Trace {
 public:
  explicit RecordingTrace(CallLog* log = nullptr) : log_(log) {}

  void Write(const char* text) override;

  // The texts in the order written, newlines included.
  std::vector<std::string> Lines() const;

 private:
  CallLog* log_;
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace plat
