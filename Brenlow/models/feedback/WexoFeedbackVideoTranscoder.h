#pragma once

// Turns a screen recording into an MP4 of H.264 (High profile, moov first)
// of at most 31,457,280 bytes, without sound, at no more than 15 frames per
// second, scaled down along a fixed ladder of sizes, with a poster frame.
// At most three encodes, each aimed lower than the last; every pass starts
// again from the source. FFmpeg's libraries with x264 do the work.
//
// One instance per clip, used once. The job runs on a thread of its own;
// progress and the one outcome arrive on the main queue.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/feedback/feedback_video_types.h"

namespace brenlow {

class WexoFeedbackVideoTranscoder : public WexoFeedbackTranscoding,
                                    public std::enable_shared_from_this<WexoFeedbackVideoTranscoder> {
 public:
  static constexpr std::uint64_t kSizeCap = 31457280;
  static constexpr double kBitBudget = 226492416.0;  // 27 MiB in bits
  static constexpr long long kMaxBitRate = 9000000;
  static constexpr long long kMinBitRate = 160000;
  static constexpr int kMaxFps = 15;
  static constexpr int kSizeLadder[6] = {1920, 1280, 960, 720, 540, 360};

  // Times each pass against its limit; called on the job's thread. Empty:
  // the steady clock.
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  static std::shared_ptr<WexoFeedbackVideoTranscoder> make(Clock clock = nullptr);

  void transcode(const std::string& source, Progress progress, Completion completion) override;
  void cancel() override;

  // The sizing decisions, public for their tests.
  static int passFrameRate(double nominal);
  // The first pass's bit rate, or none when the clip is too long.
  static std::optional<long long> firstBitRate(double seconds);
  static int firstLadderStep(long long bit_rate, int fps, double long_side);
  // Even output size for a display size at a ladder step.
  static std::pair<int, int> outputSize(double display_w, double display_h, int step);
  // The bit rate after a pass of `size` bytes (0: unreadable) came out too big.
  static long long shrunkBitRate(long long bit_rate, std::uint64_t size);
  // Encodes the poster as PNG, or as JPEG when the PNG is over the attachment
  // limit, naming and typing it after its format; none when neither fits.
  static void attachPoster(std::shared_ptr<const utilities::FeedbackPicture> poster, const std::string& base,
                           WexoFeedbackVideoResult* result);

 private:
  WexoFeedbackVideoTranscoder() = default;
  bool cancelled() const;
  WexoFeedbackVideoOutcome run(const std::string& source, const Progress& progress);
  void purge();

  Clock clock_;
  mutable std::mutex lock_;
  bool cancelled_ = false;
  std::vector<std::filesystem::path> temp_files_;
  std::optional<std::filesystem::path> temp_folder_;
};

}  // namespace brenlow
