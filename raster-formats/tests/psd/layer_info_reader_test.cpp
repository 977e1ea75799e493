// Reading the layer and mask information into a layer tree: what other
// writers put in records, group frames, channel decoding, ids, and what
// Korvi's own writer gives back.

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>

#include "raster-engine/compositor/layer_blend.h"
#include "raster-engine/document/group_layer.h"
#include "raster-formats/compression/packbits.h"
#include "raster-formats/psd/layer_info_reader.h"
#include "raster-formats/psd/layer_info_writer.h"
#include "raster-formats/tests/allocation_meter.h"

namespace {

using photodoc::DivuzDocument;
using photodoc::GroupLayer;
using photodoc::IRect;
using photodoc::Layer;
using photodoc::Mode;
using photodoc::PixelLayer;
using photodoc::Plane8;
using phototiff::Bytes;

// One record as another program might write it.
struct Spec {
  // The four numbers are top, left, bottom, right, so {1, 2, 5, 9} is 4 rows by 7 columns.
  IRect rect;
  // Order matters: make writes ids and lengths in this order in the record, and the data in the
  // same order after the last record. Each entry starts with its two-byte compression code.
  std::vector<std::pair<std::int16_t, Bytes>> channels;  // id, encoded data
  std::string key = "norm";
  std::uint8_t flags = 8;
  std::string pascal = "L";
  // Payloads without padding; make adds the signature, key, length and the pad byte for an odd
  // size.
  std::vector<std::pair<std::string, Bytes>> blocks;
  Bytes mask;  // the mask data after its length
};

// Writes records in either byte order (signatures and keys reversed in
// little-endian content).
class InfoMaker {
 public:
  explicit InfoMaker(bool big) : big_(big) {}

  // Keeps just the low 16 bits, so a negative id or count can be passed through a uint16 cast: -1
  // becomes 0xFFFF.
  void u16(Bytes& o, std::uint32_t v) const {
    if (big_) {
      o.push_back(static_cast<std::uint8_t>(v >> 8)), o.push_back(static_cast<std::uint8_t>(v));
    } else {
      o.push_back(static_cast<std::uint8_t>(v)), o.push_back(static_cast<std::uint8_t>(v >> 8));
    }
  }
  // Both the halves and the bytes inside them swap: 0x01020304 is written 01 02 03 04 in
  // big-endian content and 04 03 02 01 in little-endian.
  void u32(Bytes& o, std::uint32_t v) const {
    if (big_) {
      u16(o, v >> 16), u16(o, v & 0xFFFF);
    } else {
      u16(o, v & 0xFFFF), u16(o, v >> 16);
    }
  }
  // Needs four characters, so short keys carry their spaces, as in "mul ". Little-endian content
  // gets them backwards: "8BIM" is stored as "MIB8".
  void code(Bytes& o, const std::string& four) const {
    for (int i = 0; i < 4; ++i) o.push_back(static_cast<std::uint8_t>(four[static_cast<std::size_t>(big_ ? i : 3 - i)]));
  }
  // A raw channel of rows x cols bytes of `value`.
  Bytes raw(int rows, int cols, std::uint8_t value) const {
    Bytes o;
    u16(o, 0);
    o.insert(o.end(), static_cast<std::size_t>(rows * cols), value);
    return o;
  }
  // A PackBits channel with the given rows.
  Bytes rle(const std::vector<Bytes>& rows) const {
    Bytes o, data;
    u16(o, 1);
    for (const Bytes& row : rows) {
      Bytes packed;
      phototiff::packbits_encode(row.data(), row.size(), packed);
      u16(o, static_cast<std::uint32_t>(packed.size()));
      data.insert(data.end(), packed.begin(), packed.end());
    }
    o.insert(o.end(), data.begin(), data.end());
    return o;
  }

  // A ZIP channel of 8- or 16-bit samples (in this maker's byte order),
  // with or without prediction.
  Bytes zip(int rows, int cols, int bits, bool predicted, const std::function<int(int, int)>& sample) const {
    Bytes plain;
    for (int y = 0; y < rows; ++y) {
      // Prediction restarts on every row, so the first sample of a row is stored whole.
      int previous = 0;
      for (int x = 0; x < cols; ++x) {
        const int v = sample(x, y);
        // A difference is kept modulo the sample size. In 16 bits, 65000 followed by 3563 gives
        // -61437, which is stored as 4099; adding it back modulo 65536 returns 3563.
        const int stored = predicted ? (v - previous) & (bits == 16 ? 0xFFFF : 0xFF) : v;
        previous = v;
        if (bits == 16) {
          u16(plain, static_cast<std::uint32_t>(stored));
        } else {
          plain.push_back(static_cast<std::uint8_t>(stored));
        }
      }
    }
    // compress takes the buffer's capacity in size and replaces it with the length used, so the
    // buffer is made for the worst case and trimmed afterwards.
    uLongf size = compressBound(plain.size());
    Bytes packed(size);
    compress(packed.data(), &size, plain.data(), plain.size());
    packed.resize(size);
    Bytes o;
    u16(o, predicted ? 3 : 2);
    o.insert(o.end(), packed.begin(), packed.end());
    return o;
  }

