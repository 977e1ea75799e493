/*
 * Carries out the text tools' requests on one of two backends, picked afresh at each call: the
 * type layers of the raster model when a raster document is bound, otherwise the master. A
 * creation answers with a node id read back from the scene's selection, and 0 means nothing was
 * made. Threads and text on a path exist on the master side alone and are refused while a raster
 * document is bound. When an edit ends on a raster image, its live text is turned into a type
 * layer; notices and commands pass straight to the window's sinks.
 */
#include "SkiaBridge/canvas_text_host.h"

#include <optional>
#include <string>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/canvas-tools/canvas_debug_log.h"
#include "SkiaBridge/canvas-tools/raster_tool_canvas.h"
#include "SkiaBridge/canvas-tools/tool_selection_host.h"
#include "SkiaBridge/canvas_path_host.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/raster-facade/type_layer_form.h"
#include "SkiaBridge/raster-facade/type_layers_job.h"
#include "SkiaBridge/vector-facade/text.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

namespace {

// The node a creation selected last; 0 when it was refused.
std::uint64_t created_node(const std::optional<std::string>& answer, const svgscene::Scene* scene) {
  // An empty answer counts as a refusal just like a missing one. The answer's text is not used as
  // the id, so the scene must already hold the new selection here: with {4, 9} selected the result
  // is 9.
  if (!answer || answer->empty() || !scene || scene->selection.empty()) return 0;
  return scene->selection.back();
}

}  // namespace

std::uint64_t CanvasTextHost::createTextAt(WexoPoint world) {
  if (hasDocument()) {
    // The lock keeps the model alive for the whole call. The selection is read after the creation
    // succeeds, since that is what puts the new text last in it.
    const std::shared_ptr<WexoDivuzModel> model = sources_.divuzModel.lock();
    if (!model || commits_.editScene() == nullptr || !model->typeLayers().createPointTextAt(world.x, world.y)) {
      return 0;
    }
    return sources_.scene->selection.empty() ? 0 : sources_.scene->selection.back();
  }
  if (!sources_.master || !sources_.scene) return 0;
  return created_node(sources_.master->masterCreateTextAt(world.x, world.y, std::nullopt), sources_.scene);
}

bool CanvasTextHost::threadLink(const std::string& from, const std::string& to) {
  return sources_.master && sources_.scene && !hasDocument() && sources_.master->text().threadLink(from, to);
}

bool CanvasTextHost::threadNewAreaBox(const std::string& from, double x, double y, double w, double h) {
  // With a raster document bound this stops before the master is asked.
  if (!sources_.master || !sources_.scene || hasDocument()) return false;
  const std::optional<std::string> made = sources_.master->text().threadNewAreaBox(from, x, y, w, h);
  return made && !made->empty();
}

std::uint64_t CanvasTextHost::createAreaText(const svgscene::Rect& box, bool paragraphEngine) {
  if (hasDocument()) {
    const std::shared_ptr<WexoDivuzModel> model = sources_.divuzModel.lock();
    // The type layers take an origin and a size, not two corners: a box from (10, 20) to (110, 70)
    // goes in as 10, 20, 100, 50. `paragraphEngine` has no effect on this branch.
    if (!model || commits_.editScene() == nullptr ||
        !model->typeLayers().createAreaTextAt(box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0))
      return 0;
    return sources_.scene->selection.empty() ? 0 : sources_.scene->selection.back();
  }
  if (!sources_.master || !sources_.scene) return 0;
  return created_node(sources_.master->text().createAreaText(box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0,
                                                          paragraphEngine, std::nullopt),
                      sources_.scene);
}

std::uint64_t CanvasTextHost::createTextOnPath(const std::string& pathNid) {
  if (!sources_.master || !sources_.scene || hasDocument()) return 0;
  return created_node(sources_.master->masterCreateTextOnPathForNid(pathNid, std::nullopt), sources_.scene);
}

