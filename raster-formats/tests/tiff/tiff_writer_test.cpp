// The TIFF writer: the samples and tags of each mode, files that read back
// as the document that was written, and the memory a save takes beside
// the document.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <tuple>
#include <vector>

#include <tiffio.h>

#include "raster-engine/document/bit_depth.h"
#include "raster-engine/document/group_layer.h"
#include "raster-formats/tests/allocation_meter.h"
#include "raster-formats/tiff/flatten_planes.h"
#include "raster-formats/tests/tiff_directory.h"
#include "raster-formats/tiff/tiff_reader.h"
#include "raster-formats/tests/layered_fixtures.h"
#include "raster-formats/tiff/tiff_writer.h"
#include "platform/worker_pool.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

using photodoc::DivuzDocument;
using photodoc::Mode;
using photodoc::PixelLayer;
using photodoc::Plane8;
using phototiff::Bytes;

// A document of one canvas-sized layer whose sample (y, x) of plane c is
// (y * 31 + x * 7 + c * 50) mod 256.
std::unique_ptr<DivuzDocument> patterned(Mode mode, std::int32_t rows, std::int32_t cols, bool alpha) {
  // Bitmap and Indexed documents are made without transparency even when the caller asks for it,
  // so a loop over all modes can pass the same flag. Such a caller must remember that "with alpha"
  // changes nothing for those two.
  const bool allowed = alpha && mode != Mode::Bitmap && mode != Mode::Indexed;
  auto doc = DivuzDocument::create(mode, rows, cols, allowed);
  PixelLayer* layer = doc->active_pixel_layer();
  for (std::size_t c = 0; c < layer->planes.size(); ++c) {
    for (std::int32_t y = 0; y < rows; ++y) {
      for (std::int32_t x = 0; x < cols; ++x) {
        // The modulo keeps the sum inside a byte, and the weights 31, 7 and 50 make neighbouring
        // rows, columns and planes differ, so a swapped axis or plane shows up. Sample (2, 3) of
        // plane 1 is 62 + 21 + 50 = 133.
        std::uint8_t v = static_cast<std::uint8_t>((y * 31 + x * 7 + static_cast<int>(c) * 50) % 256);
        // A bilevel file keeps one bit a pixel, so only 0 and 255 can come back unchanged. The 133
        // above becomes 255 here.
        if (mode == Mode::Bitmap) v = v < 128 ? 0 : 255;
        layer->planes[c].row(y)[x] = v;
      }
    }
  }
  if (allowed) {
    for (std::int32_t y = 0; y < rows; ++y) {
      // The cast wraps the ramp: in row 0, column 12 holds 240 and column 13 holds 260 - 256 = 4.
      // The alpha therefore runs from transparent to nearly opaque several times across a wide
      // document.
      for (std::int32_t x = 0; x < cols; ++x) layer->alpha->row(y)[x] = static_cast<std::uint8_t>(x * 20 + y);
    }
  }
  return doc;
}

// A finished save together with its first directory. Strip offsets found in the directory are
// positions in the file bytes, so a test can look up a tag and then check the stored sample it
// points to.
struct Written {
  Bytes file;
  fixtures::TiffIfd ifd;
};

// Writes in memory and parses the result, which is how most tests here get their tags. The checks
// are EXPECT because ASSERT cannot be used in a function that returns a value: a failed write is
// recorded, but the caller still goes on with whatever was produced.
Written write(const DivuzDocument& doc, const phototiff::TiffWriteOptions& options = {}) {
  Written w;
  std::string error;
  EXPECT_TRUE(phototiff::write_tiff(doc, w.file, options, &error)) << error;
  fixtures::TiffBytes view{w.file.data(), w.file.size()};
  EXPECT_TRUE(fixtures::check_tiff_header(view));
  // Only the data pointer and size are given to the view, so its byte order and first_ifd are read
  // after the header check, not before it.
  EXPECT_EQ(view.big_endian, !options.little_endian);
  EXPECT_TRUE(fixtures::read_ifd(view, view.first_ifd, w.ifd));
  return w;
}

// Compares the colour planes of the first root layer of each document. A failed ASSERT leaves this
// helper only, not the test that called it, so the label has to say which case it was.
void expect_same_pixels(const DivuzDocument& a, const DivuzDocument& b, const std::string& label) {
  ASSERT_EQ(a.width, b.width) << label;
  ASSERT_EQ(a.height, b.height) << label;
  // The casts are unchecked: both documents must have a pixel layer, not a group, as their first
  // root.
  const auto* la = static_cast<const PixelLayer*>(a.layers.roots.front().get());
  const auto* lb = static_cast<const PixelLayer*>(b.layers.roots.front().get());
  // The plane counts must agree before the loops start, since the index runs over the first
  // document's planes and is used on both.
  ASSERT_EQ(la->planes.size(), lb->planes.size()) << label;
  for (std::size_t c = 0; c < la->planes.size(); ++c) {
    for (std::int32_t y = 0; y < a.height; ++y) {
      for (std::int32_t x = 0; x < a.width; ++x) {
        ASSERT_EQ(la->planes[c].row(y)[x], lb->planes[c].row(y)[x]) << label << " plane " << c << " at " << x << "," << y;
      }
    }
  }
  // For transparency only its presence is compared, not its values.
  ASSERT_EQ(la->alpha.has_value(), lb->alpha.has_value()) << label;
}

// Six modes, nine cases and two alpha choices make 108 saves. Pixels must return exactly, so only
// lossless compressions belong in this table; JPEG has a test of its own with tolerances.
TEST(TiffWriter, every_mode_reads_back_as_written_in_each_compression_and_pixel_order) {
  using phototiff::TiffCompression;
  // The scheme is the number expected in the Compression tag (259): 1 for uncompressed, 5 for LZW,
  // 8 for Deflate.
  struct Case {
    TiffCompression compression;
    bool planar, little;
    const char* name;
    std::uint32_t scheme;
  };
  const Case cases[] = {{TiffCompression::none, false, false, " raw", 1},
                        {TiffCompression::lzw, false, false, " LZW", 5},
                        {TiffCompression::zip, false, false, " ZIP", 8},
                        {TiffCompression::none, true, false, " raw planar", 1},
                        {TiffCompression::lzw, true, false, " LZW planar", 5},
                        {TiffCompression::zip, true, false, " ZIP planar", 8},
                        {TiffCompression::none, false, true, " raw little-endian", 1},
                        {TiffCompression::lzw, true, true, " LZW planar little-endian", 5},
                        {TiffCompression::zip, false, true, " ZIP little-endian", 8}};
  // With and without transparency: an opaque RGB composite takes the
  // three-sample road of the strip filler.
  for (Mode mode : {Mode::Bitmap, Mode::Grayscale, Mode::Indexed, Mode::RGB, Mode::CMYK, Mode::Lab}) {
    for (const Case& c : cases) {
      for (const bool alpha : {true, false}) {
        auto doc = patterned(mode, 70, 33, alpha);
        if (mode == Mode::Indexed) photodoc::ColorTable::identity(&doc->color_table);
        phototiff::TiffWriteOptions options;
        options.compression = c.compression;
        options.planar = c.planar;
        options.little_endian = c.little;
        // 70 rows do not divide by 16: there are four full strips and a last one of 6 rows, so the
        // short final strip is tested in each case. The 33 columns likewise leave a bilevel row
        // with 7 spare bits in its fifth byte.
        options.rows_per_strip = 16;
        // With layers in the file the reader could take the pixels from the layer block; leaving
        // them out makes the strips the only source.
        options.write_layers = false;
        const std::string label = std::string(photodoc::mode_name(mode)) + c.name + (alpha ? " with alpha" : "");
        const Written w = write(*doc, options);
        std::string error;
        auto back = phototiff::read_divuz_tiff_bytes(w.file.data(), w.file.size(), &error);
        ASSERT_TRUE(back) << label << ": " << error;
        EXPECT_EQ(back->mode, mode) << label;
        expect_same_pixels(*doc, *back, label);
        EXPECT_EQ(fixtures::get_uint(w.ifd, 259, 0), c.scheme) << label;
        // The Predictor tag (317) goes with LZW and ZIP, which pack differences between
        // neighbouring samples better than the samples themselves. Single bits are not
        // differenced, so Bitmap has no such tag under any compression.
        EXPECT_EQ(fixtures::find_entry(w.ifd, 317) != nullptr, c.compression != TiffCompression::none && mode != Mode::Bitmap)
            << label;
        // One sample a pixel is never split: opaque grey has no second plane.
        const bool separate = c.planar && mode != Mode::Bitmap && mode != Mode::Indexed &&
                              (alpha || mode != Mode::Grayscale);
        // The last argument of get_uint is the value for an absent tag. It is 0 here because
        // PlanarConfiguration is 1 or 2, so a missing tag cannot pass as either.
        EXPECT_EQ(fixtures::get_uint(w.ifd, 284, 0), separate ? 2u : 1u) << label;
      }
    }
  }
}

