/*
 * Splits script text into coloured tokens and toggles line comments on a block. scan_javascript()
 * walks a range once, left to right, and yields tokens in ascending order without overlap; text
 * between them gets none. A construct still open at the end of the range is reported in the
 * result, and the caller passes it into the scan of the following range. toggle_line_comments()
 * and WexoJSTextGate work on their own and share no state with the scanner.
 */
#include "Brenlow/models/scripts/WexoJSHighlighter.h"

#include <algorithm>
#include <unordered_set>

namespace brenlow {

namespace {

bool ident_start(char16_t c) {
  // Any unit above 0x7F counts as a letter, including both halves of a surrogate pair, so a word
  // with accented letters stays in one piece.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '$' || c == '_' || c > 0x7F;
}
bool ident_part(char16_t c) { return ident_start(c) || (c >= '0' && c <= '9'); }
bool digit(char16_t c) { return c >= '0' && c <= '9'; }
bool number_part(char16_t c) {
  // Deliberately loose, as it serves colouring and not parsing: `0xFF` is one token through the x
  // and the hex letters, and `1e5` is one because e lies between a and f.
  return digit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f') || c == 'X' || c == 'x' || c == '.';
}

// Where a block comment opened before `i` ends (after "*/"), or `end`.
std::size_t block_comment_end(const std::u16string& t, std::size_t from, std::size_t end, bool* closed) {
  // Written as k + 1 < end because end - 1 would wrap around for an end of 0.
  for (std::size_t k = from; k + 1 < end; ++k) {
    if (t[k] == '*' && t[k + 1] == '/') {
      *closed = true;
      return k + 2;
    }
  }
  *closed = false;
  return end;
}

// Returns the position after the closing backtick, or `end` with *closed false. A `${...}` part is
// not looked into, so the whole literal becomes one token.
std::size_t template_end(const std::u16string& t, std::size_t from, std::size_t end, bool* closed) {
  for (std::size_t k = from; k < end; ++k) {
    if (t[k] == '\\') {
      // Skips the escaped unit as well, so that an escaped backtick does not close the literal.
      ++k;
      continue;
    }
    if (t[k] == '`') {
      *closed = true;
      return k + 1;
    }
  }
  *closed = false;
  return end;
}

}  // namespace

bool is_javascript_keyword(std::u16string_view word) {
  static const std::unordered_set<std::u16string_view> words = {
      u"var",   u"let",     u"const",    u"function", u"return",     u"if",     u"else",   u"for",  u"while",
      u"do",    u"break",   u"continue", u"switch",   u"case",       u"default", u"new",   u"delete", u"typeof",
      u"instanceof", u"in", u"of",       u"this",     u"null",       u"undefined", u"true", u"false", u"try",
      u"catch", u"finally", u"throw",    u"void",     u"with",       u"class",  u"extends", u"super", u"import",
      u"export", u"yield",  u"async",    u"await",    u"static",     u"get",    u"set"};
  return words.count(word) > 0;
}

WexoJSScan scan_javascript(const std::u16string& t, std::size_t a, std::size_t b, WexoJSOpen open) {
  WexoJSScan out;
  // An end beyond the text is cut back to its length; every later bound check relies on b.
  b = std::min(b, t.size());
  std::size_t i = a;
  auto add = [&](std::size_t s, std::size_t e, WexoJSTokenClass k) {
    // Empty spans are dropped, as when a carried-over literal meets an empty range.
    if (e > s) out.tokens.push_back({s, e - s, k});
  };
  // Text left open by the previous range is finished first. If it does not close here either, the
  // whole range is one token and the same state is handed on.
  if (open == WexoJSOpen::blockComment) {
    bool closed = false;
    const std::size_t e = block_comment_end(t, i, b, &closed);
    add(i, e, WexoJSTokenClass::comment);
    if (!closed) {
      out.open = WexoJSOpen::blockComment;
      return out;
    }
    i = e;
  } else if (open == WexoJSOpen::templateLiteral) {
    bool closed = false;
    const std::size_t e = template_end(t, i, b, &closed);
    add(i, e, WexoJSTokenClass::templateLiteral);
    if (!closed) {
      out.open = WexoJSOpen::templateLiteral;
      return out;
    }
    i = e;
  }
  while (i < b) {
    const char16_t c = t[i];
    if (c == '"' || c == '\'') {
      std::size_t k = i + 1;
      while (k < b && t[k] != c && t[k] != '\n') k += t[k] == '\\' ? 2 : 1;
      const std::size_t e = std::min(b, k < b && t[k] == c ? k + 1 : k);
      add(i, e, WexoJSTokenClass::string);
      i = e;
    } else if (c == '`') {
      bool closed = false;
      const std::size_t e = template_end(t, i + 1, b, &closed);
      add(i, e, WexoJSTokenClass::templateLiteral);
      if (!closed) {
        out.open = WexoJSOpen::templateLiteral;
        return out;
      }
      i = e;
    } else if (c == '#') {
      // Looks back past the start of the range if need be, because a scan may begin in the middle
      // of a line. `  #target` qualifies, `a #target` does not.
      std::size_t back = i;
      while (back > 0 && (t[back - 1] == ' ' || t[back - 1] == '\t')) --back;
      if ((back == 0 || t[back - 1] == '\n') && i + 1 < b && ident_part(t[i + 1])) {
        std::size_t e = i + 1;
        while (e < b && ident_part(t[e])) ++e;
        add(i, e, WexoJSTokenClass::directive);
        i = e;
      } else {
        ++i;
      }
    } else if (ident_start(c)) {
      // The whole word is consumed before the lookup, so `format` does not colour its `for`, and
      // the 1 in `x1` is not taken for a number.
      std::size_t e = i + 1;
      while (e < b && ident_part(t[e])) ++e;
      if (is_javascript_keyword(std::u16string_view(t).substr(i, e - i))) add(i, e, WexoJSTokenClass::keyword);
      i = e;
    } else if (digit(c) || (c == '.' && i + 1 < b && digit(t[i + 1]))) {
      std::size_t e = i + 1;
      while (e < b && number_part(t[e])) ++e;
      add(i, e, WexoJSTokenClass::number);
      i = e;
    } else if (c == '/' && i + 1 < b && t[i + 1] == '/') {
      std::size_t e = i;
      while (e < b && t[e] != '\n') ++e;
      add(i, e, WexoJSTokenClass::comment);
      i = e;
    } else if (c == '/' && i + 1 < b && t[i + 1] == '*') {
      bool closed = false;
      const std::size_t e = block_comment_end(t, i + 2, b, &closed);
      add(i, e, WexoJSTokenClass::comment);
      if (!closed) {
        out.open = WexoJSOpen::blockComment;
        return out;
      }
      i = e;
    } else {
      ++i;
    }
  }
  return out;
}

std::u16string toggle_line_comments(const std::u16string& block) {
  struct Line {
    std::u16string indent, body, end;
  };
  std::vector<Line> lines;
  std::size_t i = 0;
  // The body runs at least once, so an empty block yields one blank line. A final line break adds
  // no extra line, and each line keeps its own ending.
  do {
    std::size_t e = block.find_first_of(u"\r\n", i);
    Line line;
    std::u16string text = block.substr(i, e == std::u16string::npos ? std::u16string::npos : e - i);
    if (e == std::u16string::npos) {
      i = block.size();
    } else if (block[e] == '\r' && e + 1 < block.size() && block[e + 1] == '\n') {
      line.end = u"\r\n";
      i = e + 2;
    } else {
      line.end = block.substr(e, 1);
      i = e + 1;
    }
    std::size_t k = 0;
    while (k < text.size() && (text[k] == ' ' || text[k] == '\t')) ++k;
    line.indent = text.substr(0, k);
    line.body = text.substr(k);
    lines.push_back(std::move(line));
  } while (i < block.size());
  auto blank = [](const Line& l) { return l.body.empty(); };
  if (std::all_of(lines.begin(), lines.end(), blank)) return block;
  // One uncommented line is enough to choose commenting. Lines already commented then gain a
  // second `//`, which the next toggle takes off again.
  const bool uncomment = std::all_of(lines.begin(), lines.end(), [&](const Line& l) {
    return blank(l) || l.body.compare(0, 2, u"//") == 0;
  });
  std::size_t m = SIZE_MAX;
  for (const Line& l : lines) {
    if (!blank(l)) m = std::min(m, l.indent.size());
  }
  std::u16string out;
  for (const Line& l : lines) {
    if (blank(l)) {
      out += l.indent + l.body + l.end;
    } else if (uncomment) {
      std::u16string body = l.body.substr(2);
      // Removes just the one space that commenting inserts; further spaces belong to the code's
      // indentation.
      if (!body.empty() && body[0] == ' ') body.erase(0, 1);
      out += l.indent + body + l.end;
    } else {
      const std::size_t keep = std::min(m, l.indent.size());
      // The marker goes in at the common indentation m and the rest follows it. With indents of 2
      // and 4, m is 2, and the deeper line `    b` becomes `  //   b`; uncommenting restores it
      // exactly.
      out += l.indent.substr(0, keep) + u"// " + l.indent.substr(keep) + l.body + l.end;
    }
  }
  return out;
}

bool WexoJSTextGate::apply(std::int64_t pushed_version, const std::u16string& pushed, const std::u16string& current) {
  if (pushed_version == version) return false;
  // Recorded even when the texts are equal, so a repeated push of this version cannot replace what
  // the user types afterwards. The initial INT64_MIN lets a first version of 0 through.
  version = pushed_version;
  return pushed != current;
}

}  // namespace brenlow
