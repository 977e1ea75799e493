// Ruler ticks and labels.

#include "SkiaBridge/WexoSkiaRulerView.h"

#include <cmath>
#include <cstdio>

#include "platform/numbers.h"

namespace skiabridge {

namespace {

// Ascending order matters, since labelStep returns the first entry that is long enough. The last
// entry is also its fallback.
constexpr double kSteps[] = {0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000};

// The top byte is alpha, and each byte becomes a fraction of 255: 0xFF2C2C2C gives opaque grey at
// 44/255.
void set_colour(cairo_t* cr, unsigned argb) {
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                        ((argb >> 24) & 0xFF) / 255.0);
}

// Digits after the point in the "%g" text of the step.
int step_decimals(double step) {
  // "0.1" has three characters with the point at index 1, so 3 - 1 - 1 gives one decimal.
  const std::string text = platform::format_general(step);
  const std::size_t dot = text.find('.');
  return dot == std::string::npos ? 0 : static_cast<int>(text.size() - dot - 1);
}

}  // namespace

void WexoSkiaRulerView::updateWithBase(double base, double zoom) {
  base_ = base;
  zoom_ = zoom;
  setNeedsRender();
}

void WexoSkiaRulerView::setUnitScale(double scale) {
  if (scale == unitScale_) return;
  unitScale_ = scale;
  setNeedsRender();
}

double WexoSkiaRulerView::labelStep(double points_per_unit) {
  for (double step : kSteps) {
    // At 3 points per unit a label needs 50 / 3 = 16.7 units, so the step is 20 and labels lie 60
    // points apart.
    if (step >= 50 / points_per_unit) return step;
  }
  return 50000;
}

std::string WexoSkiaRulerView::labelText(double value, double step) {
  double v = 0;
  if (step >= 1) {
    v = std::round(value);
  } else {
    // At step 0.1, 0.30000000000000004 is scaled to about 3, rounded to 3 and divided back to 0.3.
    const double scale = std::pow(10.0, step_decimals(step));
    v = std::round(value * scale) / scale;
  }
  if (v == 0) v = 0;  // no negative zero
  // The bound keeps the cast inside the range of long long; larger values and fractions go to
  // format_general.
  if (v == std::trunc(v) && std::fabs(v) < 9e18) {
    const long long whole = static_cast<long long>(v);
    // Zero is a multiple of 1000 too and must stay "0". 1500 stays "1500", while -1000 becomes
    // "-1K".
    if (whole != 0 && whole != 1000 && whole % 1000 == 0) {
      return std::to_string(static_cast<long long>(std::round(v / 1000))) + "K";
    }
    return std::to_string(whole);
  }
  return platform::format_general(v);
}

void WexoSkiaRulerView::render(cairo_t* cr, double width, double height) const {
  cairo_save(cr);
  set_colour(cr, kBackground);
  // SOURCE replaces the old pixels, alpha included, instead of blending. The restore keeps this
  // operator away from the ticks.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_restore(cr);
  if (!cornerOnly_) drawTicks(cr, width, height);
}

void WexoSkiaRulerView::drawTicks(cairo_t* cr, double width, double height) const {
  const double length = horizontal_ ? width : height;
  // Written as negations so that NaN is turned away along with zero and negative values.
  if (!(zoom_ > 0) || !(length > 0)) return;
  const double unit = std::isfinite(unitScale_) && unitScale_ > 0 ? unitScale_ : 1;
  const double ppu = zoom_ * unit;
  const double step = labelStep(ppu);
  const double major = ppu * step;
  if (!(major > 0)) return;

  cairo_save(cr);
  set_colour(cr, kTickColour);
  cairo_set_line_width(cr, 1);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 9);
  auto line = [cr](double x0, double y0, double x1, double y1) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
  };
  const double t = kThickness;
  // Starts one step before the last label at or before the ruler's start, so ticks and text
  // reaching in from outside are drawn. With base -130 and labels 100 points apart, floor(1.3) - 1
  // gives k = 0.
  double k = std::floor((0 - base_) / ppu / step) - 1;
  // A ruler a few thousand points long has at most a hundred labels; the
  // bound only stops a camera whose numbers have run away.
  for (int labels = 0; labels < 10000; ++labels, k += 1) {
    const double value = step * k;
    const double u = base_ + value * ppu;
    if (!(u <= length + 60)) break;
    if (u >= -60) {
      const double c = static_cast<float>(u + 0.5);
      horizontal_ ? line(c, 0, c, t) : line(0, c, t, c);
    }
    for (int j = 1; j <= 9; ++j) {
      const double p = u + j * major / 10;
      if (p < -1 || p > length + 1) continue;
      const double q = p + 0.5;
      // Minor ticks grow from the edge at 16: odd ones end at 12 and are 4 points long, even ones
      // end at 10 and are 6 long.
      const double end = j % 2 == 1 ? 12 : 10;
      horizontal_ ? line(q, t, q, end) : line(t, q, end, q);
    }
    if (u >= -60) {
      cairo_stroke(cr);
      const std::string label = labelText(value, step);
      if (horizontal_) {
        cairo_move_to(cr, u + 2, 8);
        cairo_show_text(cr, label.c_str());
      } else {
        // A vertical ruler stacks the label one character at a time, 9 points apart, without
        // rotating the text.
        for (std::size_t i = 0; i < label.size(); ++i) {
          const char one[2] = {label[i], 0};
          cairo_move_to(cr, 1, u + 9 + 9 * static_cast<double>(i));
          cairo_show_text(cr, one);
        }
      }
    }
  }
  // Strokes minor ticks still in the path when the last interval began too far outside to get a
  // label.
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace skiabridge
