/*
 * Turns curve points into lookup tables and applies them to a layer as one step. MonotoneCubic
 * interpolates the points, and the table builders sample it at 256 or 65,536 levels, with the
 * master curve combined with the curve of each channel or plane. curves sends RGB and Indexed
 * documents through three colour tables and the other modes through one table per plane, which
 * plane_tables_apply writes inside a transaction. In every band list, index 0 is the master and
 * index p + 1 belongs to plane p.
 */
#include "raster-engine/adjustments/curves.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "raster-engine/adjustments/edit_scope.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/history/pixel_tx.h"

namespace photodoc::pixel_ops {

namespace {

// The interpolating curve through the merged points, in levels 0..255.
class MonotoneCubic {
 public:
  explicit MonotoneCubic(const Curve& curve) {
    Curve points = curve;
    for (CurvePoint& p : points) {
      p.input = std::clamp(p.input, 0, 255);
      p.output = std::clamp(p.output, 0, 255);
    }
    // The sort has to be stable: of points sharing an input the last one given wins below, so
    // (100, 50) followed by (100, 80) yields 80. Clamping comes first so that inputs 255 and 300
    // merge as well.
    std::stable_sort(points.begin(), points.end(),
                     [](const CurvePoint& a, const CurvePoint& b) { return a.input < b.input; });
    for (const CurvePoint& p : points) {
      if (!x_.empty() && x_.back() == p.input) {
        y_.back() = p.output;
      } else {
        x_.push_back(p.input);
        y_.push_back(p.output);
      }
    }
    const std::size_t n = x_.size();
    // Leaves m_ empty. Callers must test identity() before at(), which reads the first point and
    // the tangents.
    if (n < 2) return;
    std::vector<double> delta(n - 1);
    // Merging made the inputs strictly increasing, so the divisor is at least 1.
    for (std::size_t k = 0; k + 1 < n; ++k) delta[k] = (y_[k + 1] - y_[k]) / (x_[k + 1] - x_[k]);
    m_.assign(n, 0.0);
    m_[0] = delta[0];
    m_[n - 1] = delta[n - 2];
    // Where the slope changes sign or is flat on one side, the tangent is 0, so the curve turns at
    // the point itself and does not overshoot it.
    for (std::size_t k = 1; k + 1 < n; ++k)
      m_[k] = delta[k - 1] * delta[k] > 0 ? (delta[k - 1] + delta[k]) / 2 : 0.0;
    for (std::size_t k = 0; k + 1 < n; ++k) {
      if (delta[k] == 0) {
        // Both ends need tangent 0, or a segment between equal outputs would bulge.
        m_[k] = m_[k + 1] = 0;
        continue;
      }
      const double a = m_[k] / delta[k];
      const double b = m_[k + 1] / delta[k];
      const double s = a * a + b * b;
      // Tangents too steep for their segment would make the curve run backwards, so the pair is
      // scaled onto a circle of radius 3. For (0, 0), (100, 10), (200, 200) the first segment has
      // slope 0.1 and tangents 0.1 and 1, so a is 1, b is 10 and the tangents drop to about 0.03
      // and 0.3. The next segment starts from the lowered value.
      if (s > 9) {
        const double t = 3 / std::sqrt(s);
        m_[k] = t * a * delta[k];
        m_[k + 1] = t * b * delta[k];
      }
    }
  }

  // Means fewer than two distinct inputs, so a single point leaves the levels unchanged instead of
  // setting a constant.
  bool identity() const { return x_.size() < 2; }

  // The curve's value at input level u.
  double at(double u) const {
    // The curve is flat outside its end points: with a first point (50, 20), inputs 0 to 50 all
    // give 20.
    if (u <= x_.front()) return y_.front();
    if (u >= x_.back()) return y_.back();
    // The scan cannot run past the end, since u is below the last input here.
    std::size_t k = 0;
    while (x_[k + 1] < u) ++k;
    const double h = x_[k + 1] - x_[k];
    const double t = (u - x_[k]) / h;
    const double t2 = t * t;
    const double t3 = t2 * t;
    // Cubic Hermite form: t 0 gives y_[k] and t 1 gives y_[k + 1]. The factor h turns slopes per
    // level into slopes per segment.
    return (2 * t3 - 3 * t2 + 1) * y_[k] + (t3 - 2 * t2 + t) * h * m_[k] + (-2 * t3 + 3 * t2) * y_[k + 1] +
           (t3 - t2) * h * m_[k + 1];
  }

