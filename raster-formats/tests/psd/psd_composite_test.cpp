// PSD files the layered reader refuses open as their merged image: Duotone
// as grey, 32-bit floating point as 16 bits, raw, PackBits and ZIP data
// with and without prediction; damaged and implausible files are refused,
// and ImageMagick reads the same samples from the same files.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/byte_order.h"
#include "raster-formats/bytes/byte_writing.h"
#include "raster-formats/compression/packbits.h"
#include "raster-formats/psd/psd_composite.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

using phototiff::Bytes;

struct Composite {
  std::uint16_t mode = 3;
  std::uint16_t depth = 32;
  std::uint16_t compression = 0;
  std::uint32_t width = 5, height = 3;
  std::uint16_t channels = 3;
  std::int16_t layer_count = 0;  // written only when not 0
  // Channel c's value at (x, y), 0..1.
  std::function<double(int, int, int)> sample = [](int c, int x, int y) { return (c + 1) * 0.1 + x * 0.05 + y * 0.01; };
};

Bytes stored_sample(const Composite& s, double v) {
  Bytes out;
  if (s.depth == 32) {
    const float f = static_cast<float>(v);
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    platform::append_be32(&out, bits);
  } else if (s.depth == 16) {
    platform::append_be16(&out, static_cast<std::uint16_t>(std::lround(std::clamp(v, 0.0, 1.0) * 65535)));
  } else {
    out.push_back(static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)));
  }
  return out;
}

// One stored row of channel c, predicted when asked as the format does it.
Bytes stored_row(const Composite& s, int c, int y, bool predicted) {
  Bytes row;
  for (std::uint32_t x = 0; x < s.width; ++x) {
    const Bytes v = stored_sample(s, s.sample(c, static_cast<int>(x), y));
    row.insert(row.end(), v.begin(), v.end());
  }
  if (!predicted) return row;
  if (s.depth == 32) {
    Bytes planes(row.size());
    for (std::uint32_t x = 0; x < s.width; ++x)
      for (int b = 0; b < 4; ++b) planes[b * s.width + x] = row[4 * x + b];
    for (std::size_t i = planes.size() - 1; i > 0; --i) planes[i] = static_cast<std::uint8_t>(planes[i] - planes[i - 1]);
    return planes;
  }
  if (s.depth == 16) {
    for (std::size_t x = s.width - 1; x > 0; --x) {
      const std::uint16_t v = static_cast<std::uint16_t>(row[2 * x] << 8 | row[2 * x + 1]);
      const std::uint16_t p = static_cast<std::uint16_t>(row[2 * x - 2] << 8 | row[2 * x - 1]);
      platform::store_uint(row.data() + 2 * x, static_cast<std::uint16_t>(v - p), 2, false);
    }
    return row;
  }
  for (std::size_t x = row.size() - 1; x > 0; --x) row[x] = static_cast<std::uint8_t>(row[x] - row[x - 1]);
  return row;
}

Bytes make(const Composite& s) {
  Bytes o;
  phototiff::put_signature(o, "8BPS");
  platform::append_be16(&o, 1);
  o.insert(o.end(), 6, 0);
  platform::append_be16(&o, s.channels);
  platform::append_be32(&o, s.height);
  platform::append_be32(&o, s.width);
  platform::append_be16(&o, s.depth);
  platform::append_be16(&o, s.mode);
  platform::append_be32(&o, 0);
  platform::append_be32(&o, 0);
  if (s.layer_count == 0) {
    platform::append_be32(&o, 0);
  } else {
    platform::append_be32(&o, 10);
    platform::append_be32(&o, 2);
    platform::append_be16(&o, static_cast<std::uint16_t>(s.layer_count));
    platform::append_be32(&o, 0);
  }
  platform::append_be16(&o, s.compression);
  Bytes plain, counts, packed;
  for (int c = 0; c < s.channels; ++c) {
    for (std::uint32_t y = 0; y < s.height; ++y) {
      const Bytes row = stored_row(s, c, static_cast<int>(y), s.compression == 3);
      if (s.compression == 1) {
        Bytes p;
        phototiff::packbits_encode(row.data(), row.size(), p);
        platform::append_be16(&counts, static_cast<std::uint16_t>(p.size()));
        packed.insert(packed.end(), p.begin(), p.end());
      } else {
        plain.insert(plain.end(), row.begin(), row.end());
      }
    }
  }
  if (s.compression == 1) {
    o.insert(o.end(), counts.begin(), counts.end());
    o.insert(o.end(), packed.begin(), packed.end());
  } else if (s.compression >= 2) {
    uLongf size = compressBound(plain.size());
    Bytes z(size);
    compress(z.data(), &size, plain.data(), plain.size());
    o.insert(o.end(), z.begin(), z.begin() + static_cast<std::ptrdiff_t>(size));
  } else {
    o.insert(o.end(), plain.begin(), plain.end());
  }
  return o;
}