TEST(TiffWriter, samples_and_tags_follow_the_mode) {
  auto rgb = patterned(Mode::RGB, 1, 1, false);
  Written w = write(*rgb);
  EXPECT_EQ(fixtures::get_uint(w.ifd, 277, 0), 3u);
  EXPECT_EQ(fixtures::get_uints(w.ifd, 258), (std::vector<std::uint32_t>{8, 8, 8}));
  EXPECT_FALSE(fixtures::find_entry(w.ifd, 338));
  EXPECT_EQ(fixtures::get_ascii(w.ifd, 305), "Korvi");
  // The text form "YYYY:MM:DD HH:MM:SS" has 19 characters, without the closing NUL.
  EXPECT_EQ(fixtures::get_ascii(w.ifd, 306).size(), 19u);
  EXPECT_EQ(fixtures::get_uint(w.ifd, 274, 0), 1u);

  // Transparency and two alpha channels, with and without save_transparency.
  auto layered = patterned(Mode::RGB, 4, 4, true);
  for (int i = 0; i < 2; ++i) {
    photodoc::AlphaChannel channel;
    channel.name = "Mask " + std::to_string(i);
    channel.plane = Plane8::allocate(4, 4, static_cast<std::uint8_t>(100 + i));
    layered->alpha_channels.push_back(std::move(channel));
  }
  w = write(*layered);
  // Three colours, one transparency sample and two channels make six. In ExtraSamples below, 2
  // marks unassociated alpha and 0 an unspecified sample, so transparency must come before the
  // named channels.
  EXPECT_EQ(fixtures::get_uint(w.ifd, 277, 0), 6u);
  EXPECT_EQ(fixtures::get_uints(w.ifd, 338), (std::vector<std::uint32_t>{2, 0, 0}));
  phototiff::TiffWriteOptions no_alpha;
  no_alpha.save_transparency = false;
  w = write(*layered, no_alpha);
  // Dropping the transparency removes its sample and its 2 from ExtraSamples, while the two alpha
  // channels stay.
  EXPECT_EQ(fixtures::get_uint(w.ifd, 277, 0), 5u);
  EXPECT_EQ(fixtures::get_uints(w.ifd, 338), (std::vector<std::uint32_t>{0, 0}));

  // 100 rows at 64 rows per strip: two strips; 0 rows per strip: one row each.
  auto tall = patterned(Mode::Grayscale, 100, 3, false);
  w = write(*tall);
  // The default of 64 rows splits 100 rows into strips of 64 and 36.
  EXPECT_EQ(fixtures::get_uints(w.ifd, 273).size(), 2u);
  EXPECT_EQ(fixtures::get_uint(w.ifd, 278, 0), 64u);
  phototiff::TiffWriteOptions single;
  single.rows_per_strip = 0;
  w = write(*tall, single);
  EXPECT_EQ(fixtures::get_uints(w.ifd, 273).size(), 100u);

  // Bitmap: 10 columns in 2 bytes a row, black (below 128) as 1 bits.
  auto bitmap = DivuzDocument::create(Mode::Bitmap, 1, 10, false);
  bitmap->active_pixel_layer()->planes[0].row(0)[0] = 0;
  phototiff::TiffWriteOptions raw;
  raw.compression = phototiff::TiffCompression::none;
  w = write(*bitmap, raw);
  // The fallback is 9 because the expected value is 0, which a missing tag must not imitate.
  // Photometric 0 means that zero bits are white.
  EXPECT_EQ(fixtures::get_uint(w.ifd, 262, 9), 0u);
  // Without compression the strip's byte count is exactly its row size: 10 bits rounded up to 2
  // bytes.
  EXPECT_EQ(fixtures::get_uints(w.ifd, 279), (std::vector<std::uint32_t>{2}));
  // Only column 0 was set to black, so the first byte is 1000 0000 in binary: the leftmost pixel
  // is the highest bit.
  EXPECT_EQ(w.file[fixtures::get_uint(w.ifd, 273, 0)], 0x80);

  // CMYK writes InkSet 1 and complements; Lab stores a = 128 as 0.
  auto cmyk = DivuzDocument::create(Mode::CMYK, 1, 1, false);
  w = write(*cmyk, raw);
  EXPECT_EQ(fixtures::get_uint(w.ifd, 332, 0), 1u);
  // The ink is read from the new document rather than assumed, so the check holds for whatever
  // value a fresh canvas starts with. A document value of 255 would be stored as 0.
  const std::uint8_t ink = cmyk->active_pixel_layer()->planes[0].row(0)[0];
  EXPECT_EQ(w.file[fixtures::get_uint(w.ifd, 273, 0)], 255 - ink);
  auto lab = DivuzDocument::create(Mode::Lab, 1, 1, false);
  lab->active_pixel_layer()->planes[1].row(0)[0] = 128;
  w = write(*lab, raw);
  // In raw chunky order the first pixel's samples lie side by side, so offset 1 is its second
  // sample. TIFF keeps a and b of this Lab form as signed values around zero: 128 - 128 = 0.
  EXPECT_EQ(w.file[fixtures::get_uint(w.ifd, 273, 0) + 1], 0);

  // Indexed: a 768-value map of the table x 257, never an alpha sample.
  auto indexed = patterned(Mode::Indexed, 2, 2, false);
  indexed->color_table.r[1] = 7;
  w = write(*indexed);
  const std::vector<std::uint32_t> map = fixtures::get_uints(w.ifd, 320);
  // The map holds 256 reds, then 256 greens, then 256 blues. The size is asserted before map[1],
  // the red of entry 1, is read.
  ASSERT_EQ(map.size(), 768u);
  // Multiplying by 257 spreads a byte over the full 16-bit range: 255 becomes 65535, and 7 becomes
  // 1799.
  EXPECT_EQ(map[1], 7u * 257);
  EXPECT_FALSE(fixtures::find_entry(w.ifd, 338));
}

TEST(TiffWriter, resolution_is_a_reduced_fraction_with_72_for_nonsense) {
  struct Case {
    double dpi;
    std::uint32_t n, d;
  };
  // 72.5 shows the reduction: it must come out as 145/2, not as 725/10. Zero and two million are
  // taken as unusable and give 72/1, so the fraction never has a zero on either side.
  for (const Case& c : {Case{72, 72, 1}, Case{300, 300, 1}, Case{72.5, 145, 2}, Case{0, 72, 1}, Case{2e6, 72, 1}}) {
    std::uint32_t n = 0, d = 0;
    phototiff::resolution_rational(c.dpi, &n, &d);
    EXPECT_EQ(n, c.n) << c.dpi;
    EXPECT_EQ(d, c.d) << c.dpi;
  }
}

