// BMP files as ImageMagick, PIL and GIMP write them, against PIL's or vips'
// decoding; then files made by hand for what those writers do not write,
// and damaged ones.

#include <gtest/gtest.h>

#include <random>

#include "platform/byte_order.h"
#include "raster-formats/import/import_dispatcher.h"
#include "raster-formats/tests/fixtures.h"
#include "raster-formats/tests/layered_fixtures.h"
#include "raster-formats/tests/real_files.h"
#include "raster-formats/tests/reference_compare.h"

namespace {

using fixtures::Bytes;
using fixtures::RealFile;
using photodoc::DivuzDocument;
using photodoc::PixelLayer;

// Each TEST_P below runs once for every file that bmp_files() lists.
class BmpFileTest : public testing::TestWithParam<RealFile> {};

// The file the peer wrote; a peer that is installed and fails is a failure.
std::filesystem::path made(const RealFile& file, bool* skip) {
  std::string why;
  std::filesystem::path path = fixtures::real_file_path(file, &why);
  *skip = path.empty() && !fixtures::real_file_peers_installed(file);
  // A missing program is no fault of the decoder, so the caller is told to skip.
  if (*skip) return {};
  // EXPECT records the failure but does not leave the function, so an empty path still goes back.
  // That is why the callers assert on the path again.
  EXPECT_FALSE(path.empty()) << why;
  return path;
}

TEST_P(BmpFileTest, opens_from_disk_and_memory_as_the_reference_decodes_it) {
  const RealFile& file = GetParam();
  bool skip = false;
  const std::filesystem::path path = made(file, &skip);
  if (skip) GTEST_SKIP() << "the programs that make or decode " << file.name << " are not installed";
  // Stops here when made() has recorded a failure; reading an empty path would only bury its
  // reason.
  ASSERT_FALSE(path.empty());
  fixtures::ReferenceImage ref;
  std::string why;
  ASSERT_TRUE(fixtures::reference_image(file, &ref, &why)) << why;
  const Bytes bytes = fixtures::read(path);
  fixtures::keep_for_fuzzing(file.name, bytes);

  std::string error;
  std::unique_ptr<DivuzDocument> doc = photodoc::open_file(path.string(), &error);
  ASSERT_TRUE(doc) << error;
  fixtures::expect_matches_reference(*doc, ref, file, std::string(file.name) + " from disk");
  // The name goes along with the bytes, as there is no path here. Both ways of opening are held to
  // the same reference.
  doc = photodoc::open_image_forward(bytes.data(), bytes.size(), file.name, &error);
  ASSERT_TRUE(doc) << error;
  fixtures::expect_matches_reference(*doc, ref, file, std::string(file.name) + " from memory");
  EXPECT_EQ(doc->layers.count(), 1);
}

TEST_P(BmpFileTest, a_copy_cut_short_is_refused_as_cut_short) {
  const RealFile& file = GetParam();
  bool skip = false;
  const std::filesystem::path path = made(file, &skip);
  if (skip) GTEST_SKIP() << "the programs that make " << file.name << " are not installed";
  ASSERT_FALSE(path.empty());
  const Bytes bytes = fixtures::read(path);
  // Only the length handed over shrinks, rounded down: of 1000 bytes, 0.99 leaves 990. Even the
  // loss of the last hundredth must be noticed, and with the same sentence as a cut in the middle.
  for (const double keep : {0.3, 0.5, 0.8, 0.99}) {
    const std::size_t n = static_cast<std::size_t>(static_cast<double>(bytes.size()) * keep);
    std::string error;
    EXPECT_FALSE(photodoc::open_image_forward(bytes.data(), n, file.name, &error)) << n;
    EXPECT_EQ(error, "The BMP file is cut short.") << n;
  }
}

// The label function turns each file into a test name, so a failure says which file it was.
INSTANTIATE_TEST_SUITE_P(Peers, BmpFileTest, testing::ValuesIn(fixtures::bmp_files()),
                         [](const testing::TestParamInfo<RealFile>& info) { return fixtures::test_label(info.param); });

// A bottom-up 8-bit (RLE8) or 4-bit (RLE4) run-length file of `width` x
// `height` over a palette whose entry i is gray level 10 i (up to 250),
// holding `runs`.
Bytes rle_bmp(int width, int height, bool four, const Bytes& runs, std::uint32_t info = 40) {
  const int entries = four ? 16 : 256;
  Bytes out = {'B', 'M'};
  // Appends the low n bytes of v, least significant first, as BMP stores its numbers.
  const auto put = [&](std::uint64_t v, int n) { platform::append_uint(&out, v, n, true); };
  // The runs start after the 14-byte file header, the info header and four bytes per palette
  // entry: 14 + 40 + 1024 = 1078 for 8 bits, 14 + 40 + 64 = 118 for 4 bits.
  const std::uint32_t data = 14 + info + 4 * static_cast<std::uint32_t>(entries);
  put(data + runs.size(), 4);
  put(0, 4);
  put(data, 4);
  put(info, 4);
  put(static_cast<std::uint32_t>(width), 4);
  // A positive height means that the bottom row is stored first; a test below turns it negative.
  put(static_cast<std::uint32_t>(height), 4);
  put(1, 2);
  put(four ? 4 : 8, 2);
  // Encoding 1 is RLE8 and 2 is RLE4. It has to agree with the bit count just before it, or the
  // file is refused.
  put(four ? 2 : 1, 4);
  put(runs.size(), 4);
  put(2835, 4);
  put(2835, 4);
  put(static_cast<std::uint32_t>(entries), 4);
  put(0, 4);
  // The fields so far fill 14 + 40 bytes, so the default adds nothing. A larger info header is
  // filled up with zeros; one below 40 would cut off fields already written.
  out.resize(14 + info, 0);
  // The factor copies the gray level into blue, green and red and leaves the fourth byte 0: entry
  // 3 is 30, or 0x1E, and gives 0x001E1E1E. Entries from 25 on are all 250 and cannot be told
  // apart in a picture.
  for (int i = 0; i < entries; ++i) put(static_cast<std::uint32_t>(std::min(i * 10, 250)) * 0x010101u, 4);
  out.insert(out.end(), runs.begin(), runs.end());
  return out;
}

// Rows top first; '.' for a pixel the runs leave transparent, else a gray
// palette index as a digit or letter (a = 10).
using Picture = std::vector<std::string>;

Picture picture_of(const DivuzDocument& doc) {
  // Takes the first root to be a pixel layer that covers the canvas from 0, 0; the cast does not
  // check it, and the rows are read with the document's coordinates.
  const PixelLayer& layer = *static_cast<const PixelLayer*>(doc.layers.roots.front().get());
  Picture rows;
  for (int y = 0; y < doc.height; ++y) {
    std::string row;
    for (int x = 0; x < doc.width; ++x) {
      // Clear pixels must be settled before the colour is looked at, or they would show up as an
      // index.
      if (layer.alpha && layer.alpha->row(y)[x] == 0) {
        row += '.';
        continue;
      }
      // Undoes the palette: gray 70 is index 7, and gray 120 is index 12, written as c.
      const int index = layer.planes[0].row(y)[x] / 10;
      row += static_cast<char>(index < 10 ? '0' + index : 'a' + index - 10);
    }
    rows.push_back(row);
  }
  return rows;
}

struct RunCase {
  const char* label;
  int width, height;
  bool four;
  Bytes runs;
  Picture picture;  // empty: refused with `sentence`
  const char* sentence = nullptr;
};

TEST(BmpCodec, run_length_escapes_stay_inside_the_image) {
  // Traced for the move: 1 5 puts index 5 at column 0 of the bottom row, 0 2 2 1 goes two right
  // and one up from column 1 to column 3, 1 6 puts a 6 there, and 0 1 ends the image. The picture
  // lists the top row first, hence "....", "...6", "5...". Absolute runs are filled up to an even
  // number of bytes: three indices take one byte of filler, and five nibbles take three bytes and
  // one of filler.
  const RunCase cases[] = {
      {"runs and rows", 3, 2, false, {3, 1, 0, 0, 2, 2, 1, 3, 0, 0, 0, 1}, {"223", "111"}},
      {"no end of image after the last row", 3, 2, false, {3, 1, 0, 0, 3, 2, 0, 0}, {"222", "111"}},
      {"an early end leaves the rest clear", 3, 2, false, {2, 4, 0, 1}, {"...", "44."}},
      {"a move skips pixels", 4, 3, false, {1, 5, 0, 2, 2, 1, 1, 6, 0, 1}, {"....", "...6", "5..."}},
      {"a move past the top ends the image", 2, 2, false, {1, 7, 0, 2, 0, 9, 1, 8}, {"..", "7."}},
      {"a run past the row's end is dropped", 2, 2, false, {9, 3, 0, 0, 2, 4, 0, 1}, {"44", "33"}},
      {"absolute runs keep their padding", 5, 1, false, {0, 3, 1, 2, 3, 0, 2, 4, 0, 1}, {"12344"}},
      {"absolute runs past the row's end", 2, 1, false, {0, 4, 5, 6, 7, 8, 0, 1}, {"56"}},
      {"rle4 alternates a run's two indices", 5, 1, true, {5, 0x12, 0, 1}, {"12121"}},
      {"rle4 absolute runs of nibbles", 5, 1, true, {0, 5, 0x34, 0x56, 0x70, 0, 0, 1}, {"34567"}},
      {"data ending inside a row", 4, 2, false, {4, 1, 0, 0, 2, 2}, {}, "The BMP file is cut short."},
      {"an absolute run cut short", 4, 1, false, {0, 4, 1, 2}, {}, "The BMP file is cut short."},
      {"a move cut short", 4, 1, false, {0, 2, 1}, {}, "The BMP file is cut short."},
      {"no runs at all", 2, 2, false, {}, {}, "The BMP file is cut short."},
  };
  for (const RunCase& c : cases) {
    // Names the case in each failure below, since they all share these few lines.
    SCOPED_TRACE(c.label);
    const Bytes bytes = rle_bmp(c.width, c.height, c.four, c.runs);
    std::string error;
    std::unique_ptr<DivuzDocument> doc = photodoc::open_image_forward(bytes.data(), bytes.size(), "a.bmp", &error);
    if (c.picture.empty()) {
      EXPECT_FALSE(doc);
      EXPECT_EQ(error, c.sentence);
      continue;
    }
    ASSERT_TRUE(doc) << error;
    // The palette holds nothing but grays, so the document opens as grayscale and one plane is
    // enough for picture_of.
    EXPECT_EQ(doc->mode, photodoc::Mode::Grayscale);
    EXPECT_EQ(picture_of(*doc), c.picture);
  }
}

// A bottom-up 32-bit file of 2 x 1 pixels without bit fields, each pixel
// blue, green, red and the fourth byte.
Bytes bgrx_bmp(std::uint8_t fourth0, std::uint8_t fourth1) {
  Bytes out = {'B', 'M'};
  const auto put = [&](std::uint64_t v, int n) { platform::append_uint(&out, v, n, true); };
  // 62 bytes in all: 54 of headers and two pixels of four bytes. The last two fields are one plane
  // and 32 bits.
  put(62, 4), put(0, 4), put(54, 4), put(40, 4), put(2, 4), put(1, 4), put(1, 2), put(32, 2);
  // Fills the rest of the info header with zeros, the encoding among them, which makes the pixels
  // plain and uncompressed.
  out.resize(54, 0);
  out.insert(out.end(), {10, 20, 30, fourth0, 40, 50, 60, fourth1});
  return out;
}

TEST(BmpCodec, the_fourth_byte_of_32_bit_pixels_is_alpha_unless_every_one_is_0) {
  // Fourth bytes of 0 and 200 give an alpha plane. 0 and 0 would hide the whole picture and are
  // passed over, and 255 and 255 leave no alpha plane either, as every pixel is opaque.
  const struct {
    Bytes bytes;
    bool alpha;
  } cases[] = {{bgrx_bmp(0, 0), false}, {bgrx_bmp(0, 200), true}, {bgrx_bmp(255, 255), false}};
  for (const auto& c : cases) {
    std::string error;
    std::unique_ptr<DivuzDocument> doc = photodoc::open_image_forward(c.bytes.data(), c.bytes.size(), "a.bmp", &error);
    ASSERT_TRUE(doc) << error;
    const PixelLayer& layer = *doc->active_pixel_layer();
    // The second pixel is stored as 40, 50, 60, blue first, so red in plane 0 must read 60 and
    // blue in plane 2 must read 40.
    EXPECT_EQ(layer.planes[0].row(0)[1], 60);
    EXPECT_EQ(layer.planes[2].row(0)[1], 40);
    // Has to stop the test on a mismatch, because the lines below dereference the alpha.
    ASSERT_EQ(layer.alpha.has_value(), c.alpha);
    if (c.alpha) {
      EXPECT_EQ(layer.alpha->row(0)[0], 0);
      EXPECT_EQ(layer.alpha->row(0)[1], 200);
    }
  }
}

TEST(BmpCodec, headers_that_cannot_hold_their_pixels_are_refused) {
  // Each file starts as the same good 2 x 1 image with one header field overwritten, so the
  // refusal can only come from that field. The offsets are 22 for the height, 30 for the encoding,
  // 28 for the bits per pixel, 18 for the width and 10 for the start of the data.
  Bytes top_down = rle_bmp(2, 1, false, {2, 1, 0, 1});
  // Stored as 0xFFFFFFFF, which reads back as a height of -1: one row, top row first.
  platform::store_uint(top_down.data() + 22, static_cast<std::uint32_t>(-1), 4, true);
  Bytes jpeg = rle_bmp(2, 1, false, {2, 1, 0, 1});
  platform::store_uint(jpeg.data() + 30, 4, 4, true);
  Bytes bits = rle_bmp(2, 1, false, {2, 1, 0, 1});
  platform::store_uint(bits.data() + 28, 24, 2, true);
  Bytes no_width = rle_bmp(2, 1, false, {2, 1, 0, 1});
  platform::store_uint(no_width.data() + 18, 0, 4, true);
  Bytes far_data = rle_bmp(2, 1, false, {2, 1, 0, 1});
  platform::store_uint(far_data.data() + 10, 1u << 30, 4, true);
  // 46341 x 46341 is 2147488281 pixels, just more than a signed 32-bit number holds, so the size
  // check must count in something wider. The last case is 18 bytes long and ends right after the
  // size of the info header.
  const std::pair<Bytes, const char*> cases[] = {
      {top_down, "The BMP file is damaged: a run-length image is stored top row first."},
      {jpeg, "The BMP file is damaged: it holds a JPEG picture."},
      {bits, "The BMP file is damaged: it declares 24-bit pixels in encoding 1."},
      {no_width, "The BMP file is damaged: it declares no pixels."},
      {far_data, "The BMP file is cut short."},
      {fixtures::make_rle_bmp(46341, 46341, 6000),
       "The image declares 46341 x 46341 pixels, more than its 6000 bytes of data can hold."},
      {Bytes{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0}, "The BMP file is cut short."},
  };
  for (const auto& [bytes, sentence] : cases) {
    std::string error;
    EXPECT_FALSE(photodoc::open_image_forward(bytes.data(), bytes.size(), "a.bmp", &error)) << sentence;
    EXPECT_EQ(error, sentence);
  }
}

// The runs of a file changed at random: a refusal has a sentence, and no
// change makes the decoder read or write outside its buffers (the
// sanitizers watch).
TEST(BmpCodec, damaged_run_length_files_never_crash) {
  Bytes runs;
  for (int y = 0; y < 16; ++y) {
    // Each turn climbs two rows, one by the move 0 2 2 1 and one by the end of row 0 0. The 16
    // rows are used up after eight turns, so the later ones already lie past the top before any
    // damage is done.
    runs.insert(runs.end(), {5, static_cast<std::uint8_t>(y), 0, 3, 1, 2, 3, 0, 0, 2, 2, 1, 8, 9, 0, 0});
  }
  runs.insert(runs.end(), {0, 1});
  // A fixed seed, so a failing round fails again on the next run.
  std::mt19937 random(3);
  for (const bool four : {false, true}) {
    const Bytes whole = rle_bmp(20, 16, four, runs);
    const std::size_t data = whole.size() - runs.size();
    for (int round = 0; round < 500; ++round) {
      Bytes damaged = whole;
      // Changes up to three bytes, and only among the runs. The headers stay whole, which is why a
      // document that opens must still be 20 wide.
      for (int k = 0; k < 3; ++k) damaged[data + random() % runs.size()] = static_cast<std::uint8_t>(random());
      // Every fifth round also cuts the file somewhere in its runs, possibly before the first one.
      if (round % 5 == 0) damaged.resize(data + random() % runs.size());
      std::string error;
      std::unique_ptr<DivuzDocument> doc =
          photodoc::open_image_forward(damaged.data(), damaged.size(), "a.bmp", &error);
      if (doc) {
        EXPECT_EQ(doc->width, 20);
      } else {
        EXPECT_FALSE(error.empty()) << round;
      }
    }
  }
}

}  // namespace
