/*
 * Parses path data, transform lists and point lists, and writes path data back as absolute
 * commands. All three parsers rest on one number reader that moves a shared position forward, so a
 * failed read also marks where a list ends. Path parsing runs through a reader object that
 * resolves relative, shorthand and repeated commands while it goes, using the current point, the
 * subpath start and the last control. The two path writers share one routine and differ only in
 * how they format numbers.
 */
#include "vector-engine/geometry/path_text.h"

#include "platform/numbers.h"
#include "vector-engine/geometry/number_format.h"

namespace svgscene {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Takes at most one comma, so in "1,,2" the second comma stays unread and the next number fails.
void skip_separators(std::string_view text, std::size_t& p) {
  while (p < text.size() && is_space(text[p])) ++p;
  if (p < text.size() && text[p] == ',') {
    ++p;
    while (p < text.size() && is_space(text[p])) ++p;
  }
}

// Returns `p` unchanged when no digit is there; callers compare the two positions to learn whether
// any was found.
std::size_t skip_digits(std::string_view text, std::size_t p) {
  while (p < text.size() && is_digit(text[p])) ++p;
  return p;
}

// How many numbers each command takes (the arc's flags are read apart).
int argument_count(char upper) {
  switch (upper) {
    case 'M': case 'L': case 'T': return 2;
    case 'H': case 'V': return 1;
    case 'S': case 'Q': return 4;
    case 'C': return 6;
    default: return 0;
  }
}

bool is_path_command(char upper) {
  switch (upper) {
    case 'M': case 'L': case 'H': case 'V': case 'C': case 'S': case 'Q': case 'T': case 'A': case 'Z':
      return true;
    default:
      return false;
  }
}

// Reads exactly one character, since flags may be written without separators: "0110,20" holds the
// flags 0 and 1 and then the point 10,20. The number reader would take the first four digits as
// one number.
bool read_flag(std::string_view text, std::size_t& p, bool* out) {
  skip_separators(text, p);
  if (p >= text.size() || (text[p] != '0' && text[p] != '1')) return false;
  *out = text[p] == '1';
  ++p;
  return true;
}

Point reflect(Point control, Point about) { return {2 * about.x - control.x, 2 * about.y - control.y}; }

using NumberText = std::string (*)(double);

std::string six_digits(double value) {
  if (value == 0) value = 0;  // no "-0"
  return platform::format_significant(value, 6);
}

void append_number(std::string& out, double value, NumberText format) { out += format(value); }

void append_point(std::string& out, Point p, NumberText format) {
  out += ' ';
  append_number(out, p.x, format);
  out += ' ';
  append_number(out, p.y, format);
}

// Walks the text once, one segment at a time. The path is moved out at the end, so an instance
// serves for a single run.
class PathReader {
 public:
  explicit PathReader(std::string_view text) : text_(text) {}

  PathData run() {
    while (true) {
      skip_separators(text_, p_);
      if (p_ >= text_.size()) return std::move(path_);
      char c = text_[p_];
      char command = 0;
      // An e could only belong to a number, so it is sent to the branch for repeated commands,
      // where reading a number fails.
      if (is_letter(c) && c != 'e' && c != 'E') {
        if (!is_path_command(static_cast<char>(c & ~0x20))) return fail();
        // Path data begins with a moveto.
        if (previous_ == 0 && c != 'M' && c != 'm') return fail();
        command = c;
        ++p_;
      } else {
        // Numbers cannot follow a close. Repeating Z for them would consume nothing, and the loop
        // would never end.
        if (previous_ == 0 || previous_ == 'Z' || previous_ == 'z') return fail();
        // Further pairs after a moveto are lines, in the same case: "M 0 0 10 0 10 10" gives one
        // move and two lines.
        command = previous_ == 'M' ? 'L' : previous_ == 'm' ? 'l' : previous_;
      }
      if (!read_segment(command)) return fail();
      // Stores the command as applied, so after M with extra pairs the next repeat continues from
      // L.
      previous_ = command;
    }
  }

 private:
  PathData fail() {
    path_.ok = false;
    // The position is where reading stopped, which can lie inside the failed command. That
    // command's segment has not been added.
    path_.error_offset = p_;
    return std::move(path_);
  }

  bool read_numbers(double* values, int count) {
    for (int k = 0; k < count; ++k) {
      if (!read_number(text_, p_, &values[k])) return false;
    }
    return true;
  }

  // The current point does not change until the whole segment is read, so all the pairs of a
  // relative curve are measured from the segment's start.
  Point absolute(bool relative, double x, double y) const {
    return relative ? Point{current_.x + x, current_.y + y} : Point{x, y};
  }

