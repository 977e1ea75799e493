// The WebP and JPEG XL encoders: their limits and metadata, and their files
// against libwebp's and libjxl's own tools (dwebp, webpmux, djxl, cwebp,
// cjxl), which must read them back exactly when lossless and land where
// their own encoders land when lossy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "raster-formats/encode/jxl_encoder.h"
#include "raster-formats/encode/webp_encoder.h"
#include "raster-formats/tests/real_files.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using korvi::testing::program_on_path;
using korvi::testing::run_program;

// RGBA: a gradient over a checker of alpha levels, transparent pixels with
// colour under them.
Bytes test_rgba(int width, int height) {
  Bytes rgba(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
      p[0] = static_cast<std::uint8_t>(x * 255 / (width - 1));
      p[1] = static_cast<std::uint8_t>(y * 255 / (height - 1));
      p[2] = static_cast<std::uint8_t>((x * 7 + y * 13) & 255);
      p[3] = static_cast<std::uint8_t>(((x / 8 + y / 8) % 4) * 85);
    }
  }
  return rgba;
}

bool save(const std::filesystem::path& path, const Bytes& bytes) {
  return platform::write_file_atomically(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), nullptr, 0644);
}

Bytes load(const std::filesystem::path& path) {
  Bytes bytes;
  platform::read_file(path, &bytes);
  return bytes;
}

double psnr(const std::vector<std::uint16_t>& a, const std::vector<std::uint16_t>& b, double peak) {
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
  const double mse = sum / static_cast<double>(a.size());
  return mse == 0 ? 99 : 10 * std::log10(peak * peak / mse);
}

TEST(WebPEncoder, resolution_block_holds_whole_and_fractional_inches) {
  const Bytes whole = photoanim::resolution_exif(72);
  ASSERT_EQ(whole.size(), 66u);
  EXPECT_EQ(std::memcmp(whole.data(), "II*\0\x08\0\0\0\x03\0", 10), 0);
  auto u32 = [](const Bytes& b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
  };
  EXPECT_EQ(u32(whole, 50), 72u);
  EXPECT_EQ(u32(whole, 54), 1u);
  EXPECT_EQ(u32(whole, 58), 72u);
  const Bytes half = photoanim::resolution_exif(72.5);
  EXPECT_EQ(u32(half, 50), 725000u);
  EXPECT_EQ(u32(half, 54), 10000u);
  EXPECT_EQ(photoanim::resolution_exif(1'000'000).size(), 66u);
  for (double bad : {0.0, -3.0, 1'000'001.0, std::nan("")}) EXPECT_TRUE(photoanim::resolution_exif(bad).empty());
}

TEST(WebPEncoder, refusals_name_the_limit) {
  const Bytes rgba = test_rgba(16, 16);
  Bytes out;
  std::string error;
  photoanim::WebPOptions options;
  EXPECT_FALSE(photoanim::write_webp(nullptr, 16, 16, 64, options, out, error));
  EXPECT_EQ(error, "There are no pixels to encode.");
  EXPECT_FALSE(photoanim::write_webp(rgba.data(), 0, 16, 64, options, out, error));
  EXPECT_EQ(error, "The image has no pixels.");
  EXPECT_FALSE(photoanim::write_webp(rgba.data(), 16384, 1, 65536, options, out, error));
  EXPECT_EQ(error, "The image is 16384 x 1 pixels; the WebP format cannot hold a side larger than 16383 pixels.");
  EXPECT_FALSE(photoanim::write_webp(rgba.data(), 16, 16, 63, options, out, error));
  EXPECT_EQ(error, "The pixel rows are shorter than the image is wide.");
  EXPECT_TRUE(out.empty());
  ASSERT_TRUE(photoanim::write_webp(rgba.data(), 16, 16, 64, options, out, error)) << error;
  EXPECT_TRUE(error.empty());
}

