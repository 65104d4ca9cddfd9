// The plain logic of the response to a crash, free of the system and of the
// heap so that the crash filter can use it: the limit on restarts, the text
// of the restart record kept beside the dumps, and the dump files' names.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat::crash {

// At most this many restarts within the window; a crash after them leaves
// the monitor ended.
constexpr int kRestartLimit = 3;
constexpr std::uint64_t kRestartWindowSeconds = 600;
// The newest dumps kept; older ones are deleted when a new one is written.
constexpr int kDumpsKept = 10;

// The restarts that count against the limit, oldest first, in seconds since
// 1970 (UTC).
struct RestartHistory {
  std::uint64_t times[kRestartLimit] = {};
  int count = 0;
};

// The record's text: the line "restarts <time> ..." and the line
// "last <time> <outcome>". Any other line, a number that does not parse and
// restarts past the limit are ignored: a damaged record counts fewer
// restarts, never blocks one for good.
RestartHistory ParseRestartRecord(const char* text, std::size_t length);

// Forgets the restarts that lie outside the window around `now` (a clock set
// back leaves restarts in the future; beyond the window they no longer
// count). When another restart is allowed, notes it at `now` and returns true.
bool TakeRestart(RestartHistory& history, std::uint64_t now);

// The record's text for this history and the outcome of the crash at `now`;
// its length, or 0 when it does not fit in `size` bytes with its final NUL.
std::size_t FormatRestartRecord(const RestartHistory& history, std::uint64_t now,
                                const char* outcome, char* buffer, std::size_t size);

// What a crash came to, as the record names it.
namespace outcome {
constexpr const char* kRestarted = "restarted";
constexpr const char* kLimitReached = "not restarted: 3 restarts within 10 minutes";
constexpr const char* kDuringShutdown = "not restarted: the crash came during shutdown";
constexpr const char* kStartFailed = "not restarted: the new monitor could not be started";
constexpr const char* kLockKept =
    "not restarted: the customizer did not close and kept the shared block's lock";
}  // namespace outcome

// A number in decimal; its length, or 0 when it does not fit in `size` bytes
// with its final NUL.
std::size_t FormatDecimal(std::uint64_t value, char* buffer, std::size_t size);

// Local time of a dump, for its name.
struct DumpTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// "monitor-<yyyymmdd>-<hhmmss>-<pid>.dmp"; its length, or 0 when it does not
// fit in `size` bytes with its final NUL.
std::size_t FormatDumpName(const DumpTime& time, std::uint32_t processId, char* buffer,
                           std::size_t size);

// Whether a file name is one of the dumps' names (anything else in the
// folder is left alone).
bool IsDumpName(const char* name);

// Dumps by their time, then by process ID: whether dump a was written before
// dump b. Both must be dumps' names.
bool DumpIsOlder(const char* a, const char* b);

}  // namespace plat::crash
