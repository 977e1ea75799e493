#pragma once

// The live preview of the warp windows: for every output pixel centred at p
// the picture is read at p + field(p) * scale, under an edge rule and a
// sampling, and written premultiplied. Colours travel as straight 0..255
// values rounded to whole numbers when read; interpolated samples are not
// rounded again, only clamped to 0..255 before premultiplying. Rendered on
// the CPU over the visible rectangle only, in row bands on the worker pool.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "raster-engine/document/irect.h"

namespace photodoc::preview {

enum class PreviewEdge : std::int32_t { repeat = 0, wrap = 1, transparent = 2 };
enum class PreviewSampling : std::int32_t { nearest = 0, bilinear = 1, bicubic = 2 };

struct DisplacementParams {
  float keep_alpha = 0;  // 0: the displaced sample's alpha; 1: the undisplaced pixel's
  float scale = 1;       // factor on the field
  PreviewEdge edge = PreviewEdge::repeat;
  PreviewSampling sampling = PreviewSampling::bilinear;
  std::array<float, 4> outside{};  // straight RGBA 0..255 that Transparent reads outside
};

// Straight RGBA, 8 bits per channel, rows of `stride` bytes.
struct RgbaPicture {
  const std::uint8_t* data = nullptr;
  std::int32_t cols = 0;
  std::int32_t rows = 0;
  std::int64_t stride = 0;
  bool valid() const { return data != nullptr && cols > 0 && rows > 0 && stride >= 4 * static_cast<std::int64_t>(cols); }
};

// The displacement, in picture pixels, of picture points: either of one
// point (x, y) at a time, or of a run of one row's points (xs[j], y),
// j < count, at once, for a field whose lookup shares work along a row.
// Empty: no displacement. Called from several threads at once.
struct DisplacementField {
  using Point = std::function<void(float x, float y, float* dx, float* dy)>;
  using Row = std::function<void(const float* xs, std::int32_t count, float y, float* dx, float* dy)>;
  Point point;
  Row row;

  DisplacementField() = default;
  template <typename F, typename = std::enable_if_t<std::is_invocable_v<F&, float, float, float*, float*>>>
  DisplacementField(F f) : point(std::move(f)) {}  // NOLINT: a point function is a field
  static DisplacementField of_rows(Row row) {
    DisplacementField field;
    field.row = std::move(row);
    return field;
  }
};

// Renders the picture pixels of `visible` (picture coordinates, cut to the
// picture) into `out`, premultiplied RGBA, rows of `out_stride` bytes,
// out's (0, 0) being visible's top-left. False with a sentence for an
// invalid picture, an empty visible rect or a missing output.
bool render_displacement(const RgbaPicture& picture, const DisplacementField& field, const DisplacementParams& params,
                         const IRect& visible, std::uint8_t* out, std::int64_t out_stride, std::string* error);

// Where the view shows the picture: the view point v is the picture point
// v / zoom - pan / zoom (view pixels, the pan being the picture origin's place).
struct ViewMapping {
  double zoom = 1;
  double pan_x = 0;
  double pan_y = 0;
};

// The same warp sampled once per view pixel of `view_rect` (view
// coordinates) instead of once per picture pixel: a zoomed-out view costs
// its own size, not the picture's. Out's (0, 0) is view_rect's top-left;
// view pixels whose centre falls off the picture are transparent.
bool render_displacement_view(const RgbaPicture& picture, const DisplacementField& field,
                              const DisplacementParams& params, const ViewMapping& mapping, const IRect& view_rect,
                              std::uint8_t* out, std::int64_t out_stride, std::string* error);

// Catmull-Rom weights of a fraction x.
std::array<float, 4> cubic_weights(float x);

}  // namespace photodoc::preview
