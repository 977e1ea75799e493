// The TIFF open road: extra samples sorted into transparency and alpha
// channels, sample conventions, orientation, the system decoder's
// conversion of the kinds not read as stored, the record of what the file
// carried, and refusals within a bounded allocation.

#include <gtest/gtest.h>

#include "platform/atomic_file.h"
#include "raster-formats/tests/allocation_meter.h"
#include "raster-formats/tests/tiff_fixtures.h"
#include "raster-formats/tiff/tiff_reader.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using fixtures::TiffMaker;
using photodoc::DivuzDocument;
using photodoc::PixelLayer;

// Both a refusal's sentence and, when the file opens, notes about parts left out come back through
// `error`, so a filled string does not by itself mean failure. Callers look at the returned
// pointer first.
std::unique_ptr<DivuzDocument> open(const Bytes& file, std::string* error = nullptr,
                                    phototiff::TiffReadExtras* extras = nullptr) {
  return phototiff::read_divuz_tiff_bytes(file.data(), file.size(), error, extras);
}

// The document must have at least one root and that root must be a pixel layer, since the cast is
// unchecked. The reference points into `doc`, so it must not outlive it.
PixelLayer& only_layer(DivuzDocument& doc) {
  EXPECT_EQ(doc.layers.roots.size(), 1u);
  return static_cast<PixelLayer&>(*doc.layers.roots.front());
}

TEST(TiffOpenRoad, extra_samples_become_transparency_and_alpha_channels) {
  // Two RGB pixels with two extra samples each: r g b e0 e1.
  const Bytes pixels = {100, 50, 200, 255, 128, 60, 30, 90, 128, 64};
  struct Case {
    const char* name;
    std::vector<std::uint32_t> extra;
    std::uint8_t transparency_at_1;
    std::uint8_t channel_at_0;
    std::uint8_t red_at_1;  // un-premultiplied only under associated alpha
  };
  // In the first case e1 is the declared alpha, so pixel 1 has transparency 64 and e0 goes to the
  // channel, 255 at pixel 0; red stays 60. In the second, the first of two associated alphas wins:
  // transparency is e0 = 128, the channel takes e1 = 128, and red is divided by its alpha, 60 *
  // 255 / 128 = 119.5, rounded to 120.
  const Case cases[] = {
      {"unspecified, then unassociated alpha", {0, 2}, 64, 255, 60},
      {"associated alpha, then another", {1, 1}, 128, 128, 120},
  };
  for (const Case& c : cases) {
    const Bytes file = fixtures::simple_tiff(true, 2, 1, 5, 8, 2, pixels, c.extra);
    std::string error;
    auto doc = open(file, &error);
    ASSERT_TRUE(doc) << c.name << ": " << error;
    PixelLayer& layer = only_layer(*doc);
    EXPECT_EQ(layer.name, "Layer 1") << c.name;
    EXPECT_FALSE(layer.background) << c.name;
    // Stops here if the alpha plane is absent, because the next check dereferences it. The same
    // goes for the channel count before `alpha_channels[0]` is read.
    ASSERT_TRUE(layer.alpha) << c.name;
    EXPECT_EQ(layer.alpha->row(0)[1], c.transparency_at_1) << c.name;
    ASSERT_EQ(doc->alpha_channels.size(), 1u) << c.name;
    // The file says nothing of a channel's name or overlay, so these are the values the reader
    // fills in by itself.
    EXPECT_EQ(doc->alpha_channels[0].name, "Alpha 1");
    EXPECT_EQ(doc->alpha_channels[0].overlayRGBA, 0xFF0000FFu);
    EXPECT_EQ(doc->alpha_channels[0].overlayOpacity, 128);
    EXPECT_EQ(doc->alpha_channels[0].plane.row(0)[0], c.channel_at_0) << c.name;
    EXPECT_EQ(layer.planes[0].row(0)[1], c.red_at_1) << c.name;
  }
}