TEST(TiffWriter, sixteen_bit_documents_keep_their_precision_when_one_plain_layer_shows) {
  auto doc = patterned(Mode::RGB, 3, 5, false);
  doc->depth = 16;
  PixelLayer* layer = doc->active_pixel_layer();
  ASSERT_TRUE(layer->promote_to_deep());
  // 0x1234 is not a byte times 257, the nearest such value below being 0x1212. It therefore comes
  // back only if no step of the save and load goes through 8 bits.
  layer->deep_planes[1].row(2)[4] = 0x1234;
  // The 8-bit planes are a proxy of the deep ones and are brought up to date after a direct edit
  // of the deep samples. The rectangle is top, left, bottom, right, so 3 rows and 5 columns.
  layer->proxy_from_deep({0, 0, 3, 5});
  const Written w = write(*doc);
  auto back = phototiff::read_divuz_tiff_bytes(w.file.data(), w.file.size());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->depth, 16);
  EXPECT_EQ(back->active_pixel_layer()->deep_planes[1].row(2)[4], 0x1234);

  // With a compositor hook, what the 16-bit stack draws (any blend mode)
  // keeps its precision; what only the compositor draws (blend-if ranges) is
  // its 8-bit values x 257.
  phototiff::TiffWriteOptions hooked;
  // The hook has a fourth parameter for an error sentence that flatten_to_planes does not take,
  // hence the wrapper. It supplies 8-bit planes only, so any 16-bit precision in the result must
  // come from the writer itself.
  hooked.flatten = [](const DivuzDocument& d, std::vector<Plane8>& p, std::optional<Plane8>& a, std::string*) {
    return phototiff::flatten_to_planes(d, p, a);
  };
  hooked.write_layers = false;
  for (const int variant : {0, 1, 2}) {
    // Variant 0 is a plain layer, 1 a Multiply layer and 2 a blend-if range. The layer is alone,
    // with nothing below it to multiply with, so variant 1 must give the same sample as variant 0.
    layer->blend = photodoc::LayerBlend(variant == 1 ? photodoc::kBlendMultiply : photodoc::kBlendNormal);
    layer->blend_if.ranges[0] = variant == 2 ? 1 : 0;
    const Written h = write(*doc, hooked);
    auto flat = phototiff::read_divuz_tiff_bytes(h.file.data(), h.file.size());
    ASSERT_TRUE(flat);
    const std::uint16_t v = flat->active_pixel_layer()->deep_planes[1].row(2)[4];
    // The 8-bit road keeps the byte 0x12 and widens it to 0x12 * 257 = 4626, whereas the 16-bit
    // road keeps 0x1234 = 4660.
    EXPECT_EQ(v, variant == 2 ? 0x12 * 257 : 0x1234) << variant;
  }
}

TEST(TiffWriter, a_layered_sixteen_bit_document_writes_its_sixteen_bit_composite) {
  auto doc = patterned(Mode::RGB, 3, 5, false);
  doc->depth = 16;
  PixelLayer* bottom = doc->active_pixel_layer();
  ASSERT_TRUE(bottom->promote_to_deep());
  bottom->deep_planes[0].fill_rect({0, 0, 3, 5}, 1000);
  bottom->proxy_from_deep({0, 0, 3, 5});
  auto top = std::make_unique<PixelLayer>();
  // The fill of 156 is the 8-bit neighbour of the 40000 set in the deep plane below (40000 / 257
  // is about 155.6), so the proxy already fits without another refresh.
  ASSERT_TRUE(top->allocate_planes({0, 0, 3, 5}, 3, false, 156, 255));
  ASSERT_TRUE(top->promote_to_deep());
  top->deep_planes[0].fill_rect({0, 0, 3, 5}, 40000);
  // The blend is (128 * 40000 + 127 * 1000) / 255 = 20576.47, stored as 20576. On 8-bit planes the
  // same layers are 156 over 4, which gives 80.
  top->opacity = 128;
  doc->layers.insert(std::move(top), 0, -1);
  phototiff::TiffWriteOptions options;
  options.write_layers = false;
  const Written w = write(*doc, options);
  auto flat = phototiff::read_divuz_tiff_bytes(w.file.data(), w.file.size());
  ASSERT_TRUE(flat);
  EXPECT_EQ(flat->depth, 16);
  // 128/255 of 40000 over 1000, not the 8-bit 80 x 257 = 20560.
  EXPECT_EQ(flat->active_pixel_layer()->deep_planes[0].row(1)[1], 20576);
}

// A 16-bit gradient under a Multiply or Screen layer: the composite of the
// file holds the steps between 8-bit levels, as ImageMagick reads it.
TEST(TiffWriter, a_sixteen_bit_composite_keeps_its_precision_under_any_blend_mode) {
  // 300 columns with a step of 218 cover nearly the whole 16-bit range. The largest sample is 299
  // * 218 + 2 * 40 + 3 = 65265, so the cast below never wraps.
  constexpr std::int32_t rows = 8, cols = 300;
  for (const int mode : {photodoc::kBlendMultiply, photodoc::kBlendScreen}) {
    SCOPED_TRACE(mode);
    auto doc = patterned(Mode::RGB, rows, cols, false);
    doc->depth = 16;
    PixelLayer* bottom = doc->active_pixel_layer();
    ASSERT_TRUE(bottom->promote_to_deep());
    for (std::int32_t y = 0; y < rows; ++y) {
      for (std::int32_t x = 0; x < cols; ++x) {
        for (int c = 0; c < 3; ++c) bottom->deep_planes[c].row(y)[x] = static_cast<std::uint16_t>(x * 218 + c * 40 + 3);
      }
    }
    bottom->proxy_from_deep({0, 0, rows, cols});
    auto top = std::make_unique<PixelLayer>();
    ASSERT_TRUE(top->allocate_planes({0, 0, rows, cols}, 3, false, 0, 255));
    ASSERT_TRUE(top->promote_to_deep());
    // The upper layer is flat in each plane (30000, 39000 and 48000), so the steps seen in the
    // composite come from the gradient below it.
    for (int c = 0; c < 3; ++c) top->deep_planes[c].fill_rect({0, 0, rows, cols}, static_cast<std::uint16_t>(30000 + c * 9000));
    top->proxy_from_deep({0, 0, rows, cols});
    top->blend = photodoc::LayerBlend(mode);
    doc->layers.insert(std::move(top), 0, -1);
    // The default options have no flatten hook, so the composite is the writer's own work.
    const Written w = write(*doc);
    auto back = phototiff::read_divuz_tiff_bytes(w.file.data(), w.file.size());
    ASSERT_TRUE(back);
    korvi::testing::TempDir dir;
    const std::string path = (dir / "blended.tif").string();
    {
      std::FILE* f = std::fopen(path.c_str(), "wb");
      ASSERT_TRUE(f);
      ASSERT_EQ(std::fwrite(w.file.data(), 1, w.file.size(), f), w.file.size());
      std::fclose(f);
    }
    // Without ImageMagick the rest of this round is skipped and the next blend mode still runs, so
    // writing and reading back are tested on each machine.
    if (!korvi::testing::program_on_path("convert")) {
      std::printf("skipped the ImageMagick check: convert is not installed\n");
      continue;
    }
    std::string raw, error;
    // The [0] selects the first image of the file. The output is bare RGB samples of 16 bits, high
    // byte first, with no header: 6 bytes a pixel.
    ASSERT_TRUE(korvi::testing::run_program_output(
        {"convert", path + "[0]", "-depth", "16", "-endian", "MSB", "rgb:-"}, &raw, {}, &error))
        << error;
    ASSERT_EQ(raw.size(), static_cast<std::size_t>(rows) * cols * 6);
    std::size_t between = 0;
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2) {
      // Each char is made unsigned first. Where char is signed, a low byte of 0xAB would otherwise
      // extend to a negative number and overwrite the high byte in the OR.
      const unsigned v = static_cast<unsigned>(static_cast<std::uint8_t>(raw[i])) << 8 | static_cast<std::uint8_t>(raw[i + 1]);
      // An 8-bit level widened to 16 bits is a multiple of 257, so a remainder shows precision
      // that 8 bits cannot hold.
      between += v % 257 != 0;
    }
    // The buffer has two bytes a sample, so a quarter of its size is half the samples: more than
    // 3600 of the 7200 must lie between 8-bit levels.
    EXPECT_GT(between, raw.size() / 4) << "the composite is 8-bit widened";
  }
}

