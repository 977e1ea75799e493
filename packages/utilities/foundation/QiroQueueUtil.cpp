/*
 * Asks which thread is calling to choose between a direct call and a queue post.
 */
#include "packages/utilities/foundation/QiroQueueUtil.h"

#include "platform/main_queue.h"

namespace utilities {

void QiroQueueUtil::runOnMain(std::function<void()> work) {
  if (platform::is_main_thread()) {
    work();
    return;
  }
  platform::main_queue_post(std::move(work));
}

}  // namespace utilities
