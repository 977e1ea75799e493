// The historical formats against other programs: our files as netpbm's
// readers and ImageMagick decode them, and files those programs write as
// our readers open them through the import dispatcher, pixel for pixel.
// A peer that is installed and cannot read our file is a failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "raster-engine/document/pixel_layer.h"
#include "raster-formats/historical/historical_formats.h"
#include "raster-formats/historical/retro_assembly.h"
#include "raster-formats/historical/sun_raster_format.h"
#include "raster-formats/import/import_dispatcher.h"
#include "raster-formats/tests/fixtures.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using photodoc::Mode;
using photodoc::WexoRetroFormat;

// Thirteen one-bit pixels fill two bytes with three bits to spare, and 39 bytes of RGB is an odd
// row length, which Sun Raster pads to an even one.
constexpr int kW = 13, kH = 7;  // odd sizes so row padding shows

// An RGB image as 3 bytes a pixel.
struct Rgb {
  int width = 0, height = 0;
  Bytes px;
  // Compares the size as well as the bytes, so the same samples laid out in another shape are not
  // equal.
  bool operator==(const Rgb&) const = default;
};

// The size and the first pixel that differs from `want`, for failure messages.
std::string first_difference(const Rgb& got, const Rgb& want) {
  // Sizes are compared first because the loop below indexes both pictures with the same position.
  if (got.width != want.width || got.height != want.height || got.px.size() != want.px.size()) {
    return std::to_string(got.width) + "x" + std::to_string(got.height) + " instead of " + std::to_string(want.width) +
           "x" + std::to_string(want.height);
  }
  for (std::size_t i = 0; i < got.px.size(); ++i) {
    if (got.px[i] == want.px[i]) continue;
    // Three samples make a pixel: in a picture 13 wide, sample 43 is channel 1 of pixel 14, which
    // is reported as (1, 1).
    const std::size_t p = i / 3;
    return "pixel (" + std::to_string(p % want.width) + ", " + std::to_string(p / want.width) + ") channel " +
           std::to_string(i % 3) + ": " + std::to_string(got.px[i]) + " instead of " + std::to_string(want.px[i]);
  }
  return "equal";
}