TEST(TiffOpenRoad, modes_take_their_sample_conventions) {
  // Grayscale without extras: the Background.
  auto grey = open(fixtures::simple_tiff(false, 2, 1, 1, 8, 0, {0, 200}));
  // Photometric 0 means that zero is white, so stored samples are flipped: 0 becomes 255 and 200
  // becomes 255 - 200 = 55. With no extra sample there is nothing to make transparency from, and
  // the layer opens as the background.
  ASSERT_TRUE(grey);
  EXPECT_EQ(grey->mode, photodoc::Mode::Grayscale);
  PixelLayer& g = only_layer(*grey);
  EXPECT_TRUE(g.background);
  EXPECT_EQ(g.name, "Background");
  EXPECT_EQ(g.planes[0].row(0)[0], 255) << "WhiteIsZero inverted";
  EXPECT_EQ(g.planes[0].row(0)[1], 55);

  // CMYK ink amounts become the document's inverted planes.
  auto cmyk = open(fixtures::simple_tiff(true, 1, 1, 4, 8, 5, {0, 255, 100, 10}));
  ASSERT_TRUE(cmyk);
  EXPECT_EQ(cmyk->mode, photodoc::Mode::CMYK);
  // The third ink is stored as 100 and the plane holds 255 - 100 = 155.
  EXPECT_EQ(only_layer(*cmyk).planes[2].row(0)[0], 155);

  // CIELab a and b are signed in the file, offset in the document.
  auto lab = open(fixtures::simple_tiff(true, 1, 1, 3, 8, 8, {128, 0, 0xF6}));
  ASSERT_TRUE(lab);
  EXPECT_EQ(lab->mode, photodoc::Mode::Lab);
  // A stored 0 is neutral and lands on 128. The byte 0xF6 is -10 when read as signed, so b becomes
  // 128 - 10 = 118.
  EXPECT_EQ(only_layer(*lab).planes[1].row(0)[0], 128);
  EXPECT_EQ(only_layer(*lab).planes[2].row(0)[0], 118);

  // A palette image with an extra sample: no transparency, no channel.
  TiffMaker t(false);
  // Two pixels of two samples each: indices 3 and 4, each followed by an extra sample of 9.
  // Reading index 4 for the second pixel, not 9, shows that the extra sample was stepped over.
  const std::uint32_t at = t.data({3, 9, 4, 9});
  t.entry(256, 4, {2}), t.entry(257, 4, {1}), t.entry(258, 3, {8, 8}), t.entry(262, 3, {3});
  t.entry(273, 4, {at}), t.entry(277, 3, {2}), t.entry(338, 3, {2});
  // A TIFF colour map holds all 256 reds, then the greens, then the blues, as 16-bit values. Entry
  // 3 is therefore at 3, 259 and 515, and the 8-bit table keeps the high byte: 0xAB00 gives 0xAB.
  std::vector<std::uint32_t> map(768, 0);
  map[3] = 0xAB00, map[256 + 3] = 0x1200, map[512 + 3] = 0xFF00;
  t.entry(320, 3, map);
  std::string error;
  auto indexed = open(t.finish(), &error);
  ASSERT_TRUE(indexed) << error;
  EXPECT_EQ(indexed->mode, photodoc::Mode::Indexed);
  // The extra sample is declared as unassociated alpha, which would be transparency in an RGB
  // file, yet here it yields neither an alpha plane nor a channel.
  EXPECT_FALSE(only_layer(*indexed).alpha);
  EXPECT_TRUE(indexed->alpha_channels.empty());
  EXPECT_EQ(indexed->color_table.r[3], 0xAB);
  EXPECT_EQ(indexed->color_table.b[3], 0xFF);
  EXPECT_EQ(only_layer(*indexed).planes[0].row(0)[1], 4);
}

