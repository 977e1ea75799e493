// The selection and clipboard job of the raster facade. Selection commands
// are thin shells over the engine's selection operations, each one History
// step whose refresh the session's history observer does. The clipboard image
// and the pattern are process-wide and shared by every raster window (main
// thread only); each copy publishes the pixels on the general pasteboard
// with a fresh clip token, so a paste knows whether the board still holds
// this process's pixels or something another program put there.
#include "SkiaBridge/raster-facade/selection_job.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "SkiaBridge/raster-facade/layer_transforms_job.h"
#include "SkiaBridge/raster-facade/WexoClipPublication.h"
#include "SkiaBridge/raster-facade/WexoDivuzCanvas.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/values/WexoPasteboard.h"
#include "SkiaBridge/raster-facade/divuz_file_functions.h"
#include "SkiaBridge/raster-facade/engine_command.h"
#include "SkiaBridge/values/facade_text.h"
#include "SkiaBridge/raster-facade/interface_rects.h"
#include "SkiaBridge/values/pasteboard_types.h"
#include "platform/perf_log.h"
#include "platform/set_error.h"
#include "platform/uuid.h"
#include "raster-colour/lcms_objects.h"
#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/edits/channel_edits.h"
#include "raster-engine/edits/clipboard.h"
#include "raster-engine/edits/copy_and_cut.h"
#include "raster-engine/edits/paint_mask.h"
#include "raster-engine/edits/paste.h"
#include "raster-engine/selection/selection_state.h"
#include "raster-engine/edits/pattern.h"
#include "raster-engine/selection/saved_selections.h"
#include "raster-engine/selection/selection_commands.h"
#include "raster-engine/selection/selection_modifiers.h"
#include "raster-engine/selection/selection_outlines.h"
#include "raster-engine/selection/wand_selection.h"
#include "raster-formats/import/import_dispatcher.h"
#include "raster-formats/import/pdf_page_raster.h"

namespace skiabridge {

namespace {

namespace ops = photodoc::selection_ops;

// Largest mask, in columns and rows, that loadSelectionFromMaskBytes will turn into a plane. A
// bigger one is refused before any allocation.
constexpr std::int64_t kMaxMaskColumns = photodoc::kMaxDocumentWidth;
constexpr std::int64_t kMaxMaskRows = 32767;

// Codes 0 to 3 are cast straight to the enum, so the numbers callers send must keep matching its
// order. Any other code, such as -1 or 4, becomes Replace rather than an enum value that does not
// exist.
photodoc::CombineMode combine_mode(std::int64_t code) {
  return code >= 0 && code <= 3 ? static_cast<photodoc::CombineMode>(code) : photodoc::CombineMode::Replace;
}

// Clamps before narrowing, so an out-of-range tolerance saturates instead of wrapping: 300 becomes
// 255 and -5 becomes 0.
std::int32_t tolerance_of(std::int64_t tolerance) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(tolerance, 0, 255));
}

