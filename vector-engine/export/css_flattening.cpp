/*
 * Bakes the CSS of an SVG text's style elements into the elements it styles, then deletes those
 * style elements and the class attributes. flatten_css passes the text through as_utf8 and
 * expand_doctype, and scan_tags records its start tags and style blocks by offset. read_sheet
 * turns each block into rules, with SelectorReader parsing the selectors, and cascade picks one
 * winning declaration per property for each element. Nothing is edited in place: flatten_css and
 * cascade queue TextEdit records, and apply_text_edits carries them out in one last pass. The
 * scanned text must stay unchanged until then, because the recorded offsets refer to it.
 */
#include "vector-engine/export/css_flattening.h"

#include <algorithm>
#include <array>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "vector-engine/export/declared_encoding.h"
#include "vector-engine/export/doctype_subset.h"
#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/node.h"
#include "vector-engine/scene/style_declarations.h"
#include "vector-engine/scene/svg_writer.h"

namespace svgexport {

namespace {

using svgscene::ascii_lower;
using svgscene::local_name;
using svgscene::trim;

// Passed by name to std::all_of in read_sheet, so it has to remain a plain function without
// overloads.
bool is_space(char c) { return is_xml_space(c); }

// The properties the sheets may set, written as presentation attributes
// except those below; "marker" is expanded into its three longhands first.
const std::unordered_set<std::string_view>& presentation_properties() {
  // Built once, on the first call. The views point at string literals, which live as long as the
  // program, so no copies are needed.
  static const std::unordered_set<std::string_view> names{
      "fill", "stroke", "stroke-width", "stroke-linecap", "stroke-linejoin", "stroke-miterlimit",
      "stroke-dasharray", "stroke-dashoffset", "opacity", "fill-opacity", "stroke-opacity", "fill-rule",
      "clip-rule", "font-family", "font-size", "font-weight", "font-style", "letter-spacing", "text-anchor",
      "baseline-shift", "font-variation-settings", "font-stretch", "mix-blend-mode", "stop-color",
      "stop-opacity", "display", "visibility", "color", "clip-path", "mask", "filter", "marker",
      "marker-start", "marker-mid", "marker-end", "paint-order", "isolation", "overflow", "mask-type",
      "text-decoration", "word-spacing", "font-variant", "vector-effect", "flood-color", "flood-opacity",
      "lighting-color", "transform-origin", "dominant-baseline", "shape-rendering", "image-rendering",
      "color-interpolation-filters", "color-interpolation", "direction", "writing-mode", "text-rendering"};
  return names;
}

// Properties that have no presentation attribute: they join the element's
// style attribute, where the renderer reads them.
bool style_only_property(std::string_view name) { return name == "mix-blend-mode" || name == "isolation"; }

// ---- step 2: start tags and style blocks ----

struct StartTag {
  // Prefix removed, so a type selector such as "path" also matches a prefixed element with that
  // local name.
  std::string local;  // local name
  std::vector<ScannedAttribute> attrs;
  // Where new attributes go: the '/' of a self-closing tag, otherwise its '>'. For "<g/>" at
  // offset 0 that is 2, and for "<g>" it is 2 as well.
  std::size_t insert_offset = 0;
  // The three links are indexes into the tag vector, with -1 for none. Indexes stay valid while
  // scan_tags makes the vector grow; pointers would not.
  int parent = -1;        // index of the enclosing start tag
  int prev_sibling = -1;  // index of the previous element with the same parent
  int next_sibling = -1;
};

// The range [start, end) is deleted from the document whatever the sheet holds. The sheet stays
// empty when the element's type names another language, so such a block goes without adding any
// rules.
struct StyleBlock {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string sheet;
  bool unclosed = false;  // only its start tag goes
};

// The first '>' at or after `from` outside square brackets; npos when none.
std::size_t declaration_close(std::string_view text, std::size_t from) {
  // A DOCTYPE may hold an internal subset in brackets whose own declarations end in '>', so only a
  // '>' at depth 0 counts. Clamping at 0 keeps a stray ']' from pushing the depth below zero,
  // where no later '>' would match.
  int depth = 0;
  for (std::size_t i = from; i < text.size(); ++i) {
    if (text[i] == '[') ++depth;
    if (text[i] == ']') depth = std::max(depth - 1, 0);
    if (text[i] == '>' && depth == 0) return i;
  }
  return std::string_view::npos;
}

// The first end tag at or after `from` whose local name is "style": its '<'.
std::size_t style_end_tag(std::string_view text, std::size_t from) {
  // The name is compared whole: it runs to whitespace or '>', so "</style >" is accepted and
  // "</styles>" is not.
  for (std::size_t at = text.find("</", from); at != std::string_view::npos; at = text.find("</", at + 2)) {
    std::size_t k = at + 2;
    while (k < text.size() && !is_space(text[k]) && text[k] != '>') ++k;
    if (local_name(text.substr(at + 2, k - at - 2)) == "style") return at;
  }
  return std::string_view::npos;
}

// Walks the text once and fills both lists in document order. A construct that never closes ends
// the walk, and what was found up to there is kept.
void scan_tags(std::string_view text, std::vector<StartTag>& tags, std::vector<StyleBlock>& blocks) {
  std::vector<int> open;  // start tags not yet closed
  // Holds one entry more than `open`: the first is for the top level and each open element adds
  // one for its own children. Every push or resize of one vector has to be paired with the other.
  std::vector<int> last_child{-1};  // per open level, the last element seen
  // Reads the parent from the top of `open`, so it must run before the new element is pushed
  // there; otherwise an element would become its own parent.
  auto link = [&](int index) {
    StartTag& tag = tags[static_cast<std::size_t>(index)];
    tag.parent = open.empty() ? -1 : open.back();
    tag.prev_sibling = last_child.back();
    // The next sibling is unknown when a tag is scanned, so it is filled in from the following
    // sibling once that one turns up.
    if (tag.prev_sibling >= 0) tags[static_cast<std::size_t>(tag.prev_sibling)].next_sibling = index;
    last_child.back() = index;
  };
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '<') {
      ++i;
      continue;
    }
    const std::string_view rest = text.substr(i);
    // On success it moves i past the closer; on failure it leaves i alone and the callers stop
    // scanning.
    auto skip_past = [&](std::string_view closer) {
      const std::size_t at = text.find(closer, i + 1);
      if (at == std::string_view::npos) return false;
      i = at + closer.size();
      return true;
    };
    // Comments, CDATA sections and processing instructions are jumped over whole, since a '<'
    // inside them starts no element.
    if (rest.substr(0, 4) == "<!--") {
      if (!skip_past("-->")) return;
      continue;
    }
    if (rest.substr(0, 9) == "<![CDATA[") {
      if (!skip_past("]]>")) return;
      continue;
    }
    if (rest.substr(0, 2) == "<?") {
      if (!skip_past("?>")) return;
      continue;
    }
    if (rest.substr(0, 2) == "<!") {
      const std::size_t close = declaration_close(text, i + 2);
      if (close == std::string_view::npos) return;
      i = close + 1;
      continue;
    }
    if (rest.substr(0, 2) == "</") {
      const std::size_t close = text.find('>', i + 2);
      if (close == std::string_view::npos) return;
      std::size_t k = i + 2;
      while (k < close && !is_space(text[k])) ++k;
      // Compared by local name, as the start tags are stored. An end tag that matches no open
      // element changes nothing and is passed over.
      const std::string name(local_name(text.substr(i + 2, k - i - 2)));
      // Unclosed elements inside the one that ends are closed with it.
      for (std::size_t depth = open.size(); depth > 0; --depth) {
        if (tags[static_cast<std::size_t>(open[depth - 1])].local == name) {
          open.resize(depth - 1);
          // `open` now holds depth - 1 entries, so depth entries here restore the one extra. The
          // entry that stays on top is the parent's, whose last child is the element just closed.
          last_child.resize(depth);
          break;
        }
      }
      i = close + 1;
      continue;
    }
    std::size_t name_end = i + 1;
    while (name_end < text.size() && !is_space(text[name_end]) && text[name_end] != '/' && text[name_end] != '>') {
      ++name_end;
    }
    // A '>' inside a quoted attribute value does not end the tag, so the quote in force is tracked
    // until the same character returns.
    char quote = 0;
    std::size_t close = std::string_view::npos;
    for (std::size_t k = name_end; k < text.size(); ++k) {
      const char c = text[k];
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        close = k;
        break;
      }
    }
    if (close == std::string_view::npos) return;
    const bool self_closing = close > name_end && text[close - 1] == '/';
    StartTag tag;
    tag.local = local_name(text.substr(i + 1, name_end - i - 1));
    tag.insert_offset = self_closing ? close - 1 : close;
    // Stops at insert_offset so that the '/' of a self-closing tag cannot become part of an
    // unquoted value.
    scan_attributes(text, name_end, tag.insert_offset, &tag.attrs);
    // Style elements with content become blocks and never enter `tags`, so they do not count as
    // siblings for :first-child, :nth-child or '+'. A self-closing one has no sheet and is
    // recorded as an ordinary tag, which cascade passes over.
    if (tag.local == "style" && !self_closing) {
      StyleBlock block;
      block.start = i;
      const std::size_t end_tag = style_end_tag(text, close + 1);
      if (end_tag == std::string_view::npos) {
        // Without an end tag the rest of the document is no style sheet:
        // only the start tag goes, and what follows is read as usual.
        block.end = close + 1;
        block.unclosed = true;
        i = block.end;
        blocks.push_back(std::move(block));
        continue;
      } else {
        std::string_view sheet = text.substr(close + 1, end_tag - close - 1);
        // Sheets are often wrapped in CDATA to keep '<' and '&' legal. The text after the 9
        // characters of the opener is taken up to its "]]>", or to the end of the sheet when that
        // is absent.
        if (const std::size_t cdata = sheet.find("<![CDATA["); cdata != std::string_view::npos) {
          sheet = sheet.substr(cdata + 9);
          sheet = sheet.substr(0, sheet.find("]]>"));
        }
        // Only style sheets in CSS apply; a type names any other language.
        bool css = true;
        for (const ScannedAttribute& a : tag.attrs) {
          if (a.name != "type") continue;
          // A missing or blank type counts as CSS, and the comparison ignores case and surrounding
          // whitespace.
          const std::string type = svgscene::trim_lower(a.value);
          css = type.empty() || type == "text/css";
          break;
        }
        if (css) block.sheet = std::string(sheet);
        const std::size_t gt = text.find('>', end_tag);
        // The end tag is part of the block, so its '>' is included; without one the block reaches
        // the end of the text.
        block.end = gt == std::string_view::npos ? text.size() : gt + 1;
      }
      i = block.end;
      blocks.push_back(std::move(block));
      continue;
    }
    const int index = static_cast<int>(tags.size());
    tags.push_back(std::move(tag));
    link(index);
    if (!self_closing) {
      open.push_back(index);
      last_child.push_back(-1);
    }
    i = close + 1;
  }
}