  Bytes make(const std::vector<Spec>& specs, std::int16_t count_sign = 1) const {
    Bytes o;
    // With a sign of -1, six records are counted as -6, stored as 0xFFFA. The records themselves
    // don't change, and the nesting test expects the reader to take the magnitude.
    u16(o, static_cast<std::uint16_t>(count_sign * static_cast<std::int16_t>(specs.size())));
    for (const Spec& s : specs) {
      for (std::int32_t v : {s.rect.top, s.rect.left, s.rect.bottom, s.rect.right}) u32(o, static_cast<std::uint32_t>(v));
      u16(o, static_cast<std::uint32_t>(s.channels.size()));
      for (const auto& [id, data] : s.channels) {
        u16(o, static_cast<std::uint16_t>(id));
        // The length covers the two-byte compression code as well as the data after it.
        u32(o, static_cast<std::uint32_t>(data.size()));
      }
      code(o, "8BIM");
      code(o, s.key);
      // Opacity, clipping, flags and a filler byte, in the order in which a record holds them.
      o.push_back(255), o.push_back(0), o.push_back(s.flags), o.push_back(0);
      // Built apart from the record because its total length has to be written in front of it.
      Bytes extra;
      u32(extra, static_cast<std::uint32_t>(s.mask.size()));
      extra.insert(extra.end(), s.mask.begin(), s.mask.end());
      // A zero length stands for the blending ranges, which these records leave out.
      u32(extra, 0);
      // The length byte and the name together are padded to a multiple of four: "L" takes 2 bytes
      // and gets 2 zeros, "</Layer group>" takes 15 and gets 1.
      extra.push_back(static_cast<std::uint8_t>(s.pascal.size()));
      extra.insert(extra.end(), s.pascal.begin(), s.pascal.end());
      while ((1 + s.pascal.size() + (extra.size() - (s.mask.size() + 8) - 1 - s.pascal.size())) % 4 != 0) extra.push_back(0);
      for (const auto& [key, data] : s.blocks) {
        code(extra, "8BIM");
        code(extra, key);
        u32(extra, static_cast<std::uint32_t>(data.size()));
        extra.insert(extra.end(), data.begin(), data.end());
        // The pad byte is not counted in the block's own length, but it does count in the length
        // of the extra data.
        if (data.size() & 1) extra.push_back(0);
      }
      u32(o, static_cast<std::uint32_t>(extra.size()));
      o.insert(o.end(), extra.begin(), extra.end());
    }
    // Channel data starts after the last record, not after its own, so the reader has to keep the
    // lengths from all records before it can find a plane.
    for (const Spec& s : specs) {
      for (const auto& channel : s.channels) o.insert(o.end(), channel.second.begin(), channel.second.end());
    }
    return o;
  }

  // The payload is 4 bytes with the type alone, or 12 with a signature and blend key. Here 3 marks
  // a divider, 2 a collapsed group and 1 an expanded one.
  Bytes section(std::uint32_t type, const std::string& key = "") const {
    Bytes o;
    u32(o, type);
    if (!key.empty()) code(o, "8BIM"), code(o, key);
    return o;
  }
  // Serves as the whole payload of lyid, and as the count that opens a luni name.
  Bytes number(std::uint32_t v) const {
    Bytes o;
    u32(o, v);
    return o;
  }

