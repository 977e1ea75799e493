/*
 * Checks that a document tree turned back into markup reads as the same text and structure after
 * values, text or children have been edited. Most tests parse a short source, edit nodes in place,
 * write the tree and compare the result with an exact string, with what expat reports, or with a
 * second parse_svg. Expat is there because a mistake shared by the project's own reader and writer
 * would cancel out in a plain round trip. Unedited parts must come back exactly as they were
 * typed, quotes and spacing included.
 */
#include "vector-engine/scene/svg_writer.h"

#include <expat.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "vector-engine/scene/svg_reader.h"

namespace svgscene {
namespace {

// Works on a copy, so the name and quote style found by the parser stay and only the value
// differs. The value is the decoded text; escaping is left to the writer.
Attr changed(Attr a, std::string value) {
  a.value = std::move(value);
  a.has_value = true;
  a.dirty = true;
  return a;
}

TEST(AttrText, changed_values_are_escaped_for_their_quote) {
  Document doc = parse_svg("<a d=\"1\" s='1' u=1 n/>");
  const Node& a = doc.root.children.at(0);
  const std::string nasty = "\"'<>&";
  // Only the enclosing quote, the less-than sign and the ampersand are escaped here. The other
  // quote and the greater-than sign are legal inside the value and stay as typed.
  EXPECT_EQ(attr_text(changed(a.attrs[0], nasty)), " d=\"&quot;'&lt;>&amp;\"");
  EXPECT_EQ(attr_text(changed(a.attrs[1], nasty)), " s='\"&apos;&lt;>&amp;'");
  // The source had no quotes around this value. Once edited it gains double quotes, because a
  // value with a space could not stand without them.
  EXPECT_EQ(attr_text(changed(a.attrs[2], "x y")), " u=\"x y\"");
  Attr bare = a.attrs[3];
  bare.dirty = true;
  // No value was set, so even a dirty attribute must be written as its name alone, without an
  // equals sign.
  EXPECT_EQ(attr_text(bare), " n");
  EXPECT_EQ(attr_text(a.attrs[1]), " s='1'");
}

TEST(SvgWriter, character_data_never_opens_markup) {
  Document doc = parse_svg("<text>Tom &amp; Jerry</text>");
  Node& text = doc.root.children.at(0).children.at(0);
  EXPECT_EQ(to_xml(doc.root), "<text>Tom &amp; Jerry</text>");
  // Node text is kept in its source form, unlike attribute values: the ampersand entity typed here
  // goes out unchanged, and only less-than signs are replaced. Escaping ampersands as well would
  // turn the entity into visible letters.
  text.text = "</text><script>alert(1)</script> &amp; more";
  EXPECT_EQ(to_xml(doc.root), "<text>&lt;/text>&lt;script>alert(1)&lt;/script> &amp; more</text>");
}

// What an independent XML parser sees in the writer's output.
struct ExpatView {
  bool well_formed = false;
  // Names in the order their start tags appear; end tags add nothing.
  std::vector<std::string> elements;
  std::map<std::string, std::string> attrs;  // "element/attribute" → value
  std::string character_data;
};

// Expat calls back through plain function pointers, so the handlers capture nothing and reach the
// view through the user data pointer. After a parse error the view still holds whatever was
// reported before it, which is why callers check well_formed first.
ExpatView read_with_expat(const std::string& xml) {
  ExpatView view;
  XML_Parser parser = XML_ParserCreate("UTF-8");
  XML_SetUserData(parser, &view);
  XML_SetElementHandler(
      parser,
      [](void* data, const XML_Char* name, const XML_Char** atts) {
        auto* v = static_cast<ExpatView*>(data);
        v->elements.emplace_back(name);
        // Expat passes names and values alternately in one array ended by a null, hence the step
        // of two. Two elements of the same name share a key, so the later one's value replaces the
        // earlier one's.
        for (int i = 0; atts[i]; i += 2) v->attrs[std::string(name) + "/" + atts[i]] = atts[i + 1];
      },
      [](void*, const XML_Char*) {});
  XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* s, int len) {
    // One run of text may arrive in several calls, and the bytes have no terminating null, so the
    // pieces are appended by length.
    static_cast<ExpatView*>(data)->character_data.append(s, static_cast<std::size_t>(len));
  });
  // The final 1 marks this as the last piece of input; without it an element left open would not
  // be reported as an error.
  view.well_formed = XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(parser);
  return view;
}

TEST(SvgWriter, line_breaks_in_values_survive_another_xml_parser_and_our_own) {
  Document doc = parse_svg("<svg><text data-wexo-text=\"x\">x</text></svg>");
  Node& text = doc.root.children.at(0).children.at(0);
  const std::string story = "first line\nsecond\r\n\tthird";
  text.attrs[0] = changed(text.attrs[0], story);
  const std::string xml = to_xml(doc.root);
  // An XML parser turns literal line breaks and tabs inside an attribute value into spaces.
  // Written as character references they survive, and the carriage return and line feed of a pair
  // each get their own.
  EXPECT_NE(xml.find("first line&#10;second&#13;&#10;&#9;third"), std::string::npos) << xml;
  ExpatView view = read_with_expat(xml);
  ASSERT_TRUE(view.well_formed) << xml;
  EXPECT_EQ(view.attrs["text/data-wexo-text"], story);
  EXPECT_EQ(parse_svg(xml).root.children.at(0).children.at(0).attr("data-wexo-text"), story);
}