TEST(TiffOpenRoad, sixteen_bit_files_open_deep_with_matching_proxies) {
  // One pixel with its samples high byte first: red 0x1234, green 0xABCD, blue 0xFFFF and alpha
  // 0x8000.
  const Bytes pixels = {0x12, 0x34, 0xAB, 0xCD, 0xFF, 0xFF, 0x80, 0x00};
  auto doc = open(fixtures::simple_tiff(true, 1, 1, 4, 16, 2, pixels, {2}));
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->depth, 16);
  PixelLayer& layer = only_layer(*doc);
  ASSERT_TRUE(layer.has_deep_planes());
  EXPECT_EQ(layer.deep_planes[0].row(0)[0], 0x1234);
  // The 8-bit proxy is the high byte of the deep sample, so 0xABCD shows as 0xAB, and the alpha's
  // 0x8000 as 0x80 below.
  EXPECT_EQ(layer.planes[1].row(0)[0], 0xAB);
  ASSERT_TRUE(layer.deep_alpha);
  EXPECT_EQ(layer.deep_alpha->row(0)[0], 0x8000);
  EXPECT_EQ(layer.alpha->row(0)[0], 0x80);
}

TEST(TiffOpenRoad, orientation_turns_the_document_and_its_channels) {
  // 2 rows x 3 columns, orientation 6: becomes 3 x 2 with the source's
  // bottom-left pixel at the top left.
  TiffMaker t(false);
  // Grey and extra samples alternate. The grey rows are 1 3 5 and 11 13 15, the extra rows 2 4 6
  // and 12 14 16. Turned a quarter clockwise, grey reads 11 1, then 13 3, then 15 5.
  const std::uint32_t at = t.data({1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15, 16});
  t.entry(256, 4, {3}), t.entry(257, 4, {2}), t.entry(258, 3, {8, 8}), t.entry(262, 3, {1});
  // The extra sample is declared as unspecified (0), so it becomes an alpha channel and not
  // transparency. That gives the turn a second plane to act on.
  t.entry(273, 4, {at}), t.entry(277, 3, {2}), t.entry(338, 3, {0}), t.entry(274, 3, {6});
  t.rational(282, 100, 1), t.rational(283, 200, 1);
  auto doc = open(t.finish());
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->height, 3);
  EXPECT_EQ(doc->width, 2);
  // The resolutions change places with the axes: the file has 100 across and 200 down, and after
  // the quarter turn the 200 runs across.
  EXPECT_DOUBLE_EQ(doc->dpi, 200);
  PixelLayer& layer = only_layer(*doc);
  EXPECT_EQ(layer.bounds, (photodoc::IRect{0, 0, 3, 2}));
  EXPECT_EQ(layer.planes[0].row(0)[0], 11);
  EXPECT_EQ(layer.planes[0].row(0)[1], 1);
  // The channel must turn along with the layer. Its bottom-left sample is 16, the extra sample of
  // the source's bottom-right pixel.
  EXPECT_EQ(doc->alpha_channels[0].plane.row(2)[0], 16);
}

