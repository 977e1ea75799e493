#pragma once

// What every palette bound to one document window shares: the window held
// weakly, the raster model reached through it at each use (never created
// here), and the debounced refresh that a burst of document changes
// collapses into one. Main thread only.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Brenlow/models/observable/WexoObservableObject.h"
#include "platform/notification_center.h"
#include "platform/timer.h"

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

class WexoWindowSession;

class WexoRasterPaletteVM : public WexoObservableObject {
 public:
  explicit WexoRasterPaletteVM(std::chrono::milliseconds debounce = std::chrono::milliseconds(60))
      : debounce_(debounce) {}
  virtual ~WexoRasterPaletteVM() = default;

  std::shared_ptr<WexoWindowSession> boundDoc() const { return doc.lock(); }
  // Binds the window when another (or none) is bound, then refreshes at once.
  virtual void setDoc(const std::shared_ptr<WexoWindowSession>& controller);
  // A change of `controller`'s document: a live binding to another window
  // wins; an unbound palette adopts the window. Then a debounced refresh.
  void documentDidChange(const std::shared_ptr<WexoWindowSession>& controller);
  void scheduleRefresh();
  void refreshNow();
  bool refreshPending() const { return refresh_task.active(); }
  virtual void refresh() = 0;

  std::weak_ptr<WexoWindowSession> doc;

 protected:
  // The bound window's raster model when it holds a document, else null.
  skiabridge::RasterSession* model() const;
  // Called when `setDoc` moves the binding, before the refresh.
  virtual void didRebind() {}
  // `changed` hears the view of each display change while this model lives.
  platform::ObserverToken watchDisplayChanges(std::function<void(std::uint64_t view)> changed);
  // A display change of the canvas at `view` (its raster side's address):
  // a debounced refresh when it is the bound document's and, with `shown`
  // set, it says the palette shows.
  void refreshForDisplay(std::uint64_t view, const std::function<bool()>& shown);
  // Whether the palette titled `title` shows in the current palettes.
  static std::function<bool()> shownAs(std::string title);
  // "operation: error" in the Errors window; an empty error, the generic sentence.
  static void reportFailure(const std::string& operation, const std::string& error);

  platform::Timer refresh_task;

 private:
  std::chrono::milliseconds debounce_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// "Delete Channel: " and the sentence, or the palette's own when none came.
std::string palette_failure_text(const std::string& words, const std::string& error, const std::string& fallback);

}  // namespace brenlow
