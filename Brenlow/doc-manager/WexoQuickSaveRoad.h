#pragma once

// File ▸ Quick Save of a raster window: the flattened picture as PNG or
// JPEG into the fixed folder, else beside the document, else Pictures,
// under the first free name; a folder panel when the setting asks for one
// or the usual folder cannot take the file; a toast naming what was written.
// A name is taken with link() from a finished temporary file in the
// folder, so an existing file is never replaced, not even by a file that
// appeared since the name was chosen. Main thread only; the run holds the
// controller weakly.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace skiabridge {
class WexoDivuzModel;
}

namespace brenlow {

class WexoDocManager;

class WexoQuickSaveRoad {
 public:
  explicit WexoQuickSaveRoad(WexoDocManager& manager) : manager_(manager) {}
  WexoQuickSaveRoad(const WexoQuickSaveRoad&) = delete;
  WexoQuickSaveRoad& operator=(const WexoQuickSaveRoad&) = delete;

  bool canQuickSave() const;
  // The gate: a run on a later turn, or the alert of a window without pixels.
  void quickSave();
  void run(const std::shared_ptr<skiabridge::WexoDivuzModel>& model);

  // The fixed folder, the document's folder, Pictures: the first known.
  std::optional<std::filesystem::path> defaultFolder() const;
  // A directory that exists and that this process may write into.
  static bool folderUsable(const std::filesystem::path& folder);
  // Writes the picture into `folder` under a free name; the file written,
  // or none with `error` set. A failed write leaves no file behind.
  std::optional<std::filesystem::path> writeInto(skiabridge::WexoDivuzModel& model,
                                                 const std::filesystem::path& folder, std::string* error);
  // The folder panel: starts in the last chosen folder; the choice becomes
  // the last folder.
  std::optional<std::filesystem::path> chooseFolder(const std::string& message);

  // Replaceable for headless runs: the directory panel (message, start),
  // the toast, the user's Pictures folder.
  using FolderPanel =
      std::function<std::optional<std::filesystem::path>(const std::string& message, const std::filesystem::path& start)>;
  static FolderPanel folder_panel;
  static std::function<void(const std::filesystem::path& file, QWidget* window)> present_toast;
  static std::function<std::optional<std::filesystem::path>()> pictures_folder;
  static void reset();

 private:
  void report_written(const skiabridge::WexoDivuzModel& model, const std::filesystem::path& file);
  void write_and_report(skiabridge::WexoDivuzModel& model, const std::filesystem::path& folder);

  WexoDocManager& manager_;
};

}  // namespace brenlow