// Saturates a 64-bit offset to 32 bits. 2147483648 becomes 2147483647; a plain cast would turn it
// into a large negative offset and throw the selection the other way.
std::int32_t offset_of(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

// Only a reference is kept, so the session must outlive this job.
SelectionJob::SelectionJob(RasterSession& session) : session_(session) {}

// Asked of the session on each call and not stored, because the document can change or be absent.
// A null result is possible, so methods test it or go through requireDocument before they
// dereference it.
photodoc::DivuzDocument* SelectionJob::doc() const { return session_.divuzDocument(); }

photodoc::History& SelectionJob::history() const { return session_.history(); }

// Drops the outline cached for the previous document. Clearing the valid flag is what matters: the
// zero epoch alone could equal the session's current epoch and let an old outline pass as fresh.
void SelectionJob::documentAdopted() {
  outlinePath_ = {};
  outlineEpoch_ = 0;
  outlineValid_ = false;
}

bool SelectionJob::floatingSelectionOpen() const { return session_.transforms().hasFloatSelection(); }

// Empty bounds are how this class recognises that nothing is selected; the mask is not consulted.
bool SelectionJob::hasSelection() const { return doc() && !doc()->selection.bounds.empty(); }

bool SelectionJob::isWholeImageSelection() const {
  return doc() && photodoc::selection_is_whole_image(doc()->selection, doc()->height, doc()->width);
}

// A selection counts as a rectangle when it has bounds but no mask data. Once a mask with data is
// present the answer is false, whatever shape that mask holds.
bool SelectionJob::isRectSelection() const {
  return doc() && !doc()->selection.bounds.empty() && !(doc()->selection.mask && doc()->selection.mask->has_data());
}

// Returns one coverage byte a pixel for the whole canvas, row by row with no padding, so pixel (x,
// y) is at y * width + x. An empty vector stands for no document, no selection and failed memory
// alike, so a caller cannot tell these apart.
std::vector<std::uint8_t> SelectionJob::selectionCoveragePlane() const {
  const photodoc::DivuzDocument* d = doc();
  if (!d || d->selection.bounds.empty() || d->width < 1 || d->height < 1) return {};
  photodoc::Plane8 plane;
  if (!photodoc::selection_to_plane(d->selection, d->height, d->width, plane) || !plane.has_data()) return {};
  std::vector<std::uint8_t> out;
  // The canvas-sized buffer can be large, so running out of memory here is turned into the same
  // empty result as having no selection.
  try {
    out.resize(static_cast<std::size_t>(d->width) * static_cast<std::size_t>(d->height));
  } catch (const std::bad_alloc&) {
    return {};
  }
  // Each row is fetched through plane.row, so the output stays tightly packed whatever spacing the
  // plane keeps between its rows.
  for (std::int32_t y = 0; y < d->height; ++y)
    std::copy_n(plane.row(y), d->width, out.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(d->width));
  return out;
}

// Gives the bounds as origin and size in canvas pixels, or a zero rectangle when nothing is
// selected. A selection from column 10 to edge 30 reports x 10 and width 20.
WexoDivuzRect SelectionJob::selectionBounds() const {
  if (!doc() || doc()->selection.bounds.empty()) return {};
  const photodoc::IRect& b = doc()->selection.bounds;
  return {static_cast<double>(b.left), static_cast<double>(b.top), static_cast<double>(b.width()),
          static_cast<double>(b.height())};
}

// Builds the outline on demand and reuses it while the session's selection epoch stands still. The
// pointer is to a member of this job: a later call after a selection change overwrites that path,
// and documentAdopted empties it, so callers should not hold on to it. Null means there is nothing
// to outline.
const svgscene::PathData* SelectionJob::selectionOutlinePath() {
  if (!doc() || doc()->selection.bounds.empty()) return nullptr;
  // Both tests are needed: the flag says a path was built for this document, the epoch says the
  // selection has not changed since.
  if (outlineValid_ && outlineEpoch_ == session_.selectionEpoch()) return &outlinePath_;
  outlinePath_ = photodoc::selection_outline_path(doc()->selection);
  outlineEpoch_ = session_.selectionEpoch();
  outlineValid_ = true;
  return &outlinePath_;
}

bool SelectionJob::canReselect() const { return doc() && ops::can_reselect(*doc()); }

bool SelectionJob::selectionHidden() const { return doc() && ops::is_hidden(*doc()); }

// Changes how the selection is displayed, not what is selected. It does not go through
// runLayerCommand and hands no history to the engine, so it has to tell the canvas and the
// session's listeners itself. Setting the present value again does nothing and sends no notice.
void SelectionJob::setSelectionHidden(bool hidden) {
  if (!doc() || ops::is_hidden(*doc()) == hidden) return;
  ops::set_hidden(*doc(), hidden);
  std::shared_ptr<WexoDivuzCanvas> view = session_.boundView();
  // The bound canvas may be showing something other than this document, in which case it is not
  // told to redraw the selection.
  if (session_.canvasShowsDocument(view)) view->divuzSelectionDisplayDidChange();
  session_.notify();
}

// Sets the pattern the commands below follow. requireDocument comes first, so the lambda may
// dereference doc(). runLayerCommand then gets a failure text for this command and a lambda that
// does the engine call, passing the engine's own message out through m.
bool SelectionJob::selectAll(std::string* error) {
  if (!session_.requireDocument(error)) return false;
  return session_.runLayerCommand("Select All failed.", error,
                                 [&](std::string* m) { return ops::select_all(*doc(), history(), m); });
}

bool SelectionJob::deselect(std::string* error) {
  if (!session_.requireDocument(error)) return false;
  // Deselecting when nothing is selected succeeds without running a command, so it adds no empty
  // History step.
  if (doc()->selection.bounds.empty()) return true;
  return session_.runLayerCommand("Deselect failed.", error,
                                 [&](std::string* m) { return ops::deselect(*doc(), history(), m); });
}

bool SelectionJob::reselect(std::string* error) {
  if (!session_.requireDocument(error)) return false;
  return session_.runLayerCommand("Reselect failed.", error,
                                 [&](std::string* m) { return ops::reselect(*doc(), history(), m); });
}

bool SelectionJob::selectRect(const WexoDivuzRect& rect, std::int64_t combine, double feather, bool antiAlias,
                              std::string* error) {
  if (!session_.requireDocument(error)) return false;
  // The interface rectangle is turned into integer edges before the command starts, so the engine
  // is given whole canvas pixels. selectEllipse does the same with the box that encloses its
  // ellipse.
  const photodoc::IRect r = irect_from_interface(rect.x, rect.y, rect.width, rect.height);
  return session_.runLayerCommand("Rectangular Marquee failed.", error, [&](std::string* m) {
    return ops::select_rect(*doc(), history(), r, combine_mode(combine), antiAlias, m, static_cast<float>(feather));
  });
}

bool SelectionJob::selectEllipse(const WexoDivuzRect& rect, std::int64_t combine, double feather, bool antiAlias,
                                 std::string* error) {
  if (!session_.requireDocument(error)) return false;
  const photodoc::IRect r = irect_from_interface(rect.x, rect.y, rect.width, rect.height);
  return session_.runLayerCommand("Elliptical Marquee failed.", error, [&](std::string* m) {
    return ops::select_ellipse(*doc(), history(), r, combine_mode(combine), antiAlias, m, static_cast<float>(feather));
  });
}

bool SelectionJob::selectLassoPoints(const std::vector<WexoPoint>& points, std::int64_t combine, double feather,
                                     bool antiAlias, std::string* error) {
  if (!session_.requireDocument(error)) return false;
  // Fewer than three points cannot enclose an area. Checking here gives the user a specific reason
  // instead of the general lasso failure.
  if (points.size() < 3) {
    platform::set_error(error, "A lasso needs at least three points.");
    return false;
  }
  std::vector<photodoc::SelectionPoint> pairs;
  pairs.reserve(points.size());
  // Points keep their fractions, unlike the marquee rectangles, and are not clamped to the canvas
  // here.
  for (const WexoPoint& p : points) pairs.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
  return session_.runLayerCommand("Lasso failed.", error, [&](std::string* m) {
    return ops::select_lasso(*doc(), history(), pairs, combine_mode(combine), antiAlias, m,
                             static_cast<float>(feather));
  });
}

bool SelectionJob::selectWandAt(std::int64_t x, std::int64_t y, std::int64_t tolerance, bool contiguous,
                                std::int64_t combine, bool antiAlias, std::string* error) {
  if (!session_.requireDocument(error)) return false;
  // Compared in 64 bits before the casts below. An x of 4294967296 would otherwise narrow to 0 and
  // sample the first column. Valid columns run from 0 to width - 1, and rows likewise.
  if (x < 0 || y < 0 || x >= doc()->width || y >= doc()->height) {
    platform::set_error(error, "The point lies outside the canvas.");
    return false;
  }
  return session_.runLayerCommand("Magic Wand failed.", error, [&](std::string* m) {
    // The engine takes the row before the column, so y is passed ahead of x.
    return ops::select_wand(*doc(), history(), static_cast<std::int32_t>(y), static_cast<std::int32_t>(x),
                            tolerance_of(tolerance), contiguous, combine_mode(combine), antiAlias, m, 0);
  });
}

bool SelectionJob::grow(std::int64_t tolerance, bool antiAlias, std::string* error) {
  if (!session_.requireDocument(error)) return false;
  return session_.runLayerCommand("Grow failed.", error, [&](std::string* m) {
    return ops::grow(*doc(), history(), tolerance_of(tolerance), antiAlias, m);
  });
}

bool SelectionJob::similar(std::int64_t tolerance, bool antiAlias, std::string* error) {
  if (!session_.requireDocument(error)) return false;
  return session_.runLayerCommand("Similar failed.", error, [&](std::string* m) {
    return ops::similar(*doc(), history(), tolerance_of(tolerance), antiAlias, m);
  });
}

bool SelectionJob::inverse(std::string* error) {
  if (!session_.requireDocument(error)) return false;
  return session_.runLayerCommand("Inverse failed.", error,
                                 [&](std::string* m) { return ops::inverse(*doc(), history(), m); });
}

bool SelectionJob::feather(double radius, std::string* error) {
  if (!session_.requireDocument(error)) return false;
  return session_.runLayerCommand("Feather failed.", error, [&](std::string* m) {
    return ops::feather(*doc(), history(), m, static_cast<float>(radius));
  });
}

bool SelectionJob::moveSelectionOutlineBy(std::int64_t dx, std::int64_t dy, std::string* error) {
  if (!session_.requireDocument(error)) return false;
  return session_.runLayerCommand("Move Selection failed.", error, [&](std::string* m) {
    // As with the wand, the vertical value goes first. Both offsets saturate at the 32-bit limits.
    return ops::move_outline(*doc(), history(), offset_of(dy), offset_of(dx), m);
  });
}

bool SelectionJob::border(std::int64_t width, std::string* error) {
  if (!session_.requireDocument(error)) return false;
  // A border has to be at least one pixel wide, so zero and negative widths become 1. The upper
  // clamp just makes the cast to 32 bits lossless.
  const auto w = static_cast<std::int32_t>(std::clamp<std::int64_t>(width, 1, INT32_MAX));
  return session_.runLayerCommand("Fringe failed.", error,
                                 [&](std::string* m) { return ops::border(*doc(), history(), w, m); });
}

bool SelectionJob::expand(std::int64_t width, std::string* error) {
  if (!session_.requireDocument(error)) return false;
  // The upper clamp is one past the largest permitted width on purpose of range: a request that is
  // too big stays distinguishable from the maximum when it reaches the engine, instead of quietly
  // becoming it. Negative widths arrive as 0.
  const auto w = static_cast<std::int32_t>(std::clamp<std::int64_t>(width, 0, photodoc::kMaxModifyWidth + 1));
  return session_.runLayerCommand("Expand failed.", error,
                                 [&](std::string* m) { return ops::expand(*doc(), history(), w, m); });
}

bool SelectionJob::contract(std::int64_t width, std::string* error) {
  if (!session_.requireDocument(error)) return false;
  // The same clamp as in expand; the two should be changed together.
  const auto w = static_cast<std::int32_t>(std::clamp<std::int64_t>(width, 0, photodoc::kMaxModifyWidth + 1));
  return session_.runLayerCommand("Contract failed.", error,
                                 [&](std::string* m) { return ops::contract(*doc(), history(), w, m); });
}

bool SelectionJob::selectionToAlphaChannel(const std::string& name, std::string* error) {
  if (!session_.requireDocument(error)) return false;
  return session_.runLayerCommand("Save Selection failed.", error,
                                 [&](std::string* m) { return ops::save_to_channel(*doc(), history(), name, m); });
}

bool SelectionJob::alphaChannelToSelection(std::int64_t index, std::int64_t combine, std::string* error) {
  if (!session_.requireDocument(error)) return false;
  // All negative indexes collapse to -1 and huge ones to INT32_MAX. Without this, an index of
  // 4294967296 would narrow to 0 and load the first channel.
  const auto i = static_cast<std::int32_t>(std::clamp<std::int64_t>(index, -1, INT32_MAX));
  return session_.runLayerCommand("Load Selection failed.", error, [&](std::string* m) {
    return ops::load_from_channel(*doc(), history(), i, combine_mode(combine), m);
  });
}

bool SelectionJob::loadSelectionFromLayerTransparency(std::uint64_t layerId, std::int64_t combine, std::string* error) {
  if (!session_.requireDocument(error)) return false;
  return session_.runLayerCommand("Load Selection failed.", error, [&](std::string* m) {
    return ops::load_from_transparency(*doc(), history(), layerId, combine_mode(combine), m);
  });
}

bool SelectionJob::loadSelectionFromLayerMask(std::uint64_t layerId, std::int64_t combine, std::string* error) {
  if (!session_.requireDocument(error)) return false;
  // The layer id comes from the caller and may name a layer that no longer exists, so the lookup
  // is tested along with the mask.
  photodoc::Layer* layer = doc()->layers.find(layerId);
  if (layer == nullptr || !layer->mask) {
    platform::set_error(error, "That layer has no mask to load as a selection.");
    return false;
  }
  // This is a reference into the layer, not a copy, so the layer must stay in place until the
  // command has run. The mask's own top and left are passed on with its plane, which puts the
  // coverage where the mask sits on the canvas.
  const photodoc::LayerMask& mask = *layer->mask;
  return session_.runLayerCommand("Load Selection failed.", error, [&](std::string* m) {
    return ops::load_selection(*doc(), history(), mask.plane, mask.bounds.top, mask.bounds.left, combine_mode(combine),
                               m, "Load Selection");
  });
}

// Takes one mask byte a pixel, row by row without padding: a 4 by 3 mask needs 12 bytes, and bytes
// beyond that are ignored. The origin places the mask's top left corner on the canvas and may be
// negative.
bool SelectionJob::loadSelectionFromMaskBytes(const std::string& bytes, std::int64_t width, std::int64_t height,
                                              std::int64_t originX, std::int64_t originY, std::int64_t combine,
                                              std::string* error) {
  if (!session_.requireDocument(error)) return false;
  // Sizes are checked in 64 bits before anything is allocated, so a
  // claimed size whose product passes 32 bits cannot slip through.
  if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX ||
      static_cast<std::uint64_t>(bytes.size()) <
          static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height)) {
    platform::set_error(error, "That selection mask is not the size it says it is.");
    return false;
  }
  // The byte count is right by now, but the mask may still exceed what a plane is allowed to be
  // here. It fails with the general message, before memory is asked for.
  if (width > kMaxMaskColumns || height > kMaxMaskRows) {
    platform::set_error(error, "Load Selection failed.");
    return false;
  }
  photodoc::Plane8 plane =
      photodoc::Plane8::allocate(static_cast<std::int32_t>(height), static_cast<std::int32_t>(width), 0);
  // allocate reports failure through a plane without data, so this has to be tested before row()
  // is used.
  if (!plane.has_data()) {
    platform::set_error(error, "Load Selection failed.");
    return false;
  }
  // The source advances by the stated width, while the target row is looked up through the plane,
  // so the two need not share the same spacing.
  for (std::int32_t r = 0; r < plane.rows; ++r)
    std::copy_n(bytes.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(width), plane.cols, plane.row(r));
  return session_.runLayerCommand("Load Selection failed.", error, [&](std::string* m) {
    return ops::load_selection(*doc(), history(), plane, offset_of(originY), offset_of(originX), combine_mode(combine),
                               m, "Load Selection");
  });
}

