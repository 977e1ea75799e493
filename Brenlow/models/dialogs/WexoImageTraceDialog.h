#pragma once

// The Image Trace dialog's settings without Qt: the engine ("standard" or
// "hq") and colour mode ("color", "gray", "bw"), the sliders the chosen
// engine uses, and the ten values Trace hands on. Every value is passed
// whatever is shown; hidden sliders keep theirs. Nothing is remembered
// between openings. Main thread.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace brenlow {

class WexoImageTraceDialog {
 public:
  // What Trace hands on, in the order the model's trace commands take.
  struct TraceValues {
    std::string mode;
    std::int64_t colors = 0;
    std::int64_t pathomit = 0;
    std::int64_t blur = 0;
    double ltres = 0;
    double qtres = 0;
    std::string engine;
    std::int64_t colorPrecision = 0;
    std::int64_t filterSpeckle = 0;
    std::int64_t cornerThreshold = 0;
    bool operator==(const TraceValues&) const = default;
  };

  enum class Field { colors, detail, precision, blur, colorPrecision, speckle, corner };

  struct SliderRow {
    std::string label;
    Field field;
    double min = 0;
    double max = 0;
  };

  static constexpr double kWidth = 380;

  // The two openers' texts.
  static WexoImageTraceDialog convertToVector(std::function<void()> onCancel,
                                              std::function<void(const TraceValues&)> onTrace);
  static WexoImageTraceDialog traceImage(std::function<void()> onCancel,
                                         std::function<void(const TraceValues&)> onTrace);

  std::string heading;
  std::string blurb;
  std::string mode = "color";
  double colors = 16;
  double detail = 8;
  double precision = 5;
  double blur = 0;
  std::string engine = "hq";
  double colorPrecision = 6;
  double speckle = 4;
  double corner = 60;
  std::function<void()> onCancel;
  std::function<void(const TraceValues&)> onTrace;

  // The slider rows shown for the current engine and mode, top to bottom.
  std::vector<SliderRow> rows() const;
  double value(Field field) const;
  // Moves in whole steps within the row's range.
  void setValue(Field field, double v);
  // 10 to the power (5 − precision) / 5.
  double tolerance() const;
  TraceValues values() const;

  void cancel() const;
  void trace() const;
};

}  // namespace brenlow
