#include "vector-engine/scene/svg_reader.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "platform/set_error.h"
#include "platform/utf8.h"

namespace svgscene {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

struct Entity {
  std::string_view reference;
  char character;
};

constexpr Entity kEntities[] = {{"&quot;", '"'}, {"&apos;", '\''}, {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}};

class Reader {
 public:
  Reader(std::string_view text, Document& doc) : s_(text), doc_(doc) {}

  void run(std::string* err) {
    doc_.root.type = NodeType::document;
    doc_.root.kind = ElementKind::unrecognised;
    doc_.root.id = 1;
    stack_.push_back(&doc_.root);
    std::size_t i = 0;
    const std::size_t n = s_.size();
    while (i < n) {
      if (s_[i] != '<') {
        i = read_text(i);
      } else if (starts_with(i, "<!--")) {
        i = read_delimited(i, 4, "-->", NodeType::comment, doc_.report.comment_count);
      } else if (starts_with(i, "<![CDATA[")) {
        i = read_delimited(i, 9, "]]>", NodeType::cdata, doc_.report.cdata_count);
      } else if (starts_with(i, "<?")) {
        i = read_delimited(i, 2, "?>", NodeType::instruction, doc_.report.instruction_count);
      } else if (starts_with(i, "<!")) {
        i = read_declaration(i);
      } else if (starts_with(i, "</")) {
        i = read_end_tag(i);
      } else {
        i = read_start_tag(i, err);
      }
    }
    doc_.report.unclosed_count = static_cast<std::int32_t>(stack_.size() - 1);
  }

 private:
  bool starts_with(std::size_t i, std::string_view prefix) const { return s_.substr(i, prefix.size()) == prefix; }

  std::size_t find_or_end(std::string_view needle, std::size_t from) const {
    std::size_t at = s_.find(needle, from);
    return at == std::string_view::npos ? s_.size() : at + needle.size();
  }

  Node& add_node(NodeType type, std::size_t begin, std::size_t end) {
    Node& node = stack_.back()->children.emplace_back();
    node.type = type;
    node.kind = ElementKind::unrecognised;
    node.id = next_id_++;
    if (type != NodeType::element) node.text.assign(s_.substr(begin, end - begin));
    return node;
  }

  std::size_t read_text(std::size_t i) {
    const void* lt = std::memchr(s_.data() + i, '<', s_.size() - i);
    std::size_t end = lt ? static_cast<std::size_t>(static_cast<const char*>(lt) - s_.data()) : s_.size();
    add_node(NodeType::text, i, end);
    ++doc_.report.text_count;
    return end;
  }

  std::size_t read_delimited(std::size_t i, std::size_t open_size, std::string_view close, NodeType type,
                             std::int32_t& count) {
    std::size_t end = find_or_end(close, i + open_size);
    add_node(type, i, end);
    ++count;
    return end;
  }

  // The end of the declaration at `i`: after the first ">" outside square
  // brackets, or the end of input.
  std::size_t declaration_end(std::size_t i) const {
    int depth = 0;
    for (std::size_t j = i + 2; j < s_.size(); ++j) {
      char c = s_[j];
      if (c == '[') {
        ++depth;
      } else if (c == ']') {
        if (depth > 0) --depth;
      } else if (c == '>' && depth == 0) {
        return j + 1;
      }
    }
    return s_.size();
  }

  std::size_t read_declaration(std::size_t i) {
    std::size_t end = declaration_end(i);
    add_node(NodeType::declaration, i, end);
    ++doc_.report.declaration_count;
    return end;
  }

  // The local name of the end tag at `i` that runs to `end`.
  std::string_view end_tag_name(std::size_t i, std::size_t end) const {
    std::size_t p = i + 2;
    while (p < end && is_space(s_[p])) ++p;
    std::size_t name_begin = p;
    while (p < end && !is_space(s_[p]) && s_[p] != '>') ++p;
    return local_name(s_.substr(name_begin, p - name_begin));
  }

  // The stack index of the innermost open element (the document node never)
  // whose local name is `name`; 0 when none.
  std::size_t open_element(std::string_view name) const {
    for (std::size_t k = stack_.size() - 1; k >= 1; --k) {
      if (local_name(stack_[k]->tag) == name) return k;
    }
    return 0;
  }

  std::size_t read_end_tag(std::size_t i) {
    std::size_t end = find_or_end(">", i + 2);
    if (std::size_t k = open_element(end_tag_name(i, end)); k != 0) {
      stack_[k]->end_tag.assign(s_.substr(i, end - i));
      stack_.resize(k);
      return end;
    }
    add_node(NodeType::stray_end_tag, i, end);
    ++doc_.report.stray_end_count;
    return end;
  }

  // The first '>' after `from` outside a quoted run, or npos. Quoted values
  // are most of a drawing's bytes, so their ends are found with memchr.
  std::size_t find_tag_end(std::size_t from) const {
    const char* data = s_.data();
    const std::size_t n = s_.size();
    for (std::size_t j = from; j < n; ++j) {
      const char c = data[j];
      if (c == '>') return j;
      if (c == '"' || c == '\'') {
        const void* closing = std::memchr(data + j + 1, c, n - j - 1);
        if (closing == nullptr) return std::string_view::npos;
        j = static_cast<std::size_t>(static_cast<const char*>(closing) - data);
      }
    }
    return std::string_view::npos;
  }

