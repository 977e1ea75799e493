#pragma once

#include <functional>

namespace utilities {

class QiroQueueUtil {
 public:
  // On the main thread the work runs at once, before the call returns;
  // elsewhere it is queued for the main thread.
  static void runOnMain(std::function<void()> work);
};

}  // namespace utilities
