/*
 * Reduces interleaved pixels to a palette of at most 256 colours. quantize_palette checks its
 * input, runs the requested method into a scratch palette and hands that to the caller only if the
 * method succeeded within the colour limit; otherwise median_cut runs over the same pixels. The
 * exact path collects distinct packed colours and stops at the first one too many. The octree path
 * feeds pixels singly into a tree that merges leaves as it goes, while median cut gathers pixels
 * into coarse bins and then splits boxes of bins.
 */
#include "raster-engine/kernels/palette_quantiser.h"

#include <algorithm>
#include <new>
#include <vector>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/wu_quantiser.h"

namespace photodoc::fast {

namespace {

// The first channel lands in the highest byte, so comparing keys compares colours channel by
// channel; the bytes 1, 2, 3 give 0x010203. Four channels fill the 32 bits exactly.
std::uint32_t pack(const std::uint8_t* p, unsigned channels) {
  std::uint32_t key = 0;
  for (unsigned c = 0; c < channels; ++c) key = (key << 8) | p[c];
  return key;
}

// The distinct colours in ascending packed order; false when more than
// `colours` turn up.
bool exact_palette(const std::uint8_t* pixels, std::int64_t count, unsigned channels, int colours, Palette& out) {
  // Open-addressed set with linear probing. The caller caps colours at 256, so at most a quarter
  // of the 1024 slots fill up and a probe always reaches a match or a free slot.
  std::uint32_t keys[1024];
  bool used[1024] = {};
  std::vector<std::uint32_t> distinct;
  distinct.reserve(static_cast<std::size_t>(colours) + 1);
  for (std::int64_t i = 0; i < count; ++i) {
    const std::uint32_t key = pack(pixels + i * channels, channels);
    std::uint32_t slot = (key * 433u) & 1023u;
    while (used[slot] && keys[slot] != key) slot = (slot + 1) & 1023u;
    if (used[slot]) continue;
    // Checked only for a colour not seen before, so an image with exactly `colours` distinct
    // colours still passes. out has not been touched at this point.
    if (static_cast<int>(distinct.size()) == colours) return false;
    used[slot] = true;
    keys[slot] = key;
    distinct.push_back(key);
  }
  std::sort(distinct.begin(), distinct.end());
  for (std::uint32_t key : distinct) {
    // Unpacks from the last channel back, since pack left that one in the lowest byte.
    for (int c = static_cast<int>(channels) - 1; c >= 0; --c) {
      out.entries[out.count][c] = static_cast<std::uint8_t>(key & 0xFF);
      key >>= 8;
    }
    ++out.count;
  }
  return true;
}

// Reads three bytes per pixel whatever the caller's layout, so it is valid for three-channel input
// only. The result is the colour count that quantize_palette checks against the limit.
int wu_from_pixels(const std::uint8_t* pixels, std::int64_t count, int colours, Palette& out) {
  WuHistogram histogram;
  for (std::int64_t i = 0; i < count; ++i) {
    const std::uint8_t* p = pixels + i * 3;
    histogram.add(p[0], p[1], p[2]);
  }
  return wu_palette(WuMoments(histogram), colours, out);
}

// An octree over the bits 7..0 of three channels, reduced after every pixel
// until no more leaves than colours remain.
class Octree {
 public:
  // Node 0 is the root. It is never entered in reducible_, which is why it can't be merged into a
  // leaf.
  explicit Octree(int colours) : colours_(colours) { nodes_.push_back(Node{}); }

