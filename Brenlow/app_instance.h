#pragma once

// One Korvi per user session: a later `Korvi FILE…` hands its files to the
// running Korvi, which opens them as it opens files from its Open dialog.
// Main thread.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace brenlow {

// Before Qt starts, in the application mode: true when a running Korvi took
// the files of `args` (this process then exits); otherwise this process
// holds the channel from now on. Debug runs keep to themselves.
bool hand_to_running_instance(const std::vector<std::string>& args);

// Once the event loop runs: what later copies hand over reaches `open`
// (absolute paths; none to bring Korvi forward).
void serve_running_instance(std::function<void(std::vector<std::filesystem::path>)> open);

// Lets go of the channel, so that a Korvi started now runs on its own (a
// relaunch starts the next one before this one has exited).
void release_running_instance();

}  // namespace brenlow