namespace {

// Size limits for a picture taken from rendered page pixels; clip_from_argb32 checks them before
// it allocates its planes.
constexpr std::int32_t kMaxClipColumns = photodoc::kMaxDocumentWidth;
constexpr std::int32_t kMaxClipRows = 32767;

// The one process-wide record behind all the static clipboard and pattern methods. The image is
// the last one copied here, and the token names its publication on the board. The image stays
// after another program takes over the board, because pasteKind still falls back on it when the
// board offers no pixels it can read.
struct ClipboardState {
  // Shared and const because the publication on the board holds the same record. A new copy
  // replaces the pointer and leaves the old record unchanged for whoever still holds it.
  std::shared_ptr<const photodoc::Clipboard> image;
  std::string token;
  std::shared_ptr<WexoPasteboard> pasteboard;
  // These three cache whether the board offers a picture: the answer holds as long as the board's
  // change count equals answerChangeCount.
  bool answerKnown = false;
  std::int64_t answerChangeCount = 0;
  bool answer = false;
  std::optional<photodoc::Pattern> pattern;
  std::string patternName;
};

// Built on first use, so it does not depend on the order in which other static objects are
// initialised. There is no lock, in keeping with the main-thread rule.
ClipboardState& state() {
  static ClipboardState s;
  return s;
}

bool image_usable(const std::shared_ptr<const photodoc::Clipboard>& image) {
  return image && !image->planes.empty() && !image->rect.empty();
}

// Reads the token back from the board and compares it with the last one published here. An empty
// local token is rejected first, so after clearClipboardImage nothing on the board can match by
// accident.
bool board_carries_token() {
  ClipboardState& s = state();
  if (!s.pasteboard || s.token.empty()) return false;
  std::optional<std::string> token = s.pasteboard->data(kClipTokenMime);
  return token && *token == s.token;
}

// The SVG text on the board, as the design's search order finds it.
std::string board_svg(const WexoPasteboard& board) {
  // The order of the type table decides which entry wins, not the order in which the board lists
  // its types. Plain text qualifies too, provided it passes is_svg_text.
  for (const PasteboardType& type : pasteboard_types()) {
    if (type.role != PasteboardRole::svg && type.role != PasteboardRole::text) continue;
    std::optional<std::string> data = board.data(type.mime);
    if (!data || data->empty()) continue;
    // Data that is not valid UTF-8 becomes an empty string, which is what sends SVG entries into
    // the Latin-1 reading below. Entries with the text role get no such second chance.
    std::string text = is_valid_utf8(*data) ? *data : std::string();
    if (text.empty() && type.role == PasteboardRole::svg) {
      // Latin-1 bytes equal the first 256 Unicode code points, so each byte from 0x80 up becomes
      // two UTF-8 bytes. For example 0xE9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
      for (unsigned char c : *data) {  // ISO Latin 1
        if (c < 0x80) {
          text.push_back(static_cast<char>(c));
        } else {
          text.push_back(static_cast<char>(0xC0 | (c >> 6)));
          text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
      }
    }
    // The converted text serves just for the test. An SVG entry is returned with its original
    // bytes, so that an encoding named inside the file still agrees with them.
    if (is_svg_text(text)) return type.role == PasteboardRole::svg ? *data : text;
  }
  return {};
}

// A decoded document's first pixel layer with colour planes as a record.
bool clip_from_document(photodoc::DivuzDocument& document, photodoc::Clipboard& out) {
  photodoc::PixelLayer* found = nullptr;
  // for_each goes on through the remaining layers, so the null test is what keeps the first match
  // from being replaced by a later one.
  document.layers.for_each([&](photodoc::Layer& layer) {
    if (found == nullptr && layer.is_pixel() && !static_cast<photodoc::PixelLayer&>(layer).planes.empty())
      found = &static_cast<photodoc::PixelLayer&>(layer);
  });
  if (found == nullptr || found->bounds.empty()) return false;
  photodoc::Clipboard clip;
  clip.mode = document.mode;
  clip.color_table = document.color_table;
  clip.rect = found->bounds;
  // Planes are cloned because the decoded document is discarded after this call. A clone can fail
  // for lack of memory, which shows as a plane without data.
  for (const photodoc::Plane8& plane : found->planes) {
    clip.planes.push_back(plane.clone());
    if (!clip.planes.back().has_data()) return false;
  }
  if (found->alpha && found->alpha->has_data()) {
    clip.alpha = found->alpha->clone();
    if (!clip.alpha->has_data()) return false;
  }
  // The result is handed over only once it is complete, so a failure above leaves the caller's
  // record untouched and the next type on the board can be tried.
  out = std::move(clip);
  return true;
}

// Premultiplied ARGB32 words (poppler's, native endian) as an RGB record,
// with an alpha plane unless every pixel is opaque.
bool clip_from_argb32(const std::uint8_t* data, std::int32_t width, std::int32_t height, std::int64_t row_bytes,
                      photodoc::Clipboard& out) {
  // Rejects empty and oversized pictures before any plane is allocated.
  if (width < 1 || height < 1 || width > kMaxClipColumns || height > kMaxClipRows) return false;
  photodoc::Clipboard clip;
  clip.mode = photodoc::Mode::RGB;
  // The edges go in as top, left, bottom, right, so the height comes before the width and the
  // picture starts at the origin.
  clip.rect = {0, 0, height, width};
  for (int k = 0; k < 3; ++k) {
    clip.planes.push_back(photodoc::Plane8::allocate(height, width, 0));
    if (!clip.planes.back().has_data()) return false;
  }
  // Allocated in every case, since whether alpha is needed is known only after the last pixel has
  // been read.
  photodoc::Plane8 alpha = photodoc::Plane8::allocate(height, width, 255);
  if (!alpha.has_data()) return false;
  bool translucent = false;
  for (std::int32_t r = 0; r < height; ++r) {
    // row_bytes is 64 bits wide, so the offset of a late row is computed without 32-bit overflow.
    // Rows must be aligned for 32-bit words.
    const auto* words = reinterpret_cast<const std::uint32_t*>(data + row_bytes * r);
    for (std::int32_t c = 0; c < width; ++c) {
      const std::uint32_t w = words[c];
      const std::uint32_t a = w >> 24;
      const std::uint32_t rgb[3] = {(w >> 16) & 0xFF, (w >> 8) & 0xFF, w & 0xFF};
      // Undoes the premultiplication, with a / 2 added to round to nearest: value 64 at alpha 128
      // gives (16320 + 64) / 128 = 128. Alpha 0 is handled apart to avoid dividing by zero. The
      // cap at 255 catches a colour larger than its alpha, such as 200 at alpha 128, which would
      // come to 398.
      for (int k = 0; k < 3; ++k)
        clip.planes[static_cast<std::size_t>(k)].row(r)[c] =
            a == 0 ? 0 : static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (rgb[k] * 255 + a / 2) / a));
      alpha.row(r)[c] = static_cast<std::uint8_t>(a);
      translucent = translucent || a != 255;
    }
  }
  // An absent alpha plane means fully opaque, so the plane is kept only if some pixel is not.
  if (translucent) clip.alpha = std::move(alpha);
  out = std::move(clip);
  return true;
}

