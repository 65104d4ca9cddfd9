/*
 * Checks plat::PortableThreads, which starts threads and gives them message queues addressed by
 * thread id. The worker loops on GetThreadMessage until the quit message ends the loop, while the
 * tests post to it and then join. What the worker recorded is read only after that join, so the
 * record needs no lock.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/portable/PortableThreads.h"

namespace {

constexpr std::uint32_t kQuit = 0x0012;

struct Worker {
  plat::PortableThreads* threads = nullptr;
  std::vector<plat::ThreadMessage> served;  // read only after the join
  plat::ThreadMessage last;
};

// Runs as the thread's entry function, with the Worker passed as an untyped argument.
// GetThreadMessage returns false for the quit message but still fills it in, which is why last can
// be checked for kQuit.
void Serve(void* argument) {
  auto* worker = static_cast<Worker*>(argument);
  plat::ThreadMessage message;
  while (worker->threads->GetThreadMessage(message)) worker->served.push_back(message);
  worker->last = message;
}

TEST(PortableThreads, QuitIsServedAfterTheMessagesPostedBeforeIt) {
  plat::CallLog log;
  plat::PortableThreads threads(&log);
  Worker worker{&threads, {}, {}};
  const plat::ThreadInfo info = threads.Start(Serve, &worker, 4096);
  ASSERT_NE(info.id, 0u);
  // Posting straight after Start must work even if the worker has not reached its loop yet.
  for (plat::WParam w = 1; w <= 3; ++w) EXPECT_TRUE(threads.PostToThread(info.id, 1649, w, 0));
  EXPECT_TRUE(threads.PostToThread(info.id, kQuit, 0, 0));
  threads.Join(info.handle);
  threads.Close(info.handle);

  ASSERT_EQ(worker.served.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(worker.served[i].wParam, i + 1);
  EXPECT_EQ(worker.last.message, kQuit);
  // The thread has ended, so its id accepts no more messages. The attempt is logged all the same,
  // as the last line below shows.
  EXPECT_FALSE(threads.PostToThread(info.id, 1649, 4, 0));
  EXPECT_EQ(threads.OpenHandles(), 0u);
  const std::string id = std::to_string(info.id);
  // The quit message 0x0012 appears as 18 because the log writes numbers in decimal.
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             "StartThread 4096", "PostThread " + id + " 1649 1 0",
                             "PostThread " + id + " 1649 2 0", "PostThread " + id + " 1649 3 0",
                             "PostThread " + id + " 18 0 0", "JoinThread", "CloseThread",
                             "PostThread " + id + " 1649 4 0"}));
}

TEST(PortableThreads, PostsFromSeveralThreadsKeepEachPostersOrder) {
  plat::PortableThreads threads;
  Worker worker{&threads, {}, {}};
  const plat::ThreadInfo info = threads.Start(Serve, &worker, 4096);
  constexpr int kPerPoster = 200;
  // Each message carries its running number in wParam and its poster in lParam, so the two streams
  // can be told apart afterwards.
  auto post = [&](plat::LParam poster) {
    for (plat::WParam n = 0; n < kPerPoster; ++n) threads.PostToThread(info.id, 1648, n, poster);
  };
  std::thread first(post, 1);
  std::thread second(post, 2);
  first.join();
  second.join();
  // Posted after both posters were joined, so the quit stands behind all 400 messages and none is
  // lost.
  threads.PostToThread(info.id, kQuit, 0, 0);
  threads.Join(info.handle);

  // Holds the number expected next from each poster, indexed by lParam; slot 0 is unused. The
  // streams may mix in any way, but within one stream the numbers must run 0, 1, 2 up to 199.
  plat::WParam next[3] = {0, 0, 0};
  for (const plat::ThreadMessage& message : worker.served) {
    ASSERT_EQ(message.wParam, next[message.lParam]) << "poster " << message.lParam;
    ++next[message.lParam];
  }
  EXPECT_EQ(next[1], static_cast<plat::WParam>(kPerPoster));
  EXPECT_EQ(next[2], static_cast<plat::WParam>(kPerPoster));
}

}  // namespace
