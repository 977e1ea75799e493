// XPM: the signature, colour values (hex forms, grey levels, the X colour
// names checked against the system's colour database), transparency from
// "None", the reader's refusals and the writer's exact palette and keys.
#include "raster-formats/historical/xpm_format.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "raster-engine/document/pixel_layer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The active layer must exist and be a PixelLayer, as the cast does not check. The result refers
// into the document.
const photodoc::PixelLayer& layer_of(const photodoc::DivuzDocument& doc) {
  return static_cast<const photodoc::PixelLayer&>(*doc.layers.find(doc.active_layer));
}

// Passes the text without its terminating zero, so the decoder has to stop at the given size.
std::unique_ptr<photodoc::DivuzDocument> decode(const std::string& source, std::string* error) {
  return photodoc::decode_xpm(reinterpret_cast<const std::uint8_t*>(source.data()), source.size(), error);
}

TEST(XpmReader, signature_cases) {
  // The comment may stand after other code, and the case of its letters and blanks between them do
  // not matter. It must still spell just those three letters: "pixmap" is not enough.
  const std::pair<std::string, bool> cases[] = {
      {"static char *x[] = {", false},
      {"/* XPM */", false},  // 9 bytes: too short
      {"static int a; /* XPM */ static char *x[];", true},
      {"  /* X p M */ static char *x[] = {};", true},
      {"/* pixmap */ static char *x[] = {};", false},
  };
  for (const auto& [source, expected] : cases) {
    EXPECT_EQ(photodoc::is_xpm(reinterpret_cast<const std::uint8_t*>(source.data()), source.size()), expected) << source;
  }
  std::string error;
  // The comment is in order here, but the whole source is only 14 bytes, so it is refused for its
  // length and not for the unclosed string.
  EXPECT_FALSE(decode("/* XPM */ \"1 1", &error));
  EXPECT_EQ(error, "XPM: file too short");
}