// The first page rendered at the document's resolution by the one page
// renderer, which checks the pixel size before it allocates anything.
bool clip_from_pdf(const std::string& bytes, double dpi, photodoc::Clipboard& out) {
  // A resolution below 1 cannot give a usable page size, so 72 is used instead.
  const std::optional<photodoc::PdfPageBitmap> page = photodoc::render_pdf_page(bytes, 1, dpi < 1 ? 72 : dpi);
  if (!page) return false;
  // The page's words are packed without gaps, four bytes a pixel. The width is widened first so
  // the product cannot overflow.
  return clip_from_argb32(reinterpret_cast<const std::uint8_t*>(page->argb.data()), page->width, page->height,
                          static_cast<std::int64_t>(page->width) * 4, out);
}

std::vector<std::uint8_t> srgb_profile_bytes() { return photodoc::color::lcms::srgb_profile_bytes(); }

// The record's R, G, B planes from one profile into another, in place.
bool convert_planes(photodoc::Clipboard& clip, const std::vector<std::uint8_t>& from,
                    const std::vector<std::uint8_t>& to, std::string* reason) {
  namespace lcms = photodoc::color::lcms;
  // Every failure below returns before a plane is written, so a clip that cannot be converted
  // keeps its original pixels; matchDocumentProfile relies on that. The caller must make sure
  // there are at least three planes. Alpha is left alone.
  lcms::Profile source = lcms::open_profile(from), destination = lcms::open_profile(to);
  if (!source || !destination || !lcms::is_rgb(source.get()) || !lcms::is_rgb(destination.get())) {
    photodoc::set_error(reason, "a profile is not an RGB profile");
    return false;
  }
  lcms::Transform transform = lcms::make_transform(source.get(), TYPE_RGB_8, destination.get(), TYPE_RGB_8);
  if (!transform) {
    photodoc::set_error(reason, "the profiles cannot be linked");
    return false;
  }
  const std::int32_t w = clip.rect.width();
  // The transform works on interleaved R, G, B triples while the record keeps separate planes, so
  // each row is gathered here, converted and spread back out.
  std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 3);
  for (std::int32_t r = 0; r < clip.rect.height(); ++r) {
    for (std::int32_t c = 0; c < w; ++c)
      for (std::size_t k = 0; k < 3; ++k) row[static_cast<std::size_t>(c) * 3 + k] = clip.planes[k].row(r)[c];
    // Input and output may be the same buffer because both sides use the same three-byte pixel
    // format.
    lcms::run(transform.get(), row.data(), row.data(), static_cast<std::uint32_t>(w));
    for (std::int32_t c = 0; c < w; ++c)
      for (std::size_t k = 0; k < 3; ++k) clip.planes[k].row(r)[c] = row[static_cast<std::size_t>(c) * 3 + k];
  }
  return true;
}

