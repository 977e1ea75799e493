/*
 * Draws the marching dashes around a selection. draw keeps the edge pixels of the visible part as
 * sorted columns per row, in edge_ and rowStart_, and calls rebuild when the selection, camera,
 * surface extent or edge width changes; a frame otherwise just shifts the dash colours.
 * compositeInto blends those pixels straight into an image surface, and where it declines,
 * paintThroughCairo puts them in paint_ and lets cairo draw it. A view that is turned, skewed or
 * mirrored goes to strokeOutline instead. Selection samples edited in place need a call to
 * invalidate before the next draw.
 */
#include "SkiaBridge/canvas-tools/raster_view_ants.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "SkiaBridge/canvas-tools/raster_chrome.h"
#include "platform/worker_pool.h"
#include "vector-engine/geometry/path_data.h"

namespace skiabridge {

namespace {

// Premultiplied ARGB: the half-white base, and a half-black dash over it.
constexpr std::uint32_t kAntsBase = 0x80808080u;
// Half black, 0x80000000, laid over kAntsBase: the colour channels drop from 0x80 to 0x40 and
// alpha grows from 0x80 to 0xC0.
constexpr std::uint32_t kAntsDash = 0xC0404040u;

// Compared exactly, so the slightest pan or zoom counts as a new camera and the edge is found
// again.
bool same_matrix(const cairo_matrix_t& a, const cairo_matrix_t& b) {
  return a.xx == b.xx && a.yx == b.yx && a.xy == b.xy && a.yy == b.yy && a.x0 == b.x0 && a.y0 == b.y0;
}

// Document column (or row) under device pixel centres [first, first + count)
// relative to the selection's `origin`, -1 outside [0, extent).
std::vector<std::int32_t> sample_map(int first, int count, double scale, double offset, std::int32_t origin,
                                     std::int32_t extent) {
  std::vector<std::int32_t> map(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // With scale 2, offset 10 and origin 0, device pixels 10 and 11 have centres at 0.25 and 0.75
    // and give column 0, and pixel 12 gives column 1. The range is tested while the value is still
    // a double, so a far-off position is not cast to an integer too small for it.
    const double doc = std::floor((first + i + 0.5 - offset) / scale) - origin;
    map[static_cast<std::size_t>(i)] = doc >= 0 && doc < extent ? static_cast<std::int32_t>(doc) : -1;
  }
  return map;
}

// Source over with a premultiplied colour: channel-pair arithmetic, two
// channels per multiply.
inline std::uint32_t over(std::uint32_t src, std::uint32_t dst) {
  const std::uint32_t keep = 255u - (src >> 24);
  // Divides each product by 255 with rounding, without a division. For a channel of 200 and keep
  // 127: 25400 + 128 = 25528, plus 25528 >> 8 = 99 makes 25627, and >> 8 gives 100. Alpha and
  // green skip the last shift because their results belong in the high bytes.
  std::uint32_t rb = (dst & 0x00FF00FFu) * keep + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  std::uint32_t ag = ((dst >> 8) & 0x00FF00FFu) * keep + 0x00800080u;
  ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
  // No channel can carry into the next: a premultiplied channel of src is at most its alpha, and
  // the scaled dst adds at most 255 minus that alpha.
  return src + (rb | ag);
}

}  // namespace

// Returns false before a pixel is written, so draw can hand the whole frame to paintThroughCairo
// without blending the dashes twice.
bool RasterViewAnts::compositeInto(cairo_t* cr, const std::function<const std::uint32_t*(int)>& colours_of_row) {
  // Straight into an image target seen without a transform, clipped to
  // rectangles; anything else goes through cairo.
  cairo_surface_t* target = cairo_get_target(cr);
  if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return false;
  const cairo_format_t format = cairo_image_surface_get_format(target);
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return false;
  double dx = 0, dy = 0;
  cairo_surface_get_device_offset(target, &dx, &dy);
  cairo_matrix_t matrix;
  cairo_get_matrix(cr, &matrix);
  if (dx != 0 || dy != 0 || matrix.xx != 1 || matrix.yy != 1 || matrix.xy != 0 || matrix.yx != 0 ||
      matrix.x0 != 0 || matrix.y0 != 0 || cairo_get_operator(cr) != CAIRO_OPERATOR_OVER) {
    return false;
  }
  // Cairo reports an error status here for a clip that is not made of rectangles. The list has to
  // be destroyed on each way out, failed ones included.
  cairo_rectangle_list_t* clips = cairo_copy_clip_rectangle_list(cr);
  if (clips->status != CAIRO_STATUS_SUCCESS) {
    cairo_rectangle_list_destroy(clips);
    return false;
  }
  std::vector<photodoc::IRect> parts;
  for (int i = 0; i < clips->num_rectangles; ++i) {
    const cairo_rectangle_t& r = clips->rectangles[i];
    // A fractional clip edge would cover pixels partly, which whole-pixel writes cannot show, so
    // cairo takes over.
    if (r.x != std::floor(r.x) || r.y != std::floor(r.y) || r.width != std::floor(r.width) ||
        r.height != std::floor(r.height)) {
      cairo_rectangle_list_destroy(clips);
      return false;
    }
    // Cutting each clip rectangle down to rect_ keeps the rows within rowStart_ and the writes
    // within the surface, whose extent already bounded rect_.
    const photodoc::IRect part{std::max(rect_.top, static_cast<std::int32_t>(r.y)),
                               std::max(rect_.left, static_cast<std::int32_t>(r.x)),
                               std::min(rect_.bottom, static_cast<std::int32_t>(r.y + r.height)),
                               std::min(rect_.right, static_cast<std::int32_t>(r.x + r.width))};
    if (!part.empty()) parts.push_back(part);
  }
  cairo_rectangle_list_destroy(clips);
  // Cairo requires a flush before its pixels are touched directly, and the dirty mark after the
  // writes so that it notices them.
  cairo_surface_flush(target);
  unsigned char* pixels = cairo_image_surface_get_data(target);
  if (pixels == nullptr) return false;
  const int stride = cairo_image_surface_get_stride(target);
  for (const photodoc::IRect& part : parts) {
    // Each row writes just its own pixels and the edge lists are only read, so the bands can run
    // side by side.
    platform::parallel_bands(part.height(), 64, 0, [&](int first, int last) {
      for (int row = part.top + first; row < part.top + last; ++row) {
        const int y = row - rect_.top;
        const std::int32_t from = part.left - rect_.left, to = part.right - rect_.left;
        const std::uint32_t* colours = colours_of_row(y);
        auto* out = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(row) * stride) + rect_.left;
        const std::int32_t* xs = edge_.data() + rowStart_[static_cast<std::size_t>(y)];
        const std::int32_t* end = edge_.data() + rowStart_[static_cast<std::size_t>(y) + 1];
        // The columns ascend, so both ends of the clip are found by binary search. With columns 2,
        // 5, 9, 14 and a part from 5 to 14, the columns 5 and 9 remain.
        if (from > 0) xs = std::lower_bound(xs, end, from);
        if (to < rect_.width()) end = std::lower_bound(xs, end, to);
        // The edge pixels of a noisy selection skip through the row: fetch
        // ahead, the reads would otherwise wait on memory one by one.
        constexpr std::ptrdiff_t kAhead = 16;
        // Stops while 16 columns are left, since xs[kAhead] would then read past the row's list;
        // the plain loop below finishes them. A row of 20 columns runs 4 times here and 16 times
        // there.
        for (; end - xs > kAhead; ++xs) {
          __builtin_prefetch(out + xs[kAhead], 1);
          out[*xs] = over(colours[*xs], out[*xs]);
        }
        for (; xs != end; ++xs) out[*xs] = over(colours[*xs], out[*xs]);
      }
    });
    cairo_surface_mark_dirty_rectangle(target, part.left, part.top, part.width(), part.height());
  }
  return true;
}