TEST(WebPEncoder, lossless_files_read_back_exactly_with_their_profile_and_resolution) {
  constexpr int w = 37, h = 23;
  const Bytes rgba = test_rgba(w, h);
  // A padded stride: the encoder must take rows from where they start.
  Bytes padded(static_cast<std::size_t>(w * 4 + 12) * h, 0xEE);
  for (int y = 0; y < h; ++y) std::memcpy(padded.data() + y * (w * 4 + 12), rgba.data() + y * w * 4, w * 4);
  photoanim::WebPOptions options;
  options.lossless = true;
  options.quality = 3;  // ignored
  options.icc = Bytes(300, 7);
  Bytes file;
  std::string error;
  ASSERT_TRUE(photoanim::write_webp(padded.data(), w, h, w * 4 + 12, options, file, error)) << error;
  photoanim::WebPInfo info;
  ASSERT_TRUE(photoanim::webp_info(file.data(), file.size(), info));
  EXPECT_EQ(info.width, w);
  EXPECT_TRUE(info.lossless);
  EXPECT_TRUE(info.has_alpha);
  std::vector<std::uint32_t> pixels;
  int dw = 0, dh = 0;
  ASSERT_TRUE(photoanim::webp_decode(file.data(), file.size(), pixels, dw, dh));
  ASSERT_EQ(pixels.size() * 4, rgba.size());
  EXPECT_EQ(std::memcmp(pixels.data(), rgba.data(), rgba.size()), 0) << "colours under transparency stay exact";
  Bytes chunk;
  ASSERT_TRUE(photoanim::webp_chunk(file.data(), file.size(), "ICCP", chunk));
  EXPECT_EQ(chunk, options.icc);
  ASSERT_TRUE(photoanim::webp_chunk(file.data(), file.size(), "EXIF", chunk));
  EXPECT_EQ(chunk, photoanim::resolution_exif(72));

  if (!program_on_path("dwebp") || !program_on_path("webpmux")) GTEST_SKIP() << "dwebp or webpmux is not installed";
  korvi::testing::TempDir dir;
  ASSERT_TRUE(save(dir / "ours.webp", file));
  std::string why;
  ASSERT_TRUE(run_program({"dwebp", (dir / "ours.webp").string(), "-pam", "-o", (dir / "ours.pam").string()}, {}, &why))
      << why;
  fixtures::ReferenceImage decoded;
  ASSERT_TRUE(fixtures::read_pam(dir / "ours.pam", &decoded));
  ASSERT_EQ(decoded.samples.size(), rgba.size());
  for (std::size_t i = 0; i < rgba.size(); ++i) ASSERT_EQ(decoded.samples[i], rgba[i]) << "sample " << i;
  std::string report;
  ASSERT_TRUE(korvi::testing::run_program_output({"webpmux", "-info", (dir / "ours.webp").string()}, &report, {}, &why))
      << why;
  EXPECT_NE(report.find("Size of the ICC profile data: 300"), std::string::npos) << report;
  EXPECT_NE(report.find("Size of the EXIF metadata: 66"), std::string::npos) << report;
}

TEST(WebPEncoder, without_profile_or_resolution_the_file_is_the_bare_bitstream) {
  const Bytes rgba = test_rgba(8, 8);
  photoanim::WebPOptions options;
  options.resolution = 0;
  Bytes file;
  std::string error;
  ASSERT_TRUE(photoanim::write_webp(rgba.data(), 8, 8, 32, options, file, error)) << error;
  ASSERT_GE(file.size(), 16u);
  EXPECT_EQ(std::memcmp(file.data() + 12, "VP8", 3), 0) << "no VP8X container";
  Bytes chunk;
  EXPECT_FALSE(photoanim::webp_chunk(file.data(), file.size(), "EXIF", chunk));
}

TEST(WebPEncoder, animations_keep_frames_delays_and_loop) {
  constexpr int w = 20, h = 10;
  Bytes a = test_rgba(w, h), b(a.size(), 200);
  const std::uint8_t* frames[] = {a.data(), b.data()};
  const int delays[] = {0, 250};
  std::uint8_t* data = nullptr;
  std::size_t size = 0;
  char error[256] = {0};
  ASSERT_EQ(korvi_webp_anim_encode(frames, delays, 2, w, h, w * 4, 80, 1, -4, nullptr, 0, nullptr, 0, &data, &size,
                                   error, sizeof error),
            1)
      << error;
  photoanim::WebPAnimInfo info;
  ASSERT_TRUE(photoanim::webp_anim_info(data, size, info));
  EXPECT_EQ(info.frame_count, 2);
  EXPECT_EQ(info.loop_count, 0);
  std::vector<std::uint32_t> pixels;
  int fw = 0, fh = 0, stamp = 0;
  ASSERT_TRUE(photoanim::webp_anim_frame(data, size, 1, pixels, fw, fh, stamp));
  EXPECT_EQ(stamp, 251) << "a delay of 0 advances by 1 ms";
  EXPECT_EQ(std::memcmp(pixels.data(), b.data(), b.size()), 0);
  EXPECT_FALSE(photoanim::webp_anim_frame(data, size, 2, pixels, fw, fh, stamp));
  korvi_webp_free(data);
  EXPECT_EQ(korvi_webp_anim_encode(frames, delays, 0, w, h, w * 4, 80, 1, 0, nullptr, 0, nullptr, 0, &data, &size,
                                   error, sizeof error),
            0);
  EXPECT_STREQ(error, "an animation needs at least one frame");
}