// ---- step 3: selectors and rules ----

struct AttrCondition {
  std::string name;
  // For the two-character operators only the first character is stored, so "~=" becomes '~'.
  char op = 0;  // 0 present, '=' equal, '~' word, '|' dash prefix, '^' '$' '*' prefix, suffix, substring
  std::string value;
};

// Declared ahead because a Pseudo can hold compounds and a Compound holds pseudos; Pseudo gets by
// with a pointer.
struct Compound;

struct Pseudo {
  enum Kind { first_child, last_child, only_child, first_of_type, last_of_type, root, never, nth_child, negation };
  Kind kind = never;
  // The step and offset of "an+b", used by nth_child alone. A step of 0 asks for exactly position
  // b.
  int a = 0;
  int b = 0;
  std::vector<Compound>* inner = nullptr;  // the negated compound, owned by the selector
};

struct Compound {
  std::string type;  // empty or "*" for any
  std::string id;
  std::vector<std::string> classes;
  std::vector<AttrCondition> attrs;
  std::vector<Pseudo> pseudos;
  // Stays 0 on the first compound, which has nothing before it.
  char combinator = 0;  // how it joins the compound before it: ' ', '>', '+', '~'
};

// Can be moved but not copied, because of the unique_ptr. Each negated compound sits in its own
// heap vector, so the raw `inner` pointers remain valid when the Selector moves into a Rule and
// the Rule into the rule list.
struct Selector {
  std::vector<Compound> compounds;  // left to right
  std::vector<std::unique_ptr<std::vector<Compound>>> negated;
  // Ids weigh 10000, classes, attributes and pseudo-classes 100, and types 1. "g.a#b" gives 1 +
  // 100 + 10000 = 10101, and a lone "*" gives 0.
  std::int32_t specificity = 0;
};