  void add(const std::uint8_t* p) {
    int node = 0;
    for (int depth = 0;; ++depth) {
      // A node merged earlier is a leaf above depth 8, so later pixels of that region stop here
      // and are averaged in without regrowing the branch.
      if (nodes_[static_cast<std::size_t>(node)].leaf) break;
      if (depth == 8) {
        nodes_[static_cast<std::size_t>(node)].leaf = true;
        ++leaves_;
        break;
      }
      const int bit = 7 - depth;
      // One bit from each channel, highest first, picks one of eight children. For (200, 100, 50)
      // depth 0 reads bits 1, 0, 0 and takes slot 4; depth 1 reads 1, 1, 0 and takes slot 6.
      const int slot = ((p[0] >> bit) & 1) * 4 + ((p[1] >> bit) & 1) * 2 + ((p[2] >> bit) & 1);
      int child = nodes_[static_cast<std::size_t>(node)].child[slot];
      if (child < 0) {
        child = make_node();
        // Indexes nodes_ afresh because make_node may have grown the vector, which would leave an
        // earlier reference dangling.
        nodes_[static_cast<std::size_t>(node)].child[slot] = child;
        // Nodes at depth 8 become leaves and have nothing to merge, so only depths 1 to 7 are
        // listed.
        if (depth + 1 <= 7) reducible_[depth + 1].push_back(child);
      }
      node = child;
    }
    Node& n = nodes_[static_cast<std::size_t>(node)];
    ++n.count;
    n.sum[0] += p[0];
    n.sum[1] += p[1];
    n.sum[2] += p[2];
    // A merge of a node with a single child leaves the leaf count unchanged, so one new leaf may
    // take several merges. The loop also ends when nothing is left to merge, possibly with more
    // leaves than colours_.
    while (leaves_ > colours_ && reduce_once()) {
    }
  }

  void emit(Palette& out) const { emit_from(0, out); }

 private:
  struct Node {
    int child[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    std::int64_t count = 0;
    std::int64_t sum[3] = {0, 0, 0};
    bool leaf = false;
  };

  // Reuses slots released by merges before growing the vector. The slot is reset because it still
  // holds the old counts and child links.
  int make_node() {
    if (!free_.empty()) {
      const int i = free_.back();
      free_.pop_back();
      nodes_[static_cast<std::size_t>(i)] = Node{};
      return i;
    }
    nodes_.push_back(Node{});
    return static_cast<int>(nodes_.size()) - 1;
  }

  // Merges the deepest, most recently listed node whose children are all
  // leaves; false when no node can be merged (the root is never merged).
  bool reduce_once() {
    // Deepest first, so the colours joined are those that share the most leading bits and differ
    // least.
    for (int depth = 7; depth >= 1; --depth) {
      std::vector<int>& list = reducible_[depth];
      for (std::size_t k = list.size(); k-- > 0;) {
        Node& n = nodes_[static_cast<std::size_t>(list[k])];
        if (n.leaf) {
          list.erase(list.begin() + static_cast<std::ptrdiff_t>(k));
          continue;
        }
        bool all_leaves = true;
        for (int c : n.child) {
          if (c >= 0 && !nodes_[static_cast<std::size_t>(c)].leaf) all_leaves = false;
        }
        if (!all_leaves) continue;
        // Pixels are counted only in leaves, so an inner node starts from zero and ends with the
        // exact totals of its children. Each child is unlinked as its slot goes to free_, since
        // make_node may hand that slot to another branch.
        for (int& c : n.child) {
          if (c < 0) continue;
          const Node& child = nodes_[static_cast<std::size_t>(c)];
          n.count += child.count;
          for (int ch = 0; ch < 3; ++ch) n.sum[ch] += child.sum[ch];
          free_.push_back(c);
          c = -1;
          --leaves_;
        }
        n.leaf = true;
        ++leaves_;
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(k));
        return true;
      }
    }
    return false;
  }

  void emit_from(int index, Palette& out) const {
    const Node& n = nodes_[static_cast<std::size_t>(index)];
    if (n.leaf) {
      if (n.count > 0 && out.count < 256) {
        for (int c = 0; c < 3; ++c) {
          // Mean rounded to nearest by adding half the divisor: a sum of 7 over 2 pixels gives (7
          // + 1) / 2 = 4.
          out.entries[out.count][c] = static_cast<std::uint8_t>(std::min<std::int64_t>((n.sum[c] + n.count / 2) / n.count, 255));
        }
        ++out.count;
      }
      return;
    }
    for (int c : n.child) {
      if (c >= 0) emit_from(c, out);
    }
  }