TEST(JxlEncoder, distance_follows_libjxl_mapping) {
  EXPECT_FLOAT_EQ(photodoc::jxl_distance_from_quality(100), 0.0f);
  EXPECT_NEAR(photodoc::jxl_distance_from_quality(90), 1.0f, 1e-5);
  EXPECT_NEAR(photodoc::jxl_distance_from_quality(0), 25.0f, 1e-5);
  EXPECT_NEAR(photodoc::jxl_distance_from_quality(-50), 25.0f, 1e-5);
  EXPECT_NEAR(photodoc::jxl_distance_from_quality(30), 6.4f, 1e-5);
}

TEST(JxlEncoder, refusals_come_before_any_encoding) {
  const Bytes one(16, 0);
  Bytes out;
  std::string error;
  photodoc::JxlOptions options;
  struct Case {
    photodoc::JxlImage image;
    std::uint64_t stride;
    const char* sentence;
  };
  const Case cases[] = {
      {{0, 4, 3, false, 8}, 12, "The image has no pixels."},
      {{4, 4, 2, false, 8}, 8, "Only grayscale and RGB images can be written as JPEG XL."},
      {{4, 4, 3, false, 12}, 24, "Only 8-bit and 16-bit samples can be written as JPEG XL."},
      {{(1u << 30) + 1, 1, 1, false, 8}, 1u << 31,
       "The image is 1073741825 x 1 pixels; the JPEG XL format cannot hold a side larger than 1073741824 pixels."},
      {{1u << 30, 1025, 1, false, 8}, 1u << 30,
       "The image has more than 1099511627776 pixels, which is more than the JPEG XL format can hold."},
      {{4, 4, 1, true, 16}, 15, "The pixel rows are shorter than the image is wide."},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(photodoc::write_jxl(one.data(), c.stride, c.image, options, out, error));
    EXPECT_EQ(error, c.sentence);
  }
  EXPECT_FALSE(photodoc::write_jxl(nullptr, 12, {4, 4, 3, false, 8}, options, out, error));
  EXPECT_EQ(error, "There are no pixels to encode.");
}

struct JxlCase {
  const char* name;
  std::uint32_t channels;
  bool alpha;
  std::uint32_t bits;
  std::uint64_t padding;
};

// Interleaved samples for a case, with `padding` bytes after each row.
Bytes jxl_samples(const JxlCase& c, int w, int h, std::uint64_t* stride) {
  const std::uint32_t per = c.channels + (c.alpha ? 1 : 0), bytes = c.bits / 8;
  *stride = static_cast<std::uint64_t>(w) * per * bytes + c.padding;
  Bytes out(*stride * h, 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      for (std::uint32_t s = 0; s < per; ++s) {
        const std::uint32_t v = (x * 2311u + y * 977u + s * 40503u) * 2654435761u >> 16;
        std::uint8_t* p = out.data() + y * *stride + (static_cast<std::size_t>(x) * per + s) * bytes;
        if (bytes == 2) {
          const auto v16 = static_cast<std::uint16_t>(v);
          std::memcpy(p, &v16, 2);
        } else {
          *p = static_cast<std::uint8_t>(v);
        }
      }
    }
  }
  return out;
}