// P1 to P6 with any maxval up to 255.
bool parse_pnm(const std::string& s, Rgb* out) {
  std::size_t at = 0;
  // Comments may stand between any two header numbers, and netpbm-style writers do put them there,
  // so they are passed over together with white space.
  const auto skip = [&] {
    while (at < s.size()) {
      if (s[at] == '#') {
        while (at < s.size() && s[at] != '\n') ++at;
      } else if (std::isspace(static_cast<unsigned char>(s[at]))) {
        ++at;
      } else {
        break;
      }
    }
  };
  // Gives 0 when no digit follows, which the size check below turns into a refusal for a damaged
  // header.
  const auto number = [&] {
    skip();
    int v = 0;
    while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at]))) v = v * 10 + (s[at++] - '0');
    return v;
  };
  if (s.size() < 3 || s[0] != 'P') return false;
  const char kind = s[1];
  at = 2;
  out->width = number();
  out->height = number();
  // The two bitmap kinds carry no maxval in their header; reading one would swallow the start of
  // the raster.
  const int maxval = (kind == '1' || kind == '4') ? 1 : number();
  if (out->width <= 0 || out->height <= 0 || maxval <= 0 || maxval > 255) return false;
  // Exactly one white-space byte ends the header. Calling skip here would be wrong for the packed
  // kinds, whose first raster bytes may happen to look like spaces or a '#'.
  ++at;
  out->px.clear();
  const auto put_grey = [&](int v) {
    // Stretches 0..maxval to 0..255: with a maxval of 15, a sample of 7 becomes 119, and with a
    // bitmap's maxval of 1, a 1 becomes 255.
    const auto g = static_cast<std::uint8_t>(v * 255 / maxval);
    out->px.insert(out->px.end(), {g, g, g});
  };
  for (int y = 0; y < out->height; ++y) {
    for (int x = 0; x < out->width; ++x) {
      if (kind == '4') {
        // Packed bitmap rows start on a byte boundary: 13 pixels take two bytes, not 13 bits.
        const std::size_t row = (static_cast<std::size_t>(out->width) + 7) / 8;
        const std::size_t i = at + static_cast<std::size_t>(y) * row + static_cast<std::size_t>(x) / 8;
        if (i >= s.size()) return false;
        // The leftmost pixel is the top bit, and a set bit means black in a PBM, hence the
        // inversion.
        put_grey(((static_cast<unsigned char>(s[i]) >> (7 - x % 8)) & 1) ? 0 : 1);
      } else if (kind == '5' || kind == '6') {
        const int n = kind == '5' ? 1 : 3;
        const std::size_t i = at + (static_cast<std::size_t>(y) * out->width + x) * n;
        if (i + n > s.size()) return false;
        if (n == 1) {
          put_grey(static_cast<unsigned char>(s[i]));
        } else {
          for (int c = 0; c < 3; ++c) out->px.push_back(static_cast<std::uint8_t>(static_cast<unsigned char>(s[i + c]) * 255 / maxval));
        }
      } else {
        const int n = kind == '3' ? 3 : 1;
        int v[3];
        for (int c = 0; c < n; ++c) {
          if (kind == '1') {
            skip();
            // The digits of a plain bitmap need no space between them, so one character is taken
            // at a time; number would read 0110 as a single value.
            v[c] = s[at++] == '1' ? 0 : 1;
          } else {
            v[c] = number();
          }
        }
        if (n == 1) {
          put_grey(v[0]);
        } else {
          for (int c = 0; c < 3; ++c) out->px.push_back(static_cast<std::uint8_t>(v[c] * 255 / maxval));
        }
      }
    }
  }
  return true;
}

// The document's pixels as RGB through its mode.
Rgb rgb_of(const photodoc::DivuzDocument& doc) {
  const auto& layer = static_cast<const photodoc::PixelLayer&>(*doc.layers.find(doc.active_layer));
  Rgb out{doc.width, doc.height, {}};
  for (int y = 0; y < doc.height; ++y) {
    for (int x = 0; x < doc.width; ++x) {
      if (doc.mode == Mode::RGB) {
        for (int c = 0; c < 3; ++c) out.px.push_back(layer.planes[c].row(y)[x]);
      } else if (doc.mode == Mode::Indexed) {
        const std::uint8_t i = layer.planes[0].row(y)[x];
        out.px.insert(out.px.end(), {doc.color_table.r[i], doc.color_table.g[i], doc.color_table.b[i]});
      } else {
        // Grayscale and Bitmap documents both end up here. For a bitmap to equal the checker, its
        // plane must hold one byte a pixel, 0 or 255.
        const std::uint8_t v = layer.planes[0].row(y)[x];
        out.px.insert(out.px.end(), {v, v, v});
      }
    }
  }
  return out;
}

// The source pictures: a colour pattern (91 colours, so palettes and XPM's
// one-character keys serve), a grey ramp and a black and white checker.
std::uint8_t colour(int x, int y, int c) {
  // Red reaches at most 240 and green 216 in a 13 x 7 picture, so neither wraps and no two pixels
  // share a colour. Swapped, shifted or mirrored rows therefore show up as a difference.
  const int v[3] = {(x * 20) % 256, (y * 36) % 256, ((x + y) % 7) * 37};
  return static_cast<std::uint8_t>(v[c]);
}
// Wraps in the last column alone: at x 12 and y 4 the sum is 256, which gives 0.
std::uint8_t grey(int x, int y) { return static_cast<std::uint8_t>((x * 19 + y * 7) % 256); }
// Blocks two pixels wide, with the pattern inverted on each next row: row 0 starts 0, 0, 255, 255
// and row 1 starts 255, 255, 0, 0.
std::uint8_t checker(int x, int y) { return ((x / 2 + y) % 2) ? 255 : 0; }