TEST(TiffOpenRoad, kinds_not_read_as_stored_are_converted_by_the_system_decoder) {
  // Two 32-bit float RGB pixels: a 16-bit document of their values.
  const float floats[] = {0.0f, 0.5f, 1.0f, 1.0f, 0.25f, 0.0f};
  TiffMaker t(false);
  // The floats are copied in the machine's own byte order, which has to agree with the
  // low-byte-first file being built. Six floats of 4 bytes make the 24 bytes declared as the
  // strip's length.
  const Bytes data(reinterpret_cast<const std::uint8_t*>(floats), reinterpret_cast<const std::uint8_t*>(floats) + 24);
  const std::uint32_t at = t.data(data);
  t.entry(256, 4, {2}), t.entry(257, 4, {1}), t.entry(258, 3, {32, 32, 32}), t.entry(262, 3, {2});
  // Tag 339 with the value 3 marks the samples as floating point. Without it the same 32 bits
  // would be declared as unsigned integers.
  t.entry(273, 4, {at}), t.entry(277, 3, {3}), t.entry(279, 4, {24}), t.entry(339, 3, {3, 3, 3});
  t.ascii(305, "Scanner 2.0");
  const Bytes file = t.finish();
  std::string error;
  phototiff::TiffReadExtras extras;
  auto doc = open(file, &error, &extras);
  ASSERT_TRUE(doc) << error;
  EXPECT_TRUE(extras.used_foreign_decoder);
  EXPECT_EQ(extras.software, "Scanner 2.0");
  EXPECT_EQ(doc->mode, photodoc::Mode::RGB);
  EXPECT_EQ(doc->depth, 16);
  PixelLayer& layer = only_layer(*doc);
  ASSERT_TRUE(layer.has_deep_planes());
  // Red of the second pixel and blue of the first are both 1.0, which maps to the top of the
  // 16-bit range.
  EXPECT_EQ(layer.deep_planes[0].row(0)[1], 65535);
  EXPECT_EQ(layer.deep_planes[2].row(0)[0], 65535);

  // Its samples cut short by the end of the file are refused on that road too.
  TiffMaker cut(false);
  cut.data(data);
  cut.entry(256, 4, {2}), cut.entry(257, 4, {1}), cut.entry(258, 3, {32, 32, 32}), cut.entry(262, 3, {2});
  // The strip is said to start at the length of the earlier file. That is beyond the end of this
  // one, which is shorter for want of the software entry, so none of the declared 24 bytes can be
  // read.
  cut.entry(273, 4, {static_cast<std::uint32_t>(file.size())}), cut.entry(277, 3, {3}), cut.entry(279, 4, {24});
  cut.entry(339, 3, {3, 3, 3});
  EXPECT_FALSE(open(cut.finish(), &error));
  EXPECT_EQ(error, "The TIFF file is cut short.");

  // Header problems are refused with a sentence.
  EXPECT_FALSE(open({'I', 'I', 42}, &error));
  EXPECT_EQ(error, "The TIFF file is cut short.");
  EXPECT_FALSE(open({'I', 'I', 41, 0, 8, 0, 0, 0, 0, 0, 0, 0}, &error));
  EXPECT_EQ(error.rfind("The TIFF file is", 0), 0u) << error;
}

// ImageMagick's 64-bit float TIFFs (gray and RGB, interleaved and in
// planes) open as its 32-bit float ones of the same picture do.
TEST(TiffOpenRoad, sixty_four_bit_float_samples_open_as_thirty_two_bit_ones) {
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
  struct Case {
    const char* name;
    std::vector<std::string> picture;
  };
  const Case cases[] = {
      {"rgb", {"-size", "24x10", "gradient:#102030-#f0e0a0", "-swirl", "60"}},
      {"rgb in planes", {"-size", "24x10", "gradient:#102030-#f0e0a0", "-interlace", "plane"}},
      {"gray", {"-size", "24x10", "gradient:black-white", "-colorspace", "Gray"}},
  };
  korvi::testing::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // `bits / 64` picks the slot: 32 gives 0 and 64 gives 1, so the 32-bit reading is the
    // yardstick for the 64-bit one.
    std::unique_ptr<DivuzDocument> docs[2];
    for (const int bits : {32, 64}) {
      const std::string path = (dir / ("f" + std::to_string(bits) + ".tif")).string();
      std::vector<std::string> argv = {"convert"};
      argv.insert(argv.end(), c.picture.begin(), c.picture.end());
      // The depth alone would ask for integer samples; the define makes `convert` write floats of
      // that many bits.
      argv.insert(argv.end(),
                  {"-define", "quantum:format=floating-point", "-depth", std::to_string(bits), "-compress", "zip", path});
      std::string error;
      ASSERT_TRUE(korvi::testing::run_program(argv, {}, &error)) << error;
      std::string bytes;
      ASSERT_TRUE(platform::read_file(path, &bytes));
      docs[bits / 64] = open(Bytes(bytes.begin(), bytes.end()), &error);
      ASSERT_TRUE(docs[bits / 64]) << bits << ": " << error;
    }
    DivuzDocument &single = *docs[0], &doubled = *docs[1];
    // Mode, depth, size and plane count are settled before the pixel loop, which uses fixed bounds
    // and one index for both documents.
    ASSERT_EQ(doubled.mode, single.mode);
    ASSERT_EQ(doubled.depth, single.depth);
    ASSERT_EQ(doubled.width, 24);
    ASSERT_EQ(doubled.height, 10);
    PixelLayer &a = only_layer(single), &b = only_layer(doubled);
    ASSERT_TRUE(a.has_deep_planes() && b.has_deep_planes());
    ASSERT_EQ(a.deep_planes.size(), b.deep_planes.size());
    for (std::size_t p = 0; p < a.deep_planes.size(); ++p)
      for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 24; ++x)
          ASSERT_EQ(b.deep_planes[p].row(y)[x], a.deep_planes[p].row(y)[x]) << "plane " << p << " at " << x << "," << y;
    // Two readings that both came out flat would agree at every pixel. The gradient runs from top
    // to bottom, so the first and last rows of column 12 have to differ.
    EXPECT_NE(a.deep_planes[0].row(0)[12], a.deep_planes[0].row(9)[12]) << "a picture, not a blank";
  }
}

