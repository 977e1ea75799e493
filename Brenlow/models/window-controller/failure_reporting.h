#pragma once

// How a refused raster command reports itself: one error line in the log
// and one line in the Errors window, the command's name put in front of the
// reason unless the reason already names it. Stateless; main thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace brenlow {

inline constexpr std::string_view kDefaultFailureMessage = "the operation was refused";

// The Errors-window text: `message` unchanged when it starts with
// "<operation>: " or holds `operation` as a whole word (case-sensitive,
// Unicode word boundaries); else "<operation>: <message>".
std::string composeFailureMessage(std::string_view operation, std::string_view message);

// Logs "<operation> failed: <message>" at error level and hands the composed
// text to `errorWindow`. A missing message is the default sentence. Always
// false, so a command can end with it.
bool reportFailureTo(std::string_view operation, const std::optional<std::string>& message,
                     const std::function<void(const std::string&)>& errorWindow);

// The alert of a command that was to replace a layer's contents and could
// not: "<operation> could not be completed", and the reason followed by
// "The layer was not changed.".
struct WexoLayerNotChangedAlert {
  std::string message;
  std::string informative;
};
WexoLayerNotChangedAlert layerNotChangedAlert(std::string_view operation, std::string_view message);

// The debug-log line of a layer command that succeeded, tagged "layer":
// "<operation> — <active layer> (<count> layers)".
void traceLayerCommand(std::string_view operation, std::string_view activeLayerName, std::int64_t layerCount);

}  // namespace brenlow
