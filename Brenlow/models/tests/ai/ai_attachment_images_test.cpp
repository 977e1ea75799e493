// Attachments are made from files other programs write (ImageMagick and
// cairo): each comes out as a JPEG of at most 1024 pixels on its longer
// side, decodable by the system decoder and by ImageMagick, colours kept and
// transparency flattened on white; damaged and oversized files are refused
// without decoding.

#include <gtest/gtest.h>

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "Brenlow/models/ai/ai_attachment_images.h"
#include "raster-decode/decoded_image.h"
#include "raster-decode/image_drawing.h"
#include "raster-decode/image_source.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

using brenlow::ai::attachment_scaled_size;
using brenlow::ai::make_attachment_picture;
using brenlow::ai::make_attachment_picture_from_file;
using brenlow::ai::make_attachment_picture_from_rgba;
using brenlow::ai::WexoAIAttachmentPicture;
using korvi::testing::program_on_path;
using korvi::testing::run_program;
using korvi::testing::run_program_output;
using korvi::testing::TempDir;

std::vector<std::uint8_t> file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The attachment's JPEG read back: its size and the straight RGBA of one pixel.
struct ReadBack {
  // Stays zero when the JPEG cannot be opened or decoded, so tests check the width before they
  // look at pixels.
  int width = 0, height = 0;
  std::string type;
  std::vector<std::uint8_t> rgba;
  // Rows lie one after another without padding, four bytes to a pixel. In a picture 1024 wide,
  // (256, 384) is at (384 × 1024 + 256) × 4 = 1573888. The position is not checked against the
  // size.
  const std::uint8_t* at(int x, int y) const { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
};

// Goes through the system decoder and not the attachment code, so an encoder error is not hidden
// by the code that made it. On failure it returns what it has so far, with no pixels.
ReadBack read_back(const WexoAIAttachmentPicture& picture) {
  ReadBack out;
  auto source = photodoc::ImageSource::from_bytes(picture.jpeg, "a.jpg");
  if (!source) return out;
  out.type = source->type_identifier();
  photodoc::DecodedImage image;
  if (!source->decode(0, &image)) return out;
  out.width = image.width;
  out.height = image.height;
  // The drawer is set up for the shape of the decoded image and turns whatever layout it has into
  // RGBA, one row per call.
  photodoc::RgbaRowDrawer drawer(image.shape(), false);
  out.rgba.resize(static_cast<std::size_t>(image.width) * image.height * 4);
  for (int y = 0; y < image.height; ++y)
    drawer.draw_row(image, y, out.rgba.data() + static_cast<std::size_t>(y) * image.width * 4);
  return out;
}

// JPEG is lossy, so each channel may differ by the tolerance. Alpha is not compared.
void expect_colour(const std::uint8_t* px, int r, int g, int b, int tolerance, const std::string& what) {
  EXPECT_NEAR(px[0], r, tolerance) << what;
  EXPECT_NEAR(px[1], g, tolerance) << what;
  EXPECT_NEAR(px[2], b, tolerance) << what;
}

TEST(AIAttachmentImages, sizes_scale_the_longer_side_to_1024_and_never_enlarge) {
  struct Case {
    double w, h;
    int ew, eh;
  };
  // 4000 × 3000 is scaled by 1024 / 4000, so 3000 becomes 768. For 3000 × 1 the short side would
  // come to 0.34 and is held at 1. 2049 × 1000 gives 499.8 and 1500 × 601 gives 410.3, which round
  // to 500 and 410. Sizes already within 1024 stay as they are.
  const Case cases[] = {{4000, 3000, 1024, 768}, {500, 300, 500, 300}, {3000, 1, 1024, 1},  {1, 3000, 1, 1024},
                        {1024, 1024, 1024, 1024}, {2049, 1000, 1024, 500}, {612, 792, 612, 792}, {1500, 601, 1024, 410}};
  for (const Case& c : cases) {
    const auto size = attachment_scaled_size(c.w, c.h);
    ASSERT_TRUE(size) << c.w << "x" << c.h;
    EXPECT_EQ(size->first, c.ew) << c.w << "x" << c.h;
    EXPECT_EQ(size->second, c.eh) << c.w << "x" << c.h;
  }
  // A zero or negative side has no usable scale and gives no size at all.
  EXPECT_FALSE(attachment_scaled_size(0, 10));
  EXPECT_FALSE(attachment_scaled_size(10, -1));
}

// Files ImageMagick writes with everyday settings: the left half one
// colour, the right half another, so scaling that mixes up columns or
// colour conversion that goes wrong shows in the two probes.
TEST(AIAttachmentImages, files_of_other_programs_become_jpegs_of_the_right_size_and_colours) {
  if (!program_on_path("convert")) GTEST_SKIP() << "ImageMagick is absent";
  struct Case {
    const char* label;
    const char* file;
    std::vector<std::string> make;  // OUT stands for the path
    int ew, eh;
    // Expected red, green and blue in the middle of each half.
    int left[3], right[3];
    // Widest for CMYK, where black and white shift in the conversion to ink colours and back.
    int tolerance;
  };
  // +append puts the two pieces side by side, so each source is twice as wide as one piece: 750 +
  // 750 by 600 becomes 1024 × 410 (409.6 rounded), and 600 + 600 by 400 becomes 1024 × 341. The
  // transparent half must come out white, and the two small pictures keep their size.
  const std::vector<Case> cases = {
      {"jpeg 4000x3000", "big.jpg",
       {"convert", "-size", "2000x3000", "xc:#d02010", "-size", "2000x3000", "xc:#1040e0", "+append", "-quality",
        "92", "OUT"},
       1024, 768, {208, 32, 16}, {16, 64, 224}, 8},
      {"png 16-bit", "deep.png",
       {"convert", "-size", "750x600", "xc:#ffff80000000", "-size", "750x600", "xc:#00004000ffff", "+append",
        "-depth", "16", "OUT"},
       1024, 410, {255, 128, 0}, {0, 64, 255}, 8},
      {"jpeg cmyk", "ink.jpg",
       {"convert", "-size", "600x400", "xc:white", "-size", "600x400", "xc:black", "+append", "-colorspace",
        "CMYK", "-quality", "95", "OUT"},
       1024, 341, {255, 255, 255}, {0, 0, 0}, 40},
      {"png with transparency", "clear.png",
       {"convert", "-size", "300x200", "xc:none", "-size", "300x200", "xc:#00ff00", "+append", "OUT"},
       600, 200, {255, 255, 255}, {0, 255, 0}, 6},
      {"gif", "small.gif", {"convert", "-size", "40x20", "xc:red", "-size", "40x20", "xc:blue", "+append", "OUT"},
       80, 20, {255, 0, 0}, {0, 0, 255}, 8},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const std::filesystem::path path = dir / c.file;
    std::vector<std::string> argv = c.make;
    // The path is known only once the temporary folder exists, so the placeholder is replaced in a
    // copy of the arguments.
    for (std::string& a : argv)
      if (a == "OUT") a = path.string();
    std::string why;
    ASSERT_TRUE(run_program(argv, {}, &why)) << c.label << ": " << why;
    std::string error;
    const std::optional<WexoAIAttachmentPicture> picture = make_attachment_picture_from_file(path.string(), &error);
    ASSERT_TRUE(picture) << c.label << ": " << error;
    EXPECT_EQ(picture->width, c.ew) << c.label;
    EXPECT_EQ(picture->height, c.eh) << c.label;
    // Three bytes to a pixel, with no padding at the row ends.
    EXPECT_EQ(picture->rgb.size(), static_cast<std::size_t>(c.ew) * c.eh * 3) << c.label;
    const ReadBack back = read_back(*picture);
    ASSERT_EQ(back.width, c.ew) << c.label;
    ASSERT_EQ(back.height, c.eh) << c.label;
    EXPECT_EQ(back.type, "public.jpeg") << c.label;
    // The probes sit at a quarter and three quarters of the width, well away from the seam where
    // scaling and JPEG blocks mix the two colours. At 1024 wide that is x = 256 and 768.
    expect_colour(back.at(c.ew / 4, c.eh / 2), c.left[0], c.left[1], c.left[2], c.tolerance,
                  std::string(c.label) + " left");
    expect_colour(back.at(c.ew * 3 / 4, c.eh / 2), c.right[0], c.right[1], c.right[2], c.tolerance,
                  std::string(c.label) + " right");
  }
}

// A camera's photo stored on its side: top half red, bottom half blue,
// tagged by exiftool to be shown turned 90° clockwise, so upright it is
// blue on the left and red on the right, and tall.
TEST(AIAttachmentImages, a_photo_on_its_side_is_turned_upright_by_its_exif_orientation) {
  if (!program_on_path("convert") || !program_on_path("exiftool")) GTEST_SKIP() << "ImageMagick or exiftool is absent";
  TempDir dir;
  const std::filesystem::path path = dir / "side.jpg";
  std::string why;
  // -append stacks the pieces, where +append would set them side by side, so the stored picture is
  // 2400 × 1200 with red on top.
  ASSERT_TRUE(run_program({"convert", "-size", "2400x600", "xc:red", "-size", "2400x600", "xc:blue", "-append",
                           path.string()},
                          {}, &why))
      << why;
  // The # makes exiftool take 6 as the raw tag value and not as a description to look up.
  ASSERT_TRUE(run_program({"exiftool", "-q", "-overwrite_original", "-Orientation#=6", path.string()}, {}, &why)) << why;
  std::string error;
  const auto picture = make_attachment_picture_from_file(path.string(), &error);
  ASSERT_TRUE(picture) << error;
  // Turned upright the photo is 1200 × 2400, and 1024 / 2400 brings it to 512 × 1024. If the tag
  // were ignored, the result would be 1024 × 512.
  EXPECT_EQ(picture->width, 512);
  EXPECT_EQ(picture->height, 1024);
  const ReadBack back = read_back(*picture);
  ASSERT_EQ(back.width, 512);
  // A clockwise turn carries the top edge to the right, so blue must be on the left; a turn the
  // other way would swap the two probes.
  expect_colour(back.at(128, 512), 0, 0, 255, 12, "left");
  expect_colour(back.at(384, 512), 255, 0, 0, 12, "right");
}

// A PDF's first page, drawn by cairo: a landscape page of 2048 × 1024
// points becomes 1024 × 512, its red rectangle on the left half and its
// unpainted right half white.
TEST(AIAttachmentImages, a_pdf_is_attached_as_its_first_page) {
  TempDir dir;
  // The space in the name has to get through to the PDF reader intact.
  const std::filesystem::path path = dir / "two pages.pdf";
  cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 2048, 1024);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_rectangle(cr, 0, 0, 1024, 1024);
  cairo_fill(cr);
  // Finishes the page and begins an empty one.
  cairo_show_page(cr);
  cairo_set_source_rgb(cr, 0, 0, 1);
  // The second page is blue all over, so taking the wrong page would fail both probes.
  cairo_paint(cr);
  cairo_show_page(cr);
  cairo_destroy(cr);
  // cairo completes the PDF when the surface is finished, so both references must be released
  // before the file is read.
  cairo_surface_destroy(surface);

