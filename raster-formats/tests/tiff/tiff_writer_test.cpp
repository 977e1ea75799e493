// The TIFF writer: the samples and tags of each mode, and files that read
// back as the document that was written.

#include <gtest/gtest.h>

#include <algorithm>

#include "raster-engine/document/bit_depth.h"
#include "raster-engine/document/group_layer.h"
#include "raster-formats/tiff/tiff_container.h"
#include "raster-formats/tiff/tiff_reader.h"
#include "raster-formats/tiff/tiff_writer.h"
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
  const bool allowed = alpha && mode != Mode::Bitmap && mode != Mode::Indexed;
  auto doc = DivuzDocument::create(mode, rows, cols, allowed);
  PixelLayer* layer = doc->active_pixel_layer();
  for (std::size_t c = 0; c < layer->planes.size(); ++c) {
    for (std::int32_t y = 0; y < rows; ++y) {
      for (std::int32_t x = 0; x < cols; ++x) {
        std::uint8_t v = static_cast<std::uint8_t>((y * 31 + x * 7 + static_cast<int>(c) * 50) % 256);
        if (mode == Mode::Bitmap) v = v < 128 ? 0 : 255;
        layer->planes[c].row(y)[x] = v;
      }
    }
  }
  if (allowed) {
    for (std::int32_t y = 0; y < rows; ++y) {
      for (std::int32_t x = 0; x < cols; ++x) layer->alpha->row(y)[x] = static_cast<std::uint8_t>(x * 20 + y);
    }
  }
  return doc;
}

struct Written {
  Bytes file;
  phototiff::TiffIfd ifd;
};

Written write(const DivuzDocument& doc, const phototiff::TiffWriteOptions& options = {}) {
  Written w;
  std::string error;
  EXPECT_TRUE(phototiff::write_tiff(doc, w.file, options, &error)) << error;
  phototiff::TiffBytes view{w.file.data(), w.file.size()};
  EXPECT_TRUE(phototiff::check_tiff_header(view));
  EXPECT_TRUE(view.big_endian);
  EXPECT_TRUE(phototiff::read_ifd(view, view.first_ifd, w.ifd));
  return w;
}

void expect_same_pixels(const DivuzDocument& a, const DivuzDocument& b, const std::string& label) {
  ASSERT_EQ(a.width, b.width) << label;
  ASSERT_EQ(a.height, b.height) << label;
  const auto* la = static_cast<const PixelLayer*>(a.layers.roots.front().get());
  const auto* lb = static_cast<const PixelLayer*>(b.layers.roots.front().get());
  ASSERT_EQ(la->planes.size(), lb->planes.size()) << label;
  for (std::size_t c = 0; c < la->planes.size(); ++c) {
    for (std::int32_t y = 0; y < a.height; ++y) {
      for (std::int32_t x = 0; x < a.width; ++x) {
        ASSERT_EQ(la->planes[c].row(y)[x], lb->planes[c].row(y)[x]) << label << " plane " << c << " at " << x << "," << y;
      }
    }
  }
  ASSERT_EQ(la->alpha.has_value(), lb->alpha.has_value()) << label;
}

TEST(TiffWriter, every_mode_reads_back_as_written_in_each_compression_and_pixel_order) {
  struct Case {
    bool lzw, zip, planar;
    const char* name;
    std::uint32_t scheme;
  };
  const Case cases[] = {{false, false, false, " raw", 1},    {true, false, false, " LZW", 5},
                        {true, true, false, " ZIP", 8},      {false, false, true, " raw planar", 1},
                        {true, false, true, " LZW planar", 5}, {true, true, true, " ZIP planar", 8}};
  for (Mode mode : {Mode::Bitmap, Mode::Grayscale, Mode::Indexed, Mode::RGB, Mode::CMYK, Mode::Lab}) {
    for (const Case& c : cases) {
      auto doc = patterned(mode, 70, 33, true);
      if (mode == Mode::Indexed) photodoc::ColorTable::identity(&doc->color_table);
      phototiff::TiffWriteOptions options;
      options.lzw = c.lzw;
      options.zip = c.zip;
      options.planar = c.planar;
      options.rows_per_strip = 16;
      options.write_layers = false;
      const std::string label = std::string(photodoc::mode_name(mode)) + c.name;
      const Written w = write(*doc, options);
      std::string error;
      auto back = phototiff::read_divuz_tiff_bytes(w.file.data(), w.file.size(), &error);
      ASSERT_TRUE(back) << label << ": " << error;
      EXPECT_EQ(back->mode, mode) << label;
      expect_same_pixels(*doc, *back, label);
      EXPECT_EQ(phototiff::get_uint(w.ifd, 259, 0), c.scheme) << label;
      EXPECT_EQ(phototiff::find_entry(w.ifd, 317) != nullptr, c.lzw && mode != Mode::Bitmap) << label;
      const bool separate = c.planar && mode != Mode::Bitmap && mode != Mode::Indexed;
      EXPECT_EQ(phototiff::get_uint(w.ifd, 284, 0), separate ? 2u : 1u) << label;
    }
  }
}