TEST(TiffWriter, bad_composites_and_channels_are_refused_with_their_sentence) {
  auto doc = patterned(Mode::RGB, 4, 4, false);
  struct Case {
    const char* name;
    phototiff::FlattenHook hook;
    const char* error;
  };
  // The first hook leaves the error string alone and gets the writer's general sentence; the
  // second fills it, and its own words must reach the caller. The others report success but return
  // planes of the wrong number or size, which the writer has to notice by itself.
  const Case cases[] = {
      {"failed", [](const DivuzDocument&, std::vector<Plane8>&, std::optional<Plane8>&, std::string*) { return false; },
       "flatten failed"},
      {"failed with a sentence",
       [](const DivuzDocument&, std::vector<Plane8>&, std::optional<Plane8>&, std::string* why) {
         *why = "layer \"Top\" cannot be drawn";
         return false;
       },
       "layer \"Top\" cannot be drawn"},
      {"two planes",
       [](const DivuzDocument&, std::vector<Plane8>& p, std::optional<Plane8>&, std::string*) {
         p.push_back(Plane8::allocate(4, 4)), p.push_back(Plane8::allocate(4, 4));
         return true;
       },
       "flatten returned the wrong number of colour planes"},
      {"small plane",
       [](const DivuzDocument&, std::vector<Plane8>& p, std::optional<Plane8>&, std::string*) {
         // Only the third plane is too narrow, 3 columns instead of 4, so a check of the first
         // plane alone would not be enough.
         for (int i = 0; i < 3; ++i) p.push_back(Plane8::allocate(4, i == 2 ? 3 : 4));
         return true;
       },
       "flatten returned a plane that is not canvas-sized"},
      {"small alpha",
       [](const DivuzDocument&, std::vector<Plane8>& p, std::optional<Plane8>& a, std::string*) {
         for (int i = 0; i < 3; ++i) p.push_back(Plane8::allocate(4, 4));
         // The three colour planes are correct here, so that the refusal can come only from the
         // alpha plane.
         a = Plane8::allocate(2, 2);
         return true;
       },
       "flatten returned an alpha plane that is not canvas-sized"},
  };
  for (const Case& c : cases) {
    phototiff::TiffWriteOptions options;
    options.flatten = c.hook;
    // The output starts with one byte in it, which makes the emptiness check below mean something:
    // a refused write must clear what the caller passed in.
    Bytes out{1};
    std::string error;
    EXPECT_FALSE(phototiff::write_tiff(*doc, out, options, &error)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
    EXPECT_TRUE(out.empty());
  }
  photodoc::AlphaChannel wrong;
  wrong.name = "Small";
  wrong.plane = Plane8::allocate(2, 2);
  doc->alpha_channels.push_back(std::move(wrong));
  Bytes out;
  std::string error;
  EXPECT_FALSE(phototiff::write_tiff(*doc, out, {}, &error));
  EXPECT_EQ(error, "alpha channel 'Small' is not canvas-sized");
  // A document made without create has no layers or size at all, and must be refused with a
  // sentence too.
  DivuzDocument empty;
  EXPECT_FALSE(phototiff::write_tiff(empty, out, {}, &error));
  EXPECT_EQ(error, "document has no pixels");
}

// The bytes with the "YYYY:MM:DD HH:MM:SS" of the DateTime tag blanked:
// two writes a second apart differ there only.
Bytes without_date(Bytes bytes) {
  auto digit = [&](std::size_t i) { return bytes[i] >= '0' && bytes[i] <= '9'; };
  // Adding 19 on the left avoids subtracting from an unsigned size, which would wrap for a buffer
  // shorter than a date.
  for (std::size_t i = 0; i + 19 <= bytes.size(); ++i) {
    bool date = true;
    for (std::size_t k = 0; k < 19 && date; ++k) {
      // A '0' in the wanted pattern stands for any digit. Offsets 4, 7, 13 and 16 must be colons
      // and offset 10 the space.
      const char want = k == 4 || k == 7 || k == 13 || k == 16 ? ':' : k == 10 ? ' ' : '0';
      date = want == '0' ? digit(i + k) : bytes[i + k] == want;
    }
    // Every run of this shape is blanked, wherever in the file it lies, and the length stays the
    // same, so offsets and sizes still take part in the comparison.
    if (date) std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(i), 19, 'X');
  }
  return bytes;
}

// A save goes to the file as it is made, strips first and the layer block
// at the end, with exactly the bytes the same write makes in memory:
// layered documents at 8 and 16 bits, with and without LZW.
TEST(TiffWriter, a_file_written_straight_to_disk_holds_the_bytes_made_in_memory) {
  korvi::testing::TempDir dir;
  for (int depth : {8, 16}) {
    for (bool lzw : {true, false}) {
      auto doc = patterned(Mode::RGB, 150, 77, false);
      auto top = std::make_unique<PixelLayer>();
      // The layer covers rows 10 to 89 and columns 5 to 59, so it is smaller than the canvas and
      // away from its corner. A lost or swapped offset would show in the layers read back.
      ASSERT_TRUE(top->allocate_planes({10, 5, 90, 60}, 3, true, 30, 200));
      // This rectangle is in the plane's own coordinates, not the canvas's: it covers the upper 40
      // of the layer's 80 rows over its full width of 55.
      top->planes[1].fill_rect({0, 0, 40, 55}, 99);
      top->opacity = 180;
      photodoc::LayerMask mask;
      mask.plane = Plane8::allocate(20, 30, 128);
      mask.bounds = {0, 0, 20, 30};
      top->mask = std::move(mask);
      doc->layers.insert(std::move(top), 0, -1);
      // The conversion comes after the layer and its mask were added, so that it takes in the
      // whole stack and not only the background.
      if (depth == 16) ASSERT_TRUE(photodoc::convert_depth(*doc, 16));
      phototiff::TiffWriteOptions options;
      options.compression = lzw ? phototiff::TiffCompression::lzw : phototiff::TiffCompression::none;
      const std::string label = std::to_string(depth) + (lzw ? "-bit LZW" : "-bit");
      const Written memory = write(*doc, options);
      const std::string path = (dir / (label + ".tif")).string();
      std::string error;
      ASSERT_TRUE(phototiff::write_file(*doc, path, options, &error)) << error;
      Bytes disk;
      ASSERT_TRUE(fixtures::slurp(path, disk));
      // The two writes may fall into different seconds, so the dates are blanked on both sides
      // before the byte comparison.
      EXPECT_EQ(without_date(disk), without_date(memory.file)) << label;
      auto back = phototiff::read_divuz_tiff_bytes(disk.data(), disk.size());
      ASSERT_TRUE(back) << label;
      EXPECT_EQ(back->layers.count(), 2) << label;
      // Opened from the path, the layers are read in the mapped file, its
      // pages given back as they are made.
      auto mapped = phototiff::read_tiff_file(path, &error);
      ASSERT_TRUE(mapped) << label << ": " << error;
      EXPECT_EQ(fixtures::largest_difference(doc->layers.roots, mapped->layers.roots, depth), 0) << label;
    }
  }
}

TEST(TiffWriter, a_failed_save_leaves_the_old_file_in_place) {
  korvi::testing::TempDir dir;
  const std::string path = (dir / "kept.tif").string();
  auto doc = patterned(Mode::RGB, 4, 4, false);
  std::string error;
  ASSERT_TRUE(phototiff::write_file(*doc, path, {}, &error)) << error;
  std::vector<std::uint8_t> before;
  ASSERT_TRUE(fixtures::slurp(path, before));
  photodoc::AlphaChannel wrong;
  wrong.name = "Small";
  wrong.plane = Plane8::allocate(2, 2);
  // The channel is smaller than the canvas, which the writer refuses. This gives a failure that
  // needs no full disk or locked path.
  doc->alpha_channels.push_back(std::move(wrong));
  EXPECT_FALSE(phototiff::write_file(*doc, path, {}, &error));
  std::vector<std::uint8_t> after;
  ASSERT_TRUE(fixtures::slurp(path, after));
  EXPECT_EQ(after, before);
  std::size_t entries = 0;
  // Only regular files are counted. The one left must be the first save; a temporary file that
  // outlived the failure would make it two.
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) entries += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(entries, 1u) << "no temporary file left behind";
}

