// The selection of the raster document as the interface reads it, and the
// commands that make or change it: thin shells over the engine's selection
// operations, each one History step whose refresh the history observer does.

#include <algorithm>

#include "SkiaBridge/WexoDivuzCanvas.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/facade_text.h"
#include "SkiaBridge/interface_rects.h"
#include "platform/set_error.h"
#include "raster-engine/selection/saved_selections.h"
#include "raster-engine/selection/selection_commands.h"
#include "raster-engine/selection/selection_outlines.h"
#include "raster-engine/selection/wand_selection.h"

namespace skiabridge {

namespace {

namespace ops = photodoc::selection_ops;

constexpr std::int64_t kMaxMaskColumns = photodoc::kMaxDocumentWidth;
constexpr std::int64_t kMaxMaskRows = 32767;

photodoc::CombineMode combine_mode(std::int64_t code) {
  return code >= 0 && code <= 3 ? static_cast<photodoc::CombineMode>(code) : photodoc::CombineMode::Replace;
}

std::int32_t tolerance_of(std::int64_t tolerance) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(tolerance, 0, 255)); }

std::int32_t offset_of(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

// Runs one engine operation and reports its failure by the facade's rule.
template <class Run>
bool run_command(std::string* error, std::string_view fallback, Run&& run) {
  std::string message;
  const bool ok = run(&message);
  if (!ok) report_failure(error, message, fallback);
  return ok;
}

}  // namespace

bool WexoDivuzModel::isRectSelection() const {
  return doc_ && !doc_->selection.bounds.empty() && !(doc_->selection.mask && doc_->selection.mask->has_data());
}

WexoDivuzRect WexoDivuzModel::selectionBounds() const {
  if (!doc_ || doc_->selection.bounds.empty()) return {};
  const photodoc::IRect& b = doc_->selection.bounds;
  return {static_cast<double>(b.left), static_cast<double>(b.top), static_cast<double>(b.width()),
          static_cast<double>(b.height())};
}

const svgscene::PathData* WexoDivuzModel::selectionOutlinePath() {
  if (!doc_ || doc_->selection.bounds.empty()) return nullptr;
  if (outlineValid_ && outlineEpoch_ == selectionEpoch_) return &outlinePath_;
  outlinePath_ = photodoc::selection_outline_path(doc_->selection);
  outlineEpoch_ = selectionEpoch_;
  outlineValid_ = true;
  return &outlinePath_;
}

bool WexoDivuzModel::canReselect() const { return doc_ && ops::can_reselect(*doc_); }

bool WexoDivuzModel::selectionHidden() const { return doc_ && ops::is_hidden(*doc_); }

void WexoDivuzModel::setSelectionHidden(bool hidden) {
  if (!doc_ || ops::is_hidden(*doc_) == hidden) return;
  ops::set_hidden(*doc_, hidden);
  std::shared_ptr<WexoDivuzCanvas> view = boundView_.lock();
  if (canvasShowsDocument(view)) view->divuzSelectionDisplayDidChange();
  notify();
}

bool WexoDivuzModel::selectAll(std::string* error) {
  if (!requireDocument(error)) return false;
  return run_command(error, "Select All failed.", [&](std::string* m) { return ops::select_all(*doc_, *history_, m); });
}

bool WexoDivuzModel::deselect(std::string* error) {
  if (!requireDocument(error)) return false;
  if (doc_->selection.bounds.empty()) return true;
  return run_command(error, "Deselect failed.", [&](std::string* m) { return ops::deselect(*doc_, *history_, m); });
}

bool WexoDivuzModel::reselect(std::string* error) {
  if (!requireDocument(error)) return false;
  return run_command(error, "Reselect failed.", [&](std::string* m) { return ops::reselect(*doc_, *history_, m); });
}

bool WexoDivuzModel::selectRect(const WexoDivuzRect& rect, std::int64_t combine, double feather, bool antiAlias,
                                std::string* error) {
  if (!requireDocument(error)) return false;
  const photodoc::IRect r = irect_from_interface(rect.x, rect.y, rect.width, rect.height);
  return run_command(error, "Rectangular Marquee failed.", [&](std::string* m) {
    return ops::select_rect(*doc_, *history_, r, combine_mode(combine), antiAlias, m, static_cast<float>(feather));
  });
}

bool WexoDivuzModel::selectEllipse(const WexoDivuzRect& rect, std::int64_t combine, double feather, bool antiAlias,
                                   std::string* error) {
  if (!requireDocument(error)) return false;
  const photodoc::IRect r = irect_from_interface(rect.x, rect.y, rect.width, rect.height);
  return run_command(error, "Elliptical Marquee failed.", [&](std::string* m) {
    return ops::select_ellipse(*doc_, *history_, r, combine_mode(combine), antiAlias, m, static_cast<float>(feather));
  });
}

bool WexoDivuzModel::selectLassoPoints(const std::vector<WexoPoint>& points, std::int64_t combine, double feather,
                                       bool antiAlias, std::string* error) {
  if (!requireDocument(error)) return false;
  if (points.size() < 3) {
    platform::set_error(error, "A lasso needs at least three points.");
    return false;
  }
  std::vector<photodoc::SelectionPoint> pairs;
  pairs.reserve(points.size());
  for (const WexoPoint& p : points) pairs.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
  return run_command(error, "Lasso failed.", [&](std::string* m) {
    return ops::select_lasso(*doc_, *history_, pairs, combine_mode(combine), antiAlias, m, static_cast<float>(feather));
  });
}

