// The window's raster document: its creation for a new window, the status
// text of the bottom panel, and the document facts of the menu rows
// (doc-manager/WexoDocStateMemo).

#include "Brenlow/doc-manager/WexoDocManager.h"

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/doc-manager/WexoNewDocumentController.h"
#include "Brenlow/dialogs/WexoErrorWindow.h"
#include "Brenlow/doc-manager/WexoDocStateMemo.h"
#include "Brenlow/models/controls/paint_hex.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "platform/log.h"
#include "platform/numbers.h"

namespace brenlow {

// The order decides what a window starts with: a raster document it already has, then a pending
// raster record, then vector or PDF content, which needs no pixel document, and last the stored
// defaults.
void WexoDocManager::boot_new_divuz_document() {
  if (has_raster_document()) return;
  const std::optional<WexoNewDocModel>& pending = pending_new_document();
  if (pending && pending->isDivuz) {
    // The return keeps `pending`, a reference bound before the take, from being read after it.
    create_new_divuz_document(*take_pending_new_document());
    return;
  }
  if ((xdoc() && !xdoc()->svg_string.empty()) || native_boot_svg() || pending_pdf().data) return;
  // A pending record for a vector document belongs to the vector seeding.
  if (pending) return;
  WexoNewDocModel settings = new_divuz_settings_from_defaults("");
  platform::log(platform::LogLevel::Warn, "",
                "divuz new document: no raster settings were pending — creating the pixel document from the last "
                "New Document settings (" +
                    std::to_string(settings.pixelWidth) + "×" + std::to_string(settings.pixelHeight) + " @ " +
                    platform::format_shortest(settings.resolution) + " ppi)");
  create_new_divuz_document(settings);
}

// True means that some document exists, perhaps the fallback one rather than the one asked for;
// the error window is then the only sign of the difference.
bool WexoDocManager::create_new_divuz_document(const WexoNewDocModel& settings) {
  skiabridge::RasterSession& model = ensure_divuz_model();
  // The stroke colour is tried first, then the session background, and white when neither gives a
  // colour.
  std::optional<std::string> background = normalized_hex_color(svg_info_panel_sui_vm()->strokeHex());
  if (!background) background = divuz_session_background();
  const std::uint32_t rgb = hex_to_rgb_default_white(background.value_or("#ffffff"));
  std::string error;
  bool made = model.files().newDocumentWithWidth(settings.pixelWidth, settings.pixelHeight, settings.resolution,
                                         settings.divuzMode, settings.contents, rgb, &error);
  if (!made) {
    platform::log(platform::LogLevel::Err, "", "divuz new document failed: " + (error.empty() ? "?" : error));
    WexoErrorWindow::report("New Document: " + (error.empty() ? std::string("could not create the raster document")
                                                               : error));
    // Cleared so that a message from the first attempt cannot be logged as the reason for the
    // second.
    error.clear();
    // Fixed values, 800 by 600 at 72 ppi on white, so the second attempt depends on none of the
    // settings that just failed.
    made = model.files().newDocumentWithWidth(800, 600, 72, 3, 0, 0xFFFFFF, &error);
    if (!made) {
      platform::log(platform::LogLevel::Err, "",
                    "divuz new document fallback failed: " + (error.empty() ? "?" : error));
      // The second failure is only logged, as the user has already been shown the first.
      return false;
    }
  }
  platform::log(platform::LogLevel::Debug, "", "divuz new document: " + model.summary());
  return true;
}

// Without a raster document the status stays empty, which clears the panel's text. The dimensions
// come from doc_state_memo(), so after a size change the memo must be forgotten before this runs,
// as sync_canvas_size does.
void WexoDocManager::divuz_status_text() {
  std::optional<WexoDivuzStatus> status;
  if (has_raster_document()) {
    status = WexoDivuzStatus{
        memory_size_text(divuz_model()->flatBytes()) + "/" + memory_size_text(divuz_model()->layeredBytes()),
        divuz_model()->titleProfileName(), doc_state_memo().current().dimensions_text()};
  }
  if (svg_bottom_panel_sui_vm()->svg_divuz_status() != status) svg_bottom_panel_sui_vm()->svg_divuz_status.set(status);
}

}  // namespace brenlow