  // Keeps the input in [i, end) as one node.
  std::size_t keep_unparsed(std::size_t i, std::size_t end) {
    add_node(NodeType::unparsed, i, end);
    ++doc_.report.text_count;
    return end;
  }

  std::size_t tag_name_end(std::size_t i) const {
    std::size_t name_end = i + 1;
    while (name_end < s_.size() && !is_space(s_[name_end]) && s_[name_end] != '/' && s_[name_end] != '>') {
      ++name_end;
    }
    return name_end;
  }

  bool is_self_closing(std::size_t name_end, std::size_t close) const {
    return s_[close - 1] == '/' && close - 1 >= name_end;
  }

  // Where the element whose start tag runs from `i` to `close` ends, found by
  // scanning as reading does but building nothing: after its own end tag, at
  // an end tag that closes an element open above it (which closes it too), or
  // at the end of input. Linear in the bytes scanned.
  std::size_t element_end(std::size_t i, std::size_t name_end, std::size_t close) const {
    if (is_self_closing(name_end, close)) return close + 1;
    std::vector<std::string_view> open{local_name(s_.substr(i + 1, name_end - i - 1))};
    std::unordered_map<std::string_view, std::size_t> open_count{{open.back(), 1}};
    std::unordered_set<std::string_view> outer;  // local names open above, filled when first needed
    const std::size_t n = s_.size();
    std::size_t p = close + 1;
    while (p < n) {
      const void* lt = std::memchr(s_.data() + p, '<', n - p);
      if (lt == nullptr) return n;
      p = static_cast<std::size_t>(static_cast<const char*>(lt) - s_.data());
      if (starts_with(p, "<!--")) {
        p = find_or_end("-->", p + 4);
      } else if (starts_with(p, "<![CDATA[")) {
        p = find_or_end("]]>", p + 9);
      } else if (starts_with(p, "<?")) {
        p = find_or_end("?>", p + 2);
      } else if (starts_with(p, "<!")) {
        p = declaration_end(p);
      } else if (starts_with(p, "</")) {
        const std::size_t end = find_or_end(">", p + 2);
        const std::string_view name = end_tag_name(p, end);
        if (auto it = open_count.find(name); it != open_count.end() && it->second > 0) {
          for (;;) {
            const std::string_view top = open.back();
            open.pop_back();
            --open_count[top];
            if (top == name) break;
          }
          if (open.empty()) return end;
        } else {
          if (outer.empty()) {
            for (std::size_t k = 1; k < stack_.size(); ++k) outer.insert(local_name(stack_[k]->tag));
          }
          if (outer.count(name) > 0) return p;
        }
        p = end;
      } else {
        const std::size_t tag_end = tag_name_end(p);
        const std::size_t tag_close = find_tag_end(tag_end);
        if (tag_close == std::string_view::npos) return n;
        if (!is_self_closing(tag_end, tag_close)) {
          open.push_back(local_name(s_.substr(p + 1, tag_end - p - 1)));
          ++open_count[open.back()];
        }
        p = tag_close + 1;
      }
    }
    return n;
  }

  std::size_t read_start_tag(std::size_t i, std::string* err) {
    std::size_t name_end = tag_name_end(i);
    std::size_t close = find_tag_end(name_end);
    if (close == std::string_view::npos) return keep_unparsed(i, s_.size());
    if (stack_.size() > static_cast<std::size_t>(kMaxElementDepth)) {
      // Only this element is kept unread; its later siblings are read.
      doc_.report.depth_limited = true;
      platform::set_error(err, "The SVG text nests elements more than " + std::to_string(kMaxElementDepth) +
                                   " levels deep; the content below that level was kept without being read.");
      return keep_unparsed(i, element_end(i, name_end, close));
    }

    Node& node = add_node(NodeType::element, i, i);
    node.tag.assign(s_.substr(i + 1, name_end - i - 1));
    node.kind = element_kind(node.tag);
    node.self_closing = is_self_closing(name_end, close);
    std::size_t area_end = node.self_closing ? close - 1 : close;
    bool dropped = false;
    std::size_t last_end = read_attributes(node, name_end, area_end, &dropped);
    node.tail.assign(s_.substr(last_end, close + 1 - last_end));
    // Most start tags are their pieces put together; a copy would double them.
    if (dropped) node.start_tag.assign(s_.substr(i, close + 1 - i));

    ParseReport& report = doc_.report;
    ++report.element_count;
    if (node.kind == ElementKind::unrecognised) {
      ++report.unrecognised_count;
      count_unrecognised(local_name(node.tag));
    } else {
      ++report.recognised_count;
    }
    if (!node.self_closing) stack_.push_back(&node);
    return close + 1;
  }

