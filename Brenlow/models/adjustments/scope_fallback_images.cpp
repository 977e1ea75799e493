/*
 * Builds scope pictures in two passes: pixels are first counted into one float grid per channel,
 * then scopeIntensity() turns each cell into a byte. The gain depends on the input size, so
 * brightness follows the share of pixels in a cell rather than their number. Both builders hand
 * their finished buffer to scopeRGBAImage(), which checks its size.
 */
#include "Brenlow/models/adjustments/scope_fallback_images.h"

#include <algorithm>
#include <cmath>

namespace brenlow {

namespace {

// The size test comes first because a negative size would turn into a huge unsigned number;
// surplus bytes are accepted.
bool enough_bytes(const std::vector<std::uint8_t>& rgba, std::int64_t width, std::int64_t height) {
  if (width < 1 || height < 1) return false;
  const auto need = static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height) * 4ULL;
  return rgba.size() >= need;
}

// The cast truncates toward zero, so adding a half of the same sign rounds halves away from zero:
// 2.5 gives 3, -2.5 gives -3.
int round_away(float v) { return static_cast<int>(v < 0 ? v - 0.5f : v + 0.5f); }

}  // namespace

std::uint8_t scopeIntensity(float value, float gain) {
  if (value <= 0) return 0;
  // The square root lifts faint cells: a count of 1 with gain 0.1 gives 81, where a linear scale
  // would give 26.
  const float v = std::min(std::sqrt(gain * value), 1.0f) * 255.0f + 0.5f;
  return static_cast<std::uint8_t>(std::clamp(static_cast<int>(v), 0, 255));
}

std::optional<ScopeImage> scopeRGBAImage(std::vector<std::uint8_t> bytes, std::int64_t width, std::int64_t height) {
  if (width < 1 || height < 1) return std::nullopt;
  if (bytes.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) return std::nullopt;
  return ScopeImage{std::move(bytes), width, height};
}

std::optional<ScopeImage> scopeWaveformImage(const std::vector<std::uint8_t>& rgba, std::int64_t width,
                                             std::int64_t height, bool parade) {
  if (!enough_bytes(rgba, width, height)) return std::nullopt;
  const auto w = static_cast<std::size_t>(width);
  std::vector<float> red(256 * w), green(256 * w), blue(256 * w);
  for (std::int64_t y = 0; y < height; ++y) {
    const std::uint8_t* row = rgba.data() + static_cast<std::size_t>(y) * w * 4;
    for (std::size_t x = 0; x < w; ++x) {
      const std::uint8_t* px = row + x * 4;
      if (px[3] == 0) continue;
      // Level 255 lands in the top row and 0 in the bottom one, while x stays the source column.
      red[(255 - px[0]) * w + x] += 1;
      green[(255 - px[1]) * w + x] += 1;
      blue[(255 - px[2]) * w + x] += 1;
    }
  }
  // A cell reaches full brightness once a twentieth of the column's pixels share its level, 10 of
  // 200 for instance.
  const float gain = height > 1 ? 20.0f / static_cast<float>(height) : 20.0f;
  const std::size_t out_w = parade ? 3 * w : w;
  std::vector<std::uint8_t> out(out_w * 256 * 4);
  auto put = [&](std::size_t x, std::size_t row, int r, int g, int b) {
    std::uint8_t* px = out.data() + (row * out_w + x) * 4;
    px[0] = static_cast<std::uint8_t>(r);
    px[1] = static_cast<std::uint8_t>(g);
    px[2] = static_cast<std::uint8_t>(b);
    px[3] = 255;
  };
  // About a fifth, in integers: 255 becomes 51. It tints each parade trace toward white without
  // hiding its channel.
  auto dim = [](int v) { return (v * 205) >> 10; };
  for (std::size_t row = 0; row < 256; ++row) {
    for (std::size_t x = 0; x < w; ++x) {
      const int r = scopeIntensity(red[row * w + x], gain);
      const int g = scopeIntensity(green[row * w + x], gain);
      const int b = scopeIntensity(blue[row * w + x], gain);
      if (!parade) {
        put(x, row, r, g, b);
      } else {
        put(x, row, r, dim(r), dim(r));
        put(w + x, row, dim(g), g, dim(g));
        put(2 * w + x, row, dim(b), dim(b), b);
      }
    }
  }
  return scopeRGBAImage(std::move(out), static_cast<std::int64_t>(out_w), 256);
}

std::optional<ScopeImage> scopeVectorscopeImage(const std::vector<std::uint8_t>& rgba, std::int64_t width,
                                                std::int64_t height) {
  if (!enough_bytes(rgba, width, height)) return std::nullopt;
  std::vector<float> red(256 * 256), green(256 * 256), blue(256 * 256);
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* px = rgba.data() + i * 4;
    if (px[3] == 0) continue;
    const float r = px[0], g = px[1], b = px[2];
    // Cb runs left to right. Grey falls on 128, and pure blue reaches 255.5, which rounds to 256
    // and needs the clamp.
    const int column = std::clamp(round_away(-0.168736f * r - 0.331264f * g + 0.5f * b + 128.0f), 0, 255);
    // This is 128 minus Cr, so reddish colours sit at the top: pure red lands in row 1, column 85.
    const int row = std::clamp(round_away(-0.5f * r + 0.418688f * g + 0.081312f * b + 128.0f), 0, 255);
    const std::size_t cell = static_cast<std::size_t>(row) * 256 + static_cast<std::size_t>(column);
    // Adding the pixel's own colour, not a count, makes each cell glow in the colours that fell
    // there; black pixels add nothing.
    red[cell] += r / 255.0f;
    green[cell] += g / 255.0f;
    blue[cell] += b / 255.0f;
  }
  // The count includes skipped transparent pixels. For 65536 pixels the gain is 1/16, so 16
  // full-strength pixels saturate a cell.
  const float gain = 4096.0f / static_cast<float>(std::max<std::size_t>(count, 1));
  std::vector<std::uint8_t> out(256 * 256 * 4);
  for (std::size_t cell = 0; cell < 256 * 256; ++cell) {
    out[cell * 4] = scopeIntensity(red[cell], gain);
    out[cell * 4 + 1] = scopeIntensity(green[cell], gain);
    out[cell * 4 + 2] = scopeIntensity(blue[cell], gain);
    out[cell * 4 + 3] = 255;
  }
  return scopeRGBAImage(std::move(out), 256, 256);
}

}  // namespace brenlow