bool is_name_char(char c) {
  // Every byte from 0x80 up is accepted, which lets UTF-8 names through without decoding them. The
  // cast is needed because plain char may be signed, and such bytes would then be negative.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80 || c == '\\';
}

// A reader of one selector text; false on anything it does not support.
class SelectorReader {
 public:
  SelectorReader(std::string_view text, Selector& out) : s_(text), out_(out) {}

  // Alternates compounds and combinators until the text runs out. On false the Selector may be
  // half filled, so the caller has to discard it.
  bool read() {
    skip_space();
    char combinator = 0;
    while (pos_ < s_.size()) {
      Compound c;
      c.combinator = combinator;
      if (!compound(c, out_.specificity)) return false;
      out_.compounds.push_back(std::move(c));
      // Whitespace is a combinator only when another compound follows it directly. In "a > b" the
      // spaces around '>' mean nothing, and trailing whitespace ends the selector.
      const bool spaced = skip_space();
      if (pos_ >= s_.size()) break;
      const char next = s_[pos_];
      if (next == '>' || next == '+' || next == '~') {
        combinator = next;
        ++pos_;
        skip_space();
        // A selector may not end in a combinator. One that begins with a combinator fails as well,
        // because compound() finds nothing to read there.
        if (pos_ >= s_.size()) return false;
      } else if (spaced) {
        combinator = ' ';
      } else {
        return false;
      }
    }
    return !out_.compounds.empty();
  }

 private:
  bool skip_space() {
    const std::size_t from = pos_;
    while (pos_ < s_.size() && is_space(s_[pos_])) ++pos_;
    return pos_ > from;
  }

  std::string name() {
    const std::size_t from = pos_;
    while (pos_ < s_.size() && is_name_char(s_[pos_])) ++pos_;
    return std::string(s_.substr(from, pos_ - from));
  }

  // Reads an optional type or "*" followed by any run of id, class, attribute and pseudo-class
  // parts, adding their weight as it goes. Returns false when there is no part at all.
  bool compound(Compound& c, std::int32_t& specificity) {
    bool any = false;
    if (pos_ < s_.size() && s_[pos_] == '*') {
      c.type = "*";
      ++pos_;
      any = true;
    } else if (pos_ < s_.size() && is_name_char(s_[pos_])) {
      c.type = name();
      // The backslash counts as a name character, so a type written with an escape is read whole
      // and then refused here.
      if (c.type.find('\\') != std::string::npos) return false;
      if (const std::size_t bar = c.type.find('|'); bar != std::string::npos) return false;
      specificity += 1;
      any = true;
    }
    while (pos_ < s_.size()) {
      const char ch = s_[pos_];
      if (ch == '#') {
        ++pos_;
        std::string id = name();
        // A second id on the same compound is refused, since Compound has room for one.
        if (id.empty() || !c.id.empty()) return false;
        c.id = std::move(id);
        specificity += 10000;
      } else if (ch == '.') {
        ++pos_;
        std::string cls = name();
        if (cls.empty()) return false;
        c.classes.push_back(std::move(cls));
        specificity += 100;
      } else if (ch == '[') {
        if (!attribute(c)) return false;
        specificity += 100;
      } else if (ch == ':') {
        if (!pseudo(c, specificity)) return false;
      } else {
        break;
      }
      any = true;
    }
    return any;
  }

  // Entered with pos_ on the '[' and left just past the ']'. With a name alone, as in [id], op
  // stays 0 and mere presence is enough.
  bool attribute(Compound& c) {
    ++pos_;
    skip_space();
    AttrCondition cond;
    cond.name = name();
    if (cond.name.empty()) return false;
    skip_space();
    if (pos_ >= s_.size()) return false;
    if (s_[pos_] != ']') {
      char op = s_[pos_];
      if (op == '=') {
        ++pos_;
      } else if ((op == '~' || op == '|' || op == '^' || op == '$' || op == '*') && pos_ + 1 < s_.size() &&
                 s_[pos_ + 1] == '=') {
        pos_ += 2;
      } else {
        return false;
      }
      cond.op = op;
      skip_space();
      // A quoted value runs to the same quote character and may contain spaces or ']' or be empty.
      // An unquoted value has to be a non-empty name.
      if (pos_ < s_.size() && (s_[pos_] == '"' || s_[pos_] == '\'')) {
        const char q = s_[pos_];
        const std::size_t close = s_.find(q, pos_ + 1);
        if (close == std::string_view::npos) return false;
        cond.value = std::string(s_.substr(pos_ + 1, close - pos_ - 1));
        pos_ = close + 1;
      } else {
        cond.value = name();
        if (cond.value.empty()) return false;
      }
      skip_space();
      if (pos_ >= s_.size() || s_[pos_] != ']') return false;
    }
    ++pos_;
    c.attrs.push_back(std::move(cond));
    return true;
  }