enum class Picture { Colour, Grey, Bitmap };

// Grey and bitmap pictures repeat their value in all three channels, the same form parse_pnm and
// rgb_of produce.
Rgb expected(Picture p) {
  Rgb out{kW, kH, {}};
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      for (int c = 0; c < 3; ++c) {
        out.px.push_back(p == Picture::Colour ? colour(x, y, c) : p == Picture::Grey ? grey(x, y) : checker(x, y));
      }
    }
  }
  return out;
}

// The writers take RGBA, so an opaque alpha is added to keep transparency out of the comparison.
Bytes rgba_of(const Rgb& rgb) {
  Bytes out;
  for (std::size_t i = 0; i < rgb.px.size(); i += 3) out.insert(out.end(), {rgb.px[i], rgb.px[i + 1], rgb.px[i + 2], 255});
  return out;
}

// Writes the source picture for the other programs in the netpbm kind that matches it: P6 for
// colour, P5 for grey, P4 for the checker. The text ends in a single newline before the raster, as
// the format demands.
std::filesystem::path write_pnm(const korvi::testing::TempDir& dir, const std::string& name, Picture p) {
  const Rgb rgb = expected(p);
  std::string text;
  if (p == Picture::Colour) {
    text = "P6\n" + std::to_string(kW) + " " + std::to_string(kH) + "\n255\n";
    text.append(rgb.px.begin(), rgb.px.end());
  } else if (p == Picture::Grey) {
    text = "P5\n" + std::to_string(kW) + " " + std::to_string(kH) + "\n255\n";
    // The three channels of a grey picture are equal, so the first one stands for the pixel.
    for (std::size_t i = 0; i < rgb.px.size(); i += 3) text += static_cast<char>(rgb.px[i]);
  } else {
    text = "P4\n" + std::to_string(kW) + " " + std::to_string(kH) + "\n";
    for (int y = 0; y < kH; ++y) {
      for (int byte = 0; byte < (kW + 7) / 8; ++byte) {
        unsigned v = 0;
        for (int bit = 0; bit < 8; ++bit) {
          const int x = byte * 8 + bit;
          // A set bit is black, and the bits past the thirteenth pixel stay 0. Row 0 of the
          // checker comes out as 0xCC, 0xC8.
          if (x < kW && checker(x, y) == 0) v |= 0x80u >> bit;
        }
        text += static_cast<char>(v);
      }
    }
  }
  const std::filesystem::path path = dir / name;
  fixtures::write(path, Bytes(text.begin(), text.end()));
  return path;
}

struct OursCase {
  const char* label;
  const char* file;
  Picture picture;
  // As the table uses it: 0 is full colour, 1 grey, 2 palette and 3 bitmap. The same picture can
  // thus be written in several ways, and the colour one has few enough colours for a palette.
  int kind;            // the document the composite came from
  // Numbers from 0 up are cast to WexoRetroFormat; the table pairs 0 with PCX, 1 with Sun Raster,
  // 2 with XBM, 3 with XPM and 4 with WBMP. -11 takes the branch to encode_historical.
  int format;          // a retro code, or -11 Targa, -9 raw
  int encode = 0;      // Sun Raster: byte-encoded
  std::vector<std::vector<std::string>> readers;  // "FILE" stands for the path
};

// Asking for 8 bits keeps the maxval within the 255 that parse_pnm accepts, and ppm:- sends the
// picture to standard output, where the test picks it up.
const std::vector<std::string> kMagick = {"convert", "FILE", "-depth", "8", "ppm:-"};

