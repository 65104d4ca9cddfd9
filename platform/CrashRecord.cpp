/*
 * Reads and writes the small texts kept about crashes: the record of recent restarts and the names
 * of dump files. A record is parsed into a RestartHistory, TakeRestart drops old entries and
 * decides whether another restart is allowed, and FormatRestartRecord writes the result back in
 * the form the parser reads. Dump names are likewise built and parsed here, so that dumps can be
 * recognised and ordered by age. All of it works in the caller's buffers and on the stack, without
 * allocating memory.
 */
#include "platform/CrashRecord.h"

namespace plat::crash {
namespace {

// The parser looks for this word, so changing it makes existing records read as empty. The "last"
// line is written but skipped when reading.
constexpr char kRestartsWord[] = "restarts";
constexpr char kLastWord[] = "last";
constexpr char kDumpPrefix[] = "monitor-";
constexpr char kDumpSuffix[] = ".dmp";
constexpr std::size_t kLongestNumber = 20;  // digits of 2^64 - 1

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t Length(const char* text) {
  std::size_t length = 0;
  while (text[length] != '\0') ++length;
  return length;
}

// Appends to a fixed buffer; once something did not fit, nothing more does.
class Writer {
 public:
  Writer(char* buffer, std::size_t size) : buffer_(buffer), size_(size) {}

