#include "SkiaBridge/canvas_scene_services.h"

#include <cctype>
#include <cmath>

#include "platform/numbers.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_data.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/geometry/shape_paths.h"
#include "vector-engine/geometry/text_bounds.h"

namespace skiabridge {

namespace {

using svgscene::Mat3;
using svgscene::Node;
using svgscene::Point;
using svgscene::NodeType;
using svgscene::Rect;

bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ','; }

// Arguments per command letter; -1 for letters that name no command.
int argument_count(char letter) {
  switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'A': return 7;
    case 'C': return 6;
    case 'H':
    case 'V': return 1;
    case 'L':
    case 'M':
    case 'T': return 2;
    case 'Q':
    case 'S': return 4;
    case 'Z': return 0;
    default: return -1;
  }
}

// Index of the end point's x (or of the single coordinate of H and V) and
// how many numbers the command needs; -1 when it has no end point.
int end_index(char upper, std::size_t* needed) {
  switch (upper) {
    case 'A': *needed = 7; return 5;
    case 'C': *needed = 6; return 4;
    case 'Q':
    case 'S': *needed = 4; return 2;
    case 'M':
    case 'L':
    case 'T': *needed = 2; return 0;
    case 'H':
    case 'V': *needed = 1; return 0;
    default: return -1;
  }
}

char edit_end(RawSeg& token, double x, double y, bool offset) {
  const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(token.letter)));
  std::size_t needed = 0;
  const int index = end_index(upper, &needed);
  if (index < 0 || token.numbers.size() < needed) return upper;
  const auto i = static_cast<std::size_t>(index);
  if (upper == 'H') {
    token.numbers[i] = offset ? token.numbers[i] + x : x;
  } else if (upper == 'V') {
    token.numbers[i] = offset ? token.numbers[i] + y : y;
  } else {
    token.numbers[i] = offset ? token.numbers[i] + x : x;
    token.numbers[i + 1] = offset ? token.numbers[i + 1] + y : y;
  }
  return upper;
}

bool is_guides_layer(const Node& node) {
  return node.type == NodeType::element &&
         (node.attr("id") == "wexo_guides_layer" || !node.attr("data-wexo-guides-layer").empty());
}

const Node* first_svg_below(const Node& node) {
  for (const Node& child : node.children) {
    if (child.type != NodeType::element) continue;
    if (svgscene::local_name(child.tag) == "svg") return &child;
    if (const Node* found = first_svg_below(child)) return found;
  }
  return nullptr;
}

}  // namespace

std::vector<RawSeg> tokenize_path_data(std::string_view text) {
  std::vector<RawSeg> out;
  const char* p = text.data();
  const char* end = p + text.size();
  char current = 0;
  auto skip = [&] {
    while (p < end && is_separator(*p)) ++p;
  };
  while (true) {
    skip();
    if (p >= end) break;
    const char c = *p;
    if (std::isalpha(static_cast<unsigned char>(c))) {
      ++p;
      current = argument_count(c) >= 0 ? c : 0;
      if (current == 0) continue;
    } else if (current == 0) {
      ++p;
      continue;
    }
    const int count = argument_count(current);
    if (count == 0) {
      out.push_back({current, {}});
      current = 0;
      continue;
    }
    RawSeg seg{current, {}};
    for (int i = 0; i < count; ++i) {
      skip();
      double value = 0;
      const char* next = p < end ? platform::parse_double_prefix(p, end, &value) : nullptr;
      if (next == nullptr) return out;
      seg.numbers.push_back(value);
      p = next;
    }
    out.push_back(std::move(seg));
    if (current == 'M') current = 'L';
    if (current == 'm') current = 'l';
  }
  return out;
}

char set_path_command_end(RawSeg& token, double x, double y) { return edit_end(token, x, y, false); }

char offset_path_command_end(RawSeg& token, double dx, double dy) { return edit_end(token, dx, dy, true); }

