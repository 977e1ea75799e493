// The PSD and PSB reader: header checks, the merged image when the layers
// cannot be read, alpha channels, depths, and damaged files.

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>

#include "platform/byte_order.h"
#include "raster-formats/bytes/byte_writing.h"
#include "raster-formats/compression/packbits.h"
#include "raster-formats/psd/psd_reader.h"
#include "raster-formats/tests/allocation_meter.h"

namespace {

using photodoc::Mode;
using photodoc::PixelLayer;
using phototiff::Bytes;

// A PSD made by hand: header fields, the sections and the merged channels.
struct PsdSpec {
  std::uint16_t version = 1;
  std::uint16_t channels = 3;
  std::uint32_t height = 2, width = 3;
  std::uint16_t depth = 8;
  std::uint16_t mode = 3;
  Bytes colour_data;
  Bytes resources;
  Bytes layer_info;  // without its length; empty: no layer section
  std::uint16_t compression = 1;
  // One byte value per channel, every sample the same; or raw rows given.
  std::vector<std::uint8_t> channel_values = {10, 20, 30};
  Bytes image_data;  // replaces the generated merged data when set
};

Bytes make(const PsdSpec& s) {
  Bytes o;
  phototiff::put_signature(o, "8BPS");
  platform::append_be16(&o, s.version);
  o.insert(o.end(), 6, 0);
  platform::append_be16(&o, s.channels);
  platform::append_be32(&o, s.height);
  platform::append_be32(&o, s.width);
  platform::append_be16(&o, s.depth);
  platform::append_be16(&o, s.mode);
  platform::append_be32(&o, static_cast<std::uint32_t>(s.colour_data.size()));
  o.insert(o.end(), s.colour_data.begin(), s.colour_data.end());
  platform::append_be32(&o, static_cast<std::uint32_t>(s.resources.size()));
  o.insert(o.end(), s.resources.begin(), s.resources.end());
  const bool psb = s.version == 2;
  const auto length = [&](std::uint64_t v) {
    if (psb) platform::append_be32(&o, static_cast<std::uint32_t>(v >> 32));
    platform::append_be32(&o, static_cast<std::uint32_t>(v));
  };
  if (s.layer_info.empty()) {
    length(0);
  } else {
    length(s.layer_info.size() + (psb ? 8 : 4) + 4);
    length(s.layer_info.size());
    o.insert(o.end(), s.layer_info.begin(), s.layer_info.end());
    platform::append_be32(&o, 0);
  }
  platform::append_be16(&o, s.compression);
  if (!s.image_data.empty()) {
    o.insert(o.end(), s.image_data.begin(), s.image_data.end());
    return o;
  }
  const std::uint64_t row_bytes =
      s.depth == 1 ? (s.width + 7) / 8 : std::uint64_t(s.width) * (s.depth == 16 ? 2 : 1);
  Bytes rows;
  std::vector<std::uint32_t> counts;
  for (std::uint8_t v : s.channel_values) {
    for (std::uint32_t y = 0; y < s.height; ++y) {
      const Bytes row(row_bytes, v);
      if (s.compression == 1) {
        Bytes packed;
        phototiff::packbits_encode(row.data(), row.size(), packed);
        counts.push_back(static_cast<std::uint32_t>(packed.size()));
        rows.insert(rows.end(), packed.begin(), packed.end());
      } else {
        rows.insert(rows.end(), row.begin(), row.end());
      }
    }
  }
  for (std::uint32_t c : counts) {
    if (psb) {
      platform::append_be32(&o, c);
    } else {
      platform::append_be16(&o, c);
    }
  }
  o.insert(o.end(), rows.begin(), rows.end());
  return o;
}

// Merged ZIP data: every channel's rows in one zlib stream, each row
// delta-coded with `predicted`; `sample` gives channel c's value at (x, y).
Bytes zip_image_data(const PsdSpec& s, bool predicted, const std::function<int(int, int, int)>& sample) {
  Bytes plain;
  for (int c = 0; c < s.channels; ++c) {
    for (std::uint32_t y = 0; y < s.height; ++y) {
      int previous = 0;
      for (std::uint32_t x = 0; x < s.width; ++x) {
        const int v = sample(c, static_cast<int>(x), static_cast<int>(y));
        const int stored = predicted ? v - previous : v;
        previous = v;
        if (s.depth == 16) {
          platform::append_be16(&plain, static_cast<std::uint16_t>(stored));
        } else {
          plain.push_back(static_cast<std::uint8_t>(stored));
        }
      }
    }
  }
  uLongf size = compressBound(plain.size());
  Bytes packed(size);
  compress(packed.data(), &size, plain.data(), plain.size());
  packed.resize(size);
  return packed;
}

std::string verdict(const Bytes& file, std::string* note = nullptr) {
  std::string message;
  auto doc = phototiff::read_psd(file.data(), file.size(), &message);
  if (note) *note = doc ? message : std::string();
  return doc ? "ok" : message;
}

TEST(PsdReader, headers_outside_what_the_reader_takes_are_refused) {
  struct Case {
    const char* name;
    std::function<void(PsdSpec&)> change;
    const char* verdict;
  };
  const Case cases[] = {
      {"plain", [](PsdSpec&) {}, "ok"},
      {"version 3", [](PsdSpec& s) { s.version = 3; }, "unsupported PSD feature: version 3"},
      {"Duotone", [](PsdSpec& s) { s.mode = 8; }, "unsupported PSD feature: Duotone mode"},
      {"HSL", [](PsdSpec& s) { s.mode = 5; }, "unsupported PSD feature: colour mode 5"},
      {"16-bit Indexed", [](PsdSpec& s) { s.mode = 2, s.depth = 16; }, "unsupported PSD feature: 16-bit depth"},
      {"32-bit RGB", [](PsdSpec& s) { s.depth = 32; }, "unsupported PSD feature: 32-bit depth"},
      {"PSD 40000 high", [](PsdSpec& s) { s.height = 40000; }, "PSD dimensions out of range"},
      {"PSB 40000 wide", [](PsdSpec& s) { s.version = 2, s.width = 40000; }, "PSD wider than a plane allows"},
      {"PSB 100000 high", [](PsdSpec& s) { s.version = 2, s.height = 100000; }, "PSD taller than a document allows"},
      {"57 channels", [](PsdSpec& s) { s.channels = 57; }, "PSD channel count out of range"},
      {"two channels of RGB", [](PsdSpec& s) { s.channels = 2, s.channel_values = {1, 2}; },
       "PSD declares fewer channels than its colour mode needs"},
      {"ZIP merged data that is no zlib stream", [](PsdSpec& s) { s.compression = 2, s.image_data = {0}; },
       "ZIP image data corrupt"},
      {"compression 4", [](PsdSpec& s) { s.compression = 4, s.image_data = {0}; },
       "unsupported PSD feature: image data compression 4"},
      {"row table cut", [](PsdSpec& s) { s.image_data = {0, 4}; }, "image data row table truncated"},
      {"raw rows cut", [](PsdSpec& s) { s.compression = 0, s.image_data = Bytes(17, 1); }, "image data truncated"},
  };
  for (const Case& c : cases) {
    PsdSpec spec;
    c.change(spec);
    EXPECT_EQ(verdict(make(spec)), c.verdict) << c.name;
  }
  EXPECT_EQ(verdict(Bytes(25, 0)), "not a PSD file (missing 8BPS signature)");
  PsdSpec indexed;
  indexed.mode = 2, indexed.channels = 1, indexed.channel_values = {1};
  indexed.colour_data.assign(768, 0);
  Bytes cut = make(indexed);
  cut.resize(100);
  EXPECT_EQ(verdict(cut), "colour mode data truncated");
  cut = make(PsdSpec{});
  cut.resize(33);
  EXPECT_EQ(verdict(cut), "image resources truncated");
}

TEST(PsdReader, without_readable_layers_the_merged_image_becomes_one_layer_with_a_note) {
  PsdSpec spec;
  spec.layer_info = {0, 5, 0xFF};  // five records that are not there
  std::string message;
  const Bytes broken = make(spec);
  auto doc = phototiff::read_psd(broken.data(), broken.size(), &message);
  ASSERT_TRUE(doc) << message;
  EXPECT_EQ(message, "corrupt layer record");
  const PixelLayer* layer = doc->active_pixel_layer();
  ASSERT_TRUE(layer);
  EXPECT_EQ(layer->name, "Background");
  EXPECT_TRUE(layer->background);
  EXPECT_EQ(layer->planes[2].row(1)[2], 30);

  // A negative layer count makes the first extra channel the transparency.
  spec.layer_info = {0xFF, 0xFE};  // -2 records, none there
  spec.channels = 5;
  spec.channel_values = {10, 20, 30, 128, 99};
  const Bytes file = make(spec);
  doc = phototiff::read_psd(file.data(), file.size(), &message);
  ASSERT_TRUE(doc) << message;
  layer = doc->active_pixel_layer();
  EXPECT_EQ(layer->name, "Layer 1");
  ASSERT_TRUE(layer->alpha);
  EXPECT_EQ(layer->alpha->row(0)[0], 128);
  ASSERT_EQ(doc->alpha_channels.size(), 1u);
  EXPECT_EQ(doc->alpha_channels[0].name, "Alpha 1");
  EXPECT_EQ(doc->alpha_channels[0].plane.row(1)[1], 99);
}

// Resolution info (1005): horizontal and vertical pixels per inch in 16.16
// fixed point, each with its display units.
Bytes resolution_resource(std::uint32_t fixed) {
  Bytes r;
  phototiff::put_signature(r, "8BIM");
  platform::append_be16(&r, 1005);
  platform::append_be16(&r, 0);  // empty name, padded
  platform::append_be32(&r, 16);
  for (int axis = 0; axis < 2; ++axis) {
    platform::append_be32(&r, fixed);
    platform::append_be16(&r, 1);
    platform::append_be16(&r, 1);
  }
  return r;
}

TEST(PsdReader, a_resolution_no_picture_is_made_at_reads_as_72_ppi_with_a_note) {
  struct Case {
    std::uint32_t fixed;
    double dpi;
    std::string note;
  };
  const Case cases[] = {
      {300u << 16, 300, ""},
      {1, 72, "Its resolution of 0 pixels per inch cannot be meant, so it was read as 72 pixels per inch."},
      {0, 72, ""},
      {0x8000, 72, "Its resolution of 0.5 pixels per inch cannot be meant, so it was read as 72 pixels per inch."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixed);
    PsdSpec spec;
    spec.resources = resolution_resource(c.fixed);
    const Bytes file = make(spec);
    std::string message;
    auto doc = phototiff::read_psd(file.data(), file.size(), &message);
    ASSERT_TRUE(doc) << message;
    EXPECT_EQ(doc->dpi, c.dpi);
    EXPECT_EQ(message, c.note);
  }
}

TEST(PsdReader, zip_merged_data_decodes_with_and_without_prediction_at_both_depths) {
  const auto sample = [](int c, int x, int y) { return (x * 4099 + y * 613 + c * 20000) % 65536; };
  for (int depth : {8, 16}) {
    for (bool predicted : {false, true}) {
      const std::string label = std::to_string(depth) + "-bit" + (predicted ? " with prediction" : "");
      PsdSpec spec;
      spec.depth = static_cast<std::uint16_t>(depth);
      spec.channels = 4;  // RGB and one alpha channel
      spec.height = 5, spec.width = 9;
      spec.compression = predicted ? 3 : 2;
      const auto value = [&](int c, int x, int y) { return depth == 16 ? sample(c, x, y) : sample(c, x, y) & 0xFF; };
      spec.image_data = zip_image_data(spec, predicted, value);
      const Bytes file = make(spec);
      std::string message;
      auto doc = phototiff::read_psd(file.data(), file.size(), &message);
      ASSERT_TRUE(doc) << label << ": " << message;
      const PixelLayer* layer = doc->active_pixel_layer();
      ASSERT_TRUE(layer) << label;
      for (int c = 0; c < 3; ++c) {
        for (int y = 0; y < 5; ++y) {
          for (int x = 0; x < 9; ++x) {
            if (depth == 16) {
              ASSERT_EQ(layer->deep_planes[static_cast<std::size_t>(c)].row(y)[x], value(c, x, y)) << label;
            } else {
              ASSERT_EQ(layer->planes[static_cast<std::size_t>(c)].row(y)[x], value(c, x, y)) << label;
            }
          }
        }
      }
      ASSERT_EQ(doc->alpha_channels.size(), 1u) << label;
      EXPECT_EQ(doc->alpha_channels[0].plane.row(4)[8], depth == 16 ? value(3, 8, 4) >> 8 : value(3, 8, 4)) << label;
    }
  }
  // A stream that ends early is refused.
  PsdSpec cut;
  cut.compression = 2;
  cut.image_data = zip_image_data(cut, false, [](int, int, int) { return 7; });
  cut.height = 3;
  EXPECT_EQ(verdict(make(cut)), "ZIP image data corrupt");
}

TEST(PsdReader, merged_channels_their_stored_bytes_cannot_hold_are_refused_before_anything_is_allocated) {
  // 53 alpha channels of 8000 x 500 pixels: 224 MB of planes, 56 KB of
  // row table.
  PsdSpec many;
  many.channels = 56, many.height = 500, many.width = 8000;
  const std::size_t rows = std::size_t(many.channels) * many.height;
  const auto table = [&](std::uint16_t count) {
    Bytes o;
    for (std::size_t i = 0; i < rows; ++i) platform::append_be16(&o, count);
    return o;
  };
  struct Case {
    const char* name;
    std::function<void(PsdSpec&)> change;
  };
  const Case cases[] = {
      {"PackBits rows of 0 bytes", [&](PsdSpec& s) { s.image_data = table(0); }},
      {"PackBits rows of 2 bytes", [&](PsdSpec& s) {
         s.image_data = table(2);
         for (std::size_t i = 0; i < rows; ++i) s.image_data.insert(s.image_data.end(), {0x81, 0});
       }},
      {"a ZIP stream of one row per channel", [&](PsdSpec& s) {
         s.compression = 2;
         PsdSpec one_row = s;
         one_row.height = 1;
         s.image_data = zip_image_data(one_row, false, [](int, int, int) { return 0; });
       }},
  };
  for (const Case& c : cases) {
    PsdSpec spec = many;
    c.change(spec);
    const Bytes file = make(spec);
    fixtures::AllocationMeter meter;
    EXPECT_EQ(verdict(file), "image data holds fewer bytes than its channels need") << c.name;
    if (fixtures::AllocationMeter::available()) EXPECT_LT(meter.peak_bytes(), file.size() * 4 + 65536) << c.name;
  }
}

TEST(PsdReader, bitmap_bits_deep_samples_and_indexed_extras_land_where_they_belong) {
  PsdSpec bitmap;
  bitmap.mode = 0, bitmap.depth = 1, bitmap.channels = 1, bitmap.width = 8, bitmap.height = 1;
  bitmap.compression = 0;
  bitmap.image_data = {0x80};
  std::string message;
  Bytes file = make(bitmap);
  auto doc = phototiff::read_psd(file.data(), file.size(), &message);
  ASSERT_TRUE(doc) << message;
  EXPECT_EQ(doc->mode, Mode::Bitmap);
  const photodoc::Plane8& bits = doc->active_pixel_layer()->planes[0];
  EXPECT_EQ(bits.row(0)[0], 0) << "a 1 bit is black";
  EXPECT_EQ(bits.row(0)[1], 255);

  PsdSpec deep;
  deep.depth = 16, deep.channels = 4, deep.width = 1, deep.height = 1, deep.compression = 0;
  deep.image_data = {0x12, 0x34, 0, 0, 0, 0, 0x12, 0x34};
  file = make(deep);
  doc = phototiff::read_psd(file.data(), file.size(), &message);
  ASSERT_TRUE(doc) << message;
  EXPECT_EQ(doc->depth, 16);
  EXPECT_EQ(doc->active_pixel_layer()->deep_planes[0].row(0)[0], 0x1234);
  ASSERT_EQ(doc->alpha_channels.size(), 1u);
  EXPECT_EQ(doc->alpha_channels[0].plane.row(0)[0], 0x12);

  PsdSpec indexed;
  indexed.mode = 2, indexed.channels = 2, indexed.channel_values = {5, 6};
  indexed.colour_data.assign(768, 0);
  indexed.colour_data[5] = 200;
  file = make(indexed);
  doc = phototiff::read_psd(file.data(), file.size(), &message);
  ASSERT_TRUE(doc) << message;
  EXPECT_TRUE(doc->alpha_channels.empty());
  EXPECT_EQ(doc->color_table.r[5], 200);

  // A PackBits row shorter than the row leaves the rest 0.
  PsdSpec short_row;
  short_row.channels = 3, short_row.height = 1;
  short_row.image_data = {0, 2, 0, 2, 0, 2, 0, 9, 0, 9, 0, 9};
  file = make(short_row);
  doc = phototiff::read_psd(file.data(), file.size(), &message);
  ASSERT_TRUE(doc) << message;
  EXPECT_EQ(doc->active_pixel_layer()->planes[0].row(0)[0], 9);
  EXPECT_EQ(doc->active_pixel_layer()->planes[0].row(0)[2], 0);
}

}  // namespace