  bool pseudo(Compound& c, std::int32_t& specificity) {
    ++pos_;
    if (pos_ < s_.size() && s_[pos_] == ':') return false;  // pseudo-elements
    const std::string n = ascii_lower(name());
    std::string argument;
    if (pos_ < s_.size() && s_[pos_] == '(') {
      // The argument ends at the first ')', so a function nested in :not(), as in
      // :not(:nth-child(2)), leaves the inner text without its ')' and the whole selector is
      // refused.
      const std::size_t close = s_.find(')', pos_);
      if (close == std::string_view::npos) return false;
      argument = std::string(s_.substr(pos_ + 1, close - pos_ - 1));
      pos_ = close + 1;
    }
    Pseudo p;
    // Selectors with a `never` state are still supported ones: they parse, gain weight and match
    // no element. Inside a negation that turns round, so ":not(:hover)" matches every element.
    static const std::unordered_map<std::string_view, Pseudo::Kind> kinds{
        {"first-child", Pseudo::first_child}, {"last-child", Pseudo::last_child},
        {"only-child", Pseudo::only_child},   {"first-of-type", Pseudo::first_of_type},
        {"last-of-type", Pseudo::last_of_type}, {"root", Pseudo::root},
        // States of an interactive page: a drawing is never in them.
        {"hover", Pseudo::never}, {"active", Pseudo::never}, {"focus", Pseudo::never},
        {"focus-within", Pseudo::never}, {"focus-visible", Pseudo::never}, {"visited", Pseudo::never},
        {"target", Pseudo::never}, {"link", Pseudo::never}, {"any-link", Pseudo::never}};
    if (n == "nth-child") {
      if (!nth(argument, p)) return false;
      p.kind = Pseudo::nth_child;
    } else if (n == "not") {
      Selector inner;
      SelectorReader reader(argument, inner);
      // Only a single compound may be negated. A nested :not is refused because its compound
      // belongs to `inner`, which is destroyed when this branch ends.
      if (!reader.read() || inner.compounds.size() != 1 || !inner.negated.empty()) return false;
      out_.negated.push_back(std::make_unique<std::vector<Compound>>(std::move(inner.compounds)));
      p.kind = Pseudo::negation;
      p.inner = out_.negated.back().get();
      // The negation itself weighs nothing and adds only its argument's weight: ":not(.a)" adds
      // 100. That is why this branch returns before the common += 100.
      specificity += inner.specificity;
      c.pseudos.push_back(p);
      return true;
    } else {
      auto it = kinds.find(n);
      // These pseudo-classes take no argument, so ":root(x)" is refused.
      if (it == kinds.end() || !argument.empty()) return false;
      p.kind = it->second;
    }
    specificity += 100;
    c.pseudos.push_back(p);
    return true;
  }

  // "odd", "even", "b", "an", "an+b", "-n+b".
  static bool nth(std::string_view text, Pseudo& p) {
    // Whitespace is dropped and letters are lowered first, so "2N + 1" and "2n+1" are read alike.
    std::string t;
    for (char ch : text) {
      if (!is_space(ch)) t.push_back(static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch));
    }
    if (t == "odd") t = "2n+1";
    if (t == "even") t = "2n";
    const std::size_t n = t.find('n');
    auto integer = [](std::string_view v, int* out) {
      // Six characters at most, sign included, keep the value far below the limit of int, so the
      // multiplication below cannot overflow.
      if (v.empty() || v.size() > 6) return false;
      int sign = 1;
      std::size_t k = 0;
      if (v[0] == '+' || v[0] == '-') {
        sign = v[0] == '-' ? -1 : 1;
        k = 1;
      }
      if (k >= v.size()) return false;
      int value = 0;
      for (; k < v.size(); ++k) {
        if (v[k] < '0' || v[k] > '9') return false;
        value = value * 10 + (v[k] - '0');
      }
      *out = sign * value;
      return true;
    };
    // Without an 'n' the text is a plain position: "3" gives a = 0 and b = 3. An empty argument
    // fails in integer().
    if (n == std::string::npos) {
      p.a = 0;
      return integer(t, &p.b);
    }
    // The step is what stands before the 'n', where a missing number means 1. "2n+1" gives a = 2
    // and b = 1, and "-n+3" gives a = -1 and b = 3.
    const std::string_view a(t.data(), n);
    if (a.empty() || a == "+") {
      p.a = 1;
    } else if (a == "-") {
      p.a = -1;
    } else if (!integer(a, &p.a)) {
      return false;
    }
    const std::string_view b = std::string_view(t).substr(n + 1);
    p.b = 0;
    return b.empty() || integer(b, &p.b);
  }

  std::string_view s_;
  Selector& out_;
  std::size_t pos_ = 0;
};

struct Rule {
  std::vector<Selector> selectors;
  std::vector<CssDeclaration> declarations;
  // Position in the reading order across all style blocks, so a rule in a later block counts as
  // later.
  std::int32_t order = 0;
};

// Shortens a selector list for a warning; dropping the whitespace puts a list spread over several
// lines on one line.
std::string non_space_prefix(std::string_view text, std::size_t limit) {
  std::string out;
  for (char c : text) {
    if (is_space(c)) continue;
    out.push_back(c);
    if (out.size() > limit) break;
  }
  return out;
}