  bool read_segment(char command) {
    const bool relative = command >= 'a' && command <= 'z';
    const char upper = static_cast<char>(command & ~0x20);
    // At the start `previous_` is 0, which stays 0 here and matches no letter.
    const char previous_upper = static_cast<char>(previous_ & ~0x20);
    double v[6] = {};
    PathSegment seg;
    Point control = current_;  // the point later S and T reflect
    // Arcs are read apart because the two flags stand between the numbers.
    if (upper == 'A') {
      if (!read_numbers(v, 3) || !read_flag(text_, p_, &seg.large_arc) || !read_flag(text_, p_, &seg.sweep) ||
          !read_numbers(v + 3, 2)) {
        return false;
      }
      seg.kind = SegmentKind::arc;
      seg.rx = v[0];
      seg.ry = v[1];
      seg.rotation = v[2];
      seg.p0 = absolute(relative, v[3], v[4]);
    } else {
      if (!read_numbers(v, argument_count(upper))) return false;
      switch (upper) {
        case 'M':
          seg.kind = SegmentKind::move;
          seg.p0 = absolute(relative, v[0], v[1]);
          subpath_start_ = seg.p0;
          break;
        case 'L':
          seg.kind = SegmentKind::line;
          seg.p0 = absolute(relative, v[0], v[1]);
          break;
        case 'H':
          seg.kind = SegmentKind::line;
          seg.p0 = {relative ? current_.x + v[0] : v[0], current_.y};
          break;
        case 'V':
          seg.kind = SegmentKind::line;
          seg.p0 = {current_.x, relative ? current_.y + v[0] : v[0]};
          break;
        case 'C':
          seg.kind = SegmentKind::cubic;
          seg.p0 = absolute(relative, v[0], v[1]);
          seg.p1 = absolute(relative, v[2], v[3]);
          seg.p2 = absolute(relative, v[4], v[5]);
          control = seg.p1;
          break;
        case 'S':
          seg.kind = SegmentKind::cubic;
          // Only a cubic before it supplies a control to reflect; after anything else the first
          // control falls on the current point.
          seg.p0 = (previous_upper == 'C' || previous_upper == 'S') ? reflect(last_control_, current_) : current_;
          seg.p1 = absolute(relative, v[0], v[1]);
          seg.p2 = absolute(relative, v[2], v[3]);
          control = seg.p1;
          break;
        case 'Q':
          seg.kind = SegmentKind::quad;
          seg.p0 = absolute(relative, v[0], v[1]);
          seg.p1 = absolute(relative, v[2], v[3]);
          control = seg.p0;
          break;
        case 'T':
          seg.kind = SegmentKind::quad;
          seg.p0 = (previous_upper == 'Q' || previous_upper == 'T') ? reflect(last_control_, current_) : current_;
          seg.p1 = absolute(relative, v[0], v[1]);
          // The reflected control is kept, so a run of T commands goes on reflecting from one to
          // the next.
          control = seg.p0;
          break;
        // Only Z can get here: run() has turned away unknown letters, and A was handled above.
        default:  // 'Z'
          seg.kind = SegmentKind::close;
          break;
      }
    }
    path_.segments.push_back(seg);
    // A close returns to the subpath's start, so a relative command after it is measured from
    // there.
    current_ = seg.kind == SegmentKind::close ? subpath_start_ : segment_end(seg);
    last_control_ = (seg.kind == SegmentKind::cubic || seg.kind == SegmentKind::quad) ? control : current_;
    return true;
  }

  std::string_view text_;
  std::size_t p_ = 0;
  PathData path_;
  Point current_;
  Point subpath_start_;
  Point last_control_;
  char previous_ = 0;
};

}  // namespace

// Scans the extent of the number first and converts just that range, so numbers written together
// separate correctly: "10-5" reads as 10 and -5, and "1.5.5" as 1.5 and .5.
bool read_number(std::string_view text, std::size_t& position, double* out) {
  skip_separators(text, position);
  std::size_t p = position;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) ++p;
  std::size_t int_end = skip_digits(text, p);
  bool digits = int_end > p;
  p = int_end;
  if (p < text.size() && text[p] == '.') {
    std::size_t frac_end = skip_digits(text, p + 1);
    // Digits on one side of the point are enough: ".5" and "5." pass, a lone "." does not.
    digits = digits || frac_end > p + 1;
    p = frac_end;
  }
  if (!digits) return false;
  if (p < text.size() && (text[p] == 'e' || text[p] == 'E')) {
    std::size_t q = p + 1;
    if (q < text.size() && (text[q] == '+' || text[q] == '-')) ++q;
    std::size_t exp_end = skip_digits(text, q);
    // The exponent is taken only when digits follow, so "2em" reads as 2 and stops before the e.
    if (exp_end > q) p = exp_end;
  }
  double value = 0;
  if (platform::parse_double_prefix(text.data() + position, text.data() + p, &value) == nullptr) return false;
  // A null `out` lets the caller step over a number without keeping it.
  if (out) *out = value;
  position = p;
  return true;
}