// Pixels another program put on the board, in the design's order: raster
// types, then PDF, then any other picture the importer can read.
bool clip_from_board(const WexoPasteboard& board, double dpi, photodoc::Clipboard& out,
                     std::vector<std::uint8_t>& profile) {
  const std::vector<std::string> offered = board.types();
  // Types already attempted, shared by the three passes below, so data that failed once is not
  // fetched and decoded again under another role or in the final sweep.
  std::vector<std::string> tried;
  // Notes the type as tried before reading it, so a failure counts as well. The output record and
  // the profile are set only when decoding succeeds.
  const auto decode = [&](const std::string& mime, const std::string& hint) {
    tried.push_back(mime);
    std::optional<std::string> data = board.data(mime);
    if (!data || data->empty()) return false;
    std::unique_ptr<photodoc::DivuzDocument> document =
        photodoc::paste_kind_forward(reinterpret_cast<const std::uint8_t*>(data->data()), data->size(), hint, nullptr);
    if (!document || !clip_from_document(*document, out)) return false;
    profile = document->icc_profile;
    return true;
  };
  // The table's order sets the preference among raster types. The board's own list just filters
  // out those it does not offer.
  for (const PasteboardType& type : pasteboard_types()) {
    if (type.role != PasteboardRole::raster) continue;
    if (std::find(tried.begin(), tried.end(), type.mime) != tried.end()) continue;
    if (std::find(offered.begin(), offered.end(), type.mime) == offered.end()) continue;
    if (decode(type.mime, type.hint)) return true;
  }
  // A PDF result leaves the profile empty, which matchDocumentProfile treats as sRGB.
  for (const PasteboardType& type : pasteboard_types()) {
    if (type.role != PasteboardRole::pdf || std::find(tried.begin(), tried.end(), type.mime) != tried.end()) continue;
    tried.push_back(type.mime);
    std::optional<std::string> data = board.data(type.mime);
    if (data && !data->empty() && clip_from_pdf(*data, dpi, out)) return true;
  }
  // Last resort: image types the table did not cover, in the board's order and without a format
  // hint. SVG is skipped because it is text to be fetched through pasteboardSVGData, not pixels.
  for (const std::string& mime : offered) {
    if (mime.rfind("image/", 0) != 0 || mime == "image/svg+xml") continue;
    if (std::find(tried.begin(), tried.end(), mime) != tried.end()) continue;
    if (decode(mime, "")) return true;
  }
  return false;
}

}  // namespace

