/*
 * Builds a HEIC file in which one picture is attached to another as an auxiliary image, for
 * instance a depth map to its photo. External programs draw and encode the two pictures as
 * ordinary items of one file, and the box structure is then rewritten in memory. The rewrite adds
 * properties, links them to items through ipma, adds an auxl reference, and wraps the changed
 * boxes again from the inside out. Since meta changes size on the way, the iloc offsets are
 * shifted last, in the assembled output. Failures come back as false plus a sentence for the
 * caller.
 */
#include "testing/heif_depth_fixture.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <tuple>

#include "testing/programs.h"

namespace korvi::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads n bytes, most significant first; n may be 0, which gives 0, and at most 8 bytes fit the
// result.
std::uint64_t be(const std::uint8_t* p, int n) {
  std::uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | p[i];
  return v;
}

// Appends the low n bytes of v, most significant first; higher bits are dropped.
void put_be(Bytes& out, std::uint64_t v, int n) {
  for (int i = n - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Same byte order as put_be, but overwrites bytes already there, so nothing behind them moves.
void write_be(std::uint8_t* p, std::uint64_t v, int n) {
  for (int i = n - 1; i >= 0; --i, ++p) *p = static_cast<std::uint8_t>(v >> (8 * i));
}

// Holds positions, not bytes: a Box is only meaningful with the buffer it was parsed from, or one
// laid out the same way.
struct Box {
  std::string type;
  std::size_t start = 0;    // of the header, in the buffer it was read from
  std::size_t payload = 0;  // first byte after the header
  std::size_t end = 0;
};

// The boxes in [begin, end); nullopt when one is malformed or uses a 64-bit size.
std::optional<std::vector<Box>> boxes(const Bytes& d, std::size_t begin, std::size_t end) {
  std::vector<Box> out;
  for (std::size_t at = begin; at < end;) {
    if (end - at < 8) return std::nullopt;
    std::uint64_t size = be(&d[at], 4);
    // Size 0 means the box runs to the end of the enclosing range.
    if (size == 0) size = end - at;
    // The size counts its own 8-byte header, so anything smaller is malformed. The marker for a
    // 64-bit size is 1 and is turned away here too. The lower bound also guarantees that the loop
    // advances.
    if (size < 8 || size > end - at) return std::nullopt;
    out.push_back({std::string(reinterpret_cast<const char*>(&d[at + 4]), 4), at, at + 8, at + size});
    at += size;
  }
  return out;
}

// The type must be four characters, because the size adds a fixed 8 for the header: a 4-byte
// payload gives a box of size 12.
Bytes make_box(const std::string& type, const Bytes& payload) {
  Bytes out;
  put_be(out, payload.size() + 8, 4);
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

Bytes slice(const Bytes& d, std::size_t begin, std::size_t end) { return Bytes(d.begin() + begin, d.begin() + end); }

// Always returns false, so a caller can record the reason and leave in one statement; why may be
// null.
bool fail(std::string* why, const std::string& sentence) {
  if (why != nullptr) *why = sentence;
  return false;
}

// The ipma with `extra` associations (item id, property index, essential) added.
std::optional<Bytes> grow_ipma(const Bytes& d, const Box& ipma,
                               const std::vector<std::tuple<std::uint32_t, std::uint32_t, bool>>& extra) {
  const std::uint8_t version = d[ipma.payload];
  const std::uint32_t flags = static_cast<std::uint32_t>(be(&d[ipma.payload + 1], 3));
  const int id_size = version < 1 ? 2 : 4;
  // Flag bit 0 selects two-byte associations. The top bit of each is the essential mark and the
  // rest is the property index, so essential property 5 is 0x85 in one byte and 0x8005 in two.
  const int index_size = (flags & 1) != 0 ? 2 : 1;
  std::size_t at = ipma.payload + 4;
  const std::uint32_t count = static_cast<std::uint32_t>(be(&d[at], 4));
  at += 4;
  struct Entry {
    std::uint32_t id;
    std::vector<std::uint32_t> raw;  // with the essential bit
  };
  std::vector<Entry> entries;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (at + id_size + 1 > ipma.end) return std::nullopt;
    Entry e{static_cast<std::uint32_t>(be(&d[at], id_size)), {}};
    at += id_size;
    const int n = d[at++];
    for (int k = 0; k < n; ++k, at += index_size) e.raw.push_back(static_cast<std::uint32_t>(be(&d[at], index_size)));
    entries.push_back(std::move(e));
  }
  const std::uint32_t essential_bit = index_size == 2 ? 0x8000u : 0x80u;
  for (const auto& [id, index, essential] : extra) {
    // An index that reaches the essential bit would be read back as a different property. One-byte
    // associations therefore stop at index 127; the box is not converted to the wide form.
    if (index >= essential_bit) return std::nullopt;
    Entry* target = nullptr;
    for (Entry& e : entries) target = e.id == id ? &e : target;
    // emplace_back can move the entries, so target is looked up afresh for each association and
    // never kept across rounds.
    if (target == nullptr) target = &entries.emplace_back(Entry{id, {}});
    target->raw.push_back(index | (essential ? essential_bit : 0));
  }
  // Version and flags are copied unchanged, which keeps id_size and index_size valid for the
  // rewritten entries.
  Bytes payload = slice(d, ipma.payload, ipma.payload + 4);
  put_be(payload, entries.size(), 4);
  for (const Entry& e : entries) {
    put_be(payload, e.id, id_size);
    payload.push_back(static_cast<std::uint8_t>(e.raw.size()));
    for (std::uint32_t r : e.raw) put_be(payload, r, index_size);
  }
  return make_box("ipma", payload);
}

// Adds `delta` to the file offsets of every item stored in the file itself.
bool move_iloc_offsets(Bytes& d, const Box& iloc, std::int64_t delta) {
  const std::uint8_t version = d[iloc.payload];
  std::size_t at = iloc.payload + 4;
  const int offset_size = d[at] >> 4, length_size = d[at] & 15;
  const int base_size = d[at + 1] >> 4, index_size = version >= 1 ? d[at + 1] & 15 : 0;
  at += 2;
  // The item count and the item ids share one width, so count_size serves for both.
  const int count_size = version < 2 ? 2 : 4;
  const std::uint64_t count = be(&d[at], count_size);
  at += count_size;
  for (std::uint64_t i = 0; i < count; ++i) {
    at += count_size;  // item id
    int method = 0;
    if (version >= 1) {
      // Method 0 means offsets from the start of the file. Other methods count from places inside
      // the box structure or other items, so those offsets must stay as they are.
      method = d[at + 1] & 15;
      at += 2;
    }
    at += 2;  // data reference index
    const std::size_t base_at = at;
    at += base_size;
    const std::uint64_t extents = be(&d[at], 2);
    at += 2;
    for (std::uint64_t e = 0; e < extents; ++e) {
      at += index_size;
      // With a base offset, extents are relative to it and only the base moves, once per item.
      // With base 1000, extent 40 and delta 54, the base becomes 1054 and the data is found at
      // 1094; shifting both would give 1148. A negative delta works as well, through unsigned
      // wraparound.
      if (method == 0 && base_size == 0 && offset_size > 0) {
        write_be(&d[at], be(&d[at], offset_size) + delta, offset_size);
      }
      at += offset_size + length_size;
      if (at > iloc.end) return false;
    }
    if (method == 0 && base_size > 0) write_be(&d[base_at], be(&d[base_at], base_size) + delta, base_size);
  }
  return true;
}

struct ImageItems {
  std::uint32_t primary = 0;
  std::uint32_t second = 0;
};

// Takes the primary item from pitm and, as second, the first other visible hvc1 or grid item in
// iinf order. A file without such an item gives nullopt.
std::optional<ImageItems> image_items(const Bytes& d, const Box& pitm, const Box& iinf) {
  ImageItems items;
  items.primary = static_cast<std::uint32_t>(be(&d[pitm.payload + 4], d[pitm.payload] == 0 ? 2 : 4));
  const std::size_t first = iinf.payload + 4 + (d[iinf.payload] == 0 ? 2 : 4);
  const auto infes = boxes(d, first, iinf.end);
  if (!infes) return std::nullopt;
  for (const Box& infe : *infes) {
    const std::uint8_t version = d[infe.payload];
    // Entries before version 2 carry no four-character item type to compare.
    if (version < 2) continue;
    const int id_size = version == 2 ? 2 : 4;
    const auto id = static_cast<std::uint32_t>(be(&d[infe.payload + 4], id_size));
    const std::string type(reinterpret_cast<const char*>(&d[infe.payload + 4 + id_size + 2]), 4);
    const bool hidden = (d[infe.payload + 3] & 1) != 0;  // a grid's tiles
    if ((type == "hvc1" || type == "grid") && !hidden && id != items.primary && items.second == 0) items.second = id;
  }
  if (items.second == 0) return std::nullopt;
  return items;
}

}  // namespace

// Makes the second image an auxiliary image of the primary one and, for a nonzero angle, gives the
// primary an irot. All work goes into new buffers and file is replaced only at the end, so a
// failure leaves it unchanged and the Box positions stay valid throughout.
bool splice_auxiliary_image(Bytes& file, const std::string& aux_type, int irot_angle, std::string* why) {
  const auto top = boxes(file, 0, file.size());
  if (!top) return fail(why, "the file is not a box structure");
  const Box* meta = nullptr;
  for (const Box& b : *top) meta = b.type == "meta" ? &b : meta;
  if (meta == nullptr) return fail(why, "the file has no meta box");
  // meta starts with four bytes of version and flags, and its child boxes follow them.
  const auto children = boxes(file, meta->payload + 4, meta->end);
  if (!children) return fail(why, "the meta box is malformed");
  const Box *pitm = nullptr, *iinf = nullptr, *iprp = nullptr, *iref = nullptr, *iloc = nullptr;
  for (const Box& b : *children) {
    if (b.type == "pitm") pitm = &b;
    if (b.type == "iinf") iinf = &b;
    if (b.type == "iprp") iprp = &b;
    if (b.type == "iref") iref = &b;
    if (b.type == "iloc") iloc = &b;
  }
  if (!pitm || !iinf || !iprp || !iloc) return fail(why, "the meta box lacks pitm, iinf, iprp or iloc");
  const auto items = image_items(file, *pitm, *iinf);
  if (!items) return fail(why, "the file does not hold two images");
  const auto props = boxes(file, iprp->payload, iprp->end);
  if (!props || props->size() < 2 || (*props)[0].type != "ipco" || (*props)[1].type != "ipma") {
    return fail(why, "the iprp box is not ipco then ipma");
  }
  const Box& ipco = (*props)[0];
  const auto ipco_children = boxes(file, ipco.payload, ipco.end);
  if (!ipco_children) return fail(why, "the ipco box is malformed");

  // New properties at the end of ipco: auxC (and irot).
  Bytes ipco_payload = slice(file, ipco.payload, ipco.end);
  Bytes auxc = {0, 0, 0, 0};
  auxc.insert(auxc.end(), aux_type.begin(), aux_type.end());
  auxc.push_back(0);
  const Bytes auxc_box = make_box("auxC", auxc);
  ipco_payload.insert(ipco_payload.end(), auxc_box.begin(), auxc_box.end());
  // Property indices count from 1 in ipco order. With four properties present, auxC becomes 5 and
  // irot 6, so the order of appending must match these numbers.
  std::vector<std::tuple<std::uint32_t, std::uint32_t, bool>> associations = {
      {items->second, static_cast<std::uint32_t>(ipco_children->size() + 1), false}};
  if (irot_angle != 0) {
    const Bytes irot_box = make_box("irot", {static_cast<std::uint8_t>(irot_angle & 3)});
    ipco_payload.insert(ipco_payload.end(), irot_box.begin(), irot_box.end());
    associations.emplace_back(items->primary, static_cast<std::uint32_t>(ipco_children->size() + 2), true);
  }
  const auto ipma = grow_ipma(file, (*props)[1], associations);
  if (!ipma) return fail(why, "the ipma box cannot take the new properties");
  Bytes iprp_payload = make_box("ipco", ipco_payload);
  iprp_payload.insert(iprp_payload.end(), ipma->begin(), ipma->end());
  for (std::size_t i = 2; i < props->size(); ++i) {
    iprp_payload.insert(iprp_payload.end(), file.begin() + (*props)[i].start, file.begin() + (*props)[i].end);
  }

  // The auxl reference from the depth image to the photo.
  Bytes auxl;
  // The new reference must use the id width of the iref it joins; a newly made iref has version 0
  // and takes two-byte ids.
  const bool wide_ids = iref != nullptr && file[iref->payload] != 0;
  const int id_size = wide_ids ? 4 : 2;
  put_be(auxl, items->second, id_size);
  put_be(auxl, 1, 2);
  put_be(auxl, items->primary, id_size);
  const Bytes auxl_box = make_box("auxl", auxl);
  Bytes iref_payload = iref != nullptr ? slice(file, iref->payload, iref->end) : Bytes{0, 0, 0, 0};
  iref_payload.insert(iref_payload.end(), auxl_box.begin(), auxl_box.end());

  Bytes meta_payload = slice(file, meta->payload, meta->payload + 4);
  std::size_t iloc_at = 0;
  for (const Box& b : *children) {
    // Noted before the iloc copy is appended: the start of meta, its 8-byte header, and the
    // payload so far, including any iref inserted earlier.
    if (b.type == "iloc") iloc_at = meta->start + 8 + meta_payload.size();
    Bytes piece;
    if (b.type == "iprp") {
      piece = make_box("iprp", iprp_payload);
    } else if (b.type == "iref") {
      piece = make_box("iref", iref_payload);
    } else {
      piece = slice(file, b.start, b.end);
    }
    meta_payload.insert(meta_payload.end(), piece.begin(), piece.end());
    if (b.type == "iinf" && iref == nullptr) {
      const Bytes fresh = make_box("iref", iref_payload);
      meta_payload.insert(meta_payload.end(), fresh.begin(), fresh.end());
    }
  }
  const Bytes new_meta = make_box("meta", meta_payload);
  // Example: a four-character aux_type adds a 17-byte auxC, irot adds 9, two one-byte associations
  // on existing entries add 2, auxl adds 14 and a new iref header 12, so delta is 54. Item data
  // behind meta moves by exactly that much.
  const std::int64_t delta = static_cast<std::int64_t>(new_meta.size()) - static_cast<std::int64_t>(meta->end - meta->start);
  Bytes out = slice(file, 0, meta->start);
  out.insert(out.end(), new_meta.begin(), new_meta.end());
  out.insert(out.end(), file.begin() + meta->end, file.end());
  const std::size_t iloc_size = iloc->end - iloc->start;
  const Box moved{"iloc", iloc_at, iloc_at + 8, iloc_at + iloc_size};
  // Checks the computed position before offsets are overwritten in place there.
  if (std::memcmp(&out[moved.start + 4], "iloc", 4) != 0) return fail(why, "lost the iloc box");
  if (!move_iloc_offsets(out, moved, delta)) return fail(why, "the iloc box is malformed");
  file = std::move(out);
  return true;
}

// Runs the tools in order, each step reading the previous one's output. The intermediate pictures
// are written next to path, named after its stem, and are not removed here.
bool make_depth_heic(const std::filesystem::path& path, const DepthHeicOptions& o, std::string* why) {
  const std::filesystem::path folder = path.parent_path();
  const std::string stem = path.stem().string();
  const auto photo_png = folder / (stem + "-photo.png");
  const auto photo_jpg = folder / (stem + "-photo.jpg");
  const auto depth_pgm = folder / (stem + "-depth.pgm");
  const auto depth_png = folder / (stem + "-depth.png");
  const auto pair = folder / (stem + "-pair.heic");
  const std::string size = std::to_string(o.photo_width) + "x" + std::to_string(o.photo_height);
  if (!run_program({"convert", "-size", size, "gradient:red-blue", "-fill", "yellow", "-draw",
                    "rectangle 0,0 7,3", photo_png.string()}) ||
      !run_program({"convert", photo_png.string(), "-quality", "95", photo_jpg.string()})) {
    return fail(why, "ImageMagick's convert did not make the photo");
  }
  if (!run_program({"exiftool", "-q", "-overwrite_original", "-n",
                    "-Orientation=" + std::to_string(o.exif_orientation), photo_jpg.string()})) {
    return fail(why, "exiftool did not set the orientation");
  }
  {
    // The enclosing block closes the stream, so the whole picture is on disk before convert reads
    // it.
    std::ofstream pgm(depth_pgm, std::ios::binary);
    pgm << "P5\n" << o.depth_width << " " << o.depth_height << "\n255\n";
    for (int y = 0; y < o.depth_height; ++y)
      for (int x = 0; x < o.depth_width; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * o.depth_width + x;
        // Levels are taken row by row; pixels past the end of the list get a ramp from 255 at the
        // left to 0 at the right. At width 5, x = 1 gives 255 - 63 = 192. The max avoids dividing
        // by zero at width 1.
        const int level = i < o.depth_levels.size() ? o.depth_levels[i] : 255 - 255 * x / std::max(1, o.depth_width - 1);
        pgm.put(static_cast<char>(level));
      }
  }
  if (!run_program({"convert", depth_pgm.string(), depth_png.string()})) {
    return fail(why, "ImageMagick's convert did not make the depth picture");
  }
  if (!run_program({"heif-enc", "-L", "-o", pair.string(), photo_jpg.string(), depth_png.string()})) {
    return fail(why, "heif-enc did not store the two pictures");
  }
  std::ifstream in(pair, std::ios::binary);
  Bytes file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // EXIF 6 shows the stored picture turned clockwise: irot 3 quarter turns anticlockwise.
  const int irot = o.exif_orientation == 3 ? 2 : o.exif_orientation == 6 ? 3 : o.exif_orientation == 8 ? 1 : 0;
  if (!splice_auxiliary_image(file, o.aux_type, irot, why)) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  return static_cast<bool>(out) || fail(why, "the spliced file could not be written");
}

}  // namespace korvi::testing
