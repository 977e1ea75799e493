/*
 * Turns the content of one PDF page into SVG path elements. Converter receives operands one at a
 * time and keeps them until an operator arrives, which run then carries out on the graphics state,
 * the path under construction or the counters in the shared PdfToSvgResult. Path points are
 * transformed as they are added, and a painting operator writes the finished path to body.
 * pdf_to_svg opens the file, measures the page, runs the scan, then wraps body in a group that
 * flips PDF's upward y axis to SVG's downward one.
 */
#include "raster-formats/smart-object/pdf_to_svg.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "platform/numbers.h"
#include "raster-formats/smart-object/pdf_reader.h"
#include "raster-formats/smart-object/pdf_reader.h"

namespace photodoc {

// 12.5 is formatted as 12.5000 and trimmed to 12.5, and 3.0000 loses its zeros and then its point.
// The trimming runs only when there is a point, or 100 could lose its own zeros.
std::string pdf_number(double value) {
  if (value == 0) return "0";
  std::string text = platform::format_fixed(value, 4);
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  // A tiny negative such as -0.00001 rounds to -0.0000 and is trimmed to -0.
  if (text == "-0") text = "0";
  return text;
}

std::string pdf_hex_color(double r, double g, double b) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out = "#";
  for (double v : {r, g, b}) {
    const double scaled = std::round(v * 255);
    // NaN passes through clamp unchanged and converting it to int is undefined, so it is caught
    // first. A component of 0.5 gives 127.5, rounds to 128 and is written as 80.
    const int c = std::isnan(scaled) ? 0 : static_cast<int>(std::clamp(scaled, 0.0, 255.0));
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 15]);
  }
  return out;
}

namespace {

struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

// `first` applies first, then `then`.
Matrix concat(const Matrix& first, const Matrix& then) {
  // Points are row vectors here, so the first matrix stands on the left. A move by 10 followed by
  // a doubling gives e = 10 * 2 = 20; the other order would give 10.
  return {first.a * then.a + first.b * then.c,
          first.a * then.b + first.b * then.d,
          first.c * then.a + first.d * then.c,
          first.c * then.b + first.d * then.d,
          first.e * then.a + first.f * then.c + then.e,
          first.e * then.b + first.f * then.d + then.f};
}

struct SavedState {
  Matrix ctm;
  std::array<double, 3> fill_rgb;
  std::array<double, 3> stroke_rgb;
  double line_width;
};

class Converter final : public smart_object::PdfContentSink {
 public:
  explicit Converter(PdfToSvgResult& result) : r_(result) {}

  void number(double value) override { operands_.push_back(value); }
  void other() override { operands_.push_back(std::nullopt); }
  // Operands are dropped after each operator, known or not, so leftovers can't reach the next one.
  void op(const std::string& name) override {
    run(name);
    operands_.clear();
  }

  std::string body;

 private:
  bool pop(double& v) {
    if (operands_.empty() || !operands_.back()) return false;
    v = *operands_.back();
    operands_.pop_back();
    return true;
  }
  // Pops n operands into out[0..n) in their written order.
  template <std::size_t N>
  bool take(std::array<double, N>& out) {
    // The last operand is popped first, so the array fills from its end; surplus operands below
    // are ignored. On failure the array may be partly filled, so callers act only on true.
    for (std::size_t i = N; i-- > 0;)
      if (!pop(out[i])) return false;
    return true;
  }