TEST(TiffWriter, samples_and_tags_follow_the_mode) {
  auto rgb = patterned(Mode::RGB, 1, 1, false);
  Written w = write(*rgb);
  EXPECT_EQ(phototiff::get_uint(w.ifd, 277, 0), 3u);
  EXPECT_EQ(phototiff::get_uints(w.ifd, 258), (std::vector<std::uint32_t>{8, 8, 8}));
  EXPECT_FALSE(phototiff::find_entry(w.ifd, 338));
  EXPECT_EQ(phototiff::get_ascii(w.ifd, 305), "Korvi");
  EXPECT_EQ(phototiff::get_ascii(w.ifd, 306).size(), 19u);
  EXPECT_EQ(phototiff::get_uint(w.ifd, 274, 0), 1u);

  // Transparency and two alpha channels, with and without save_transparency.
  auto layered = patterned(Mode::RGB, 4, 4, true);
  for (int i = 0; i < 2; ++i) {
    photodoc::AlphaChannel channel;
    channel.name = "Mask " + std::to_string(i);
    channel.plane = Plane8::allocate(4, 4, static_cast<std::uint8_t>(100 + i));
    layered->alpha_channels.push_back(std::move(channel));
  }
  w = write(*layered);
  EXPECT_EQ(phototiff::get_uint(w.ifd, 277, 0), 6u);
  EXPECT_EQ(phototiff::get_uints(w.ifd, 338), (std::vector<std::uint32_t>{2, 0, 0}));
  phototiff::TiffWriteOptions no_alpha;
  no_alpha.save_transparency = false;
  w = write(*layered, no_alpha);
  EXPECT_EQ(phototiff::get_uint(w.ifd, 277, 0), 5u);
  EXPECT_EQ(phototiff::get_uints(w.ifd, 338), (std::vector<std::uint32_t>{0, 0}));

  // 100 rows at 64 rows per strip: two strips; 0 rows per strip: one row each.
  auto tall = patterned(Mode::Grayscale, 100, 3, false);
  w = write(*tall);
  EXPECT_EQ(phototiff::get_uints(w.ifd, 273).size(), 2u);
  EXPECT_EQ(phototiff::get_uint(w.ifd, 278, 0), 64u);
  phototiff::TiffWriteOptions single;
  single.rows_per_strip = 0;
  w = write(*tall, single);
  EXPECT_EQ(phototiff::get_uints(w.ifd, 273).size(), 100u);

  // Bitmap: 10 columns in 2 bytes a row, black (below 128) as 1 bits.
  auto bitmap = DivuzDocument::create(Mode::Bitmap, 1, 10, false);
  bitmap->active_pixel_layer()->planes[0].row(0)[0] = 0;
  phototiff::TiffWriteOptions raw;
  raw.lzw = false;
  w = write(*bitmap, raw);
  EXPECT_EQ(phototiff::get_uint(w.ifd, 262, 9), 0u);
  EXPECT_EQ(phototiff::get_uints(w.ifd, 279), (std::vector<std::uint32_t>{2}));
  EXPECT_EQ(w.file[phototiff::get_uint(w.ifd, 273, 0)], 0x80);

  // CMYK writes InkSet 1 and complements; Lab stores a = 128 as 0.
  auto cmyk = DivuzDocument::create(Mode::CMYK, 1, 1, false);
  w = write(*cmyk, raw);
  EXPECT_EQ(phototiff::get_uint(w.ifd, 332, 0), 1u);
  const std::uint8_t ink = cmyk->active_pixel_layer()->planes[0].row(0)[0];
  EXPECT_EQ(w.file[phototiff::get_uint(w.ifd, 273, 0)], 255 - ink);
  auto lab = DivuzDocument::create(Mode::Lab, 1, 1, false);
  lab->active_pixel_layer()->planes[1].row(0)[0] = 128;
  w = write(*lab, raw);
  EXPECT_EQ(w.file[phototiff::get_uint(w.ifd, 273, 0) + 1], 0);

  // Indexed: a 768-value map of the table x 257, never an alpha sample.
  auto indexed = patterned(Mode::Indexed, 2, 2, false);
  indexed->color_table.r[1] = 7;
  w = write(*indexed);
  const std::vector<std::uint32_t> map = phototiff::get_uints(w.ifd, 320);
  ASSERT_EQ(map.size(), 768u);
  EXPECT_EQ(map[1], 7u * 257);
  EXPECT_FALSE(phototiff::find_entry(w.ifd, 338));
}