TEST(XpmColour, values) {
  struct Case {
    const char* text;
    bool ok;
    std::uint8_t r, g, b;
    bool transparent;
  };
  // Twelve hex digits are four a channel, of which the upper two are kept: 1234 5678 9ABC gives
  // 12, 56, 9A. Four digits cannot be split evenly in three. A grey level is a percentage, so
  // gray50 is 127.5 rounded to 128, while plain "gray" is a name with its own value, 190. "maroon"
  // has the X value, not the darker one of CSS.
  const Case cases[] = {
      {"#FFF", true, 255, 255, 255, false},
      {"#123456789ABC", true, 0x12, 0x56, 0x9A, false},
      {"#1234", false, 0, 0, 0, false},
      {" none ", true, 255, 255, 255, true},
      {"gray50", true, 128, 128, 128, false},
      {"Gray 50", true, 128, 128, 128, false},
      {"gray", true, 190, 190, 190, false},
      {"gray101", false, 0, 0, 0, false},
      {"Light Goldenrod Yellow", true, 250, 250, 210, false},
      {"teal", true, 0, 128, 128, false},
      {"maroon", true, 176, 48, 96, false},
      {"%hsv", false, 0, 0, 0, false},
      {"nosuchcolour", false, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    std::uint8_t r = 0, g = 0, b = 0;
    // Starts as true so that an opaque colour passes only if the parser clears it.
    bool t = true;
    EXPECT_EQ(photodoc::parse_xpm_colour(c.text, r, g, b, t), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(r, c.r) << c.text;
    EXPECT_EQ(g, c.g) << c.text;
    EXPECT_EQ(b, c.b) << c.text;
    EXPECT_EQ(t, c.transparent) << c.text;
  }
}

// Every name the reader knows that the X colour database also lists has the
// database's value.
TEST(XpmColour, names_agree_with_the_x_colour_database) {
  std::ifstream rgb("/etc/X11/rgb.txt");
  if (!rgb) GTEST_SKIP() << "/etc/X11/rgb.txt is not installed";
  std::string line;
  int checked = 0;
  std::set<std::string> seen;
  while (std::getline(rgb, line)) {
    if (line.empty() || line[0] == '!') continue;
    std::istringstream in(line);
    int r = 0, g = 0, b = 0;
    // Skips lines that do not start with three numbers.
    if (!(in >> r >> g >> b)) continue;
    std::string name, word;
    while (in >> word) name += word;
    // The words of a name are joined without blanks, so "light goldenrod yellow" and
    // "LightGoldenrodYellow" count as one name once in lower case.
    std::string lower = name;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (!seen.insert(lower).second) continue;  // the database's first spelling wins
    std::uint8_t rr = 0, gg = 0, bb = 0;
    bool t = false;
    if (lower.starts_with("gray") || lower.starts_with("grey")) {
      if (lower.size() > 4 && std::isdigit(static_cast<unsigned char>(lower[4]))) continue;  // levels, not names
    }
    // A name the reader does not know is no failure; only names known to both sides are compared.
    if (!photodoc::parse_xpm_colour(name, rr, gg, bb, t)) continue;
    if (std::isdigit(static_cast<unsigned char>(lower.back()))) continue;  // numbered shades the table leaves out
    EXPECT_EQ(rr, r) << name;
    EXPECT_EQ(gg, g) << name;
    EXPECT_EQ(bb, b) << name;
    ++checked;
  }
  // Without a minimum count the test would also pass if the parser rejected every name and nothing
  // was compared.
  EXPECT_GT(checked, 130);
}

// The values line gives width 3, height 2, two colours and one character a key, then a hotspot.
// Key "a" also has a symbolic name and a mono colour, and the c entry decides over both. The "//"
// stands inside a string, so it is surplus row text and not a comment.
const char* kTwoColours = R"(/* XPM */
static char * x[] = {
/* values */ "3 2 2 1 0 0",
"a s background m white c None",
"b c #FF0000",
"aba// ignored",
"bbbb",
};)";

TEST(XpmReader, none_is_transparency_when_used_and_rows_may_run_long) {
  std::string error;
  auto doc = decode(kTwoColours, &error);
  ASSERT_TRUE(doc) << error;
  EXPECT_EQ(doc->mode, photodoc::Mode::RGB);
  const auto& layer = layer_of(*doc);
  EXPECT_EQ(layer.name, "Layer 0");
  ASSERT_TRUE(layer.alpha);
  // The first row is a, b, a: transparent, then opaque red.
  EXPECT_EQ(layer.alpha->row(0)[0], 0);
  EXPECT_EQ(layer.alpha->row(0)[1], 255);
  EXPECT_EQ(layer.planes[0].row(1)[2], 255);
  EXPECT_EQ(layer.planes[1].row(1)[2], 0);

  std::string unused = kTwoColours;
  // The opening quote is part of the search text, so only the start of the first pixel row can
  // match. Afterwards "a" is still declared as None but no pixel uses it, and the layer must come
  // out without alpha.
  unused.replace(unused.find("\"aba"), 4, "\"bbb");
  doc = decode(unused, &error);
  ASSERT_TRUE(doc) << error;
  EXPECT_EQ(layer_of(*doc).name, "Background");
  EXPECT_FALSE(layer_of(*doc).alpha);
}

TEST(XpmReader, grey_and_mono_keys_choose_the_colour) {
  const std::pair<const char*, std::uint8_t> cases[] = {
      {"a g4 black g white", 0}, {"a m black", 0}, {"a m black c white", 255}, {"a s x g gray50", 128}};
  for (const auto& [line, value] : cases) {
    // Only the signature and the strings are supplied, with no C declaration around them; the
    // reader works from the string literals.
    const std::string source = std::string("/* XPM */\n\"1 1 1 1\",\n\"") + line + "\",\n\"a\"";
    std::string error;
    auto doc = decode(source, &error);
    ASSERT_TRUE(doc) << line << ": " << error;
    EXPECT_EQ(layer_of(*doc).planes[0].row(0)[0], value) << line;
  }
}

TEST(XpmReader, refusals_name_the_fault) {
  const auto xpm = [](const std::string& body) { return "/* XPM */ static char *x[] = {" + body + "};"; };
  // The number of strings needed is one values line, plus the colours, plus the rows: "1 2 1 1"
  // needs 1 + 1 + 2 = 4. Each body is complete up to its fault, so that an earlier check does not
  // answer first.
  const std::pair<std::string, std::string> cases[] = {
      {"/* XPM */ static char *x[] = {};", "XPM: no string literals (not an XPM 3 source)"},
      {xpm("\"1 1 1\""), "XPM: unreadable values line \"1 1 1\""},
      {xpm("\"30721 1 1 1\""), "XPM: image size out of range (30721×1)"},
      {xpm("\"1 1 0 1\""), "XPM: colour count out of range (0)"},
      {xpm("\"1 1 1 5\""), "XPM: unsupported chars-per-pixel 5 (1…4)"},
      {xpm("\"1 2 1 1\", \"a c red\", \"a\""), "XPM: source holds 3 strings, need 4"},
      {xpm("\"1 1 1 1\", \"a\", \"a\""), "XPM: colour line 0 is too short"},
      {xpm("\"1 1 1 1\", \"a s x\", \"a\""), "XPM: colour line \"a s x\" declares no c/g/m colour"},
      {xpm("\"1 1 1 1\", \"a c #1234\", \"a\""), "XPM: unsupported colour \"#1234\""},
      {xpm("\"2 1 1 1\", \"a c red\", \"a\""), "XPM: pixel row 0 holds 1 characters, need 2"},
      {xpm("\"2 1 1 1\", \"a c red\", \"ab\""), "XPM: pixel row 0 uses undeclared key \"b\""},
  };
  for (const auto& [source, sentence] : cases) {
    std::string error;
    EXPECT_FALSE(decode(source, &error)) << source;
    EXPECT_EQ(error, sentence) << source;
  }
  // More literals than are collected: N + height + 1 above 40000.
  std::string many = "/* XPM */ \"1 32000 8001 1\"";
  // The values line asks for 1 + 8001 + 32000 = 40002 strings. The source has 40001, but
  // collecting stops at 40000, and that is the number the message gives.
  for (int i = 0; i < 40000; ++i) many += ",\"a c red\"";
  std::string error;
  EXPECT_FALSE(decode(many, &error));
  EXPECT_EQ(error, "XPM: source holds 40000 strings, need 40002");
}

TEST(XpmReader, a_small_source_claiming_a_large_image_fails_before_allocating) {
  // 30720 x 8738 pixels over rows that are empty.
  std::string source = "/* XPM */ \"30720 8738 1 1\", \"a c red\"";
  // The count of strings is right, 1 + 1 + 8738, so the source passes that check and fails at its
  // first row. The claimed size is about 268 million pixels.
  for (int i = 0; i < 8738; ++i) source += ",\"\"";
  std::string error;
  EXPECT_FALSE(decode(source, &error));
  EXPECT_EQ(error, "XPM: pixel row 0 holds 0 characters, need 30720");
}

// The width follows from the number of pixels and the height, so the pixel count must be a
// multiple of the height. The record points into this object's own vector and is usable only while
// the object lives.
struct Image {
  std::vector<std::uint8_t> rgba;
  photodoc::RetroImage retro;
  explicit Image(std::vector<std::uint8_t> pixels, int height = 1) : rgba(std::move(pixels)) {
    retro.pixels = rgba.data();
    retro.width = static_cast<int>(rgba.size() / 4) / height;
    retro.height = height;
    retro.stride = retro.width * 4;
  }
};

TEST(XpmWriter, red_and_transparent_make_the_six_lines) {
  Image img({255, 0, 0, 255, 9, 9, 9, 0});
  std::vector<std::uint8_t> out;
  std::string error;
  ASSERT_TRUE(photodoc::write_xpm(img.retro, "dot", out, error)) << error;
  // Keys are handed out in order of first appearance, "." and then "#". The second pixel's colour
  // of 9, 9, 9 is lost, because a fully transparent pixel is written as None.
  EXPECT_EQ(std::string(out.begin(), out.end()),
            "/* XPM */\nstatic char * dot[] = {\n\"2 1 2 1\",\n\". c #FF0000\",\n\"# c None\",\n\".#\"};\n");
  auto doc = photodoc::decode_xpm(out.data(), out.size(), &error);
  ASSERT_TRUE(doc) << error;
  EXPECT_EQ(layer_of(*doc).alpha->row(0)[1], 0);
  EXPECT_EQ(layer_of(*doc).planes[0].row(0)[0], 255);
}

TEST(XpmWriter, keys_grow_to_two_characters_past_92_colours_and_257_are_refused) {
  // Keys are numbers in base 92 with the highest digit first: "." is 0, "#" is 1 and "+" is 91.
  // With two characters 92 is therefore 1 × 92 + 0, written "#.".
  EXPECT_EQ(photodoc::xpm_pixel_key(0, 2), "..");
  EXPECT_EQ(photodoc::xpm_pixel_key(1, 2), ".#");
  EXPECT_EQ(photodoc::xpm_pixel_key(92, 2), "#.");
  EXPECT_EQ(photodoc::xpm_pixel_key(91, 1), "+");
  for (const int colours : {92, 93}) {
    std::vector<std::uint8_t> px;
    for (int i = 0; i < colours; ++i) px.insert(px.end(), {static_cast<std::uint8_t>(i), 1, 2, 255});
    Image img(px);
    std::vector<std::uint8_t> out;
    std::string error;
    ASSERT_TRUE(photodoc::write_xpm(img.retro, "k", out, error)) << error;
    const std::string s(out.begin(), out.end());
    // The values line must end in the colour count and the key length: 92 colours still fit one
    // character, 93 need two.
    EXPECT_NE(s.find(" " + std::to_string(colours) + (colours < 93 ? " 1\"" : " 2\"")), std::string::npos);
    auto doc = photodoc::decode_xpm(out.data(), out.size(), &error);
    ASSERT_TRUE(doc) << error;
    // The last pixel has the highest key, so it shows that the longer keys are also read back
    // properly.
    EXPECT_EQ(layer_of(*doc).planes[0].row(0)[colours - 1], colours - 1);
  }
  std::vector<std::uint8_t> px;
  for (int i = 0; i < 256; ++i) px.insert(px.end(), {static_cast<std::uint8_t>(i), 1, 2, 255});
  // The transparent pixel takes a palette entry of its own and brings 256 opaque colours to 257.
  px.insert(px.end(), {0, 0, 0, 0});
  Image img(px);
  std::vector<std::uint8_t> out;
  std::string error;
  EXPECT_FALSE(photodoc::write_xpm(img.retro, "k", out, error));
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(error,
            "XPM: the picture holds 257 distinct colours and this writer stores an EXACT palette of at most 256 — "
            "reduce it with Mode ▸ Indexed Color first (nothing is quantised here).");
  Image half({255, 0, 0, 128});
  ASSERT_TRUE(photodoc::write_xpm(half.retro, "h", out, error));
  // Half-transparent colour is blended over white, as the palette can only hold opaque colours or
  // None: green and blue become 255 × 127 / 255 = 127, or 7F, and red stays FF.
  EXPECT_NE(std::string(out.begin(), out.end()).find("c #FF7F7F"), std::string::npos);
}

}  // namespace
