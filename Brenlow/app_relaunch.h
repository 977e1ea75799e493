#pragma once

// Relaunching the application, for settings that apply from the next launch.

#include <functional>

namespace brenlow {

// The normal quit path: every window is asked to close and reviews its
// edited document; false when one stays open (the review was cancelled).
bool request_application_quit();
// Starts the program again, without arguments, beside this process.
void start_new_application_instance();

// On the next turn of the main queue: quits through `quit`, and only when
// the quit goes ahead starts a new instance; a cancelled review leaves the
// running one as it was and starts nothing.
void relaunchApplication(std::function<bool()> quit = request_application_quit,
                         std::function<void()> start_new_instance = start_new_application_instance);

}  // namespace brenlow
