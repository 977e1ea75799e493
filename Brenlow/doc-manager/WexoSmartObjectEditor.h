#pragma once

// Edit Contents of a window's smart-object layers: the layer's source is
// written to a working file in the process's private folder, opened where
// it can be edited (images in Korvi, SVG, PDF and AI files in the desktop's
// handler), and watched; each save there comes back as one history step
// "Edit Contents". Bursts of writes, a save that replaces the file and one
// that leaves it empty for a moment all end in one check 0.2 s after the
// last event, and a check runs whenever the application becomes active.
// Show in File Manager shows the working file. Main thread only.

#include <QObject>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QSocketNotifier;
class QTimer;

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

class WexoSmartObjectEditor : public QObject {
 public:
  struct Hooks {
    // The window's facade; null once it is gone.
    std::function<std::shared_ptr<skiabridge::RasterSession>()> model;
    // Opens an image in a Korvi window; false when it cannot.
    std::function<bool(const std::filesystem::path&)> openInKorvi;
    // The desktop's default handler; false when none takes the file.
    std::function<bool(const std::filesystem::path&)> openWithDefault;
    // Shows the file selected in the file manager.
    std::function<void(const std::filesystem::path&)> reveal;
    // The Errors window.
    std::function<void(const std::string&)> reportError;
  };

  static constexpr int kDebounceMs = 200;

  explicit WexoSmartObjectEditor(Hooks hooks, QObject* parent = nullptr);
  ~WexoSmartObjectEditor() override;

  void beginEditing(std::uint64_t layerId);
  void reveal(std::uint64_t layerId);
  // Stops every watch; saves that follow change nothing.
  void stopAll();
  // Runs the pending checks at once (the application became active).
  void checkAllWatches();

  // The working folder of this editor; made on first use, inside the
  // process's private folder.
  const std::filesystem::path& folder();
  // The process's private folder (0700, in $XDG_RUNTIME_DIR when it is
  // set); none before the first Edit Contents.
  static std::optional<std::filesystem::path> processFolder();
  // Removes the process's folder with everything in it; others' stay.
  static void removeTemporaryFiles();
  // The working file name: the facade's, its extension held to the kind's
  // (an image's own only from the allow-list, else ".png"); empty for a
  // kind that no editor is asked to open.
  static std::string workingFileName(const std::string& tempName, const std::string& kind, std::uint64_t layerId);

 private:
  struct Watch {
    std::uint64_t layerId = 0;
    std::filesystem::path file;
    std::int64_t lastMtimeNs = 0;
    QTimer* debounce = nullptr;
  };

  bool ensureWatching();
  void readEvents();
  void scheduleCheck(Watch& watch);
  void checkForChanges(std::uint64_t layerId);
  void open(const std::filesystem::path& file, const std::string& kind);
  void report(const std::string& text) const;

  Hooks hooks_;
  std::filesystem::path folder_;
  int inotify_ = -1;
  int folderWatch_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  std::map<std::uint64_t, Watch> watches_;
  QMetaObject::Connection activation_;
};

}  // namespace brenlow
