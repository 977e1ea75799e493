// The PSD and PSB writer: header, sections and merged channels of each
// mode, the limits, the size estimate, and files that read back as written.

#include <gtest/gtest.h>

#include "raster-colour/lcms_objects.h"

#include "raster-engine/document/bit_depth.h"
#include "raster-formats/bytes/byte_reader.h"
#include "raster-formats/psd/psd_reader.h"
#include "raster-formats/psd/psd_writer.h"
#include "raster-formats/tiff/flatten_planes.h"
#include "raster-formats/tests/tiff_directory.h"
#include "testing/temp_dir.h"

namespace {

using photodoc::DivuzDocument;
using photodoc::Mode;
using photodoc::PixelLayer;
using photodoc::Plane8;
using phototiff::ByteReader;
using phototiff::Bytes;

// Pointers() hands out addresses inside `planes`, so they hold only while this object lives and
// `planes` is neither resized nor reassigned.
struct Composite {
  std::vector<Plane8> planes;
  std::optional<Plane8> alpha;
  std::vector<const Plane8*> pointers() const {
    std::vector<const Plane8*> p;
    for (const Plane8& plane : planes) p.push_back(&plane);
    return p;
  }
};

Composite flatten(const DivuzDocument& doc) {
  Composite c;
  EXPECT_TRUE(phototiff::flatten_to_planes(doc, c.planes, c.alpha));
  return c;
}

// Samples differ by row, column and plane, so swapped axes, shifted rows or exchanged planes show
// up in a comparison.
std::unique_ptr<DivuzDocument> patterned(Mode mode, std::int32_t rows, std::int32_t cols) {
  auto doc = DivuzDocument::create(mode, rows, cols, false);
  PixelLayer* layer = doc->active_pixel_layer();
  for (std::size_t c = 0; c < layer->planes.size(); ++c) {
    for (std::int32_t y = 0; y < rows; ++y) {
      for (std::int32_t x = 0; x < cols; ++x) {
        // Plane 1 at row 2, column 3 gets 26 + 15 + 70 = 111; plane 2 at row 8, column 20 gets
        // 344, which wraps to 88.
        std::uint8_t v = static_cast<std::uint8_t>((y * 13 + x * 5 + c * 70) % 256);
        if (mode == Mode::Bitmap) v = v < 128 ? 0 : 255;
        layer->planes[c].row(y)[x] = v;
      }
    }
  }
  return doc;
}

// Encodes with the composite's own alpha unless `alpha` replaces it. Without `error` a refusal
// fails the test with the writer's reason; with `error` nothing is checked here, so tests of
// refusals pass it and look at the returned bytes and the sentence themselves.
Bytes encode(const DivuzDocument& doc, const Composite& c, bool large = false, const Plane8* alpha = nullptr,
             std::string* error = nullptr) {
  phototiff::PsdWriteOptions options;
  options.large = large;
  Bytes out;
  std::string why;
  const bool ok = phototiff::encode_psd(doc, out, c.pointers(), alpha ? alpha : (c.alpha ? &*c.alpha : nullptr),
                                        options, error ? error : &why);
  if (!error) {
    EXPECT_TRUE(ok) << why;
  }
  return out;
}

struct Header {
  std::uint16_t version, channels, depth, mode;
  std::uint32_t height, width;
  std::uint32_t colour_data;
  std::uint64_t layer_section;
  std::int16_t layer_count = 0;
  std::uint16_t compression = 0;
};

// Walks the file front to back, since a section's start is known only from the lengths before it:
// the 26-byte header, colour data, image resources, the layer section, then the merged image.
Header header_of(const Bytes& file) {
  ByteReader r(file.data(), file.size());
  Header h{};
  r.skip(4);
  h.version = r.read_u16();
  r.skip(6);
  h.channels = r.read_u16();
  h.height = r.read_u32();
  h.width = r.read_u32();
  h.depth = r.read_u16();
  h.mode = r.read_u16();
  h.colour_data = r.read_u32();
  r.skip(h.colour_data);
  r.skip(r.read_u32());
  // Version 2 is PSB, which stores the layer section's length and the layer info's length inside
  // it in eight bytes where PSD uses four. The wrong width would shift what follows.
  const bool psb = h.version == 2;
  h.layer_section = psb ? r.read_u64() : r.read_u32();
  // Taken after the length has been read, because the length counts only the bytes behind it. The
  // seek to `end` then works however much of the section was read.
  const std::uint64_t end = r.position() + h.layer_section;
  if (h.layer_section > 0) {
    psb ? r.read_u64() : r.read_u32();
    // The count is signed: 0xFFFF is -1, one layer with the merged image's first extra channel
    // holding its transparency.
    h.layer_count = static_cast<std::int16_t>(r.read_u16());
  }
  r.seek(end);
  h.compression = r.read_u16();
  EXPECT_FALSE(r.failed());
  return h;
}

TEST(PsdWriter, each_mode_writes_its_header_and_reads_back_as_written) {
  for (Mode mode : {Mode::Bitmap, Mode::Grayscale, Mode::Indexed, Mode::RGB, Mode::CMYK, Mode::Lab}) {
    for (bool large : {false, true}) {
      // Twenty-one columns are no multiple of eight, so a bitmap row ends in a partly filled byte:
      // 21 bits take three bytes and leave three bits over.
      auto doc = patterned(mode, 9, 21);
      if (mode != Mode::Bitmap && mode != Mode::Indexed) {
        photodoc::AlphaChannel channel;
        channel.name = "Spot";
        channel.plane = Plane8::allocate(9, 21, 77);
        doc->alpha_channels.push_back(std::move(channel));
      }
      const std::string label = std::string(photodoc::mode_name(mode)) + (large ? " PSB" : " PSD");
      const Bytes file = encode(*doc, flatten(*doc), large);
      const Header h = header_of(file);
      EXPECT_EQ(h.version, large ? 2 : 1) << label;
      EXPECT_EQ(h.mode, phototiff::psd_mode_number(mode)) << label;
      EXPECT_EQ(h.depth, mode == Mode::Bitmap ? 1 : 8) << label;
      // An indexed file's colour data is its table of 256 entries with three bytes each, 768 in
      // all.
      EXPECT_EQ(h.colour_data, mode == Mode::Indexed ? 768u : 0u) << label;
      EXPECT_EQ(h.compression, 1) << label;
      if (mode == Mode::Bitmap || mode == Mode::Indexed) {
        EXPECT_EQ(h.layer_section, 0u) << label;
      }
      std::string note;
      auto back = phototiff::read_psd(file.data(), file.size(), &note);
      ASSERT_TRUE(back) << label << ": " << note;
      EXPECT_TRUE(note.empty()) << label << ": " << note;
      EXPECT_EQ(back->mode, mode) << label;
      EXPECT_EQ(back->alpha_channels.size(), doc->alpha_channels.size()) << label;
      if (!back->alpha_channels.empty()) {
        EXPECT_EQ(back->alpha_channels[0].name, "Spot") << label;
        // Row 8, column 20 is the last sample of the 9 by 21 plane, so a channel that ends early
        // would show here.
        EXPECT_EQ(back->alpha_channels[0].plane.row(8)[20], 77) << label;
      }
      const PixelLayer* a = doc->active_pixel_layer();
      const PixelLayer* b = back->active_pixel_layer();
      ASSERT_TRUE(b) << label;
      for (std::size_t c = 0; c < a->planes.size(); ++c) {
        for (std::int32_t y = 0; y < 9; ++y) {
          for (std::int32_t x = 0; x < 21; ++x) {
            ASSERT_EQ(b->planes[c].row(y)[x], a->planes[c].row(y)[x]) << label << " plane " << c << " " << x << "," << y;
          }
        }
      }
    }
  }
}

TEST(PsdWriter, a_composite_alpha_negates_the_layer_count_and_deep_documents_write_raw_doubled_bytes) {
  auto doc = patterned(Mode::RGB, 3, 4);
  // Opacity 128 on a layer that is no background leaves the composite partly clear, which gives it
  // an alpha plane.
  doc->layers.roots[0]->opacity = 128;
  static_cast<PixelLayer&>(*doc->layers.roots[0]).background = false;
  const Composite c = flatten(*doc);
  ASSERT_TRUE(c.alpha);
  const Header h = header_of(encode(*doc, c));
  // One layer and a merged alpha give -1; the alpha is also the fourth channel beside red, green
  // and blue.
  EXPECT_EQ(h.layer_count, -1);
  EXPECT_EQ(h.channels, 4);

  auto deep = patterned(Mode::RGB, 2, 2);
  ASSERT_TRUE(deep->active_pixel_layer()->promote_to_deep());
  deep->depth = 16;
  Composite dc = flatten(*deep);
  // The composite is still eight bits a sample. A known first value shows how it is widened: 200
  // is 0xC8, written twice as 0xC8C8, which is 200 × 257 = 51400.
  dc.planes[0].row(0)[0] = 200;
  const Bytes file = encode(*deep, dc);
  const Header dh = header_of(file);
  EXPECT_EQ(dh.depth, 16);
  EXPECT_EQ(dh.compression, 0);
  // Raw merged samples are the last thing in the file, so counting back finds their start: three
  // planes of 2 × 2 samples at two bytes make 24 bytes. This works only because the compression is
  // 0.
  const std::size_t merged = file.size() - 3 * 2 * 2 * 2;
  EXPECT_EQ(file[merged], 0xC8);
  EXPECT_EQ(file[merged + 1], 0xC8);
}

// Without layers the file is flattened: no layer section, the composite
// alone, which a reader opens as the one layer it shows.
TEST(PsdWriter, a_file_without_layers_holds_the_composite_alone) {
  auto doc = patterned(Mode::RGB, 5, 6);
  // A green stripe across the top layer's third row.
  auto top = std::make_unique<PixelLayer>();
  top->name = "Top";
  // The rectangle is top 2, left 0, bottom 3, right 3: one row of three pixels. Planes are indexed
  // from the layer's own corner, so row(0) below is row 2 of the document.
  ASSERT_TRUE(top->allocate_planes(photodoc::IRect{2, 0, 3, 3}, 3, false, 0, 255));
  for (std::int32_t x = 0; x < 3; ++x) top->planes[1].row(0)[x] = 255;
  doc->layers.insert(std::move(top), 0, -1);
  Composite c;
  std::string why;
  ASSERT_TRUE(phototiff::flatten_with_compositor(*doc, c.planes, c.alpha, &why)) << why;
  phototiff::PsdWriteOptions options;
  options.write_layers = false;
  Bytes file;
  ASSERT_TRUE(phototiff::encode_psd(*doc, file, c.pointers(), c.alpha ? &*c.alpha : nullptr, options, &why)) << why;
  EXPECT_EQ(header_of(file).layer_section, 0u);
  // The same composite through the default options keeps both layers; the count is positive
  // because there is no merged alpha.
  EXPECT_EQ(header_of(encode(*doc, c)).layer_count, 2) << "the layered file beside it";
  std::string note;
  auto back = phototiff::read_psd(file.data(), file.size(), &note);
  ASSERT_TRUE(back) << note;
  ASSERT_EQ(back->layers.count(), 1u);
  const PixelLayer* only = back->active_pixel_layer();
  ASSERT_TRUE(only);
  // Under the stripe the pattern has green 101 and red 31 at this pixel, so 255 and 0 come from
  // the top layer.
  EXPECT_EQ(only->planes[1].row(2)[1], 255) << "the top layer's green, flattened";
  EXPECT_EQ(only->planes[0].row(2)[1], 0);
  EXPECT_EQ(only->planes[0].row(4)[5], c.planes[0].row(4)[5]);
}

// One case expects the sRGB profile and three set its bounds: the same mode at 8 bits, the same
// depth with a profile of its own, and 16-bit grey.
TEST(PsdWriter, an_untagged_deep_rgb_document_carries_the_srgb_it_is_shown_in) {
  struct Case {
    Mode mode;
    int depth;
    bool tagged;
    bool carries_srgb;
  };
  for (const Case c : {Case{Mode::RGB, 16, false, true}, Case{Mode::RGB, 8, false, false},
                       Case{Mode::RGB, 16, true, false}, Case{Mode::Grayscale, 16, false, false}}) {
    auto doc = patterned(c.mode, 2, 3);
    if (c.depth == 16) {
      ASSERT_TRUE(doc->active_pixel_layer()->promote_to_deep());
      doc->depth = 16;
    }
    // Four bytes are no real profile; the test only asks that they come back unchanged and are not
    // replaced by sRGB.
    if (c.tagged) doc->icc_profile = {1, 2, 3, 4};
    const Bytes file = encode(*doc, flatten(*doc));
    std::string note;
    auto back = phototiff::read_psd(file.data(), file.size(), &note);
    ASSERT_TRUE(back) << note;
    const std::vector<std::uint8_t> expected = c.carries_srgb ? photodoc::color::lcms::srgb_profile_bytes()
                                               : c.tagged     ? std::vector<std::uint8_t>{1, 2, 3, 4}
                                                              : std::vector<std::uint8_t>{};
    EXPECT_EQ(back->icc_profile, expected) << photodoc::mode_name(c.mode) << " " << c.depth << " " << c.tagged;
  }
}

// The Pascal alpha names (1006) of a written file.
std::vector<std::string> pascal_alpha_names(const Bytes& file) {
  ByteReader r(file.data(), file.size());
  // The fixed header is 26 bytes: signature 4, version 2, reserved 6, channels 2, height 4, width
  // 4, depth 2, mode 2.
  r.skip(26);
  r.skip(r.read_u32());
  const std::uint64_t end = r.read_u32() + r.position();
  std::vector<std::string> names;
  // A resource takes at least 12 bytes: signature 4, id 2, an empty name padded to 2, and length
  // 4.
  while (r.position() + 12 <= end) {
    r.read_fourcc();
    const std::uint16_t id = r.read_u16();
    r.read_pascal_string(2);
    const std::uint32_t length = r.read_u32();
    // The body gets a reader of its own, so names cannot run on into the next resource, and `r` is
    // already past the body whatever its id is.
    ByteReader body(r.take_span(length), length);
    // Bodies are padded to an even size, and the pad byte is not counted in the length. The names
    // inside 1006 follow each other without padding.
    if (length & 1) r.skip(1);
    while (id == 1006 && body.remaining() > 0) names.push_back(body.read_pascal_string(1));
  }
  return names;
}

// The written list names the transparency first, while the document read back has only Sky and
// Shadow: the reader must drop that entry without shifting the names of the others.
TEST(PsdWriter, alpha_channel_lists_start_with_the_transparency_of_a_transparent_composite) {
  for (bool transparent : {false, true}) {
    auto doc = patterned(Mode::RGB, 3, 4);
    if (transparent) {
      doc->layers.roots[0]->opacity = 128;
      static_cast<PixelLayer&>(*doc->layers.roots[0]).background = false;
    }
    for (const char* name : {"Sky", "Shadow"}) {
      photodoc::AlphaChannel channel;
      channel.name = name;
      channel.plane = Plane8::allocate(3, 4, 9);
      channel.overlayRGBA = 0x00FF00FFu;
      doc->alpha_channels.push_back(std::move(channel));
    }
    const Bytes file = encode(*doc, flatten(*doc));
    EXPECT_EQ(pascal_alpha_names(file), transparent ? (std::vector<std::string>{"Transparency", "Sky", "Shadow"})
                                                    : (std::vector<std::string>{"Sky", "Shadow"}));
    std::string message;
    auto back = phototiff::read_psd(file.data(), file.size(), &message);
    ASSERT_TRUE(back) << message;
    ASSERT_EQ(back->alpha_channels.size(), 2u) << transparent;
    EXPECT_EQ(back->alpha_channels[0].name, "Sky") << transparent;
    EXPECT_EQ(back->alpha_channels[1].name, "Shadow") << transparent;
    EXPECT_EQ(back->alpha_channels[0].overlayRGBA, 0x00FF00FFu) << transparent;
  }
}

TEST(PsdWriter, limits_are_refused_with_their_sentences) {
  auto wide = patterned(Mode::Grayscale, 1, 30001);
  std::string error;
  EXPECT_TRUE(encode(*wide, flatten(*wide), false, nullptr, &error).empty());
  EXPECT_EQ(error, "PSD (version 1) is limited to 30000 × 30000; use PSB");
  const Bytes psb = encode(*wide, flatten(*wide), true);
  EXPECT_EQ(header_of(psb).version, 2);

  auto crowded = patterned(Mode::RGB, 2, 2);
  // 53 extra channels and three colours make 56, the most allowed. The alpha handed to encode
  // below is the 57th.
  for (int i = 0; i < 53; ++i) {
    photodoc::AlphaChannel channel;
    channel.name = "a" + std::to_string(i);
    channel.plane = Plane8::allocate(2, 2);
    crowded->alpha_channels.push_back(std::move(channel));
  }
  Composite cc = flatten(*crowded);
  const Plane8 alpha = Plane8::allocate(2, 2, 9);
  EXPECT_TRUE(encode(*crowded, cc, false, &alpha, &error).empty());
  EXPECT_EQ(error, "PSD holds at most 56 channels");

  auto rgb = patterned(Mode::RGB, 2, 2);
  Composite two = flatten(*rgb);
  two.planes.pop_back();
  // `error` still holds the sentence of the refusal before, so the comparison also shows that this
  // refusal writes its own.
  EXPECT_TRUE(encode(*rgb, two, false, nullptr, &error).empty());
  EXPECT_EQ(error, "composite has the wrong number of colour planes");
}

TEST(PsdWriter, the_size_estimate_and_the_psb_decision_follow_the_document) {
  auto doc = DivuzDocument::create(Mode::Grayscale, 10, 10, false);
  // These figures pin the estimate to the byte, so a change in how it is worked out must update
  // them. PSB comes out 96 bytes larger for the same document.
  EXPECT_EQ(phototiff::estimated_psd_bytes(*doc, false), 67188u);
  EXPECT_EQ(phototiff::estimated_psd_bytes(*doc, true), 67284u);
  EXPECT_FALSE(phototiff::needs_psb(*doc));
  // One row of 30001 samples is small in bytes; the side length alone forces PSB.
  auto wide = DivuzDocument::create(Mode::Grayscale, 1, 30001, false);
  EXPECT_TRUE(phototiff::needs_psb(*wide));
  DivuzDocument empty;
  EXPECT_EQ(phototiff::estimated_psd_bytes(empty, false), 0u);
}

// The compression field and stored length of each channel of the first
// layer record, read from a file with one layer.
struct StoredChannel {
  std::int16_t id;
  // Counts the two bytes of the compression field as well as the data.
  std::uint64_t length;
  std::uint16_t compression;
};

// The layer records come first and the channel data of the layers after them, so data directly
// follows the first record only when there is a single layer. Other counts return an empty list,
// which the caller's size check turns into a failure.
std::vector<StoredChannel> first_layer_channels(const Bytes& file) {
  ByteReader r(file.data(), file.size());
  r.skip(4);
  const bool psb = r.read_u16() == 2;
  r.skip(6 + 2 + 8 + 4);
  r.skip(r.read_u32());
  r.skip(r.read_u32());
  psb ? r.read_u64() : r.read_u32();
  psb ? r.read_u64() : r.read_u32();
  std::vector<StoredChannel> channels;
  // A merged alpha makes the count negative, so -1 is one layer too.
  if (std::abs(static_cast<std::int16_t>(r.read_u16())) != 1) return channels;
  r.skip(16);
  const std::uint16_t count = r.read_u16();
  for (std::uint16_t i = 0; i < count; ++i) {
    const auto id = static_cast<std::int16_t>(r.read_u16());
    channels.push_back({id, psb ? r.read_u64() : r.read_u32(), 0});
  }
  // Blend signature and key, then opacity, clipping, flags and a filler byte: 4 + 4 + 4. The
  // length after it covers mask data, the name and further blocks.
  r.skip(12);
  r.skip(r.read_u32());
  for (StoredChannel& c : channels) {
    const std::uint64_t start = r.position();
    c.compression = r.read_u16();
    // Moves by the stored length and not by what the compression would need, so a wrong length
    // throws off the channel after it.
    r.seek(start + c.length);
  }
  EXPECT_FALSE(r.failed());
  return channels;
}

// A layer channel that packing would not make smaller is stored raw, one
// that packs is packed, at 8 and 16 bits and in PSD and PSB; the merged
// image stays PackBits at 8 bits. A file written straight to disk holds the
// bytes made in memory, and both read back as written.
TEST(PsdWriter, layer_channels_packing_would_not_shrink_are_stored_raw) {
  korvi::testing::TempDir dir;
  for (int depth : {8, 16}) {
    for (bool large : {false, true}) {
      // 21000 samples a plane, so a raw channel stores 21002 bytes at 8 bits and 42002 at 16,
      // compression field included.
      const std::int32_t rows = 70, cols = 300;
      auto doc = DivuzDocument::create(Mode::RGB, rows, cols, false);
      PixelLayer& layer = *doc->active_pixel_layer();
      // A layer that is no background is stored with a transparency channel, the fourth one
      // counted below.
      static_cast<PixelLayer&>(layer).background = false;
      std::uint32_t noise = 7;
      for (std::int32_t y = 0; y < rows; ++y)
        for (std::int32_t x = 0; x < cols; ++x) {
          // A linear congruential step, wrapping at 32 bits. Planes 0 and 2 take its upper bytes,
          // which have next to no runs to pack, while plane 1 is two runs of 150 equal samples a
          // row.
          noise = noise * 1664525u + 1013904223u;
          layer.planes[0].row(y)[x] = static_cast<std::uint8_t>(noise >> 24);
          layer.planes[1].row(y)[x] = static_cast<std::uint8_t>(x < 150 ? 40 : 200);
          layer.planes[2].row(y)[x] = static_cast<std::uint8_t>(noise >> 16);
        }
      if (depth == 16) {
        ASSERT_TRUE(photodoc::convert_depth(*doc, 16));
        // Flips bits by column, up to 299 × 37 = 11063, so the samples are no longer plain widened
        // bytes and losing one of the two bytes would be noticed.
        for (std::int32_t y = 0; y < rows; ++y)
          for (std::int32_t x = 0; x < cols; ++x) layer.deep_planes[0].row(y)[x] ^= static_cast<std::uint16_t>(x * 37);
        layer.proxy_from_deep(layer.bounds);
      }
      const std::string label = std::to_string(depth) + (large ? "-bit PSB" : "-bit PSD");
      const Composite c = flatten(*doc);
      const Bytes file = encode(*doc, c, large);
      const std::uint64_t raw = 2 + std::uint64_t{rows} * cols * (depth / 8);
      const std::vector<StoredChannel> channels = first_layer_channels(file);
      ASSERT_EQ(channels.size(), 4u) << label;  // transparency, then the colours
      for (const StoredChannel& ch : channels) {
        // The layer is opaque throughout, so its transparency packs as well as the two-tone green
        // plane.
        const bool packs = ch.id == -1 || ch.id == 1;
        EXPECT_EQ(ch.compression, packs ? 1 : 0) << label << " channel " << ch.id;
        if (packs) {
          EXPECT_LT(ch.length, raw) << label << " channel " << ch.id;
        } else {
          EXPECT_EQ(ch.length, raw) << label << " channel " << ch.id;
        }
      }
      EXPECT_EQ(header_of(file).compression, depth == 8 ? 1 : 0) << label;

      const std::string path = (dir / (label + ".psd")).string();
      phototiff::PsdWriteOptions options;
      options.large = large;
      std::string error;
      ASSERT_TRUE(phototiff::write_psd_file(*doc, path, c.pointers(), nullptr, options, &error)) << error;
      std::vector<std::uint8_t> written;
      ASSERT_TRUE(fixtures::slurp(path, written));
      EXPECT_EQ(written, file) << label;

      std::string note;
      auto back = phototiff::read_psd(file.data(), file.size(), &note);
      ASSERT_TRUE(back) << label << ": " << note;
      const PixelLayer& read = *back->active_pixel_layer();
      for (std::size_t k = 0; k < 3; ++k) {
        for (std::int32_t y = 0; y < rows; ++y) {
          for (std::int32_t x = 0; x < cols; ++x) {
            if (depth == 16) {
              ASSERT_EQ(read.deep_planes[k].row(y)[x], layer.deep_planes[k].row(y)[x]) << label << " plane " << k;
            } else {
              ASSERT_EQ(read.planes[k].row(y)[x], layer.planes[k].row(y)[x]) << label << " plane " << k;
            }
          }
        }
      }
    }
  }
}

// The refusal is provoked with a composite one plane short; the path must then still hold the
// first save byte for byte.
TEST(PsdWriter, a_failed_save_leaves_the_old_file_in_place) {
  korvi::testing::TempDir dir;
  const std::string path = (dir / "kept.psd").string();
  auto doc = patterned(Mode::RGB, 2, 2);
  std::string error;
  // The temporary composite lives to the end of this statement, which is as long as its pointers
  // are used.
  ASSERT_TRUE(phototiff::write_psd_file(*doc, path, flatten(*doc).pointers(), nullptr, {}, &error)) << error;
  std::vector<std::uint8_t> before;
  ASSERT_TRUE(fixtures::slurp(path, before));
  Composite broken = flatten(*doc);
  broken.planes.pop_back();
  EXPECT_FALSE(phototiff::write_psd_file(*doc, path, broken.pointers(), nullptr, {}, &error));
  std::vector<std::uint8_t> after;
  ASSERT_TRUE(fixtures::slurp(path, after));
  EXPECT_EQ(after, before);
}

}  // namespace