TEST(JxlEncoder, lossless_files_read_back_exactly_through_djxl) {
  const JxlCase cases[] = {
      {"rgb8", 3, false, 8, 0}, {"rgba8", 3, true, 8, 5}, {"gray16", 1, false, 16, 0},
      {"graya16 padded", 1, true, 16, 6}, {"rgba16", 3, true, 16, 0},
  };
  constexpr int w = 29, h = 17;
  korvi::testing::TempDir dir;
  const bool peers = program_on_path("djxl") && program_on_path("convert");
  for (const JxlCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint64_t stride = 0;
    const Bytes samples = jxl_samples(c, w, h, &stride);
    photodoc::JxlOptions options;
    options.lossless = true;
    Bytes file;
    std::string error;
    ASSERT_TRUE(photodoc::write_jxl(samples.data(), stride, {w, h, c.channels, c.alpha, c.bits}, options, file, error))
        << error;
    photodoc::JxlInfo info;
    Bytes decoded;
    ASSERT_TRUE(photodoc::jxl_decode(file.data(), file.size(), static_cast<int>(c.bits), decoded, info));
    EXPECT_EQ(info.channels, c.channels);
    EXPECT_EQ(info.has_alpha, c.alpha);
    EXPECT_EQ(info.bits, c.bits);
    EXPECT_TRUE(info.in_container) << "the resolution box needs the container";
    const std::size_t row = stride - c.padding;
    for (int y = 0; y < h; ++y) {
      ASSERT_EQ(std::memcmp(decoded.data() + y * row, samples.data() + y * stride, row), 0) << "row " << y;
    }
    Bytes exif;
    ASSERT_TRUE(photodoc::jxl_box(file.data(), file.size(), "Exif", exif));
    ASSERT_GE(exif.size(), 6u);
    EXPECT_EQ(std::memcmp(exif.data(), "\0\0\0\0II", 6), 0);
    if (!peers) continue;
    const auto jxl = dir / (std::string(c.name) + ".jxl");
    const auto png = dir / (std::string(c.name) + ".png");
    const auto pam = dir / (std::string(c.name) + ".pam");
    ASSERT_TRUE(save(jxl, file));
    std::string why;
    ASSERT_TRUE(run_program({"djxl", jxl.string(), png.string()}, {}, &why)) << why;
    ASSERT_TRUE(run_program({"convert", png.string(), pam.string()}, {}, &why)) << why;
    fixtures::ReferenceImage peer;
    ASSERT_TRUE(fixtures::read_pam(pam, &peer));
    ASSERT_EQ(peer.samples.size(), static_cast<std::size_t>(w) * h * (c.channels + c.alpha));
    EXPECT_EQ(peer.maxval, c.bits == 16 ? 65535 : 255);
    for (std::size_t i = 0; i < peer.samples.size(); ++i) {
      const std::size_t y = i / (row / (c.bits / 8)), in_row = i % (row / (c.bits / 8));
      std::uint16_t ours = 0;
      if (c.bits == 16) {
        std::memcpy(&ours, samples.data() + y * stride + in_row * 2, 2);
      } else {
        ours = samples[y * stride + in_row];
      }
      ASSERT_EQ(peer.samples[i], ours) << "sample " << i;
    }
  }
  if (!peers) GTEST_SKIP() << "djxl or ImageMagick's convert is not installed";
}

TEST(JxlEncoder, no_resolution_no_profile_writes_a_bare_srgb_codestream) {
  const JxlCase c{"gray8", 1, false, 8, 0};
  std::uint64_t stride = 0;
  const Bytes samples = jxl_samples(c, 8, 8, &stride);
  photodoc::JxlOptions options;
  options.resolution = 0;
  Bytes file;
  std::string error;
  ASSERT_TRUE(photodoc::write_jxl(samples.data(), stride, {8, 8, 1, false, 8}, options, file, error)) << error;
  ASSERT_GE(file.size(), 2u);
  EXPECT_EQ(file[0], 0xFF);
  EXPECT_EQ(file[1], 0x0A);
  photodoc::JxlInfo info;
  ASSERT_TRUE(photodoc::jxl_probe(file.data(), file.size(), info));
  EXPECT_FALSE(info.in_container);
  Bytes icc;
  ASSERT_TRUE(photodoc::jxl_icc_profile(file.data(), file.size(), icc));
  ASSERT_GE(icc.size(), 20u);
  EXPECT_EQ(std::memcmp(icc.data() + 16, "GRAY", 4), 0);
}

// A detailed picture (ImageMagick's fractal plasma, seeded) as 8-bit RGB
// samples and as a PNG for the peers.
bool photo(const korvi::testing::TempDir& dir, int w, int h, Bytes* rgb, std::string* why) {
  const auto png = dir / "photo.png", pam = dir / "photo.pam";
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  if (!run_program({"convert", "-seed", "7", "-size", size, "plasma:fractal", "-blur", "0x0.7", "-depth", "8",
                    png.string()},
                   {}, why) ||
      !run_program({"convert", png.string(), pam.string()}, {}, why) ||
      !run_program({"convert", png.string(), (dir / "photo.ppm").string()}, {}, why)) {
    return false;
  }
  fixtures::ReferenceImage image;
  if (!fixtures::read_pam(pam, &image) || image.channels != 3) return false;
  rgb->assign(image.samples.begin(), image.samples.end());
  return true;
}

