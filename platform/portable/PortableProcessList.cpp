/*
 * Serves process listings from copies of a list that a test supplies. Snapshot stores a copy with
 * its own cursor under a new handle, and First and Next both read through Read, which advances
 * that cursor. Changing the processes therefore affects later snapshots only. A copy lives until
 * Close, which lets OpenSnapshots reveal handles left open.
 */
#include "platform/portable/PortableProcessList.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace plat {

ObjectHandle PortableProcessList::Snapshot() {
  LogTo(log_, [&] { return "ProcessSnapshot"; });
  std::lock_guard<std::mutex> lock(mutex_);
  if (failSnapshots_) return 0;
  const ObjectHandle handle = nextHandle_++;
  snapshots_[handle] = Taken{processes_, 0};
  return handle;
}

bool PortableProcessList::First(ObjectHandle snapshot, ProcessEntry& entry) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Index 0 restarts the listing, wherever the cursor stood.
  return Read(snapshot, 0, entry);
}

bool PortableProcessList::Next(ObjectHandle snapshot, ProcessEntry& entry) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = snapshots_.find(snapshot);
  // The cursor starts at 0, so Next without a preceding First gives the first process.
  return found != snapshots_.end() && Read(snapshot, found->second.next, entry);
}

void PortableProcessList::Close(ObjectHandle snapshot) {
  LogTo(log_, [&] { return "CloseSnapshot"; });
  std::lock_guard<std::mutex> lock(mutex_);
  snapshots_.erase(snapshot);
}

namespace {

// Upper-case letters of code page 1252 to their lower-case forms.
unsigned char LowerCase1252(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 0x20);
  // 0xD7 is the multiplication sign; adding 0x20 would turn it into 0xF7, the division sign.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 0x20);
  if (c == 0x8A || c == 0x8C || c == 0x8E) return static_cast<unsigned char>(c + 0x10);
  // The lower-case form of this letter lies outside the regular offsets.
  if (c == 0x9F) return 0xFF;
  return c;
}

}  // namespace

bool PortableProcessList::SameNameIgnoringCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    // The casts matter where char is signed: letters from 0x80 up would be negative and miss the
    // ranges in LowerCase1252.
    const unsigned char left = LowerCase1252(static_cast<unsigned char>(*a));
    const unsigned char right = LowerCase1252(static_cast<unsigned char>(*b));
    // A shorter name differs at its terminator, so neither pointer runs past the end of its
    // string.
    if (left != right) return false;
    if (left == '\0') return true;
  }
}

void PortableProcessList::SetProcesses(std::vector<FakeProcess> processes) {
  std::lock_guard<std::mutex> lock(mutex_);
  processes_ = std::move(processes);
}

void PortableProcessList::FailSnapshots(bool fail) {
  std::lock_guard<std::mutex> lock(mutex_);
  failSnapshots_ = fail;
}

std::size_t PortableProcessList::OpenSnapshots() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return snapshots_.size();
}

// Fills entry with the process at index and moves the snapshot's cursor past
// it; the caller holds mutex_.
bool PortableProcessList::Read(ObjectHandle snapshot, std::size_t index, ProcessEntry& entry) {
  auto found = snapshots_.find(snapshot);
  if (found == snapshots_.end()) return false;
  Taken& taken = found->second;
  // Past the end neither entry nor cursor changes, so further calls to Next keep failing.
  if (index >= taken.processes.size()) return false;
  const FakeProcess& process = taken.processes[index];
  entry.processId = process.processId;
  const std::size_t length = std::min(process.exeFile.size(), sizeof entry.exeFile - 1);
  std::memcpy(entry.exeFile, process.exeFile.data(), length);
  entry.exeFile[length] = '\0';
  taken.next = index + 1;
  return true;
}

}  // namespace plat