void SelectionJob::setGeneralPasteboard(std::shared_ptr<WexoPasteboard> pasteboard) {
  ClipboardState& s = state();
  s.pasteboard = std::move(pasteboard);
  // The new board counts its changes separately and could show the same number as the old one, so
  // the cached answer must go.
  s.answerKnown = false;
}

std::shared_ptr<WexoPasteboard> SelectionJob::generalPasteboard() { return state().pasteboard; }

// Both halves are needed: the image may be gone although the board still carries the token, or the
// image may remain although another program has since replaced the board's contents.
bool SelectionJob::clipboardHoldsNativePixels() { return image_usable(state().image) && board_carries_token(); }

// Tells whether there is something to paste, by looking in turn at this process's own copy, the
// board, and the last image kept here. It decodes no picture, so true means that one is offered,
// not that it will decode.
bool SelectionJob::hasClipboardImage() {
  ClipboardState& s = state();
  if (clipboardHoldsNativePixels()) return true;
  if (s.pasteboard) {
    const std::int64_t count = s.pasteboard->changeCount();
    // The board's types and text are examined again only after its change count moves.
    if (!s.answerKnown || s.answerChangeCount != count) {
      bool answer = false;
      for (const std::string& type : s.pasteboard->types())
        if ((type.rfind("image/", 0) == 0 && type != "image/svg+xml") || type == "application/pdf") answer = true;
      // Searching for SVG reads data off the board, so it is left until the type names alone have
      // given no answer.
      if (!answer) answer = !board_svg(*s.pasteboard).empty();
      s.answer = answer;
      s.answerChangeCount = count;
      s.answerKnown = true;
    }
    if (s.answer) return true;
  }
  // The last copy still counts after the board has moved on to something without pixels, matching
  // the final fallback in pasteKind.
  return image_usable(s.image);
}

std::string SelectionJob::pasteboardSVGData() {
  ClipboardState& s = state();
  return s.pasteboard ? board_svg(*s.pasteboard) : std::string();
}

// Forgets the image and the token but does not withdraw what was published. With the token empty,
// the board's contents are no longer recognised as this process's own.
void SelectionJob::clearClipboardImage() {
  ClipboardState& s = state();
  s.image.reset();
  s.token.clear();
}

bool SelectionJob::hasPattern() {
  const std::optional<photodoc::Pattern>& p = state().pattern;
  return p && !p->planes.empty() && p->rows > 0 && p->cols > 0;
}

std::string SelectionJob::patternName() { return state().patternName; }

// The name is kept apart from the tile. Defining a pattern does not change it, so whoever defines
// one has to set the name as well.
void SelectionJob::setPatternName(const std::string& name) { state().patternName = name; }

void SelectionJob::clearPattern() {
  state().pattern.reset();
  state().patternName.clear();
}

// The pointer leads into the process-wide state, so use it before the pattern is next defined or
// cleared.
const photodoc::Pattern* SelectionJob::currentPattern() { return hasPattern() ? &*state().pattern : nullptr; }

namespace {

// Makes `record` the clipboard image and publishes it with a fresh token.
void adopt_and_publish(photodoc::Clipboard record, const photodoc::DivuzDocument& document) {
  ClipboardState& s = state();
  auto image = std::make_shared<const photodoc::Clipboard>(std::move(record));
  if (image_usable(image) && s.pasteboard) {
    std::vector<std::uint8_t> icc;
    // Only an RGB document's profile travels with the pixels; for other modes the publication gets
    // an empty one.
    if (document.mode == photodoc::Mode::RGB) icc = document.icc_profile;
    // The token must be renewed before publishing, because the publication carries it. A new one
    // for each copy means an older publication can no longer match.
    s.token = platform::random_uuid_text();
    s.pasteboard->publish(std::make_shared<WexoClipPublication>(image, std::move(icc), s.token, document.dpi));
  }
  // Moved last, since the publication above still needs the pointer.
  s.image = std::move(image);
}

}  // namespace

bool SelectionJob::copyToPasteboard(bool merged, std::string* error) {
  std::uint64_t layerId = 0;
  if (merged) {
    // A merged copy does not depend on the active layer, so a missing one is no error: the message
    // is suppressed and a zero id goes on to the engine.
    layerId = session_.activePixelLayerIdOrError(nullptr);
  } else {
    layerId = session_.activePixelLayerIdOrError(error);
    if (layerId == 0) return false;
  }
  if (!session_.requireDocument(error)) return false;
  if (!merged && !doc()->selection.bounds.empty()) {
    const auto* layer = static_cast<const photodoc::PixelLayer*>(doc()->layers.find(layerId));
    // The selection lies wholly off the layer, so there is nothing to copy. This counts as success
    // and leaves the earlier clipboard contents in place. The cast above holds because the id came
    // from the active pixel layer check.
    if (photodoc::intersect(doc()->selection.bounds, layer->bounds).empty()) return true;
  }
  photodoc::Clipboard record;
  std::string message;
  if (!photodoc::copy_selection(*doc(), layerId, record, merged, &message)) {
    engine_command_result(false, message, "Copy failed.", error);
    return false;
  }
  // A blank copy of a single layer does not replace what is on the clipboard. A merged copy is
  // published even when blank.
  if (merged || !record.is_blank()) adopt_and_publish(std::move(record), *doc());
  return true;
}

