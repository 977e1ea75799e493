#pragma once

// The raster tools the recorder writes into actions, and which of them wait
// on the AI image server. Playback runs only these (and the stop step): a
// library file from elsewhere may name any tool, and tools such as closing,
// saving or printing must not run unasked from a function key.

#include <optional>
#include <string>
#include <string_view>

namespace brenlow {

bool isRecordedActionTool(std::string_view tool);
// The step sends the document to the image server.
bool actionToolReachesImageServer(std::string_view tool);

// The first time in a run of the program that `command` (which records no
// step) is applied while recording: the sentence that says so. Later: none.
std::optional<std::string> notRecordedNotice(std::string_view command);

}  // namespace brenlow
