/*
 * Turns the trace settings into slider rows, whole-step edits and the bundle of values handed to
 * the trace callback. Two factories differ in heading and blurb and share one builder for the
 * rest. The engine and mode strings decide which rows are listed, but value() and setValue() reach
 * a field whether or not it is listed. trace() takes a fresh snapshot through values(), which
 * derives the two curve tolerances from precision.
 */
#include "Brenlow/models/dialogs/WexoImageTraceDialog.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "packages/utilities/foundation/extensions.h"

namespace brenlow {

namespace {

WexoImageTraceDialog trace_dialog_made(std::string heading, std::string blurb, std::function<void()> onCancel,
                          std::function<void(const WexoImageTraceDialog::TraceValues&)> onTrace) {
  WexoImageTraceDialog d;
  d.heading = std::move(heading);
  d.blurb = std::move(blurb);
  d.onCancel = std::move(onCancel);
  d.onTrace = std::move(onTrace);
  return d;
}

}  // namespace

WexoImageTraceDialog WexoImageTraceDialog::convertToVector(std::function<void()> onCancel,
                                                           std::function<void(const TraceValues&)> onTrace) {
  return trace_dialog_made(utilities::localized("Convert to Vector"),
              utilities::localized("Traces the selected image and replaces it with editable vector paths."),
              std::move(onCancel), std::move(onTrace));
}

WexoImageTraceDialog WexoImageTraceDialog::traceImage(std::function<void()> onCancel,
                                                      std::function<void(const TraceValues&)> onTrace) {
  return trace_dialog_made(utilities::localized("Trace Image"),
              utilities::localized(
                  "Traces the chosen image into editable vector paths and adds them to the current document."),
              std::move(onCancel), std::move(onTrace));
}

std::vector<WexoImageTraceDialog::SliderRow> WexoImageTraceDialog::rows() const {
  std::vector<SliderRow> out;
  // Black and white drops just the colour row of either engine; "gray" keeps it. Any engine string
  // other than "hq" gets the second set of rows.
  const bool colour = mode != "bw";
  if (engine == "hq") {
    if (colour) out.push_back({"Detail", Field::colorPrecision, 1, 8});
    out.push_back({"Denoise", Field::speckle, 0, 16});
    out.push_back({"Corners", Field::corner, 0, 180});
  } else {
    if (colour) out.push_back({"Colors", Field::colors, 2, 64});
    out.push_back({"Detail", Field::precision, 0, 10});
    out.push_back({"Simplify", Field::detail, 0, 20});
    out.push_back({"Blur", Field::blur, 0, 5});
  }
  return out;
}

double WexoImageTraceDialog::value(Field field) const {
  switch (field) {
    case Field::colors: return colors;
    case Field::detail: return detail;
    case Field::precision: return precision;
    case Field::blur: return blur;
    case Field::colorPrecision: return colorPrecision;
    case Field::speckle: return speckle;
    case Field::corner: return corner;
  }
  return 0;
}

void WexoImageTraceDialog::setValue(Field field, double v) {
  // Indexed by the Field value, so the pairs must stay in the enum's order and agree with the
  // ranges in rows(). Field::precision is 2 and picks {0, 10}.
  static constexpr std::pair<double, double> kRanges[] = {{2, 64}, {0, 20}, {0, 10}, {0, 5},
                                                          {1, 8},  {0, 16}, {0, 180}};
  const auto [lo, hi] = kRanges[static_cast<int>(field)];
  // NaN would pass through clamp and reach the integer casts in values(). Infinities are dropped
  // here too, not clamped to an end.
  if (!std::isfinite(v)) return;
  // Halves round away from zero before clamping: 2.5 colors becomes 3, and 70 becomes 64.
  const double stepped = std::clamp(std::round(v), lo, hi);
  switch (field) {
    case Field::colors: colors = stepped; break;
    case Field::detail: detail = stepped; break;
    case Field::precision: precision = stepped; break;
    case Field::blur: blur = stepped; break;
    case Field::colorPrecision: colorPrecision = stepped; break;
    case Field::speckle: speckle = stepped; break;
    case Field::corner: corner = stepped; break;
  }
}

// A higher precision gives a tighter tolerance: 0 yields 10, 5 yields 1 and 10 yields 0.1.
double WexoImageTraceDialog::tolerance() const { return std::pow(10.0, (5.0 - precision) / 5.0); }

WexoImageTraceDialog::TraceValues WexoImageTraceDialog::values() const {
  // setValue() leaves whole numbers, but the fields are public, so a fraction written directly is
  // cut: 7.9 becomes 7.
  const auto whole = [](double v) { return static_cast<std::int64_t>(std::trunc(v)); };
  const double t = tolerance();
  // Filled by position, so the order must follow TraceValues. detail lands in pathomit, and one
  // tolerance serves both ltres and qtres.
  return {mode, whole(colors), whole(detail), whole(blur), t, t, engine, whole(colorPrecision), whole(speckle),
          whole(corner)};
}

void WexoImageTraceDialog::cancel() const {
  if (onCancel) onCancel();
}

void WexoImageTraceDialog::trace() const {
  if (onTrace) onTrace(values());
}

}  // namespace brenlow