std::uint16_t expected16(const Composite& s, int c, int x, int y) {
  const double v = std::clamp(s.sample(c, x, y), 0.0, 1.0);
  if (s.depth == 8) return static_cast<std::uint16_t>(std::lround(v * 255) * 257);
  if (s.depth == 16) return static_cast<std::uint16_t>(std::lround(v * 65535));
  return static_cast<std::uint16_t>(std::lround(static_cast<float>(v) * 65535.0f));
}

TEST(PsdComposite, refused_files_open_as_their_merged_image) {
  struct Case {
    const char* what;
    Composite spec;
    photodoc::Mode mode;
    int colours;
  };
  Composite duotone;
  duotone.mode = 8, duotone.depth = 8, duotone.channels = 1, duotone.compression = 1;
  Composite duotone16 = duotone;
  duotone16.depth = 16, duotone16.compression = 3;
  Composite rgb32;
  Composite rgb32_zip = rgb32;
  rgb32_zip.compression = 3;
  Composite rgb32_rle = rgb32;
  rgb32_rle.compression = 1;
  Composite grey32;
  grey32.mode = 1, grey32.channels = 1, grey32.compression = 2;
  Composite clamped;
  clamped.sample = [](int c, int x, int) { return c == 0 ? 2.0 : c == 1 ? -1.0 : x == 0 ? std::nan("") : 0.5; };
  const Case cases[] = {
      {"Duotone, PackBits", duotone, photodoc::Mode::Grayscale, 1},
      {"Duotone 16-bit, ZIP predicted", duotone16, photodoc::Mode::Grayscale, 1},
      {"32-bit RGB raw", rgb32, photodoc::Mode::RGB, 3},
      {"32-bit RGB, ZIP predicted", rgb32_zip, photodoc::Mode::RGB, 3},
      {"32-bit RGB, PackBits", rgb32_rle, photodoc::Mode::RGB, 3},
      {"32-bit grey, ZIP", grey32, photodoc::Mode::Grayscale, 1},
      {"32-bit out of range", clamped, photodoc::Mode::RGB, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes file = make(c.spec);
    std::string note;
    auto doc = phototiff::open_psd(file.data(), file.size(), &note);
    ASSERT_TRUE(doc) << note;
    EXPECT_EQ(note.rfind("Its layers could not be read (unsupported PSD feature: ", 0), 0u) << note;
    EXPECT_EQ(doc->open_note, note);
    EXPECT_EQ(doc->mode, c.mode);
    ASSERT_EQ(doc->layers.roots.size(), 1u);
    const auto* layer = doc->active_pixel_layer();
    ASSERT_TRUE(layer);
    EXPECT_TRUE(layer->background);
    ASSERT_EQ(static_cast<int>(layer->planes.size()), c.colours);
    const bool deep = c.spec.depth >= 16;
    EXPECT_EQ(doc->depth, deep ? 16 : 8);
    for (int ch = 0; ch < c.colours; ++ch)
      for (int y = 0; y < static_cast<int>(c.spec.height); ++y)
        for (int x = 0; x < static_cast<int>(c.spec.width); ++x) {
          const double v = c.spec.sample(ch, x, y);
          const std::uint16_t want = std::isnan(v) ? 0 : expected16(c.spec, ch, x, y);
          if (deep) ASSERT_EQ(layer->deep_planes[ch].row(y)[x], want) << ch << " " << x << "," << y;
          ASSERT_EQ(layer->planes[ch].row(y)[x], want >> 8) << ch << " " << x << "," << y;
        }
  }
}

TEST(PsdComposite, a_negative_layer_count_makes_the_first_extra_channel_transparency) {
  Composite s;
  s.channels = 5;
  s.layer_count = -1;
  s.sample = [](int c, int x, int) { return c == 3 ? (x == 0 ? 0.0 : 1.0) : c == 4 ? 0.5 : 0.25; };
  const Bytes file = make(s);
  std::string note;
  auto doc = phototiff::open_psd(file.data(), file.size(), &note);
  ASSERT_TRUE(doc) << note;
  const auto* layer = doc->active_pixel_layer();
  ASSERT_TRUE(layer && layer->alpha && layer->deep_alpha);
  EXPECT_FALSE(layer->background);
  EXPECT_EQ(layer->alpha->row(0)[0], 0);
  EXPECT_EQ(layer->deep_alpha->row(0)[1], 65535);
  ASSERT_EQ(doc->alpha_channels.size(), 1u);
  EXPECT_EQ(doc->alpha_channels[0].plane.row(2)[4], 128);
}

TEST(PsdComposite, damaged_or_implausible_files_keep_the_layered_readers_sentence) {
  Composite hsl;
  hsl.mode = 5;
  Composite cut;
  Bytes cut_file = make(cut);
  cut_file.resize(cut_file.size() - 1);
  Bytes huge_file = make(Composite{});
  // The header of a 30000 x 30000 image over a few bytes of data.
  platform::store_be32(huge_file.data() + 14, 30000);
  platform::store_be32(huge_file.data() + 18, 30000);
  Composite bad_zip;
  bad_zip.compression = 2;
  Bytes bad_zip_file = make(bad_zip);
  bad_zip_file.resize(bad_zip_file.size() - 8);
  struct Case {
    const char* what;
    Bytes file;
    const char* sentence;
  };
  const Case cases[] = {
      {"HSL", make(hsl), "unsupported PSD feature: colour mode 5"},
      {"cut", cut_file, "unsupported PSD feature: 32-bit depth"},
      {"huge", huge_file, "unsupported PSD feature: 32-bit depth"},
      {"cut zip", bad_zip_file, "unsupported PSD feature: 32-bit depth"},
  };
  for (const Case& c : cases) {
    std::string note;
    EXPECT_FALSE(phototiff::open_psd(c.file.data(), c.file.size(), &note)) << c.what;
    EXPECT_EQ(note, c.sentence) << c.what;
    std::string why;
    EXPECT_FALSE(phototiff::read_psd_composite(c.file.data(), c.file.size(), &why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
  }
}

TEST(PsdComposite, imagemagick_reads_the_same_samples_from_the_same_files) {
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
  korvi::testing::TempDir dir;
  Composite rgb32;
  rgb32.compression = 1;
  Composite duotone;
  duotone.mode = 8, duotone.depth = 8, duotone.channels = 1;
  struct Case {
    const char* name;
    Composite spec;
    const char* map;
  };
  for (const Case& c : {Case{"f32.psd", rgb32, "rgb"}, Case{"duo.psd", duotone, "gray"}}) {
    const Bytes file = make(c.spec);
    const auto path = dir / c.name;
    std::string error;
    ASSERT_TRUE(phototiff::write_bytes_to_file(path.string(), file, &error)) << error;
    std::string theirs;
    ASSERT_TRUE(korvi::testing::run_program_output(
        {"convert", path.string() + "[0]", "-depth", "16", "-endian", "MSB", std::string(c.map) + ":-"}, &theirs))
        << c.name;
    std::string note;
    auto doc = phototiff::open_psd(file.data(), file.size(), &note);
    ASSERT_TRUE(doc) << note;
    const auto* layer = doc->active_pixel_layer();
    const std::size_t n = layer->planes.size();
    ASSERT_EQ(theirs.size(), c.spec.width * c.spec.height * n * 2) << c.name;
    for (std::uint32_t y = 0; y < c.spec.height; ++y)
      for (std::uint32_t x = 0; x < c.spec.width; ++x)
        for (std::size_t ch = 0; ch < n; ++ch) {
          const std::size_t at = ((y * c.spec.width + x) * n + ch) * 2;
          const int their = static_cast<std::uint8_t>(theirs[at]) << 8 | static_cast<std::uint8_t>(theirs[at + 1]);
          const int ours = doc->depth == 16 ? layer->deep_planes[ch].row(y)[x] : layer->planes[ch].row(y)[x] * 257;
          ASSERT_NEAR(ours, their, 1) << c.name << " " << x << "," << y << " channel " << ch;
        }
  }
}

}  // namespace