  int colours_;
  int leaves_ = 0;
  std::vector<Node> nodes_;
  std::vector<int> free_;
  std::vector<int> reducible_[8];
};

// All pixels that share the same top bits. The sums keep the full 8-bit values, so a final colour
// is a true mean and not a multiple of the bin step.
struct Bin {
  std::uint32_t value[4] = {0, 0, 0, 0};  // the channels' top bits
  std::uint64_t count = 0;
  std::uint64_t sum[4] = {0, 0, 0, 0};
};

// A box owns a contiguous run of the shared order array. Splitting cuts that run in two, so boxes
// never overlap and together cover all bins.
struct CutBox {
  std::size_t begin = 0, end = 0;  // range of the bin order
  std::uint32_t min[4] = {0, 0, 0, 0}, max[4] = {0, 0, 0, 0};
  std::uint64_t count = 0;
  std::uint64_t sum[4] = {0, 0, 0, 0};
};

// Recomputes the box from its bins, needed whenever begin or end changes. Extents are in bin
// units, sums in 8-bit units; channels beyond `channels` keep an inverted min and max and must not
// be read.
void measure(CutBox& box, const std::vector<Bin>& bins, const std::vector<std::uint32_t>& order, unsigned channels) {
  box.count = 0;
  for (unsigned c = 0; c < 4; ++c) {
    box.min[c] = 0xFFFFFFFFu;
    box.max[c] = 0;
    box.sum[c] = 0;
  }
  for (std::size_t k = box.begin; k < box.end; ++k) {
    const Bin& b = bins[order[k]];
    box.count += b.count;
    for (unsigned c = 0; c < channels; ++c) {
      box.min[c] = std::min(box.min[c], b.value[c]);
      box.max[c] = std::max(box.max[c], b.value[c]);
      box.sum[c] += b.sum[c];
    }
  }
}

// Splits the most populated box at its weighted median until enough boxes exist or none can be
// split, then averages each. out is assigned only at the end, so a failure leaves it alone.
bool median_cut(const std::uint8_t* pixels, std::int64_t count, unsigned channels, int colours, Palette& out,
                std::string* error) {
  // Fewer bits for more channels keep the direct lookup table small: 256 entries for one channel,
  // 65536 for two, 262144 for three and 65536 for four.
  const unsigned bits = channels <= 2 ? 8 : (channels == 3 ? 6 : 4);
  const unsigned shift = 8 - bits;
  const std::uint64_t table_size = std::uint64_t{1} << (bits * channels);
  if (table_size > 2147483646u) {
    set_error(error, "too many colour bins");
    return false;
  }
  std::vector<std::int32_t> bin_of(static_cast<std::size_t>(table_size), -1);
  std::vector<Bin> bins;
  for (std::int64_t i = 0; i < count; ++i) {
    const std::uint8_t* p = pixels + i * channels;
    std::uint32_t key = 0;
    // With three channels (200, 100, 50) shifts to 50, 25, 12 and packs to 50 * 4096 + 25 * 64 +
    // 12 = 206412.
    for (unsigned c = 0; c < channels; ++c) key = (key << bits) | (p[c] >> shift);
    std::int32_t& slot = bin_of[key];
    if (slot < 0) {
      slot = static_cast<std::int32_t>(bins.size());
      Bin b;
      for (unsigned c = 0; c < channels; ++c) b.value[c] = p[c] >> shift;
      bins.push_back(b);
    }
    // Looked up after the push_back above, which may move the bins.
    Bin& b = bins[static_cast<std::size_t>(slot)];
    ++b.count;
    for (unsigned c = 0; c < channels; ++c) b.sum[c] += p[c];
  }
  if (bins.empty()) {
    set_error(error, "the image has no pixels to quantise");
    return false;
  }
  std::vector<std::uint32_t> order(bins.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = static_cast<std::uint32_t>(k);
  std::vector<CutBox> boxes(1);
  boxes[0].begin = 0;
  boxes[0].end = order.size();
  measure(boxes[0], bins, order, channels);
  while (static_cast<int>(boxes.size()) < colours) {
    std::size_t pick = boxes.size();
    for (std::size_t k = 0; k < boxes.size(); ++k) {
      // Single-bin boxes can't be split and are passed over. Equal counts keep the earlier box.
      if (boxes[k].end - boxes[k].begin > 1 && (pick == boxes.size() || boxes[k].count > boxes[pick].count)) pick = k;
    }
    if (pick == boxes.size()) break;
    CutBox& box = boxes[pick];
    unsigned axis = 0;
    for (unsigned c = 1; c < channels; ++c) {
      if (box.max[c] - box.min[c] > box.max[axis] - box.min[axis]) axis = c;
    }
    if (box.max[axis] == box.min[axis]) break;
    std::sort(order.begin() + static_cast<std::ptrdiff_t>(box.begin), order.begin() + static_cast<std::ptrdiff_t>(box.end),
              [&](std::uint32_t a, std::uint32_t b) {
                const Bin& x = bins[a];
                const Bin& y = bins[b];
                if (x.value[axis] != y.value[axis]) return x.value[axis] < y.value[axis];
                // The remaining channels break ties. Bins differ in at least one channel, so the
                // order is total and the split doesn't depend on the order in which pixels
                // arrived.
                for (unsigned c = 0; c < channels; ++c) {
                  if (x.value[c] != y.value[c]) return x.value[c] < y.value[c];
                }
                return false;
              });
    // The lower part takes the bins up to the one that carries the running
    // count past half the box.
    const std::uint64_t half = box.count / 2;
    std::uint64_t running = 0;
    std::size_t split = box.end - 1;
    for (std::size_t k = box.begin; k < box.end; ++k) {
      running += bins[order[k]].count;
      if (running > half) {
        split = k + 1;
        break;
      }
    }
    // Keeps at least one bin on each side. Bins counting 1 and 9 have half = 5, which is passed
    // only at the second, so the split would fall at the end; it is pulled back to give one bin
    // each.
    split = std::clamp(split, box.begin + 1, box.end - 1);
    CutBox upper_part;
    upper_part.begin = split;
    upper_part.end = box.end;
    box.end = split;
    measure(box, bins, order, channels);
    measure(upper_part, bins, order, channels);
    // Comes last because growing boxes may invalidate the reference `box`.
    boxes.push_back(upper_part);
  }
  Palette p;
  p.channels = static_cast<std::int32_t>(channels);
  for (const CutBox& box : boxes) {
    if (box.count == 0 || p.count >= 256) continue;
    for (unsigned c = 0; c < channels; ++c) {
      p.entries[p.count][c] = static_cast<std::uint8_t>(std::min<std::uint64_t>((box.sum[c] + box.count / 2) / box.count, 255));
    }
    ++p.count;
  }
  if (p.count == 0) {
    set_error(error, "the quantiser produced no colours");
    return false;
  }
  out = p;
  return true;
}

}  // namespace

// Unknown methods, and Wu or octree with other than three channels, go straight to median cut.
bool quantize_palette(const std::uint8_t* pixels, std::int64_t count, unsigned channels, int colours, int method,
                      Palette& out, std::string* error) {
  if (pixels == nullptr || count <= 0) {
    set_error(error, "there are no pixels to quantise");
    return false;
  }
  if (channels < 1 || channels > 4) {
    set_error(error, "a palette takes 1 … 4 channels");
    return false;
  }
  const int wanted = std::clamp(colours, 2, 256);
  try {
    Palette p;
    // The exact and octree helpers fill only entries and count, so the channel count is set here.
    p.channels = static_cast<std::int32_t>(channels);
    bool done = false;
    if (method == static_cast<int>(QuantiserMethod::Exact)) {
      done = exact_palette(pixels, count, channels, wanted, p);
    } else if (method == static_cast<int>(QuantiserMethod::Wu) && channels == 3) {
      const int n = wu_from_pixels(pixels, count, wanted, p);
      done = n >= 1 && n <= wanted;
    } else if (method == static_cast<int>(QuantiserMethod::Octree) && channels == 3) {
      Octree tree(wanted);
      for (std::int64_t i = 0; i < count; ++i) tree.add(pixels + i * 3);
      tree.emit(p);
      // The octree can end above the limit: with 2 colours wanted and pixels in three of the
      // root's octants, three leaves remain that can't be merged. Median cut then takes over.
      done = p.count >= 1 && p.count <= wanted;
    }
    if (done) {
      out = p;
      return true;
    }
    return median_cut(pixels, count, channels, wanted, out, error);
  } catch (const std::bad_alloc&) {
    set_error(error, "could not allocate the quantiser tables");
    return false;
  }
}

}  // namespace photodoc::fast
