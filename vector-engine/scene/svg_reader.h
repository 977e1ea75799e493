#pragma once

// The SVG reader: a tolerant, lossless scanner rather than a validating XML
// parser. It accepts any bytes, keeps them in the tree so that writing gives the
// same bytes back, and counts what it met. There is no namespace processing:
// prefixes stay part of names and declarations are ordinary attributes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vector-engine/scene/node.h"

namespace svgscene {

// Deepest element nesting the reader builds. An element below it is kept,
// through its end tag, as one unparsed node, so the tree never outgrows the
// recursion of its users; what follows it is read as usual.
inline constexpr int kMaxElementDepth = 256;

struct ParseReport {
  std::int32_t element_count = 0;  // start tags that found their closing ">"
  std::int32_t recognised_count = 0;
  std::int32_t unrecognised_count = 0;
  std::int32_t text_count = 0;
  std::int32_t comment_count = 0;
  std::int32_t cdata_count = 0;
  std::int32_t instruction_count = 0;
  std::int32_t declaration_count = 0;
  std::int32_t stray_end_count = 0;
  std::int32_t unclosed_count = 0;  // elements still open at the end of input
  std::vector<std::string> unrecognised_tags;  // distinct local names, first appearance first
  std::vector<std::int32_t> unrecognised_tag_counts;
  bool depth_limited = false;  // nesting beyond kMaxElementDepth was kept unparsed
};

struct Document {
  Node root;  // type document, id 1
  ParseReport report;
};

// Never fails. Nodes are numbered in document order: the root 1, then 2, 3, ...
// When the nesting limit cut the reading short, `err` receives a sentence.
Document parse_svg(std::string_view text, std::string* err = nullptr);

// Replaces "&quot;", "&apos;", "&lt;", "&gt;" and "&amp;" and decimal and
// hexadecimal character references (the name at most 11 bytes before its
// ';') in one pass. Any other reference stays as written, as do references
// to 0, to surrogates, beyond U+10FFFF or too long for 32 bits, so the
// result of valid UTF-8 is valid UTF-8.
std::string decode_xml_entities(std::string_view text);

}  // namespace svgscene