// A document of one canvas-sized layer of gentle ramps, which JPEG keeps
// close: sample (y, x) of plane c is 40 + c * 30 + x / 2 + y / 3.
std::unique_ptr<DivuzDocument> ramps(Mode mode, std::int32_t rows, std::int32_t cols, bool alpha) {
  // The pattern serves only for the document's shape and transparency; its samples are
  // overwritten. At the sizes used here the ramps stay below 256 (CMYK at 70 by 90 ends at 40 + 90
  // + 44 + 23 = 197), because a wrap would make a hard edge that JPEG cannot keep close.
  auto doc = patterned(mode, rows, cols, alpha);
  PixelLayer* layer = doc->active_pixel_layer();
  for (std::size_t c = 0; c < layer->planes.size(); ++c)
    for (std::int32_t y = 0; y < rows; ++y)
      for (std::int32_t x = 0; x < cols; ++x)
        layer->planes[c].row(y)[x] = static_cast<std::uint8_t>(40 + static_cast<int>(c) * 30 + x / 2 + y / 3);
  if (layer->alpha) layer->alpha->fill_rect({0, 0, rows, cols}, 200);
  return doc;
}

int largest_sample_difference(const DivuzDocument& a, const DivuzDocument& b) {
  const auto* la = static_cast<const PixelLayer*>(a.layers.roots.front().get());
  const auto* lb = static_cast<const PixelLayer*>(b.layers.roots.front().get());
  // 1000 is more than two bytes can differ by, so documents of different shape fail each limit a
  // caller sets, and the loops never index a missing plane.
  if (la->planes.size() != lb->planes.size() || a.width != b.width || a.height != b.height) return 1000;
  int largest = 0;
  for (std::size_t c = 0; c < la->planes.size(); ++c)
    for (std::int32_t y = 0; y < a.height; ++y)
      for (std::int32_t x = 0; x < a.width; ++x)
        largest = std::max(largest, std::abs(la->planes[c].row(y)[x] - lb->planes[c].row(y)[x]));
  return largest;
}

TEST(TiffWriter, jpeg_strips_read_back_close_at_the_chosen_quality) {
  struct Case {
    Mode mode;
    bool alpha, planar, little;
    int depth;
    // The codes are those of the PhotometricInterpretation tag: 1 grey, 2 RGB, 5 separated inks, 6
    // YCbCr, 9 ICC Lab.
    std::uint32_t photometric;  // as stored
  };
  // RGB alone is coded as YCbCr; with an alpha sample or per channel as RGB;
  // Lab in its unsigned ICC form.
  const Case cases[] = {
      {Mode::RGB, false, false, false, 8, 6},  {Mode::RGB, true, false, true, 8, 2},
      {Mode::RGB, false, true, false, 8, 2},   {Mode::Grayscale, false, false, true, 8, 1},
      {Mode::CMYK, false, false, false, 8, 5}, {Mode::Lab, false, false, false, 8, 9},
      {Mode::RGB, false, false, true, 16, 6},
  };
  for (const Case& c : cases) {
    auto doc = ramps(c.mode, 70, 90, c.alpha);
    if (c.depth == 16) {
      ASSERT_TRUE(photodoc::convert_depth(*doc, 16));
    }
    const std::string label = std::string(photodoc::mode_name(c.mode)) + (c.alpha ? " alpha" : "") +
                              (c.planar ? " planar" : "") + " " + std::to_string(c.depth);
    // Slot 0 takes the file size at level 0 and slot 1 the size at level 12.
    std::size_t sizes[2] = {0, 0};
    for (int level : {0, 12}) {
      phototiff::TiffWriteOptions options;
      options.compression = phototiff::TiffCompression::jpeg;
      options.jpeg_quality = level;
      options.planar = c.planar;
      options.little_endian = c.little;
      options.write_layers = false;
      const Written w = write(*doc, options);
      EXPECT_EQ(fixtures::get_uint(w.ifd, 259, 0), 7u) << label;
      EXPECT_EQ(fixtures::get_uint(w.ifd, 262, 0), c.photometric) << label;
      EXPECT_EQ(fixtures::get_uints(w.ifd, 258).front(), 8u) << label << ": JPEG holds 8 bits";
      EXPECT_FALSE(fixtures::find_entry(w.ifd, 317)) << label;
      std::string error;
      auto back = phototiff::read_divuz_tiff_bytes(w.file.data(), w.file.size(), &error);
      ASSERT_TRUE(back) << label << ": " << error;
      EXPECT_EQ(back->mode, c.mode) << label;
      // The top level may move a sample by 4 at most, the bottom one by 24. For the 16-bit case
      // the comparison uses the 8-bit planes, as the file itself holds only 8 bits.
      EXPECT_LE(largest_sample_difference(*doc, *back), level == 12 ? 4 : 24) << label << " at " << level;
      sizes[level == 12] = w.file.size();
    }
    EXPECT_LT(sizes[0], sizes[1]) << label << ": the lower quality makes the smaller file";
  }
  EXPECT_EQ(phototiff::tiff_jpeg_quality(12), 100);
  EXPECT_EQ(phototiff::tiff_jpeg_quality(0), 30);
  // Levels above 12 are clamped: 99 gives the same quality as 12.
  EXPECT_EQ(phototiff::tiff_jpeg_quality(99), 100);

  // JPEG cannot hold bits or palette indexes: those stay lossless.
  for (Mode mode : {Mode::Bitmap, Mode::Indexed}) {
    auto doc = patterned(mode, 20, 20, false);
    if (mode == Mode::Indexed) photodoc::ColorTable::identity(&doc->color_table);
    phototiff::TiffWriteOptions options;
    options.compression = phototiff::TiffCompression::jpeg;
    const Written w = write(*doc, options);
    // Asking for JPEG gives LZW (5) in these modes, and the exact comparison below shows that
    // nothing was lost.
    EXPECT_EQ(fixtures::get_uint(w.ifd, 259, 0), 5u) << photodoc::mode_name(mode);
    auto back = phototiff::read_divuz_tiff_bytes(w.file.data(), w.file.size());
    ASSERT_TRUE(back);
    expect_same_pixels(*doc, *back, photodoc::mode_name(mode));
  }
}

// A layered document with a mask, whose layers reopen in either byte order
// with either layer compression.
std::unique_ptr<DivuzDocument> two_layers(int depth) {
  auto doc = ramps(Mode::RGB, 120, 90, false);
  auto top = std::make_unique<PixelLayer>();
  EXPECT_TRUE(top->allocate_planes({10, 5, 90, 60}, 3, true, 30, 200));
  // The ramp ends at 54 * 3 + 79 = 241, so it never wraps and stays easy to predict, which the ZIP
  // size comparison relies on.
  for (std::int32_t y = 0; y < 80; ++y)
    for (std::int32_t x = 0; x < 55; ++x) top->planes[1].row(y)[x] = static_cast<std::uint8_t>(x * 3 + y);
  top->opacity = 180;
  top->name = "Top";
  photodoc::LayerMask mask;
  mask.plane = Plane8::allocate(20, 30, 128);
  mask.bounds = {0, 0, 20, 30};
  top->mask = std::move(mask);
  doc->layers.insert(std::move(top), 0, -1);
  if (depth == 16) {
    EXPECT_TRUE(photodoc::convert_depth(*doc, 16));
  }
  return doc;
}