void RasterViewAnts::paintThroughCairo(cairo_t* cr, const std::function<const std::uint32_t*(int)>& colours_of_row) {
  const int w = rect_.width(), h = rect_.height();
  // Made on first need and kept between frames. rebuild destroys it whenever rect_ may change, so
  // its size matches rect_ here.
  if (paint_ == nullptr) paint_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  // Cairo returns an error surface instead of null when creation fails; the dashes are then left
  // out.
  if (cairo_surface_status(paint_) != CAIRO_STATUS_SUCCESS) return;
  cairo_surface_flush(paint_);
  unsigned char* pixels = cairo_image_surface_get_data(paint_);
  const int stride = cairo_image_surface_get_stride(paint_);
  platform::parallel_bands(h, 64, 0, [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      auto* out = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride);
      // Pixels between the edge columns must be transparent, or the surface would cover the
      // picture. The colours are stored unblended because cairo_paint does the blending.
      std::fill(out, out + w, 0u);
      const std::uint32_t* colours = colours_of_row(y);
      const std::int32_t* end = edge_.data() + rowStart_[static_cast<std::size_t>(y) + 1];
      for (const std::int32_t* xs = edge_.data() + rowStart_[static_cast<std::size_t>(y)]; xs != end; ++xs) {
        out[*xs] = colours[*xs];
      }
    }
  });
  cairo_surface_mark_dirty(paint_);
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_set_source_surface(cr, paint_, rect_.left, rect_.top);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  cairo_restore(cr);
}

