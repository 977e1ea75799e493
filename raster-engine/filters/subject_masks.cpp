/*
 * Works on byte selection masks and RGBA patches: picks prompt points in and around a selection,
 * compares and inverts masks, and refines, dilates or feathers edges. The three edge operations
 * share one path: validate, find the bounding box of the relevant pixels, widen it by the reach of
 * the operation, and compute only in that window. refine_mask runs guided filters on float planes,
 * whereas dilate_mask and feather_patch_rgba compare squared distances. Selected means 128 or more
 * for prompts, overlap and dilation, while refining and feathering start from nonzero bytes.
 */
#include "raster-engine/filters/subject_masks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "platform/worker_pool.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/filters/float_planes.h"
#include "raster-engine/filters/guided_filter.h"
#include "raster-engine/filters/plane_f.h"
#include "raster-engine/kernels/distance_transform.h"

namespace photodoc {

namespace {

// Half-open box of the pixels `inside` accepts; none when no pixel does.
struct Box {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  std::int32_t width() const { return right - left; }
  std::int32_t height() const { return bottom - top; }
};

// Notes the first and last hit of each row and merges them. `right` and `bottom` stay inclusive
// until the return, so a lone pixel at column 5, row 3 gives {5, 3, 6, 4}.
template <class Inside>
std::optional<Box> bounding_box(std::int32_t width, std::int32_t height, const Inside& inside) {
  std::int32_t left = width, top = height, right = -1, bottom = -1;
  for (std::int32_t y = 0; y < height; ++y) {
    std::int32_t first = -1, last = -1;
    for (std::int32_t x = 0; x < width; ++x)
      if (inside(y, x)) {
        if (first < 0) first = x;
        last = x;
      }
    if (first < 0) continue;
    top = std::min(top, y);
    bottom = y;
    left = std::min(left, first);
    right = std::max(right, last);
  }
  if (bottom < 0) return std::nullopt;
  return Box{left, top, right + 1, bottom + 1};
}

// The clip keeps offsets built from the window inside the plane: a box starting at column 3 and
// widened by 10 starts at 0.
Box widen(const Box& box, std::int32_t by, std::int32_t width, std::int32_t height) {
  return {std::max(0, box.left - by), std::max(0, box.top - by), std::min(width, box.right + by),
          std::min(height, box.bottom + by)};
}

void copy_plane(const std::uint8_t* source, std::int64_t source_stride, std::uint8_t* destination,
                std::int64_t destination_stride, std::int32_t width, std::int32_t height) {
  // An in-place call needs no copy. memmove allows a source row to overlap its own destination
  // row.
  if (source == destination && source_stride == destination_stride) return;
  for (std::int32_t y = 0; y < height; ++y)
    std::memmove(destination + y * destination_stride, source + y * source_stride, static_cast<std::size_t>(width));
}

// A float buffer of width × height, the product taken in 64 bits; empty
// when the memory cannot be had.
bool allocate_floats(std::vector<float>& out, std::int32_t width, std::int32_t height) {
  const std::uint64_t count = std::uint64_t(width) * std::uint64_t(height);
  try {
    out.assign(static_cast<std::size_t>(count), 0.0f);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Squared distances of width × height, left unset: the transform writes
// every value, its bands touching the pages first.
std::unique_ptr<std::int32_t[]> allocate_squared(std::int32_t width, std::int32_t height) {
  try {
    return std::make_unique_for_overwrite<std::int32_t[]>(std::size_t(std::uint64_t(width) * std::uint64_t(height)));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::int64_t round_half_away(double v) { return static_cast<std::int64_t>(std::round(v)); }

}  // namespace

// Samples the mask on a grid of at most 1024 cells a side, labels the connected regions, and emits
// one foreground point (label 1) per region, largest first, then background points (label 0)
// around the common centre. Bad arguments, or a mask with no selected sample, give an empty list.
std::vector<PromptPoint> isolate_prompt_points(const std::uint8_t* mask, std::int32_t width, std::int32_t height,
                                               std::int64_t stride, std::int32_t max_foreground,
                                               std::int32_t max_background, std::int32_t margin,
                                               std::int32_t minimum_area) {
  std::vector<PromptPoint> points;
  if (mask == nullptr || width < 1 || height < 1 || stride < width) return points;
  // Ceiling division: a longer side of 3000 gives c = 4023 / 1024 = 3 and 1000 cells along it. Up
  // to 1024 pixels c is 1 and each pixel is a cell.
  const std::int32_t c = (std::max(width, height) + 1023) / 1024;
  const std::int32_t gw = (width + c - 1) / c, gh = (height + c - 1) / c;
  // The grid asks for a cell's top-left pixel alone, so a detail narrower than c can fall between
  // samples. The last sample, (gw - 1) * c, stays below the width.
  const auto set_at = [&](std::int32_t x, std::int32_t y) { return mask[y * stride + x] >= 128; };

  // Labels of the grid cells, 8-connected, in discovery order.
  std::vector<std::int32_t> label(static_cast<std::size_t>(gw) * gh, 0);
  struct Component {
    std::int64_t count = 0, sum_x = 0, sum_y = 0;
    std::int32_t id = 0;
  };
  std::vector<Component> components;
  std::vector<std::int32_t> stack;
  for (std::int32_t i = 0; i < gh; ++i)
    for (std::int32_t j = 0; j < gw; ++j) {
      const std::size_t at = static_cast<std::size_t>(i) * gw + j;
      if (label[at] != 0 || !set_at(j * c, i * c)) continue;
      Component component;
      // Ids start at 1 because 0 marks a cell not yet labelled.
      component.id = static_cast<std::int32_t>(components.size()) + 1;
      label[at] = component.id;
      stack.assign(1, static_cast<std::int32_t>(at));
      while (!stack.empty()) {
        const std::int32_t cell = stack.back();
        stack.pop_back();
        const std::int32_t cx = cell % gw, cy = cell / gw;
        ++component.count;
        component.sum_x += cx;
        component.sum_y += cy;
        for (std::int32_t dy = -1; dy <= 1; ++dy)
          for (std::int32_t dx = -1; dx <= 1; ++dx) {
            const std::int32_t nx = cx + dx, ny = cy + dy;
            if (nx < 0 || ny < 0 || nx >= gw || ny >= gh) continue;
            const std::size_t n = static_cast<std::size_t>(ny) * gw + nx;
            if (label[n] != 0 || !set_at(nx * c, ny * c)) continue;
            // Labelling on push, not on pop, keeps a cell from entering the stack twice and being
            // counted twice.
            label[n] = component.id;
            stack.push_back(static_cast<std::int32_t>(n));
          }
      }
      components.push_back(component);
    }
  if (components.empty()) return points;

  std::vector<Component> ordered = components;
  // Equal sizes keep their discovery order, so the same mask yields the same points.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const Component& a, const Component& b) { return a.count > b.count; });

  if (max_foreground > 0) {
    const std::int64_t cells = std::int64_t(c) * c;
    // The pixel area in cells, rounded up: an area of 100 with c = 3 gives (100 + 8) / 9 = 12. A
    // negative area counts as 0, and the result is at least 1.
    const std::int64_t minimum_cells = std::max<std::int64_t>((std::max(minimum_area, 0) + cells - 1) / cells, 1);
    for (std::size_t k = 0; k < ordered.size() && static_cast<std::int32_t>(points.size()) < max_foreground; ++k) {
      const Component& comp = ordered[k];
      // The largest region gets its point even below the minimum. The order is by size, so the
      // first later region that is too small ends the loop.
      if (k > 0 && comp.count < minimum_cells) break;
      const double mx = double(comp.sum_x) / double(comp.count), my = double(comp.sum_y) / double(comp.count);
      std::int32_t col = static_cast<std::int32_t>(std::clamp<std::int64_t>(round_half_away(mx), 0, gw - 1));
      std::int32_t row = static_cast<std::int32_t>(std::clamp<std::int64_t>(round_half_away(my), 0, gh - 1));
      if (label[static_cast<std::size_t>(row) * gw + col] != comp.id) {
        // A ring's centre lies in its hole: take the ring's nearest cell.
        double best = -1;
        for (std::int32_t i = 0; i < gh; ++i)
          for (std::int32_t j = 0; j < gw; ++j) {
            if (label[static_cast<std::size_t>(i) * gw + j] != comp.id) continue;
            const double d = (j - mx) * (j - mx) + (i - my) * (i - my);
            // Strictly less: among equally near cells the first in row order wins.
            if (best < 0 || d < best) {
              best = d;
              col = j;
              row = i;
            }
          }
      }
      points.push_back({c * col, c * row, 1});
    }
  }

  if (max_background > 0) {
    std::int64_t count = 0, sum_x = 0, sum_y = 0;
    // The centre weighs all regions by cell count, including those too small for a foreground
    // point.
    for (const Component& comp : components) {
      count += comp.count;
      sum_x += comp.sum_x;
      sum_y += comp.sum_y;
    }
    const std::int64_t cx = std::clamp<std::int64_t>(c * round_half_away(double(sum_x) / double(count)), 0, width - 1);
    const std::int64_t cy = std::clamp<std::int64_t>(c * round_half_away(double(sum_y) / double(count)), 0, height - 1);
    static constexpr std::int32_t kDirections[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    // At least 1, since a step of 0 would land on the selected pixel itself.
    const std::int64_t step = std::max(margin, 1);
    std::int32_t added = 0;
    for (const auto& d : kDirections) {
      if (added >= max_background) break;
      std::int64_t x = cx, y = cy;
      std::optional<std::pair<std::int64_t, std::int64_t>> last;
      // The walk goes on to the plane's edge instead of stopping at the first gap, so `last` is
      // the outermost selected pixel on the ray, even across holes or separate regions.
      while (x >= 0 && y >= 0 && x < width && y < height) {
        if (set_at(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y))) last = {{x, y}};
        x += d[0];
        y += d[1];
      }
      if (!last) continue;
      const std::int64_t px = last->first + d[0] * step, py = last->second + d[1] * step;
      if (px < 0 || py < 0 || px >= width || py >= height) continue;
      // Stricter than the 128 of set_at: a partly selected pixel is no clear background. With
      // `last` at column 100 and a margin of 10, the leftward ray tests column 90. A rejected
      // direction is dropped, not retried nearer.
      if (mask[py * stride + px] != 0) continue;
      points.push_back({static_cast<std::int32_t>(px), static_cast<std::int32_t>(py), 0});
      ++added;
    }
  }
  return points;
}

// Intersection over union of the two selections: 30 shared pixels among 60 covered give 0.5. Two
// empty masks give 0, not 1, as do bad arguments.
double selection_overlap(const std::uint8_t* a, std::int64_t stride_a, const std::uint8_t* b, std::int64_t stride_b,
                         std::int32_t width, std::int32_t height) {
  if (a == nullptr || b == nullptr || width < 1 || height < 1 || stride_a < width || stride_b < width) return 0;
  std::int64_t both = 0, either = 0;
  for (std::int32_t y = 0; y < height; ++y) {
    const std::uint8_t* ra = a + y * stride_a;
    const std::uint8_t* rb = b + y * stride_b;
    for (std::int32_t x = 0; x < width; ++x) {
      const bool in_a = ra[x] >= 128, in_b = rb[x] >= 128;
      both += in_a && in_b;
      either += in_a || in_b;
    }
  }
  return either == 0 ? 0.0 : double(both) / double(either);
}

// Inverts in place, so 200 becomes 55 and a second call restores the mask.
void isolate_apply(std::uint8_t* mask, std::int32_t width, std::int32_t height, std::int64_t stride) {
  if (mask == nullptr || width < 1 || height < 1 || stride < width) return;
  platform::parallel_for(0, height, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      std::uint8_t* row = mask + y * stride;
      for (std::int32_t x = 0; x < width; ++x) row[x] = static_cast<std::uint8_t>(255 - row[x]);
    }
  }, 64);
}

namespace fast {

// Fits the mask edge to the guide by repeated guided filtering, then takes the result only in a
// band around the edge; `band`, a box mean of the mask, tells where that is. Options out of range
// are refused before anything is written.
bool refine_mask(const MaskGuide& guide, std::int32_t width, std::int32_t height, const std::uint8_t* source,
                 std::int64_t source_stride, std::uint8_t* destination, std::int64_t destination_stride,
                 const RefineParams& params, std::string* error) {
  if (width < 1 || height < 1 || source == nullptr || destination == nullptr)
    return refuse(error, "refine_mask: no mask");
  if (source_stride < width || destination_stride < width) return refuse(error, "refine_mask: bad row stride");
  if (guide.count != 1 && guide.count != 3) return refuse(error, "refine_mask: the guide must have 1 or 3 planes");
  if (guide.stride < width) return refuse(error, "refine_mask: bad guide stride");
  for (std::int32_t i = 0; i < guide.count; ++i)
    if (guide.planes[i] == nullptr) return refuse(error, "refine_mask: a guide plane is missing");
  if (params.radius < 0 || params.radius > 20) return refuse(error, "refine_mask: the radius must be 0…20");
  if (params.iterations < 1 || params.iterations > 8) return refuse(error, "refine_mask: iterations must be 1…8");

  // Copied up front because pixels outside the window and the early returns below need the source
  // bytes in the destination. A failure between here and the final blend leaves that plain copy.
  copy_plane(source, source_stride, destination, destination_stride, width, height);
  if (params.radius == 0) return true;
  const std::optional<Box> box =
      bounding_box(width, height, [&](std::int32_t y, std::int32_t x) { return source[y * source_stride + x] != 0; });
  if (!box) return true;
  // Twice the radius is the reach of the band's box mean, so beyond it the mean is 0 and the
  // copied bytes stand. Radius 4 widens by 10, two pixels more than that reach.
  const Box rect = widen(*box, 2 * params.radius + 2, width, height);
  const std::int32_t rw = rect.width(), rh = rect.height();
  const auto offset = [&](std::int64_t stride) { return rect.top * stride + rect.left; };

  std::vector<float> guides[3], mask, band, result;
  for (std::int32_t i = 0; i < guide.count; ++i)
    if (!allocate_floats(guides[i], rw, rh)) return refuse(error, "refine_mask: out of memory");
  if (!allocate_floats(mask, rw, rh) || !allocate_floats(band, rw, rh) || !allocate_floats(result, rw, rh))
    return refuse(error, "refine_mask: out of memory");
  const auto plane = [&](std::vector<float>& v) { return PlaneF{v.data(), rw, rh, rw}; };
  constexpr float kUnit = 1.0f / 255.0f;
  for (std::int32_t i = 0; i < guide.count; ++i)
    if (!u8_to_float(guide.planes[i] + offset(guide.stride), rw, rh, guide.stride, plane(guides[i]), error, kUnit))
      return false;
  // The source bytes equal the destination's now; read them from the source
  // so that one plane in and out is the same as two.
  if (!u8_to_float(source + offset(source_stride), rw, rh, source_stride, plane(mask), error, kUnit)) return false;
  // Taken from the unfiltered mask, so more iterations do not widen the band.
  if (!box_mean(plane(mask), 2 * params.radius, plane(band), params.threads, error)) return false;

  GuidedOptions options;
  options.radius = params.radius;
  options.eps = params.eps;
  options.subsample = params.radius < 8 ? 1 : 2;
  options.threads = params.threads;
  const ConstPlaneF colour[3] = {plane(guides[0]), guide.count == 3 ? plane(guides[1]) : PlaneF{},
                                 guide.count == 3 ? plane(guides[2]) : PlaneF{}};
  for (std::int32_t iteration = 0; iteration < params.iterations; ++iteration) {
    if (iteration > 0)
      for (float& v : result) v = std::clamp(v, 0.0f, 1.0f);
    // From the second pass on, input and output are the same plane, so the filters must accept
    // that.
    const ConstPlaneF input = iteration == 0 ? ConstPlaneF(plane(mask)) : ConstPlaneF(plane(result));
    const bool ok = guide.count == 1 ? guided_filter(colour[0], input, options, plane(result), error)
                                     : guided_filter_color(colour, input, options, plane(result), error);
    if (!ok) return false;
  }
  const std::uint8_t* src = source + offset(source_stride);
  std::uint8_t* dst = destination + offset(destination_stride);
  platform::parallel_for(0, rh, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      const float* b = band.data() + std::size_t(y) * rw;
      const float* r = result.data() + std::size_t(y) * rw;
      const std::uint8_t* s = src + y * source_stride;
      std::uint8_t* d = dst + y * destination_stride;
      for (std::int32_t x = 0; x < rw; ++x) {
        // A mean this close to 0 or 1 marks a neighbourhood practically all clear or all selected.
        // There the source byte is kept exactly, so filter drift cannot tint flat areas.
        if (b[x] <= 1.0f / 512.0f || b[x] >= 511.0f / 512.0f) {
          d[x] = s[x];
        } else {
          // Clamped before rounding so that the byte cast cannot wrap; 0.5 becomes 127.5 and then
          // 128.
          d[x] = static_cast<std::uint8_t>(std::lround(std::clamp(r[x] * 255.0f, 0.0f, 255.0f)));
        }
      }
    }
  }, 16);
  return true;
}

// Sets each pixel within `radius` of a selected one to 255 and leaves other bytes alone, so a soft
// fringe beyond that reach survives. Radius 0 is a plain copy without thresholding.
bool dilate_mask(const std::uint8_t* source, std::int32_t width, std::int32_t height, std::int64_t source_stride,
                 std::int32_t radius, std::uint8_t* destination, std::int64_t destination_stride, std::string* error) {
  if (width < 1 || height < 1 || source == nullptr || destination == nullptr)
    return refuse(error, "dilate_mask: no mask");
  if (source_stride < width || destination_stride < width) return refuse(error, "dilate_mask: bad row stride");
  if (radius < 0 || radius > 50) return refuse(error, "dilate_mask: the radius must be 0…50");
  // The distance transform reads the source before the destination is
  // written, so one plane in and out works; keep the source when they differ.
  const std::optional<Box> box = bounding_box(
      width, height, [&](std::int32_t y, std::int32_t x) { return source[y * source_stride + x] >= 128; });
  copy_plane(source, source_stride, destination, destination_stride, width, height);
  if (radius == 0 || !box) return true;
  // No pixel outside this window can lie within the radius of a selected one.
  const Box rect = widen(*box, radius, width, height);
  const std::int32_t rw = rect.width(), rh = rect.height();
  // Squared distances are exact integers: no roots, no float plane.
  const std::unique_ptr<std::int32_t[]> squared = allocate_squared(rw, rh);
  if (!squared) return refuse(error, "dilate_mask: out of memory");
  // Where the planes are one, the copy above changed nothing, so the
  // destination still holds the source bytes the transform reads.
  const std::uint8_t* area = destination + rect.top * destination_stride + rect.left;
  if (!distance_transform(area, rw, rh, destination_stride, 128, false, squared.get(), error)) return false;
  // Squares are compared: radius 3 gives 9, so an offset of (2, 2) with 8 is filled and (3, 1)
  // with 10 is not.
  const std::int32_t reach = radius * radius;
  platform::parallel_for(0, rh, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      const std::int32_t* d = squared.get() + std::size_t(y) * rw;
      std::uint8_t* row = destination + (rect.top + y) * destination_stride + rect.left;
      // The distances are complete before this loop overwrites the bytes they were measured from.
      for (std::int32_t x = 0; x < rw; ++x) row[x] = d[x] <= reach ? std::uint8_t(255) : row[x];
    }
  }, 16);
  return true;
}