  void point(double x, double y) {
    path_ += pdf_number(ctm_.a * x + ctm_.c * y + ctm_.e);
    path_ += ' ';
    path_ += pdf_number(ctm_.b * x + ctm_.d * y + ctm_.f);
    path_ += ' ';
  }
  void move(double x, double y) {
    path_ += 'M';
    point(x, y);
    // Kept in untransformed coordinates, because point applies the matrix again when v reuses the
    // current point.
    current_ = start_ = {x, y};
    has_point_ = true;
  }
  void line(double x, double y) {
    if (!has_point_) {
      move(x, y);
      return;
    }
    path_ += 'L';
    point(x, y);
    current_ = {x, y};
  }
  void curve(double x1, double y1, double x2, double y2, double x3, double y3) {
    path_ += 'C';
    point(x1, y1);
    point(x2, y2);
    point(x3, y3);
    current_ = {x3, y3};
  }
  void close() {
    if (!has_point_) return;
    path_ += "Z ";
    current_ = start_;
  }
  void end_path() {
    // A W or W* waits for the operator that ends its path, so it is counted here, once per path
    // even if repeated.
    if (clip_pending_) {
      ++r_.clips_ignored;
      clip_pending_ = false;
    }
    path_.clear();
    has_point_ = false;
  }
  void paint(bool fill, bool stroke, bool even_odd) {
    if (!path_.empty()) {
      std::string d = path_;
      while (!d.empty() && d.back() == ' ') d.pop_back();
      body += "<path fill=\"";
      body += fill ? pdf_hex_color(fill_[0], fill_[1], fill_[2]) : std::string("none");
      body += '"';
      if (fill && even_odd) body += " fill-rule=\"evenodd\"";
      if (stroke) {
        const double det = ctm_.a * ctm_.d - ctm_.c * ctm_.b;
        // SVG gets one width, so the line width is scaled by the square root of the determinant: a
        // matrix that doubles both axes has determinant 4 and turns width 3 into 6.
        double width = line_width_ * std::sqrt(std::fabs(det));
        // Width 0, PDF's thinnest line, would vanish in SVG, so it is drawn one user unit wide, or
        // 1 when the matrix is flat.
        if (!(width > 0)) width = det != 0 ? std::sqrt(std::fabs(det)) : 1;
        body += " stroke=\"" + pdf_hex_color(stroke_[0], stroke_[1], stroke_[2]) + "\" stroke-width=\"" +
                pdf_number(width) + "\"";
      }
      body += " d=\"" + d + "\"/>\n";
      ++r_.paths;
      if (fill) ++r_.filled;
      if (stroke) ++r_.stroked;
    }
    end_path();
  }
  void skip(const char* kind) {
    const auto it = std::find(r_.skipped_kinds.begin(), r_.skipped_kinds.end(), kind);
    if (it != r_.skipped_kinds.end()) {
      ++r_.skipped_counts[static_cast<std::size_t>(it - r_.skipped_kinds.begin())];
    } else {
      r_.skipped_kinds.emplace_back(kind);
      r_.skipped_counts.push_back(1);
    }
  }
  // Each ink is taken off white and darkened by black: 0, 0.5, 1, 0 gives 1, 0.5, 0, and full
  // black gives 0 throughout.
  static std::array<double, 3> cmyk(const std::array<double, 4>& v) {
    return {(1 - v[0]) * (1 - v[3]), (1 - v[1]) * (1 - v[3]), (1 - v[2]) * (1 - v[3])};
  }