TEST(TiffWriter, resolution_is_a_reduced_fraction_with_72_for_nonsense) {
  struct Case {
    double dpi;
    std::uint32_t n, d;
  };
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
  layer->deep_planes[1].row(2)[4] = 0x1234;
  layer->proxy_from_deep({0, 0, 3, 5});
  const Written w = write(*doc);
  auto back = phototiff::read_divuz_tiff_bytes(w.file.data(), w.file.size());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->depth, 16);
  EXPECT_EQ(back->active_pixel_layer()->deep_planes[1].row(2)[4], 0x1234);

  // With a compositor hook, what the 16-bit stack draws keeps its precision;
  // what only the compositor draws (a blend mode) is its 8-bit values x 257.
  phototiff::TiffWriteOptions hooked;
  hooked.flatten = [](const DivuzDocument& d, std::vector<Plane8>& p, std::optional<Plane8>& a, std::string*) {
    return phototiff::flatten_to_planes(d, p, a);
  };
  hooked.write_layers = false;
  for (const bool multiply : {false, true}) {
    layer->blend = photodoc::LayerBlend(multiply ? photodoc::kBlendMultiply : photodoc::kBlendNormal);
    const Written h = write(*doc, hooked);
    auto flat = phototiff::read_divuz_tiff_bytes(h.file.data(), h.file.size());
    ASSERT_TRUE(flat);
    const std::uint16_t v = flat->active_pixel_layer()->deep_planes[1].row(2)[4];
    EXPECT_EQ(v, multiply ? 0x12 * 257 : 0x1234) << (multiply ? "multiply" : "normal");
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
  ASSERT_TRUE(top->allocate_planes({0, 0, 3, 5}, 3, false, 156, 255));
  ASSERT_TRUE(top->promote_to_deep());
  top->deep_planes[0].fill_rect({0, 0, 3, 5}, 40000);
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

TEST(TiffWriter, bad_composites_and_channels_are_refused_with_their_sentence) {
  auto doc = patterned(Mode::RGB, 4, 4, false);
  struct Case {
    const char* name;
    phototiff::FlattenHook hook;
    const char* error;
  };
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
         for (int i = 0; i < 3; ++i) p.push_back(Plane8::allocate(4, i == 2 ? 3 : 4));
         return true;
       },
       "flatten returned a plane that is not canvas-sized"},
      {"small alpha",
       [](const DivuzDocument&, std::vector<Plane8>& p, std::optional<Plane8>& a, std::string*) {
         for (int i = 0; i < 3; ++i) p.push_back(Plane8::allocate(4, 4));
         a = Plane8::allocate(2, 2);
         return true;
       },
       "flatten returned an alpha plane that is not canvas-sized"},
  };
  for (const Case& c : cases) {
    phototiff::TiffWriteOptions options;
    options.flatten = c.hook;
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
  DivuzDocument empty;
  EXPECT_FALSE(phototiff::write_tiff(empty, out, {}, &error));
  EXPECT_EQ(error, "document has no pixels");
}

// The bytes with the "YYYY:MM:DD HH:MM:SS" of the DateTime tag blanked:
// two writes a second apart differ there only.
Bytes without_date(Bytes bytes) {
  auto digit = [&](std::size_t i) { return bytes[i] >= '0' && bytes[i] <= '9'; };
  for (std::size_t i = 0; i + 19 <= bytes.size(); ++i) {
    bool date = true;
    for (std::size_t k = 0; k < 19 && date; ++k) {
      const char want = k == 4 || k == 7 || k == 13 || k == 16 ? ':' : k == 10 ? ' ' : '0';
      date = want == '0' ? digit(i + k) : bytes[i + k] == want;
    }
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
      ASSERT_TRUE(top->allocate_planes({10, 5, 90, 60}, 3, true, 30, 200));
      top->planes[1].fill_rect({0, 0, 40, 55}, 99);
      top->opacity = 180;
      photodoc::LayerMask mask;
      mask.plane = Plane8::allocate(20, 30, 128);
      mask.bounds = {0, 0, 20, 30};
      top->mask = std::move(mask);
      doc->layers.insert(std::move(top), 0, -1);
      if (depth == 16) ASSERT_TRUE(photodoc::convert_depth(*doc, 16));
      phototiff::TiffWriteOptions options;
      options.lzw = lzw;
      const std::string label = std::to_string(depth) + (lzw ? "-bit LZW" : "-bit");
      const Written memory = write(*doc, options);
      const std::string path = (dir / (label + ".tif")).string();
      std::string error;
      ASSERT_TRUE(phototiff::write_file(*doc, path, options, &error)) << error;
      Bytes disk;
      ASSERT_TRUE(phototiff::slurp(path, disk));
      EXPECT_EQ(without_date(disk), without_date(memory.file)) << label;
      auto back = phototiff::read_divuz_tiff_bytes(disk.data(), disk.size());
      ASSERT_TRUE(back) << label;
      EXPECT_EQ(back->layers.count(), 2) << label;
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
  ASSERT_TRUE(phototiff::slurp(path, before));
  photodoc::AlphaChannel wrong;
  wrong.name = "Small";
  wrong.plane = Plane8::allocate(2, 2);
  doc->alpha_channels.push_back(std::move(wrong));
  EXPECT_FALSE(phototiff::write_file(*doc, path, {}, &error));
  std::vector<std::uint8_t> after;
  ASSERT_TRUE(phototiff::slurp(path, after));
  EXPECT_EQ(after, before);
  std::size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) entries += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(entries, 1u) << "no temporary file left behind";
}

}  // namespace