PathData parse_path_data(std::string_view text) { return PathReader(text).run(); }

// Flags are written as plain 0 or 1 and bypass `format`, which handles coordinates, radii and
// rotation.
static std::string write_path_data(const PathData& path, NumberText format) {
  std::string out;
  for (const PathSegment& seg : path.segments) {
    if (!out.empty()) out += ' ';
    switch (seg.kind) {
      case SegmentKind::move:
        out += 'M';
        append_point(out, seg.p0, format);
        break;
      case SegmentKind::line:
        out += 'L';
        append_point(out, seg.p0, format);
        break;
      case SegmentKind::quad:
        out += 'Q';
        append_point(out, seg.p0, format);
        append_point(out, seg.p1, format);
        break;
      case SegmentKind::cubic:
        out += 'C';
        append_point(out, seg.p0, format);
        append_point(out, seg.p1, format);
        append_point(out, seg.p2, format);
        break;
      case SegmentKind::arc:
        out += 'A';
        append_point(out, {seg.rx, seg.ry}, format);
        out += ' ';
        append_number(out, seg.rotation, format);
        out += seg.large_arc ? " 1" : " 0";
        out += seg.sweep ? " 1" : " 0";
        append_point(out, seg.p0, format);
        break;
      case SegmentKind::close:
        out += 'Z';
        break;
    }
  }
  return out;
}

std::string write_path_data(const PathData& path) { return write_path_data(path, six_digits); }

std::string write_path_data_coords(const PathData& path) { return write_path_data(path, format_coord); }

// Each pass reads a name, a bracket and its numbers. An unknown name or too few numbers leaves the
// matrix as it is, and parsing goes on with the next item.
Mat3 parse_transform(std::string_view text) {
  Mat3 m;
  std::size_t p = 0;
  while (p < text.size()) {
    if (is_space(text[p]) || text[p] == ',') {
      ++p;
      continue;
    }
    std::size_t name_begin = p;
    while (p < text.size() && is_letter(text[p])) ++p;
    std::string_view name = text.substr(name_begin, p - name_begin);
    while (p < text.size() && is_space(text[p])) ++p;
    if (name.empty() || p >= text.size() || text[p] != '(') break;
    ++p;
    // Only the first six numbers matter; the rest are read past and counted.
    double v[6] = {};
    int count = 0;
    for (double value = 0; read_number(text, p, &value); ++count) {
      if (count < 6) v[count] = value;
    }
    skip_separators(text, p);
    // A missing closing bracket is tolerated.
    if (p < text.size() && text[p] == ')') ++p;

    if (name == "matrix" && count >= 6) {
      // New items multiply on the right, so the last one acts on a point first: "translate(10 0)
      // scale(2)" takes (1, 0) to (12, 0).
      m = m * Mat3{v[0], v[1], v[2], v[3], v[4], v[5]};
    } else if (name == "translate" && count >= 1) {
      m = m * Mat3::translate(v[0], count >= 2 ? v[1] : 0);
    } else if (name == "scale" && count >= 1) {
      // One number scales both axes alike, whereas a translate with one number leaves y unmoved.
      m = m * Mat3::scale(v[0], count >= 2 ? v[1] : v[0]);
    } else if (name == "rotate" && count >= 1) {
      // The centre needs both coordinates; with two numbers the second is ignored and the rotation
      // is about the origin.
      m = m * (count >= 3 ? Mat3::rotate_about(v[0], v[1], v[2]) : Mat3::rotate(v[0]));
    } else if (name == "skewX" && count >= 1) {
      m = m * Mat3::skew_x(v[0]);
    } else if (name == "skewY" && count >= 1) {
      m = m * Mat3::skew_y(v[0]);
    }
  }
  return m;
}

// Stops at the first number it cannot read, so "1,2 3" gives the single point (1, 2).
std::vector<Point> parse_points(std::string_view text) {
  std::vector<Point> points;
  std::size_t p = 0;
  Point point;
  while (read_number(text, p, &point.x) && read_number(text, p, &point.y)) points.push_back(point);
  return points;
}

}  // namespace svgscene
