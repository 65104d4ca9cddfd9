/*
 * Plays macros on a thread of their own: PostPlayRequest queues a message, and Serve takes them
 * one by one until the queue reports the quit message.
 */
#include "shell/MacroWorker.h"

#include "shell/Messages.h"

MacroWorker::MacroWorker(plat::ThreadSystem& threads, plat::InputSink& input)
    : threads_(threads), player_(input), thread_(threads) {}

// The object must already be owned by a shared_ptr, or shared_from_this fails.
void MacroWorker::Start(std::uint32_t stackSize) { thread_.Start(shared_from_this(), stackSize); }

bool MacroWorker::PostPlayRequest() { return thread_.Post(msg::kPlayMacro, 0); }

void MacroWorker::Serve() {
  plat::ThreadMessage message;
  while (threads_.GetThreadMessage(message)) {
    if (message.message == msg::kPlayMacro) player_.OnPlayRequest();
  }
}
