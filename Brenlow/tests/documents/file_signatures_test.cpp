// Which bytes the read road takes for an image (the format catalogue's one
// signature per format), and the extension sets.
#include <gtest/gtest.h>

#include <string>

#include "Brenlow/doc-manager/file_signatures.h"

namespace brenlow {

namespace {

// Takes ints so that values such as 0xFF can be written plainly and cast to char here. Padding
// only ever lengthens: four values with pad_to 8 give eight bytes, and a pad_to below the count
// changes nothing.
std::string bytes(std::initializer_list<int> values, std::size_t pad_to = 0) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  if (out.size() < pad_to) out.resize(pad_to, '\0');
  return out;
}

// Resizes to exactly size, so a longer text would be cut. A text with a zero byte inside must
// arrive as a std::string built with its length, or it ends at that byte.
std::string padded(std::string text, std::size_t size) {
  text.resize(size, '\0');
  return text;
}

// A 128-byte header, zero except for the bytes set here. Each argument can be spoiled by itself,
// which is how the two rejected cases below differ from the accepted one in a single byte.
std::string pcx(int version, int encoding, int bits, int planes, int reserved) {
  std::string out(128, '\0');
  out[0] = 0x0A;
  out[1] = static_cast<char>(version);
  out[2] = static_cast<char>(encoding);
  out[3] = static_cast<char>(bits);
  out[64] = static_cast<char>(reserved);
  out[65] = static_cast<char>(planes);
  return out;
}

// Accepted formats stand next to near misses that share their opening bytes, such as RIFF with
// WAVE in place of WEBP, so a check of the first bytes alone would fail here.
TEST(FileSignatures, raster_signatures_are_recognised) {
  struct Case {
    const char* name;
    std::string data;
    bool image;
  };
  // A zip whose first entry is an uncompressed "mimetype" of `type`.
  const auto zip_of = [](const std::string& type) {
    // The signature and the next 14 bytes make 18, where the two sizes begin. The name length 8
    // follows at 26 and the extra length 0 at 28, so the name starts at byte 30 and the type at
    // byte 38. The sizes are written into one byte, which holds for types shorter than 256
    // characters.
    std::string out = "PK\x03\x04";
    out += bytes({20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    out += bytes({static_cast<int>(type.size()), 0, 0, 0, static_cast<int>(type.size()), 0, 0, 0, 8, 0, 0, 0});
    return out + "mimetype" + type;
  };
  // Six header bytes and one 16-byte directory entry, 22 in all. The entry's offset field is also
  // 22, so it points just past itself. Cut to 12 bytes, the entry is incomplete and the data must
  // be refused.
  const std::string ico = bytes({0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0, 0x68, 4, 0, 0, 22, 0, 0, 0});
  // The psd and psb literals are given their length of 6, since they have a zero byte in the
  // middle that would otherwise end them after 8BPS.
  const Case cases[] = {
      {"png", padded("\x89PNG\r\n\x1a\n", 16), true},
      {"jpeg", bytes({0xFF, 0xD8, 0xFF, 0xE0}), true},
      {"gif", padded("GIF89a", 12), true},
      {"tiff little", bytes({'I', 'I', '*', 0}, 8), true},
      {"tiff big", bytes({'M', 'M', 0, '*'}, 8), true},
      {"bigtiff little", bytes({'I', 'I', '+', 0, 8, 0, 0, 0}, 16), true},
      {"bigtiff big", bytes({'M', 'M', 0, '+', 0, 8, 0, 0}, 16), true},
      {"psd", padded(std::string("8BPS\0\x01", 6), 8), true},
      {"psb", padded(std::string("8BPS\0\x02", 6), 8), true},
      {"8BPS of no version", padded("8BPS", 8), false},
      {"webp", padded("RIFF", 8) + "WEBP", true},
      {"riff without webp", padded("RIFF", 8) + "WAVE", false},
      {"heif", bytes({0, 0, 0, 0x18}) + "ftypheic" + bytes({0, 0, 0, 0}) + "mif1heic", true},
      {"mp4 video", bytes({0, 0, 0, 0x18}) + "ftypisom" + bytes({0, 0, 0, 0}) + "isomavc1", false},
      {"jxl codestream", bytes({0xFF, 0x0A, 0, 0}), true},
      {"jxl container", bytes({0, 0, 0, 0x0C, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A}), true},
      {"ico", ico, true},
      {"ico too short", ico.substr(0, 12), false},
      {"netpbm", "P6\n4 4\n255\n", true},
      {"netpbm bad digit", "P8\n4 4\n", false},
      {"pfm", "Pf\n4 4\n", true},
      {"dicom", padded("", 128) + "DICM" + "xx", true},
      {"openraster", zip_of("image/openraster"), true},
      {"krita", zip_of("application/x-krita"), true},
      {"zip of something else", zip_of("application/epub+zip"), false},
      {"qoi", padded("qoif", 14), true},
      {"pcx", pcx(5, 1, 8, 3, 0), true},
      {"pcx version 1", pcx(1, 1, 8, 3, 0), false},
      {"pcx reserved byte set", pcx(5, 1, 8, 3, 7), false},
      {"xpm", "\n  /* XPM */\nstatic char* x[] = {", true},
      {"xbm", "#define img_width 8\n#define img_height 8\n", true},
      {"three bytes", "\x89PN", false},
      {"plain text", "hello world, not an image", false},
      {"pdf", "%PDF-1.7\n", false},
  };
  // EXPECT lets the loop go on after a wrong answer, and the streamed name tells which case it
  // was.
  for (const Case& c : cases) EXPECT_EQ(looks_like_raster_image(c.data), c.image) << c.name;
}

// Upper-case extensions must match as well, and a name outside the asked set is refused even when
// it is a common image type, as photo.png is for the historical set.
TEST(FileSignatures, extension_sets_match_lower_cased_extensions) {
  EXPECT_TRUE(has_extension("/a/b/old.PCT", WexoExtensionSet::historical));
  EXPECT_TRUE(has_extension("scan.targa", WexoExtensionSet::historical));
  EXPECT_FALSE(has_extension("photo.png", WexoExtensionSet::historical));
  EXPECT_TRUE(has_extension("/x/y.QOI", WexoExtensionSet::further_raster));
  EXPECT_TRUE(has_extension("frame.dpx", WexoExtensionSet::further_raster));
  EXPECT_FALSE(has_extension("noextension", WexoExtensionSet::further_raster));
  // The dot belongs to the directory, so the file itself has no extension.
  EXPECT_FALSE(has_extension("dir.qoi/file", WexoExtensionSet::further_raster));
  EXPECT_FALSE(has_extension("", WexoExtensionSet::further_raster));
}

}  // namespace

}  // namespace brenlow
