// SVG text in another encoding than UTF-8, as the application reads it:
// converted once, its declaration saying UTF-8 afterwards.

#include "vector-engine/export/declared_encoding.h"

#include <gtest/gtest.h>

#include <string>

#include "vector-engine/export/css_flattening.h"
#include "vector-engine/scene/svg_reader.h"
#include "vector-engine/scene/svg_writer.h"

namespace svgexport {
namespace {

// Leaves the text and svg elements open; each case adds its own bytes and the closing tags.
const std::string kBody = "<svg xmlns=\"http://www.w3.org/2000/svg\"><text id=\"t\">";

// Puts a zero byte after each character, which is correct UTF-16LE for ASCII input only. With bom
// set, the mark FF FE comes first.
std::string utf16le(const std::string& ascii, bool bom) {
  std::string out = bom ? std::string("\xff\xfe", 2) : std::string();
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

TEST(DeclaredEncoding, declared_and_marked_encodings_become_utf8) {
  // In Latin-1 the byte E9 is U+00E9, which is C3 A9 in UTF-8. In windows-1252 the byte 80 is the
  // euro sign, U+20AC, hence E2 82 AC. Only the encoding's name changes in the declaration, whose
  // quotes and spacing stay, and text without a declaration is not given one.
  struct Case {
    const char* name;
    std::string input;
    std::string output;
  } cases[] = {
      {"latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + kBody + "\xe9\xfc</text></svg>",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + kBody + "\xc3\xa9\xc3\xbc</text></svg>"},
      {"windows-1252, single quotes", "<?xml version='1.0' encoding = 'windows-1252'?>" + kBody + "\x80</text></svg>",
       "<?xml version='1.0' encoding = 'UTF-8'?>" + kBody + "\xe2\x82\xac</text></svg>"},
      {"utf-16 with a mark", utf16le("<?xml version=\"1.0\" encoding=\"UTF-16\"?><svg/>", true),
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><svg/>"},
      {"utf-16 without a mark", utf16le("<svg><text>a</text></svg>", false), "<svg><text>a</text></svg>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new result for each case, so that a warning from one cannot show up in the next.
    FlattenCssResult result;
    EXPECT_EQ(as_utf8(c.input, result), c.output);
    EXPECT_TRUE(result.warnings.empty());
    // The application's loading road converts the same way.
    EXPECT_EQ(flatten_css(c.input).text, c.output);
  }
}

TEST(DeclaredEncoding, utf8_and_unknown_encodings_are_left_as_they_are) {
  struct Case {
    std::string input;
    // A warning is due only when a declared encoding is unknown or does not fit the bytes. A stray
    // E9 without any declared encoding passes through silently, and so does a declaration cut
    // short.
    bool warned;
  } cases[] = {
      {"<?xml version=\"1.0\" encoding=\"utf-8\"?>" + kBody + "\xc3\xa9</text></svg>", false},
      {kBody + "\xc3\xa9</text></svg>", false},
      {"<?xml version=\"1.0\"?>" + kBody + "\xe9</text></svg>", false},
      // A declaration read byte by byte is not in UTF-16, whatever it says.
      {"<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + kBody + "a</text></svg>", false},
      {"<?xml version=\"1.0\" encoding=\"no-such-code\"?>" + kBody + "a</text></svg>", true},
      // Bytes the declared encoding does not have.
      {"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>" + kBody + "\x85\x40</text></svg>", true},
      {"<?xml", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    FlattenCssResult result;
    EXPECT_EQ(as_utf8(c.input, result), c.input);
    EXPECT_EQ(result.warnings.size(), c.warned ? 1u : 0u);
    // Holds for the warned cases too: a conversion that fails hands back the input and does not
    // mark it as changed.
    EXPECT_FALSE(result.changed);
  }
}

TEST(DeclaredEncoding, converted_text_is_saved_and_read_back_the_same) {
  // The accented letter is in an id and in the reference to it, so both have to be converted alike
  // for the fill to keep finding its gradient.
  const std::string latin = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                            "<svg xmlns=\"http://www.w3.org/2000/svg\"><linearGradient id=\"gr\xe9\"/>"
                            "<rect fill=\"url(#gr\xe9)\" width=\"4\" height=\"4\"/><text>\xe9t\xe9</text></svg>";
  const std::string read = flatten_css(latin).text;
  const svgscene::Document first = svgscene::parse_svg(read);
  const std::string saved = svgscene::to_xml(first.root);
  // Parsing and writing must give back the same bytes, including the declaration and the line
  // break after it.
  EXPECT_EQ(saved, read);
  EXPECT_NE(saved.find("encoding=\"UTF-8\""), std::string::npos);
  EXPECT_NE(saved.find("<text>\xc3\xa9t\xc3\xa9</text>"), std::string::npos);
  // Read again, the saved text is UTF-8 already and stays as it is.
  EXPECT_EQ(flatten_css(saved).text, saved);
}

}  // namespace
}  // namespace svgexport
