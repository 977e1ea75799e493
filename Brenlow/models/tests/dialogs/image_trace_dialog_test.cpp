// The Image Trace dialog's model: the rows each engine and mode show, the
// values Trace hands on (hidden ones included), and the tolerance.

#include "Brenlow/models/dialogs/WexoImageTraceDialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace brenlow {
namespace {

using Field = WexoImageTraceDialog::Field;

// Keeps the display order, so comparing the result checks the order of the rows as well as their
// presence.
std::vector<std::string> labels(const WexoImageTraceDialog& d) {
  std::vector<std::string> out;
  for (const auto& row : d.rows()) out.push_back(row.label);
  return out;
}

TEST(ImageTraceDialog, OpensOnTheHighQualityEngineAndPassesItsValues) {
  // The callbacks write to these locals by reference, so both must outlive the last trace() or
  // cancel() call.
  std::optional<WexoImageTraceDialog::TraceValues> traced;
  int cancelled = 0;
  const WexoImageTraceDialog d = WexoImageTraceDialog::convertToVector(
      [&] { ++cancelled; }, [&](const WexoImageTraceDialog::TraceValues& v) { traced = v; });
  EXPECT_EQ(d.heading, "Convert to Vector");
  EXPECT_EQ(d.blurb, "Traces the selected image and replaces it with editable vector paths.");
  EXPECT_EQ(labels(d), (std::vector<std::string>{"Detail", "Denoise", "Corners"}));
  d.trace();
  ASSERT_TRUE(traced);
  EXPECT_EQ(*traced, (WexoImageTraceDialog::TraceValues{"color", 16, 8, 0, 1.0, 1.0, "hq", 6, 4, 60}));
  d.cancel();
  EXPECT_EQ(cancelled, 1);
  const WexoImageTraceDialog other = WexoImageTraceDialog::traceImage(nullptr, nullptr);
  EXPECT_EQ(other.heading, "Trace Image");
  other.trace();  // without callbacks nothing runs
}

TEST(ImageTraceDialog, RowsFollowTheEngineAndMode) {
  const struct {
    const char* engine;
    const char* mode;
    std::vector<std::string> rows;
  } cases[] = {
      {"hq", "color", {"Detail", "Denoise", "Corners"}},
      {"hq", "gray", {"Detail", "Denoise", "Corners"}},
      {"hq", "bw", {"Denoise", "Corners"}},
      {"standard", "color", {"Colors", "Detail", "Simplify", "Blur"}},
      {"standard", "bw", {"Detail", "Simplify", "Blur"}},
  };
  for (const auto& c : cases) {
    WexoImageTraceDialog d;
    d.engine = c.engine;
    d.mode = c.mode;
    EXPECT_EQ(labels(d), c.rows) << c.engine << " " << c.mode;
  }
  WexoImageTraceDialog d;
  d.engine = "standard";
  // Labels and field names do not line up here: the row labelled Detail edits precision, and the
  // row labelled Simplify edits detail. Go by the field, not the label, when changing a row.
  const std::vector<WexoImageTraceDialog::SliderRow> rows = d.rows();
  EXPECT_EQ(rows[0].field, Field::colors);
  EXPECT_EQ(rows[0].min, 2);
  EXPECT_EQ(rows[0].max, 64);
  EXPECT_EQ(rows[1].field, Field::precision);
  EXPECT_EQ(rows[2].field, Field::detail);
  EXPECT_EQ(rows[3].max, 5);
}

TEST(ImageTraceDialog, HiddenSlidersKeepTheirValuesAndTheToleranceFollowsDetail) {
  std::optional<WexoImageTraceDialog::TraceValues> traced;
  WexoImageTraceDialog d = WexoImageTraceDialog::traceImage(
      nullptr, [&](const WexoImageTraceDialog::TraceValues& v) { traced = v; });
  // setValue() rounds to a whole number and holds it in the slider's range: 40.6 becomes 41, 99
  // becomes 16 and -3 becomes 0. Colors has no row in the "bw" mode chosen below, yet its 41 still
  // reaches the trace callback.
  d.setValue(Field::colors, 40.6);
  d.setValue(Field::speckle, 99);
  d.setValue(Field::corner, -3);
  d.engine = "standard";
  d.mode = "bw";
  const struct {
    double precision;
    double tolerance;
  } tolerances[] = {{0, 10}, {5, 1}, {10, 0.1}, {2.5, std::sqrt(10.0)}};
  // The table fits 10^(1 - precision / 5): every 5 steps of precision divide the tolerance by ten,
  // and 2.5 gives 10^0.5, about 3.162. The near comparison absorbs floating-point error.
  for (const auto& t : tolerances) {
    d.precision = t.precision;
    EXPECT_NEAR(d.tolerance(), t.tolerance, 1e-12);
  }
  // At 10 the tolerance is 0.1, and trace() hands that one number on as both ltres and qtres.
  d.setValue(Field::precision, 10);
  d.trace();
  ASSERT_TRUE(traced);
  EXPECT_EQ(traced->mode, "bw");
  EXPECT_EQ(traced->colors, 41);
  EXPECT_EQ(traced->filterSpeckle, 16);
  EXPECT_EQ(traced->cornerThreshold, 0);
  EXPECT_NEAR(traced->ltres, 0.1, 1e-12);
  EXPECT_EQ(traced->ltres, traced->qtres);
  EXPECT_EQ(traced->engine, "standard");
  // Form values with a fraction are cut toward zero.
  d.blur = 4.9;
  // The direct assignment skipped setValue(), so the fraction reached values(), which cuts where
  // setValue() rounds: 4.9 gives 4, while 40.6 gave 41.
  EXPECT_EQ(d.values().blur, 4);
}

}  // namespace
}  // namespace brenlow
