#pragma once

// What a screen-recording compression hands back, and the small pieces the
// whole feedback palette shares about clips.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "packages/utilities/app-support/WexoFeedbackAttachment.h"

namespace brenlow {

struct WexoFeedbackVideoResult {
  std::string name;        // base name + ".mp4"
  std::string data;        // the whole MP4 file
  std::string posterName;  // base name + "-poster.png", or "-poster.jpg" for a JPEG poster
  std::string posterMime;  // "image/png" or "image/jpeg"
  std::optional<std::string> posterPNG;  // the poster's encoded bytes (PNG or JPEG, see posterMime)
  std::shared_ptr<const utilities::FeedbackPicture> poster;
  double duration = 0;
  int width = 0;
  int height = 0;
  int fps = 0;
  std::string note;
};

// A failure as a lower-case sentence fragment that follows the clip's quoted name.
struct WexoAttachError {
  std::string description;
};

using WexoFeedbackVideoOutcome = std::variant<WexoFeedbackVideoResult, WexoAttachError>;

// One clip's compression, used once. Callbacks run on the main queue; the
// completion runs at most once and never after `cancel`.
class WexoFeedbackTranscoding {
 public:
  using Progress = std::function<void(double fraction, int pass)>;
  using Completion = std::function<void(WexoFeedbackVideoOutcome)>;
  virtual ~WexoFeedbackTranscoding() = default;
  virtual void transcode(const std::string& source, Progress progress, Completion completion) = 0;
  virtual void cancel() = 0;
};

// The 16 lower-case extensions treated as video.
const std::set<std::string, std::less<>>& videoExtensions();
bool isVideoExtension(std::string_view lower_extension);

// "0:00" for negative or undefined values; "m:ss" under an hour, else "h:mm:ss".
std::string clipDurationText(double seconds);

}  // namespace brenlow