void CanvasTextHost::textEditCommand(const TextEditCommand& command) {
  // Calling an empty std::function throws, so a sink the window did not install has to be skipped.
  if (sinks_.onTextEditCommand) sinks_.onTextEditCommand(command);
}

bool CanvasTextHost::placeTextOnPath(const std::string& nid, const TextPathPlacement& placement) {
  if (!sources_.master || !sources_.scene || hasDocument() || nid.empty()) return false;
  // The label is sent every time, the other keys only when their flag is set. With just `setStart`
  // and an offset of 12 the options hold the label, `startOffset` 12 and `allowOverhang` true; an
  // end alone does not bring the overhang along.
  nlohmann::json options = {{"label", placement.label}};
  if (placement.setStart) {
    options["startOffset"] = placement.startOffset;
    options["allowOverhang"] = true;
  }
  if (placement.setEnd) options["endOffset"] = placement.endOffset;
  if (placement.setFlip) options["flip"] = placement.flip;
  return sources_.master->text().setTextOnPathOptions({nid}, options);
}

std::uint64_t CanvasTextHost::reopenTypeLayerAt(WexoPoint world) {
  const std::shared_ptr<WexoDivuzModel> model = hasDocument() ? sources_.divuzModel.lock() : nullptr;
  if (!model || commits_.editScene() == nullptr) return 0;
  const std::uint64_t layer = model->typeLayers().typeLayerAt(world.x, world.y);
  // Layer 0 means no type layer lies under the point, so nothing is reopened.
  return layer != 0 ? model->typeLayers().reopenTypeLayerForEditing(layer) : 0;
}

void CanvasTextHost::textEditEnded(std::uint64_t node) {
  // Without a raster document the model is null, and so are the scene and the text, so the one
  // test below ends the call quietly for vector canvases, vanished nodes and nodes of another
  // kind.
  const std::shared_ptr<WexoDivuzModel> model = hasDocument() ? sources_.divuzModel.lock() : nullptr;
  svgscene::Scene* scene = model ? model->pathsJob().scene() : nullptr;
  const svgscene::Node* text = scene != nullptr ? scene->find(node) : nullptr;
  if (text == nullptr || text->kind != svgscene::ElementKind::text) return;
  svgscene::Rect box;
  // `freeze_box` has to run first because it fills the box whose corners are passed on. If it
  // fails, or the layer is refused, `layer` is 0 and both cases share the report below, which
  // leaves the selection as it was.
  const std::uint64_t layer = typeform::freeze_box(scene->root, *text, &box)
                                  ? model->typeLayers().createTypeLayerFromPathsText(node, box.x0, box.y0, box.x1, box.y1)
                                  : 0;
  if (layer == 0) {
    raster_.rasterReportFailure("Type", "The text could not become a type layer; it stays live text of the image.");
    return;
  }
  selection_.setSelectedIds({}, true);
  wexo_skiaproto_log("[SkiaProto][textedit] exit \u2014 type layer " + std::to_string(layer) +
                     " from node=" + std::to_string(node));
}

void CanvasTextHost::textEditNotice(const TextEditNotice& notice) {
  switch (notice.kind) {
    case TextEditNotice::Kind::began:
      if (sinks_.onNativeTextEditBegin) sinks_.onNativeTextEditBegin(notice.nid, notice.caret);
      break;
    case TextEditNotice::Kind::changed:
      if (sinks_.onNativeTextEdit) sinks_.onNativeTextEdit(notice.nid, notice.text, notice.caret);
      break;
    case TextEditNotice::Kind::ended:
      if (sinks_.onNativeTextEditEnd) sinks_.onNativeTextEditEnd(notice.nid);
      break;
  }
}

void CanvasTextHost::textSelectionChanged(const TextSelectionReport& report) {
  if (sinks_.onNativeTextEditSelChanged) {
    // The length comes before the two ends: characters 3 to 7 of 20 arrive as true, 20, 3, 7. All
    // three numbers share a type, so a swap would still compile.
    sinks_.onNativeTextEditSelChanged(report.hasRange, report.length, report.start, report.end);
  }
}

}  // namespace skiabridge
