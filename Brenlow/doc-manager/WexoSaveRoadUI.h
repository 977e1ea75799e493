#pragma once

// The questions the save, revert and close roads put to the user: the save
// panel, the loss warning, the Save Changes review and the alerts. Each is a
// replaceable function, so the roads run headless in tests with a fake
// panel; the defaults show Qt dialogs. Main thread only.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/settings/WexoTIFFOptions.h"

class QFileDialog;
class QMessageBox;
class QWidget;

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

class Document;

enum class WexoSaveOperation { save, saveAs, saveTo, autosave };

// How a save operation ended. `cancelled` is the user's cancel (no alert).
struct WexoSaveResult {
  bool saved = false;
  bool cancelled = false;
  std::string error;
};

struct WexoSavePanelRequest {
  WexoSaveOperation operation = WexoSaveOperation::saveAs;
  std::filesystem::path directory;
  std::string name;                // proposed file name, with its extension
  std::vector<std::string> types;  // type identifiers offered, in order
  std::string initialType;
  // An export panel's own title and its one name filter ("PDF (*.pdf)"), in
  // place of the save titles and the save formats' filters.
  std::string message;
  std::string filter;
  // An export's option view below the panel's controls; the road keeps
  // owning it and reads it once the panel closed.
  QWidget* accessory = nullptr;
  // Runs once the Qt panel is made, before it shows: an export's companion
  // binds to it here to keep its type box and name in step with the view.
  std::function<void(QFileDialog&)> bindPanel;
};

struct WexoSavePanelChoice {
  std::filesystem::path url;
  std::string type;
};

enum class WexoSaveLossAnswer { save, saveACopy, cancel };

// A typed name whose extension names no format Korvi writes: replace the
// extension by the chosen format's, add it after, or go back.
enum class WexoExtensionAnswer { useFormatExtension, useBoth, cancel };

// The Qt save panel of a request, not yet shown: its formats' filters (the
// request's one filter when it names no types), the name, the folder and,
// below the panel's controls, the request's accessory (which then makes the
// panel Qt's own, not the desktop's), bound last by `bindPanel`.
std::unique_ptr<QFileDialog> make_save_panel(QWidget* parent, const WexoSavePanelRequest& request);

// The loss warning's alert: the title, the message, the picture of the
// document as it will be saved (on a checkerboard for a format that keeps
// transparency; none without a model) and the buttons "Save" (default),
// "Save a Copy…" and "Cancel" (escape), named "save", "saveACopy".
std::unique_ptr<QMessageBox> make_save_loss_alert(QWidget* parent, const std::string& title, const std::string& message,
                                                 std::shared_ptr<skiabridge::RasterSession> model,
                                                 bool transparentFormat, const std::filesystem::path& file);

struct WexoSaveRoadUI {
  // The save panel; none when cancelled.
  static std::function<std::optional<WexoSavePanelChoice>(Document&, const WexoSavePanelRequest&)> run_save_panel;
  // The loss warning: title, message; buttons "Save", "Save a Copy…", "Cancel";
  // above the buttons the picture of the document as it will be saved, on a
  // checkerboard when the format keeps transparency.
  static std::function<WexoSaveLossAnswer(Document&, const std::string& title, const std::string& message,
                                          bool transparentFormat)>
      ask_save_loss;
  // The typed file name, the chosen format's title and extension.
  static std::function<WexoExtensionAnswer(Document&, const std::string& name, const std::string& format,
                                           const std::string& extension)>
      ask_foreign_extension;
  // The TIFF Options dialog before a TIFF is written: the options on OK,
  // none on Cancel. The dialog stores what OK chose.
  static std::function<std::optional<WexoTIFFOptions>(Document&, bool hasLayers, bool hasTransparency)>
      ask_tiff_options;
  // A failed save's alert.
  static std::function<void(Document&, const std::string& sentence)> present_save_error;
  // Revert: true to go back to the saved file.
  static std::function<bool(Document&)> confirm_revert;
  // Save over a file whose open left parts out: true to overwrite.
  static std::function<bool(Document&, const std::string& note)> confirm_overwrite_dropped_parts;
  // The Save Changes review of one document. The three actions are run by
  // the review's buttons; only the first one taken counts.
  struct SaveChangesActions {
    std::function<void()> save;
    std::function<void()> dontSave;
    std::function<void()> cancel;
  };
  static std::function<void(Document&, const std::string& name, const SaveChangesActions& actions)>
      present_save_changes;

  // Puts the Qt dialogs back.
  static void reset();
};

}  // namespace brenlow