  void count_unrecognised(std::string_view name) {
    ParseReport& report = doc_.report;
    auto [it, inserted] = unrecognised_index_.try_emplace(std::string(name), report.unrecognised_tags.size());
    if (inserted) {
      report.unrecognised_tags.emplace_back(name);
      report.unrecognised_tag_counts.push_back(1);
    } else {
      ++report.unrecognised_tag_counts[it->second];
    }
  }

  // Reads the attributes in [p, area_end); returns where the last one ended
  // (`p` when there is none), which is where the tail begins. `dropped` is set
  // when stray bytes between attributes were left out.
  std::size_t read_attributes(Node& node, std::size_t p, std::size_t area_end, bool* dropped) {
    std::size_t last_end = p;
    // One entry per "=" at most, save for valueless names; growing the list
    // one entry at a time costs more than the count.
    std::string_view area = s_.substr(p, area_end - p);
    node.attrs.reserve(static_cast<std::size_t>(std::count(area.begin(), area.end(), '=')));
    while (p < area_end) {
      std::size_t lead_begin = p;
      while (p < area_end && is_space(s_[p])) ++p;
      if (p >= area_end) break;
      if (s_[p] == '/') {
        ++p;
        *dropped = true;
        continue;
      }
      std::size_t name_begin = p;
      while (p < area_end && !is_space(s_[p]) && s_[p] != '/' && s_[p] != '=' && s_[p] != '>') ++p;
      if (p == name_begin) {
        ++p;
        *dropped = true;
        continue;
      }
      std::size_t name_end = p;
      std::size_t q = p;
      while (q < area_end && is_space(s_[q])) ++q;

      Attr& a = node.attrs.emplace_back();
      a.lead.assign(s_.substr(lead_begin, name_begin - lead_begin));
      a.qname.assign(s_.substr(name_begin, name_end - name_begin));
      std::size_t end = name_end;
      if (q < area_end && s_[q] == '=') {
        a.has_value = true;
        ++q;
        while (q < area_end && is_space(s_[q])) ++q;
        std::size_t value_begin = q;
        std::size_t value_end = q;
        if (q < area_end && (s_[q] == '"' || s_[q] == '\'')) {
          a.quote = s_[q];
          value_begin = q + 1;
          std::size_t closing = s_.substr(0, area_end).find(a.quote, value_begin);
          value_end = closing == std::string_view::npos ? area_end : closing;
          end = closing == std::string_view::npos ? area_end : closing + 1;
        } else {
          while (value_end < area_end && !is_space(s_[value_end]) && s_[value_end] != '>') ++value_end;
          end = value_end;
        }
        const std::string_view source = s_.substr(value_begin, value_end - value_begin);
        a.value = decode_xml_entities(source);
        a.plain = a.quote != 0 && end == value_end + 1 && value_begin == name_end + 2 && a.value.size() == source.size();
      }
      if (!a.plain) a.raw.assign(s_.substr(lead_begin, end - lead_begin));
      last_end = end;
      p = end;
    }
    return last_end;
  }

  std::string_view s_;
  Document& doc_;
  std::vector<Node*> stack_;
  std::uint64_t next_id_ = 2;
  std::unordered_map<std::string, std::size_t> unrecognised_index_;
};

}  // namespace

Document parse_svg(std::string_view text, std::string* err) {
  Document doc;
  Reader(text, doc).run(err);
  return doc;
}

namespace {

int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code point of a numeric reference name ("#65", "#x41"), or 0 when the
// name is not one or names no Unicode scalar value.
char32_t numeric_reference(std::string_view name) {
  if (name.size() < 2 || name[0] != '#') return 0;
  const bool hex = name[1] == 'x' || name[1] == 'X';
  const std::string_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty()) return 0;
  std::uint32_t value = 0;
  for (char c : digits) {
    const int d = hex ? hex_digit_value(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (d < 0) return 0;
    value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
    if (value > 0x10FFFF) return 0;
  }
  if (value >= 0xD800 && value <= 0xDFFF) return 0;
  return value;
}

}  // namespace

std::string decode_xml_entities(std::string_view text) {
  std::size_t amp = text.find('&');
  if (amp == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  out.append(text.substr(0, amp));
  for (std::size_t i = amp; i < text.size();) {
    if (text[i] != '&') {
      std::size_t next = text.find('&', i);
      if (next == std::string_view::npos) next = text.size();
      out.append(text.substr(i, next - i));
      i = next;
      continue;
    }
    bool matched = false;
    for (const Entity& e : kEntities) {
      if (text.substr(i, e.reference.size()) == e.reference) {
        out.push_back(e.character);
        i += e.reference.size();
        matched = true;
        break;
      }
    }
    if (!matched && i + 1 < text.size() && text[i + 1] == '#') {
      // The ';' must come within 12 bytes: a name of at most 11.
      const std::size_t semi = text.substr(i + 1, 12).find(';');
      if (semi != std::string_view::npos) {
        if (const char32_t cp = numeric_reference(text.substr(i + 1, semi)); cp != 0) {
          platform::append_utf8(out, cp);
          i += semi + 2;
          matched = true;
        }
      }
    }
    if (!matched) {
      out.push_back('&');
      ++i;
    }
  }
  return out;
}

}  // namespace svgscene
