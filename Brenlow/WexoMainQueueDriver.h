#pragma once

namespace brenlow {

// Drives the platform layer's main queue from the Qt event loop: every post
// schedules one drain on the GUI thread, and posts that arrive before that
// drain runs share it.

void install_qt_main_queue_driver();

}  // namespace brenlow
