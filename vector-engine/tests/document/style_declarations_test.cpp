/*
 * Splits style attribute text into declarations and writes them back in one normal form, "name:
 * value;" with single spaces, so each row checks parser and writer together.
 */
#include "vector-engine/scene/style_declarations.h"

#include <gtest/gtest.h>

namespace svgscene {
namespace {

// Names become lower case, while pieces without a colon or a name vanish. Comments go too, except
// inside quotes, and an unclosed one takes the rest of the text.
TEST(StyleDeclarations, semicolons_in_quotes_and_parentheses_stay_in_their_value) {
  struct Case {
    const char* style;
    const char* written;
  } cases[] = {
      {"fill:red; Opacity : .5 ;", "fill: red; opacity: .5;"},
      {"font-family: 'A;B', \"C;D\"; fill: none", "font-family: 'A;B', \"C;D\"; fill: none;"},
      {"fill: url(#a;b) red;stroke:blue", "fill: url(#a;b) red; stroke: blue;"},
      {"content: 'it\\'s; here'; x: 1", "content: 'it\\'s; here'; x: 1;"},
      {"junk; :novalue; fill:#fff", "fill: #fff;"},
      {"/* a; b */fill:/**/red;/* stroke: blue; */opacity: .5", "fill: red; opacity: .5;"},
      {"font-family: '/* kept */'; fill: red /* open", "font-family: '/* kept */'; fill: red;"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(write_style_declarations(parse_style_declarations(c.style)), c.written) << c.style;
  }
  // The semicolon at index 3 is inside parentheses, so the end is the one at 5.
  EXPECT_EQ(declaration_end("a:(;);b", 0), 5u);
  EXPECT_EQ(declaration_end("a:');", 0), 5u);  // an open quote runs to the end
}

}  // namespace
}  // namespace svgscene