// "marker" stands for its three longhands.
std::vector<CssDeclaration> expand_shorthands(std::vector<CssDeclaration> decls) {
  // Runs before the cascade so that "marker" and "marker-start" compete under one name. In
  // "marker-start:a; marker:b" both end up as marker-start, and the later b wins.
  std::vector<CssDeclaration> out;
  out.reserve(decls.size());
  for (CssDeclaration& d : decls) {
    if (d.name == "marker") {
      for (const char* longhand : {"marker-start", "marker-mid", "marker-end"}) out.push_back({longhand, d.value, d.important});
    } else {
      out.push_back(std::move(d));
    }
  }
  return out;
}

// The text with its "/* */" comments removed (an unclosed one runs to the end).
std::string without_comments(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t open = text.find("/*", i);
    if (open == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, open - i));
    const std::size_t close = text.find("*/", open + 2);
    if (close == std::string_view::npos) break;
    i = close + 2;
  }
  return out;
}

// The end of a block that starts after `open`, counting nested braces; the
// offset past its '}' (the end of the text when unclosed).
std::size_t block_end(std::string_view sheet, std::size_t open) {
  // Starts at 1 because `open` is the offset of the opening brace itself. For "@media x{a{b:c}}"
  // the first '}' brings the depth from 2 to 1 and the second one ends the block.
  int depth = 1;
  for (std::size_t i = open + 1; i < sheet.size(); ++i) {
    if (sheet[i] == '{') ++depth;
    if (sheet[i] == '}' && --depth == 0) return i + 1;
  }
  return sheet.size();
}

// Appends to `rules` and continues `order`, both shared by all sheets of the document. At-rules
// and selectors that cannot be read are reported in `result`, and reading goes on after them.
void read_sheet(std::string_view sheet, std::vector<Rule>& rules, std::int32_t& order, FlattenCssResult& result) {
  std::size_t i = 0;
  while (i < sheet.size()) {
    if (sheet.substr(i, 2) == "/*") {
      const std::size_t close = sheet.find("*/", i + 2);
      if (close == std::string_view::npos) return;
      i = close + 2;
      continue;
    }
    // A '}' can be left over here because a rule's body ends at the first '}': "a{b{c:d}}" leaves
    // the second one behind.
    if (is_space(sheet[i]) || sheet[i] == '}' || sheet[i] == ';') {
      ++i;
      continue;
    }
    // These HTML comment marks are allowed between rules in CSS and have no meaning there; only
    // the marks are skipped, not what lies between them.
    if (sheet.substr(i, 4) == "<!--" || sheet.substr(i, 3) == "-->") {
      i += sheet[i] == '<' ? 4 : 3;
      continue;
    }
    if (sheet[i] == '@') {
      // A statement ends at its ';', a block at-rule after its nested block.
      const std::size_t semi = sheet.find(';', i);
      const std::size_t open = sheet.find('{', i);
      // npos is the largest size_t, so min picks whichever mark exists, or npos when neither does.
      // The warning then quotes at most 24 characters.
      const std::size_t prelude_end = std::min(semi, open);
      result.warnings.push_back("unsupported at-rule skipped: " +
                                std::string(sheet.substr(i, std::min<std::size_t>(24, prelude_end - i))));
      ++result.skipped;
      if (prelude_end == std::string_view::npos) return;
      i = prelude_end == semi ? semi + 1 : block_end(sheet, open);
      continue;
    }
    const std::size_t open = sheet.find('{', i);
    if (open == std::string_view::npos) return;
    const std::string prelude_text = without_comments(sheet.substr(i, open - i));
    const std::string_view prelude = prelude_text;
    const std::size_t close = sheet.find('}', open + 1);
    const std::string body =
        without_comments(sheet.substr(open + 1, (close == std::string_view::npos ? sheet.size() : close) - open - 1));
    i = close == std::string_view::npos ? sheet.size() : close + 1;

    Rule rule;
    // The number is used up even when the rule is dropped below; only the relative order matters,
    // so gaps do no harm.
    rule.order = order++;
    rule.declarations = expand_shorthands(parse_declarations(body));
    bool unsupported = false;
    std::size_t start = 0;
    // The <= lets the piece after a trailing comma be seen. For "a," of size 2 the second piece
    // starts at 2, is empty and is skipped; start then becomes 3 and the loop ends.
    while (start <= prelude.size()) {
      std::size_t comma = prelude.find(',', start);
      if (comma == std::string_view::npos) comma = prelude.size();
      const std::string_view piece = prelude.substr(start, comma - start);
      start = comma + 1;
      if (std::all_of(piece.begin(), piece.end(), is_space)) continue;
      Selector selector;
      if (SelectorReader(piece, selector).read()) {
        rule.selectors.push_back(std::move(selector));
      } else {
        // One unreadable selector does not take the rule down: the others in the list still apply.
        // Such a rule counts in both rules_usable and skipped.
        unsupported = true;
      }
    }
    ++result.rules_read;
    // Has to come before the push at the end, which moves the rule away.
    if (!rule.selectors.empty()) ++result.rules_usable;
    if (unsupported) {
      ++result.skipped;
      result.warnings.push_back("unsupported selector left unapplied: " + non_space_prefix(prelude, 40));
    }
    if (!rule.selectors.empty() && !rule.declarations.empty()) rules.push_back(std::move(rule));
  }
}

// ---- step 4: matching and the cascade ----

struct TagView {
  const std::vector<StartTag>& tags;
  // Per tag: id and class words.
  std::vector<std::string> ids;
  std::vector<std::vector<std::string_view>> classes;  // view the scanned text
};

const ScannedAttribute* find_attribute(const StartTag& tag, std::string_view name) {
  // Returns the first attribute of that name when a tag repeats it.
  for (const ScannedAttribute& a : tag.attrs) {
    if (a.name == name) return &a;
  }
  return nullptr;
}