TEST(TiffWriter, layers_reopen_in_either_byte_order_packed_or_zipped) {
  for (int depth : {8, 16}) {
    auto doc = two_layers(depth);
    std::size_t sizes[2] = {0, 0};
    for (const bool little : {false, true}) {
      for (const bool zip : {false, true}) {
        const std::string label = std::to_string(depth) + (little ? "-bit II" : "-bit MM") + (zip ? " ZIP" : " RLE");
        phototiff::TiffWriteOptions options;
        options.little_endian = little;
        options.layer_compression = zip ? phototiff::TiffLayerCompression::zip : phototiff::TiffLayerCompression::rle;
        const Written w = write(*doc, options);
        std::string error;
        phototiff::TiffReadExtras extras;
        auto back = phototiff::read_divuz_tiff_bytes(w.file.data(), w.file.size(), &error, &extras);
        ASSERT_TRUE(back) << label << ": " << error;
        EXPECT_EQ(back->depth, depth) << label;
        ASSERT_EQ(back->layers.count(), 2) << label;
        EXPECT_EQ(fixtures::largest_difference(doc->layers.roots, back->layers.roots, depth), 0) << label;
        // The block's keys in the file's byte order.
        const std::string block(extras.photoshop_layers.begin(), extras.photoshop_layers.end());
        // Read as a 32-bit number in little-endian order, the key "8BIM" is stored backwards as
        // "MIB8".
        EXPECT_NE(block.find(little ? "MIB8" : "8BIM"), std::string::npos) << label;
        // Sizes are kept from the big-endian files only, so the comparison at the end differs in
        // the layer compression alone.
        if (!little) sizes[zip] = w.file.size();
      }
    }
    // Ramps barely pack with PackBits; deflated after prediction they shrink.
    EXPECT_LT(sizes[1] * 2, sizes[0]) << depth << "-bit: ZIP layers must be deflated";
  }
}

TEST(TiffWriter, layers_reopen_without_copies_of_their_layer_block) {
  if (!fixtures::AllocationMeter::available()) GTEST_SKIP() << "allocations are counted under AddressSanitizer only";
  // Noise barely packs: the layer block is about as large as the layers.
  constexpr std::int32_t kSide = 256, kLayers = 4;
  auto doc = patterned(Mode::RGB, kSide, kSide, false);
  // The seed is fixed, so each run makes the same noise and the same file size. The samples use
  // the top byte of the generator, whose low bits repeat after few steps.
  std::uint32_t noise = 12345;
  for (int i = 0; i < kLayers; ++i) {
    auto layer = std::make_unique<PixelLayer>();
    ASSERT_TRUE(layer->allocate_planes({0, 0, kSide, kSide}, 3, true, 0, 255));
    for (Plane8* plane : {&layer->planes[0], &layer->planes[1], &layer->planes[2], &*layer->alpha})
      for (std::int32_t y = 0; y < kSide; ++y)
        for (std::int32_t x = 0; x < kSide; ++x) {
          noise = noise * 1103515245u + 12345u;
          plane->row(y)[x] = static_cast<std::uint8_t>(noise >> 24);
        }
    doc->layers.insert(std::move(layer), 0, -1);
  }
  const Written w = write(*doc);
  const std::size_t layer_bytes = std::size_t(kLayers) * kSide * kSide * 4;
  // This is a check on the test itself: 4 layers of 256 by 256 pixels with 4 samples are 1,048,576
  // bytes. If the file were smaller, the layers would have packed and the peak below would prove
  // little.
  ASSERT_GT(w.file.size(), layer_bytes);
  std::size_t peak = 0;
  {
    // The meter starts after the file is written and is read while the document is still alive, so
    // the peak belongs to the reading and includes its result.
    fixtures::AllocationMeter meter;
    auto back = phototiff::read_divuz_tiff_bytes(w.file.data(), w.file.size());
    ASSERT_TRUE(back);
    ASSERT_EQ(back->layers.count(), kLayers + 1);
    peak = meter.peak_bytes();
  }
  // The layers, the composite and a band; a copy of the block would add
  // the size of the layers again.
  EXPECT_LT(peak, layer_bytes + layer_bytes / 2) << "peak " << peak << " for " << layer_bytes << " bytes of layers";
}

// `count` layers of a disc each, with a drop shadow and a stroke.
std::unique_ptr<DivuzDocument> styled_layers(int count, std::int32_t rows, std::int32_t cols) {
  auto doc = DivuzDocument::create(Mode::RGB, rows, cols, true);
  for (int i = 0; i < count; ++i) {
    auto layer = std::make_unique<PixelLayer>();
    layer->name = "disc " + std::to_string(i);
    EXPECT_TRUE(layer->allocate_planes({0, 0, rows, cols}, 3, true, 0, 0));
    for (std::int32_t y = 0; y < rows; ++y)
      for (std::int32_t x = 0; x < cols; ++x) {
        // Each disc sits 8 pixels to the right of the one before, so they overlap without hiding
        // one another. With 400 rows and 600 columns the twelfth reaches column 300 + 88 + 100 =
        // 488, still inside the canvas with room for its shadow.
        const std::int32_t dx = x - cols / 2 - 8 * i, dy = y - rows / 2;
        for (int c = 0; c < 3; ++c) layer->planes[static_cast<std::size_t>(c)].row(y)[x] = static_cast<std::uint8_t>(x + 40 * c + i);
        layer->alpha->row(y)[x] = dx * dx + dy * dy < (rows / 4) * (rows / 4) ? 255 : 0;
      }
    layer->dropShadow.on = true;
    layer->dropShadow.distance = 10;
    layer->dropShadow.size = 6;
    layer->stroke.on = true;
    doc->layers.insert(std::move(layer), 0, -1);
  }
  return doc;
}

TEST(TiffWriter, styled_layers_are_drawn_one_at_a_time_for_the_composite) {
  if (!fixtures::AllocationMeter::available()) GTEST_SKIP() << "allocations are counted under AddressSanitizer only";
  constexpr std::int32_t kRows = 400, kCols = 600;
  korvi::testing::TempDir dir;
  phototiff::TiffWriteOptions options;
  options.flatten = phototiff::flatten_with_compositor;
  const int counts[2] = {3, 12};
  std::size_t peaks[2] = {};
  // The meter counts every thread's blocks: with bands on the pool, how many
  // are in flight at once depends on the machine's load, not on the writer.
  platform::SerialBandsScope serial;
  for (int k = 0; k < 2; ++k) {
    const auto doc = styled_layers(counts[k], kRows, kCols);
    std::string error;
    {
      // The document is built before the meter starts, so its pixels, which grow with the number
      // of layers, do not blur what the save itself takes.
      fixtures::AllocationMeter meter;
      ASSERT_TRUE(phototiff::write_file(*doc, (dir / "styled.tif").string(), options, &error)) << error;
      peaks[k] = meter.peak_bytes();
    }
    auto back = phototiff::read_tiff_file((dir / "styled.tif").string(), &error);
    ASSERT_TRUE(back) << error;
    // The extra one is the layer the document was created with.
    EXPECT_EQ(back->layers.count(), static_cast<std::size_t>(counts[k]) + 1);
    // The effects are drawn: the shadows and strokes cover more than the discs.
    std::vector<Plane8> planes, discs;
    std::optional<Plane8> alpha, disc_alpha;
    // The same document is flattened twice: the compositor draws the effects, flatten_to_planes
    // only the pixels. Comparing their coverage shows that the low memory use does not come from
    // effects left out.
    ASSERT_TRUE(phototiff::flatten_with_compositor(*doc, planes, alpha, &error)) << error;
    ASSERT_TRUE(phototiff::flatten_to_planes(*doc, discs, disc_alpha));
    ASSERT_TRUE(alpha && disc_alpha);
    std::size_t drawn = 0, covered = 0;
    for (std::int32_t y = 0; y < kRows; ++y)
      for (std::int32_t x = 0; x < kCols; ++x) {
        drawn += alpha->row(y)[x] > 0;
        covered += disc_alpha->row(y)[x] > 0;
      }
    // The effects must add more than a tenth to the covered area.
    EXPECT_GT(drawn, covered + covered / 10);
  }
  // Nine more styled layers cost less than one more layer's pixels: their
  // effects are not all held at once.
  const std::size_t layer_bytes = std::size_t(kRows) * kCols * 4;
  // The allowance is 400 * 600 * 4 = 960,000 bytes for nine more layers, each of which has that
  // many bytes of pixels.
  EXPECT_LT(peaks[1], peaks[0] + layer_bytes) << peaks[0] << " bytes for 3 layers, " << peaks[1] << " for 12";
}

// The reduced images of a file, read by libtiff from its SubIFDs.
struct Reduced {
  std::uint32_t width = 0, height = 0, subfile = 0;
  std::vector<std::uint8_t> pixels;  // interleaved RGB
};

