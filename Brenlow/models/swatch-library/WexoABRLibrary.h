#pragma once

// ABR brush libraries: versions 1 and 2 (a list of computed and sampled
// brush records) and 6 to 10 (tagged sections: the tips in "samp", the
// presets in a "desc" descriptor) read, version 2 written. Every brush comes
// out as a round tip or an 8-bit mask; a mask byte is the most significant
// byte of the file's sample, unchanged (255 paints). Pure functions of their
// input: any thread.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Brenlow/models/swatch-library/WexoPSValue.h"

namespace brenlow {

// A tip's mask bytes, read-only and shared: every brush that names one tip
// holds the same bytes, so copying a brush never copies its mask.
class WexoABRMask {
 public:
  using value_type = std::uint8_t;
  using const_iterator = const std::uint8_t*;
  using iterator = const_iterator;

  WexoABRMask() = default;
  // A mask is its bytes: brushes are built from plain byte lists.
  WexoABRMask(std::vector<std::uint8_t> bytes)  // NOLINT(google-explicit-constructor)
      : bytes_(bytes.empty() ? nullptr : std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes))) {}
  WexoABRMask(std::initializer_list<std::uint8_t> bytes) : WexoABRMask(std::vector<std::uint8_t>(bytes)) {}

  std::size_t size() const { return bytes_ ? bytes_->size() : 0; }
  bool empty() const { return size() == 0; }
  const std::uint8_t* data() const { return bytes_ ? bytes_->data() : nullptr; }
  const_iterator begin() const { return data(); }
  const_iterator end() const { return data() + size(); }
  std::uint8_t operator[](std::size_t i) const { return (*bytes_)[i]; }

  friend bool operator==(const WexoABRMask& a, const WexoABRMask& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  std::shared_ptr<const std::vector<std::uint8_t>> bytes_;
};

struct WexoABRBrush {
  std::string name;
  std::int64_t diameter = 0;
  std::int64_t spacing = 25;
  std::int64_t hardness = 100;
  std::int64_t angle = 0;
  std::int64_t roundness = 100;
  std::int64_t rows = 0;
  std::int64_t cols = 0;
  WexoABRMask mask;

  bool hasTip() const {
    return rows > 0 && cols > 0 && mask.size() == static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(cols);
  }
  bool operator==(const WexoABRBrush&) const = default;
};

struct WexoABRReadResult {
  std::vector<WexoABRBrush> brushes;
  std::int64_t unreadableSampled = 0;
  std::int64_t shapeApproximated = 0;
  std::int64_t version = 0;
  std::int64_t subversion = 0;
  std::optional<std::string> message;
};

struct WexoABRDescriptorBrush {
  std::string sampledId;
  std::string name;
  std::int64_t spacing = 25;
  std::int64_t diameter = 0;
  std::int64_t hardness = 100;
  std::int64_t angle = 0;
  std::int64_t roundness = 100;
};

struct WexoABRTip {
  std::int64_t rows = 0;
  std::int64_t cols = 0;
  WexoABRMask mask;
};

// What one read of a library holds at once: its description tree while it
// is read, every tip's mask, and what the taker makes of the brushes (each
// preset's own copy of its tip) all draw on one budget, which a taker gives
// back to as it lets masks go. Tips past it count as unreadable.
struct WexoABRBudget {
  std::uint64_t limit = 0;
  std::uint64_t used = 0;

  std::uint64_t left() const { return limit - used; }
  // False, taking nothing, when `bytes` more would pass the limit.
  bool take(std::uint64_t bytes) {
    if (bytes > left()) return false;
    used += bytes;
    return true;
  }
  void give(std::uint64_t bytes) { used -= std::min(bytes, used); }
};

class WexoABRLibrary {
 public:
  // Tips past these are never decoded.
  static constexpr std::int64_t kMaxTipSide = 16384;
  static constexpr std::int64_t kMaxTipPixels = 16777216;
  // In every version: more than this are not read, and the reader says so.
  static constexpr std::int64_t kMaxBrushCount = 4096;
  // What one read of a library may hold at once (see WexoABRBudget): with
  // the one tip being decoded and the program around it, a read stays
  // under 256 MB.
  static constexpr std::uint64_t kMaxReadBytes = std::uint64_t{192} << 20;
  // How far past the expected place a tip header is looked for.
  static constexpr std::int64_t kTipScanWindow = 1024;

  // The masks draw on `budget`, which the taker goes on drawing on; one of
  // the full size when none is given.
  static WexoABRReadResult read(std::span<const std::uint8_t> bytes, WexoABRBudget* budget = nullptr);
  static std::vector<std::uint8_t> write(const std::vector<WexoABRBrush>& brushes);

  static void readVersion1or2(std::span<const std::uint8_t> bytes, WexoABRReadResult& result, WexoABRBudget& budget);
  static void readVersion6(std::span<const std::uint8_t> bytes, WexoABRReadResult& result, WexoABRBudget& budget);
  // At most kMaxBrushCount + 1 brushes, so that a caller sees there were
  // more; the tree read draws on `budget` (one of its own when none).
  static std::vector<WexoABRDescriptorBrush> brushDescriptors(std::span<const std::uint8_t> section,
                                                              WexoPSBudget* budget = nullptr);
  static void collectBrushes(const WexoPSValue& value, const std::optional<std::string>& inherited,
                             std::vector<WexoABRDescriptorBrush>& out, int depth = 0);
  static bool containsBrush(const WexoPSValue& value);
  // The tip whose header sits at `start` + `expected` (the places writers put
  // it), else the last plausible header of a bounded scan that decodes.
  static std::optional<WexoABRTip> findTip(std::span<const std::uint8_t> bytes, std::int64_t start,
                                           const std::vector<std::int64_t>& expected = {});
  static std::optional<std::vector<std::uint8_t>> decodeTip(std::span<const std::uint8_t> bytes, std::int64_t rows,
                                                            std::int64_t cols, int depth, bool compressed);
  static std::optional<std::vector<std::uint8_t>> unpackBits(std::span<const std::uint8_t> input, std::size_t length);
};

}  // namespace brenlow