  void run(const std::string& op) {
    if (op == "m") {
      std::array<double, 2> v;
      if (take(v)) move(v[0], v[1]);
    } else if (op == "l") {
      std::array<double, 2> v;
      if (take(v)) line(v[0], v[1]);
    } else if (op == "c") {
      std::array<double, 6> v;
      if (take(v)) curve(v[0], v[1], v[2], v[3], v[4], v[5]);
    } else if (op == "v") {
      std::array<double, 4> v;
      // v leaves out the first control point, which is the current point; y below leaves out the
      // second, which is the end point.
      if (take(v)) curve(current_[0], current_[1], v[0], v[1], v[2], v[3]);
    } else if (op == "y") {
      std::array<double, 4> v;
      if (take(v)) curve(v[0], v[1], v[2], v[3], v[2], v[3]);
    } else if (op == "re") {
      std::array<double, 4> v;
      if (take(v)) {
        move(v[0], v[1]);
        line(v[0] + v[2], v[1]);
        line(v[0] + v[2], v[1] + v[3]);
        line(v[0], v[1] + v[3]);
        path_ += "Z ";
        current_ = {v[0], v[1]};
      }
    } else if (op == "h") {
      close();
    } else if (op == "f" || op == "F") {
      paint(true, false, false);
    } else if (op == "f*") {
      paint(true, false, true);
    } else if (op == "S") {
      paint(false, true, false);
    } else if (op == "s") {
      close();
      paint(false, true, false);
    } else if (op == "B") {
      paint(true, true, false);
    } else if (op == "B*") {
      paint(true, true, true);
    } else if (op == "b") {
      close();
      paint(true, true, false);
    } else if (op == "b*") {
      close();
      paint(true, true, true);
    } else if (op == "n") {
      end_path();
    } else if (op == "W" || op == "W*") {
      clip_pending_ = true;
    } else if (op == "g" || op == "G") {
      std::array<double, 1> v;
      if (take(v)) (op == "g" ? fill_ : stroke_) = {v[0], v[0], v[0]};
    } else if (op == "rg" || op == "RG") {
      std::array<double, 3> v;
      if (take(v)) (op == "rg" ? fill_ : stroke_) = v;
    } else if (op == "k" || op == "K") {
      std::array<double, 4> v;
      if (take(v)) (op == "k" ? fill_ : stroke_) = cmyk(v);
    } else if (op == "w") {
      std::array<double, 1> v;
      if (take(v)) line_width_ = v[0];
    } else if (op == "cm") {
      std::array<double, 6> v;
      // The new matrix applies before the one in force, so nested transforms work in the
      // coordinates set up around them.
      if (take(v)) ctm_ = concat(Matrix{v[0], v[1], v[2], v[3], v[4], v[5]}, ctm_);
    } else if (op == "q") {
      stack_.push_back({ctm_, fill_, stroke_, line_width_});
    } else if (op == "Q") {
      if (!stack_.empty()) {
        const SavedState& s = stack_.back();
        ctm_ = s.ctm;
        fill_ = s.fill_rgb;
        stroke_ = s.stroke_rgb;
        line_width_ = s.line_width;
        stack_.pop_back();
      }
    } else if (op == "BT" || op == "Tj" || op == "TJ") {
      skip("text");
    } else if (op == "Do") {
      skip("xobject");
    } else if (op == "sh") {
      skip("shading");
    } else if (op == "gs") {
      skip("gstate");
    } else if (op == "BI") {
      skip("inline-image");
    } else if (op == "sc" || op == "scn" || op == "SC" || op == "SCN") {
      // Colours set this way are not taken over: later paths keep the colour last set by g, rg, k
      // or their stroking forms, or the initial black.
      skip("colorspace");
    }
  }

  PdfToSvgResult& r_;
  std::vector<std::optional<double>> operands_;
  std::vector<SavedState> stack_;
  Matrix ctm_;
  std::array<double, 3> fill_{0, 0, 0};
  std::array<double, 3> stroke_{0, 0, 0};
  double line_width_ = 1;
  std::string path_;
  bool has_point_ = false;
  std::array<double, 2> current_{0, 0};
  std::array<double, 2> start_{0, 0};
  bool clip_pending_ = false;
};

}  // namespace

PdfToSvgResult pdf_to_svg(const std::uint8_t* data, std::size_t length, std::int32_t page_number) {
  PdfToSvgResult result;
  if (data == nullptr || length == 0) {
    result.message = "empty input";
    return result;
  }
  const std::unique_ptr<smart_object::PdfFile> pdf = smart_object::PdfFile::open(data, length);
  const std::int64_t pages = pdf ? pdf->page_count() : -1;
  if (pages < 0) {
    result.message = "not a readable PDF";
    return result;
  }
  if (pages == 0) {
    result.message = "PDF has 0 pages";
    return result;
  }
  const auto index = static_cast<std::size_t>(std::clamp<std::int64_t>(page_number, 1, pages) - 1);
  smart_object::PdfBox box;
  if (!pdf->media_box(index, box)) {
    result.message = "page not found";
    return result;
  }
  result.page_x = box.x;
  result.page_y = box.y;
  result.page_width = box.width;
  result.page_height = box.height;
  Converter converter(result);
  const bool complete = pdf->scan_page(index, converter);
  result.ok = true;
  if (!complete) result.message = "scanner stopped early (partial content)";
  const std::string W = pdf_number(box.width), H = pdf_number(box.height);
  std::string& svg = result.svg;
  svg.reserve(converter.body.size() + 256);
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + W + "\" height=\"" + H + "\" viewBox=\"0 0 " + W +
         " " + H + "\">\n";
  // Maps y to box.y + height - y and shifts x by -box.x, so the page's top left corner lands on 0
  // 0. On a box from 0 to 792, y = 700 becomes 92.
  svg += "<g transform=\"matrix(1 0 0 -1 " + pdf_number(-box.x) + " " + pdf_number(box.y + box.height) + ")\">\n";
  svg += converter.body;
  svg += "</g>\n</svg>\n";
  return result;
}

}  // namespace photodoc
