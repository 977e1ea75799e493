#pragma once

// The Links palette's model of one document window: the images placed in
// its vector document (`links`, as the window's native engine reports them)
// and the smart-object layers of its raster document (`smartObjects`). A
// burst of document changes refreshes both once, 200 ms after the last;
// when Korvi returns to the front the model marks images whose file has
// gone (`missing`) or changed on disk (`modified`) and re-embeds the changed
// ones. The commands of the palette change images through the engine, one
// undo step each, and ask for the list again afterwards. Linked files are
// read only where the document's own references may lead (the shared
// reference scope), as regular files of bounded size.
//
// Panels, alerts and the desktop are reached through `WexoLinkDesktop`, so
// tests answer them. Main thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/doc-manager/WexoRasterPaletteVM.h"
#include "Brenlow/doc-manager/linked_files.h"
#include "Brenlow/models/observable/WexoObservableObject.h"

class QWidget;

namespace platform {
class UserDefaults;
}

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

class WexoSkiaEngine;

struct WexoLinkItem {
  std::string id;
  std::string name = "image";
  bool linked = false;
  std::string link;  // a file path, or an http:// or https:// address
  std::string href;  // what the element shows, usually a data: URI
  std::string orig;  // the full-quality source beside a scaled href
  std::int64_t w = 0, h = 0;
  bool preview = false;
  bool modified = false;  // the file changed since it was last embedded
  bool missing = false;   // linked, and the file cannot be found
  bool operator==(const WexoLinkItem&) const = default;

  // One record of the engine's image list; keys of another type count as absent.
  static WexoLinkItem fromRecord(const nlohmann::json& record);
  std::string suggestedFileName(const std::string& ext) const;
};

struct WexoSmartObjectRow {
  std::uint64_t id = 0;
  std::string name, source, kind;
  bool linked = false;
  std::string path;
  bool operator==(const WexoSmartObjectRow&) const = default;
};

// What the commands ask of the desktop. Each slot has the desktop's own
// answer until a test replaces it.
struct WexoLinkPanelRequest {
  enum class Kind { open_image, save_image, choose_folder, open_contents };
  Kind kind = Kind::open_image;
  std::string message;
  std::string suggested_name;  // save panels
  std::string extension;       // save panels: the kept type
};
struct WexoLinkDesktop {
  using Chosen = std::function<void(const std::optional<std::filesystem::path>&)>;
  // Runs the panel as a sheet of `window` (else free-standing); `done` gets
  // the chosen path, none when cancelled.
  static std::function<void(const WexoLinkPanelRequest&, QWidget* window, Chosen done)> choose;
  // A modal warning with one "OK" button.
  static std::function<void(const std::string& title, const std::string& message)> alert;
  // The file in its default application; false when none took it.
  static std::function<bool(const std::filesystem::path&)> open;
  // The file shown selected in the file manager.
  static std::function<bool(const std::filesystem::path&)> show_in_file_manager;
  // A line of the Errors window.
  static std::function<void(const std::string&)> report;
  // Back to the desktop's own answers.
  static void reset();
};

class WexoLinksVM : public WexoRasterPaletteVM {
 public:
  explicit WexoLinksVM(platform::UserDefaults* defaults = nullptr);
  ~WexoLinksVM() override;

  WexoPublished<std::vector<WexoLinkItem>> links{*this, {}};
  WexoPublished<std::vector<WexoSmartObjectRow>> smartObjects{*this, {}};
  // The engine image commands go to; the window's native engine.
  std::weak_ptr<WexoSkiaEngine> js;
  bool auto_updating() const { return auto_updating_; }

  // Binds the window (its native engine for a vector document, its raster
  // model, the controller), reloads the smart objects and asks the engine
  // for its image list.
  void setDoc(const std::shared_ptr<WexoWindowSession>& controller) override;
  void reloadSmartObjects();
  // One refresh of both lists 200 ms after the last call.
  void documentChanged() { scheduleRefresh(); }
  // The engine's image list becomes `links`.
  void updateImages(const nlohmann::json& records);
  // True when any row's mark changed.
  bool refreshMissing();
  void refreshModified();
  void autoUpdateModified();
  std::int64_t missingCount() const;
  // What Korvi does when it returns to the front.
  void applicationDidBecomeActive();

  // The local file a link names, where the window's references may lead;
  // none for remote and empty links.
  std::optional<std::filesystem::path> linkFile(const std::string& link) const;
  bool linkExists(const std::string& link) const;
  std::optional<WexoFileStamp> fileStamp(const std::string& link) const;

  // ---- Commands (WexoLinksVM+Commands.cpp) ----

  void selectLinkedImage(const std::string& id);
  // The link goes, the full-quality source becomes what the image shows.
  void embedLinkedImage(const std::string& id);
  // Asks for a new file, then relinkImage.
  void relink(const WexoLinkItem& item, QWidget* window);
  // Points the image at the file and embeds its pixels; false when the file
  // cannot be read or is no picture.
  bool relinkImage(const std::string& id, const std::filesystem::path& file, const std::string& name);
  void updateAllLinks();
  // The image's pixels to a chosen file, the image linked to it.
  void extractImage(const WexoLinkItem& item, QWidget* window);
  void extractAllEmbedded(QWidget* window);
  void replaceSmartObjectContents(std::uint64_t layer, QWidget* window);
  // The bytes and lower-case extension of an image's pixels.
  struct Pixels {
    std::string bytes;
    std::string ext;
  };
  std::optional<Pixels> linkPixels(const WexoLinkItem& item) const;
  // Opens a linked picture in its default application, or says it is missing.
  void editOriginal(const std::string& path);
  void revealInFileManager(const std::string& path);
  // The row commands of the raster document's smart objects.
  void selectSmartObject(std::uint64_t layer);
  void editSmartObjectContents(std::uint64_t layer);
  void rasterizeSmartObject(std::uint64_t layer);

  // The first row whose id is `id`.
  const WexoLinkItem* item(const std::string& id) const;

 protected:
  void refresh() override;

 private:
  skiabridge::RasterSession* raster() const;
  WexoSkiaEngine* engine() const;
  // The file as the commands read it: a regular file within the size limit.
  std::optional<std::string> readLinked(const std::filesystem::path& file) const;
  void listImages();
  // Bytes written for one embedded image and the image linked to them.
  bool extractTo(const WexoLinkItem& item, const Pixels& pixels, const std::filesystem::path& file,
                 std::string* error);

  platform::UserDefaults& defaults_;
  bool auto_updating_ = false;
  std::uint64_t active_observer_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
