// TIFF files as vips, tiffcp, ImageMagick and python3-tifffile write them
// (strips and tiles, every everyday codec, BigTIFF, pyramids, planes),
// opened in their own mode and depth as the writer's own reading decodes
// them; and the files Korvi writes, read back by tifffile and vips and
// copied by libtiff's tiffcp.

#include <gtest/gtest.h>

#include "platform/worker_pool.h"
#include "raster-formats/tests/fixtures.h"
#include "raster-formats/tests/layered_fixtures.h"
#include "raster-formats/tests/real_files.h"
#include "raster-formats/tests/reference_compare.h"
#include "raster-formats/tiff/flatten_planes.h"
#include "raster-formats/tiff/tiff_layout.h"
#include "raster-formats/tiff/tiff_reader.h"
#include "raster-formats/tiff/tiff_writer.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "korvi_build_paths.h"

namespace {

using fixtures::RealFile;
using fixtures::ReferenceImage;
using photodoc::DivuzDocument;
using photodoc::Mode;

// Every TIFF of the corpus: the system decoder's and the native road's.
std::vector<RealFile> all_tiffs() {
  // The shared corpus also holds other formats, so its entries are picked by their `.tif` ending.
  // The dedicated TIFF list is then added whole.
  std::vector<RealFile> files;
  for (const RealFile& f : fixtures::real_files()) {
    if (std::string_view(f.name).ends_with(".tif")) files.push_back(f);
  }
  const auto& more = fixtures::tiff_files();
  files.insert(files.end(), more.begin(), more.end());
  return files;
}

// Holds no state: the parameter is the corpus entry, and each test body fetches the file for
// itself.
class NativeTiffTest : public testing::TestWithParam<RealFile> {};

// The mode and depth each file's writer gave it.
struct Kind {
  Mode mode;
  int depth;
};

// Expectations come from the file name alone, so a new corpus file must carry the right words in
// its name. One without a mode word is expected to be RGB, and one without "16bit" to be 8 bits
// deep. Bilevel files count as depth 8 whatever else the name says.
Kind kind_of(std::string_view name) {
  const bool deep = name.find("16bit") != std::string_view::npos;
  if (name.find("cmyk") != std::string_view::npos) return {Mode::CMYK, deep ? 16 : 8};
  if (name.find("grey") != std::string_view::npos || name.find("miniswhite") != std::string_view::npos) {
    return {Mode::Grayscale, deep ? 16 : 8};
  }
  if (name.find("bilevel") != std::string_view::npos) return {Mode::Bitmap, 8};
  return {Mode::RGB, deep ? 16 : 8};
}

TEST_P(NativeTiffTest, opens_natively_as_the_reference_decodes_it) {
  const RealFile& file = GetParam();
  std::string why;
  const std::filesystem::path path = fixtures::real_file_path(file, &why);
  // A file that cannot be had is excused only when the programs that make it are not installed.
  // With them present it is a failure, so a broken generator cannot pass as a skip. The reference
  // image below follows the same rule.
  if (path.empty()) {
    if (!fixtures::real_file_peers_installed(file)) GTEST_SKIP() << why;
    FAIL() << why;
  }
  ReferenceImage ref;
  if (!fixtures::reference_image(file, &ref, &why)) {
    if (!fixtures::real_file_peers_installed(file)) GTEST_SKIP() << why;
    FAIL() << why;
  }
  const fixtures::Bytes bytes = fixtures::read(path);
  std::string error;
  phototiff::TiffReadExtras extras;
  std::unique_ptr<DivuzDocument> doc = phototiff::read_divuz_tiff_bytes(bytes.data(), bytes.size(), &error, &extras);
  ASSERT_TRUE(doc) << file.name << ": " << error;
  std::string reason;
  EXPECT_TRUE(doc->validate(&reason)) << reason;
  // The result could match the reference by way of the system decoder too, so the route taken is
  // checked separately.
  EXPECT_FALSE(extras.used_foreign_decoder) << file.name;
  const Kind kind = kind_of(file.name);
  EXPECT_EQ(doc->mode, kind.mode) << file.name;
  EXPECT_EQ(doc->depth, kind.depth) << file.name;
  // JPEG's decoders may round their colour conversion apart by a level.
  const int tolerance = std::string_view(file.name).find("jpeg") != std::string_view::npos ? 2 : 1;
  // The tolerance is one level for most files and two for those with "jpeg" in their name.
  fixtures::expect_matches_reference(*doc, ref, file, std::string(file.name) + " (TIFF road)", tolerance);
}

// A cut copy is refused with a sentence; only a file of several pages may
// still open, when its first page is whole, and then as that page.
TEST_P(NativeTiffTest, a_copy_cut_short_is_refused_with_a_sentence) {
  const RealFile& file = GetParam();
  std::string why;
  const std::filesystem::path path = fixtures::real_file_path(file, &why);
  if (path.empty()) {
    if (!fixtures::real_file_peers_installed(file)) GTEST_SKIP() << why;
    FAIL() << why;
  }
  const fixtures::Bytes bytes = fixtures::read(path);
  // Asked of the whole file, because a cut copy may have lost the very directory that shows there
  // are more pages.
  const bool pages = phototiff::probe_tiff_bytes(bytes.data(), bytes.size()).more_directories;
  for (const double keep : {0.5, 0.8}) {
    // Cutting means passing a shorter length for the same buffer. A file of 1001 bytes is tried at
    // 500 and at 800.
    const std::size_t n = static_cast<std::size_t>(static_cast<double>(bytes.size()) * keep);
    std::string error;
    std::unique_ptr<DivuzDocument> doc = phototiff::read_divuz_tiff_bytes(bytes.data(), n, &error);
    const std::string label = std::string(file.name) + " cut to " + std::to_string(n) + " bytes";
    // A cut file of several pages may go either way. If it opens, its pixels must match the
    // reference, so a half-filled first page does not get through; if it does not, the checks for
    // a refusal below apply.
    if (doc && pages) {
      ReferenceImage ref;
      ASSERT_TRUE(fixtures::reference_image(file, &ref, &why)) << why;
      fixtures::expect_matches_reference(*doc, ref, file, label, 2);
      continue;
    }
    EXPECT_FALSE(doc) << label << " opened";
    EXPECT_FALSE(error.empty()) << label;
  }
}

// The parameter list is built while tests are being registered, before any body runs. Missing
// programs are therefore dealt with in the bodies and not here.
INSTANTIATE_TEST_SUITE_P(Corpus, NativeTiffTest, testing::ValuesIn(all_tiffs()),
                         [](const testing::TestParamInfo<RealFile>& info) { return fixtures::test_label(info.param); });

// A document of the corpus picture, in `mode`, at `depth`, with transparency.
std::unique_ptr<DivuzDocument> document_of(const ReferenceImage& rgba, Mode mode, int depth) {
  // CMYK is created with the last argument false, and the alpha plane is tested for before it is
  // written below.
  auto doc = DivuzDocument::create(mode, rgba.height, rgba.width, mode != Mode::CMYK);
  photodoc::PixelLayer* layer = doc->active_pixel_layer();
  for (int y = 0; y < rgba.height; ++y) {
    for (int x = 0; x < rgba.width; ++x) {
      const int r = rgba.at(x, y, 0), g = rgba.at(x, y, 1), b = rgba.at(x, y, 2);
      if (mode == Mode::Grayscale) {
        // The weights add up to 100 and the 50 rounds to nearest: red 200, green 100 and blue 50
        // give 12500 / 100 = 125.
        layer->planes[0].row(y)[x] = static_cast<std::uint8_t>((r * 30 + g * 59 + b * 11 + 50) / 100);
      } else {
        // The first three planes take the picture's samples as they are and a fourth takes their
        // mean. For CMYK this is no colour conversion, just known content to compare against
        // later.
        for (int c = 0; c < static_cast<int>(layer->planes.size()); ++c) {
          layer->planes[static_cast<std::size_t>(c)].row(y)[x] =
              static_cast<std::uint8_t>(c < 3 ? rgba.at(x, y, c) : (r + g + b) / 3);
        }
      }
      if (layer->alpha) layer->alpha->row(y)[x] = static_cast<std::uint8_t>(rgba.at(x, y, 3));
    }
  }
  // Samples widened from 8 bits would hold no detail of their own in the low byte, so a pattern
  // from 0 to 199 is added: at x = 30, y = 5 it is 215 % 200 = 15. A sum past 65535 wraps, which
  // is harmless as this document is itself the yardstick.
  if (depth == 16) {
    EXPECT_TRUE(layer->promote_to_deep());
    for (photodoc::Plane16& p : layer->deep_planes) {
      for (int y = 0; y < p.rows; ++y) {
        for (int x = 0; x < p.cols; ++x) p.row(y)[x] = static_cast<std::uint16_t>(p.row(y)[x] + (x * 7 + y) % 200);
      }
    }
    // The 8-bit planes still show the samples from before the pattern was added, so they are made
    // again from the deep ones.
    layer->proxy_from_deep({0, 0, rgba.height, rgba.width});
    doc->depth = 16;
  }
  return doc;
}

TEST(TiffRealFiles, files_korvi_writes_read_as_tifffile_and_libtiff_read_them) {
  std::string why;
  const std::filesystem::path folder = fixtures::corpus_folder(&why);
  if (folder.empty()) GTEST_SKIP() << why;
  if (!korvi::testing::program_on_path("tiffcp")) GTEST_SKIP() << "tiffcp is not installed (libtiff-tools)";
  ReferenceImage picture;
  ASSERT_TRUE(fixtures::read_pam(folder / "src16_alpha.pam", &picture)) << "no source picture";
  ReferenceImage rgba = picture;
  rgba.maxval = 255;
  // 65535 is 255 * 257, so dividing by 257 maps the full 16-bit range onto 0 to 255. `maxval` is
  // set to match, since the samples are now on the 8-bit scale.
  for (auto& v : rgba.samples) v = static_cast<std::uint16_t>(v / 257);
  struct Case {
    const char* name;
    Mode mode;
    int depth;
    bool lzw;
  };
  const Case cases[] = {
      {"korvi_rgba_lzw.tif", Mode::RGB, 8, true},      {"korvi_rgba16_lzw.tif", Mode::RGB, 16, true},
      {"korvi_grey_raw.tif", Mode::Grayscale, 8, false}, {"korvi_cmyk_lzw.tif", Mode::CMYK, 8, true},
  };
  // With KORVI_REAL_FILES_DIR the files stay there, as the fuzzers' seeds.
  const std::filesystem::path dir = fixtures::output_folder(&why);
  ASSERT_FALSE(dir.empty()) << why;
  for (const Case& c : cases) {
    auto doc = document_of(rgba, c.mode, c.depth);
    phototiff::TiffWriteOptions options;
    options.compression = c.lzw ? phototiff::TiffCompression::lzw : phototiff::TiffCompression::none;
    const std::filesystem::path ours = dir / c.name;
    std::string error;
    ASSERT_TRUE(phototiff::write_file(*doc, ours.string(), options, &error)) << error;
    // libtiff copies it without a complaint, uncompressed.
    const std::filesystem::path copied = dir / (std::string("tiffcp_of_") + c.name);
    // Asking for no compression makes libtiff decode the strips and write them anew, where a plain
    // byte copy would prove nothing about the LZW code.
    ASSERT_TRUE(korvi::testing::run_program({"tiffcp", "-c", "none", ours.string(), copied.string()})) << c.name;
    // Reading both files separates two faults: a wrong original points at the writer, a wrong copy
    // alone at how libtiff understood it.
    for (const std::filesystem::path& file : {ours, copied}) {
      ReferenceImage ref;
      ASSERT_TRUE(korvi::testing::run_program(
          {"/usr/bin/python3", std::string(KORVI_SOURCE_DIR) + "/raster-formats/tests/real_files.py", "tfdecode",
           file.string(), file.string() + ".ref.pam"}))
          << file.filename();
      ASSERT_TRUE(fixtures::read_pam(file.string() + ".ref.pam", &ref)) << file.filename();
      // A stand-alone entry made for the comparison; it names the case and says that tifffile did
      // the decoding.
      RealFile as_file{c.name, {}, "", fixtures::Reference::Tifffile, nullptr};
      fixtures::expect_matches_reference(*doc, ref, as_file, file.filename().string() + " read by tifffile");
    }
  }
}

// A tall layered document saved with LZW at 8 and 16 bits reads back in
// Korvi layer for layer, and tifffile and vips find Korvi's composite in
// its pixels, all of them and a point in each batch of strips.
TEST(TiffRealFiles, a_tall_layered_document_saved_in_batches_reads_back_as_held) {
  korvi::testing::TempDir dir;
  // The interpreter may exist without the module, so an import is tried as well. The round trip
  // through Korvi's own reader below needs neither tool.
  const bool tifffile = std::filesystem::exists("/usr/bin/python3") &&
                        korvi::testing::run_program({"/usr/bin/python3", "-c", "import tifffile"});
  const bool vips = korvi::testing::program_on_path("vips");
  for (int depth : {8, 16}) {
    auto doc = fixtures::tall_layered_document(depth);
    ASSERT_TRUE(doc);
    const std::string label = "tall_" + std::to_string(depth) + ".tif";
    const std::filesystem::path path = dir / label;
    phototiff::TiffWriteOptions options;
    options.compression = phototiff::TiffCompression::lzw;
    std::string error;
    ASSERT_TRUE(phototiff::write_file(*doc, path.string(), options, &error)) << error;
    const fixtures::Bytes bytes = fixtures::read(path);
    auto back = phototiff::read_divuz_tiff_bytes(bytes.data(), bytes.size());
    ASSERT_TRUE(back) << label;
    EXPECT_EQ(back->depth, depth) << label;
    // LZW loses nothing, so the layers must come back with no difference at all at either depth.
    EXPECT_EQ(fixtures::largest_difference(doc->layers.roots, back->layers.roots, depth), 0) << label;

    // The composite the writer stores: at 16 bits from the 16-bit samples.
    std::vector<photodoc::Plane8> planes;
    std::vector<photodoc::Plane16> deep;
    std::optional<photodoc::Plane8> alpha;
    std::optional<photodoc::Plane16> deep_alpha;
    // One pair of these containers is filled according to depth, and `composite` below reads from
    // that same pair. The 16-bit samples are compared at full precision, not through their 8-bit
    // proxies.
    if (depth == 16) {
      ASSERT_TRUE(phototiff::flatten_stack_to_deep_planes(*doc, 3, deep, deep_alpha));
    } else {
      ASSERT_TRUE(phototiff::flatten_to_planes(*doc, planes, alpha));
    }
    EXPECT_FALSE(alpha || deep_alpha) << label << ": the background is opaque";
    auto composite = [&](int x, int y, int c) {
      const auto k = static_cast<std::size_t>(c);
      return depth == 16 ? static_cast<int>(deep[k].row(y)[x]) : static_cast<int>(planes[k].row(y)[x]);
    };
    if (tifffile) {
      const std::string pam = path.string() + ".ref.pam";
      ASSERT_TRUE(korvi::testing::run_program({"/usr/bin/python3",
                                               std::string(KORVI_SOURCE_DIR) + "/raster-formats/tests/real_files.py",
                                               "tfdecode", path.string(), pam}))
          << label;
      ReferenceImage ref;
      ASSERT_TRUE(fixtures::read_pam(pam, &ref)) << label;
      // The loop takes its bounds from the decoded picture but also indexes the composite, so the
      // sizes have to agree first. The maximum value shows that both are on the same scale.
      ASSERT_EQ(ref.width, doc->width) << label;
      ASSERT_EQ(ref.height, doc->height) << label;
      ASSERT_EQ(ref.maxval, depth == 16 ? 65535 : 255) << label;
      // Keeping the largest difference gives one failure for the whole picture instead of one for
      // each wrong pixel.
      int worst = 0;
      for (int y = 0; y < ref.height; ++y)
        for (int x = 0; x < ref.width; ++x)
          for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(ref.at(x, y, c) - composite(x, y, c)));
      EXPECT_EQ(worst, 0) << label << " read by tifffile";
    }
    if (vips) {
      // A batch is taken as one strip per worker, with at least one worker assumed. With 32 rows
      // per strip and 4 workers that would be 128 rows.
      const int per_batch = options.rows_per_strip * std::max(1, platform::worker_count());
      for (int y = 0; y < doc->height; y += per_batch) {
        // Samples the last row of each batch, or the document's last row when the final batch is
        // short. In the example above these are rows 127, 255 and so on. The column moves with the
        // row so that the points do not all fall in one column.
        const int row = std::min(doc->height - 1, y + per_batch - 1), col = (row * 7) % doc->width;
        std::string out;
        ASSERT_TRUE(korvi::testing::run_program_output(
            {"vips", "getpoint", path.string(), std::to_string(col), std::to_string(row)}, &out, {}, &error))
            << error;
        const std::string want = std::to_string(composite(col, row, 0)) + " " + std::to_string(composite(col, row, 1)) +
                                 " " + std::to_string(composite(col, row, 2));
        // vips ends its output with a space or line break, which is trimmed before comparing with
        // the three values joined by spaces.
        EXPECT_EQ(out.substr(0, out.find_last_not_of(" \n") + 1), want) << label << " read by vips at row " << row;
      }
    }
  }
  // Comes last so that the layer round trip has run at both depths. A failure recorded earlier
  // still counts as a failure despite the skip.
  if (!tifffile && !vips) GTEST_SKIP() << "neither tifffile nor vips is installed";
}

}  // namespace
