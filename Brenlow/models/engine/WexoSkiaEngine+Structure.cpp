// The engine's structure and path commands (expand, outlines, join,
// compound paths, groups, clipping masks, the Pathfinder, Convert to Path)
// and Rasterize.

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/WexoSkiaExport.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/path_edits.h"
#include "SkiaBridge/vector-facade/pathfinder.h"
#include "SkiaBridge/vector-facade/structure.h"
#include "SkiaBridge/vector-facade/transform.h"
#include "packages/utilities/foundation/extensions.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "platform/base64.h"
#include "platform/numbers.h"

namespace brenlow {

namespace {

using skiabridge::WexoSkiaModel;
using Nids = std::vector<std::string>;

constexpr const char* kNoPaintedBox = "rasterize: no measurable painted box for the selection";

// Picks the route in js_pathfinder_a: these five names go to pathfinder, any other name to
// pathfinderEx. A name added to pathfinder has to be added here too, or it never gets there by
// this route.
bool is_boolean_op(std::string_view op) {
  return op == "unite" || op == "subtract" || op == "intersect" || op == "exclude" || op == "subtract_back";
}

}  // namespace

// Turns any request into a finite value from 1 to 2400. NaN, infinity and values under 1 become
// 144, so 0.5 gives 144 while 5000 gives 2400; infinity gives 144 as well, not the upper limit.
double WexoSkiaEngine::rasterizeResolution(double requested) {
  if (!std::isfinite(requested) || requested < 1) return 144;
  return std::min(requested, 2400.0);
}

// Finds one scale factor that brings the picture under the width, height and pixel count limits,
// and applies it to the resolution so that the proportions stay. A box of 720 by 360 at 144 dpi,
// for example, is measured as 1440 by 720 pixels.
double WexoSkiaEngine::rasterizeFittedResolution(double width, double height, double requested) {
  // One point a user unit: the picture is box × dpi / 72 pixels.
  const double w = width * requested / 72, h = height * requested / 72;
  // The factor can only go down. The pixel count is tested with the factor squared because both
  // sides shrink by it, and the square root that replaces it is then smaller than the old factor,
  // so the width and height limits still hold.
  double factor = 1;
  if (w > kRasterizeMaxWidth) factor = std::min(factor, kRasterizeMaxWidth / w);
  if (h > kRasterizeMaxHeight) factor = std::min(factor, kRasterizeMaxHeight / h);
  if (w * h * factor * factor > kRasterizeMaxPixels) factor = std::sqrt(kRasterizeMaxPixels / (w * h));
  // A factor still at 1 means no limit was passed, and the request comes back untouched. Otherwise
  // the result is cut to three decimals and lowered by a further 0.1 percent: 300 dpi at a factor
  // of 0.5 gives 150, then 149.85.
  if (factor >= 1) return requested;
  // Rounding up a pixel must not break a limit again.
  return std::floor(requested * factor * 1000) / 1000 * 0.999;
}

// The count is that of the ids the command hands back, so 0 tells the caller that nothing was
// expanded.
std::int64_t WexoSkiaEngine::js_expand_selection_a(bool outlineStroke) {
  const Nids made = runSelectionCommandNids(
      [=](WexoSkiaModel& m, const Nids& nids) { return m.structure().expandSelection(nids, outlineStroke); });
  return static_cast<std::int64_t>(made.size());
}

std::int64_t WexoSkiaEngine::js_create_outlines_a() {
  const Nids made =
      runSelectionCommandNids([](WexoSkiaModel& m, const Nids& nids) { return m.structure().createOutlines(nids); });
  return static_cast<std::int64_t>(made.size());
}

// Measures the selection, settles the resolution, renders a PNG and swaps the selection for an
// image that holds it as a data URL. Each failure on the way returns before replaceWithImage, so
// the objects are replaced only once there is a picture to put in their place.
void WexoSkiaEngine::js_rasterize_selection_a(bool whiteBackground, double resolution) {
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  if (!native_model->hasMaster()) return;
  const Nids selection = native_model->masterSelectionNids();
  if (selection.empty()) return;
  utilities::QiroLogger& log = utilities::QiroLogger::shared();
  const std::optional<skiabridge::VectorStructure::RasterizePlan> plan =
      native_model->structure().rasterizePlan(selection);
  // The negated comparisons also catch NaN, which a plain "<= 0" would let through. Infinity does
  // pass "> 0", so it needs the isfinite tests.
  if (!plan || !(plan->width > 0) || !(plan->height > 0) || !std::isfinite(plan->width) ||
      !std::isfinite(plan->height)) {
    log.warning(kNoPaintedBox);
    return;
  }
  const double asked = rasterizeResolution(resolution);
  const double dpi = rasterizeFittedResolution(plan->width, plan->height, asked);
  // Compares with the already bounded value, so the warning speaks of the picture limits alone: a
  // request of 5000 lowered to 2400 is not logged if 2400 fits.
  if (dpi != asked) {
    log.warning("rasterize: " + platform::format_shortest(asked) + " dpi would exceed the picture limits, rendering at " +
                platform::format_shortest(dpi) + " dpi");
  }
  // Relative image references resolve against the document's folder.
  std::shared_ptr<WexoDocManagerProtocol> controller = gui_delegatex();
  // With no window there is no folder, and an empty one is passed to the renderer.
  const std::string folder = controller ? controller->document_folder() : std::string();
  std::optional<skiabridge::WexoSkiaExport::Bytes> png;
  if (whiteBackground) png = skiabridge::WexoSkiaExport::pngDataForSVGOnWhite(plan->svg, dpi, folder);
  // A failed white render only drops the background.
  if (!png) png = skiabridge::WexoSkiaExport::pngDataForSVG(plan->svg, dpi, folder);
  if (!png) {
    log.warning("rasterize: the native renderer produced no PNG for the selection");
    return;
  }
  // The text is made in place after its prefix; the PNG goes before the image is put in.
  std::string href = "data:image/png;base64,";
  platform::base64_append(std::string_view(reinterpret_cast<const char*>(png->data()), png->size()), &href);
  png.reset();
  // The image takes the plan's box in user units, so the resolution changes how many pixels it
  // holds and not its size on the page.
  const Nids image =
      native_model->structure().replaceWithImage(selection, href, plan->x, plan->y, plan->width, plan->height);
  if (!image.empty()) mirrorMasterToPage(image);
}

void WexoSkiaEngine::js_path_join_a() {
  runSelectionCommandNids([](WexoSkiaModel& m, const Nids& nids) { return m.pathEdits().joinPaths(nids); });
}

void WexoSkiaEngine::js_compound_make_a() {
  runSelectionCommandNids([](WexoSkiaModel& m, const Nids& nids) { return m.structure().compoundMake(nids); });
}

void WexoSkiaEngine::js_compound_release_a() {
  runSelectionCommandNids([](WexoSkiaModel& m, const Nids& nids) { return m.structure().compoundRelease(nids); });
}

// The new group becomes the selection in place of its members. An empty result means nothing was
// grouped, and the selection callback is then not called.
bool WexoSkiaEngine::js_group_a() {
  const Nids group = runSelectionCommandNids(
      [](WexoSkiaModel& m, const Nids& nids) { return m.structure().group(nids, std::nullopt); });
  if (group.empty()) return false;
  if (onApplySelectionNids) onApplySelectionNids(group);
  return true;
}

// The reverse of js_group_a: the freed children are applied as the selection.
bool WexoSkiaEngine::js_ungroup_a() {
  const Nids children =
      runSelectionCommandNids([](WexoSkiaModel& m, const Nids& nids) { return m.structure().ungroup(nids); });
  if (children.empty()) return false;
  if (onApplySelectionNids) onApplySelectionNids(children);
  return true;
}

bool WexoSkiaEngine::js_reset_transform_a() {
  return !runSelectionCommandNids(
              [](WexoSkiaModel& m, const Nids& nids) { return m.transforms().resetTransform(nids); })
              .empty();
}

void WexoSkiaEngine::js_clip_make_a() {
  runSelectionCommandNids([](WexoSkiaModel& m, const Nids& nids) { return m.structure().clipMake(nids); });
}

void WexoSkiaEngine::js_clip_release_a() {
  runSelectionCommandNids([](WexoSkiaModel& m, const Nids& nids) { return m.structure().clipRelease(nids); });
}

// A query, so it asks the structure code directly and runs no command. Without a master, even
// after the recovery attempt, a default ClipCaps is returned.
WexoSkiaEngine::ClipCaps WexoSkiaEngine::js_clip_caps_a() {
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  if (!native_model->hasMaster()) return {};
  const skiabridge::VectorStructure::Caps caps = native_model->structure().clipCaps(native_model->masterSelectionNids());
  return {caps.make, caps.release};
}

// The lambda copies the view and not its characters, so the caller's text must last until the
// command has run.
void WexoSkiaEngine::js_pathfinder_a(std::string_view op) {
  runSelectionCommandNids([op](WexoSkiaModel& m, const Nids& nids) {
    return is_boolean_op(op) ? m.pathfinder().pathfinder(nids, op) : m.pathfinder().pathfinderEx(nids, op);
  });
}

// Unlike js_clip_caps_a this passes no ids: operands() gets what it reports on from the model
// itself. The two counts are widened to int64 for the caller.
WexoSkiaEngine::PathfinderOperands WexoSkiaEngine::js_pathfinder_operands_a() {
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  if (!native_model->hasMaster()) return {};
  const skiabridge::VectorPathfinder::OperandsReport report = native_model->pathfinder().operands();
  return {static_cast<std::int64_t>(report.total), static_cast<std::int64_t>(report.boolable), report.expanded};
}

// The ids themselves are dropped; true means that the command returned at least one.
bool WexoSkiaEngine::js_convert_to_path_a() {
  return !runSelectionCommandNids([](WexoSkiaModel& m, const Nids& nids) { return m.structure().convertToPath(nids); })
              .empty();
}

}  // namespace brenlow