 private:
  std::vector<double> x_, y_, m_;
};

// Master planes: the planes the master curve acts on.
bool is_master_plane(Mode mode, std::size_t plane) {
  // In Bitmap, Grayscale and Lab the master acts on plane 0 alone; in the other modes it acts on
  // every plane.
  return plane == 0 || !(mode == Mode::Bitmap || mode == Mode::Grayscale || mode == Mode::Lab);
}

bool band_given(const CurveBands& bands, std::size_t index) { return index < bands.size() && !bands[index].empty(); }

std::vector<std::uint16_t> identity_u16() {
  std::vector<std::uint16_t> t(kTable16Size);
  for (std::size_t v = 0; v < kTable16Size; ++v) t[v] = static_cast<std::uint16_t>(v);
  return t;
}

std::vector<std::uint16_t> band_u16(const CurveBands& bands, std::size_t index) {
  if (!band_given(bands, index)) return identity_u16();
  std::vector<std::uint16_t> t(kTable16Size);
  curve_table_u16_from_points(bands[index], t.data());
  return t;
}

// The 16-bit table of each plane, as curves_preview_tables builds the bytes.
std::vector<std::uint16_t> plane_table_u16(const CurveBands& bands, Mode mode, std::size_t plane,
                                           const std::vector<std::uint16_t>& master) {
  std::vector<std::uint16_t> start = is_master_plane(mode, plane) ? master : identity_u16();
  if (!band_given(bands, plane + 1)) return start;
  const std::vector<std::uint16_t> curve = band_u16(bands, plane + 1);
  // The master result is the index into the plane's own curve, so the master acts first.
  for (std::uint16_t& v : start) v = curve[v];
  return start;
}

}  // namespace

void curve_table_from_points(const Curve& curve, std::uint8_t* table) {
  const MonotoneCubic c(curve);
  if (c.identity()) {
    identity_table_u8(table);
    return;
  }
  for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(std::clamp(std::round(c.at(i)), 0.0, 255.0));
}

void curve_table_u16_from_points(const Curve& curve, std::uint16_t* table) {
  const MonotoneCubic c(curve);
  for (std::size_t v = 0; v < kTable16Size; ++v) {
    // 257 is 65535 / 255, so points stay in byte levels while the steps between them are kept:
    // entry 32896 is the curve at level 128, times 257.
    const double value = c.identity() ? static_cast<double>(v) : std::round(c.at(v / 257.0) * 257.0);
    table[v] = static_cast<std::uint16_t>(std::clamp(value, 0.0, 65535.0));
  }
}

TableSet curves_tables(const CurveBands& bands, Mode mode) {
  MapTables maps;
  identity_map_tables_u8(&maps);
  std::uint8_t* targets[4] = {maps.master, maps.r, maps.g, maps.b};
  for (std::size_t i = 0; i < 4; ++i)
    if (band_given(bands, i)) curve_table_from_points(bands[i], targets[i]);
  if (mode == Mode::Indexed || mode == Mode::RGB) {
    TableSet tables;
    remap_color_table(maps, &tables);
    return tables;
  }
  // Outside RGB and Indexed only band 0 reaches the result.
  return uniform_tables(maps.master);
}

TableSet16 curves_tables_u16(const CurveBands& bands, Mode mode) {
  const std::vector<std::uint16_t> master = band_u16(bands, 0);
  if (mode == Mode::Indexed || mode == Mode::RGB) {
    const std::vector<std::uint16_t> r = band_u16(bands, 1), g = band_u16(bands, 2), b = band_u16(bands, 3);
    return compose_tables_u16(master.data(), r.data(), g.data(), b.data());
  }
  return {master, master, master};
}

void curves_mode_plane_tables(Mode mode, std::size_t plane_count, const CurveBands& bands,
                              std::vector<std::vector<std::uint8_t>>* out) {
  std::uint8_t master[256];
  if (band_given(bands, 0))
    curve_table_from_points(bands[0], master);
  else
    identity_table_u8(master);
  out->assign(plane_count, {});
  for (std::size_t p = 0; p < plane_count; ++p) {
    std::uint8_t table[256];
    if (is_master_plane(mode, p))
      std::copy(master, master + 256, table);
    else
      identity_table_u8(table);
    if (band_given(bands, p + 1)) {
      std::uint8_t curve[256];
      curve_table_from_points(bands[p + 1], curve);
      // If the master takes 100 to 120 and this curve takes 120 to 90, entry 100 ends as 90.
      for (std::uint8_t& v : table) v = curve[v];
    }
    bool identity = true;
    for (int i = 0; i < 256 && identity; ++i) identity = table[i] == i;
    // An empty table marks an unchanged plane, also when two curves cancel out; plane_tables_apply
    // skips such planes by their size.
    if (!identity) (*out)[p].assign(table, table + 256);
  }
}

bool curves_preview_tables(DivuzDocument& document, std::uint64_t layer_id, const CurveBands& bands,
                           std::vector<std::vector<std::uint8_t>>* out, std::string* err) {
  out->clear();
  PixelLayer* layer = resolve_pixel_layer(document, layer_id, err);
  if (layer == nullptr) return false;
  curves_mode_plane_tables(document.mode, layer->planes.size(), bands, out);
  return true;
}

bool plane_tables_apply(DivuzDocument& document, History& history, std::uint64_t layer_id,
                        const std::vector<std::vector<std::uint8_t>>& tables,
                        const std::function<std::vector<std::uint16_t>(std::size_t)>& deep_table, const char* label,
                        std::string* err) {
  PixelLayer* layer = resolve_pixel_layer(document, layer_id, err);
  if (layer == nullptr || !history_is_free(history, err)) return false;
  std::vector<std::int32_t> changed;
  for (std::size_t p = 0; p < tables.size() && p < layer->planes.size(); ++p)
    if (tables[p].size() == 256) changed.push_back(static_cast<std::int32_t>(p));
  // This and the other early exits come before the transaction is opened, so they add no step.
  if (changed.empty()) return true;
  if (document.mode == Mode::Bitmap && changed.size() >= 2) {
    set_error(err, std::string(label) + ": Bitmap has one plane");
    return false;
  }
  const EditScope scope = selection_scope(document, *layer);
  if (scope.empty) return true;

  PixelTx tx(history, document, label);
  const bool deep = deep_table && deep_pass_usable(document, *layer);
  // twin_tables holds bare pointers into these vectors, so storage has to live until the last use
  // of twin_tables.
  std::vector<std::vector<std::uint16_t>> storage;
  storage.reserve(changed.size());
  std::vector<TwinTable> twin_tables;
  for (std::size_t i = 0; deep && i < changed.size(); ++i) {
    storage.push_back(deep_table(static_cast<std::size_t>(changed[i])));
    twin_tables.push_back({changed[i], storage.back().data()});
  }
  // A false result is not an error here: control falls through to the plane-by-plane path below.
  if (deep && commit_table_map(document, tx, layer_id, twin_tables, scope)) return true;
  if (!deep && document.depth != 16) {
    std::vector<PlaneTable> plane_tables;
    for (std::int32_t p : changed) plane_tables.push_back({p, tables[static_cast<std::size_t>(p)].data()});
    if (commit_byte_table_map(document, tx, layer_id, plane_tables, scope)) return true;
  }
  // Every changed plane is registered with the transaction before any of its pixels are written
  // below.
  for (std::int32_t p : changed)
    tx.touch_plane_rect(layer_id, make_edit_target(kColourPlaneTarget, p), scope.rect, blend_coverage(document, scope));
  if (deep) {
    // A failure leaves before tx.commit() is reached.
    if (!map_twins(document, *layer, twin_tables, scope, err)) return false;
    tx.deep_written = true;
  } else {
    for (std::int32_t p : changed) {
      const TableSet t = uniform_tables(tables[static_cast<std::size_t>(p)].data());
      if (scope.whole) {
        if (!apply_unmasked(*layer, t, {p}, false, err)) return false;
      } else {
        apply_masked(document, *layer, t, {p}, false, scope.rect, err);
      }
    }
    // A table can produce greys, so the plane is made two-valued again. The rectangle is moved
    // from document to layer coordinates: top 30 in a layer starting at 10 becomes row 20.
    if (document.mode == Mode::Bitmap)
      binarize_rect_u8(layer->planes[0],
                       {scope.rect.top - layer->bounds.top, scope.rect.left - layer->bounds.left,
                        scope.rect.bottom - layer->bounds.top, scope.rect.right - layer->bounds.left});
  }
  tx.mark_dirty(layer_id, scope.rect);
  tx.commit();
  return true;
}

bool curves(DivuzDocument& document, History& history, std::uint64_t layer_id, const CurveBands& bands,
            std::string* err) {
  if (document.mode == Mode::Indexed || document.mode == Mode::RGB) {
    const TableSet16 deep = document.depth == 16 ? curves_tables_u16(bands, document.mode) : TableSet16{};
    return apply_tables(document, history, layer_id, curves_tables(bands, document.mode), "Curves", err, -1, false,
                        DeepTables(deep));
  }
  // Checked before the tables are built, so a missing layer or a busy history costs no table work.
  if (resolve_pixel_layer(document, layer_id, err) == nullptr || !history_is_free(history, err)) return false;
  std::vector<std::vector<std::uint8_t>> tables;
  if (!curves_preview_tables(document, layer_id, bands, &tables, err)) return false;
  const std::vector<std::uint16_t> master = band_u16(bands, 0);
  const Mode mode = document.mode;
  // The lambda captures by reference, which works because plane_tables_apply calls it only before
  // returning.
  return plane_tables_apply(
      document, history, layer_id, tables,
      [&](std::size_t plane) { return plane_table_u16(bands, mode, plane, master); }, "Curves", err);
}

}  // namespace photodoc::pixel_ops