  void Text(const char* text) {
    while (*text != '\0') Char(*text++);
  }
  void Char(char c) {
    // One byte stays reserved for the terminator, so a buffer of 8 takes 7 characters. The length
    // stops growing here, which is why every later character is refused too.
    if (length_ + 1 >= size_) {
      overflow_ = true;
      return;
    }
    buffer_[length_++] = c;
  }
  // At least `width` digits, zeros in front.
  void Number(std::uint64_t value, int width = 1) {
    char digits[kLongestNumber];
    int count = 0;
    // Digits come out lowest first and are written in reverse. The body runs at least once, so 0
    // gives "0"; 7 with width 2 gives "07", and a longer number is never cut.
    do {
      digits[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    for (int pad = count; pad < width; ++pad) Char('0');
    while (count > 0) Char(digits[--count]);
  }
  // Must be called last, since the text has no terminator before. A text that did not fit becomes
  // an empty string with length 0, never a shortened one.
  std::size_t Finish() {
    if (overflow_ || size_ == 0) {
      if (size_ != 0) buffer_[0] = '\0';
      return 0;
    }
    buffer_[length_] = '\0';
    return length_;
  }

 private:
  char* buffer_;
  std::size_t size_;
  std::size_t length_ = 0;
  bool overflow_ = false;
};

// The words of one line, separated by blanks.
class Words {
 public:
  Words(const char* begin, const char* end) : at_(begin), end_(end) {}

  // The word points into the line and has no terminator, so it is valid only with its length. A
  // carriage return counts as a blank, which lets lines ending in "\r\n" be split at "\n" alone.
  bool Next(const char*& word, std::size_t& length) {
    while (at_ < end_ && (*at_ == ' ' || *at_ == '\t' || *at_ == '\r')) ++at_;
    if (at_ == end_) return false;
    word = at_;
    while (at_ < end_ && *at_ != ' ' && *at_ != '\t' && *at_ != '\r') ++at_;
    length = static_cast<std::size_t>(at_ - word);
    return true;
  }

 private:
  const char* at_;
  const char* end_;
};

bool Equals(const char* word, std::size_t length, const char* expected) {
  if (length != Length(expected)) return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (word[i] != expected[i]) return false;
  }
  return true;
}

bool ParseNumber(const char* word, std::size_t length, std::uint64_t& value) {
  // At most 19 digits are accepted: the largest such number, 10^19 - 1, is below 2^64, so the sum
  // below cannot overflow.
  if (length == 0 || length > kLongestNumber - 1) return false;
  value = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (!IsDigit(word[i])) return false;
    value = value * 10 + static_cast<std::uint64_t>(word[i] - '0');
  }
  return true;
}

void ParseRestartsLine(Words words, RestartHistory& history) {
  const char* word;
  std::size_t length;
  // Stops at kRestartLimit entries however long the line is; words that are not numbers are passed
  // over.
  while (history.count < kRestartLimit && words.Next(word, length)) {
    std::uint64_t time;
    if (ParseNumber(word, length, time)) history.times[history.count++] = time;
  }
}

bool WithinWindow(std::uint64_t time, std::uint64_t now) {
  // Subtracts the smaller from the larger, as the unsigned difference would otherwise wrap. A time
  // later than now, as after the clock was set back, therefore counts by its distance too.
  const std::uint64_t distance = time > now ? time - now : now - time;
  return distance < kRestartWindowSeconds;
}

// The dump's time and process ID as numbers, from "monitor-<date>-<time>-<pid>.dmp".
struct DumpKey {
  std::uint64_t date = 0, time = 0, processId = 0;
};

// Reads digits up to `stop`; false when there are none or something else.
bool ReadField(const char*& at, char stop, std::uint64_t& value) {
  const char* start = at;
  while (IsDigit(*at)) ++at;
  // On success `at` rests on the stop character, and the caller steps over it.
  if (at == start || *at != stop) return false;
  return ParseNumber(start, static_cast<std::size_t>(at - start), value);
}

bool ParseDumpName(const char* name, DumpKey& key) {
  for (const char* prefix = kDumpPrefix; *prefix != '\0'; ++prefix, ++name) {
    if (*name != *prefix) return false;
  }
  const char* at = name;
  // The width is checked as well as the digits: four for the year and two each for month and day,
  // as FormatDumpName pads them.
  if (!ReadField(at, '-', key.date) || at - name != 8) return false;
  const char* time = ++at;
  if (!ReadField(at, '-', key.time) || at - time != 6) return false;
  ++at;
  // The dot is not stepped over, because the suffix compared next begins with it.
  if (!ReadField(at, '.', key.processId)) return false;
  for (const char* suffix = kDumpSuffix; *suffix != '\0'; ++suffix, ++at) {
    if (*at != *suffix) return false;
  }
  return *at == '\0';
}

}  // namespace

RestartHistory ParseRestartRecord(const char* text, std::size_t length) {
  RestartHistory history;
  const char* end = text + length;
  for (const char* line = text; line < end;) {
    const char* lineEnd = line;
    while (lineEnd < end && *lineEnd != '\n') ++lineEnd;
    Words words(line, lineEnd);
    const char* word;
    std::size_t wordLength;
    // Once a "restarts" line has given at least one time, later ones are ignored.
    if (history.count == 0 && words.Next(word, wordLength) &&
        Equals(word, wordLength, kRestartsWord)) {
      ParseRestartsLine(words, history);
    }
    line = lineEnd + 1;
  }
  return history;
}

bool TakeRestart(RestartHistory& history, std::uint64_t now) {
  int kept = 0;
  for (int i = 0; i < history.count; ++i) {
    // Compacts in place: kept never exceeds i, so no entry is overwritten before it has been read.
    if (WithinWindow(history.times[i], now)) history.times[kept++] = history.times[i];
  }
  history.count = kept;
  // A refusal still leaves the history without its expired entries, and now is not added.
  if (history.count >= kRestartLimit) return false;
  history.times[history.count++] = now;
  return true;
}

// With times 100 and 200, now 200 and outcome "ok", the lines are "restarts 100 200" and "last 200
// ok". Returns 0 when the buffer is too small.
std::size_t FormatRestartRecord(const RestartHistory& history, std::uint64_t now,
                                const char* outcome, char* buffer, std::size_t size) {
  Writer writer(buffer, size);
  writer.Text(kRestartsWord);
  for (int i = 0; i < history.count && i < kRestartLimit; ++i) {
    writer.Char(' ');
    writer.Number(history.times[i]);
  }
  writer.Text("\r\n");
  writer.Text(kLastWord);
  writer.Char(' ');
  writer.Number(now);
  writer.Char(' ');
  writer.Text(outcome);
  writer.Text("\r\n");
  return writer.Finish();
}

std::size_t FormatDecimal(std::uint64_t value, char* buffer, std::size_t size) {
  Writer writer(buffer, size);
  writer.Number(value);
  return writer.Finish();
}

// The padding keeps the fields at the widths that ParseDumpName demands: 09:05:07 in process 42
// ends the name with "-090507-42.dmp".
std::size_t FormatDumpName(const DumpTime& time, std::uint32_t processId, char* buffer,
                           std::size_t size) {
  Writer writer(buffer, size);
  writer.Text(kDumpPrefix);
  writer.Number(static_cast<std::uint64_t>(time.year), 4);
  writer.Number(static_cast<std::uint64_t>(time.month), 2);
  writer.Number(static_cast<std::uint64_t>(time.day), 2);
  writer.Char('-');
  writer.Number(static_cast<std::uint64_t>(time.hour), 2);
  writer.Number(static_cast<std::uint64_t>(time.minute), 2);
  writer.Number(static_cast<std::uint64_t>(time.second), 2);
  writer.Char('-');
  writer.Number(processId);
  writer.Text(kDumpSuffix);
  return writer.Finish();
}

bool IsDumpName(const char* name) {
  DumpKey key;
  return ParseDumpName(name, key);
}

// Meant for names that IsDumpName accepts, as the parse results are not tested here. Process IDs
// compare as numbers, so 900 comes before 1000, and of two equal names neither is older.
bool DumpIsOlder(const char* a, const char* b) {
  DumpKey first, second;
  ParseDumpName(a, first);
  ParseDumpName(b, second);
  if (first.date != second.date) return first.date < second.date;
  if (first.time != second.time) return first.time < second.time;
  return first.processId < second.processId;
}

}  // namespace plat::crash
