/*
 * Holds the set of video file extensions and formats clip lengths for display.
 */
#include "Brenlow/models/feedback/feedback_video_types.h"

#include <cmath>
#include <cstdio>

namespace brenlow {

const std::set<std::string, std::less<>>& videoExtensions() {
  static const std::set<std::string, std::less<>> set = {"mov", "mp4", "m4v", "qt",  "avi", "mpg", "mpeg", "mpe",
                                                         "m2v", "mkv", "webm", "3gp", "3g2", "dv",  "mts",  "m2ts"};
  return set;
}

// The lookup is case-sensitive, so "MOV" is not found; callers pass lower case.
bool isVideoExtension(std::string_view lower_extension) { return videoExtensions().contains(lower_extension); }

std::string clipDurationText(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0) return "0:00";
  // Rounding comes before the choice of format, so 3599.6 seconds becomes 3600 and reads
  // "1:00:00", not "60:00".
  const long long total = std::llround(seconds);
  char text[48];
  if (total < 3600)
    std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
  else
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, (total / 60) % 60, total % 60);
  return text;
}

}  // namespace brenlow