RasterViewAnts::~RasterViewAnts() {
  if (paint_ != nullptr) cairo_surface_destroy(paint_);
}

// draw compares the address of the mask's data and not its samples, so an edit within the same
// buffer is noticed through this call. The old edge lists stay in place until the next draw.
void RasterViewAnts::invalidate() {
  valid_ = false;
  outline_.invalidate();
}

// Answers from the last rebuild, in device pixels. The bounds test comes first because rowStart_
// is empty when rect_ is.
bool RasterViewAnts::edgeAt(std::int32_t x, std::int32_t y) const {
  if (x < rect_.left || x >= rect_.right || y < rect_.top || y >= rect_.bottom) return false;
  const std::size_t row = static_cast<std::size_t>(y - rect_.top);
  return std::binary_search(edge_.begin() + rowStart_[row], edge_.begin() + rowStart_[row + 1], x - rect_.left);
}

void RasterViewAnts::rebuild(const photodoc::Selection& selection, const cairo_matrix_t& camera, int width) {
  const photodoc::IRect& b = selection.bounds;
  // Rounded outwards so that partly covered device pixels are included: at scale 1.5 and offset 0,
  // rows 1 to 4 span 1.5 to 6 and give 1 to 6. Taking top as the smaller edge relies on the
  // positive scale that draw has checked.
  photodoc::IRect device{static_cast<std::int32_t>(std::floor(camera.y0 + b.top * camera.yy)),
                         static_cast<std::int32_t>(std::floor(camera.x0 + b.left * camera.xx)),
                         static_cast<std::int32_t>(std::ceil(camera.y0 + b.bottom * camera.yy)),
                         static_cast<std::int32_t>(std::ceil(camera.x0 + b.right * camera.xx))};
  rect_ = {std::max(device.top, clip_.top), std::max(device.left, clip_.left), std::min(device.bottom, clip_.bottom),
           std::min(device.right, clip_.right)};
  if (paint_ != nullptr) {
    cairo_surface_destroy(paint_);
    paint_ = nullptr;
  }
  edge_.clear();
  rowStart_.clear();
  // Resetting rect_ makes draw and edgeAt see nothing, however the clipped edges came out.
  if (rect_.empty()) {
    rect_ = {};
    return;
  }
  const int w = rect_.width(), h = rect_.height();
  // Insideness of the rectangle grown by the edge width on every side, so
  // that the edge stays where the view cuts the selection.
  const int grown_w = w + 2 * width, grown_h = h + 2 * width;
  const std::vector<std::int32_t> cols =
      sample_map(rect_.left - width, grown_w, camera.xx, camera.x0, b.left, b.width());
  const std::vector<std::int32_t> rows =
      sample_map(rect_.top - width, grown_h, camera.yy, camera.y0, b.top, b.height());
  // Without mask data the selection is its whole bounds, and a null here makes each pixel within
  // them count as inside.
  const photodoc::Plane8* mask = selection.mask && selection.mask->has_data() ? &*selection.mask : nullptr;
  std::vector<std::uint8_t> inside(static_cast<std::size_t>(grown_w) * static_cast<std::size_t>(grown_h));
  platform::parallel_bands(grown_h, 32, 0, [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      std::uint8_t* out = inside.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(grown_w);
      const std::int32_t row = rows[static_cast<std::size_t>(y)];
      if (row < 0) {
        std::memset(out, 0, static_cast<std::size_t>(grown_w));
        continue;
      }
      const std::uint8_t* samples = mask != nullptr ? mask->row(row) : nullptr;
      for (int x = 0; x < grown_w; ++x) {
        const std::int32_t col = cols[static_cast<std::size_t>(x)];
        // Selected means a sample of 128 or more. The column is tested first because -1 must not
        // be used as an index.
        out[x] = col >= 0 && (samples == nullptr || samples[col] >= 128) ? 1 : 0;
      }
    }
  });
  // An edge pixel is inside with an outside pixel within the edge width
  // along a row or a column.
  std::vector<std::uint8_t> edge(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  std::vector<std::int32_t> counts(static_cast<std::size_t>(h) + 1, 0);
  platform::parallel_bands(h, 32, 0, [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      std::uint8_t* out = edge.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
      // Skips the margin of the grown rectangle, so the steps of up to width pixels in four
      // directions below stay within the array.
      const std::uint8_t* centre =
          inside.data() + static_cast<std::size_t>(y + width) * static_cast<std::size_t>(grown_w) + width;
      for (int x = 0; x < w; ++x) {
        if (centre[x] == 0) continue;
        // Stays 1 while all the neighbours on the four arms are inside. In a tall selection
        // covering columns 3 to 7, away from its top and bottom, width 1 marks 3 and 7, while
        // width 2 marks 3, 4, 6 and 7 and leaves 5.
        std::uint8_t all = 1;
        for (int d = 1; d <= width; ++d) {
          all &= centre[x - d] & centre[x + d] & centre[x - static_cast<std::ptrdiff_t>(d) * grown_w] &
                 centre[x + static_cast<std::ptrdiff_t>(d) * grown_w];
        }
        out[x] = all ^ 1;
      }
      std::int32_t count = 0;
      for (int x = 0; x < w; ++x) count += out[x];
      counts[static_cast<std::size_t>(y) + 1] = count;
    }
  });
  // Kept as the columns of each row's edge pixels: a noisy selection marks
  // a fraction of the view, and a frame touches only those.
  for (std::size_t y = 0; y < static_cast<std::size_t>(h); ++y) counts[y + 1] += counts[y];
  rowStart_ = std::move(counts);
  edge_.resize(static_cast<std::size_t>(rowStart_.back()));
  platform::parallel_bands(h, 32, 0, [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      const std::uint8_t* marks = edge.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
      std::int32_t* out = edge_.data() + rowStart_[static_cast<std::size_t>(y)];
      // Going left to right leaves the columns ascending, which the binary searches in
      // compositeInto and edgeAt depend on. Each row fills its own range, so the bands do not
      // collide.
      for (int x = 0; x < w; ++x) {
        if (marks[x] != 0) *out++ = x;
      }
    }
  });
}

