#pragma once

// One attachment of a feedback message and the limits every feedback road
// shares. Plain values: the interface turns `preview` into its own image.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace utilities {

inline constexpr int kFeedbackMaxAttachments = 6;
inline constexpr std::uint64_t kFeedbackMaxAttachmentBytes = 5242880;  // 5 MiB, inclusive
inline constexpr std::uint64_t kFeedbackMaxVideoBytes = 31457280;      // 30 MiB, inclusive
inline constexpr int kFeedbackVideoFps = 15;

// A decoded picture: 8-bit RGBA, straight alpha, top row first, packed rows.
struct FeedbackPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

struct WexoFeedbackAttachment {
  std::string id;  // fresh for every record
  std::string name;
  std::string mime;
  std::string data;
  std::shared_ptr<const FeedbackPicture> preview;
  bool isArchive = false;
  std::optional<std::string> note;
  bool isVideo = false;
  bool isVideoPoster = false;
  std::optional<double> duration;
  std::optional<int> pixelWidth;
  std::optional<int> pixelHeight;
};

}  // namespace utilities
