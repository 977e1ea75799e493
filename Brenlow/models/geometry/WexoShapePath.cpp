// Shape-library path data: tokens, subpaths and the frame test.

#include "Brenlow/models/geometry/WexoShapePath.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <regex>

#include "platform/numbers.h"

namespace brenlow {

namespace {

// The text's user-perceived characters, each as its UTF-8 bytes.
std::vector<std::string> characters(std::string_view data) {
  // Splitting by grapheme keeps a letter and its combining accent together, so an accented "M" is
  // not taken for a command.
  std::vector<std::string> out;
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(data.data(), data.size()));
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  // Without a break iterator the list is empty, and tokenize then returns no tokens.
  if (U_FAILURE(status) || !it) return out;
  it->setText(text);
  for (int32_t start = it->first(), end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next()) {
    std::string bytes;
    text.tempSubStringBetween(start, end).toUTF8String(bytes);
    out.push_back(std::move(bytes));
  }
  return out;
}

bool is_command(const std::string& c) {
  return c.size() == 1 && std::string_view("MmLlHhVvCcSsQqTtAaZz").find(c[0]) != std::string_view::npos;
}

// A character whose first code point has a numeric type.
bool is_numeric(const std::string& c) {
  // Only the first code point decides, and numeric characters beyond ASCII digits, such as "½",
  // count too. Ill-formed UTF-8 gives a negative code point and is refused.
  if (c.empty()) return false;
  UChar32 first = 0;
  int32_t i = 0;
  U8_NEXT(c.data(), i, static_cast<int32_t>(c.size()), first);
  return first >= 0 && u_getIntPropertyValue(first, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool is_one_of(const std::string& c, std::string_view set) {
  return c.size() == 1 && set.find(c[0]) != std::string_view::npos;
}

// How many numbers one segment of the command takes; Z takes none.
int arity(char command) {
  switch (std::toupper(static_cast<unsigned char>(command))) {
    case 'M': case 'L': case 'T': return 2;
    case 'H': case 'V': return 1;
    case 'C': return 6;
    case 'S': case 'Q': return 4;
    case 'A': return 7;
    default: return 0;
  }
}

bool contains(const WexoRect& outer, const WexoRect& inner) {
  // Shared edges count as inside.
  return inner.minX() >= outer.minX() && inner.minY() >= outer.minY() && inner.maxX() <= outer.maxX() &&
         inner.maxY() <= outer.maxY();
}

}  // namespace

std::vector<WexoShapePath::Token> WexoShapePath::tokenize(std::string_view data) {
  const std::vector<std::string> chars = characters(data);
  std::vector<Token> out;
  std::size_t i = 0;
  while (i < chars.size()) {
    const std::string& c = chars[i];
    if (is_command(c)) {
      out.push_back(Token::cmd(c[0]));
      ++i;
      continue;
    }
    // Spaces, commas and unknown characters only separate tokens. An "e" cannot start a number,
    // though it may continue one.
    if (!is_one_of(c, "-+.") && !is_numeric(c)) {
      ++i;
      continue;
    }
    std::string run = c;
    std::size_t j = i + 1;
    while (j < chars.size()) {
      const std::string& n = chars[j];
      if (is_numeric(n) || is_one_of(n, ".")) {
        run += n;
        ++j;
      } else if (is_one_of(n, "eE")) {
        // An exponent takes a directly following sign with it, so "1e-5" stays one number.
        run += n;
        ++j;
        if (j < chars.size() && is_one_of(chars[j], "-+")) run += chars[j++];
      } else if (is_one_of(n, "-+") && is_one_of(chars[j - 1], "eE")) {
        run += n;
        ++j;
      } else {
        // Any other sign ends the run: "10-5" gives 10 and then -5 without a separator.
        break;
      }
    }
    double value = 0;
    // An unreadable run still yields a token, so the numbers after it keep their positions among
    // the command's arguments.
    if (!platform::parse_double(run, &value)) value = 0;
    out.push_back(Token::num(value));
    i = j;
  }
  return out;
}

std::vector<WexoShapePath::Subpath> WexoShapePath::subpaths(std::string_view data) {
  std::vector<std::size_t> bounds;
  for (std::size_t i = 0; i < data.size(); ++i) {
    // Searching bytes is enough here, because an ASCII letter never occurs inside a multi-byte
    // UTF-8 character. Anything before the first move belongs to no subpath.
    if (data[i] == 'M' || data[i] == 'm') bounds.push_back(i);
  }
  std::vector<Subpath> out;
  if (bounds.empty()) return out;
  // The end of the data closes the last subpath.
  bounds.push_back(data.size());
  // Declared outside the loop because a relative move starts from where the previous subpath
  // ended: in "M10 10 L20 10 m5 5" the second one starts at 25,15.
  Point current;
  for (std::size_t b = 0; b + 1 < bounds.size(); ++b) {
    Subpath sub;
    sub.text = std::string(data.substr(bounds[b], bounds[b + 1] - bounds[b]));
    sub.start = current;
    const std::vector<Token> tokens = tokenize(sub.text);
    std::vector<Point> points;
    char command = 'M';
    bool moved = false;
    std::size_t pos = 0;
    while (pos < tokens.size()) {
      if (tokens[pos].kind == Token::Kind::cmd) {
        command = tokens[pos].command;
        ++pos;
      } else if (command == 'Z' || command == 'z') {
        // Numbers after a close end the subpath. Z takes no arguments, so without this break pos
        // would never advance and the loop would not end.
        break;
      }
      const int n = arity(command);
      // A segment with too few numbers stops the reading, but the points collected so far still
      // count.
      if (tokens.size() - pos < static_cast<std::size_t>(n)) break;
      bool complete = true;
      for (int k = 0; k < n; ++k) complete = complete && tokens[pos + k].kind == Token::Kind::num;
      if (!complete) break;
      // Arguments are numbered from 1, so a(5), a(6) is the end point of a C segment.
      auto a = [&](int k) { return tokens[pos + k - 1].number; };
      const bool relative = std::islower(static_cast<unsigned char>(command)) != 0;
      auto to = [&](double x, double y) {
        current = relative ? Point{current.x + x, current.y + y} : Point{x, y};
      };
      switch (std::toupper(static_cast<unsigned char>(command))) {
        case 'M':
          to(a(1), a(2));
          if (!moved) sub.start = current;
          moved = true;
          // Further pairs after a move are line segments, so "M0 0 10 0" gives two points; the
          // case of the letter carries over.
          command = relative ? 'l' : 'L';
          break;
        case 'L': case 'T': to(a(1), a(2)); break;
        case 'H': current.x = relative ? current.x + a(1) : a(1); break;
        case 'V': current.y = relative ? current.y + a(1) : a(1); break;
        case 'C': to(a(5), a(6)); break;
        case 'S': case 'Q': to(a(3), a(4)); break;
        case 'A': to(a(6), a(7)); break;
        // Closing returns the current point to the subpath's start, from which a following
        // relative move is measured.
        case 'Z': current = sub.start; break;
        default: break;
      }
      points.push_back(current);
      pos += static_cast<std::size_t>(n);
    }
    // A move without a full coordinate pair, such as "M 5", leaves no point and its subpath is
    // left out.
    if (points.empty()) continue;
    double x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
    for (const Point& p : points) {
      x0 = std::min(x0, p.x);
      x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y);
      y1 = std::max(y1, p.y);
    }
    sub.box = {x0, y0, x1 - x0, y1 - y0};
    out.push_back(std::move(sub));
  }
  return out;
}

std::optional<WexoRect> WexoShapePath::unionBox(const std::vector<WexoRect>& boxes) {
  if (boxes.empty()) return std::nullopt;
  double x0 = boxes[0].minX(), y0 = boxes[0].minY(), x1 = boxes[0].maxX(), y1 = boxes[0].maxY();
  for (const WexoRect& r : boxes) {
    x0 = std::min(x0, r.minX());
    y0 = std::min(y0, r.minY());
    x1 = std::max(x1, r.maxX());
    y1 = std::max(y1, r.maxY());
  }
  return WexoRect{x0, y0, x1 - x0, y1 - y0};
}

std::string WexoShapePath::Subpath::absoluteText() const {
  static const std::regex first_move(R"([Mm]\s*-?[0-9.eE+-]+[\s,]+-?[0-9.eE+-]+)");
  std::smatch match;
  // Text whose first move does not match the pattern is returned unchanged.
  if (!std::regex_search(text, match, first_move)) return text;
  // For "m5 5l1 0" starting at 25,15 the result is "M25.00000,15.00000l1 0".
  return "M" + platform::format_fixed(start.x, 5) + "," + platform::format_fixed(start.y, 5) + match.suffix().str();
}

std::string WexoShapePath::stripFrame(std::string_view data) {
  const std::vector<Subpath> parts = subpaths(data);
  // A frame needs at least one more subpath to enclose.
  if (parts.size() < 2) return std::string(data);
  const WexoRect frame = parts[0].box;
  const double w = frame.width, h = frame.height;
  // The sides may differ by less than 6 % of the longer one: 100 by 95 passes, 100 by 90 does not.
  // The negated form also turns away NaN.
  if (!(w > 0 && h > 0 && std::fabs(w - h) / std::max(w, h) < 0.06)) return std::string(data);
  std::vector<WexoRect> rest, all;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    all.push_back(parts[i].box);
    if (i > 0) rest.push_back(parts[i].box);
  }
  const std::optional<WexoRect> inner = unionBox(rest), whole = unionBox(all);
  if (!inner || !whole) return std::string(data);
  // The frame must make up most of the whole drawing's box: a 100 by 100 frame in a 100 by 120
  // whole gives 0.83 and is kept. For a whole below area 1 the frame's own area is the ratio, so a
  // 0.9 by 0.9 outline gives 0.81 and is kept too.
  const double ratio = whole->area() >= 1 ? w * h / whole->area() : w * h;
  if (!(ratio > 0.85)) return std::string(data);
  // The negative inset widens the frame by one unit on each side, so a drawing may stick out that
  // far.
  if (!contains(frame.inset(-1, -1), *inner)) return std::string(data);
  // A 40 by 40 drawing in a 100 by 100 frame has a share of 0.16 and loses the frame; at 60 by 60
  // the share is 0.36 and the data stays as it is.
  const double share = inner->area() / (w * h);
  if (!(share > 0.02 && share < 0.3)) return std::string(data);
  // The first remaining move may be relative to the end of the frame being dropped, so it has to
  // become absolute. The later subpaths still follow the same predecessor and keep their text.
  std::string out = parts[1].absoluteText();
  for (std::size_t i = 2; i < parts.size(); ++i) out += parts[i].text;
  return out;
}

}  // namespace brenlow