TEST(HistoricalPeers, our_files_read_back_equal_in_netpbm_and_imagemagick) {
  const OursCase cases[] = {
      {"pcx colour", "a.pcx", Picture::Colour, 0, 0, 0, {{"pcxtoppm", "FILE"}, kMagick}},
      {"pcx palette", "b.pcx", Picture::Colour, 2, 0, 0, {{"pcxtoppm", "FILE"}, kMagick}},
      {"pcx grey", "c.pcx", Picture::Grey, 1, 0, 0, {{"pcxtoppm", "FILE"}, kMagick}},
      // ImageMagick 6.9 reads one-bit PCX files inverted, netpbm's own too.
      {"pcx bitmap", "d.pcx", Picture::Bitmap, 3, 0, 0, {{"pcxtoppm", "FILE"}}},
      {"sun colour", "a.ras", Picture::Colour, 0, 1, 0, {{"rasttopnm", "FILE"}, kMagick}},
      {"sun palette", "b.ras", Picture::Colour, 2, 1, 0, {{"rasttopnm", "FILE"}, kMagick}},
      {"sun grey", "c.ras", Picture::Grey, 1, 1, 0, {{"rasttopnm", "FILE"}, kMagick}},
      {"sun bitmap", "d.ras", Picture::Bitmap, 3, 1, 0, {{"rasttopnm", "FILE"}, kMagick}},
      // ImageMagick 6.9 takes byte-encoded 24-bit data as red first.
      {"sun byte-encoded", "e.ras", Picture::Colour, 0, 1, 1, {{"rasttopnm", "FILE"}}},
      {"xbm", "a.xbm", Picture::Bitmap, 3, 2, 0, {{"xbmtopbm", "FILE"}, kMagick}},
      {"xpm", "a.xpm", Picture::Colour, 0, 3, 0, {{"xpmtoppm", "FILE"}, kMagick}},
      {"wbmp", "a.wbmp", Picture::Bitmap, 3, 4, 0, {{"wbmptopbm", "FILE"}, {"convert", "wbmp:FILE", "-depth", "8", "ppm:-"}}},
      // ImageMagick 6.9 ignores the bottom-left origin of the rows.
      {"targa", "a.tga", Picture::Colour, 0, -11, 0, {{"tgatoppm", "FILE"}}},
  };
  korvi::testing::TempDir dir;
  for (const OursCase& c : cases) {
    const Rgb want = expected(c.picture);
    const Bytes rgba = rgba_of(want);
    Bytes file;
    std::string error;
    if (c.format == -11) {
      // Rows come before columns in this call, the opposite of the width and height fields filled
      // in below.
      ASSERT_TRUE(photodoc::encode_historical(rgba.data(), kH, kW, photodoc::kHistoricalTarga, &file, &error)) << error;
    } else {
      photodoc::RetroImage image;
      image.pixels = rgba.data();
      image.width = kW;
      image.height = kH;
      // The stride counts bytes, four for each RGBA pixel.
      image.stride = kW * 4;
      image.kind = c.kind;
      // Byte encoding is chosen by an argument of write_sun_raster, so that case calls it
      // directly; the others go through write_retro.
      if (c.format == 1 && c.encode) {
        ASSERT_TRUE(photodoc::write_sun_raster(image, 1, file, error)) << error;
      } else {
        ASSERT_TRUE(photodoc::write_retro(static_cast<WexoRetroFormat>(c.format), image, "ours", file, error))
            << c.label << ": " << error;
      }
    }
    const std::filesystem::path path = dir / c.file;
    fixtures::write(path, file);
    // Each command is copied, since the placeholder in it is replaced by this case's path while
    // the table stays constant.
    for (std::vector<std::string> argv : c.readers) {
      // A reader that is not installed is passed over, but the reopening below still runs, so the
      // test checks something on a machine with none of them.
      if (!korvi::testing::program_on_path(argv[0])) continue;
      for (std::string& a : argv) {
        // Looks for FILE inside the argument and not as the whole of it, because the WBMP case
        // needs its format prefix kept: wbmp:FILE becomes wbmp: and the path.
        if (const std::size_t at = a.find("FILE"); at != std::string::npos) a.replace(at, 4, path.string());
      }
      std::string out, why;
      ASSERT_TRUE(korvi::testing::run_program_output(argv, &out, {}, &why)) << c.label << " " << argv[0] << ": " << why;
      Rgb got;
      ASSERT_TRUE(parse_pnm(out, &got)) << c.label << " " << argv[0];
      EXPECT_TRUE(got == want) << c.label << " as " << argv[0] << " reads it: " << first_difference(got, want);
    }
    // And our own reader, on the import road.
    auto doc = photodoc::open_file(path.string(), &error);
    // Reopening judges the pixels and not the mode, so a format may come back in another mode than
    // the one it was written from.
    ASSERT_TRUE(doc) << c.label << ": " << error;
    EXPECT_TRUE(rgb_of(*doc) == want) << c.label << " reopened: " << first_difference(rgb_of(*doc), want);
  }
}

