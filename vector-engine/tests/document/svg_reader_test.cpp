/*
 * Parses SVG text into a node tree and checks that the writer gives the source bytes back, even
 * for markup that is not well formed. Small helpers reduce a tree to something comparable: the
 * bytes it kept, its shape as a string, or its id sequence. Further tests look at the single
 * pieces of tags and attributes, the counts in the parse report, and entity decoding. Two tests
 * nest past the depth limit, where an element is kept as raw text while reading goes on after it.
 */
#include "vector-engine/scene/svg_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/atomic_file.h"
#include "vector-engine/scene/svg_writer.h"
#include "korvi_build_paths.h"

namespace svgscene {
namespace {

// EXPECT is used because a fatal assertion needs a void function. When the read fails, the failure
// is recorded and the caller's check for empty text ends the test.
std::string fixture(const char* name) {
  std::string text;
  std::string err;
  EXPECT_TRUE(platform::read_file(std::string(KORVI_TEST_DATA_DIR) + "/" + name, &text, &err)) << err;
  return text;
}

TEST(SvgReader, real_world_files_write_back_byte_for_byte) {
  for (const char* name : {"inkscape_drawing.svg", "browser_export.svg", "korvi_written.svg"}) {
    std::string text = fixture(name);
    // An empty text would pass the round trip below without testing anything.
    ASSERT_FALSE(text.empty()) << name;
    Document doc = parse_svg(text);
    EXPECT_EQ(to_xml(doc.root), text) << name;
    EXPECT_EQ(doc.report.unclosed_count, 0) << name;
    EXPECT_EQ(doc.report.stray_end_count, 0) << name;
  }
}

// Unclosed elements, unterminated constructs and bytes that are not UTF-8 all have to survive, so
// the reader must keep what it cannot interpret instead of rejecting or repairing it.
TEST(SvgReader, irregular_texts_write_back_byte_for_byte) {
  const char* texts[] = {
      "",
      "\xEF\xBB\xBF<svg/>",
      "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [ <!ENTITY a \"<b>\"> ]>\n<svg/>",
      "<svg\n\tx = '1'\r\n  y=2   z\n/>",
      "<a><![CDATA[ <not> a tag ]]><!-- <also> not --></a>",
      "<a><b></a>",
      "</stray><svg><g>",
      "<svg><g x='unterminated",
      "<!-- never ends",
      "<![CDATA[ never ends",
      "<? never ends",
      "<!DOCTYPE [ never ends",
      "1 < 2 > 0",
      "<a x=\"&amp;lt;\" y='&#233;'>AT&T &unknown;</a>",
      "<svg:g></g ><g></svg:g>",
      "<a x='1'\"y\"=2></a>",
      "<a\x80\xff b='\xc3\xa9'>\xe2\x82\xac</a>",
      // Values the writer would escape, spacing around "=" and empty values
      // come back as written.
      "<a x=\"1<2>0\" y='line\nbreak\ttab\r' z=\"it's\" w='say \"hi\"'/>",
      "<a x = \"1\" y= '2' z ='3' w=\"\" v=''/>",
      "<a x=\"&#x41;&quot;\" y=\"a & b\" z=\"&\"></a>",
  };
  for (const char* text : texts) EXPECT_EQ(to_xml(parse_svg(text).root), text) << text;
}

// The bytes the tree kept, each start tag as it was read.
void append_kept(const Node& node, std::string& out) {
  // A document node has no start tag, so it contributes its children. Self-closing and unclosed
  // elements have an empty end tag and add nothing after theirs.
  if (node.type == NodeType::element) out += start_tag_text(node);
  if (node.type == NodeType::element || node.type == NodeType::document) {
    for (const Node& child : node.children) append_kept(child, out);
    out += node.end_tag;
    return;
  }
  // Every other node kind holds its source bytes, delimiters included, in text.
  out += node.text;
}

// Two outputs are compared for the same tree. start_tag_text returns the tag with its stray bytes,
// while to_xml builds it from the attributes, so the lone slash in "<a x='1' / y='2'>" is in the
// first and absent from the second.
TEST(SvgReader, start_tags_come_back_whole_stray_bytes_included) {
  struct Case {
    const char* text;
    const char* written;  // stray bytes between attributes are not written
  };
  const Case cases[] = {
      {"<svg x='1' y=\"2\"><g/></svg>", "<svg x='1' y=\"2\"><g/></svg>"},
      {"<a x='1' / y='2'></a>", "<a x='1' y='2'></a>"},
      {"<a x='1'\"y\"=2></a>", "<a x='1'\"y\"=2></a>"},
      {"<a\n  b = \"x&lt;y\" c=plain d / f=\"1\" =g>", "<a\n  b = \"x&lt;y\" c=plain d f=\"1\"g>"},
      {"<a =b/>", "<ab/>"},
  };
  for (const Case& c : cases) {
    const Document doc = parse_svg(c.text);
    std::string kept;
    append_kept(doc.root, kept);
    EXPECT_EQ(kept, c.text);
    EXPECT_EQ(to_xml(doc.root), c.written) << c.text;
  }
}

// The shape of a tree: tags, with children in brackets, and one mark for
// each other kind of node.
void append_outline(const Node& node, std::string& out) {
  // The element and document cases break to reach the children below. The other kinds are leaves
  // and return at once.
  switch (node.type) {
    case NodeType::element: out += node.tag; break;
    case NodeType::document: break;
    case NodeType::text: out += '~'; return;
    case NodeType::comment: out += '!'; return;
    case NodeType::cdata: out += '['; return;
    case NodeType::instruction: out += '?'; return;
    case NodeType::declaration: out += 'D'; return;
    case NodeType::stray_end_tag: out += '/'; return;
    case NodeType::unparsed: out += '*'; return;
  }
  // A childless element gets no brackets, so "<a></a>" and "<a/>" have the same outline.
  if (node.children.empty()) return;
  out += '(';
  for (std::size_t i = 0; i < node.children.size(); ++i) {
    if (i > 0) out += ' ';
    append_outline(node.children[i], out);
  }
  out += ')';
}

// Ids in pre-order from `next`; false at the first that is out of order.
bool ids_in_document_order(const Node& node, std::uint64_t& next) {
  // The counter is shared by reference across the recursion, so when a child's whole subtree is
  // done, it holds the id that the next sibling must have.
  if (node.id != next++) return false;
  for (const Node& child : node.children) {
    if (!ids_in_document_order(child, next)) return false;
  }
  return true;
}

// In "<a><b><c></b>after</a></c><d>" the end tag of b also closes c, "after" becomes a child of a,
// and the later "</c>" finds nothing open and stays as a stray node: "(a(b(c) ~) / d)". A ">"
// inside quotes does not end a tag, but a quote that never closes turns the whole tag into one
// unparsed node.
TEST(SvgReader, varied_texts_keep_their_shape_and_write_back_as_before) {
  struct Case {
    const char* text;
    const char* outline;
    const char* written;  // nullptr: the text itself
  };
  const Case cases[] = {
      {"<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY e \"x>y\">]><svg a='&e;'>&e; &#x263A; &lt;&gt;</svg>",
       "(? D svg(~))", nullptr},
      {"<svg><text><![CDATA[ a </text> <b> ]]>x<![CDATA[]]></text><!-- c > d --><!----></svg>",
       "(svg(text([ ~ [) ! !))", nullptr},
      {"<svg \t\r\n x\t=\t\"1\"\r\n\r\n y  =  '2'  \n ></svg  >\n\n\t", "(svg ~)", nullptr},
      {"<rect x='1' x=\"2\" X='3' x=4 xlink:x='5'/>", "(rect)", nullptr},
      {"<svg:svg xmlns:svg='u' svg:x='1'><svg:g inkscape:label=\"L\"/><svg:path/></svg:svg>",
       "(svg:svg(svg:g svg:path))", nullptr},
      {"<a x='1' / y='2' \x01 z=\"3\" == w></a>", "(a)", "<a x='1' y='2' \x01 z=\"3\" w></a>"},
      {"<a x='has > and \"' y=\"has > and '\" z='unterminated>", "(*)", nullptr},
      {"<a x='has > and \"' y=\"has > and '\"><b/></a>", "(a(b))", nullptr},
      {"<svg><g><g><rect/><rect", "(svg(g(g(rect *))))", nullptr},
      {"<svg><g id='a'><g id='b'><text>unclosed", "(svg(g(g(text(~)))))", nullptr},
      {"<a><b><c></b>after</a></c><d>", "(a(b(c) ~) / d)", nullptr},
      {"text before <svg>& amp;</svg> text after", "(~ svg(~) ~)", nullptr},
      {"<a b='&amp;&quot;&apos;&#0;&#xD800;&#1114112;&#65;&#x;&bogus;'/>", "(a)", nullptr},
      {"<a\n\n   b=\"1\"\n   c/>", "(a)", nullptr},
      {"<?pi x?><a/><?pi never", "(? a ?)", nullptr},
      {"<a>\xc3\x28 \xff</a>", "(a(~))", nullptr},
  };
  for (const Case& c : cases) {
    const Document doc = parse_svg(c.text);
    std::string outline;
    append_outline(doc.root, outline);
    EXPECT_EQ(outline, c.outline) << c.text;
    // Rows with a written text are the ones where stray bytes between attributes are lost. The
    // kept bytes below must equal the source even for those.
    EXPECT_EQ(to_xml(doc.root), c.written ? c.written : c.text) << c.text;
    std::string kept;
    append_kept(doc.root, kept);
    EXPECT_EQ(kept, c.text);
    // The document node itself has id 1, so counting starts there.
    std::uint64_t next = 1;
    EXPECT_TRUE(ids_in_document_order(doc.root, next)) << c.text;
  }
}

// Siblings by the thousand at several depths, some elements left open.
TEST(SvgReader, wide_trees_keep_every_child_in_place) {
  // The expected outline grows alongside the text, which pins the position of every child among
  // thousands and not just their number.
  std::string text = "<svg>";
  std::string outline = "(svg(";
  for (int layer = 0; layer < 3; ++layer) {
    text += "<g>";
    outline += layer > 0 ? " g(" : "g(";
    for (int i = 0; i < 1000; ++i) {
      text += i % 2 == 0 ? "<p/>" : "\n";
      outline += i == 0 ? "" : " ";
      outline += i % 2 == 0 ? "p" : "~";
    }
    // The last group is left open, and so is svg.
    if (layer < 2) text += "</g>";
    outline += ")";
  }
  outline += "))";
  const Document doc = parse_svg(text);
  std::string got;
  append_outline(doc.root, got);
  EXPECT_EQ(got, outline);
  EXPECT_EQ(to_xml(doc.root), text);
  // The two are svg and the third group.
  EXPECT_EQ(doc.report.unclosed_count, 2);
  // One document node, svg, three groups and 3 * 1000 children make 3005.
  EXPECT_EQ(subtree_size(doc.root), 3005u);
  std::uint64_t next = 1;
  EXPECT_TRUE(ids_in_document_order(doc.root, next));
}

TEST(SvgReader, elements_keep_their_tag_pieces_and_ids_follow_document_order) {
  Document doc = parse_svg("<g><rect x='1'  /></g>");
  // The ASSERT guards the indexing that follows. The references below point into the tree, so they
  // hold while doc is alive and its children are not changed.
  ASSERT_EQ(doc.root.children.size(), 1u);
  const Node& g = doc.root.children[0];
  EXPECT_EQ(doc.root.id, 1u);
  EXPECT_EQ(doc.root.type, NodeType::document);
  EXPECT_EQ(g.id, 2u);
  // The tail is whatever lies between the last attribute and the end of the tag, white space
  // included. That is how "  />" further down keeps its two spaces.
  EXPECT_EQ(g.tail, ">");
  EXPECT_EQ(g.end_tag, "</g>");
  EXPECT_EQ(start_tag_text(g), "<g>");
  ASSERT_EQ(g.children.size(), 1u);
  const Node& rect = g.children[0];
  EXPECT_EQ(rect.id, 3u);
  EXPECT_EQ(rect.kind, ElementKind::rect);
  EXPECT_TRUE(rect.self_closing);
  EXPECT_EQ(rect.tail, "  />");
  EXPECT_TRUE(rect.end_tag.empty());
  ASSERT_EQ(rect.attrs.size(), 1u);
  // Attribute text carries its leading space and its original quote character, so joining tag,
  // attributes and tail rebuilds the start tag.
  EXPECT_EQ(attr_text(rect.attrs[0]), " x='1'");
  EXPECT_EQ(rect.attrs[0].quote, '\'');
}

TEST(SvgReader, attribute_forms) {
  // One tag with six attributes: quoted with spaces around "=", unquoted, without a value, with
  // references, and two that follow stray bytes.
  Document doc = parse_svg("<a\n  b = \"x&lt;y\" c=plain d e='&amp;lt;&#38;' / f=\"1\" =g>");
  const Node& a = doc.root.children.at(0);
  ASSERT_EQ(a.attrs.size(), 6u);
  EXPECT_EQ(a.attrs[0].lead, "\n  ");
  EXPECT_EQ(a.attrs[0].qname, "b");
  EXPECT_EQ(a.attrs[0].value, "x<y");
  // raw holds the source form with &lt; still escaped, while value holds the decoded one.
  EXPECT_EQ(a.attrs[0].raw, "\n  b = \"x&lt;y\"");
  // A quote of 0 marks an unquoted value. For an attribute with no value at all, has_value is what
  // tells it apart from an empty one.
  EXPECT_EQ(a.attrs[1].quote, 0);
  EXPECT_EQ(a.attrs[1].value, "plain");
  EXPECT_FALSE(a.attrs[2].has_value);
  EXPECT_EQ(a.attrs[2].raw, " d");
  // Single pass: an escaped reference stays a reference; numeric ones decode.
  EXPECT_EQ(a.attrs[3].value, "&lt;&");
  EXPECT_EQ(a.attrs[4].qname, "f");
  // This is the space after the slash. The slash and the space before it belong to no attribute.
  EXPECT_EQ(a.attrs[4].lead, " ");
  EXPECT_EQ(a.attrs[5].qname, "g");
  // "=" stands directly before g, so no white space is left to lead it.
  EXPECT_EQ(a.attrs[5].lead, "");
  // Stray bytes between attributes are dropped with the whitespace before them.
  EXPECT_EQ(to_xml(doc.root), "<a\n  b = \"x&lt;y\" c=plain d e='&amp;lt;&#38;' f=\"1\"g>");
}

TEST(SvgReader, end_tags_close_by_local_name_and_unwind) {
  Document doc = parse_svg("<a><b></a><svg:g>x</g >");
  // "</a>" closes b on the way to a, and "</g >" matches svg:g because the prefix is ignored.
  const Node& a = doc.root.children.at(0);
  EXPECT_EQ(a.end_tag, "</a>");
  // An empty end tag records that b had none, so the writer does not invent one.
  EXPECT_TRUE(a.children.at(0).end_tag.empty());
  EXPECT_EQ(doc.root.children.at(1).end_tag, "</g >");
  // An element closed by its parent's end tag does not count as unclosed. The count is for
  // elements still open when the input ends.
  EXPECT_EQ(doc.report.unclosed_count, 0);
  EXPECT_EQ(doc.report.stray_end_count, 0);
}

TEST(SvgReader, report_counts_what_it_met) {
  Document doc = parse_svg(
      "<?xml version='1.0'?><!DOCTYPE svg><svg><foo/><foo/><bar></bar><!--c--><![CDATA[d]]>t</x><g>");
  const ParseReport& r = doc.report;
  // svg, foo twice, bar and g make five, of which svg and g are recognised. "</x>" matches nothing
  // open, and svg and g are never closed.
  EXPECT_EQ(r.element_count, 5);
  EXPECT_EQ(r.recognised_count, 2);
  EXPECT_EQ(r.unrecognised_count, 3);
  EXPECT_EQ(r.text_count, 1);
  EXPECT_EQ(r.comment_count, 1);
  EXPECT_EQ(r.cdata_count, 1);
  EXPECT_EQ(r.instruction_count, 1);
  EXPECT_EQ(r.declaration_count, 1);
  EXPECT_EQ(r.stray_end_count, 1);
  EXPECT_EQ(r.unclosed_count, 2);
  // The two vectors run in parallel. Each tag is listed once, in order of first appearance, with
  // its count at the same index.
  EXPECT_EQ(r.unrecognised_tags, (std::vector<std::string>{"foo", "bar"}));
  EXPECT_EQ(r.unrecognised_tag_counts, (std::vector<std::int32_t>{2, 1}));
  EXPECT_FALSE(r.depth_limited);
}

TEST(SvgReader, malformed_markup_becomes_nodes) {
  Document stray = parse_svg("</g>");
  ASSERT_EQ(stray.root.children.size(), 1u);
  EXPECT_EQ(stray.root.children[0].type, NodeType::stray_end_tag);
  EXPECT_EQ(stray.report.stray_end_count, 1);

  Document open = parse_svg("<svg><g>");
  EXPECT_EQ(open.report.unclosed_count, 2);

  Document cut = parse_svg("<svg>a<g x='>");
  const Node& svg = cut.root.children.at(0);
  ASSERT_EQ(svg.children.size(), 2u);
  EXPECT_EQ(svg.children[1].type, NodeType::unparsed);
  EXPECT_EQ(svg.children[1].text, "<g x='>");
  // The unparsed remainder is counted as text along with "a".
  EXPECT_EQ(cut.report.text_count, 2);

  // A "<" before a space still opens a tag, one with an empty name. "2" becomes its valueless
  // attribute, and " 0" its child, since nothing closes it.
  Document comparison = parse_svg("1 < 2 > 0");
  ASSERT_EQ(comparison.root.children.size(), 2u);
  const Node& empty_tag = comparison.root.children[1];
  EXPECT_EQ(empty_tag.tag, "");
  ASSERT_EQ(empty_tag.attrs.size(), 1u);
  EXPECT_EQ(empty_tag.attrs[0].qname, "2");
  EXPECT_FALSE(empty_tag.attrs[0].has_value);
  EXPECT_EQ(empty_tag.tail, " >");
  ASSERT_EQ(empty_tag.children.size(), 1u);
  EXPECT_EQ(empty_tag.children[0].text, " 0");
  EXPECT_EQ(comparison.report.unclosed_count, 1);
  EXPECT_EQ(comparison.report.unrecognised_tags, std::vector<std::string>{""});

  EXPECT_EQ(parse_svg("").root.children.size(), 0u);
}

TEST(SvgReader, deep_nesting_is_kept_unparsed_below_the_limit) {
  std::string text;
  // Fifty levels past the limit, so the cut falls well inside the nesting and not at its innermost
  // element.
  const int depth = kMaxElementDepth + 50;
  for (int i = 0; i < depth; ++i) text += "<g>";
  text += "<rect/>";
  for (int i = 0; i < depth; ++i) text += "</g>";

  std::string err;
  Document doc = parse_svg(text, &err);
  // Reaching the limit is reported through the flag and the message, yet the document is still
  // returned and writes back in full.
  EXPECT_TRUE(doc.report.depth_limited);
  EXPECT_NE(err.find("levels deep"), std::string::npos) << err;
  EXPECT_EQ(to_xml(doc.root), text);

  int levels = 0;
  const Node* n = &doc.root;
  // Follows first children down while they are elements. The document node is the starting point
  // and is not counted as a level.
  while (!n->children.empty() && n->children[0].type == NodeType::element) {
    n = &n->children[0];
    ++levels;
  }
  EXPECT_EQ(levels, kMaxElementDepth);
  // What lies below the limit is one unparsed node, not one for each level.
  ASSERT_EQ(n->children.size(), 1u);
  EXPECT_EQ(n->children[0].type, NodeType::unparsed);

  std::string fine_err;
  // Ordinary input must leave the message empty, or callers could not use it as a signal.
  parse_svg("<g><g/></g>", &fine_err);
  EXPECT_TRUE(fine_err.empty());
}

// The element whose "id" attribute is `id`, in pre-order; null when none.
const Node* element_with_id(const Node& node, std::string_view id) {
  // Looks at the descendants and not at the node passed in. The pointer refers into the tree and
  // lives no longer than it.
  for (const Node& child : node.children) {
    if (child.type != NodeType::element) continue;
    if (child.attr("id") == id) return &child;
    if (const Node* found = element_with_id(child, id)) return found;
  }
  return nullptr;
}

// Nesting `levels` groups deep, with `inner` at the bottom.
std::string nest(int levels, const std::string& inner) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += "<g>";
  text += inner;
  for (int i = 0; i < levels; ++i) text += "</g>";
  return text;
}

// The reader has to find where the element that is too deep ends without building nodes for it.
// Comments, CDATA, instructions, declarations and quoted values may contain "</g>", and none of
// these may end it early. Where inner end tags are missing, "</a>" still ends the outer element.
TEST(SvgReader, only_the_too_deep_element_stays_unparsed_and_later_siblings_are_read) {
  struct Case {
    const char* label;
    std::string deep;      // an element below the limit
    std::string unparsed;  // expected text of its unparsed node
  };
  const Case cases[] = {
      {"nested groups", nest(40, "<rect/>"), nest(40, "<rect/>")},
      {"markup that looks like end tags", "<g><!--</g>--><![CDATA[</g>]]><?p </g>?><!D [</g>]><t a='</g>'/></g>",
       "<g><!--</g>--><![CDATA[</g>]]><?p </g>?><!D [</g>]><t a='</g>'/></g>"},
      {"missing inner end tags", "<a><b><c></a>", "<a><b><c></a>"},
      {"a self-closing element", "<circle r='1'/>", "<circle r='1'/>"},
      // The end tag of a group open above closes it, as reading does.
      {"closed from above", "<a><b>", "<a><b>"},
  };
  // The svg element and these groups fill the levels the reader builds; the
  // rect "after" follows the deep element one level up.
  std::string open;
  std::string close;
  // svg is level one and these groups add kMaxElementDepth - 1, which fills the limit exactly, so
  // c.deep starts one level too low.
  for (int i = 0; i < kMaxElementDepth - 1; ++i) {
    open += "<g>";
    // One end tag fewer than there are groups, because the innermost is closed in the text below,
    // just before "after".
    if (i > 0) close += "</g>";
  }
  for (const Case& c : cases) {
    const std::string text = "<svg>" + open + c.deep + "</g><rect id='after'/>" + close + "<rect id='last'/></svg>";
    std::string err;
    Document doc = parse_svg(text, &err);
    EXPECT_TRUE(doc.report.depth_limited) << c.label;
    EXPECT_EQ(to_xml(doc.root), text) << c.label;

    // Down the first children to the unparsed node.
    const Node* parent = &doc.root;
    while (!parent->children.empty() && parent->children[0].type == NodeType::element) parent = &parent->children[0];
    ASSERT_EQ(parent->children.size(), 1u) << c.label;
    EXPECT_EQ(parent->children[0].type, NodeType::unparsed) << c.label;
    EXPECT_EQ(parent->children[0].text, c.unparsed) << c.label;
    // The group's own end tag must not be swallowed by the raw text, which matters most for
    // "<a><b>", where that tag is what ends it.
    EXPECT_EQ(parent->end_tag, "</g>") << c.label;
    const Node* after = element_with_id(doc.root, "after");
    ASSERT_NE(after, nullptr) << c.label;
    EXPECT_EQ(after->kind, ElementKind::rect) << c.label;
    EXPECT_NE(element_with_id(doc.root, "last"), nullptr) << c.label;
    // Elements left open inside the raw text are not counted, because no nodes were made for them.
    EXPECT_EQ(doc.report.unclosed_count, 0) << c.label;
    EXPECT_EQ(doc.report.stray_end_count, 0) << c.label;
  }
}

TEST(DecodeXmlEntities, predefined_and_numeric_references_in_one_pass) {
  EXPECT_EQ(decode_xml_entities("&quot;&apos;&lt;&gt;&amp;"), "\"'<>&");
  // The "&" produced from "&amp;" is not read again, so "&amp;lt;" gives "&lt;" and not "<".
  // Unknown names, a lone "&" and a cut-off reference stay as they are.
  EXPECT_EQ(decode_xml_entities("&amp;lt; &#60; &#x72;ed &nbsp; & &am"), "&lt; < red &nbsp; & &am");
  // Decimal and hex references are written out as UTF-8: two bytes for U+00E9 and three for 8364,
  // the euro sign.
  EXPECT_EQ(decode_xml_entities("&#xE9;&#8364;"), "\xC3\xA9\xE2\x82\xAC");
  // References to nothing a text may hold stay as written.
  EXPECT_EQ(decode_xml_entities("&#0; &#xD800; &#x110000; &#123456789012; &#; &#x;"),
            "&#0; &#xD800; &#x110000; &#123456789012; &#; &#x;");
  EXPECT_EQ(decode_xml_entities("plain"), "plain");
}

TEST(SvgReader, attribute_values_decode_character_references) {
  // Decoding happens while attributes are read, so lookups by value such as attr("id") == "A" work
  // however the source spelled them.
  const Document doc = parse_svg("<svg><rect fill=\"&#x72;&#101;d\" id='&#65;'/></svg>");
  const Node& rect = doc.root.children.at(0).children.at(0);
  EXPECT_EQ(rect.attr("fill"), "red");
  EXPECT_EQ(rect.attr("id"), "A");
}

}  // namespace
}  // namespace svgscene