  std::string error;
  const std::optional<WexoAIAttachmentPicture> picture = make_attachment_picture_from_file(path.string(), &error);
  ASSERT_TRUE(picture) << error;
  EXPECT_EQ(picture->width, 1024);
  EXPECT_EQ(picture->height, 512);
  const ReadBack back = read_back(*picture);
  ASSERT_EQ(back.width, 1024);
  expect_colour(back.at(200, 256), 255, 0, 0, 8, "page 1 left");
  // Nothing was painted here, so the white comes from the background put behind the page.
  expect_colour(back.at(800, 256), 255, 255, 255, 4, "page 1 right");
}

// Each refusal must give a message that ends in a full stop, since it is meant to be read as a
// sentence.
TEST(AIAttachmentImages, damaged_and_oversized_files_are_refused_with_a_sentence) {
  // A PNG header declaring 60000 × 60000 pixels over a few bytes of data:
  // refused from the header, before a row is allocated.
  const std::vector<std::uint8_t> giant = {
      0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0xea, 0x60,
      0, 0, 0xea, 0x60, 8, 6, 0, 0, 0, 0x4c, 0x8e, 0x3d, 0x2b, 0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42,
      0x60, 0x82};
  std::vector<std::uint8_t> jpeg_cut;
  {
    // A grey 64 × 64 picture, 16384 bytes of RGBA, gives a valid JPEG to cut.
    std::vector<std::uint8_t> rgba(64 * 64 * 4, 200);
    const auto picture = make_attachment_picture_from_rgba(rgba.data(), 64, 64);
    ASSERT_TRUE(picture);
    // The first 40 bytes keep the start that marks it as a JPEG but none of the image data, so the
    // refusal has to come from reading the header.
    jpeg_cut.assign(picture->jpeg.begin(), picture->jpeg.begin() + 40);
  }
  const std::string pdf_junk = "%PDF-1.7\n1 0 obj << /Type /Catalog >> garbage";
  struct Case {
    const char* label;
    std::vector<std::uint8_t> bytes;
    const char* name;
  };
  const std::vector<Case> cases = {
      {"empty", {}, "x.png"},
      {"random bytes", std::vector<std::uint8_t>(300, 0x5a), "x.bin"},
      {"giant png header", giant, "giant.png"},
      {"jpeg cut in its header", jpeg_cut, "cut.jpg"},
      {"damaged pdf", std::vector<std::uint8_t>(pdf_junk.begin(), pdf_junk.end()), "x.pdf"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(make_attachment_picture(c.bytes, c.name, &error)) << c.label;
    EXPECT_FALSE(error.empty()) << c.label;
    EXPECT_EQ(error.back(), '.') << c.label << ": " << error;
  }
  std::string error;
  // A missing file takes the same way out: no picture and a filled message.
  EXPECT_FALSE(make_attachment_picture_from_file("/nonexistent/picture.png", &error));
  EXPECT_FALSE(error.empty());
}

// Outside check: ImageMagick reads the attachment as a 1024 × 768 JPEG of
// quality 85.
TEST(AIAttachmentImages, imagemagick_identifies_a_1024_by_768_jpeg_of_quality_85) {
  if (!program_on_path("convert") || !program_on_path("identify")) GTEST_SKIP() << "ImageMagick is absent";
  TempDir dir;
  const std::filesystem::path source = dir / "photo.jpg";
  std::string why;
  ASSERT_TRUE(run_program({"convert", "-size", "4000x3000", "gradient:#204080-#f0c060", source.string()}, {}, &why))
      << why;
  const auto picture = make_attachment_picture_from_file(source.string());
  ASSERT_TRUE(picture);
  const std::filesystem::path out = dir / "attachment.jpg";
  // The temporary stream closes at the end of this statement, so the file is complete before
  // identify opens it.
  std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(picture->jpeg.data()),
                                             static_cast<std::streamsize>(picture->jpeg.size()));
  std::string text;
  // %Q is the quality ImageMagick estimates from the quantization tables, so it checks the setting
  // the encoder really used.
  ASSERT_TRUE(run_program_output({"identify", "-format", "%m %w %h %Q", out.string()}, &text, {}, &why)) << why;
  EXPECT_EQ(text, "JPEG 1024 768 85");
}

}  // namespace