bool WexoDivuzModel::selectWandAt(std::int64_t x, std::int64_t y, std::int64_t tolerance, bool contiguous,
                                  std::int64_t combine, bool antiAlias, std::string* error) {
  if (!requireDocument(error)) return false;
  if (x < 0 || y < 0 || x >= doc_->width || y >= doc_->height) {
    platform::set_error(error, "The point lies outside the canvas.");
    return false;
  }
  return run_command(error, "Magic Wand failed.", [&](std::string* m) {
    return ops::select_wand(*doc_, *history_, static_cast<std::int32_t>(y), static_cast<std::int32_t>(x),
                            tolerance_of(tolerance), contiguous, combine_mode(combine), antiAlias, m, 0);
  });
}

bool WexoDivuzModel::grow(std::int64_t tolerance, bool antiAlias, std::string* error) {
  if (!requireDocument(error)) return false;
  return run_command(error, "Grow failed.",
                     [&](std::string* m) { return ops::grow(*doc_, *history_, tolerance_of(tolerance), antiAlias, m); });
}

bool WexoDivuzModel::similar(std::int64_t tolerance, bool antiAlias, std::string* error) {
  if (!requireDocument(error)) return false;
  return run_command(error, "Similar failed.", [&](std::string* m) {
    return ops::similar(*doc_, *history_, tolerance_of(tolerance), antiAlias, m);
  });
}

bool WexoDivuzModel::inverse(std::string* error) {
  if (!requireDocument(error)) return false;
  return run_command(error, "Inverse failed.", [&](std::string* m) { return ops::inverse(*doc_, *history_, m); });
}

bool WexoDivuzModel::feather(double radius, std::string* error) {
  if (!requireDocument(error)) return false;
  return run_command(error, "Feather failed.",
                     [&](std::string* m) { return ops::feather(*doc_, *history_, m, static_cast<float>(radius)); });
}

bool WexoDivuzModel::moveSelectionOutlineBy(std::int64_t dx, std::int64_t dy, std::string* error) {
  if (!requireDocument(error)) return false;
  return run_command(error, "Move Selection failed.", [&](std::string* m) {
    return ops::move_outline(*doc_, *history_, offset_of(dy), offset_of(dx), m);
  });
}

bool WexoDivuzModel::border(std::int64_t width, std::string* error) {
  if (!requireDocument(error)) return false;
  const auto w = static_cast<std::int32_t>(std::clamp<std::int64_t>(width, 1, INT32_MAX));
  return run_command(error, "Fringe failed.", [&](std::string* m) { return ops::border(*doc_, *history_, w, m); });
}

bool WexoDivuzModel::selectionToAlphaChannel(const std::string& name, std::string* error) {
  if (!requireDocument(error)) return false;
  return run_command(error, "Save Selection failed.",
                     [&](std::string* m) { return ops::save_to_channel(*doc_, *history_, name, m); });
}

bool WexoDivuzModel::alphaChannelToSelection(std::int64_t index, std::int64_t combine, std::string* error) {
  if (!requireDocument(error)) return false;
  const auto i = static_cast<std::int32_t>(std::clamp<std::int64_t>(index, -1, INT32_MAX));
  return run_command(error, "Load Selection failed.", [&](std::string* m) {
    return ops::load_from_channel(*doc_, *history_, i, combine_mode(combine), m);
  });
}

bool WexoDivuzModel::loadSelectionFromLayerTransparency(std::uint64_t layerId, std::int64_t combine,
                                                        std::string* error) {
  if (!requireDocument(error)) return false;
  return run_command(error, "Load Selection failed.", [&](std::string* m) {
    return ops::load_from_transparency(*doc_, *history_, layerId, combine_mode(combine), m);
  });
}

bool WexoDivuzModel::loadSelectionFromLayerMask(std::uint64_t layerId, std::int64_t combine, std::string* error) {
  if (!requireDocument(error)) return false;
  photodoc::Layer* layer = doc_->layers.find(layerId);
  if (layer == nullptr || !layer->mask) {
    platform::set_error(error, "That layer has no mask to load as a selection.");
    return false;
  }
  const photodoc::LayerMask& mask = *layer->mask;
  return run_command(error, "Load Selection failed.", [&](std::string* m) {
    return ops::load_selection(*doc_, *history_, mask.plane, mask.bounds.top, mask.bounds.left, combine_mode(combine),
                               m, "Load Selection");
  });
}

bool WexoDivuzModel::loadSelectionFromMaskBytes(const std::string& bytes, std::int64_t width, std::int64_t height,
                                                std::int64_t originX, std::int64_t originY, std::int64_t combine,
                                                std::string* error) {
  if (!requireDocument(error)) return false;
  // Sizes are checked in 64 bits before anything is allocated, so a
  // claimed size whose product passes 32 bits cannot slip through.
  if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX ||
      static_cast<std::uint64_t>(bytes.size()) < static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height)) {
    platform::set_error(error, "That selection mask is not the size it says it is.");
    return false;
  }
  if (width > kMaxMaskColumns || height > kMaxMaskRows) {
    platform::set_error(error, "Load Selection failed.");
    return false;
  }
  photodoc::Plane8 plane =
      photodoc::Plane8::allocate(static_cast<std::int32_t>(height), static_cast<std::int32_t>(width), 0);
  if (!plane.has_data()) {
    platform::set_error(error, "Load Selection failed.");
    return false;
  }
  for (std::int32_t r = 0; r < plane.rows; ++r)
    std::copy_n(bytes.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(width), plane.cols, plane.row(r));
  return run_command(error, "Load Selection failed.", [&](std::string* m) {
    return ops::load_selection(*doc_, *history_, plane, offset_of(originY), offset_of(originX), combine_mode(combine), m,
                               "Load Selection");
  });
}

}  // namespace skiabridge
