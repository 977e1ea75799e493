/*
 * Turns reports about the selection, a running gesture, the pointer and the last measurement into
 * rows of label and text. The constructor subscribes to the view models, and the callbacks store a
 * box relative to the ruler origin, an angle and a pointer position, calling will_change() before
 * the stored values change. readout() formats that state on demand and asks the window's functions
 * for units, raster facts and a colour sample at that moment, so no formatted text is kept. While
 * live metrics exist, selection reports do not replace the gesture's box.
 */
#include "Brenlow/models/palettes/WexoInfoPaletteModel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Brenlow/models/palettes/WexoMeasureVM.h"
#include "Brenlow/models/settings/ruler_units.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "packages/utilities/units/WexoSetupUnits.h"
#include "packages/utilities/units/length_format.h"
#include "platform/numbers.h"

namespace brenlow {
namespace {

constexpr const char* kNone = "\u2014";

// Rounds halves away from zero, so 49.5 with "%" gives "50%". NaN and infinity give the dash
// without the suffix.
std::string whole(double value, const char* suffix) {
  if (!std::isfinite(value)) return kNone;
  return platform::format_fixed(std::round(value), 0) + suffix;
}

WexoInfoColumn cmyk_column(const std::optional<skiabridge::WexoDivuzSample>& s) {
  static const char* const labels[] = {"C:", "M:", "Y:", "K:"};
  WexoInfoColumn column;
  for (int i = 0; i < 4; ++i) column.push_back({labels[i], s ? whole(s->cmyk[i], "%") : kNone});
  return column;
}

WexoInfoColumn rgb_rows(const std::optional<skiabridge::WexoDivuzSample>& s) {
  return {{"R:", s ? whole(s->r, "") : kNone}, {"G:", s ? whole(s->g, "") : kNone}, {"B:", s ? whole(s->b, "") : kNone}};
}

}  // namespace

WexoInfoPaletteModel::WexoInfoPaletteModel(std::shared_ptr<SVGInfoPanelVM> vm, std::shared_ptr<WexoMeasureVM> measure,
                                           Window window)
    : vm_(std::move(vm)), measure_(std::move(measure)), window_(std::move(window)) {
  // The subscribed callbacks hold a weak reference to the flag. Once the model and its alive_ are
  // gone, lock() fails and a late call returns before it touches this.
  std::weak_ptr<bool> alive = alive_;
  if (measure_) {
    measure_observer_ = measure_->add_observer([this, alive] {
      if (alive.lock()) will_change();
    });
  }
  // Without a panel view model only measurements are followed. The destructor tests vm_ in the
  // same way, because the two subscription ids then stay 0.
  if (!vm_) return;
  cursor_ = vm_->divuz_cursor();
  cursor_subscription_ = vm_->divuz_cursor_pub.subscribe([this, alive](const std::optional<WexoDivuzCursor>& c) {
    if (!alive.lock()) return;
    will_change();
    cursor_ = c;
  });
  live_subscription_ = vm_->live_metrics_pub.subscribe([this, alive](const std::optional<WexoLiveGestureMetrics>& m) {
    if (!alive.lock()) return;
    if (m) {
      applyLive(*m);
      return;
    }
    // No metrics means the gesture has ended: its angle goes and the box falls back to the panel's
    // present selection. The change is announced here because the angle is reset before applyPanel
    // makes its own announcement.
    will_change();
    live_angle_.reset();
    applyPanel(vm_->svg_panel());
  });
  if (vm_->live_metrics()) applyLive(*vm_->live_metrics());
  // Created after any running gesture has been applied, so a report from the follower already
  // finds the gesture's box in place.
  follower_.emplace(vm_, [this](const std::optional<SVGSelectedPanel>& panel) {
    // A running gesture's box wins over selection reports.
    if (!vm_->live_metrics()) applyPanel(panel);
  });
}

WexoInfoPaletteModel::~WexoInfoPaletteModel() {
  // The follower's callback uses this and vm_ without the alive test, so it is removed first,
  // while both still exist.
  follower_.reset();
  *alive_ = false;
  if (vm_) {
    vm_->divuz_cursor_pub.unsubscribe(cursor_subscription_);
    vm_->live_metrics_pub.unsubscribe(live_subscription_);
  }
  if (measure_) measure_->remove_observer(measure_observer_);
}

// A missing function gives the point (0, 0). A non-finite coordinate becomes 0 on its own axis, so
// it cannot spread into x_ or y_.
WexoInfoPaletteModel::Window::Point WexoInfoPaletteModel::origin() const {
  Window::Point o = window_.rulerOrigin ? window_.rulerOrigin() : Window::Point{};
  if (!std::isfinite(o.x)) o.x = 0;
  if (!std::isfinite(o.y)) o.y = 0;
  return o;
}

// Positions are stored relative to the ruler origin and sizes as they are: a box at x 110 with the
// origin at 100 stores 10 and keeps its width. The origin is taken when the report arrives, and
// readout() does not subtract it again.
void WexoInfoPaletteModel::applyPanel(const std::optional<SVGSelectedPanel>& panel) {
  will_change();
  if (!panel || !panel->has_selection) {
    has_sel_ = false;
    x_ = y_ = w_ = h_ = 0;
    return;
  }
  WexoRect box;
  if (panel->multiselected >= 1 && panel->svgMultiElementsFrame) {
    box = *panel->svgMultiElementsFrame;
  } else if (panel->svgElementFrame) {
    box = *panel->svgElementFrame;
  } else {
    box = panel->selectionFrame();
  }
  const Window::Point o = origin();
  has_sel_ = true;
  x_ = box.x - o.x;
  y_ = box.y - o.y;
  w_ = box.width;
  h_ = box.height;
}

void WexoInfoPaletteModel::applyLive(const WexoLiveGestureMetrics& m) {
  will_change();
  const Window::Point o = origin();
  has_sel_ = true;
  x_ = m.x - o.x;
  y_ = m.y - o.y;
  w_ = m.w;
  h_ = m.h;
  // A non-finite angle is stored as none, so readout() leaves the angle row out instead of showing
  // a dash.
  live_angle_ = m.angle && std::isfinite(*m.angle) ? m.angle : std::nullopt;
}

std::string WexoInfoPaletteModel::measureNumber(double value, const std::string& units) {
  if (!std::isfinite(value)) return kNone;
  if (units == "mm") return platform::format_fixed(std::round(value), 0);
  // 12 gives "12" and 12.345678 gives "12.35". Whole values of 1e15 and more also take the
  // two-decimal form. Angles pass through here with the document unit, so under "mm" an angle of
  // 12.6 reads 13.
  if (value == std::floor(value) && std::fabs(value) < 1e15) return platform::format_fixed(value, 0);
  return platform::format_fixed(value, 2);
}

// The mode picks the left column and CMYK fills the right one, except in mode 4, where CMYK moves
// left and H, S and B stand on the right. Modes without a case, 3 among them, show R, G and B.
std::vector<WexoInfoColumn> WexoInfoPaletteModel::colourColumns(
    int mode, const std::optional<skiabridge::WexoDivuzSample>& sample) {
  // A sample of nothing (outside the image, no covered pixel) reads as none.
  const std::optional<skiabridge::WexoDivuzSample> s = sample && sample->valid ? sample : std::nullopt;
  WexoInfoColumn left;
  switch (mode) {
    case 0:
    case 1: left = {{"K:", s ? whole(s->grayK, "%") : kNone}}; break;
    case 2: {
      // A negative index shows as a dash while the R, G and B rows still show their values.
      left = {{"Idx:", s && s->index >= 0 ? std::to_string(s->index) : kNone}};
      for (const WexoInfoRow& row : rgb_rows(s)) left.push_back(row);
      break;
    }
    case 4: {
      left = cmyk_column(s);
      WexoInfoColumn hsb = {{"H:", s ? whole(s->hsb[0], "\u00b0") : kNone},
                            {"S:", s ? whole(s->hsb[1], "%") : kNone},
                            {"B:", s ? whole(s->hsb[2], "%") : kNone}};
      return {left, hsb};
    }
    case 5:
      left = {{"L:", s ? whole(s->lab[0], "") : kNone},
              {"a:", s ? whole(s->lab[1], "") : kNone},
              {"b:", s ? whole(s->lab[2], "") : kNone}};
      break;
    case 6: {
      if (!s) {
        left = {{"1:", kNone}};
        break;
      }
      // The count a hostile sample claims is bounded before rows are made.
      const int count = std::clamp<int>(s->channelCount, 1, 64);
      // channels is read at 0 to 7 only, so a count of 10 gives values in rows 1 to 8 and dashes
      // in rows 9 and 10. A count of 0 still makes one row.
      for (int i = 0; i < count; ++i)
        left.push_back({std::to_string(i + 1) + ":", i < 8 ? whole(s->channels[i], "") : kNone});
      break;
    }
    default: left = rgb_rows(s); break;
  }
  return {left, cmyk_column(s)};
}

WexoInfoReadout WexoInfoPaletteModel::readout() const {
  WexoInfoReadout r;
  const std::string units = window_.documentUnit ? window_.documentUnit() : std::string("pt");
  const int unit = static_cast<int>(utilities::unitIndex(units));
  const std::string abbreviation(utilities::wexo_setup_unit(unit).abbreviation);
  const double per_unit = utilities::wexo_setup_unit(unit).points_per_unit;
  // Without a selection the zeros left by applyPanel must read as dashes, not as real lengths of
  // 0.
  const auto length = [&](double points) {
    return has_sel_ && std::isfinite(points) ? utilities::formatLengthShort(points, unit) + " " + abbreviation
                                             : std::string(kNone);
  };
  // A stored cursor selects the raster block even when the pointer is outside; its inside flag
  // only decides between values and dashes for the colour and for X and Y.
  if (cursor_) {
    r.raster = true;
    const std::optional<Window::Raster> raster = window_.raster ? window_.raster() : std::nullopt;
    // The defaults, 72 dpi and mode 3, let the rows be built without a raster. Tests that need a
    // real one look at raster itself.
    const Window::Raster facts = raster.value_or(Window::Raster{});
    std::optional<skiabridge::WexoDivuzSample> sample;
    if (cursor_->inside && raster && raster->hasDocument && window_.sample) sample = window_.sample(cursor_->x, cursor_->y);
    r.colour = colourColumns(raster ? facts.mode : 3, sample);
    const int ruler = window_.rulerUnit ? window_.rulerUnit() : 0;
    const auto ruler_text = [&](double pixels, double extent) {
      return format_ruler_length(ruler, pixels, facts.dpi, extent);
    };
    const double cols = static_cast<double>(facts.cols), rows = static_cast<double>(facts.rows);
    r.position = {{{"X:", cursor_->inside ? ruler_text(cursor_->x, cols) : kNone},
                   {"Y:", cursor_->inside ? ruler_text(cursor_->y, rows) : kNone}}};
    // NaN fails the comparisons with 0 and infinity fails isfinite, so W and H show either two
    // usable sizes or two dashes.
    const bool sized = raster && facts.hasDocument && facts.hasSelection && facts.selectionWidth > 0 &&
                       facts.selectionHeight > 0 && std::isfinite(facts.selectionWidth) &&
                       std::isfinite(facts.selectionHeight);
    r.position.push_back({{"W:", sized ? ruler_text(std::round(facts.selectionWidth), cols) : kNone},
                          {"H:", sized ? ruler_text(std::round(facts.selectionHeight), rows) : kNone}});
  } else {
    r.position = {{{"X:", length(x_)}, {"Y:", length(y_)}}, {{"W:", length(w_)}, {"H:", length(h_)}}};
  }
  if (live_angle_) r.angle = WexoInfoRow{"\u2220:", measureNumber(*live_angle_, units) + " \u00b0"};
  if (measure_ && measure_->measure()) {
    const WexoMeasure& m = *measure_->measure();
    // measureNumber does not convert units, so the division happens here: at 72 points per unit,
    // 144 points reads as 2.
    const auto measured = [&](double points) { return measureNumber(points / per_unit, units) + " " + abbreviation; };
    r.measure = {{{"D:", measured(m.dist)}, {"\u2220:", measureNumber(m.angle, units) + " \u00b0"}},
                 {{"W:", measured(m.dx)}, {"H:", measured(m.dy)}}};
  }
  return r;
}

}  // namespace brenlow
