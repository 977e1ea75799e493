/*
 * Runs an editing session over a copied RGBA picture and a displacement mesh. begin opens it;
 * strokes, whole-mesh commands, undo, redo and loaded mesh files then change the mesh alone, and
 * the render methods draw the unchanged picture through it. Changes set the dirty flag and add to
 * the preview damage that takePreviewDamage hands over, while stroke calls also return a rectangle
 * to repaint. Strokes, commands and file loads are recorded between undo_.begin and undo_.end,
 * before the mesh is touched.
 */
#include "Brenlow/models/warps/WexoLiquifySession.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/set_error.h"
#include "raster-engine/kernels/displacement_preview.h"
#include "raster-engine/kernels/liquify_mesh_file.h"

namespace brenlow {

namespace lq = photodoc::liquify;

namespace {

// Non-finite input becomes the lower bound, even positive infinity. std::clamp alone would let a
// NaN through, because every comparison with it is false.
double clampd(double v, double lo, double hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : lo; }

}  // namespace

// Builds the picture and mesh in locals and moves them into the members only when nothing can be
// refused any more, so a false return leaves an earlier session as it was. The tool and brush
// settings carry over.
bool WexoLiquifySession::begin(const std::uint8_t* rgba, std::size_t bytes, std::int32_t cols, std::int32_t rows,
                               double canvasX, double canvasY, double canvasW, double canvasH,
                               const std::string& meshText, std::string* error) {
  // Dividing the byte count avoids the overflow that multiplying the sides could cause. For 100 by
  // 50 pixels, 20000 bytes give 50 rows and pass, while 19996 give 49 and fail. The sign tests
  // come first, so the divisor is never zero.
  if (rgba == nullptr || cols <= 0 || rows <= 0 ||
      bytes / 4 / static_cast<std::size_t>(cols) < static_cast<std::size_t>(rows)) {
    platform::set_error(error, "The Liquify picture could not be created.");
    return false;
  }
  std::vector<std::uint8_t> picture;
  try {
    picture.assign(rgba, rgba + static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows) * 4);
  } catch (const std::bad_alloc&) {
    platform::set_error(error, "The Liquify picture could not be created.");
    return false;
  }
  lq::Mesh mesh;
  bool have_mesh = false;
  if (!meshText.empty()) {
    lq::Mesh read;
    // Unreadable mesh text is not an error: have_mesh stays false and a newly allocated mesh is
    // used instead.
    if (photodoc::filters::liquify_mesh_from_base64(meshText, &read, nullptr)) {
      if (read.cols == cols && read.rows == rows) {
        mesh = std::move(read);
        have_mesh = true;
      } else if (lq::mesh_alloc(cols, rows, &mesh, nullptr)) {
        // A mesh made for another picture size is fitted to this one, because the session needs
        // mesh and picture to have the same sides.
        lq::resample_mesh(read, mesh);
        have_mesh = true;
      }
    }
  }
  if (!have_mesh) {
    std::string message;
    if (!lq::mesh_alloc(cols, rows, &mesh, &message)) {
      platform::set_error(error, message.empty() ? "The Liquify mesh could not be allocated." : message);
      return false;
    }
  }
  picture_ = std::move(picture);
  cols_ = cols;
  rows_ = rows;
  mesh_ = std::move(mesh);
  // The old history describes the previous mesh and must not be applied to this one.
  undo_ = lq::StrokeUndo();
  backdrop_.clear();
  backdrop_w_ = backdrop_h_ = 0;
  dirty_ = false;
  damage_all();
  stroking_ = false;
  // The clamp keeps the result within 32 bits. Edges are rounded, not the size: x 10.4 with width
  // 20.4 gives left 10 and right 31.
  const auto round = [](double v) { return static_cast<std::int32_t>(std::lround(clampd(v, -1e9, 1e9))); };
  canvas_ = {round(canvasY), round(canvasX), round(canvasY + canvasH), round(canvasX + canvasW)};
  return true;
}

bool WexoLiquifySession::isOpen() const { return !picture_.empty() && lq::mesh_valid(mesh_); }

// A number outside 0 to 9 leaves the current tool in place. Strokes read tool_ on each call, so a
// change takes effect even in the middle of one.
void WexoLiquifySession::setTool(std::int32_t tool) {
  if (tool < 0 || tool > 9) return;
  tool_ = tool;
}
void WexoLiquifySession::setBrushSize(double size) { brush_size_ = clampd(size, 1, 15000); }
void WexoLiquifySession::setBrushDensity(double v) { density_ = clampd(v, 0, 100); }
void WexoLiquifySession::setBrushPressure(double v) { pressure_ = clampd(v, 0, 100); }
void WexoLiquifySession::setBrushRate(double v) { rate_ = clampd(v, 0, 100); }
void WexoLiquifySession::setReconstructAmount(double v) { reconstruct_amount_ = clampd(v, 0, 100); }

