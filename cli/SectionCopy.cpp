/*
 * Copies the whole profile block out of a shared memory section and, for an edit, back into it.
 * ReadSectionBlock and EditSectionBlock each build an OpenSection on the stack, call Copy once and
 * let the destructor close everything. Copy works in a fixed order: check the view and lock, wait
 * a bounded time, copy, release. Its result is then turned into a message or an exit code.
 */
#include "cli/SectionCopy.h"

#include <cstring>

#include "cli/ExitCodes.h"

#include "profiles/SharedSectionNames.h"

namespace {

// The section and its lock, open while this lives; every path out of a
// copy, errors included, releases the lock and closes both.
class OpenSection {
 public:
  // Failures are not reported here: a step that fails leaves a zero handle or a null view, which
  // Usable finds later.
  OpenSection(plat::SyncSystem& sync, bool writable) : sync_(sync) {
    mapping_ = writable ? sync_.OpenMappingForWriting(shared_section::kSectionName)
                        : sync_.OpenMappingForReading(shared_section::kSectionName);
    if (mapping_ != 0) {
      // The const is cast away so that one member can hold either view. A read passes no change,
      // so Copy never writes through the read-only one.
      view_ = writable ? sync_.MapWholeView(mapping_)
                       : const_cast<void*>(sync_.MapReadOnlyView(mapping_));
    }
    lock_ = sync_.OpenExistingMutex(shared_section::kMutexName);
  }
  // Unmaps the view before closing its mapping, and skips whatever was not opened.
  ~OpenSection() {
    if (view_ != nullptr) sync_.Unmap(view_);
    if (mapping_ != 0) sync_.Close(mapping_);
    if (lock_ != 0) sync_.Close(lock_);
  }
  OpenSection(const OpenSection&) = delete;
  OpenSection& operator=(const OpenSection&) = delete;

  // A section of that name made smaller by another program would be read
  // past its end: it counts as no section.
  bool Usable() const {
    return view_ != nullptr && lock_ != 0 && sync_.MappedViewSize(view_) >= sizeof(ProfileData);
  }

  // The monitor skips a copy when the wait comes back abandoned, because
  // the block may be half written; so does this, releasing the ownership.
  SectionCopyResult Copy(std::uint32_t lockBoundMs, ProfileData& block,
                         const std::function<bool(ProfileData&)>* change) {
    // Must precede the wait and the memcpy, which need a lock handle and a view of at least the
    // block's size.
    if (!Usable()) return SectionCopyResult::kNoSection;
    switch (sync_.WaitAtMost(lock_, lockBoundMs)) {
      case plat::WaitResult::Signalled:
        break;
      case plat::WaitResult::Abandoned:
        // An abandoned wait still makes this thread the owner, so the lock must be given back on
        // this path too. After a timeout or a failed wait nothing is owned and nothing is
        // released.
        sync_.ReleaseMutex(lock_);
        return SectionCopyResult::kLockAbandoned;
      case plat::WaitResult::TimedOut:
        return SectionCopyResult::kLockTimedOut;
      case plat::WaitResult::Failed:
        return SectionCopyResult::kLockFailed;
    }
    std::memcpy(&block, view_, sizeof block);
    // The edit runs while the lock is held, so a slow one keeps other programs waiting. When it
    // returns false, the section is untouched but block keeps whatever the edit did to it.
    if (change != nullptr && (*change)(block)) std::memcpy(view_, &block, sizeof block);
    sync_.ReleaseMutex(lock_);
    return SectionCopyResult::kCopied;
  }

 private:
  plat::SyncSystem& sync_;
  plat::ObjectHandle mapping_ = 0;
  plat::ObjectHandle lock_ = 0;
  void* view_ = nullptr;
};

}  // namespace

std::string SectionCopyText(SectionCopyResult result, std::uint32_t lockBoundMs) {
  switch (result) {
    case SectionCopyResult::kCopied:
      return "";
    case SectionCopyResult::kNoSection:
      return "No monitor is running: its shared section and lock do not exist.";
    case SectionCopyResult::kLockTimedOut:
      return "The monitor's lock was held by another program for " +
             std::to_string(lockBoundMs) + " ms (the bound); nothing copied.";
    case SectionCopyResult::kLockAbandoned:
      return "The monitor's lock was abandoned by a program that ended holding it; the block "
             "may be half written, so nothing was copied (as the monitor does). Try again.";
    case SectionCopyResult::kLockFailed:
      return "The monitor's lock cannot be taken; nothing copied.";
  }
  // Reached only by a value outside the enumerators.
  return "";
}

// A lock that cannot be taken gives the same code as a missing section; only the message tells
// them apart.
int SectionCopyExitCode(SectionCopyResult result) {
  switch (result) {
    case SectionCopyResult::kCopied:
      return exit_code::kDone;
    case SectionCopyResult::kLockTimedOut:
      return exit_code::kNoAnswer;
    case SectionCopyResult::kLockAbandoned:
      return exit_code::kProblem;
    case SectionCopyResult::kNoSection:
    case SectionCopyResult::kLockFailed:
      break;
  }
  return exit_code::kNoMonitor;
}

SectionCopyResult ReadSectionBlock(plat::SyncSystem& sync, std::uint32_t lockBoundMs,
                                   ProfileData& block) {
  OpenSection section(sync, false);
  return section.Copy(lockBoundMs, block, nullptr);
}

SectionCopyResult EditSectionBlock(plat::SyncSystem& sync, std::uint32_t lockBoundMs,
                                   ProfileData& block,
                                   const std::function<bool(ProfileData&)>& change) {
  // Copy writes back through the view, so it has to be a writable one.
  OpenSection section(sync, true);
  return section.Copy(lockBoundMs, block, &change);
}