 private:
  bool big_;
};

// Takes rows before columns. The size must be set before reading, since the reader refuses a
// document of size zero.
std::unique_ptr<DivuzDocument> canvas(Mode mode = Mode::RGB, std::int32_t rows = 2, std::int32_t cols = 3) {
  auto doc = std::make_unique<DivuzDocument>();
  doc->mode = mode;
  doc->height = rows;
  doc->width = cols;
  return doc;
}

// Folds the result and the message into one string, so a single comparison checks both that a read
// failed and why.
std::string read(DivuzDocument& doc, const Bytes& info, bool big = true, int depth = 8,
                 phototiff::LayrCrossRef* cross = nullptr) {
  std::string error;
  return phototiff::read_layer_info(info.data(), info.size(), doc, &error, cross, big, depth, false) ? "ok" : error;
}

// With alpha, index 0 of the channels is id -1 and index 1 is id 0; without alpha, index 0 is id
// 0. Tests that replace a channel by index depend on this order.
Spec pixels(const InfoMaker& m, const IRect& rect, std::uint8_t value, bool with_alpha = true) {
  Spec s;
  s.rect = rect;
  if (with_alpha) s.channels.push_back({-1, m.raw(rect.height(), rect.width(), 255)});
  for (std::int16_t c = 0; c < 3; ++c) s.channels.push_back({c, m.raw(rect.height(), rect.width(), value)});
  return s;
}

// Lists one level; the children of a group need a call of their own.
std::vector<std::string> names(const photodoc::LayerList& list) {
  std::vector<std::string> out;
  for (const auto& l : list) out.push_back(l->name);
  return out;
}

TEST(LayerInfoReader, counts_and_records_outside_the_limits_are_refused) {
  const InfoMaker m(true);
  struct Case {
    const char* name;
    Bytes info;
    const char* verdict;
  };
  Spec many = pixels(m, {0, 0, 1, 1}, 1);
  // Each of the 65 channels is just a raw compression code, which keeps their lengths consistent
  // and leaves the count as the reason for refusal.
  many.channels.assign(65, {0, Bytes{0, 0}});
  Bytes count8001;
  // Nothing follows the count, so this verdict shows that the limit is checked before any record
  // is read.
  m.u16(count8001, 8001);
  Bytes no_layers;
  m.u16(no_layers, 0);
  Spec bad_signature = pixels(m, {0, 0, 1, 1}, 1);
  Bytes bad = m.make({bad_signature});
  // The offset skips the count (2), the rectangle (16), the channel count (2) and four channel
  // entries of 6 bytes, and so lands at 44, the first letter of "8BIM".
  bad[2 + 16 + 2 + 4 * 6] = 'X';
  Bytes cut = m.make({pixels(m, {0, 0, 1, 1}, 1)});
  // The fixed part of the record ends at 44 + 4 + 4 + 4 + 4 = 60, just after the length of the
  // extra data. The record then promises 12 bytes of which none are there.
  cut.resize(60);
  const Case cases[] = {
      {"65 channels", m.make({many}), "corrupt layer record"},
      {"8001 records", count8001, "layer info block declares an implausible layer count"},
      {"no records", no_layers, "layer info block declares no layers"},
      {"one byte", Bytes{1}, "layer info block is empty"},
      {"bad blend signature", bad, "layer record: missing 8BIM blend signature"},
      {"extra data past the end", cut, "layer record: extra data truncated"},
  };
  for (const Case& c : cases) {
    auto doc = canvas();
    EXPECT_EQ(read(*doc, c.info), c.verdict) << c.name;
    EXPECT_TRUE(doc->layers.roots.empty()) << c.name << ": a refusal leaves the document alone";
  }
  // The bytes are good in this case and the next, so just the document can cause the refusal.
  auto indexed = canvas(Mode::Indexed);
  EXPECT_EQ(read(*indexed, m.make({pixels(m, {0, 0, 1, 1}, 1)})), "Indexed documents carry no layer info");
  auto sizeless = canvas(Mode::RGB, 0, 0);
  EXPECT_EQ(read(*sizeless, m.make({pixels(m, {0, 0, 1, 1}, 1)})), "document size must be set before reading layers");
}

// Records run from the bottom layer up: a divider opens a group, its layers follow, and the
// group's own record closes it and names it.
TEST(LayerInfoReader, dividers_and_group_records_rebuild_the_nesting) {
  for (bool big : {true, false}) {
    const InfoMaker m(big);
    Spec x = pixels(m, {0, 0, 2, 3}, 1), b = pixels(m, {0, 0, 1, 1}, 2), c = pixels(m, {0, 0, 1, 1}, 3);
    Spec y = pixels(m, {0, 0, 1, 1}, 4);
    x.pascal = "X", b.pascal = "B", c.pascal = "C", y.pascal = "Y";
    Spec divider;
    divider.pascal = "</Layer group>";
    divider.blocks = {{"lsct", m.section(3)}};
    Spec group;
    group.pascal = "A";
    group.key = "norm";
    // The record key says "norm" and the section block says "pass"; they differ on purpose to show
    // which one the reader follows.
    group.blocks = {{"lsct", m.section(2, "pass")}};
    auto doc = canvas();
    phototiff::LayrCrossRef cross;
    ASSERT_EQ(read(*doc, m.make({x, divider, b, c, group, y}, -1), big, 8, &cross), "ok") << big;
    EXPECT_EQ(names(doc->layers.roots), (std::vector<std::string>{"X", "A", "Y"}));
    auto& a = static_cast<GroupLayer&>(*doc->layers.roots[1]);
    ASSERT_TRUE(a.is_group());
    EXPECT_EQ(names(a.children), (std::vector<std::string>{"B", "C"}));
    EXPECT_TRUE(a.passThrough) << "the lsct key wins over the record key";
    EXPECT_FALSE(a.groupOpen);
    // The cross reference holds one id per record, in record order. The divider makes no layer, so
    // its entry is 0, and the group's id sits at index 4, where its record is.
    ASSERT_EQ(cross.ids.size(), 6u);
    EXPECT_EQ(cross.ids[1], 0u);
    EXPECT_EQ(cross.ids[4], a.id);
    // The last root, Y, becomes the active layer.
    EXPECT_EQ(doc->active_layer, doc->layers.roots[2]->id);
  }
  // A divider without its group record: its layers join the level above; a
  // group record without a divider is an empty group.
  const InfoMaker m(true);
  Spec x = pixels(m, {0, 0, 1, 1}, 1), b = pixels(m, {0, 0, 1, 1}, 2), g;
  x.pascal = "X", b.pascal = "B", g.pascal = "G";
  Spec divider;
  // This divider keeps the ordinary name "L", so it is section type 3 that marks it, not the name.
  divider.blocks = {{"lsct", m.section(3)}};
  // The section block is accepted under the key lsdk as well as lsct.
  g.blocks = {{"lsdk", m.section(1)}};
  auto doc = canvas();
  // G comes before any divider, so it closes nothing and stays empty. The divider after X is never
  // closed, and B falls back to the root level.
  ASSERT_EQ(read(*doc, m.make({g, x, divider, b})), "ok");
  EXPECT_EQ(names(doc->layers.roots), (std::vector<std::string>{"G", "X", "B"}));
  EXPECT_TRUE(static_cast<GroupLayer&>(*doc->layers.roots[0]).children.empty());
}

TEST(LayerInfoReader, the_background_empty_layers_names_keys_and_ids_follow_the_records) {
  const InfoMaker m(true);
  // First record, no transparency channel and the full 2 by 3 canvas: this one becomes the
  // Background. The second record has the same shape and differs in its place.
  Spec bg = pixels(m, {0, 0, 2, 3}, 9, false);
  // 0x8E is é in Mac Roman; the layer name has to come out as UTF-8, C3 A9.
  bg.pascal = "Caf\x8E";
  Spec second = pixels(m, {0, 0, 2, 3}, 9, false);
  second.key = "pass";
  second.blocks = {{"lyid", m.number(7)}, {"luni", [&] {
                      // A count of two UTF-16 units, then É and x. This must replace the Pascal
                      // name "L".
                      Bytes o = m.number(2);
                      m.u16(o, 0x00C9), m.u16(o, 'x');
                      return o;
                    }()}};
  Spec empty;
  empty.pascal = "";
  // Repeats the id of the record before it. The first user keeps 7, and the later one gets a new
  // id above it.
  empty.blocks = {{"lyid", m.number(7)}};
  Spec multiply = pixels(m, {0, 0, 1, 1}, 1);
  multiply.key = "mul ";
  // Bit 2 hides the layer, as the visibility check at the end shows.
  multiply.flags = 8 | 2;
  auto doc = canvas();
  ASSERT_EQ(read(*doc, m.make({bg, second, empty, multiply})), "ok");
  const auto& roots = doc->layers.roots;
  auto& first = static_cast<PixelLayer&>(*roots[0]);
  EXPECT_TRUE(first.background);
  EXPECT_FALSE(first.alpha);
  EXPECT_EQ(first.name, "Caf\xC3\xA9");
  auto& two = static_cast<PixelLayer&>(*roots[1]);
  EXPECT_FALSE(two.background) << "only the first record can be the Background";
  EXPECT_EQ(two.name, "\xC3\x89x") << "the Unicode name wins";
  EXPECT_EQ(static_cast<int>(two.blend), photodoc::kBlendNormal) << "pass on a pixel layer";
  EXPECT_EQ(two.id, 7u);
  auto& three = static_cast<PixelLayer&>(*roots[2]);
  EXPECT_EQ(three.name, "Layer");
  EXPECT_EQ(three.bounds, (IRect{0, 0, 1, 1}));
  // Must hold before the next line reads through the alpha plane.
  ASSERT_TRUE(three.alpha);
  EXPECT_EQ(three.alpha->row(0)[0], 0) << "an empty record is one clear pixel";
  EXPECT_NE(three.id, 7u) << "a repeated lyid gets a fresh id";
  EXPECT_GT(three.id, 7u) << "fresh ids start above every kept one";
  EXPECT_EQ(static_cast<int>(roots[3]->blend), photodoc::kBlendMultiply);
  EXPECT_FALSE(roots[3]->visible);
  std::string why;
  EXPECT_TRUE(doc->validate(&why)) << why;
}

TEST(LayerInfoReader, channels_decode_leniently_and_damaged_ones_are_refused) {
  const InfoMaker m(true);
  // A PackBits row whose count claims more than the channel holds: what is
  // there is decoded and the rest of the row is zero.
  Spec short_row;
  short_row.rect = {0, 0, 1, 3};
  Bytes channel;
  m.u16(channel, 1);
  m.u16(channel, 40);  // the row claims 40 bytes
  // In PackBits a header byte n from 0 to 127 means n + 1 literal bytes, so 1 brings 5 and 6. The
  // row then reads 5, 6, 0.
  channel.insert(channel.end(), {1, 5, 6});  // a literal of two: 5 6
  short_row.channels = {{0, channel}, {1, m.raw(1, 3, 1)}, {2, m.raw(1, 3, 2)}};
  auto doc = canvas();
  ASSERT_EQ(read(*doc, m.make({short_row})), "ok");
  const auto& layer = static_cast<PixelLayer&>(*doc->layers.roots[0]);
  EXPECT_EQ(layer.planes[0].row(0)[0], 5);
  EXPECT_EQ(layer.planes[0].row(0)[2], 0);

  Spec zip = pixels(m, {0, 0, 1, 1}, 1);
  // Index 1 is colour channel 0. The code 2 announces ZIP, but the two bytes after it don't form a
  // stream.
  zip.channels[1].second = Bytes{0, 2, 9, 9};
  auto zipped = canvas();
  EXPECT_EQ(read(*zipped, m.make({zip})), "channel image data corrupt in layer 'L'") << "not a zlib stream";
  // The channels keep their data and lengths, including the bad stream; with no pixels to fill,
  // the reader must step over them.
  zip.rect = {};
  auto empty_zip = canvas();
  EXPECT_EQ(read(*empty_zip, m.make({zip})), "ok") << "skipped in an empty record";

  Spec damaged = pixels(m, {0, 0, 2, 2}, 1);
  damaged.pascal = "Damaged";
  // 7 is not one of the compression codes 0 to 3 that the reader is shown to decode.
  damaged.channels[2].second = Bytes{0, 7, 1, 1};
  auto bad = canvas();
  EXPECT_EQ(read(*bad, m.make({damaged})), "channel image data corrupt in layer 'Damaged'");

  // A row table longer than its channel is refused before the plane is made.
  Spec tall = pixels(m, {0, 0, 30000, 30}, 1);
  // PackBits with room for a single row count, where 30000 rows need 60000 bytes of counts.
  tall.channels[1].second = Bytes{0, 1, 0, 0};
  auto huge = canvas();
  const std::string verdict = read(*huge, m.make({tall}));
  EXPECT_NE(verdict, "ok");
}

TEST(LayerInfoReader, zip_channels_decode_with_and_without_prediction_at_both_depths_and_byte_orders) {
  // Both generators give every channel its own offset, so swapped planes would show. They also
  // wrap round, which makes some of the predicted differences negative.
  const auto colour = [](int c) { return [c](int x, int y) { return (x * 37 + y * 11 + c * 50) % 256; }; };
  const auto wide = [](int c) { return [c](int x, int y) { return (x * 4099 + y * 257 + c * 9000 + 65000) % 65536; }; };
  for (bool big : {true, false}) {
    const InfoMaker m(big);
    for (int bits : {8, 16}) {
      for (bool predicted : {false, true}) {
        const std::string label = std::string(big ? "big" : "little") + "-endian " + std::to_string(bits) + "-bit" +
                                  (predicted ? " with prediction" : "");
        // Away from the origin and not square, so mixing up rows and columns or skipping the
        // offset would show.
        const IRect rect{1, 2, 5, 9};
        Spec s;
        s.rect = rect;
        // The largest value is 6 * 30 = 180. It fits either depth and is written unscaled, so both
        // depths expect the same 180 in the last column.
        s.channels.push_back({-1, m.zip(4, 7, bits, predicted, [](int x, int) { return x * 30; })});
        for (std::int16_t c = 0; c < 3; ++c) {
          // The two lambdas have different types; wrapping one in std::function gives the
          // conditional a common type.
          const std::function<int(int, int)> sample = bits == 16 ? std::function<int(int, int)>(wide(c)) : colour(c);
          s.channels.push_back({c, m.zip(4, 7, bits, predicted, sample)});
        }
        auto doc = canvas(Mode::RGB, 6, 10);
        ASSERT_EQ(read(*doc, m.make({s}), big, bits), "ok") << label;
        const auto& layer = static_cast<PixelLayer&>(*doc->layers.roots[0]);
        for (int c = 0; c < 3; ++c) {
          for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 7; ++x) {
              // 16-bit samples are compared in the deep planes, 8-bit ones in the ordinary planes.
              if (bits == 16) {
                ASSERT_EQ(layer.deep_planes[static_cast<std::size_t>(c)].row(y)[x], wide(c)(x, y)) << label;
              } else {
                ASSERT_EQ(layer.planes[static_cast<std::size_t>(c)].row(y)[x], colour(c)(x, y)) << label;
              }
            }
          }
        }
        if (bits == 8) {
          ASSERT_TRUE(layer.alpha);
          EXPECT_EQ(layer.alpha->row(3)[6], 180) << label;
        } else {
          ASSERT_TRUE(layer.deep_alpha);
          EXPECT_EQ(layer.deep_alpha->row(3)[6], 180) << label;
        }
      }
    }
  }
  // A stream that ends before the rows do is damaged.
  const InfoMaker m(true);
  Spec cut = pixels(m, {0, 0, 3, 3}, 1);
  cut.pascal = "Cut";
  // A complete zlib stream, but it unpacks to 2 rows of 3 bytes where the layer needs 9. The
  // refusal must come from the length and not from a zlib error.
  cut.channels[1].second = m.zip(2, 3, 8, true, [](int x, int) { return x; });
  auto doc = canvas();
  EXPECT_EQ(read(*doc, m.make({cut})), "channel image data corrupt in layer 'Cut'");
}

