/*
 * Keeps one packed CMYK value for each of the 2^24 possible RGB colours, in a table indexed by the
 * colour itself. A row first collects the colours whose presence bit is unset, separates them
 * together, in parallel when there are many, and then writes all its pixels from the table. One
 * lock covers all three steps, so a second row cannot read an entry that is marked but not yet
 * filled.
 */
#include "raster-colour/separation_memo.h"

#include <mutex>
#include <vector>

#include "platform/worker_pool.h"
#include "raster-colour/separation_impl.h"

namespace photodoc::color {

namespace {

constexpr std::size_t kColours = std::size_t{1} << 24;
// New colours in a row worth fanning out, and the share each claim takes.
constexpr std::size_t kParallelFill = 256;
constexpr std::uint64_t kKeysPerChunk = 64;

}  // namespace

struct SeparationMemo::Core {
  std::shared_ptr<const Separation> separation;
  std::mutex lock;
  std::unique_ptr<std::uint64_t[]> presence;  // bit set: table entry valid
  std::unique_ptr<std::uint32_t[]> table;     // packed CMYK per RGB key
};

SeparationMemo::SeparationMemo(std::shared_ptr<const Separation> separation) : core_(std::make_unique<Core>()) {
  core_->separation = std::move(separation);
  // The bits must start at zero. The table is left uninitialised, since an entry is read only
  // after its bit is set and its value written.
  core_->presence = std::make_unique<std::uint64_t[]>(kColours / 64);
  core_->table = std::make_unique_for_overwrite<std::uint32_t[]>(kColours);
}

SeparationMemo::~SeparationMemo() = default;

void SeparationMemo::row_u8(const std::uint8_t* r, const std::uint8_t* g, const std::uint8_t* b, std::uint8_t* c,
                            std::uint8_t* m, std::uint8_t* y, std::uint8_t* k, int n) {
  if (n < 1 || !r || !g || !b || !c || !m || !y || !k) return;
  Core& core = *core_;
  std::lock_guard guard(core.lock);
  std::vector<std::uint32_t> fresh;
  for (int i = 0; i < n; ++i) {
    // Colour (1, 2, 3) gives key 66051, held in word 1032 at bit 3.
    std::uint32_t key = static_cast<std::uint32_t>(r[i]) << 16 | static_cast<std::uint32_t>(g[i]) << 8 | b[i];
    std::uint64_t& word = core.presence[key >> 6];
    std::uint64_t bit = std::uint64_t{1} << (key & 63);
    if ((word & bit) == 0) {
      // Marked at once, so a colour repeated in the row enters `fresh` a single time. Distinct
      // keys also mean that parallel fills write different table entries.
      word |= bit;
      fresh.push_back(key);
    }
  }
  // Separates keys [begin, end) of `fresh` as one row.
  auto fill = [&](std::uint64_t begin, std::uint64_t end) {
    const int count = static_cast<int>(end - begin);
    // One buffer holds seven planes of `count` bytes: three inputs, then four outputs.
    std::vector<std::uint8_t> planes(static_cast<std::size_t>(count) * 7);
    std::uint8_t* in[3] = {planes.data(), planes.data() + count, planes.data() + 2 * count};
    std::uint8_t* out[4] = {in[2] + count, in[2] + 2 * count, in[2] + 3 * count, in[2] + 4 * count};
    for (int i = 0; i < count; ++i) {
      std::uint32_t key = fresh[begin + i];
      in[0][i] = static_cast<std::uint8_t>(key >> 16);
      in[1][i] = static_cast<std::uint8_t>(key >> 8);
      in[2][i] = static_cast<std::uint8_t>(key);
    }
    core.separation->convert_row_u8(in[0], in[1], in[2], out[0], out[1], out[2], out[3], count);
    for (int i = 0; i < count; ++i)
      core.table[fresh[begin + i]] = static_cast<std::uint32_t>(out[0][i]) | static_cast<std::uint32_t>(out[1][i]) << 8 |
                                     static_cast<std::uint32_t>(out[2][i]) << 16 |
                                     static_cast<std::uint32_t>(out[3][i]) << 24;
  };
  // Keys are 24 bits, so their count fits an int.
  const int keys = static_cast<int>(fresh.size());
  if (fresh.size() >= kParallelFill) {
    platform::parallel_bands(keys, platform::bands_of_length(keys, kKeysPerChunk), fill);
  } else if (!fresh.empty()) {
    fill(0, fresh.size());
  }

  // Must follow the fill, as the row's new colours have no table value before it.
  for (int i = 0; i < n; ++i) {
    std::uint32_t key = static_cast<std::uint32_t>(r[i]) << 16 | static_cast<std::uint32_t>(g[i]) << 8 | b[i];
    unpack_cmyk_u8(core.table[key], c, m, y, k, i);
  }
}

}  // namespace photodoc::color
