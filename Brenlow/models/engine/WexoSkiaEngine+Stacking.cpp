// The engine's hide, lock and stacking commands and Paste in Front and in
// Back.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/engine/pasted_artwork.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/arrangement.h"
#include "SkiaBridge/vector-facade/clipboard.h"
#include "SkiaBridge/vector-facade/visibility.h"

namespace brenlow {

namespace {

using skiabridge::WexoSkiaModel;
using Nids = std::vector<std::string>;

}  // namespace

// Runs outside the shared command helpers, so it recovers a missing master, checks that this
// worked and mirrors the result itself. Without a master or usable artwork on the pasteboard
// nothing is pasted.
void WexoSkiaEngine::js_paste_in_a(std::string_view place) {
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  if (!native_model->hasMaster()) return;
  const std::optional<std::string> text = pastedArtworkText(pasteboard());
  if (!text) return;
  const Nids selection = native_model->masterSelectionNids();
  // The last id of the selection is the anchor, or none when nothing is selected. The anchor is a
  // view into that list, so selection must stay alive and unchanged until pasteSVG returns.
  const std::optional<std::string_view> anchor =
      selection.empty() ? std::nullopt : std::optional<std::string_view>(selection.back());
  // Any place other than "front" gets the second label, while the place itself is passed on
  // unchanged.
  const std::string_view label = place == "front" ? "Paste in Front" : "Paste in Back";
  const Nids pasted = native_model->clipboard().pasteSVG(*text, std::nullopt, place, anchor, std::nullopt, label);
  if (!pasted.empty()) mirrorMasterAndSelectionToPage("commit");
}

void WexoSkiaEngine::js_hide_selection_a() {
  runSelectionCommand([](WexoSkiaModel& m, const Nids& nids) { return m.visibility().hideSelection(nids); });
}

// Goes through the document command, as it concerns the whole document and takes no selected ids;
// js_unlock_all_a does the same for locks.
void WexoSkiaEngine::js_show_all_a() {
  runDocumentCommand([](WexoSkiaModel& m) { return m.visibility().showAll(); }, [this] { mirrorMasterToPageAsync(); });
}

void WexoSkiaEngine::js_lock_selection_a() {
  runSelectionCommand([](WexoSkiaModel& m, const Nids& nids) { return m.visibility().lockSelection(nids); });
}

void WexoSkiaEngine::js_unlock_all_a() {
  runDocumentCommand([](WexoSkiaModel& m) { return m.visibility().unlockAll(); },
                     [this] { mirrorMasterToPageAsync(); });
}

void WexoSkiaEngine::js_move_to_front_a() { js_z_order_a("top"); }

void WexoSkiaEngine::js_move_to_back_a() { js_z_order_a("bottom"); }

// The match is exact: "Up" raises the selection and any other text lowers it. The step count goes
// to the arrangement code unchanged.
bool WexoSkiaEngine::js_reorder_a(std::string_view direction, std::int64_t steps) {
  const bool up = direction == "Up";
  return runSelectionCommand([=](WexoSkiaModel& m, const Nids& nids) { return m.arrangement().reorder(nids, up, steps); });
}

// Restacks one element by its id, whatever is selected, which is why it uses the document command.
bool WexoSkiaEngine::js_reorder_element_a(std::string_view element_id, std::string_view direction,
                                          std::int64_t steps) {
  // An empty id or a step count of zero or less is refused before a command starts.
  if (element_id.empty() || steps <= 0) return false;
  const bool up = direction == "Up";
  return runDocumentCommand(
      [&](WexoSkiaModel& m) { return m.arrangement().reorderElementId(element_id, up, steps); },
      [this] { mirrorMasterToPageAsync(); });
}

}  // namespace brenlow