// True means the command must stop and the error has been filled in, the reverse of the other
// methods here. No selection, an unknown layer and a layer without pixels all give false, which
// leaves those cases to the command itself.
bool SelectionJob::selectionMissesLayer(std::uint64_t layerId, const std::string& command, std::string* error) const {
  if (!doc() || doc()->selection.bounds.empty()) return false;
  const photodoc::Layer* layer = doc()->layers.find(layerId);
  if (layer == nullptr || !layer->is_pixel()) return false;
  const auto* pixels = static_cast<const photodoc::PixelLayer*>(layer);
  if (!photodoc::intersect(doc()->selection.bounds, pixels->bounds).empty()) return false;
  const std::string name = utf8_or_empty(layer->name);
  // The command name only chooses between two wordings: anything other than "Clear" is reported as
  // "Cut".
  platform::set_error(error, "Could not complete the " + std::string(command == "Clear" ? "Clear" : "Cut") +
                                 " command because the selected area does not contain any pixels on the layer \u201c" +
                                 name + "\u201d.");
  return true;
}

bool SelectionJob::cutToPasteboard(std::uint32_t backgroundRGB, std::string* error) {
  const std::uint64_t layerId = session_.activePixelLayerIdOrError(error);
  if (layerId == 0) return false;
  if (selectionMissesLayer(layerId, "Cut", error)) return false;
  std::uint8_t bytes[4] = {};
  // Translates the background colour into one byte for each plane in the document's own mode, so
  // the fill also fits documents that are not RGB. The mask drops whatever the caller has in the
  // top byte.
  photodoc::plane_color_from_rgb(doc()->mode, doc()->color_table, backgroundRGB & 0xFFFFFFu, bytes);
  const std::vector<std::uint8_t> fill(bytes, bytes + 4);
  photodoc::Clipboard record;
  std::string message;
  if (!photodoc::cut_selection(*doc(), history(), layerId, record, &message, &fill)) {
    engine_command_result(false, message, "Cut failed.", error);
    return false;
  }
  // Reached only after the cut has succeeded, so a failed one leaves the clipboard as it was.
  // Unlike copyToPasteboard, there is no test for a blank record.
  adopt_and_publish(std::move(record), *doc());
  return true;
}

// Converts foreign RGB pixels to the document's profile so they keep their look. It does nothing
// unless both sides are RGB and the three planes that convert_planes indexes are present. The
// placing flag changes the log wording and nothing else.
void SelectionJob::matchDocumentProfile(photodoc::Clipboard& clip, const std::vector<std::uint8_t>& profile,
                                        bool placing) const {
  if (!doc() || doc()->mode != photodoc::Mode::RGB || clip.mode != photodoc::Mode::RGB || clip.planes.size() < 3)
    return;
  // A missing profile is read as sRGB when the other side has one. A tagged clip in an untagged
  // document is converted to sRGB, and an untagged clip in a tagged document is converted from
  // sRGB. If neither has a profile, the destination stays empty and nothing is converted.
  std::vector<std::uint8_t> destination = doc()->icc_profile;
  if (destination.empty() && !profile.empty()) destination = srgb_profile_bytes();
  const std::vector<std::uint8_t> from = profile.empty() ? srgb_profile_bytes() : profile;
  // Profiles are compared byte for byte. Equal ones need no conversion, which also spares the
  // pixels a needless rounding.
  if (destination.empty() || destination == from) return;
  std::string reason;
  // A failed conversion does not stop the paste: it is logged, and the pixels go on unchanged.
  if (!convert_planes(clip, from, destination, &reason))
    platform::perf_log(placing ? "place: the image could not be converted into the document's colour profile (" +
                                     reason + ") \u2014 placing the bytes as they are"
                               : "paste: the clipboard could not be converted into the document's colour profile (" +
                                     reason + ") \u2014 pasting the bytes as they are");
}

// Returns the id of the layer that received the pixels, or 0 with the error set. Kind 2 pastes
// behind and kind 1 pastes into the selection; kind 0 goes to the targeted channel or mask if
// there is one. Everything else is an ordinary paste.
std::uint64_t SelectionJob::pasteKind(int kind, const WexoDivuzRect& target, std::string* error) {
  if (!doc()) {
    platform::set_error(error, "There is no raster document.");
    return 0;
  }
  ClipboardState& s = state();
  std::shared_ptr<const photodoc::Clipboard> source;
  // The board still holds this process's own copy, so the full record is used directly, with no
  // decoding and no profile conversion.
  if (image_usable(s.image) && board_carries_token()) {
    source = s.image;
  } else {
    photodoc::Clipboard foreign;
    std::vector<std::uint8_t> profile;
    // Pixels from another program take precedence over an older image copied here, which is used
    // only when the board yields none.
    if (s.pasteboard && clip_from_board(*s.pasteboard, doc()->dpi, foreign, profile)) {
      matchDocumentProfile(foreign, profile);
      source = std::make_shared<const photodoc::Clipboard>(std::move(foreign));
    } else if (image_usable(s.image)) {
      source = s.image;
    } else {
      platform::set_error(error, "The clipboard holds no pixels.");
      return 0;
    }
  }
  // Stays empty unless the target is at least one unit wide and high, so the engine is then given
  // no placement. Otherwise the four edges are rounded, not the size, so targets that share an
  // edge still share it afterwards.
  photodoc::IRect place;
  if (target.width >= 1 && target.height >= 1)
    place = {round_edge(target.y), round_edge(target.x), round_edge(target.y + target.height),
             round_edge(target.x + target.width)};
  std::string message;
  std::uint64_t id = 0;
  if (kind == 2) {
    id = photodoc::paste_behind(*doc(), history(), *source, place, &message);
  } else if (kind == 1) {
    id = photodoc::paste_into(*doc(), history(), *source, place, &message);
    // After a successful paste into, the mask stops being the target, so that later edits go to
    // the layer's pixels.
    if (id != 0 && session_.channelsAndMasks().maskTargeted()) session_.channelsAndMasks().setMaskTargeted(false);
  } else if (kind == 0 && session_.channelsAndMasks().activePaintTarget() != 0) {
    photodoc::EditTarget target = 0;
    photodoc::IRect frame;
    std::uint64_t layerId = 0;
    // The targeted channel may have been removed since it was chosen. This also fills in the
    // target and layer id needed for the paste.
    if (session_.channelsAndMasks().activeChannelPlane(&target, &frame, &layerId) == nullptr) {
      platform::set_error(error, "The targeted channel no longer exists.");
      return 0;
    }
    // The engine answers yes or no here, so the id to return is made up from the channel's layer
    // or, when the channel belongs to no layer, from the active layer.
    if (photodoc::paste_into_channel(*doc(), history(), layerId, target, *source, place, &message))
      id = layerId != 0 ? layerId : doc()->active_layer;
  } else {
    id = photodoc::paste_normal(*doc(), history(), *source, place, &message);
  }
  if (id == 0) engine_command_result(false, message, "Paste failed.", error);
  return id;
}

