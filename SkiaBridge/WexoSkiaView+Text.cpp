// What the Type tools ask of the canvas: new text made on the master, the
// frame drawn again while a typing burst is open, and the chords of the
// edited text handed to the window.

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/text_tool.h"
#include "SkiaBridge/vector-facade/text.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

namespace {

// The node a creation selected last; 0 when it was refused.
std::uint64_t created_node(const std::optional<std::string>& answer, const svgscene::Scene* scene) {
  if (!answer || answer->empty() || !scene || scene->selection.empty()) return 0;
  return scene->selection.back();
}

}  // namespace

std::uint64_t WexoSkiaView::createTextAt(WexoPoint world) {
  if (!masterModel_ || !scene_ || hasDocument()) return 0;
  return created_node(masterModel_->masterCreateTextAt(world.x, world.y, std::nullopt), scene_);
}

std::uint64_t WexoSkiaView::createAreaText(const svgscene::Rect& box, bool paragraphEngine) {
  if (!masterModel_ || !scene_ || hasDocument()) return 0;
  return created_node(masterModel_->text().createAreaText(box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0,
                                                          paragraphEngine, std::nullopt),
                      scene_);
}

std::uint64_t WexoSkiaView::createTextOnPath(const std::string& pathNid) {
  if (!masterModel_ || !scene_ || hasDocument()) return 0;
  return created_node(masterModel_->masterCreateTextOnPathForNid(pathNid, std::nullopt), scene_);
}

void WexoSkiaView::sceneEdited() {
  invalidateDocPicture();
  cacheDirtyFull_ = true;
  renderNow();
}

void WexoSkiaView::textEditCommand(const TextEditCommand& command) {
  if (onTextEditCommand) onTextEditCommand(command);
}

bool WexoSkiaView::placeTextOnPath(const std::string& nid, const TextPathPlacement& placement) {
  if (!masterModel_ || !scene_ || hasDocument() || nid.empty()) return false;
  nlohmann::json options = {{"label", placement.label}};
  if (placement.setStart) {
    options["startOffset"] = placement.startOffset;
    options["allowOverhang"] = true;
  }
  if (placement.setEnd) options["endOffset"] = placement.endOffset;
  if (placement.setFlip) options["flip"] = placement.flip;
  return masterModel_->text().setTextOnPathOptions({nid}, options);
}

bool WexoSkiaView::beginTextEditAt(WexoPoint world) {
  if (hasDocument() || !editScene() || textHitAtWorld(world) == 0) return false;
  switchTool("text");
  if (onSelectTool) onSelectTool("text");
  TextTool* text = toolAs<TextTool>();
  return text && text->editTextAt(world);
}

}  // namespace skiabridge
