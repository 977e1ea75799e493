// Which bytes the read road takes for an image, and the extension sets.
#include <gtest/gtest.h>

#include <string>

#include "Brenlow/file_signatures.h"

namespace brenlow {

namespace {

// Takes integers so that a signature can hold zero bytes and values above 0x7F, which the cast
// narrows to one char each.
std::string bytes(std::initializer_list<int> values, std::size_t pad_to = 0) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  // Grows only. With the default pad_to of 0, an unguarded resize would cut the result to nothing.
  if (out.size() < pad_to) out.resize(pad_to, '\0');
  return out;
}

// Unlike bytes(), this sets the exact length, so text longer than size would be cut. A literal
// passed as text ends at its first zero byte.
std::string padded(std::string text, std::size_t size) {
  text.resize(size, '\0');
  return text;
}

// Fills only the header fields the cases vary and leaves the rest of the 128 bytes zero, so two
// cases can differ in a single field.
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

TEST(FileSignatures, raster_signatures_are_recognised) {
  struct Case {
    const char* name;
    std::string data;
    bool image;
  };
  // The type text follows the 30-byte header and the 8 bytes of "mimetype", so it spans offsets 38
  // to 53, well inside the 96 bytes.
  std::string ora = padded("PK\x03\x04", 30) + "mimetype" + "image/openraster";
  ora.resize(96, ' ');
  // Fifty spaces push the type text to offset 88. It would end at 104, so a reader that stops at
  // 96 sees only its first 8 characters.
  std::string late_ora = padded("PK\x03\x04", 30) + "mimetype" + std::string(50, ' ') + "image/openraster";
  // Several accepted entries sit beside a near miss that pins one condition: the icon passes with
  // 7 bytes and fails with 6, and RIFF counts only with WEBP at offset 8.
  const Case cases[] = {
      {"png", padded("\x89PNG\r\n\x1a\n", 16), true},
      {"jpeg", bytes({0xFF, 0xD8, 0xFF, 0xE0}), true},
      {"gif", padded("GIF89a", 12), true},
      {"tiff little", bytes({'I', 'I', '*', 0}, 8), true},
      {"tiff big", bytes({'M', 'M', 0, '*'}, 8), true},
      {"psd", padded("8BPS", 8), true},
      {"webp", padded("RIFF", 8) + "WEBP", true},
      {"riff without webp", padded("RIFF", 8) + "WAVE", false},
      {"heif", padded("", 4) + "ftypheic", true},
      {"jxl codestream", bytes({0xFF, 0x0A, 0, 0}), true},
      {"jxl container", bytes({0, 0, 0, 0x0C, 'J', 'X', 'L', ' '}), true},
      {"ico", bytes({0, 0, 1, 0, 1, 0, 0}), true},
      {"ico too short", bytes({0, 0, 1, 0, 1, 0}), false},
      {"netpbm", "P6\n4 4\n255\n", true},
      {"netpbm bad digit", "P7\n4 4\n", false},
      {"pfm", "Pf\n4 4\n", true},
      {"dicom", padded("", 128) + "DICM" + "xx", true},
      {"openraster", ora, true},
      {"openraster beyond 96 bytes", late_ora, false},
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
  for (const Case& c : cases) EXPECT_EQ(looks_like_raster_image(c.data), c.image) << c.name;
}

TEST(FileSignatures, extension_sets_match_lower_cased_extensions) {
  EXPECT_TRUE(has_extension("/a/b/old.PCT", WexoExtensionSet::historical));
  EXPECT_TRUE(has_extension("scan.targa", WexoExtensionSet::historical));
  EXPECT_FALSE(has_extension("photo.png", WexoExtensionSet::historical));
  EXPECT_TRUE(has_extension("/x/y.QOI", WexoExtensionSet::further_raster));
  EXPECT_TRUE(has_extension("frame.dpx", WexoExtensionSet::further_raster));
  EXPECT_FALSE(has_extension("noextension", WexoExtensionSet::further_raster));
  // The dot belongs to a directory here, so the file itself has no extension.
  EXPECT_FALSE(has_extension("dir.qoi/file", WexoExtensionSet::further_raster));
  EXPECT_FALSE(has_extension("", WexoExtensionSet::further_raster));
}

}  // namespace

}  // namespace brenlow