// Fades the patch inward from its transparent surroundings: colour and alpha are scaled by one
// factor that grows with the distance to transparency. Pixels with alpha 0 stay unchanged, so the
// patch never grows.
bool feather_patch_rgba(std::uint8_t* rgba, std::int32_t width, std::int32_t height, std::int64_t stride,
                        std::int32_t radius, std::string* error) {
  if (rgba == nullptr || width < 1 || height < 1) return refuse(error, "feather_patch_rgba: no pixels");
  if (stride < std::int64_t(width) * 4) return refuse(error, "feather_patch_rgba: bad row stride");
  if (radius < 0 || radius > 20) return refuse(error, "feather_patch_rgba: the radius must be 0…20");
  if (radius == 0) return true;
  const std::optional<Box> box =
      bounding_box(width, height, [&](std::int32_t y, std::int32_t x) { return rgba[y * stride + 4 * x + 3] != 0; });
  if (!box) return true;
  Box rect;
  // Takes in radius + 1 pixels beyond the box on each side, as far as the plane has them, so the
  // transform sees the transparent rim. Radius 3 turns columns 10 to 19 into 6 to 23.
  rect.left = box->left > radius ? box->left - radius - 1 : 0;
  rect.top = box->top > radius ? box->top - radius - 1 : 0;
  rect.right = std::min(box->right - 1 + radius + 2, width);
  rect.bottom = std::min(box->bottom - 1 + radius + 2, height);
  const std::int32_t rw = rect.width(), rh = rect.height();
  std::vector<std::uint8_t> alpha;
  try {
    alpha.resize(std::size_t(std::uint64_t(rw) * std::uint64_t(rh)));
  } catch (const std::bad_alloc&) {
    return refuse(error, "feather_patch_rgba: out of memory");
  }
  const std::unique_ptr<std::int32_t[]> squared = allocate_squared(rw, rh);
  if (!squared) return refuse(error, "feather_patch_rgba: out of memory");
  platform::parallel_for(0, rh, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      const std::uint8_t* row = rgba + (rect.top + y) * stride + 4 * rect.left;
      std::uint8_t* a = alpha.data() + std::size_t(y) * rw;
      for (std::int32_t x = 0; x < rw; ++x) a[x] = row[4 * x + 3];
    }
  }, 16);
  if (!distance_transform(alpha.data(), rw, rh, rw, 1, true, squared.get(), error)) return false;
  const float r = static_cast<float>(radius);
  // Only pixels nearer than radius + 0.5 change; the root is taken there.
  const std::int32_t fade = (radius + 1) * (radius + 1);
  platform::parallel_for(0, rh, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      const std::int32_t* d = squared.get() + std::size_t(y) * rw;
      std::uint8_t* row = rgba + (rect.top + y) * stride + 4 * rect.left;
      for (std::int32_t x = 0; x < rw; ++x) {
        std::uint8_t* p = row + 4 * x;
        if (p[3] == 0 || d[x] >= fade) continue;
        const float distance = static_cast<float>(std::sqrt(static_cast<double>(d[x])));
        // The half pixel puts the edge between pixel centres: with radius 4, distance 1 gives
        // 0.125, 2 gives 0.375 and 4 gives 0.875, and from 4.5 on the pixel keeps its value.
        const float f = std::clamp((distance - 0.5f) / r, 0.0f, 1.0f);
        if (f >= 1.0f) continue;
        // Scaling colour along with alpha suits premultiplied pixels: a colour byte no larger than
        // its alpha stays so after rounding.
        for (int k = 0; k < 4; ++k) p[k] = static_cast<std::uint8_t>(std::lround(f * float(p[k])));
      }
    }
  }, 16);
  return true;
}

}  // namespace fast

}  // namespace photodoc
