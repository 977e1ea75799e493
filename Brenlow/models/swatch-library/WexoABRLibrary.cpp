/*
 * Decodes brush libraries into round brushes and 8-bit masks, and encodes brushes as version 2
 * records. The version number selects one of two readers; both pass sampled entries to findTip,
 * which tests possible headers and decodes the pixels behind them. The tagged format is read in
 * two passes, descriptions first and tips second, which are then joined by tip id. Decoded masks
 * are charged to one budget, and a tip that fails or does not fit is counted while the read goes
 * on.
 */
#include "Brenlow/models/swatch-library/WexoABRLibrary.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Brenlow/models/swatch-library/WexoPSReader.h"
#include "Brenlow/models/swatch-library/WexoPSWriter.h"

namespace brenlow {

namespace {

using Bytes = std::span<const std::uint8_t>;

std::int64_t clamp64(std::int64_t v, std::int64_t lo, std::int64_t hi) { return std::min(std::max(v, lo), hi); }

// Does no bounds check: the caller must have made sure that four bytes exist from `at`.
std::uint32_t be32(Bytes b, std::size_t at) {
  return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) | (std::uint32_t(b[at + 2]) << 8) |
         std::uint32_t(b[at + 3]);
}

void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(std::uint8_t(v >> 8));
  out.push_back(std::uint8_t(v));
}

// Only the low 32 bits of the value are written.
void put32(std::vector<std::uint8_t>& out, std::uint64_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
}

// A descriptor number to the nearest integer, halves away from zero; none
// when it has no integer (NaN, infinite, past 64 bits).
std::optional<std::int64_t> rounded(double v) {
  // The bound lies just under the largest 64-bit integer, about 9.22e18, so the cast below cannot
  // overflow.
  if (!std::isfinite(v) || std::fabs(v) >= 9.0e18) return std::nullopt;
  return static_cast<std::int64_t>(std::round(v));
}

// Takes null, so the result of a key lookup can be passed in directly. Numbers, lists and other
// kinds give no name.
std::optional<std::string> name_of(const WexoPSValue* v) {
  if (!v) return std::nullopt;
  if (v->kind == WexoPSValue::Kind::text || v->kind == WexoPSValue::Kind::klass)
    return v->kind == WexoPSValue::Kind::text ? v->text : v->cls;
  if (v->kind == WexoPSValue::Kind::enumerated) return v->text;
  return std::nullopt;
}

// `data` is the offset of the first byte after the 19-byte header, counted from the start of the
// bytes searched; `depth` is in bits per sample.
struct Header {
  std::int64_t data = 0;
  std::int64_t rows = 0;
  std::int64_t cols = 0;
  int depth = 8;
  bool compressed = false;
};

// Tests whether a tip header could start at `i`: four 32-bit bounds (top, left, bottom, right), a
// 16-bit depth and a compression byte, 19 bytes in all. A match is only a candidate, since other
// data can look the same; decoding settles it.
std::optional<Header> plausible(Bytes b, std::int64_t i) {
  if (i < 0 || i + 19 > std::int64_t(b.size())) return std::nullopt;
  const std::size_t at = std::size_t(i);
  // Held as signed 64-bit numbers, so reversed bounds give a negative size that the check below
  // refuses, instead of wrapping to a huge one.
  const std::int64_t top = be32(b, at), left = be32(b, at + 4), bottom = be32(b, at + 8), right = be32(b, at + 12);
  const int depth = (int(b[at + 16]) << 8) | int(b[at + 17]);
  const int compression = b[at + 18];
  if ((depth != 8 && depth != 16) || compression > 1) return std::nullopt;
  const std::int64_t rows = bottom - top, cols = right - left;
  if (rows < 1 || rows > WexoABRLibrary::kMaxTipSide || cols < 1 || cols > WexoABRLibrary::kMaxTipSide)
    return std::nullopt;
  // The side limit alone would let through 16384 × 16384, sixteen times the pixel cap.
  if (rows * cols > WexoABRLibrary::kMaxTipPixels) return std::nullopt;
  const std::int64_t after = std::int64_t(b.size()) - (i + 19);
  // Compressed data has at least its table of 2-byte row lengths. A 10 × 20 tip needs 20 bytes
  // here when compressed, 200 raw at 8 bits and 400 raw at 16 bits.
  const std::int64_t need = compression ? 2 * rows : rows * cols * (depth == 16 ? 2 : 1);
  if (after < need) return std::nullopt;
  return Header{i + 19, rows, cols, depth, compression == 1};
}

}  // namespace