TEST(LayerInfoReader, layers_the_data_cannot_hold_are_refused_before_anything_is_allocated) {
  const InfoMaker m(true);
  Spec s;
  // 900 million pixels, backed by three channels of two bytes each.
  s.rect = {0, 0, 30000, 30000};
  s.channels = {{0, Bytes{0, 1}}, {1, Bytes{0, 1}}, {2, Bytes{0, 1}}};
  auto doc = canvas();
  EXPECT_NE(read(*doc, m.make({s})).find("more pixels than"), std::string::npos);
  // Just 80000 pixels, so it is the side length that is refused here, not the area.
  s.rect = {0, 0, 2, 40000};
  EXPECT_EQ(read(*doc, m.make({s})), "layer wider than a plane allows");
  s.rect = {0, 0, 40000, 2};
  EXPECT_EQ(read(*doc, m.make({s})), "layer taller than a plane allows");

  // Within the pixel count a file may declare, each channel must still be
  // able to hold its rows: PackBits rows take at least their shortest
  // encoding, deflate gives at most 1032 bytes a byte, and a layer without
  // any channel data has nothing to show for its bounds.
  const IRect big{0, 0, 3000, 2000};
  // The code and 3000 two-byte counts without any row data: 2 + 6000 = 6002 bytes, the number in
  // the verdicts.
  const auto rle_rows = [&](std::uint32_t count) {
    Bytes o;
    m.u16(o, 1);
    for (int y = 0; y < big.height(); ++y) m.u16(o, count);
    return o;
  };
  const auto layer = [&](const Bytes& channel, std::uint32_t section = 0) {
    Spec l;
    l.rect = big;
    l.pascal = "Big";
    for (std::int16_t c = -1; c < 3; ++c) l.channels.push_back({c, channel});
    if (section != 0) l.blocks = {{"lsct", m.section(section)}};
    return l;
  };
  Bytes one_byte_rows = rle_rows(1);
  // One byte for each row brings the channel to 9002 bytes. A row of 2000 samples needs at least
  // 16 runs of 2 bytes, 32 in all, so a count of 1 cannot be true.
  one_byte_rows.insert(one_byte_rows.end(), static_cast<std::size_t>(big.height()), 0);
  struct Case {
    const char* name;
    Spec spec;
    const char* verdict;
  };
  // The rows of 60 bytes pass the 32-byte minimum but would need 180000 bytes that are not there.
  // The ZIP stream could give at most 8 * 1032 = 8256 of 6000000 samples. Section type 7 does not
  // excuse a layer from the check on its bounds.
  const Case cases[] = {
      {"PackBits rows of 0 bytes", layer(rle_rows(0)),
       "channel image data of layer 'Big' declares more pixels than its 6002 bytes can hold"},
      {"PackBits rows of 1 byte", layer(one_byte_rows),
       "channel image data of layer 'Big' declares more pixels than its 9002 bytes can hold"},
      {"rows claiming bytes that are not there", layer(rle_rows(60)),
       "channel image data of layer 'Big' declares more pixels than its 6002 bytes can hold"},
      {"a ZIP stream of 8 bytes", layer(Bytes{0, 2, 0x78, 0x9C, 3, 0, 0, 0, 0, 1}),
       "channel image data of layer 'Big' declares more pixels than its 10 bytes can hold"},
      {"no channel data", layer(Bytes{}), "layer 'Big' stores no pixels for its bounds"},
      {"no channel data in an unknown section kind", layer(Bytes{}, 7), "layer 'Big' stores no pixels for its bounds"},
  };
  for (const Case& c : cases) {
    auto fresh = canvas(Mode::RGB, 3000, 2000);
    // Counts while the records are built and read. One plane would take 6000000 bytes, far above
    // the limit of 1 MiB, so allocating even one before the refusal fails the test.
    fixtures::AllocationMeter meter;
    EXPECT_EQ(read(*fresh, m.make({c.spec})), c.verdict) << c.name;
    if (fixtures::AllocationMeter::available()) EXPECT_LT(meter.peak_bytes(), std::size_t(1) << 20) << c.name;
  }
}