TEST(SvgWriter, hostile_values_stay_values_for_another_xml_parser) {
  Document doc = parse_svg("<svg a=\"1\" b='2'><text>x</text></svg>");
  Node& svg = doc.root.children.at(0);
  // Holds both kinds of quote, so it would end either attribute early if written raw. The entity
  // at its end must come back as five characters, not as a single ampersand.
  const std::string hostile = "\"/><script>alert('x')</script><g q='&amp;";
  svg.attrs[0] = changed(svg.attrs[0], hostile);
  svg.attrs[1] = changed(svg.attrs[1], hostile);
  svg.children.at(0).children.at(0).text = "</text><script>1</script>";

  ExpatView view = read_with_expat(to_xml(doc.root));
  ASSERT_TRUE(view.well_formed) << to_xml(doc.root);
  // A script or g entry in this list would mean that part of a value had been read as markup.
  EXPECT_EQ(view.elements, (std::vector<std::string>{"svg", "text"}));
  EXPECT_EQ(view.attrs["svg/a"], hostile);
  EXPECT_EQ(view.attrs["svg/b"], hostile);
  EXPECT_EQ(view.character_data, "</text><script>1</script>");
}

// The escaping of writers that put markup together themselves: names, ids,
// font families and addresses come back the same in either quote.
TEST(SvgWriter, attribute_escaping_reads_back_the_same_text_in_either_quote) {
  const std::pair<const char*, const char*> cases[] = {
      {"Layer \"one\"", "Layer &quot;one&quot;"},
      {"it's", "it&apos;s"},
      {"R&D <b>", "R&amp;D &lt;b&gt;"},
      {"'DejaVu Sans', \"Noto\"", "&apos;DejaVu Sans&apos;, &quot;Noto&quot;"},
      {"two\nlines\r\tend", "two&#10;lines&#13;&#9;end"},
      {"http://a.example/?q=1&r='2'", "http://a.example/?q=1&amp;r=&apos;2&apos;"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
  };
  for (const auto& [value, written] : cases) {
    SCOPED_TRACE(value);
    // Unlike attr_text, this function does not know which quote will surround its result, so it
    // escapes both quotes and the greater-than sign too.
    EXPECT_EQ(xml_attribute_escape(value), written);
    for (const char quote : {'"', '\''}) {
      // The same escaped text is used as attribute value and as element content, so one document
      // checks both places.
      const std::string xml = std::string("<a v=") + quote + xml_attribute_escape(value) + quote + ">" +
                              xml_attribute_escape(value) + "</a>";
      ExpatView view = read_with_expat(xml);
      ASSERT_TRUE(view.well_formed) << xml;
      EXPECT_EQ(view.attrs["a/v"], value);
      EXPECT_EQ(view.character_data, value);
      EXPECT_EQ(parse_svg(xml).root.children.at(0).attr("v"), value);
    }
  }
  // Bytes XML cannot hold at all are left out rather than breaking the file.
  EXPECT_EQ(xml_attribute_escape(std::string("a\x01" "b\x1F", 4)), "ab");
}

TEST(SvgWriter, an_empty_element_given_children_is_opened) {
  struct Case {
    const char* source;
    const char* written;
  } cases[] = {
      {"<svg><text x='1'/></svg>", "<svg><text x='1'><tspan>a</tspan></text></svg>"},
      {"<svg><text x='1' /></svg>", "<svg><text x='1' ><tspan>a</tspan></text></svg>"},
      {"<svg><text></text></svg>", "<svg><text><tspan>a</tspan></text></svg>"},
  };
  for (const Case& c : cases) {
    Document doc = parse_svg(c.source);
    Node& text = doc.root.children.at(0).children.at(0);
    Node span = make_container_element("tspan", {});
    span.children.push_back(make_text_node("a"));
    // The child list receives a copy of span, so later changes to the local variable would not
    // reach the document.
    text.children.push_back(span);
    const std::string xml = to_xml(doc.root);
    EXPECT_EQ(xml, c.written);
    const ExpatView view = read_with_expat(xml);
    EXPECT_TRUE(view.well_formed) << xml;
    EXPECT_EQ(view.elements, (std::vector<std::string>{"svg", "text", "tspan"}));
    text.children.clear();
    // With the children gone, the element returns to the form it was read in: self-closed, with
    // its space before the slash, or as a pair of tags.
    EXPECT_EQ(to_xml(doc.root), c.source);
  }
}

TEST(SvgWriter, output_reads_back_to_the_same_tree) {
  Document doc = parse_svg("<svg x='1'><g u=2><rect y=\"3\"/>t&amp;</g><!--c--></svg>");
  Node& svg = doc.root.children.at(0);
  svg.attrs[0] = changed(svg.attrs[0], "a'b\"c<d>&e");
  Node& g = svg.children.at(0);
  g.attrs[0] = changed(g.attrs[0], "two words");
  // The value is the literal four characters of an entity, not a less-than sign. The writer has to
  // escape its ampersand, or the second parse would return a different value.
  g.children.at(0).attrs.push_back(make_attr("se:fill", "&lt;"));

  Document again = parse_svg(to_xml(doc.root));
  const Node& svg2 = again.root.children.at(0);
  EXPECT_EQ(svg2.attr("x"), "a'b\"c<d>&e");
  const Node& g2 = svg2.children.at(0);
  EXPECT_EQ(g2.attr("u"), "two words");
  // attr looks names up without their prefix, so fill finds se:fill.
  EXPECT_EQ(g2.children.at(0).attr("fill"), "&lt;");
  EXPECT_EQ(g2.children.at(1).text, "t&amp;");
  EXPECT_EQ(svg2.children.at(1).type, NodeType::comment);
  // Writing the reparsed tree must give the same text again, so repeated saving does not drift.
  EXPECT_EQ(to_xml(again.root), to_xml(doc.root));
}

}  // namespace
}  // namespace svgscene
