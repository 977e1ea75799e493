#include "vector-engine/scene/svg_writer.h"

#include <string_view>

namespace svgscene {

namespace {

// `quote` ('"' or '\'') is written as an entity and the other quote as it is;
// with `quote` 0 (a value for either quote) both are entities, and so is '>',
// and the control bytes XML cannot hold are left out.
void append_escaped_value(std::string_view value, char quote, std::string& out) {
  const bool either = quote == 0;
  for (char c : value) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += either ? "&gt;" : ">"; break;
      // Readers turn raw line breaks and tabs in a value into spaces: a
      // story with several lines would come back as one.
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      case '\t': out += "&#9;"; break;
      case '"':
        if (either || quote == '"') {
          out += "&quot;";
        } else {
          out += c;
        }
        break;
      case '\'':
        if (either || quote == '\'') {
          out += "&apos;";
        } else {
          out += c;
        }
        break;
      default:
        if (!either || static_cast<unsigned char>(c) >= 0x20) out += c;
        break;
    }
  }
}

void append_attr(const Attr& attr, std::string& out) {
  if (!attr.dirty) {
    if (!attr.plain) {
      out += attr.raw;
      return;
    }
    out += attr.lead;
    out += attr.qname;
    out += '=';
    out += attr.quote;
    out += attr.value;
    out += attr.quote;
    return;
  }
  out += attr.lead;
  out += attr.qname;
  if (!attr.has_value) return;
  char quote = attr.quote != 0 ? attr.quote : '"';
  out += '=';
  out += quote;
  append_escaped_value(attr.value, quote, out);
  out += quote;
}

// Text nodes hold character data in its escaped form; a bare '<' in one can
// only come from code that forgot to escape, and must not open markup.
void append_character_data(std::string_view text, std::string& out) {
  std::size_t from = 0;
  for (std::size_t lt = text.find('<'); lt != std::string_view::npos; lt = text.find('<', from)) {
    out.append(text.substr(from, lt - from));
    out += "&lt;";
    from = lt + 1;
  }
  out.append(text.substr(from));
}

// About what write_xml appends for `node` (changed values counted unescaped).
// The output is reserved from it: growing a document's text by doubling
// copied it several times over into freshly faulted pages.
std::size_t written_size(const Node& node) {
  switch (node.type) {
    case NodeType::document:
    case NodeType::element: {
      std::size_t size = 0;
      if (node.type == NodeType::element) {
        size = 1 + node.tag.size() + node.tail.size();
        // An empty element given children is written open, with an end tag.
        if (node.self_closing && !node.children.empty()) size += node.tag.size() + 3;
      }
      for (const Attr& attr : node.attrs) {
        size += attr.dirty || attr.plain ? attr.lead.size() + attr.qname.size() + attr.value.size() + 3
                                         : attr.raw.size();
      }
      for (const Node& child : node.children) size += written_size(child);
      return size + node.end_tag.size();
    }
    default:
      return node.text.size();
  }
}

}  // namespace

std::string xml_attribute_escape(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  append_escaped_value(value, 0, out);
  return out;
}

void write_xml(const Node& node, std::string& out) {
  switch (node.type) {
    case NodeType::document:
      for (const Node& child : node.children) write_xml(child, out);
      return;
    case NodeType::element:
      out += '<';
      out += node.tag;
      for (const Attr& attr : node.attrs) append_attr(attr, out);
      if (node.self_closing && !node.children.empty() && node.tail.ends_with("/>")) {
        // Children inserted into an empty element: open it, or they would
        // be written after it.
        out.append(node.tail, 0, node.tail.size() - 2);
        out += '>';
        for (const Node& child : node.children) write_xml(child, out);
        out += "</";
        out += node.tag;
        out += '>';
        return;
      }
      out += node.tail;
      for (const Node& child : node.children) write_xml(child, out);
      out += node.end_tag;
      return;
    case NodeType::text:
      append_character_data(node.text, out);
      return;
    default:
      out += node.text;
      return;
  }
}

std::string to_xml(const Node& node) {
  std::string out;
  out.reserve(written_size(node));
  write_xml(node, out);
  return out;
}

std::string attr_text(const Attr& attr) {
  std::string out;
  append_attr(attr, out);
  return out;
}

std::string start_tag_text(const Node& node) {
  if (!node.start_tag.empty()) return node.start_tag;
  std::string out = "<" + node.tag;
  for (const Attr& attr : node.attrs) append_attr(attr, out);
  out += node.tail;
  return out;
}

}  // namespace svgscene
