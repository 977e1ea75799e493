/*
 * Holds the editable state of the gradient palette: kind, angle, spread, conical percentages,
 * colour stops and a grid of mesh corner colours. Input from JSON and from edits is mostly brought
 * into range on the way in, and will_change() is called before fields are written. Stops are found
 * by id and stored in the order they were added; code that needs them along the ramp takes a
 * sorted copy from sortedStops(). Loading a gradient builds fresh stops and passes them through
 * replaceStops(), which decides whether the current ids and selection survive.
 */
#include "Brenlow/models/gradients/WexoGradientVM.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "Brenlow/models/controls/colour_values.h"
#include "Brenlow/models/controls/paint_hex.h"
#include "platform/uuid.h"

namespace brenlow {

namespace {

using nlohmann::json;

// The finite check comes first because clamp would pass NaN through unchanged.
double unit(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; }

// A missing key and a value of the wrong type both give no result, so loaders can keep the current
// value or use a default in either case.
std::optional<double> numberAt(const json& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

// The pointer leads into the JSON itself and is good only while that object lives unchanged;
// callers copy the text.
const std::string* textAt(const json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

double conicalPercent(double fraction) {
  if (!std::isfinite(fraction)) return 0;
  return std::clamp(std::round(fraction * 1000) / 10, 0.0, 200.0);
}

// Compares position by position, so both lists must be in the same order. Ids are left out, since
// freshly loaded stops have new ones, and the tolerance and letter case absorb differences that
// come from a round trip.
bool sameStops(const std::vector<WexoGradientStop>& a, const std::vector<WexoGradientStop>& b) {
  if (a.size() != b.size()) return false;
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::fabs(a[i].offset - b[i].offset) > 0.000001 || std::fabs(a[i].opacity - b[i].opacity) > 0.000001 ||
        lower(a[i].color) != lower(b[i].color)) {
      return false;
    }
  }
  return true;
}

std::vector<WexoGradientStop> byOffset(std::vector<WexoGradientStop> stops) {
  // Stability matters for stops at the same offset: they form a hard edge, and swapping them would
  // swap the colours on its two sides.
  std::stable_sort(stops.begin(), stops.end(),
                   [](const WexoGradientStop& a, const WexoGradientStop& b) { return a.offset < b.offset; });
  return stops;
}

}  // namespace

double wexoNormalizedGradientAngle(double v) {
  if (!std::isfinite(v)) return 0;
  // Rounding to four decimals comes before the wrap, so 359.99999 becomes 360 and then 0 rather
  // than staying just below a full turn. A negative angle such as -90 becomes 270.
  v = std::round(v * 10000) / 10000;
  v = std::fmod(v, 360.0);
  if (v < 0) v += 360;
  // The test for 0 also turns negative zero, which a tiny negative angle rounds to, into plain 0.
  return v >= 360 || v == 0 ? 0 : v;
}

// Starts with a ramp from black to white and a mesh of 2 by 2 cells, which has 3 by 3 corner
// colours.
WexoGradientVM::WexoGradientVM()
    : stops_{{platform::random_uuid_text(), 0, "#000000", 1}, {platform::random_uuid_text(), 1, "#FFFFFF", 1}},
      meshColors_(defaultMeshColors(2, 2)) {}

void WexoGradientVM::setKind(std::string kind) {
  will_change();
  kind_ = std::move(kind);
}

void WexoGradientVM::setAngle(double degrees) {
  will_change();
  // The angle is not wrapped here, so 450 stays 450; only loadGradient() normalizes it.
  angle_ = std::isfinite(degrees) ? degrees : 0;
}

void WexoGradientVM::setSpreadMethod(std::string spread) {
  will_change();
  spreadMethod_ = std::move(spread);
}

void WexoGradientVM::setConical(double inner, double outer, double focus) {
  will_change();
  conicalInner_ = inner;
  conicalOuter_ = outer;
  conicalFocus_ = focus;
}

void WexoGradientVM::setMeshSize(int rows, int cols) {
  will_change();
  meshRows_ = std::clamp(rows, 1, kMaxMeshSide);
  meshCols_ = std::clamp(cols, 1, kMaxMeshSide);
  resizeMeshColors();
}

void WexoGradientVM::setMeshColor(int row, int col, std::string hex) {
  // Rows and columns count corners, so the last valid index equals the number of cells. The
  // negative test must come before the casts, which would turn -1 into a huge index. An outside
  // corner is ignored without a change notice.
  if (row < 0 || col < 0 || static_cast<std::size_t>(row) >= meshColors_.size() ||
      static_cast<std::size_t>(col) >= meshColors_[static_cast<std::size_t>(row)].size()) {
    return;
  }
  will_change();
  meshColors_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = normalizedColorHex(hex);
}

void WexoGradientVM::select(std::optional<std::string> id) {
  will_change();
  selected_ = std::move(id);
}

// The stop keeps its place in stops_ even when it passes a neighbour, so its index there stays the
// same during a drag.
void WexoGradientVM::setStopOffset(const std::string& id, double offset) {
  for (auto& stop : stops_) {
    if (stop.id != id) continue;
    if (stop.offset != offset) {
      will_change();
      stop.offset = unit(offset);
    }
    return;
  }
}

void WexoGradientVM::setStopColor(const std::string& id, std::string hex, double opacity) {
  for (auto& stop : stops_) {
    if (stop.id != id) continue;
    will_change();
    stop.color = normalizedColorHex(hex);
    stop.opacity = unit(opacity);
    return;
  }
}

// Works as a partial update: a field that is missing or of the wrong type leaves the current value
// alone. An unknown type falls back to linear, but an unknown spread is ignored.
void WexoGradientVM::loadGradient(const json& d) {
  will_change();
  if (const std::string* type = textAt(d, "type")) {
    kind_ = *type == "radial" || *type == "sweep" || *type == "conical" ? *type : "linear";
  }
  if (auto v = numberAt(d, "startRadius")) conicalInner_ = conicalPercent(*v);
  if (auto v = numberAt(d, "endRadius")) conicalOuter_ = conicalPercent(*v);
  if (auto v = numberAt(d, "focusOffset")) conicalFocus_ = conicalPercent(*v);
  if (const std::string* spread = textAt(d, "spreadMethod")) {
    if (*spread == "pad" || *spread == "reflect" || *spread == "repeat") spreadMethod_ = *spread;
  }
  if (auto v = numberAt(d, "angle")) angle_ = wexoNormalizedGradientAngle(*v);
  const auto it = d.is_object() ? d.find("stops") : d.end();
  // Without usable stops the present ones and the selection stay, though the fields above have
  // already been taken over.
  if (it == d.end() || !it->is_array() || it->empty()) return;
  std::vector<WexoGradientStop> stops;
  for (const auto& record : *it) stops.push_back(makeStop(record));
  // A ramp needs two ends, so a lone stop gets a twin at offset 1. A single red stop at 0.3
  // becomes red at 0.3 and at 1, which draws as one flat colour.
  if (stops.size() == 1) {
    stops.push_back({platform::random_uuid_text(), 1, stops[0].color, unit(stops[0].opacity)});
  }
  replaceStops(byOffset(std::move(stops)));
}

// Accepts any record: without readable fields, even when it is not an object, it becomes an opaque
// stop at offset 0.
WexoGradientStop WexoGradientVM::makeStop(const json& record) {
  WexoGradientStop stop;
  stop.id = platform::random_uuid_text();
  stop.offset = unit(numberAt(record, "offset").value_or(0));
  const std::string* color = textAt(record, "color");
  stop.color = normalizedColorHex(color ? std::optional<std::string_view>(*color) : std::nullopt);
  stop.opacity = unit(numberAt(record, "opacity").value_or(1));
  return stop;
}

// Expects the new stops sorted by offset, because both the comparison and the selection's rank go
// by position.
void WexoGradientVM::replaceStops(std::vector<WexoGradientStop> stops) {
  const auto current = sortedStops();
  // When the content is the same the present stops stay, ids included, so reading back the model's
  // own values does not lose the selected stop. Only a selection that names no stop is moved to
  // the first one.
  if (sameStops(current, stops)) {
    const bool named = selected_ && std::any_of(current.begin(), current.end(),
                                                [&](const WexoGradientStop& s) { return s.id == *selected_; });
    if (!named) {
      will_change();
      selected_ = current.empty() ? std::nullopt : std::optional<std::string>(current.front().id);
    }
    return;
  }
  // New stops have new ids, so the selection is carried over by rank: with the second of three
  // selected, the second new stop is selected. If the new list is too short for that rank, its
  // first stop is taken.
  std::optional<std::size_t> rank;
  if (selected_) {
    for (std::size_t i = 0; i < current.size(); ++i) {
      if (current[i].id == *selected_) {
        rank = i;
        break;
      }
    }
  }
  will_change();
  stops_ = std::move(stops);
  if (rank && *rank < stops_.size()) {
    selected_ = stops_[*rank].id;
  } else {
    selected_ = stops_.empty() ? std::nullopt : std::optional<std::string>(stops_.front().id);
  }
}

void WexoGradientVM::loadMesh(const json& d) {
  const auto rows = numberAt(d, "rows"), cols = numberAt(d, "cols");
  // Written as a negated >= so that NaN is refused as well; it would slip through a plain < 1
  // test.
  if (!rows || !cols || !(*rows >= 1) || !(*cols >= 1)) return;
  will_change();
  // The limit is applied before the cast, as converting a double too large for int is undefined.
  // Fractions are cut off, so 2.7 rows become 2.
  meshRows_ = static_cast<int>(std::min(*rows, double{kMaxMeshSide}));
  meshCols_ = static_cast<int>(std::min(*cols, double{kMaxMeshSide}));
  const auto grid = d.find("colors");
  // A mesh of n rows has n + 1 lines of corners. If the row count was cut to the limit above, a
  // grid made for the larger mesh no longer fits and the default colours are used.
  if (grid != d.end() && grid->is_array() && grid->size() == static_cast<std::size_t>(meshRows_) + 1) {
    std::vector<std::vector<std::string>> colors;
    bool readable = true;
    for (const auto& row : *grid) {
      if (!row.is_array()) {
        readable = false;
        break;
      }
      std::vector<std::string> line;
      for (const auto& cell : row) {
        const std::string* c = textAt(cell, "color");
        line.push_back(normalizedColorHex(c ? std::optional<std::string_view>(*c) : std::nullopt));
      }
      colors.push_back(std::move(line));
    }
    if (readable) {
      meshColors_ = std::move(colors);
      return;
    }
  }
  meshColors_ = defaultMeshColors(meshRows_, meshCols_);
}

void WexoGradientVM::resizeMeshColors() {
  const auto defaults = defaultMeshColors(meshRows_, meshCols_);
  auto grid = defaults;
  for (std::size_t r = 0; r < grid.size(); ++r) {
    for (std::size_t c = 0; c < grid[r].size(); ++c) {
      // Corners are kept by index, not resampled. Growing from 2 by 2 to 3 by 3 cells keeps the
      // old 3 by 3 corners at the top left and fills the new last row and column from the defaults
      // for the new size.
      if (r < meshColors_.size() && c < meshColors_[r].size()) grid[r][c] = meshColors_[r][c];
    }
  }
  will_change();
  meshColors_ = std::move(grid);
}

// Blends four fixed corner colours, first across each row and then down. In a 2 by 2 mesh the
// middle corner has u = v = 0.5 and is the plain average of all four.
std::vector<std::vector<std::string>> WexoGradientVM::defaultMeshColors(int rows, int cols) {
  rows = std::clamp(rows, 0, kMaxMeshSide);
  cols = std::clamp(cols, 0, kMaxMeshSide);
  const WexoRgb tl = rgbFromHex("#ff5252"), tr = rgbFromHex("#ffd740");
  const WexoRgb bl = rgbFromHex("#40c4ff"), br = rgbFromHex("#69f0ae");
  auto mix = [](double a, double b, double t) { return std::clamp(a + t * (b - a), 0.0, 1.0); };
  std::vector<std::vector<std::string>> grid;
  for (int r = 0; r <= rows; ++r) {
    std::vector<std::string> line;
    const double v = rows == 0 ? 0 : static_cast<double>(r) / rows;
    for (int c = 0; c <= cols; ++c) {
      const double u = cols == 0 ? 0 : static_cast<double>(c) / cols;
      const WexoRgb top{mix(tl.r, tr.r, u), mix(tl.g, tr.g, u), mix(tl.b, tr.b, u)};
      const WexoRgb bottom{mix(bl.r, br.r, u), mix(bl.g, br.g, u), mix(bl.b, br.b, u)};
      line.push_back(hexRGB(mix(top.r, bottom.r, v), mix(top.g, bottom.g, v), mix(top.b, bottom.b, v)));
    }
    grid.push_back(std::move(line));
  }
  return grid;
}

// The index is into stops_ as stored, not into the sorted order, so it need not match the stop's
// position along the ramp.
std::optional<std::size_t> WexoGradientVM::selectedStopIndex() const {
  if (!selected_) return std::nullopt;
  for (std::size_t i = 0; i < stops_.size(); ++i) {
    if (stops_[i].id == *selected_) return i;
  }
  return std::nullopt;
}

std::pair<std::string, double> WexoGradientVM::sampleColor(double x) const {
  const auto sorted = sortedStops();
  if (sorted.empty()) return {"#000000", 1};
  if (x <= sorted.front().offset) return {sorted.front().color, sorted.front().opacity};
  if (x >= sorted.back().offset) return {sorted.back().color, sorted.back().opacity};
  for (std::size_t k = 0; k + 1 < sorted.size(); ++k) {
    const auto& a = sorted[k];
    const auto& b = sorted[k + 1];
    // The first segment that holds x wins. With stops at 0, 0.5, 0.5 and 1, sampling at 0.5 gives
    // t = 1 in the first segment, the colour of the earlier of the two middle stops.
    if (!(a.offset <= x && x <= b.offset)) continue;
    const double gap = b.offset - a.offset;
    const double t = gap > 0 ? (x - a.offset) / gap : 0;
    const WexoRgb ca = rgbFromHex(a.color), cb = rgbFromHex(b.color);
    auto mix = [t](double p, double q) { return std::clamp(p + t * (q - p), 0.0, 1.0); };
    return {hexRGB(mix(ca.r, cb.r), mix(ca.g, cb.g), mix(ca.b, cb.b)), a.opacity + t * (b.opacity - a.opacity)};
  }
  // Reached when x is NaN, since every comparison above is then false.
  return {sorted.back().color, sorted.back().opacity};
}

std::string WexoGradientVM::addStop(double at) {
  // Sampled before the stop is added, so the new stop takes the colour and opacity the ramp
  // already has there and changes its look little or not at all.
  const auto [color, opacity] = sampleColor(at);
  WexoGradientStop stop{platform::random_uuid_text(), unit(at), color, unit(opacity)};
  will_change();
  stops_.push_back(stop);
  selected_ = stop.id;
  return stop.id;
}

void WexoGradientVM::removeStop(const std::string& id) {
  // At least two stops must remain for a ramp, so a request that would leave fewer does nothing.
  if (stops_.size() < 3) return;
  const auto it = std::find_if(stops_.begin(), stops_.end(), [&](const WexoGradientStop& s) { return s.id == id; });
  if (it == stops_.end()) return;
  will_change();
  stops_.erase(it);
  if (selected_ == id) {
    // The selection moves to the leftmost stop along the ramp, which need not be the first in
    // stops_.
    const auto sorted = sortedStops();
    selected_ = sorted.empty() ? std::nullopt : std::optional<std::string>(sorted.front().id);
  }
}

std::vector<WexoGradientStop> WexoGradientVM::sortedStops() const { return byOffset(stops_); }

}  // namespace brenlow