bool SelectionJob::definePattern(std::string* error) {
  const std::uint64_t layerId = session_.activePixelLayerIdOrError(error);
  if (layerId == 0) return false;
  // Built in a local first, so a failure leaves the current pattern in place.
  photodoc::Pattern tile;
  std::string message;
  if (!photodoc::define_pattern(*doc(), layerId, tile, &message)) {
    engine_command_result(false, message, "Define Pattern failed.", error);
    return false;
  }
  state().pattern = std::move(tile);
  return true;
}

// Shows what definePattern would take from the active layer, without touching the stored pattern.
// The three outputs must not be null; they are written only when the result is true. The picture
// is RGBA with four bytes a pixel and no row padding.
bool SelectionJob::patternPreview(std::int32_t maxSide, std::string* rgba, std::int32_t* width,
                                  std::int32_t* height) const {
  const std::uint64_t layerId = session_.activePixelLayerIdOrError(nullptr);
  if (layerId == 0 || maxSide < 1 || doc() == nullptr) return false;
  photodoc::Pattern tile;
  if (!photodoc::define_pattern(*doc(), layerId, tile, nullptr) || !photodoc::pattern_is_defined(tile)) return false;
  // Fits the longer side to maxSide and never enlarges. A 400 by 100 tile with maxSide 64 gets
  // scale 0.16 and becomes 64 by 16. The lower limit of 1 below keeps a very thin tile from
  // rounding away to nothing.
  const double scale = std::min(1.0, static_cast<double>(maxSide) / std::max(tile.cols, tile.rows));
  const auto w = std::max<std::int32_t>(1, static_cast<std::int32_t>(std::lround(tile.cols * scale)));
  const auto h = std::max<std::int32_t>(1, static_cast<std::int32_t>(std::lround(tile.rows * scale)));
  const bool hasAlpha = tile.alpha && tile.alpha->has_data();
  rgba->assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, '\0');
  for (std::int32_t y = 0; y < h; ++y) {
    // Takes the source row under the centre of each preview row. With 100 rows shown in 16, row 0
    // reads 3.125, so row 3, and row 15 reads 96. Columns work the same way, and the min keeps the
    // index inside the tile.
    const std::int32_t sy = std::min(tile.rows - 1, static_cast<std::int32_t>((y + 0.5) * tile.rows / h));
    for (std::int32_t x = 0; x < w; ++x) {
      const std::int32_t sx = std::min(tile.cols - 1, static_cast<std::int32_t>((x + 0.5) * tile.cols / w));
      // Other modes show their first plane as grey.
      const auto sample = [&](std::size_t k) { return tile.planes[std::min(k, tile.planes.size() - 1)].row(sy)[sx]; };
      std::uint8_t r = sample(0), g = r, b = r;
      if (tile.mode == photodoc::Mode::RGB && tile.planes.size() >= 3) {
        g = sample(1);
        b = sample(2);
      } else if (tile.mode == photodoc::Mode::Indexed) {
        // An indexed tile's plane holds palette positions, not brightness, so each value is looked
        // up in the tile's own colour table.
        const std::uint8_t i = sample(0);
        r = tile.color_table.r[i];
        g = tile.color_table.g[i];
        b = tile.color_table.b[i];
      }
      char* out = rgba->data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + x) * 4;
      out[0] = static_cast<char>(r);
      out[1] = static_cast<char>(g);
      out[2] = static_cast<char>(b);
      out[3] = static_cast<char>(hasAlpha ? tile.alpha->row(sy)[sx] : 255);
    }
  }
  *width = w;
  *height = h;
  return true;
}

bool SelectionJob::definePatternFromRGBA(const std::string& rgba, std::int64_t width, std::int64_t height,
                                         std::string* error) {
  // Divides instead of multiplying, so a huge claimed size cannot overflow the check. A 2 by 3
  // tile needs 24 bytes: 24 / 4 / 2 = 3 passes, while 23 / 4 / 2 = 2 is refused. Extra bytes are
  // ignored.
  if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX ||
      static_cast<std::uint64_t>(rgba.size()) / 4 / static_cast<std::uint64_t>(width) <
          static_cast<std::uint64_t>(height)) {
    platform::set_error(error, "The pattern tile could not be read.");
    return false;
  }
  const auto rows = static_cast<std::int32_t>(height), cols = static_cast<std::int32_t>(width);
  photodoc::Pattern tile;
  tile.mode = photodoc::Mode::RGB;
  tile.rows = rows;
  tile.cols = cols;
  for (int k = 0; k < 3; ++k) tile.planes.push_back(photodoc::Plane8::allocate(rows, cols, 0));
  photodoc::Plane8 alpha = photodoc::Plane8::allocate(rows, cols, 255);
  // Folds a failure of any colour plane into alpha, so that the one test below covers all four
  // allocations.
  for (const photodoc::Plane8& plane : tile.planes)
    if (!plane.has_data()) alpha = {};
  if (!alpha.has_data()) {
    platform::set_error(error, "The pattern tile could not be allocated.");
    return false;
  }
  bool any = false, translucent = false;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(rgba.data());
  for (std::int32_t r = 0; r < rows; ++r) {
    for (std::int32_t c = 0; c < cols; ++c) {
      const std::uint8_t* p = bytes + (static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) + c) * 4;
      for (std::size_t k = 0; k < 3; ++k) tile.planes[k].row(r)[c] = p[k];
      alpha.row(r)[c] = p[3];
      any = any || p[3] != 0;
      translucent = translucent || p[3] != 255;
    }
  }
  // Refused before the stored pattern is replaced, so the earlier one survives. A tile with no
  // visible pixel would paint nothing.
  if (!any) {
    platform::set_error(error, "That pattern tile is completely transparent.");
    return false;
  }
  // Alpha is kept only when some pixel is not opaque; readers take a missing plane as 255
  // throughout.
  if (translucent) tile.alpha = std::move(alpha);
  state().pattern = std::move(tile);
  return true;
}

}  // namespace skiabridge
