#pragma once

// The raster tools the recorder writes into actions, and which of them wait
// on the AI image server. Playback runs only these (and the stop step): a
// library file from elsewhere may name any tool, and tools such as closing,
// saving or printing must not run unasked from a function key.

#include <string_view>

namespace brenlow {

bool isRecordedActionTool(std::string_view tool);
// The step sends the document to the image server.
bool actionToolReachesImageServer(std::string_view tool);

}  // namespace brenlow