void WexoLiquifySession::setMeshSpacing(double spacing) { mesh_spacing_ = clampd(spacing, 2, 1000); }

void WexoLiquifySession::setBackdrop(const std::uint8_t* rgba, std::size_t bytes, std::int32_t width,
                                     std::int32_t height) {
  // Cleared before the checks, so refused input or a failed allocation leaves no backdrop rather
  // than the old one. The sides are set only once the pixels are in.
  backdrop_.clear();
  backdrop_w_ = backdrop_h_ = 0;
  if (rgba == nullptr || width <= 0 || height <= 0 ||
      bytes / 4 / static_cast<std::size_t>(width) < static_cast<std::size_t>(height))
    return;
  try {
    backdrop_.assign(rgba, rgba + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  } catch (const std::bad_alloc&) {
    return;
  }
  backdrop_w_ = width;
  backdrop_h_ = height;
}

double WexoLiquifySession::meshLineSpacing() const {
  double c = std::max(mesh_spacing_, 2.0);
  // The zoom is at least 0.01, so a few doublings end it; the bound guards a zero zoom.
  while (c * view_.zoom < 6 && c < 1e9) c *= 2;
  return c;
}

std::vector<WexoLiquifySession::Polyline> WexoLiquifySession::meshLines(const photodoc::IRect& area) const {
  std::vector<Polyline> lines;
  if (!isOpen() || area.empty()) return lines;
  const double c = meshLineSpacing(), half = c / 2;
  // Scans the whole field, not just the area, since a strongly displaced line may start far
  // outside and still reach in. The area is widened by this amount before lines are chosen.
  const float m = largest_displacement({0, 0, mesh_.fieldH, mesh_.fieldW});
  const auto widen = static_cast<std::int32_t>(std::ceil(m)) + 1;
  const photodoc::IRect r =
      photodoc::clip_to({area.top - widen, area.left - widen, area.bottom + widen, area.right + widen}, rows_, cols_);
  if (r.empty()) return lines;
  const auto point = [this](double x, double y) {
    // The displacement is subtracted: a point at x 100 with dx 4 is drawn at 96.
    const lq::Displacement d = lq::sample_displacement(mesh_, static_cast<float>(x), static_cast<float>(y));
    return std::array<double, 2>{x - d.dx, y - d.dy};
  };
  // Points every half spacing along a line, its ends cut to the area.
  const auto along = [half](double from, double to, auto&& at) {
    Polyline line;
    // Starts at or before the near end and runs to or past the far one, and the clamp pulls both
    // onto the area. With half 5, from 12 to 24 gives 12, 15, 20, 24.
    for (double k = std::floor(from / half); k * half < to + half; ++k) line.push_back(at(std::clamp(k * half, from, to)));
    return line;
  };
  // Lines sit on multiples of the spacing counted from the picture's origin, so they do not shift
  // with the requested area. From 12 to 41 at spacing 10 they fall on 20, 30 and 40.
  for (double k = std::ceil(r.left / c); k * c <= r.right; ++k) {
    const double x = k * c;
    lines.push_back(along(r.top, r.bottom, [&](double y) { return point(x, y); }));
  }
  for (double k = std::ceil(r.top / c); k * c <= r.bottom; ++k) {
    const double y = k * c;
    lines.push_back(along(r.left, r.right, [&](double x) { return point(x, y); }));
  }
  return lines;
}

// Reading also resets the damage, so a caller must repaint what it receives; the next call reports
// only later changes.
photodoc::IRect WexoLiquifySession::takePreviewDamage() {
  const photodoc::IRect out = damage_;
  damage_ = {};
  return out;
}

void WexoLiquifySession::shrinkBrush() { brush_size_ = std::max(std::round(brush_size_ / 1.1), 1.0); }

void WexoLiquifySession::growBrush() {
  // The extra 1 below size 10 keeps small brushes growing: 4 times 1.1 rounds back to 4, and the
  // addition makes it 5.
  brush_size_ = std::min(std::round(brush_size_ * 1.1) + (brush_size_ < 10 ? 1 : 0), 15000.0);
}

lq::Brush WexoLiquifySession::brush() const {
  return {static_cast<float>(brush_size_), static_cast<float>(density_), static_cast<float>(pressure_),
          static_cast<float>(rate_)};
}

// Takes the larger component, not the vector's length: (3, 4) counts as 4, which is enough for
// padding each axis. The range is half-open, must lie inside the field, and gives 0 when empty.
float WexoLiquifySession::largest_displacement(const photodoc::IRect& n) const {
  float m = 0;
  for (std::int32_t j = n.top; j < n.bottom; ++j)
    for (std::int32_t i = n.left; i < n.right; ++i) {
      const std::size_t k = static_cast<std::size_t>(j) * static_cast<std::size_t>(mesh_.fieldW) + static_cast<std::size_t>(i);
      m = std::max({m, std::abs(mesh_.dx[k]), std::abs(mesh_.dy[k])});
    }
  return m;
}

// Scales node indices to pixels and rounds outward, so no touched pixel is lost. With 100 columns
// over 50 nodes, nodes 10 to 12 and pad 3 give 17 to 27, then clipped to the picture.
photodoc::IRect WexoLiquifySession::picture_rect_of(const photodoc::IRect& n, float pad) const {
  const double cw = static_cast<double>(mesh_.cols) / mesh_.fieldW, ch = static_cast<double>(mesh_.rows) / mesh_.fieldH;
  const photodoc::IRect r{static_cast<std::int32_t>(std::floor(n.top * ch - pad)),
                          static_cast<std::int32_t>(std::floor(n.left * cw - pad)),
                          static_cast<std::int32_t>(std::ceil(n.bottom * ch + pad)),
                          static_cast<std::int32_t>(std::ceil(n.right * cw + pad))};
  return photodoc::clip_to(r, rows_, cols_);
}

// The common path of strokeBegin, strokeMove and strokeTick; it needs an undo step already opened
// by strokeBegin.
photodoc::IRect WexoLiquifySession::dab(double x, double y, double vx, double vy) {
  if (!isOpen()) return {};
  const lq::Dab d{tool_, static_cast<float>(x), static_cast<float>(y), static_cast<float>(vx), static_cast<float>(vy),
                  static_cast<float>(tablet_)};
  const photodoc::IRect r = lq::dab_node_rect(mesh_, 1, d.x, d.y, static_cast<float>(brush_size_ / 2));
  if (r.empty()) return {};
  // Measured before and after the dab, because the repaint must cover where the lines were as well
  // as where they went, and a dab may shrink a displacement.
  const float before = largest_displacement(r);
  // Must come before apply_dab, while the nodes still hold their old values.
  undo_.record(mesh_, r);
  if (lq::apply_dab(mesh_, d, brush()).empty()) return {};
  dirty_ = true;
  const float after = largest_displacement(r);
  const float cell = static_cast<float>(std::max(static_cast<double>(mesh_.cols) / mesh_.fieldW,
                                                 static_cast<double>(mesh_.rows) / mesh_.fieldH));
  // The preview reads the field where the nodes changed; the grid's lines
  // move by the displacement and reach a spacing further.
  damage(picture_rect_of(r, cell));
  // With cell 2, displacements 3 before and 5 after and no grid, the pad is 4 + 5 + 2 = 11; a grid
  // at spacing 10 makes it 21.
  return picture_rect_of(
      r, 2 * cell + std::max(before, after) + 2 + (show_mesh_ ? static_cast<float>(mesh_spacing_) : 0.0f));
}

photodoc::IRect WexoLiquifySession::strokeBegin(double x, double y, double tablet) {
  if (!isOpen()) return {};
  stroking_ = true;
  // A reading of zero or less counts as full pressure here, while strokeMove keeps the last value
  // instead.
  tablet_ = tablet > 0 ? std::min(tablet, 1.0) : 1.0;
  last_x_ = x;
  last_y_ = y;
  undo_.begin();
  // A stationary tool acts at once; the others need a direction and wait for the first move.
  return lq::tool_is_stationary(tool_) ? dab(x, y, 0, 0) : photodoc::IRect{};
}

photodoc::IRect WexoLiquifySession::strokeMove(double x, double y, double tablet) {
  if (!stroking_ || !isOpen()) return {};
  if (tablet > 0) tablet_ = std::min(tablet, 1.0);
  photodoc::IRect changed;
  // The motion since the last point is passed along: from (10, 10) to (13, 14) makes one dab with
  // (3, 4). Stationary tools only update the position, which the next tick uses.
  if (!lq::tool_is_stationary(tool_) && (x != last_x_ || y != last_y_)) changed = dab(x, y, x - last_x_, y - last_y_);
  last_x_ = x;
  last_y_ = y;
  return changed;
}

bool WexoLiquifySession::wantsTicks() const { return stroking_ && lq::tool_is_stationary(tool_); }

// A tick arriving after strokeEnd does nothing, so a caller's timer may stop late.
photodoc::IRect WexoLiquifySession::strokeTick() { return wantsTicks() ? dab(last_x_, last_y_, 0, 0) : photodoc::IRect{}; }

// Does nothing without a running stroke, which lets the commands below call it unconditionally.
void WexoLiquifySession::strokeEnd() {
  if (!stroking_) return;
  stroking_ = false;
  undo_.end();
}

// Closes any running stroke first, so its undo step is not mixed with the command's. The command
// is a plain function pointer, so the lambdas passed in cannot capture and get their amount as an
// argument.
void WexoLiquifySession::whole_mesh(void (*command)(lq::Mesh&, float), float amount) {
  if (!isOpen()) return;
  strokeEnd();
  undo_.begin();
  undo_.record_all(mesh_);
  command(mesh_, amount);
  undo_.end();
  dirty_ = true;
  damage_all();
}

void WexoLiquifySession::reconstructAll() {
  whole_mesh([](lq::Mesh& m, float a) { lq::reconstruct_all(m, a); }, static_cast<float>(reconstruct_amount_));
}
void WexoLiquifySession::restoreAll() {
  whole_mesh([](lq::Mesh& m, float) { lq::restore_all(m); }, 0);
}
void WexoLiquifySession::thawAll() {
  whole_mesh([](lq::Mesh& m, float) { lq::thaw_all(m); }, 0);
}

void WexoLiquifySession::undoStroke() {
  if (!isOpen() || !undo_.can_undo()) return;
  strokeEnd();
  undo_.undo(mesh_);
  // Set even when the undo returns the mesh to its starting state.
  dirty_ = true;
  damage_all();
}

void WexoLiquifySession::redoStroke() {
  if (!isOpen() || !undo_.can_redo()) return;
  strokeEnd();
  undo_.redo(mesh_);
  dirty_ = true;
  damage_all();
}

std::string WexoLiquifySession::meshBase64() const { return lq::mesh_to_base64(mesh_); }

std::vector<std::uint8_t> WexoLiquifySession::meshFileData() const { return lq::mesh_to_file(mesh_); }

// Parses into a local mesh, so a bad file changes neither the mesh nor the undo history.
bool WexoLiquifySession::loadMeshFileData(const std::vector<std::uint8_t>& bytes, std::string* error) {
  if (!isOpen()) {
    platform::set_error(error, "There is no Liquify session.");
    return false;
  }
  lq::Mesh read;
  std::string message;
  if (!lq::mesh_from_file(bytes.data(), bytes.size(), &read, &message)) {
    platform::set_error(error, message.empty() ? "This file is not a Liquify mesh." : message);
    return false;
  }
  strokeEnd();
  undo_.begin();
  undo_.record_all(mesh_);
  // Only the arrays are moved, so the field sides must match too, or the session's own sides would
  // no longer describe them. Otherwise the file's mesh is resampled and the session keeps its
  // dimensions.
  if (read.cols == mesh_.cols && read.rows == mesh_.rows && read.fieldW == mesh_.fieldW && read.fieldH == mesh_.fieldH) {
    mesh_.dx = std::move(read.dx);
    mesh_.dy = std::move(read.dy);
    mesh_.freeze = std::move(read.freeze);
  } else {
    lq::resample_mesh(read, mesh_);
  }
  undo_.end();
  dirty_ = true;
  damage_all();
  return true;
}

bool WexoLiquifySession::renderPreview(const photodoc::IRect& visible, std::uint8_t* out, std::int64_t stride,
                                       std::string* error) const {
  if (!isOpen()) {
    platform::set_error(error, "There is no Liquify session.");
    return false;
  }
  const photodoc::preview::RgbaPicture picture{picture_.data(), cols_, rows_, 4 * static_cast<std::int64_t>(cols_)};
  return photodoc::preview::render_displacement(picture, lq::displacement_field_of(mesh_), {}, visible, out, stride, error);
}

// Uses the zoom and pan passed in, not the stored view_ that meshLineSpacing reads.
bool WexoLiquifySession::renderPreviewView(const photodoc::IRect& viewRect, double zoom, double panX, double panY,
                                           std::uint8_t* out, std::int64_t stride, std::string* error) const {
  if (!isOpen()) {
    platform::set_error(error, "There is no Liquify session.");
    return false;
  }
  const photodoc::preview::RgbaPicture picture{picture_.data(), cols_, rows_, 4 * static_cast<std::int64_t>(cols_)};
  return photodoc::preview::render_displacement_view(picture, lq::displacement_field_of(mesh_), {}, {zoom, panX, panY}, viewRect,
                                                     out, stride, error);
}

// "Sky" gives "Sky.msh", and an empty layer name gives "Liquify.msh"; the name is not altered
// otherwise.
std::string WexoLiquifySession::meshFileName(const std::string& layerName) {
  return (layerName.empty() ? std::string("Liquify") : layerName) + ".msh";
}

std::string WexoLiquifySession::commitFailureText(const std::string& message) {
  return "Liquify: " + (message.empty() ? std::string("the filter could not be applied") : message);
}

}  // namespace brenlow
