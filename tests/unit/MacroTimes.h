// A playback as the recording sink saw it: every call but the waits, each
// with the virtual time it came at: "@100 key 41 1E 2", or "@100.130 ..."
// for a time off the whole millisecond. The waits are how the player gets
// to each time, so they are left out.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/portable/RecordingInputSink.h"

inline std::string AtTime(std::uint64_t us) {
  char text[32];
  if (us % 1000 == 0) {
    std::snprintf(text, sizeof text, "@%llu ", static_cast<unsigned long long>(us / 1000));
  } else {
    std::snprintf(text, sizeof text, "@%llu.%03llu ", static_cast<unsigned long long>(us / 1000),
                  static_cast<unsigned long long>(us % 1000));
  }
  return text;
}

inline std::vector<std::string> TimedLines(const plat::RecordingInputSink& sink) {
  std::vector<std::string> lines;
  for (const plat::SinkCall& call : sink.Calls()) {
    if (call.kind != plat::SinkCall::Kind::Wait &&
        call.kind != plat::SinkCall::Kind::WaitMicroseconds)
      lines.push_back(AtTime(call.atUs) + call.ToString());
  }
  return lines;
}

// A whole playback: the raised resolution around the timed events, the trace
// line and the restore at `endMs`.
inline std::vector<std::string> Played(const std::vector<std::string>& events, int endMs,
                                       const std::string& trace) {
  std::vector<std::string> lines{"@0 resolution raise"};
  lines.insert(lines.end(), events.begin(), events.end());
  const std::string at = AtTime(static_cast<std::uint64_t>(endMs) * 1000);
  lines.push_back(at + "trace " + trace);
  lines.push_back(at + "resolution restore");
  return lines;
}