// The result is empty when the file does not open or has no SubIFDs, so a caller that expects
// levels must check their number.
std::vector<Reduced> read_reduced(const std::string& path) {
  std::vector<Reduced> found;
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (!tif) return found;
  std::uint16_t count = 0;
  toff_t* offsets = nullptr;
  std::vector<toff_t> subs;
  // The offsets are copied because libtiff owns the array and may free it as soon as another
  // directory is read, which the loop below does.
  if (TIFFGetField(tif, TIFFTAG_SUBIFD, &count, &offsets)) subs.assign(offsets, offsets + count);
  for (toff_t offset : subs) {
    if (!TIFFSetSubDirectory(tif, offset)) break;
    Reduced r;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &r.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &r.height);
    TIFFGetField(tif, TIFFTAG_SUBFILETYPE, &r.subfile);
    // Three bytes a pixel: the levels are expected to be 8-bit RGB with the samples side by side.
    r.pixels.resize(static_cast<std::size_t>(r.width) * r.height * 3);
    for (std::uint32_t y = 0; y < r.height; ++y)
      if (TIFFReadScanline(tif, r.pixels.data() + static_cast<std::size_t>(y) * r.width * 3, y, 0) < 0) return {};
    found.push_back(std::move(r));
  }
  TIFFClose(tif);
  return found;
}

TEST(TiffWriter, a_pyramid_holds_halved_composites_in_subifds) {
  korvi::testing::TempDir dir;
  auto doc = patterned(Mode::RGB, 200, 300, false);
  const auto* planes = &doc->active_pixel_layer()->planes;
  for (const bool little : {false, true}) {
    const std::string path = (dir / (little ? "ii.tif" : "mm.tif")).string();
    phototiff::TiffWriteOptions options;
    options.pyramid = true;
    options.little_endian = little;
    std::string error;
    ASSERT_TRUE(phototiff::write_file(*doc, path, options, &error)) << error;
    const std::vector<Reduced> levels = read_reduced(path);
    // 300 x 200, then 150 x 100, 75 x 50, 38 x 25 and 19 x 13, the first
    // whose larger side is at most 32.
    ASSERT_EQ(levels.size(), 4u) << path;
    // Odd sides round up: 75 becomes 38 and 25 becomes 13. The level of 38 is still above 32, so
    // one more follows.
    const std::pair<std::uint32_t, std::uint32_t> sizes[] = {{150, 100}, {75, 50}, {38, 25}, {19, 13}};
    for (std::size_t i = 0; i < levels.size(); ++i) {
      EXPECT_EQ(levels[i].width, sizes[i].first) << i;
      EXPECT_EQ(levels[i].height, sizes[i].second) << i;
      EXPECT_EQ(levels[i].subfile, std::uint32_t{FILETYPE_REDUCEDIMAGE}) << i;
    }
    // Each pixel of the first level is the rounded mean of the four it covers.
    for (const auto& [y, x] : {std::pair{0, 0}, std::pair{37, 101}, std::pair{99, 149}}) {
      for (int c = 0; c < 3; ++c) {
        const auto& p = (*planes)[static_cast<std::size_t>(c)];
        // Level pixel (y, x) covers rows 2y and 2y + 1 and columns 2x and 2x + 1. The last pair,
        // (99, 149), reaches row 199 and column 299, the far corner of the picture.
        const int sum = p.row(2 * y)[2 * x] + p.row(2 * y)[2 * x + 1] + p.row(2 * y + 1)[2 * x] + p.row(2 * y + 1)[2 * x + 1];
        // Adding 2 before dividing by 4 rounds to the nearest level. At (0, 0) in plane 0 the four
        // samples are 0, 7, 31 and 38: their sum is 76, and 78 / 4 gives 19. The 150 is the width
        // of this level.
        EXPECT_EQ(levels[0].pixels[(static_cast<std::size_t>(y) * 150 + x) * 3 + c], (sum + 2) / 4) << x << "," << y;
      }
    }
    // The full image still opens as the document.
    Bytes bytes;
    ASSERT_TRUE(fixtures::slurp(path, bytes));
    auto back = phototiff::read_divuz_tiff_bytes(bytes.data(), bytes.size());
    ASSERT_TRUE(back);
    expect_same_pixels(*doc, *back, path);
  }
  // Without the choice, or for a picture already small, there are none.
  const std::string plain = (dir / "plain.tif").string();
  ASSERT_TRUE(phototiff::write_file(*doc, plain, {}, nullptr));
  EXPECT_TRUE(read_reduced(plain).empty());
  auto small = patterned(Mode::RGB, 32, 20, false);
  phototiff::TiffWriteOptions pyramid;
  pyramid.pyramid = true;
  // The larger side is already 32, so no halving is needed and the SubIFDs tag (330) must be
  // absent, not present and empty.
  EXPECT_FALSE(fixtures::find_entry(write(*small, pyramid).ifd, 330));
}

// Every strip of the first image and of its reduced images as libtiff
// decodes it (samples in machine order, the predictor undone); empty when
// one does not decode. Strips are read as stored, never chopped.
std::vector<Bytes> decoded_strips(const std::string& path) {
  std::vector<Bytes> strips;
  // The "c" in the mode turns off libtiff's strip chopping, which could present one large
  // uncompressed strip as several small ones. The raw and LZW files would then differ in strip
  // count.
  TIFF* tif = TIFFOpen(path.c_str(), "rc");
  if (!tif) return strips;
  // Works on whichever directory is current, so the caller has to select one first.
  const auto read_image = [&] {
    for (tstrip_t s = 0; s < TIFFNumberOfStrips(tif); ++s) {
      Bytes strip(static_cast<std::size_t>(TIFFStripSize(tif)));
      const tmsize_t got = TIFFReadEncodedStrip(tif, s, strip.data(), static_cast<tmsize_t>(strip.size()));
      if (got < 0) return false;
      // The last strip of an image may hold fewer rows than the buffer has room for; trimming to
      // the decoded length keeps unused zeros out of the comparison.
      strip.resize(static_cast<std::size_t>(got));
      strips.push_back(std::move(strip));
    }
    return true;
  };
  std::uint16_t count = 0;
  toff_t* offsets = nullptr;
  std::vector<toff_t> subs;
  // The array is copied while the first directory is current, as selecting a SubIFD replaces it.
  if (TIFFGetField(tif, TIFFTAG_SUBIFD, &count, &offsets)) subs.assign(offsets, offsets + count);
  bool ok = read_image();
  // The first failure stops the work: once ok is false, no further directory is selected or read.
  for (toff_t offset : subs) ok = ok && TIFFSetSubDirectory(tif, offset) && read_image();
  TIFFClose(tif);
  // A partial list is thrown away, so a caller sees either all strips or none.
  if (!ok) strips.clear();
  return strips;
}

// Half smooth ramps, half noise, so that LZW both finds long strings and
// fills its table; at 16 bits the low bytes differ from the high ones.
std::uint32_t mixed_sample(std::int32_t y, std::int32_t x, std::int32_t c, std::int32_t cols) {
  // A step of 257 a column changes both bytes of a 16-bit sample. The value may exceed 16 bits;
  // callers narrow it to what their plane holds.
  if (x < cols / 2) return static_cast<std::uint32_t>(y * 613 + x * 257 + c * 9000);
  std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u ^
                    static_cast<std::uint32_t>(c + 1) * 83492791u;
  // The products wrap as unsigned numbers, and this shift folds high bits into the low ones, so
  // that neighbouring pixels get unrelated values. The result depends only on the position, so the
  // same picture can be built again.
  h ^= h >> 13;
  return h * 0x5bd1e995u >> 7;
}