std::vector<std::uint16_t> widen(const Bytes& b) { return {b.begin(), b.end()}; }

TEST(LossyEncoders, land_within_a_fraction_of_a_decibel_and_a_tenth_of_the_size_of_the_reference_tools) {
  for (const char* tool : {"convert", "cwebp", "dwebp", "cjxl", "djxl"}) {
    if (!program_on_path(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  constexpr int w = 320, h = 240;
  korvi::testing::TempDir dir;
  Bytes rgb;
  std::string why;
  ASSERT_TRUE(photo(dir, w, h, &rgb, &why)) << why;
  Bytes rgba(static_cast<std::size_t>(w) * h * 4, 255);
  for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i) std::memcpy(&rgba[i * 4], &rgb[i * 3], 3);
  auto decoded = [&](const std::filesystem::path& file, bool webp) {
    const auto pam = file.string() + ".pam";
    std::vector<std::string> argv = webp ? std::vector<std::string>{"dwebp", file.string(), "-pam", "-o", pam}
                                         : std::vector<std::string>{"djxl", file.string(), file.string() + ".png"};
    EXPECT_TRUE(run_program(argv, {}, &why)) << why;
    if (!webp) EXPECT_TRUE(run_program({"convert", file.string() + ".png", pam}, {}, &why)) << why;
    fixtures::ReferenceImage image;
    EXPECT_TRUE(fixtures::read_pam(pam, &image));
    std::vector<std::uint16_t> out;
    for (std::size_t i = 0; i < image.samples.size(); ++i) {
      if (image.channels != 4 || i % 4 != 3) out.push_back(image.samples[i]);
    }
    return out;
  };
  for (int quality : {50, 75, 90}) {
    SCOPED_TRACE("quality " + std::to_string(quality));
    const std::string q = std::to_string(quality);
    photoanim::WebPOptions webp;
    webp.quality = static_cast<float>(quality);
    Bytes ours;
    std::string error;
    ASSERT_TRUE(photoanim::write_webp(rgba.data(), w, h, w * 4, webp, ours, error)) << error;
    ASSERT_TRUE(save(dir / "ours.webp", ours));
    ASSERT_TRUE(run_program({"cwebp", "-quiet", "-q", q, (dir / "photo.png").string(), "-o",
                             (dir / "theirs.webp").string()},
                            {}, &why))
        << why;
    const double webp_ours = psnr(decoded(dir / "ours.webp", true), widen(rgb), 255);
    const double webp_theirs = psnr(decoded(dir / "theirs.webp", true), widen(rgb), 255);
    EXPECT_NEAR(webp_ours, webp_theirs, 0.3);
    const double webp_size = static_cast<double>(load(dir / "theirs.webp").size());
    EXPECT_NEAR(static_cast<double>(ours.size()), webp_size, webp_size * 0.1);

    photodoc::JxlOptions jxl;
    jxl.quality = static_cast<float>(quality);
    ASSERT_TRUE(photodoc::write_jxl(rgb.data(), w * 3, {w, h, 3, false, 8}, jxl, ours, error)) << error;
    ASSERT_TRUE(save(dir / "ours.jxl", ours));
    // PPM: cjxl would take the colour chunks ImageMagick writes into a PNG.
    ASSERT_TRUE(run_program({"cjxl", "--quiet", "-q", q, (dir / "photo.ppm").string(), (dir / "theirs.jxl").string()},
                            {}, &why))
        << why;
    const double jxl_ours = psnr(decoded(dir / "ours.jxl", false), widen(rgb), 255);
    const double jxl_theirs = psnr(decoded(dir / "theirs.jxl", false), widen(rgb), 255);
    EXPECT_NEAR(jxl_ours, jxl_theirs, 0.3);
    const double jxl_size = static_cast<double>(load(dir / "theirs.jxl").size());
    EXPECT_NEAR(static_cast<double>(ours.size()), jxl_size, jxl_size * 0.1);
  }
}

}  // namespace