TEST(TiffOpenRoad, the_extras_record_keeps_the_raw_blocks_and_only_replaces_what_the_file_has) {
  TiffMaker t(true);
  const std::uint32_t at = t.data({7});
  t.entry(256, 4, {1}), t.entry(257, 4, {1}), t.entry(258, 3, {8}), t.entry(262, 3, {1}), t.entry(273, 4, {at});
  // The bytes cannot be parsed as resources, but the extras must still receive them unchanged.
  const Bytes resources = {'8', 'B', 'I', 'X', 0, 0, 0, 0, 0, 0, 0, 0};  // an unknown signature
  t.raw_entry(34377, 1, 12, resources);
  const Bytes file = t.finish();
  phototiff::TiffReadExtras extras;
  // Filled in beforehand and matched by no entry in the file, so it has to survive the read. The
  // image resources, which the file does have, are replaced.
  extras.private_block = {1, 2, 3};
  // The starting text must be gone afterwards: a successful open with something to report replaces
  // the string and does not append to it.
  std::string notes = "untouched";
  auto doc = open(file, &notes, &extras);
  ASSERT_TRUE(doc);
  EXPECT_EQ(extras.private_block, (Bytes{1, 2, 3}));
  EXPECT_EQ(extras.image_resources, resources);
  EXPECT_TRUE(extras.photoshop_layers.empty());
  EXPECT_EQ(notes, "image resources (34377) ignored: image resources: unknown block signature at 0");
}