void RasterViewAnts::strokeOutline(cairo_t* cr, const photodoc::Selection& selection, const cairo_matrix_t& camera,
                                   double b, double phase) {
  const svgscene::PathData& outline = outline_.outline(selection);
  if (outline.segments.empty()) return;
  cairo_save(cr);
  cairo_new_path(cr);
  for (const svgscene::PathSegment& segment : outline.segments) {
    double x = segment.p0.x, y = segment.p0.y;
    // The camera is applied to the points and not to the context, so the stroke's width and dashes
    // are not scaled or skewed by it.
    cairo_matrix_transform_point(&camera, &x, &y);
    if (segment.kind == svgscene::SegmentKind::move) cairo_move_to(cr, x, y);
    else if (segment.kind == svgscene::SegmentKind::line) cairo_line_to(cr, x, y);
    else if (segment.kind == svgscene::SegmentKind::close) cairo_close_path(cr);
  }
  raster_stroke_ants(cr, b, phase);
  cairo_restore(cr);
}

void RasterViewAnts::draw(cairo_t* cr, const photodoc::Selection& selection, const cairo_matrix_t& camera, double b,
                          double phase) {
  if (selection.bounds.empty()) return;
  // rebuild maps rows and columns separately, which holds just for an upright view with positive
  // scales. The negated tests send a NaN scale this way too.
  if (camera.yx != 0 || camera.xy != 0 || !(camera.xx > 0) || !(camera.yy > 0)) {
    strokeOutline(cr, selection, camera, b, phase);
    return;
  }
  // The edge is found over the whole surface: a clip that changes from frame
  // to frame only bounds the paint.
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  cairo_save(cr);
  cairo_reset_clip(cr);
  cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
  cairo_restore(cr);
  const photodoc::IRect clip{static_cast<std::int32_t>(std::floor(y1)), static_cast<std::int32_t>(std::floor(x1)),
                             static_cast<std::int32_t>(std::ceil(y2)), static_cast<std::int32_t>(std::ceil(x2))};
  // At least one device pixel: b of 0.4 gives 1, and 1.5 gives 2.
  const int width = std::max(1, static_cast<int>(std::lround(b)));
  const std::uint8_t* data = selection.mask && selection.mask->has_data() ? selection.mask->data : nullptr;
  // The phase is left out of this comparison, so marching dashes reuse the edge from frame to
  // frame.
  if (!valid_ || !(bounds_ == selection.bounds) || maskData_ != data || !same_matrix(camera_, camera) ||
      !(clip_ == clip) || width_ != width) {
    // Stored before the call because rebuild reads clip_ from the member.
    bounds_ = selection.bounds;
    maskData_ = data;
    camera_ = camera;
    clip_ = clip;
    width_ = width;
    rebuild(selection, camera, width);
    valid_ = true;
  }
  if (rect_.empty()) return;

  // Dashes of 4 view points run along the diagonals, so that they march
  // along rows and columns alike.
  const int period = std::max(2, static_cast<int>(std::lround(8 * b)));
  const int on = period / 2;
  const int w = rect_.width();
  // One period longer than a row, so that a row may start at any offset below the period and still
  // read w colours.
  std::vector<std::uint32_t> pattern(static_cast<std::size_t>(w + period));
  for (int i = 0; i < w + period; ++i) pattern[static_cast<std::size_t>(i)] = i % period < on ? kAntsDash : kAntsBase;
  const int shift = static_cast<int>(std::lround(phase)) % period;
  const auto colours_of_row = [&](int y) {
    // The remainder of a negative number is negative in C++, hence the second step: with period 8,
    // a sum of 3 and shift 5, -2 becomes 6. The start moves on by one with each row, which slants
    // the dashes.
    return pattern.data() + (((rect_.left + rect_.top + y - shift) % period) + period) % period;
  };
  if (!compositeInto(cr, colours_of_row)) paintThroughCairo(cr, colours_of_row);
}

}  // namespace skiabridge
