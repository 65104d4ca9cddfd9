/*
 * Checks plat::PortableSync, which provides named shared mappings and named mutexes inside one
 * process. Mappings live as long as a handle or a view refers to them, and a name opened twice
 * leads to the same bytes. Calls such as HoldFromOutside, PreCreateMapping and InjectAbandoned
 * play the part of another program, so that contention and failures can be tested without one.
 * Handles, views and names belong to the PortableSync object that each test creates.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/portable/PortableSync.h"

namespace {

constexpr char kLock[] = "Quillmarch_7214_Gaming_Mouse_Normal_Mutex_Object";
constexpr char kShare[] = "Quillmarch_7214_Gaming_Mouse_Normal_Share_Data";

TEST(PortableSync, MappingIsSharedByNameUntilItsLastHandleAndViewGo) {
  plat::PortableSync sync;
  const plat::ObjectHandle first = sync.CreateSharedMapping(kShare, 16);
  const plat::ObjectHandle second = sync.CreateSharedMapping(kShare, 16);
  auto* firstView = static_cast<std::uint8_t*>(sync.MapWholeView(first));
  auto* secondView = static_cast<std::uint8_t*>(sync.MapWholeView(second));
  ASSERT_NE(firstView, nullptr);
  ASSERT_NE(secondView, nullptr);
  // A new mapping starts out zeroed, which the end of this test relies on to tell a fresh one from
  // the old.
  for (int i = 0; i < 16; ++i) ASSERT_EQ(firstView[i], 0) << i;

  firstView[3] = 7;
  // Gives the bytes by name without a handle or view, the way another program would see them.
  // Writes go both ways: byte 3 is read here and byte 15 is written here.
  const plat::MappingBlock outside = sync.MappingBytes(kShare);
  ASSERT_EQ(outside.size, 16u);
  EXPECT_EQ(secondView[3], 7);
  EXPECT_EQ(outside.data[3], 7);
  outside.data[15] = 9;
  EXPECT_EQ(firstView[15], 9);

  // With both views gone only the two handles keep the mapping, so the closes below show that the
  // last one removes it.
  sync.Unmap(firstView);
  sync.Unmap(secondView);
  sync.Close(first);
  EXPECT_NE(sync.MappingBytes(kShare).data, nullptr);  // the second handle keeps it
  sync.Close(second);
  EXPECT_EQ(sync.MappingBytes(kShare).data, nullptr);
  EXPECT_EQ(sync.OpenHandles(), 0u);
  EXPECT_EQ(sync.OpenViews(), 0u);

  // The old mapping held 7 at index 3. Reading 0 there shows that the name now leads to new
  // memory.
  const plat::ObjectHandle fresh = sync.CreateSharedMapping(kShare, 16);
  EXPECT_EQ(static_cast<std::uint8_t*>(sync.MapWholeView(fresh))[3], 0);
}

TEST(PortableSync, MappingCreationFailsWhenTold) {
  plat::PortableSync sync;
  sync.FailMappings(true);
  EXPECT_EQ(sync.CreateSharedMapping(kShare, 16), 0u);
  // Handle 0 is what the failed creation returned, and mapping it yields null instead of a view.
  EXPECT_EQ(sync.MapWholeView(0), nullptr);
}

// Another program can create the name first with a smaller size; opening it
// asks for more, gets the small one, and only the view's size tells.
TEST(PortableSync, MappedViewSizeIsTheMappingsOwnSizeAndIsNotLogged) {
  plat::CallLog log;
  plat::PortableSync sync(&log);
  sync.PreCreateMapping(kShare, 100);
  // The call succeeds although the existing mapping has 100 bytes and 42796 were asked for. A
  // caller has to compare the view's size before using the memory as the larger block.
  const plat::ObjectHandle opened = sync.CreateSharedMapping(kShare, 42796);
  void* view = sync.MapWholeView(opened);
  const plat::ObjectHandle forReading = sync.OpenMappingForReading(kShare);
  const void* readOnly = sync.MapReadOnlyView(forReading);
  const plat::ObjectHandle own = sync.CreateSharedMapping("Own", 42796);
  void* ownView = sync.MapWholeView(own);
  const std::vector<std::string> before = log.Lines();

  EXPECT_EQ(sync.MappedViewSize(view), 100u);
  EXPECT_EQ(sync.MappedViewSize(readOnly), 100u);
  EXPECT_EQ(sync.MappedViewSize(ownView), 42796u);
  EXPECT_EQ(sync.MappedViewSize(nullptr), 0u);
  // The address of a local vector serves as a pointer that no mapping call returned.
  EXPECT_EQ(sync.MappedViewSize(&before), 0u);  // not a view
  // Asking for sizes must add no line, so that the checks made by a caller do not show up in logs
  // compared elsewhere.
  EXPECT_EQ(log.Lines(), before);

  sync.Unmap(view);
  // Both views of this mapping have the same address, so the size stays known under it until the
  // second Unmap. The pointer is only looked up here, not read through.
  EXPECT_EQ(sync.MappedViewSize(view), 100u);  // the read-only view is still there
  sync.Unmap(const_cast<void*>(readOnly));
  EXPECT_EQ(sync.MappedViewSize(view), 0u);
}

TEST(PortableSync, MutexNameExistsWhileSomeoneHoldsItOpen) {
  plat::PortableSync sync;
  // Starts as true so that the first check proves the call writes false and does not merely leave
  // the variable alone.
  bool existed = true;
  const plat::ObjectHandle mine = sync.CreateNamedMutex(kLock, existed);
  EXPECT_FALSE(existed);
  sync.CreateNamedMutex(kLock, existed);
  EXPECT_TRUE(existed);
  sync.Close(mine);
  sync.CreateNamedMutex("Other", existed);
  EXPECT_FALSE(existed);
  // Makes the name exist as if another program had created it, so the first create in this process
  // already reports it.
  sync.PreCreateMutex("Held elsewhere");
  sync.CreateNamedMutex("Held elsewhere", existed);
  EXPECT_TRUE(existed);
}

TEST(PortableSync, WaitBlocksWhileHeldFromOutsideAndSignalsAfterTheRelease) {
  plat::PortableSync sync;
  bool existed = false;
  const plat::ObjectHandle lock = sync.CreateNamedMutex(kLock, existed);
  sync.HoldFromOutside(kLock);

  // Atomic because this thread reads it while the other may write it. The plain result and
  // released are read only after the join, which orders those accesses.
  std::atomic<bool> copied{false};
  plat::WaitResult result = plat::WaitResult::Failed;
  bool released = false;
  std::thread windowThread([&] {
    // Blocks until ReleaseFromOutside below. The same thread must then release the mutex, since
    // ownership belongs to the thread that waited.
    result = sync.WaitForever(lock);
    copied = true;
    released = sync.ReleaseMutex(lock);
  });
  while (sync.Waiting(kLock) == 0) std::this_thread::yield();
  // Waiting has reported a blocked thread by now, so a false value means that the wait is really
  // holding it back and not that the thread has yet to start.
  EXPECT_FALSE(copied);
  sync.ReleaseFromOutside(kLock);
  windowThread.join();

  EXPECT_EQ(result, plat::WaitResult::Signalled);
  EXPECT_TRUE(copied);
  EXPECT_TRUE(released);
  EXPECT_FALSE(sync.OwnedHere(kLock));
}

TEST(PortableSync, AbandonedComesOnceWithOwnershipAndFailedWithout) {
  plat::PortableSync sync;
  bool existed = false;
  const plat::ObjectHandle lock = sync.CreateNamedMutex(kLock, existed);
  sync.HoldFromOutside(kLock);
  // The abandoned state is reported by one wait only. That wait still gives ownership, so a
  // release has to follow, and the next wait is an ordinary Signalled.
  sync.InjectAbandoned(kLock);  // the holder went away
  EXPECT_EQ(sync.WaitForever(lock), plat::WaitResult::Abandoned);
  EXPECT_TRUE(sync.OwnedHere(kLock));
  EXPECT_TRUE(sync.ReleaseMutex(lock));
  EXPECT_EQ(sync.WaitForever(lock), plat::WaitResult::Signalled);
  EXPECT_TRUE(sync.ReleaseMutex(lock));

  sync.FailWaits(kLock, true);
  EXPECT_EQ(sync.WaitForever(lock), plat::WaitResult::Failed);
  EXPECT_FALSE(sync.OwnedHere(kLock));
  // A failed wait gives no ownership, so there is nothing to release and the call returns false.
  EXPECT_FALSE(sync.ReleaseMutex(lock));
}

}  // namespace
