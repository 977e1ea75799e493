#pragma once

// The Filters palette's one model: the rows (favourites, recent filters,
// then one section per catalogue group), the search that also knows other
// names of filters, favourites and recents in the user defaults, the
// selection and its delayed on-canvas preview, and the thumbnail source taken
// from the bound document's active layer. The document side is reached
// through `Binding`, which the window layer fills. Main thread only.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/observable/WexoObservableObject.h"
#include "platform/timer.h"

namespace photodoc::filters {
struct FilterSpec;
}

namespace brenlow {

struct WexoFilterBrowserItem {
  std::string filterId;
  std::string title;
  std::string subtitle;
  // On the first row of each section only.
  std::optional<std::string> sectionTitle;
  bool favourite = false;
  bool hasDialog = false;
  // No kernel of ours runs it: listed, but no thumbnail and no run.
  bool available = true;
  // UTF-16 units; location npos and length 0 when nothing is highlighted.
  std::size_t matchLocation = std::string::npos;
  std::size_t matchLength = 0;

  bool operator==(const WexoFilterBrowserItem&) const = default;
};

struct WexoFilterThumbnailSource {
  std::shared_ptr<const std::vector<std::uint8_t>> rgba;  // straight alpha
  int width = 0;
  int height = 0;
  std::uint64_t epoch = 0;
};

class WexoFilterBrowserVM : public WexoObservableObject {
 public:
  static constexpr const char* kFavouritesKey = "bq.filters.favourites";
  static constexpr const char* kRecentsKey = "bq.filters.recents";
  static constexpr const char* kPreviewKey = "bq.filters.preview";
  static constexpr std::size_t kMaxRecents = 8;
  static constexpr std::chrono::milliseconds kRefreshDelay{16};
  static constexpr std::chrono::milliseconds kPreviewDelay{220};

  // What the model asks of the bound document window.
  struct Binding {
    // False once the window is gone; a binding without it lives as long as
    // the model holds it.
    std::function<bool()> alive;
    // The active layer's reduced copy and name; none without a pixel layer.
    std::function<std::optional<std::pair<WexoFilterThumbnailSource, std::string>>()> load_source;
    std::function<bool(const std::string& filter_id)> preview;
    std::function<void()> end_preview;
    // Opens the filter's dialog or applies it.
    std::function<void(const std::string& filter_id)> run;
    std::function<bool()> can_apply;
    std::function<bool()> palette_visible;
  };

  static WexoFilterBrowserVM& shared();
  // The catalogue the rows are built from; the filter registry by default.
  explicit WexoFilterBrowserVM(std::function<const std::vector<photodoc::filters::FilterSpec>&()> registry = {});

  const std::string& search() const { return search_.get(); }
  void setSearch(const std::string& text);
  const std::vector<WexoFilterBrowserItem>& items() const { return items_.get(); }
  const std::string& selection() const { return selection_.get(); }
  const std::string& statusText() const { return status_.get(); }
  bool previewEnabled() const { return preview_enabled_.get(); }
  void setPreviewEnabled(bool on);
  std::uint64_t proxyTick() const { return proxy_tick_.get(); }
  const WexoFilterThumbnailSource& proxy() const { return proxy_; }

  // Binds the model to a document window (ends a preview shown in another);
  // an empty binding unbinds. `token` tells windows apart.
  void bind(const void* token, Binding binding);
  const void* boundToken() const { return token_; }

  void buildItems();
  bool toggleFavourite(const std::string& filter_id);
  void clearFavourites();
  void clearRecents();
  static std::vector<std::string> loadFavourites();
  static std::vector<std::string> loadRecents();
  static bool loadPreviewEnabled();

  void select(const std::string& filter_id);
  void schedulePreview();
  void endPreview();
  void run(const std::string& filter_id);
  bool canApply() const;
  void loadProxy();
  // A raster document changed in the window `token`: binds to it when the
  // model is bound to no living window, and refreshes when it is the bound one.
  void documentDidChange(const void* token, Binding binding);
  void scheduleRefresh();

  // Records a filter that was just run, latest first.
  static void noteRecent(const std::string& filter_id);

  // Lower-case tokens of a query, split at blanks.
  static std::vector<std::string> tokens(const std::string& query);
  static const std::vector<std::string>& alternativeNames(const std::string& filter_id);

 private:
  void run_preview(const std::string& filter_id);

  std::function<const std::vector<photodoc::filters::FilterSpec>&()> registry_;
  WexoPublished<std::string> search_{*this, {}};
  WexoPublished<std::vector<WexoFilterBrowserItem>> items_{*this, {}};
  WexoPublished<std::string> selection_{*this, {}};
  WexoPublished<std::string> status_{*this, "No pixel layer"};
  WexoPublished<bool> preview_enabled_{*this, loadPreviewEnabled()};
  WexoPublished<std::uint64_t> proxy_tick_{*this, 0};
  WexoFilterThumbnailSource proxy_;
  const void* token_ = nullptr;
  Binding binding_;
  platform::Timer refresh_task_;
  platform::Timer preview_task_;
};

}  // namespace brenlow
