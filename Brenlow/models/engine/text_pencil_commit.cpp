/*
 * Passes one finished stroke to the native model's text facade, then mirrors the resulting master
 * and selection to the page; with no master, or no id from the facade, it returns false before
 * anything is mirrored.
 */
#include "Brenlow/models/engine/text_pencil_commit.h"

#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/canvas-tools/text_pencil_settings.h"
#include "SkiaBridge/vector-facade/text.h"

namespace brenlow {

bool text_pencil_commit(WexoSkiaEngine& engine, const skiabridge::TextPencilCommit& stroke) {
  // What the recovery achieved is learned only by asking hasMaster again.
  if (!engine.native_model->hasMaster()) engine.recoverMasterIfMissing();
  if (!engine.native_model->hasMaster()) return false;
  // An empty colour token is no colour of the run's own.
  std::vector<std::optional<std::string>> fills;
  fills.reserve(stroke.runColours.size());
  for (const std::string& colour : stroke.runColours) {
    // Each fill keeps the index of its run's colour, so an empty one is stored as nullopt, not
    // skipped.
    fills.push_back(colour.empty() ? std::nullopt : std::optional<std::string>(colour));
  }
  const std::optional<std::string> nid = engine.native_model->text().textPencilStroke(
      stroke.pathData, stroke.text, stroke.runTexts, stroke.runScales, fills, stroke.fontFamily, stroke.fontSize,
      stroke.letterSpacing, stroke.fillToken ? std::optional<std::string_view>(*stroke.fillToken) : std::nullopt,
      std::nullopt);
  if (!nid) return false;
  engine.mirrorMasterAndSelectionToPage("commit");
  return true;
}

}  // namespace brenlow