struct TheirsCase {
  const char* label;
  const char* file;
  Picture picture;
  std::vector<std::string> writer;  // "IN" and "OUT" stand for the paths; null output: stdout
  // True when the program prints the file to standard output and the test has to save it; false
  // when the program writes to the OUT path itself.
  bool to_stdout;
  Mode mode;
};

TEST(HistoricalPeers, files_other_programs_write_open_identical) {
  // Several programs appear more than once with different switches, to cover what one writer can
  // produce: palette and 24-bit PCX, Targa with and without run lengths, and Targa with a colour
  // map.
  const TheirsCase cases[] = {
      {"ppmtopcx", "a.pcx", Picture::Colour, {"ppmtopcx", "IN"}, true, Mode::Indexed},
      {"ppmtopcx 24-bit", "b.pcx", Picture::Colour, {"ppmtopcx", "-24bit", "IN"}, true, Mode::RGB},
      {"ppmtopcx grey", "c.pcx", Picture::Grey, {"ppmtopcx", "IN"}, true, Mode::Indexed},
      {"pnmtorast -rle", "a.ras", Picture::Colour, {"pnmtorast", "-rle", "IN"}, true, Mode::Indexed},
      {"pnmtorast grey", "b.ras", Picture::Grey, {"pnmtorast", "-standard", "IN"}, true, Mode::Indexed},
      {"pbmtoxbm", "a.xbm", Picture::Bitmap, {"pbmtoxbm", "IN"}, true, Mode::Bitmap},
      {"pbmtoxbm x10", "b.xbm", Picture::Bitmap, {"pbmtoxbm", "-x10", "IN"}, true, Mode::Bitmap},
      {"ppmtoxpm", "a.xpm", Picture::Colour, {"ppmtoxpm", "IN"}, true, Mode::RGB},
      {"pbmtowbmp", "a.wbmp", Picture::Bitmap, {"pbmtowbmp", "IN"}, true, Mode::Bitmap},
      {"pamtotga", "a.tga", Picture::Colour, {"pamtotga", "-rgb", "IN"}, true, Mode::RGB},
      {"pamtotga -norle", "c.tga", Picture::Colour, {"pamtotga", "-rgb", "-norle", "IN"}, true, Mode::RGB},
      {"pamtotga grey", "d.tga", Picture::Grey, {"pamtotga", "IN"}, true, Mode::Grayscale},
      {"pamtotga -cmap", "b.tga", Picture::Colour, {"pamtotga", "-cmap", "IN"}, true, Mode::Indexed},
      {"convert pcx", "m.pcx", Picture::Colour, {"convert", "IN", "OUT"}, false, Mode::RGB},
      {"convert sun", "m.ras", Picture::Colour, {"convert", "IN", "OUT"}, false, Mode::RGB},
      {"convert xpm", "m.xpm", Picture::Colour, {"convert", "IN", "OUT"}, false, Mode::RGB},
      // Without an orientation convert stores rows top first under a bottom-left header.
      {"convert tga rle", "m.tga", Picture::Colour, {"convert", "IN", "-orient", "TopLeft", "-compress", "RLE", "OUT"},
       false, Mode::RGB},
      {"convert wbmp", "m.wbmp", Picture::Bitmap, {"convert", "IN", "OUT"}, false, Mode::Bitmap},
  };
  korvi::testing::TempDir dir;
  for (const TheirsCase& c : cases) {
    if (!korvi::testing::program_on_path(c.writer[0])) continue;
    // The extension follows the picture, so the name agrees with the netpbm kind that write_pnm
    // puts in the file.
    const char* source = c.picture == Picture::Colour ? "src.ppm" : c.picture == Picture::Grey ? "src.pgm" : "src.pbm";
    const std::filesystem::path in = write_pnm(dir, source, c.picture);
    const std::filesystem::path out = dir / c.file;
    std::vector<std::string> argv = c.writer;
    for (std::string& a : argv) {
      // Here the placeholder must be the whole argument, unlike FILE above, so a switch that
      // merely contains IN stays as it is.
      if (a == "IN") a = in.string();
      if (a == "OUT") a = out.string();
    }
    std::string why;
    if (c.to_stdout) {
      std::string bytes;
      ASSERT_TRUE(korvi::testing::run_program_output(argv, &bytes, {}, &why)) << c.label << ": " << why;
      // Saved under the case's own name, so both kinds of writer end in a file that open_file
      // takes by path.
      fixtures::write(out, Bytes(bytes.begin(), bytes.end()));
    } else {
      ASSERT_TRUE(korvi::testing::run_program(argv, {}, &why)) << c.label << ": " << why;
    }
    std::string error;
    auto doc = photodoc::open_file(out.string(), &error);
    ASSERT_TRUE(doc) << c.label << ": " << error;
    // convert picks the stored pixel type from the picture's content and the format, so its files
    // are held to their pixels and not to a mode.
    if (c.writer[0] != std::string("convert")) {
      EXPECT_EQ(doc->mode, c.mode) << c.label;
    }
    EXPECT_TRUE(rgb_of(*doc) == expected(c.picture)) << c.label << ": " << first_difference(rgb_of(*doc), expected(c.picture));
  }
}