bool attribute_matches(const StartTag& tag, const AttrCondition& cond) {
  const ScannedAttribute* a = find_attribute(tag, cond.name);
  if (a == nullptr) return false;
  const std::string_view v = a->value;
  const std::string_view w = cond.value;
  switch (cond.op) {
    // Mere presence, whatever the value.
    case 0: return true;
    case '=': return v == w;
    case '~': {
      std::size_t i = 0;
      while (i < v.size()) {
        while (i < v.size() && is_space(v[i])) ++i;
        std::size_t e = i;
        while (e < v.size() && !is_space(v[e])) ++e;
        if (e > i && v.substr(i, e - i) == w) return true;
        i = e;
      }
      return false;
    }
    // With w = "en" this accepts "en" and "en-US" but not "eng", since the character after the
    // prefix must be '-'.
    case '|': return v == w || (v.size() > w.size() && v.substr(0, w.size()) == w && v[w.size()] == '-');
    // Every string starts with, ends with and contains the empty string, so an empty value is
    // ruled out in these three cases, as CSS asks.
    case '^': return !w.empty() && v.substr(0, w.size()) == w;
    case '$': return !w.empty() && v.size() >= w.size() && v.substr(v.size() - w.size()) == w;
    case '*': return !w.empty() && v.find(w) != std::string_view::npos;
    default: return false;
  }
}

// Declared ahead because a negation in pseudo_matches calls back into it.
bool compound_matches(const TagView& view, int index, const Compound& c);

bool pseudo_matches(const TagView& view, int index, const Pseudo& p) {
  const StartTag& tag = view.tags[static_cast<std::size_t>(index)];
  // The 1-based place among the siblings, counted from the front or from the back, of all elements
  // or of those with the same local name. It walks the sibling links on every call, so its cost
  // grows with the number of siblings.
  auto position = [&](bool same_type, bool forward) {
    int n = 1;
    for (int k = forward ? tag.prev_sibling : tag.next_sibling; k >= 0;
         k = forward ? view.tags[static_cast<std::size_t>(k)].prev_sibling
                     : view.tags[static_cast<std::size_t>(k)].next_sibling) {
      if (!same_type || view.tags[static_cast<std::size_t>(k)].local == tag.local) ++n;
    }
    return n;
  };
  switch (p.kind) {
    case Pseudo::first_child: return tag.prev_sibling < 0;
    case Pseudo::last_child: return tag.next_sibling < 0;
    case Pseudo::only_child: return tag.prev_sibling < 0 && tag.next_sibling < 0;
    case Pseudo::first_of_type: return position(true, true) == 1;
    case Pseudo::last_of_type: return position(true, false) == 1;
    case Pseudo::root: return tag.parent < 0;
    case Pseudo::never: return false;
    case Pseudo::nth_child: {
      const int n = position(false, true);
      if (p.a == 0) return n == p.b;
      const int diff = n - p.b;
      // Tests whether n = a·k + b for some k of 0 or more. For "2n+1" and n = 3 the difference is
      // 2 and k = 1, a match. For "-n+3", n = 2 gives k = 1 and matches, while n = 4 gives k = -1
      // and does not. A step of 0 was handled above, so there is no division by zero.
      return diff % p.a == 0 && diff / p.a >= 0;
    }
    // front() exists because the parser accepts only negations with exactly one compound.
    case Pseudo::negation: return !compound_matches(view, index, p.inner->front());
  }
  return false;
}

bool compound_matches(const TagView& view, int index, const Compound& c) {
  const StartTag& tag = view.tags[static_cast<std::size_t>(index)];
  if (!c.type.empty() && c.type != "*" && c.type != tag.local) return false;
  if (!c.id.empty() && c.id != view.ids[static_cast<std::size_t>(index)]) return false;
  const std::vector<std::string_view>& classes = view.classes[static_cast<std::size_t>(index)];
  for (const std::string& cls : c.classes) {
    if (std::find(classes.begin(), classes.end(), cls) == classes.end()) return false;
  }
  for (const AttrCondition& cond : c.attrs) {
    if (!attribute_matches(tag, cond)) return false;
  }
  for (const Pseudo& p : c.pseudos) {
    if (!pseudo_matches(view, index, p)) return false;
  }
  return true;
}

// Whether compounds [0, last] match with compound `last` on the tag.
bool selector_matches(const TagView& view, int index, const std::vector<Compound>& compounds, std::size_t last) {
  // Works from right to left: the last compound must fit the tag itself, and the combinator then
  // says where the previous compound is looked for.
  if (!compound_matches(view, index, compounds[last])) return false;
  if (last == 0) return true;
  const StartTag& tag = view.tags[static_cast<std::size_t>(index)];
  switch (compounds[last].combinator) {
    case '>': return tag.parent >= 0 && selector_matches(view, tag.parent, compounds, last - 1);
    case '+': return tag.prev_sibling >= 0 && selector_matches(view, tag.prev_sibling, compounds, last - 1);
    case '~':
      // Each earlier sibling is tried, and the ancestors likewise below, because the nearest one
      // that fits may fail further left. For "a > b c" a nearer b may not be a child of a while an
      // outer one is.
      for (int k = tag.prev_sibling; k >= 0; k = view.tags[static_cast<std::size_t>(k)].prev_sibling) {
        if (selector_matches(view, k, compounds, last - 1)) return true;
      }
      return false;
    default:
      for (int k = tag.parent; k >= 0; k = view.tags[static_cast<std::size_t>(k)].parent) {
        if (selector_matches(view, k, compounds, last - 1)) return true;
      }
      return false;
  }
}

struct Winner {
  std::string value;
  bool important = false;
  std::int32_t specificity = 0;
  std::int32_t order = 0;
};

