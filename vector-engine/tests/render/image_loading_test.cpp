/*
 * Checks the way from a picture reference to pixels: base64 and data URI decoding, recognition of
 * the format, decoding to premultiplied Cairo surfaces, and reading files relative to a document's
 * folder. Small helpers build PNG files by hand, so that a header can announce a huge size without
 * carrying any pixels. Other pictures come from the test data folder, are encoded in the test, or
 * are written by a Python script at run time. Tests that need files on disk work in a temporary
 * folder of their own.
 */
#include "vector-engine/render/image_loading.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/atomic_file.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/render/image_codecs.h"
#include "vector-engine/tests/png_encoding.h"
#include "korvi_build_paths.h"

namespace svgscene::renderer {
namespace {

const std::filesystem::path kDataDir = std::filesystem::path(KORVI_TEST_DATA_DIR) / "render";

// A failed read is recorded as a test failure but doesn't stop the test, so the caller goes on
// with whatever was read.
std::string fixture_bytes(const char* name) {
  std::string bytes;
  EXPECT_TRUE(platform::read_file(kDataDir / name, &bytes));
  return bytes;
}

// A null image counts as width 0, so a failed load shows up as a wrong width instead of a crash.
int width_of(const ImageRef& image) { return image ? cairo_image_surface_get_width(image.get()) : 0; }

// This is the checksum PNG uses, worked out bit by bit: the register starts as all ones and is
// inverted at the end.
std::uint32_t crc32(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  // Bytes are taken as unsigned, because a negative char would be sign-extended and spoil the
  // upper bits of the register.
  for (unsigned char c : bytes) {
    crc ^= c;
    // Subtracting the low bit from zero gives all ones or all zeros, so the polynomial is mixed in
    // only when the bit shifted out is 1.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// PNG stores its integers with the highest byte first: 16 becomes 00 00 00 10.
std::string bigEndian(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// The length counts the data alone, while the checksum covers the type as well. An empty IDAT
// therefore has length 0 but still a checksum over its four type letters.
std::string chunk(const std::string& type, const std::string& data) {
  const std::string body = type + data;
  return bigEndian(static_cast<std::uint32_t>(data.size())) + body + bigEndian(crc32(body));
}

// A PNG announcing the given size, with no pixel data.
std::string pngHeader(std::uint32_t w, std::uint32_t h) {
  // The lengths 8 and 5 are spelled out because the header's tail holds zero bytes, at which a
  // plain C string would end. That tail announces 8-bit samples with colour type 6, RGB with
  // alpha.
  return std::string("\x89PNG\r\n\x1a\n", 8) +
         chunk("IHDR", bigEndian(w) + bigEndian(h) + std::string("\x08\x06\x00\x00\x00", 5)) + chunk("IDAT", "") +
         chunk("IEND", "");
}

TEST(Base64, round_trip_and_lenient_decoding) {
  // Texts of one to four bytes go through each padding case (two signs, one, none, then two
  // again), and the last text checks that zero and high bytes survive.
  for (std::string text : {std::string(""), std::string("f"), std::string("fo"), std::string("foo"),
                           std::string("foob"), std::string("\x00\xff\x10", 3)}) {
    EXPECT_EQ(base64_decode(base64_encode(text)), text);
  }
  EXPECT_EQ(base64_encode("foob"), "Zm9vYg==");
  // Whitespace is skipped wherever it stands.
  EXPECT_EQ(base64_decode(" Zm9v\nYmFy "), "foobar");
  // Decoding ends at the first padding sign, so the valid group after it is ignored.
  EXPECT_EQ(base64_decode("Zm9v=YmFy"), "foo");
  // A single left-over character carries only 6 bits, less than a byte, and is dropped.
  EXPECT_EQ(base64_decode("Zm9vY"), "foo");
}

TEST(DecodeImage, png_and_jpeg_with_premultiplied_pixels) {
  ImageRef png = decode_image(fixture_bytes("pixels.png"));
  ASSERT_TRUE(png);
  EXPECT_EQ(cairo_image_surface_get_width(png.get()), 16);
  EXPECT_EQ(cairo_image_surface_get_height(png.get()), 12);
  cairo_surface_flush(png.get());
  // A Cairo ARGB32 pixel is one native 32-bit number with alpha in the top byte, so the channels
  // are taken by shifting and don't depend on byte order.
  const std::uint32_t first = *reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(png.get()));
  EXPECT_EQ(first >> 24, 0x80u);
  EXPECT_EQ((first >> 16) & 255, 0x80u);  // red 255 at half alpha, premultiplied
  ImageRef jpeg = decode_image(fixture_bytes("photo.jpg"));
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(width_of(jpeg), 16);

  // The second pixel shows the premultiplying: 200 * 128 / 255 is about 100 (0x64) and 100 * 128 /
  // 255 about 50 (0x32), which gives 0x80643200. The opaque first pixel keeps its values.
  const std::uint8_t rgba[8] = {10, 20, 30, 255, 200, 100, 0, 128};
  ImageRef round = decode_image(encode_png_rgba(2, 1, rgba));
  ASSERT_TRUE(round);
  cairo_surface_flush(round.get());
  const auto* px = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(round.get()));
  EXPECT_EQ(px[0], 0xFF0A141Eu);
  EXPECT_EQ(px[1], 0x80643200u);
}

TEST(DecodeImage, refuses_damaged_foreign_and_oversized_pictures) {
  std::string err;
  // These files also lack pixel data, so getting the message about size shows that the announced
  // size is judged first.
  EXPECT_FALSE(decode_image(pngHeader(40000, 40000), &err));
  EXPECT_EQ(err, "The picture is too large to decode.");
  // Neither side is extreme here, but 9000 x 9000 makes 81 million pixels, which is refused too.
  EXPECT_FALSE(decode_image(pngHeader(9000, 9000), &err));
  EXPECT_EQ(err, "The picture is too large to decode.");
  EXPECT_FALSE(decode_image(pngHeader(16, 16), &err));  // no image data follows
  EXPECT_FALSE(err.empty());
  // The bytes open like a TIFF file, a format outside the accepted list. The length 8 keeps the
  // zero bytes in the string.
  EXPECT_FALSE(decode_image(std::string("II*\0\x08\0\0\0", 8), &err));
  EXPECT_EQ(err, "The picture is not in a format that can be shown (PNG, JPEG, GIF, WebP or BMP).");
  // The start is that of a JPEG but the rest is rubbish. Only the presence of a message is
  // checked, not its wording.
  EXPECT_FALSE(decode_image(std::string("\xff\xd8\xff\xe0 garbage"), &err));
  EXPECT_FALSE(err.empty());
}

// Pictures other programs write in their everyday forms: a palette with a
// transparent entry, 16-bit samples, gray with alpha, an Adobe CMYK JPEG, and
// GIF, WebP and BMP as PIL writes them by default.
TEST(DecodeImage, everyday_picture_forms_come_out_as_premultiplied_srgb) {
  if (!korvi::testing::program_on_path("/usr/bin/python3")) GTEST_SKIP() << "python3 with PIL is missing";
  korvi::testing::TempDir dir;
  const std::string script =
      "import sys\n"
      "from PIL import Image\n"
      "d = sys.argv[1]\n"
      "p = Image.new('P', (2, 1)); p.putpalette([255, 0, 0, 0, 0, 255]); p.putpixel((1, 0), 1)\n"
      "p.save(d + '/palette.png', transparency=1)\n"
      "Image.new('I;16', (2, 1), 65535).save(d + '/gray16.png')\n"
      "Image.new('LA', (2, 1), (255, 128)).save(d + '/gray_alpha.png')\n"
      "Image.new('CMYK', (8, 8), (0, 255, 255, 0)).save(d + '/cmyk.jpg', quality=100)\n"
      "i = Image.new('RGB', (3, 2), (200, 30, 40))\n"
      "i.save(d + '/p.gif'); i.save(d + '/p.bmp'); i.save(d + '/p.webp', lossless=True)\n";
  // With -c, Python puts the first argument after the script in sys.argv[1], so the script writes
  // into the temporary folder.
  ASSERT_TRUE(korvi::testing::run_program({"/usr/bin/python3", "-c", script, dir.path().string()}));
  // A picture that fails to decode yields 0 after recording the failure, so the remaining formats
  // are still checked.
  const auto first_pixel = [&](const char* name) -> std::uint32_t {
    std::string bytes;
    EXPECT_TRUE(platform::read_file(dir.path() / name, &bytes)) << name;
    std::string err;
    ImageRef image = decode_image(bytes, &err);
    EXPECT_TRUE(image) << name << ": " << err;
    if (!image) return 0;
    cairo_surface_flush(image.get());
    return *reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(image.get()));
  };
  // Palette entry 1 is the transparent one. The first pixel uses entry 0 and must stay opaque red.
  EXPECT_EQ(first_pixel("palette.png"), 0xFFFF0000u);
  EXPECT_EQ(first_pixel("gray16.png"), 0xFFFFFFFFu);
  // White at alpha 128 is 128 in each channel once premultiplied.
  EXPECT_EQ(first_pixel("gray_alpha.png"), 0x80808080u);
  // No cyan with full magenta and yellow is red. The channels get a margin of 5 because JPEG is
  // lossy and the colours are converted.
  const std::uint32_t red = first_pixel("cmyk.jpg");
  EXPECT_EQ(red >> 24, 0xFFu);
  EXPECT_GE((red >> 16) & 255, 250u);
  EXPECT_LE((red >> 8) & 255, 5u);
  EXPECT_LE(red & 255, 5u);
  // The colour 200, 30, 40 is C8 1E 28 in hex. BMP and lossless WebP must give it back exactly.
  EXPECT_EQ(first_pixel("p.bmp"), 0xFFC81E28u);
  EXPECT_EQ(first_pixel("p.webp"), 0xFFC81E28u);
  const std::uint32_t gif = first_pixel("p.gif");  // a palette colour near the original
  EXPECT_NEAR(static_cast<int>((gif >> 16) & 255), 200, 8);
  EXPECT_NEAR(static_cast<int>((gif >> 8) & 255), 30, 8);
}

TEST(LoadImage, svg_documents_are_recognised_and_not_decoded) {
  std::string bytes;
  ASSERT_TRUE(decode_data_uri("data:image/svg+xml,%3Csvg%20width='2'/%3E", &bytes));
  EXPECT_EQ(bytes, "<svg width='2'/>");
  EXPECT_TRUE(looks_like_svg(bytes));
  // A byte order mark, a space, an XML declaration and a prefixed root element must not hide that
  // this is SVG.
  EXPECT_TRUE(looks_like_svg("\xEF\xBB\xBF <?xml version='1.0'?>\n<svg:svg xmlns:svg='x'/>"));
  EXPECT_FALSE(looks_like_svg("\x89PNG\r\n"));
  // The loader hands out bitmaps only, so an SVG document gives a null image even though its URI
  // is well formed.
  EXPECT_FALSE(loadImage("data:image/svg+xml;utf8,<svg/>", ""));
}

TEST(LoadImage, data_uris) {
  std::string payload = base64_encode(fixture_bytes("pixels.png"));
  // The step of 41 makes i alternate between even and odd (40, 81, 122), so both kinds of line
  // break are inserted. The size is read again on each turn because the payload grows.
  for (std::size_t i = 40; i < payload.size(); i += 41) payload.insert(i, i % 2 ? "\n " : "\r\n");
  EXPECT_EQ(width_of(loadImage("data:image/png;base64," + payload, "")), 16);
  // Leading spaces and capital letters in the scheme and the base64 marker are accepted.
  EXPECT_EQ(width_of(loadImage("  DATA:image/png;BASE64," + payload, "")), 16);
  // The bytes decide the format, not the declared type.
  EXPECT_EQ(width_of(loadImage("data:image/gif;base64," + payload, "")), 16);
  EXPECT_FALSE(loadImage("data:image/svg+xml;utf8,<svg/>", ""));
  // There is no comma here, so the URI has no data part at all; the next one has a comma with
  // nothing after it.
  EXPECT_FALSE(loadImage("data:image/png;base64", ""));
  EXPECT_FALSE(loadImage("data:image/png;base64,", ""));
}

// Relative references resolve against the document's folder only; only
// regular local files are read.
TEST(LoadImage, files_resolve_against_the_document_folder_only) {
  korvi::testing::TempDir dir;
  const std::string png = fixture_bytes("pixels.png");
  std::filesystem::create_directory(dir / "sub");
  ASSERT_TRUE(platform::write_file_atomically(dir / "sub" / "a.png", png));
  // The percent sign is literally part of this file name. The reference written the same way finds
  // it and "a b.png" doesn't, so file references are not percent-decoded.
  ASSERT_TRUE(platform::write_file_atomically(dir / "a%20b.png", png));
  ASSERT_TRUE(platform::write_file_atomically(dir / "here.png", png));
  const std::string base = dir.path().string();

  EXPECT_EQ(width_of(loadImage("sub/a.png", base)), 16);
  EXPECT_EQ(width_of(loadImage("file://sub/a.png", base)), 16);
  EXPECT_EQ(width_of(loadImage("FILE://" + base + "/sub/a.png", "")), 16);
  // An absolute path is used as it stands, whatever the folder.
  EXPECT_EQ(width_of(loadImage(base + "/sub/a.png", "/elsewhere")), 16);
  EXPECT_EQ(width_of(loadImage("a%20b.png", base)), 16);
  EXPECT_FALSE(loadImage("a b.png", base));
  EXPECT_FALSE(loadImage("missing.png", base));
  EXPECT_FALSE(loadImage("sub", base));
  EXPECT_FALSE(loadImage("https://example.com/a.png", base));
  // A reference with another scheme must not be cut down to its path, since sub/a.png does exist
  // in this folder.
  EXPECT_FALSE(loadImage("ftp:sub/a.png", base));

  // A document without a folder never reads from the current folder.
  const std::filesystem::path previous = std::filesystem::current_path();
  // The current folder belongs to the whole process, so it is put back before the result is
  // checked. The file here.png lies in it, so a read relative to it would succeed.
  std::filesystem::current_path(dir.path());
  const bool loaded_from_cwd = static_cast<bool>(loadImage("here.png", ""));
  std::filesystem::current_path(previous);
  EXPECT_FALSE(loaded_from_cwd);
}

TEST(LoadImage, never_waits_on_a_pipe) {
  korvi::testing::TempDir dir;
  // Nobody writes to this pipe, so a plain blocking open for reading would hang.
  ASSERT_EQ(mkfifo((dir / "pipe.png").c_str(), 0600), 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(loadImage("pipe.png", dir.path().string()));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(LoadImage, refuses_an_oversized_file_before_decoding) {
  korvi::testing::TempDir dir;
  // The file is only a few dozen bytes but announces 900 million pixels, about 3.6 GB at four
  // bytes each.
  ASSERT_TRUE(platform::write_file_atomically(dir / "huge.png", pngHeader(30000, 30000)));
  EXPECT_FALSE(loadImage("huge.png", dir.path().string()));
}

}  // namespace
}  // namespace svgscene::renderer