TEST(LayerInfoReader, what_korvi_writes_reads_back_with_every_property) {
  for (int depth : {8, 16}) {
    auto doc = canvas(Mode::RGB, 6, 7);
    std::uint64_t top = 0;
    // One layer for each blend mode below pass-through, which is left to the group.
    for (int mode = 0; mode < photodoc::kBlendPassThrough; ++mode) {
      auto l = std::make_unique<PixelLayer>();
      l->name = "mode " + std::to_string(mode);
      ASSERT_TRUE(l->allocate_planes({1, 2, 4, 6}, 3, true, static_cast<std::uint8_t>(mode * 9), 180));
      l->planes[1].row(2)[3] = 77;
      if (depth == 16) {
        ASSERT_TRUE(l->promote_to_deep());
      }
      l->blend = photodoc::LayerBlend(mode);
      // Opacity and fill start from different bases, so exchanging them would show.
      l->opacity = static_cast<std::uint8_t>(100 + mode);
      // The three flags repeat at different rates, so they don't move together: mode 1 is clipped,
      // mode 3 clipped and locked, mode 4 hidden.
      l->clipToBelow = mode % 2 == 1;
      l->locked = mode % 3 == 0;
      l->visible = mode % 4 != 0;
      l->fill = static_cast<std::uint8_t>(200 + mode);
      if (mode == 5) l->labelColor = 0x70CC5C;
      if (mode == 6) {
        l->blend_if.channel = 2;
        l->blend_if.ranges = {10, 20, 200, 250, 0, 5, 240, 255};
      }
      if (mode == 7) {
        photodoc::LayerMask mask;
        mask.plane = Plane8::allocate(2, 2, 60);
        // The mask lies wholly outside the layer, which starts at column 2, so its bounds must be
        // stored on their own and not cut to the layer's.
        mask.bounds = {0, 0, 2, 2};
        mask.default_value = 255;
        mask.enabled = false;
        l->mask = std::move(mask);
      }
      top = doc->layers.insert(std::move(l), 0, -1);
    }
    auto group = std::make_unique<GroupLayer>();
    group->name = "Grüppe";
    group->passThrough = true;
    group->groupOpen = false;
    // Inserted before its child because the returned id is the parent for the next insert. Parent
    // 0 is the root level and index -1 appends.
    const std::uint64_t gid = doc->layers.insert(std::move(group), 0, -1);
    auto inside = std::make_unique<PixelLayer>();
    inside->name = "inside";
    // No alpha here, so the writer adds a transparency channel of 255s for it.
    ASSERT_TRUE(inside->allocate_planes({0, 0, 6, 7}, 3, false, 3, 0));
    if (depth == 16) {
      ASSERT_TRUE(inside->promote_to_deep());
    }
    doc->layers.insert(std::move(inside), gid, -1);
    doc->depth = depth;
    (void)top;

    Bytes info;
    std::string error;
    ASSERT_TRUE(phototiff::write_layer_info(*doc, nullptr, info, nullptr, &error, depth, false)) << error;
    // The depth is not set on this document; the reader has to take it over from the call.
    auto back = canvas(Mode::RGB, 6, 7);
    ASSERT_EQ(read(*back, info, true, depth), "ok");
    EXPECT_EQ(back->depth, depth);
    // Must stop the test on a difference, since the loop below indexes both lists together.
    ASSERT_EQ(back->layers.count(), doc->layers.count());
    const std::vector<Layer*> want = doc->layers.flatten_order(), got = back->layers.flatten_order();
    for (std::size_t i = 0; i < want.size(); ++i) {
      const Layer& a = *want[i];
      const Layer& b = *got[i];
      const std::string label = a.name + " at depth " + std::to_string(depth);
      EXPECT_EQ(b.name, a.name) << label;
      EXPECT_EQ(b.id, a.id) << label;
      EXPECT_EQ(b.opacity, a.opacity) << label;
      EXPECT_EQ(b.visible, a.visible) << label;
      EXPECT_EQ(b.locked, a.locked) << label;
      EXPECT_EQ(b.clipToBelow, a.clipToBelow) << label;
      EXPECT_EQ(b.blend, a.blend) << label;
      EXPECT_EQ(b.fill, a.fill) << label;
      EXPECT_EQ(b.labelColor, a.labelColor) << label;
      EXPECT_EQ(b.blend_if, a.blend_if) << label;
      // Stops before the mask of b is used when just a has one.
      ASSERT_EQ(b.mask.has_value(), a.mask.has_value()) << label;
      if (a.mask) {
        EXPECT_EQ(b.mask->bounds, a.mask->bounds);
        EXPECT_EQ(b.mask->enabled, a.mask->enabled);
        EXPECT_EQ(b.mask->default_value, a.mask->default_value);
        EXPECT_EQ(b.mask->plane.row(1)[1], 60);
      }
      // Groups hold no planes, so they must leave the loop before the casts to PixelLayer.
      if (a.is_group()) {
        EXPECT_EQ(static_cast<const GroupLayer&>(b).passThrough, true);
        EXPECT_EQ(static_cast<const GroupLayer&>(b).groupOpen, false);
        continue;
      }
      const auto& pa = static_cast<const PixelLayer&>(a);
      const auto& pb = static_cast<const PixelLayer&>(b);
      EXPECT_EQ(pb.bounds, pa.bounds) << label;
      // Row 2 for the layer of 6 rows inside the group, row 1 for the layers of 3 rows.
      EXPECT_EQ(pb.planes[1].row(pa.bounds.height() > 3 ? 2 : 1)[1], pa.planes[1].row(pa.bounds.height() > 3 ? 2 : 1)[1])
          << label;
      if (depth == 16) {
        ASSERT_TRUE(pb.has_deep_planes()) << label;
        EXPECT_EQ(pb.deep_planes[0].row(0)[0], pa.deep_planes[0].row(0)[0]) << label;
      }
    }
    std::string why;
    EXPECT_TRUE(back->validate(&why)) << why;
  }
}

TEST(LayerInfoReader, eight_bit_content_in_a_sixteen_bit_document_gets_its_twins) {
  const InfoMaker m(true);
  auto doc = canvas();
  // The document is 16-bit while the content is read at depth 8, so the reader must fill the deep
  // planes too. 100 becomes 100 * 257 = 25700, the byte 0x64 doubled to 0x6464.
  doc->depth = 16;
  ASSERT_EQ(read(*doc, m.make({pixels(m, {0, 0, 1, 1}, 100)})), "ok");
  const auto& layer = static_cast<PixelLayer&>(*doc->layers.roots[0]);
  ASSERT_TRUE(layer.has_deep_planes());
  EXPECT_EQ(layer.deep_planes[0].row(0)[0], 100 * 257);
}

}  // namespace