// Importance decides first, then specificity, then order. On equal order the challenger wins,
// because both come from the same rule and the later declaration has to prevail.
bool beats(const Winner& challenger, const Winner& holder) {
  if (challenger.important != holder.important) return challenger.important;
  if (challenger.specificity != holder.specificity) return challenger.specificity > holder.specificity;
  return challenger.order >= holder.order;
}

std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_space(text[i])) ++i;
    std::size_t e = i;
    while (e < text.size() && !is_space(text[e])) ++e;
    if (e > i) out.push_back(text.substr(i, e - i));
    i = e;
  }
  return out;
}

void cascade(std::string_view text, const std::vector<StartTag>& tags, const std::vector<Rule>& rules,
             std::vector<TextEdit>& edits, FlattenCssResult& result) {
  // Ids and class words are split out once per tag here, so that matching every rule against every
  // tag does not parse the class attribute again.
  TagView view{tags, {}, {}};
  view.ids.resize(tags.size());
  view.classes.resize(tags.size());
  for (std::size_t t = 0; t < tags.size(); ++t) {
    for (const ScannedAttribute& a : tags[t].attrs) {
      if (a.name == "id") view.ids[t] = std::string(a.value);
      if (a.name == "class") {
        for (std::string_view w : words(a.value)) view.classes[t].push_back(w);
      }
    }
  }
  for (std::size_t t = 0; t < tags.size(); ++t) {
    const StartTag& tag = tags[t];
    // Only self-closing style elements can get here, and they are nothing to paint.
    if (tag.local == "style") continue;
    if (rules.empty() && view.ids[t].empty() && view.classes[t].empty()) continue;
    std::unordered_map<std::string, Winner> winners;
    for (const Rule& rule : rules) {
      // -1 means no match so far, which lets a selector of weight 0 such as "*" count. A rule
      // takes the weight of its heaviest matching selector, and lighter ones are skipped before
      // the costlier match is tried.
      std::int32_t specificity = -1;
      for (const Selector& s : rule.selectors) {
        if (s.specificity > specificity &&
            selector_matches(view, static_cast<int>(t), s.compounds, s.compounds.size() - 1)) {
          specificity = s.specificity;
        }
      }
      if (specificity < 0) continue;
      for (const CssDeclaration& d : rule.declarations) {
        Winner w{d.value, d.important, specificity, rule.order};
        auto it = winners.find(d.name);
        if (it == winners.end()) {
          winners.emplace(d.name, std::move(w));
        } else if (beats(w, it->second)) {
          it->second = std::move(w);
        }
      }
    }
    // An element with a class goes on even when no rule matched, because its class attribute still
    // has to be removed.
    if (winners.empty() && find_attribute(tag, "class") == nullptr) continue;
    // The inline style: its names, and which of them are important.
    std::unordered_map<std::string, bool> inline_props;
    const ScannedAttribute* style = nullptr;
    const ScannedAttribute* class_attr = nullptr;
    for (const ScannedAttribute& a : tag.attrs) {
      if (a.name == "class") class_attr = &a;
      if (a.name != "style") continue;
      style = &a;
      for (CssDeclaration& d : expand_shorthands(parse_declarations(a.value))) {
        // operator[] adds the name with false, so a plain declaration is recorded too. Once a
        // property has been important, later plain declarations do not undo that.
        bool& important = inline_props[d.name];
        important = important || d.important;
      }
    }
    int applied = 0;
    std::string appended_style;
    std::string new_style;
    for (const auto& [name, winner] : winners) {
      auto inl = inline_props.find(name);
      // Inline style outranks the sheets, so a property set there gets no attribute, whether or
      // not something is appended.
      if (inl != inline_props.end()) {
        // An important sheet value beats a plain inline one: a later
        // declaration in the style attribute carries it.
        if (winner.important && !inl->second && style != nullptr && style->quoted) {
          // With style="fill:red" and a sheet's "fill:blue !important" the attribute becomes
          // style="fill:red;fill:blue !important".
          appended_style += ";" + name + ":" + svgscene::xml_attribute_escape(winner.value) + " !important";
          ++applied;
        }
        continue;
      }
      const std::string escaped = svgscene::xml_attribute_escape(winner.value);
      if (style_only_property(name)) {
        // Collected over all winners and written as a single new style attribute after the loop,
        // since a tag may not carry two.
        if (style == nullptr) {
          new_style += (new_style.empty() ? "" : ";") + name + ":" + escaped;
          ++applied;
        } else if (style->quoted) {
          appended_style += ";" + name + ":" + escaped;
          ++applied;
        }
        continue;
      }
      // A sheet rule outranks a presentation attribute, so the old value is replaced. The raw
      // attribute text is compared with the escaped value, and an equal one causes no edit and is
      // not counted.
      if (const ScannedAttribute* existing = find_attribute(tag, name)) {
        const ScannedAttribute& a = *existing;
        if (a.quoted && a.value != escaped) {
          edits.push_back({a.value_begin, a.value_end, escaped});
          ++applied;
        }
      } else {
        edits.push_back({tag.insert_offset, tag.insert_offset, " " + name + "=\"" + escaped + "\""});
        ++applied;
      }
    }
    // A non-empty appended_style implies that `style` is set, as both places that fill it check
    // for that. Inserting at value_end lands just before the closing quote.
    if (!appended_style.empty()) edits.push_back({style->value_end, style->value_end, appended_style});
    if (!new_style.empty()) edits.push_back({tag.insert_offset, tag.insert_offset, " style=\"" + new_style + "\""});
    result.values_applied += applied;
    // Counts only elements that received a value; losing the class attribute alone does not count.
    if (applied > 0) ++result.elements_changed;
    if (class_attr != nullptr) {
      // One whitespace character before the attribute goes with it, so '<g class="a" id="b">'
      // becomes '<g id="b">' without a double space.
      const std::size_t from =
          class_attr->name_offset > 0 && is_space(text[class_attr->name_offset - 1]) ? class_attr->name_offset - 1
                                                                                       : class_attr->name_offset;
      edits.push_back({from, class_attr->end_offset, ""});
      ++result.classes_removed;
    }
  }
}

}  // namespace