int subpath_start_before_close(const std::vector<RawSeg>& tokens, int index) {
  if (index < 0 || index + 1 >= static_cast<int>(tokens.size())) return -1;
  const char next = tokens[static_cast<std::size_t>(index) + 1].letter;
  if (next != 'Z' && next != 'z') return -1;
  int move = -1;
  for (int i = index; i >= 0; --i) {
    const char letter = tokens[static_cast<std::size_t>(i)].letter;
    if (letter == 'M' || letter == 'm') {
      move = i;
      break;
    }
  }
  if (move < 0 || move == index) return -1;
  // Absolute end points up to the token.
  double x = 0, y = 0, start_x = 0, start_y = 0, move_x = 0, move_y = 0;
  for (int i = 0; i <= index; ++i) {
    const RawSeg& t = tokens[static_cast<std::size_t>(i)];
    const bool relative = std::islower(static_cast<unsigned char>(t.letter)) != 0;
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(t.letter)));
    std::size_t needed = 0;
    const int end = end_index(upper, &needed);
    if (upper == 'Z') {
      x = start_x;
      y = start_y;
    } else if (end >= 0 && t.numbers.size() >= needed) {
      const auto e = static_cast<std::size_t>(end);
      if (upper == 'H') {
        x = relative ? x + t.numbers[e] : t.numbers[e];
      } else if (upper == 'V') {
        y = relative ? y + t.numbers[e] : t.numbers[e];
      } else {
        x = relative ? x + t.numbers[e] : t.numbers[e];
        y = relative ? y + t.numbers[e + 1] : t.numbers[e + 1];
      }
      if (upper == 'M') {
        start_x = x;
        start_y = y;
      }
    }
    if (i == move) {
      move_x = x;
      move_y = y;
    }
  }
  return std::fabs(x - move_x) < 1e-6 && std::fabs(y - move_y) < 1e-6 ? move : -1;
}

bool wexo_gpu_raster_self_check() { return false; }

bool canvas_accepts_drop_extension(std::string_view file_name) {
  static constexpr std::string_view kExtensions[] = {"png", "jpg", "jpeg", "gif", "tiff", "tif", "heic", "heif",
                                                     "webp", "bmp", "svg", "pdf",  "ai",  "eps",  "psd", "psb"};
  const std::size_t dot = file_name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string lower;
  for (char c : file_name.substr(dot + 1)) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  for (std::string_view e : kExtensions) {
    if (e == lower) return true;
  }
  return false;
}

bool wexo_paints_above(const Node& root, std::uint64_t a, std::uint64_t b) {
  if (b == 0 || a == b) return false;
  std::int64_t number = 0, at_a = 0, at_b = 0;
  std::vector<const Node*> stack;
  for (auto it = root.children.rbegin(); it != root.children.rend(); ++it) stack.push_back(&*it);
  while (!stack.empty()) {
    const Node* node = stack.back();
    stack.pop_back();
    if (node->type != NodeType::element) continue;
    ++number;
    if (node->id == a) at_a = number;
    if (node->id == b) at_b = number;
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) stack.push_back(&*it);
  }
  return at_a != 0 && at_b < at_a;
}

const Node* find_by_id_attribute(const Node& start, std::string_view id) {
  std::vector<const Node*> stack{&start};
  while (!stack.empty()) {
    const Node* node = stack.back();
    stack.pop_back();
    if (node->type != NodeType::element && node->type != NodeType::document) continue;
    if (node->type == NodeType::element) {
      const svgscene::Attr* attr = node->find_attr("id");
      if (attr && attr->value == id) return node;
    }
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) stack.push_back(&*it);
  }
  return nullptr;
}

bool wexo_shape_bounds(const Node& element, Rect* out) {
  if (element.type != NodeType::element) return false;
  svgscene::PathData path = svgscene::shape_path(element);
  if (path.segments.empty()) return false;
  Rect box = svgscene::path_bounds(path);
  if (box.empty() || !(box.x1 - box.x0 > 0) || !(box.y1 - box.y0 > 0)) return false;
  if (out) *out = box;
  return true;
}

void wexo_subtree_world_bounds(const Node& node, const Mat3& world, Rect& box, const Node* root) {
  if (node.type != NodeType::element || is_guides_layer(node)) return;
  svgscene::PathData path = svgscene::shape_path(node);
  Rect local;
  if (!path.segments.empty()) local = svgscene::path_bounds(path);
  if (local.empty() && root != nullptr) svgscene::text_ink_bounds(*root, node, &local);
  if (!local.empty()) {
    box.add(world.apply({local.x0, local.y0}));
    box.add(world.apply({local.x1, local.y0}));
    box.add(world.apply({local.x1, local.y1}));
    box.add(world.apply({local.x0, local.y1}));
  }
  for (const Node& child : node.children) {
    if (child.type == NodeType::element) wexo_subtree_world_bounds(child, world * child.transform(), box, root);
  }
}

void wexo_ids_world_bounds(const Node& node, const Mat3& parent, const std::unordered_set<std::uint64_t>& ids,
                           Rect& box, const Node* root) {
  if (node.type != NodeType::element || is_guides_layer(node)) return;
  const Mat3 m = parent * node.transform();
  if (node.id != 0 && ids.count(node.id)) {
    wexo_subtree_world_bounds(node, m, box, root);
    return;
  }
  for (const Node& child : node.children) wexo_ids_world_bounds(child, m, ids, box, root);
}

bool wexo_is_defs_container(const Node& element) {
  const std::string_view name = svgscene::local_name(element.tag);
  return name == "defs" || name == "clipPath" || name == "mask" || name == "pattern" || name == "marker" ||
         name == "symbol";
}