// LZW strips coded by the writer decode to exactly the samples of the
// uncompressed save of the same document, in every mode, depth, sample
// order and byte order, with the pyramid and the layers; and every tag but
// the compression's own ones is the same.
TEST(TiffWriter, lzw_strips_hold_the_samples_of_the_uncompressed_save_and_the_same_tags) {
  struct Case {
    Mode mode;
    int depth;
    bool planar, little, alpha, channel, pyramid, layers;
    std::int32_t rows_per_strip;
  };
  // The strip heights vary the end of the 90 rows: 16 leaves a last strip of 10, 7 one of 6, 64
  // one of 26, 5 none, and 200 puts the whole image into a single strip.
  const Case cases[] = {
      {Mode::RGB, 8, false, false, true, false, false, false, 16},
      {Mode::RGB, 8, true, true, false, true, false, false, 16},
      {Mode::RGB, 16, false, true, true, false, false, false, 16},
      {Mode::RGB, 16, false, false, true, true, false, true, 64},
      {Mode::RGB, 16, true, false, true, true, false, false, 7},
      {Mode::RGB, 16, true, true, false, false, true, false, 16},
      {Mode::RGB, 8, false, true, false, false, true, true, 200},
      {Mode::CMYK, 8, true, true, false, false, false, false, 16},
      {Mode::CMYK, 16, false, false, false, false, false, false, 16},
      {Mode::Lab, 8, false, false, true, false, false, false, 16},
      {Mode::Lab, 16, false, true, false, false, false, false, 16},
      {Mode::Grayscale, 8, false, true, true, true, false, false, 16},
      {Mode::Grayscale, 16, true, false, true, false, false, false, 16},
      {Mode::Bitmap, 8, false, false, false, false, false, false, 16},
      {Mode::Bitmap, 8, false, true, false, false, true, false, 5},
      {Mode::Indexed, 8, false, true, false, false, false, false, 16},
  };
  korvi::testing::TempDir dir;
  // 121 columns make a bilevel row of 16 bytes with 7 spare bits.
  const std::int32_t rows = 90, cols = 121;
  for (const Case& c : cases) {
    const std::string label = std::string(photodoc::mode_name(c.mode)) + " " + std::to_string(c.depth) +
                              (c.planar ? " planar" : " chunky") + (c.little ? " II" : " MM") +
                              (c.alpha ? " alpha" : "") + (c.channel ? " channel" : "") + (c.pyramid ? " pyramid" : "") +
                              (c.layers ? " layers" : "") + " strips of " + std::to_string(c.rows_per_strip);
    auto doc = patterned(c.mode, rows, cols, c.alpha);
    if (c.mode == Mode::Indexed) photodoc::ColorTable::identity(&doc->color_table);
    if (c.channel) {
      photodoc::AlphaChannel channel;
      channel.name = "Mask";
      channel.plane = Plane8::allocate(rows, cols, 0);
      for (std::int32_t y = 0; y < rows; ++y)
        for (std::int32_t x = 0; x < cols; ++x)
          channel.plane.row(y)[x] = static_cast<std::uint8_t>(mixed_sample(y, x, 7, cols) >> 3);
      doc->alpha_channels.push_back(std::move(channel));
    }
    PixelLayer* layer = doc->active_pixel_layer();
    // A Bitmap plane keeps its 0 and 255 from the pattern, because other values could not survive
    // one bit a pixel.
    if (c.mode != Mode::Bitmap) {
      for (std::size_t p = 0; p < layer->planes.size(); ++p)
        for (std::int32_t y = 0; y < rows; ++y)
          for (std::int32_t x = 0; x < cols; ++x)
            layer->planes[p].row(y)[x] =
                static_cast<std::uint8_t>(mixed_sample(y, x, static_cast<std::int32_t>(p), cols) >> 8);
    }
    if (c.depth == 16) {
      ASSERT_TRUE(photodoc::convert_depth(*doc, 16)) << label;
      // The layer is looked up again rather than trusting a pointer taken before the conversion.
      layer = doc->active_pixel_layer();
      for (std::size_t p = 0; p < layer->deep_planes.size(); ++p)
        for (std::int32_t y = 0; y < rows; ++y)
          for (std::int32_t x = 0; x < cols; ++x)
            layer->deep_planes[p].row(y)[x] =
                static_cast<std::uint16_t>(mixed_sample(y, x, static_cast<std::int32_t>(p), cols));
      // The OR sets bit 8, so each alpha sample is at least 256 and no pixel is fully transparent.
      if (layer->deep_alpha)
        for (std::int32_t y = 0; y < rows; ++y)
          for (std::int32_t x = 0; x < cols; ++x)
            layer->deep_alpha->row(y)[x] = static_cast<std::uint16_t>(mixed_sample(y, x, 5, cols) | 0x100);
      // The deep planes were written directly, so the 8-bit ones must be made from them again; the
      // last comparison of this test reads those.
      layer->proxy_from_deep({0, 0, rows, cols});
    }
    phototiff::TiffWriteOptions options;
    options.planar = c.planar;
    options.little_endian = c.little;
    options.pyramid = c.pyramid;
    options.write_layers = c.layers;
    options.rows_per_strip = c.rows_per_strip;
    std::string paths[2];
    fixtures::TiffIfd ifds[2];
    Bytes files[2];
    // Slot 0 is the uncompressed save and slot 1 the LZW one. The options differ in nothing else.
    for (int k = 0; k < 2; ++k) {
      options.compression = k == 0 ? phototiff::TiffCompression::none : phototiff::TiffCompression::lzw;
      paths[k] = (dir / (std::to_string(k) + ".tif")).string();
      std::string error;
      ASSERT_TRUE(phototiff::write_file(*doc, paths[k], options, &error)) << label << ": " << error;
      ASSERT_TRUE(fixtures::slurp(paths[k], files[k])) << label;
      fixtures::TiffBytes view{files[k].data(), files[k].size()};
      ASSERT_TRUE(fixtures::check_tiff_header(view)) << label;
      ASSERT_TRUE(fixtures::read_ifd(view, view.first_ifd, ifds[k])) << label;
    }
    const std::vector<Bytes> raw = decoded_strips(paths[0]), coded = decoded_strips(paths[1]);
    // decoded_strips returns an empty list on failure. Without this line two unreadable files
    // would compare as equal.
    ASSERT_FALSE(raw.empty()) << label;
    ASSERT_EQ(raw.size(), coded.size()) << label;
    for (std::size_t s = 0; s < raw.size(); ++s) ASSERT_EQ(raw[s], coded[s]) << label << " strip " << s;
    EXPECT_EQ(fixtures::get_uint(ifds[1], 259, 0), 5u) << label;
    // Bitmap has no Predictor tag, so the fallback 1, meaning none, is returned. The other modes
    // state 2, horizontal differencing.
    EXPECT_EQ(fixtures::get_uint(ifds[1], 317, 1), c.mode == Mode::Bitmap ? 1u : 2u) << label;
    // Strip places, the codec's tags, the time of day and the SubIFD
    // offsets differ; everything else is the same entry.
    const auto kept = [](const fixtures::TiffIfd& ifd) {
      // Payloads can be compared byte for byte because both files have the same byte order. The
      // layer block is not among the tags left out, so it must be identical too.
      std::vector<std::tuple<std::uint16_t, std::uint16_t, std::uint32_t, Bytes>> entries;
      for (const fixtures::TiffEntry& e : ifd.entries)
        if (e.tag != 259 && e.tag != 317 && e.tag != 273 && e.tag != 279 && e.tag != 306 && e.tag != 330)
          entries.emplace_back(e.tag, e.type, e.count, e.payload);
      return entries;
    };
    EXPECT_EQ(kept(ifds[0]), kept(ifds[1])) << label;
    EXPECT_EQ(fixtures::find_entry(ifds[0], 330) != nullptr, c.pyramid) << label;
    EXPECT_EQ(fixtures::find_entry(ifds[1], 37724) != nullptr, c.layers) << label;
    // And it opens as the document.
    std::string error;
    auto back = phototiff::read_divuz_tiff_bytes(files[1].data(), files[1].size(), &error);
    ASSERT_TRUE(back) << label << ": " << error;
    EXPECT_EQ(back->depth, c.depth) << label;
    // This compares the 8-bit planes. The full 16-bit samples were covered by the strip comparison
    // above.
    expect_same_pixels(*doc, *back, label);
  }
}

}  // namespace

