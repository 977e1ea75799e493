#pragma once

// Match Font's engine: the selection cut out of a raster document's
// composite, one line of text found in it (Tesseract), the line's ink reduced
// to a fixed-size signature, and every installed face (fontconfig) drawn with
// the same text (HarfBuzz and FreeType, one face object per worker) and
// scored against it. Holds no state; only crop() touches the document.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

// 64 rows by 256 columns of a line's ink box, whatever its size.
struct WexoMatchFontShape {
  static constexpr int kRows = 64;
  static constexpr int kColumns = 256;
  std::vector<std::uint8_t> grid = std::vector<std::uint8_t>(kRows * kColumns, 0);
  double aspect = 0;
  double density = 0;
  std::vector<double> columns = std::vector<double>(kColumns, 0.0);
};

// 8-bit gray pixels on white, top row first.
struct WexoMatchFontGray {
  std::vector<std::uint8_t> pixels;
  int width = 0;
  int height = 0;
};

struct WexoMatchFontFace {
  std::string psName;
  std::string displayName;
  std::string family;
  std::string file;
  int index = 0;
};

struct WexoMatchFontCandidate {
  std::string psName;
  std::string displayName;
  std::string family;
  double score = 0;
};

// One job's cancellation flag, shared by the main thread and the workers.
class WexoMatchFontToken {
 public:
  void cancel() {
    std::lock_guard lock(lock_);
    cancelled_ = true;
  }
  bool cancelled() const {
    std::lock_guard lock(lock_);
    return cancelled_;
  }

 private:
  mutable std::mutex lock_;
  bool cancelled_ = false;
};

namespace WexoMatchFontMatcher {

struct Recognition {
  std::string text;
  WexoMatchFontShape shape;
};

inline constexpr int kMinCropSide = 8;
// The crop is composited only up to this many pixels; a larger selection is
// refused before anything is allocated.
inline constexpr std::int64_t kMaxCropPixels = 64LL * 1024 * 1024;
inline constexpr int kRecognitionMaxSide = 3000;
inline constexpr int kPreviewMaxSide = 1024;
inline constexpr std::size_t kMaxTextLength = 64;
inline constexpr std::size_t kMaxCandidates = 15;

// The selection's rectangle of the composite (the whole picture without a
// selection), flattened on white; none without a document, under 8 x 8
// pixels or past the pixel limit.
std::optional<WexoMatchFontGray> crop(const skiabridge::RasterSession& model);

// Longer side at most maxSide (box filter); the input when it already fits.
WexoMatchFontGray downscaled(const WexoMatchFontGray& image, int maxSide);

int otsuThreshold(const std::vector<std::uint64_t>& histogram, std::uint64_t count);
// Ink is the smaller class of Otsu's split, so light text on dark works too.
std::vector<std::uint8_t> binarize(const std::vector<std::uint8_t>& gray, int width, int height);
std::optional<WexoMatchFontShape> shape(const std::vector<std::uint8_t>& mask, int width, int height);
double similarity(const WexoMatchFontShape& a, const WexoMatchFontShape& b);

// Tesseract on one line; blocks. None when no text or no ink is found or the
// English model is missing (logged).
std::optional<Recognition> recognize(const WexoMatchFontGray& crop);

// The scalable, non-colour faces fontconfig lists, hidden ones left out.
std::vector<WexoMatchFontFace> installedFaces();

// The text drawn in one face at 64 pixels; none when the face cannot map
// every character, draws nothing, or the line falls outside the size limits.
std::optional<WexoMatchFontShape> render(std::string_view text, const WexoMatchFontFace& face);

// At most 15 best faces, best first (equal scores by display name); empty
// when the token was cancelled. progress(done, total) runs on worker threads.
std::vector<WexoMatchFontCandidate> rank(const WexoMatchFontShape& sample, std::string_view text,
                                         const std::vector<WexoMatchFontFace>& fonts,
                                         const std::shared_ptr<WexoMatchFontToken>& token,
                                         const std::function<void(std::size_t, std::size_t)>& progress);

}  // namespace WexoMatchFontMatcher
}  // namespace brenlow