namespace {

// PackBits into `out`, `length` bytes: runs past the end are cut, a short
// input leaves zeros. False when a literal or a run is cut off by the input.
bool unpack_into(Bytes input, std::uint8_t* out, std::size_t length) {
  std::size_t w = 0;
  std::size_t i = 0;
  while (w < length && i < input.size()) {
    // The control byte is signed: 2 copies the next three bytes, -3 repeats the next byte four
    // times, and -128 does nothing.
    const int h = static_cast<std::int8_t>(input[i++]);
    if (h >= 0) {
      const std::size_t n = std::size_t(h) + 1;
      if (input.size() - i < n) return false;
      const std::size_t kept = std::min(n, length - w);
      std::copy_n(input.begin() + std::ptrdiff_t(i), kept, out + w);
      w += kept;
      // Input advances by the full literal even when the output had room for only part of it.
      i += n;
    } else if (h != -128) {
      if (i >= input.size()) return false;
      const std::size_t kept = std::min(std::size_t(1 - h), length - w);
      std::fill_n(out + w, kept, input[i++]);
      w += kept;
    }
  }
  std::fill(out + w, out + length, std::uint8_t{0});
  return true;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> WexoABRLibrary::unpackBits(Bytes input, std::size_t length) {
  std::vector<std::uint8_t> out(length);
  if (!unpack_into(input, out.data(), length)) return std::nullopt;
  return out;
}

std::optional<std::vector<std::uint8_t>> WexoABRLibrary::decodeTip(Bytes bytes, std::int64_t rows, std::int64_t cols,
                                                                   int depth, bool compressed) {
  // Checked here too because callers can come without a tested header. The sides are tested first,
  // so their product cannot overflow.
  if (rows < 1 || cols < 1 || rows > kMaxTipSide || cols > kMaxTipSide || rows * cols > kMaxTipPixels)
    return std::nullopt;
  const std::size_t b = depth == 16 ? 2 : 1;
  const std::size_t r = std::size_t(rows), c = std::size_t(cols);
  std::vector<std::uint8_t> mask;
  if (compressed) {
    // The data opens with one 16-bit packed length per row; the packed rows follow in the same
    // order.
    if (bytes.size() < 2 * r) return std::nullopt;
    std::size_t at = 2 * r;
    mask.resize(r * c);
    // 8-bit rows unpack straight into the mask; 16-bit ones through a line
    // whose high bytes are kept.
    std::vector<std::uint8_t> line(b == 2 ? c * b : 0);
    for (std::size_t row = 0; row < r; ++row) {
      const std::size_t count = (std::size_t(bytes[2 * row]) << 8) | bytes[2 * row + 1];
      // `at` never passes the end of the data, so this subtraction cannot wrap.
      if (bytes.size() - at < count) return std::nullopt;
      std::uint8_t* out = mask.data() + row * c;
      // Each row is unpacked from its own slice to exactly one row's width, so a short or overlong
      // row cannot shift the rows after it.
      if (!unpack_into(bytes.subspan(at, count), b == 2 ? line.data() : out, c * b)) return std::nullopt;
      if (b == 2)
        for (std::size_t x = 0; x < c; ++x) out[x] = line[x * 2];
      at += count;
    }
  } else {
    // Extra bytes after the pixels are allowed; only a shortage is refused.
    if (bytes.size() / b < r * c) return std::nullopt;
    mask.resize(r * c);
    // For 16-bit samples, `k * b` lands on the first byte of each, which is the most significant
    // one.
    if (b == 1)
      std::copy_n(bytes.begin(), r * c, mask.begin());
    else
      for (std::size_t k = 0; k < r * c; ++k) mask[k] = bytes[k * b];
  }
  return mask;
}

std::optional<WexoABRTip> WexoABRLibrary::findTip(Bytes bytes, std::int64_t start,
                                                  const std::vector<std::int64_t>& expected) {
  start = std::max<std::int64_t>(start, 0);
  auto attempt = [&](const Header& h) -> std::optional<WexoABRTip> {
    std::optional<std::vector<std::uint8_t>> mask =
        decodeTip(bytes.subspan(std::size_t(h.data)), h.rows, h.cols, h.depth, h.compressed);
    if (!mask) return std::nullopt;
    return WexoABRTip{h.rows, h.cols, std::move(*mask)};
  };
  // The expected places are tried in the order given. A header that looks right but does not
  // decode passes the turn to the next one.
  for (std::int64_t offset : expected)
    if (std::optional<Header> h = plausible(bytes, start + offset))
      if (std::optional<WexoABRTip> tip = attempt(*h)) return tip;
  // A bounded scan, not the whole entry: image data can hold anything.
  const std::int64_t last = std::min<std::int64_t>(std::int64_t(bytes.size()) - 19, start + kTipScanWindow);
  // Runs downwards, so of several headers that decode, the one furthest from `start` wins. With
  // fewer than 19 bytes `last` is negative and the loop does not run.
  for (std::int64_t i = last; i >= start; --i)
    if (std::optional<Header> h = plausible(bytes, i))
      if (std::optional<WexoABRTip> tip = attempt(*h)) return tip;
  return std::nullopt;
}

// A caller's budget keeps the charges after the return; without one, a local budget limits this
// read alone. Failures are reported through `message`, which may also accompany brushes that were
// read.
WexoABRReadResult WexoABRLibrary::read(Bytes bytes, WexoABRBudget* shared) {
  WexoABRBudget own{kMaxReadBytes};
  WexoABRBudget& budget = shared ? *shared : own;
  WexoABRReadResult result;
  if (bytes.size() < 2) {
    result.message = "The file is empty.";
    return result;
  }
  if (bytes.size() > kWexoPSMaxFileBytes) {
    result.message = "The file is too large to be a brush library.";
    return result;
  }
  result.version = (std::int64_t(bytes[0]) << 8) | bytes[1];
  if (result.version >= 6 && result.version <= 10) {
    // Bytes 2 and 3 are the subversion here, whereas versions 1 and 2 keep their brush count
    // there.
    result.subversion = bytes.size() >= 4 ? ((std::int64_t(bytes[2]) << 8) | bytes[3]) : 0;
    readVersion6(bytes, result, budget);
  } else if (result.version == 1 || result.version == 2) {
    readVersion1or2(bytes, result, budget);
  } else {
    result.message = "Brush libraries of version " + std::to_string(result.version) +
                     " are not supported (versions 1, 2 and 6 to 10 are).";
  }
  return result;
}

// Walks records made of a 16-bit type, a 32-bit size and a body. Type 2 carries a sampled tip and
// type 1 the numbers of a round brush; other types are stepped over.
void WexoABRLibrary::readVersion1or2(Bytes bytes, WexoABRReadResult& result, WexoABRBudget& budget) {
  const std::int64_t count = bytes.size() >= 4 ? ((std::int64_t(bytes[2]) << 8) | bytes[3]) : 0;
  if (count < 1 || count > kMaxBrushCount) {
    result.message = "This library declares no brushes.";
    return;
  }
  WexoPSReader file(bytes, 4);
  for (std::int64_t l = 1; l <= count; ++l) {
    const std::int64_t at = file.position();
    const std::optional<std::uint16_t> type = file.readU16();
    const std::optional<std::uint32_t> size = file.readU32();
    // A cut-off record ends the read, but the brushes gathered before it stay in the result.
    if (!type || !size || std::int64_t(*size) > file.remaining()) {
      result.message = "The file ends inside brush " + std::to_string(l) + " of " + std::to_string(count) + ".";
      return;
    }
    // The six bytes skipped are the record's type and size.
    const Bytes body_bytes = bytes.subspan(std::size_t(at + 6), *size);
    WexoPSReader body(body_bytes);
    if (body.remaining() >= 4) body.readU32();
    const std::int64_t spacing = body.readU16().value_or(25);
    std::string name;
    // Only version 2 records carry a name; reading one from version 1 would consume the fields
    // that follow the spacing.
    if (result.version == 2) name = body.readUnicodeString().value_or("");
    if (name.empty()) name = "Brush " + std::to_string(l);
    if (*type == 2) {
      // Nine bytes lie between the name and the tip header: one single byte and four 16-bit
      // bounds, as write() lays them out.
      std::optional<WexoABRTip> tip = findTip(body_bytes, body.position(), {9});
      // The tip is charged once decoded, at one byte per pixel: a 100 × 50 tip takes 5000.
      if (tip && budget.take(tip->mask.size())) {
        WexoABRBrush brush;
        brush.name = name;
        brush.diameter = std::max(tip->rows, tip->cols);
        brush.spacing = clamp64(spacing, 1, 999);
        brush.rows = tip->rows;
        brush.cols = tip->cols;
        brush.mask = std::move(tip->mask);
        result.brushes.push_back(std::move(brush));
      } else {
        ++result.unreadableSampled;
      }
    } else if (*type == 1) {
      // These fields are signed, so an angle stored as 0xFFD3 reads as -45. A field missing from a
      // short body takes its fallback.
      auto s16 = [&body](std::int64_t fallback) -> std::int64_t {
        const std::optional<std::uint16_t> v = body.readU16();
        return v ? std::int64_t(static_cast<std::int16_t>(*v)) : fallback;
      };
      const std::int64_t diameter = s16(0);
      const std::int64_t roundness = s16(100);
      const std::int64_t angle = s16(0);
      const std::int64_t hardness = s16(100);
      if (diameter >= 1 && diameter <= 5000) {
        // Counts round brushes whose roundness or angle differs from a plain circle; the brush
        // itself is still kept.
        if (roundness != 100 || angle != 0) ++result.shapeApproximated;
        WexoABRBrush brush;
        brush.name = name;
        brush.diameter = diameter;
        brush.spacing = clamp64(spacing, 1, 999);
        brush.hardness = clamp64(hardness, 0, 100);
        brush.angle = angle;
        brush.roundness = clamp64(roundness, 0, 100);
        result.brushes.push_back(std::move(brush));
      }
    }
    // Goes by the declared size, not by how much of the body was read, so skipped or half-read
    // records do not misplace the next one.
    file.setPosition(at + 6 + std::int64_t(*size));
  }
  // A message about a cut-off file is kept rather than replaced.
  if (result.brushes.empty() && !result.message) result.message = "No brushes could be read from this library.";
}

// Accepts a tree with a brush anywhere inside it, by the same two keys that collectBrushes looks
// for.
bool WexoABRLibrary::containsBrush(const WexoPSValue& value) {
  return value.anyInTree([](const WexoPSValue& v) {
    return v.isDescriptor() && (v.value("Dmtr") != nullptr || v.value("sampledData") != nullptr);
  });
}

// Walks the tree depth first and appends brushes in file order. A descriptor without a name of its
// own passes on its ancestor's, so a preset's name reaches the brush nested within it.
void WexoABRLibrary::collectBrushes(const WexoPSValue& value, const std::optional<std::string>& inherited,
                                    std::vector<WexoABRDescriptorBrush>& out, int depth) {
  // One past the cap is kept, for the caller to see the cut.
  if (depth > kWexoPSMaxDepth || std::int64_t(out.size()) > kMaxBrushCount) return;
  if (value.isList()) {
    for (const WexoPSValue& element : value.elements) collectBrushes(element, inherited, out, depth + 1);
    return;
  }
  if (!value.isDescriptor()) return;
  std::optional<std::string> name = name_of(value.value("Nm  "));
  if (!name) name = inherited;
  // Either key marks a brush, and the walk stops there: nothing nested inside a brush is collected
  // as another one.
  if (value.value("Dmtr") || value.value("sampledData")) {
    WexoABRDescriptorBrush brush;
    brush.sampledId = name_of(value.value("sampledData")).value_or("");
    // Unnamed brushes are numbered by their place in the list: with two collected already, the
    // next is "Brush 3".
    brush.name = name && !name->empty() ? *name : "Brush " + std::to_string(out.size() + 1);
    // A number without an integer leaves the field at its default.
    auto field = [&value](const char* key, std::int64_t fallback) {
      return rounded(value.number(key, double(fallback))).value_or(fallback);
    };
    brush.spacing = field("Spcn", 25);
    brush.diameter = field("Dmtr", 0);
    brush.hardness = field("Hrdn", 100);
    brush.angle = field("Angl", 0);
    brush.roundness = field("Rndn", 100);
    out.push_back(std::move(brush));
    return;
  }
  for (const WexoPSValue::Item& item : value.items) collectBrushes(item.second, name, out, depth + 1);
}

// An empty list can mean no brushes or a tree that outgrew its budget; the caller tells them apart
// by the budget's `exhausted` flag.
std::vector<WexoABRDescriptorBrush> WexoABRLibrary::brushDescriptors(Bytes section, WexoPSBudget* budget) {
  const std::optional<WexoPSValue> root = WexoPSValue::findDescriptor(section, 0, 64, containsBrush, budget);
  std::vector<WexoABRDescriptorBrush> out;
  if (root) collectBrushes(*root, std::nullopt, out);
  return out;
}

void WexoABRLibrary::readVersion6(Bytes bytes, WexoABRReadResult& result, WexoABRBudget& budget) {
  std::map<std::string, std::pair<std::size_t, std::size_t>> sections;
  // The sections start after the two 16-bit version fields. Each has a 12-byte head: signature,
  // key and length.
  std::size_t at = 4;
  while (bytes.size() >= at + 12) {
    if (!std::equal(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + 4), "8BIM")) break;
    std::string key(reinterpret_cast<const char*>(bytes.data() + at + 4), 4);
    if (std::any_of(key.begin(), key.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) break;
    const std::size_t length = be32(bytes, at + 8);
    // A section that claims more than the file holds ends the walk; those found before it are
    // still used.
    if (length > bytes.size() - (at + 12)) break;
    // Only the two read are kept: a file of tiny sections must not cost a
    // map entry each.
    if (key == "desc" || key == "samp") sections[key] = {at + 12, length};
    at += 12 + length;
  }

  std::vector<WexoABRDescriptorBrush> described;
  if (const auto it = sections.find("desc"); it != sections.end()) {
    // The tree is gone before the first tip is decoded.
    WexoPSBudget tree;
    // The tree may grow only to what is left for the whole read. It is not charged to `budget`, as
    // its memory is free again by the time masks are.
    tree.limit = std::min(tree.limit, budget.left());
    described = brushDescriptors(bytes.subspan(it->second.first, it->second.second), &tree);
    // Without its presets the library's tips would come in under names of
    // our own: refused whole instead.
    if (tree.exhausted) {
      result.message = "This brush library is too large to read: its brush descriptions need more than " +
                       std::to_string(tree.limit >> 20) + " MB of memory.";
      return;
    }
  }

  std::map<std::string, WexoABRTip> tips;
  // The map sorts tips by id, so this list keeps their file order for the unnamed ones at the end.
  std::vector<std::string> order;
  bool capped = std::int64_t(described.size()) > kMaxBrushCount;
  if (capped) described.resize(std::size_t(kMaxBrushCount));
  if (const auto it = sections.find("samp"); it != sections.end()) {
    const Bytes samp = bytes.subspan(it->second.first, it->second.second);
    std::size_t pos = 0;
    while (samp.size() >= pos + 4) {
      const std::size_t length = be32(samp, pos);
      // Also ends the list at a zero length, keeping the tips read so far.
      if (length == 0 || length > samp.size() - (pos + 4)) break;
      // More tips than brushes can be read would only cost their upkeep.
      if (std::int64_t(order.size()) >= kMaxBrushCount) {
        capped = true;
        break;
      }
      const Bytes entry = samp.subspan(pos + 4, length);
      WexoPSReader reader(entry);
      std::string id;
      std::int64_t from = 0;
      if (std::optional<std::string> read = reader.readPascalString()) {
        id = *read;
        from = reader.position();
      } else {
        from = entry.empty() ? 0 : 1;
      }
      // Photoshop's two layouts put the header 10 or 264 bytes past the id.
      std::optional<WexoABRTip> tip = findTip(entry, from, {10, 264});
      if (tip && budget.take(tip->mask.size())) {
        // A tip without an id gets one from its position, so that it is still stored and can come
        // out as an unnamed brush.
        if (id.empty()) id = "samp-" + std::to_string(order.size());
        tips[id] = std::move(*tip);
        order.push_back(id);
      } else {
        ++result.unreadableSampled;
      }
      pos += 4 + length;
      // Entries are padded to a multiple of four: one of 13 bytes at 0 ends at 17, and the next
      // starts at 20.
      pos = (pos + 3) / 4 * 4;
    }
  }

  // Every brush that names a tip shares its mask, which the decoding paid
  // for once; what a taker copies of it is the taker's to charge.
  std::map<std::string, bool> used;
  const auto full = [&] { return std::int64_t(result.brushes.size()) >= kMaxBrushCount; };
  auto add = [&](WexoABRBrush brush) {
    if (full())
      capped = true;
    else
      result.brushes.push_back(std::move(brush));
  };
  for (const WexoABRDescriptorBrush& d : described) {
    if (!d.sampledId.empty()) {
      const auto tip = tips.find(d.sampledId);
      // A preset whose tip is not among the decoded ones makes no brush.
      if (tip == tips.end()) continue;
      if (full()) {
        capped = true;
        continue;
      }
      // Marks the tip as taken, so the last loop does not add it again. Several presets may name
      // one tip, and each makes its own brush.
      used[d.sampledId] = true;
      WexoABRBrush brush;
      brush.name = d.name;
      // The size comes from the mask, not from the preset's diameter: a tip of 40 rows and 60
      // columns gives 60.
      brush.diameter = std::max(tip->second.rows, tip->second.cols);
      brush.spacing = clamp64(d.spacing, 1, 999);
      brush.rows = tip->second.rows;
      brush.cols = tip->second.cols;
      brush.mask = tip->second.mask;
      add(std::move(brush));
      continue;
    }
    // With neither a tip nor a positive diameter there is nothing to paint with.
    if (d.diameter <= 0) continue;
    if (d.roundness != 100 || d.angle != 0) ++result.shapeApproximated;
    WexoABRBrush brush;
    brush.name = d.name;
    brush.diameter = d.diameter;
    brush.spacing = clamp64(d.spacing, 1, 999);
    brush.hardness = clamp64(d.hardness, 0, 100);
    brush.angle = d.angle;
    brush.roundness = d.roundness;
    add(std::move(brush));
  }
  std::int64_t k = 0;
  // Tips that no preset named follow the presets, numbered from 1 and with the default spacing.
  for (const std::string& id : order) {
    if (used.count(id)) continue;
    used[id] = true;  // a repeated id is one tip
    const WexoABRTip& tip = tips[id];
    WexoABRBrush brush;
    brush.name = "Sampled Brush " + std::to_string(++k);
    brush.diameter = std::max(tip.rows, tip.cols);
    brush.rows = tip.rows;
    brush.cols = tip.cols;
    brush.mask = tip.mask;
    add(std::move(brush));
  }
  // The brushes up to the cap stay in the result beside this message.
  if (capped) {
    const std::string cap = std::to_string(kMaxBrushCount);
    result.message = "This library holds more than " + cap + " brushes; only the first " + cap + " were read.";
    return;
  }
  if (result.brushes.empty())
    result.message = result.unreadableSampled >= 1 ? "The brush tips in this library could not be decoded."
                                                   : "No brushes were found in this library.";
}

// Writes the layout readVersion1or2 reads: version and count, then one record per brush. Masks are
// stored as uncompressed 8-bit samples.
std::vector<std::uint8_t> WexoABRLibrary::write(const std::vector<WexoABRBrush>& brushes) {
  std::vector<std::uint8_t> out;
  put16(out, 2);
  put16(out, std::uint32_t(brushes.size()));
  for (const WexoABRBrush& brush : brushes) {
    WexoPSWriter body;
    std::vector<std::uint8_t>& b = body.bytes();
    // Four bytes that the reader skips before the spacing.
    put32(b, 0);
    put16(b, std::uint32_t(clamp64(brush.spacing, 1, 999)));
    body.appendUnicodeString(brush.name);
    // A mask whose size does not match its rows and columns does not count as a tip, so such a
    // brush is written as a round one.
    const bool sampled = brush.hasTip();
    if (sampled) {
      b.push_back(0);
      put16(b, 0);
      put16(b, 0);
      put16(b, std::uint32_t(brush.rows));
      put16(b, std::uint32_t(brush.cols));
      // Starts the 19-byte header. Top and left are zero, so bottom and right equal the row and
      // column counts.
      put32(b, 0);
      put32(b, 0);
      put32(b, std::uint64_t(brush.rows));
      put32(b, std::uint64_t(brush.cols));
      put16(b, 8);
      b.push_back(0);
      b.insert(b.end(), brush.mask.begin(), brush.mask.end());
    } else {
      // Raised to 1 because the reader drops round brushes with a smaller diameter.
      put16(b, std::uint32_t(std::max<std::int64_t>(brush.diameter, 1)));
      put16(b, std::uint32_t(clamp64(brush.roundness, 0, 100)));
      // Keeps the low 16 bits, so -45 is stored as 0xFFD3 and reads back as -45.
      put16(b, std::uint32_t(brush.angle) & 0xFFFFu);
      put16(b, std::uint32_t(clamp64(brush.hardness, 0, 100)));
    }
    // The type and size precede the body, which is why the body is built in a buffer of its own
    // first.
    put16(out, sampled ? 2 : 1);
    put32(out, b.size());
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

}  // namespace brenlow