TEST(TiffOpenRoad, a_trailing_layer_block_that_holds_the_strip_still_opens_the_image) {
  // Directory first, then a 6 x 1 grey strip that ends the file; tag 37724
  // names the same bytes, so the layer block cannot be left out of what
  // libtiff reads.
  const Bytes pixels = {10, 20, 30, 40, 50, 60};
  // The header takes 8 bytes, the entry count 2, ten entries 12 each and the next-directory offset
  // 4, so the strip starts at 134. Adding an entry means changing the 10 here and in the count
  // bytes below.
  const std::uint32_t strip = 8 + 2 + 10 * 12 + 4;
  Bytes file = {'I', 'I', 42, 0, 8, 0, 0, 0, 10, 0};
  // Writes one 12-byte entry, low byte first: tag and type in two bytes each, count and value in
  // four. In this byte order a short value already sits in the first bytes of the value field,
  // where the format wants it.
  const auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
    for (const std::uint32_t v : {std::uint32_t(tag), std::uint32_t(type)})
      file.insert(file.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
    for (const std::uint32_t v : {count, value})
      file.insert(file.end(), {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)});
  };
  entry(256, 3, 1, 6), entry(257, 3, 1, 1), entry(258, 3, 1, 8), entry(259, 3, 1, 1), entry(262, 3, 1, 1);
  entry(273, 4, 1, strip), entry(277, 3, 1, 1), entry(278, 3, 1, 1), entry(279, 4, 1, 6), entry(37724, 7, 6, strip);
  file.insert(file.end(), 4, 0);
  // Both the strip entry and the layer entry were written with this offset before the pixels
  // existed, so the directory must end exactly there.
  ASSERT_EQ(file.size(), strip);
  file.insert(file.end(), pixels.begin(), pixels.end());
  std::string notes;
  auto doc = open(file, &notes);
  ASSERT_TRUE(doc) << notes;
  ASSERT_EQ(doc->width, 6);
  const PixelLayer& layer = only_layer(*doc);
  EXPECT_EQ(Bytes(layer.planes[0].row(0), layer.planes[0].row(0) + 6), pixels);
  // The pixel bytes make no valid layer block. That costs the layers and leaves a note, while the
  // image itself still opens.
  EXPECT_EQ(notes.rfind("layers (37724) ignored", 0), 0u) << notes;
}

TEST(TiffOpenRoad, sizes_the_data_cannot_hold_are_refused_before_anything_is_allocated) {
  // A grey image of `w` x `h` pixels whose one PackBits strip is 16 bytes.
  const auto packbits = [](std::uint32_t w, std::uint32_t h, std::uint32_t samples) {
    TiffMaker t(false);
    // A PackBits pair of bytes yields at most 128, so 16 bytes can never unpack to more than 1024
    // samples, far below what the cases declare.
    const std::uint32_t at = t.data(Bytes(16, 0));
    t.entry(256, 4, {w}), t.entry(257, 4, {h}), t.entry(258, 3, std::vector<std::uint32_t>(samples, 8));
    t.entry(259, 3, {32773}), t.entry(262, 3, {1}), t.entry(273, 4, {at}), t.entry(277, 3, {samples});
    t.entry(279, 4, {16});
    return t.finish();
  };
  struct Case {
    const char* name;
    Bytes file;
    const char* sentence;
  };
  // The last two cases also declare more than 16 bytes can hold, yet must be refused for their
  // sample count and width. Those limits therefore have to be tested before the data size. A null
  // sentence means that a fragment of the message is looked for instead.
  const Case cases[] = {
      {"more pixels than the data can hold", packbits(30000, 30000, 1), nullptr},
      {"more samples than one strip can hold", packbits(8000, 8000, 1),
       "The TIFF file is damaged: strip 0 declares 64000000 bytes of samples in 16 bytes of data."},
      {"32771 samples per pixel", packbits(240, 120, 32771),
       "The TIFF file declares 32771 samples per pixel; Korvi reads at most 64."},
      {"wider than a plane", packbits(30721, 1, 1), "image size unsupported (max 30720 wide / 32767)"},
  };
  for (const Case& c : cases) {
    // A fresh meter for each case, made after the files were built, so that the peak belongs to
    // this one open.
    fixtures::AllocationMeter meter;
    std::string error;
    EXPECT_FALSE(open(c.file, &error)) << c.name;
    if (c.sentence) {
      EXPECT_EQ(error, c.sentence) << c.name;
    } else {
      EXPECT_NE(error.find("more than its"), std::string::npos) << c.name << ": " << error;
    }
    if (fixtures::AllocationMeter::available()) {
      // The limit is 1 MiB, while the first case declares 900,000,000 samples. Allocating planes
      // before the size checks would overshoot it at once.
      EXPECT_LT(meter.peak_bytes(), std::size_t(1) << 20) << c.name;
    }
  }
}

}  // namespace