TEST(HistoricalPeers, raw_rgb_from_convert_opens_as_its_source) {
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "convert is not installed";
  korvi::testing::TempDir dir;
  const std::filesystem::path in = write_pnm(dir, "src.ppm", Picture::Colour);
  for (const bool planar : {false, true}) {
    const std::filesystem::path raw = dir / (planar ? "p.raw" : "i.raw");
    std::vector<std::string> argv = {"convert", in.string(), "-depth", "8"};
    // Makes convert write all the reds, then the greens, then the blues, in place of one pixel
    // after another.
    if (planar) argv.insert(argv.end(), {"-interlace", "plane"});
    // The rgb: prefix fixes the output as bare samples without a header, whatever the file's
    // extension suggests.
    argv.push_back("rgb:" + raw.string());
    std::string why;
    ASSERT_TRUE(korvi::testing::run_program(argv, {}, &why)) << why;
    photodoc::HistoricalOpenRequest request;
    // Nothing in the file tells its size or layout, so the code has to be given and the
    // description below has to supply the rest.
    request.code = photodoc::kHistoricalRaw;
    // Rows, columns, channels, header bytes, interleaved and mode, in that order. Swapping rows
    // and columns would still fit the file's 273 bytes, and just the pixel comparison would
    // notice.
    request.raw = photodoc::HistoricalRawOptions{kH, kW, 3, 0, !planar, Mode::RGB};
    std::string error;
    auto doc = photodoc::open_historical(raw.c_str(), &request, &error);
    ASSERT_TRUE(doc) << error;
    EXPECT_TRUE(rgb_of(*doc) == expected(Picture::Colour))
        << (planar ? "planar" : "interleaved") << ": " << first_difference(rgb_of(*doc), expected(Picture::Colour));
  }
}

}  // namespace