std::vector<Point> wexo_snap_points(const Node& element) {
  const auto n = [&element](std::string_view name) { return element.num_attr(name, 0); };
  switch (element.kind) {
    case svgscene::ElementKind::path: {
      std::vector<Point> out;
      for (const svgscene::PathSegment& seg : svgscene::shape_path(element).segments) {
        if (seg.kind != svgscene::SegmentKind::close) out.push_back(svgscene::segment_end(seg));
      }
      return out;
    }
    case svgscene::ElementKind::rect: {
      const double x = n("x"), y = n("y"), w = n("width"), h = n("height");
      return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    }
    case svgscene::ElementKind::circle: {
      const double cx = n("cx"), cy = n("cy"), r = n("r");
      return {{cx + r, cy}, {cx - r, cy}, {cx, cy + r}, {cx, cy - r}};
    }
    case svgscene::ElementKind::ellipse: {
      const double cx = n("cx"), cy = n("cy"), rx = n("rx"), ry = n("ry");
      return {{cx + rx, cy}, {cx - rx, cy}, {cx, cy + ry}, {cx, cy - ry}};
    }
    case svgscene::ElementKind::line:
      return {{n("x1"), n("y1")}, {n("x2"), n("y2")}};
    case svgscene::ElementKind::polyline:
    case svgscene::ElementKind::polygon:
      return svgscene::parse_points(element.attr("points"));
    default:
      return {};
  }
}

const Node* guides_layer_of(const Node& root) {
  std::vector<const Node*> stack{&root};
  while (!stack.empty()) {
    const Node* node = stack.back();
    stack.pop_back();
    if (is_guides_layer(*node)) return node;
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) {
      if (it->type == NodeType::element) stack.push_back(&*it);
    }
  }
  return nullptr;
}

bool guides_layer_hidden(const Node& layer) { return layer.attr("display") == "none"; }

const Node* find_by_nid(const Node& root, std::string_view nid) {
  if (nid.empty()) return nullptr;
  std::vector<const Node*> stack{&root};
  while (!stack.empty()) {
    const Node* node = stack.back();
    stack.pop_back();
    if (node->type == NodeType::element) {
      const svgscene::Attr* attr = node->find_attr("data-wexo-nid");
      if (attr && attr->value == nid) return node;
    }
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) {
      if (it->type == NodeType::element) stack.push_back(&*it);
    }
  }
  return nullptr;
}

double page_length_value(std::string_view text) {
  std::string compact;
  for (char c : text) {
    if (!std::isspace(static_cast<unsigned char>(c))) compact.push_back(c);
  }
  if (compact.empty() || compact.back() == '%') return -1;
  double value = 0;
  const char* end = compact.data() + compact.size();
  const char* unit = platform::parse_double_prefix(compact.data(), end, &value);
  if (unit == nullptr) return -1;
  // Without a viewBox one user unit is one CSS pixel: a page given in
  // physical units spans its length in pixels, where its artwork lies.
  struct Unit {
    std::string_view name;
    double pixels;
  };
  static constexpr Unit kUnits[] = {{"px", 1},        {"in", 96},          {"cm", 96 / 2.54},
                                    {"mm", 96 / 25.4}, {"pt", 96.0 / 72.0}, {"pc", 16}};
  const std::string_view suffix(unit, static_cast<std::size_t>(end - unit));
  for (const Unit& u : kUnits) {
    if (suffix == u.name) return value * u.pixels;
  }
  return value;
}

PageRect page_rect_from_root(const Node& root) {
  PageRect page{0, 0, 0, 0};
  if (const Node* svg = first_svg_below(root)) {
    std::string box = svg->attr("viewBox");
    if (box.empty()) box = svg->attr("viewbox");
    std::vector<double> numbers;
    const char* p = box.data();
    const char* end = p + box.size();
    while (true) {
      while (p < end && (is_separator(*p) || *p == '\f')) ++p;
      double value = 0;
      const char* next = p < end ? platform::parse_double_prefix(p, end, &value) : nullptr;
      if (next == nullptr) break;
      numbers.push_back(value);
      p = next;
    }
    if (numbers.size() == 4 && numbers[2] > 0 && numbers[3] > 0) {
      page = {numbers[0], numbers[1], numbers[2], numbers[3]};
    } else {
      const double w = page_length_value(svg->attr("width"));
      const double h = page_length_value(svg->attr("height"));
      if (w > 0 && h > 0) page = {0, 0, w, h};
    }
  }
  if (!(page.width > 0) || !(page.height > 0)) page = {0, 0, 1024, 1024};
  return page;
}

bool is_image_element(const Node& node) {
  return node.type == NodeType::element && svgscene::local_name(node.tag) == "image";
}

}  // namespace skiabridge