// Used for rule bodies and for inline style alike, so both sides of the cascade know the same set
// of properties. "marker" comes back unexpanded, and the callers expand it.
std::vector<CssDeclaration> parse_declarations(std::string_view body) {
  std::vector<CssDeclaration> out;
  const std::unordered_set<std::string_view>& known = presentation_properties();
  for (svgscene::StyleDeclaration& d : svgscene::parse_style_declarations(body)) {
    if (d.value.empty() || !known.count(d.name)) continue;
    CssDeclaration decl{std::move(d.name), std::move(d.value), false};
    decl.important = svgscene::strip_important(decl.value);
    // Checked again because a value consisting of nothing but the important mark is empty once
    // that is stripped.
    if (decl.value.empty()) continue;
    out.push_back(std::move(decl));
  }
  return out;
}

// Appends the attributes found in [from, to), with every offset relative to the whole text so that
// edits can use them directly. Malformed input is read leniently and nothing is reported.
void scan_attributes(std::string_view text, std::size_t from, std::size_t to, std::vector<ScannedAttribute>* out) {
  to = std::min(to, text.size());
  std::size_t i = from;
  while (i < to) {
    while (i < to && (is_space(text[i]) || text[i] == '/')) ++i;
    if (i >= to) break;
    const std::size_t name_begin = i;
    while (i < to && !is_space(text[i]) && text[i] != '/' && text[i] != '=' && text[i] != '>') ++i;
    // The character is a stray '=' or '>', which no name can start with. Stepping over it
    // guarantees progress; without this the loop would never end.
    if (i == name_begin) {
      ++i;
      continue;
    }
    ScannedAttribute a;
    a.name = text.substr(name_begin, i - name_begin);
    a.name_offset = name_begin;
    a.end_offset = i;
    std::size_t k = i;
    while (k < to && is_space(text[k])) ++k;
    if (k < to && text[k] == '=') {
      ++k;
      while (k < to && is_space(text[k])) ++k;
      if (k < to && (text[k] == '"' || text[k] == '\'')) {
        const char q = text[k];
        std::size_t close = text.find(q, k + 1);
        // An unclosed quote, or one that closes only beyond the range, makes the value run to
        // `to`.
        if (close == std::string_view::npos || close >= to) close = to;
        a.quoted = true;
        a.quote = q;
        a.value_begin = k + 1;
        a.value_end = close;
        // Past the closing quote, so removing [name_offset, end_offset) takes the whole attribute;
        // the min covers a quote that never closed.
        a.end_offset = std::min(close + 1, to);
      } else {
        std::size_t e = k;
        while (e < to && !is_space(text[e]) && text[e] != '>') ++e;
        a.value_begin = k;
        a.value_end = e;
        a.end_offset = e;
      }
      a.value = text.substr(a.value_begin, a.value_end - a.value_begin);
      i = a.end_offset;
    } else {
      // An attribute without '=' has an empty value placed right after its name, and `quoted` is
      // left unset.
      a.value_begin = a.value_end = i;
    }
    out->push_back(std::move(a));
  }
}

std::string apply_text_edits(std::string_view text, std::vector<TextEdit> edits) {
  // One pass from the start: the result is the same as applying the edits
  // from the last to the first, without moving the text once per edit.
  std::stable_sort(edits.begin(), edits.end(), [](const TextEdit& a, const TextEdit& b) { return a.start < b.start; });
  std::string out;
  // Summing the replacements gives an upper bound for the result's size, so appending never has to
  // reallocate.
  std::size_t added = 0;
  for (const TextEdit& e : edits) added += e.replacement.size();
  out.reserve(text.size() + added);
  std::size_t pos = 0;
  for (const TextEdit& e : edits) {
    // An edit that is reversed, out of range or overlapping an applied one is dropped. With
    // "abcdef", {1,3,"X"} and {2,4,"Y"}, the second starts before pos = 3 and the result is
    // "aXdef". Several insertions at one offset all pass, and the stable sort keeps them in the
    // order they were queued.
    if (e.end < e.start || e.end > text.size() || e.start < pos) continue;
    out.append(text.substr(pos, e.start - pos));
    out.append(e.replacement);
    pos = e.end;
  }
  out.append(text.substr(pos));
  return out;
}

FlattenCssResult flatten_css(const std::string& text) {
  FlattenCssResult result;
  // All later offsets refer to this converted text and not to the caller's, so the edits must be
  // applied to it.
  std::string working = expand_doctype(as_utf8(text, result), result);
  std::vector<StartTag> tags;
  std::vector<StyleBlock> blocks;
  scan_tags(working, tags, blocks);
  // Without a style block there is nothing to flatten: class attributes stay, and only the
  // preparation above shows in the result.
  if (blocks.empty()) {
    result.text = std::move(working);
    return result;
  }
  std::vector<Rule> rules;
  // Declared outside the loop so that numbering runs on from one block to the next.
  std::int32_t order = 0;
  for (const StyleBlock& block : blocks) {
    if (block.unclosed) result.warnings.push_back("a <style> element without its end tag was left unapplied");
    read_sheet(block.sheet, rules, order, result);
  }
  std::vector<TextEdit> edits;
  // Every block is deleted, including those that gave no rules. Their contents were never scanned
  // for tags, so these ranges cannot overlap the edits that cascade adds.
  for (const StyleBlock& block : blocks) edits.push_back({block.start, block.end, ""});
  cascade(working, tags, rules, edits, result);
  result.text = apply_text_edits(working, std::move(edits));
  result.changed = true;
  return result;
}

}  // namespace svgexport
