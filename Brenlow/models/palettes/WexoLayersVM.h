#pragma once

// The model behind the vector Layers palette: the rows it shows (layers,
// and inside each a tree of object rows with thumbnails), its own view
// state (open layers and groups, the drag, what the footer moves) and the
// ids selected on the canvas. It never edits the document itself: it reads
// it through the window's editor engine and sends every change back as an
// engine command, then reads it again. Objects and thumbnails come from its
// own parse of the document text, cached while the text and the mesh
// previews stay the same. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/models/observable/WexoObservableObject.h"
#include "Brenlow/models/palettes/WexoLayer.h"
#include "Brenlow/models/palettes/WexoLayersEngine.h"
#include "platform/timer.h"

namespace platform {
class UserDefaults;
}

namespace brenlow {

class WexoLayersVM : public WexoObservableObject {
 public:
  struct WexoParsedLayers {
    std::map<std::string, std::vector<WexoLayerObject>> objects;
    std::map<std::string, std::string> layer_thumbs;
    bool operator==(const WexoParsedLayers&) const = default;
  };
  struct ParseCache {
    std::size_t length = 0;
    std::size_t hash = 0;
    std::string mesh;
    WexoParsedLayers parsed;
  };
  // What the footer's move buttons act on.
  enum class FooterTarget { layer, object };

  static constexpr std::chrono::milliseconds kRefreshDebounce{150};
  // A document text longer than this is listed without objects or
  // thumbnails: its parse would hold the main thread too long.
  static constexpr std::size_t kMaxParsedText = std::size_t(64) << 20;

  // `defaults` defaults to the process's store; it outlives the model.
  explicit WexoLayersVM(platform::UserDefaults* defaults = nullptr);

  WexoPublished<std::vector<WexoLayer>> layers{*this, {}};  // top layer first
  // Written by the window controller only when the set differs.
  WexoPublished<std::set<std::string>> selected_ids{*this, {}};
  WexoPublished<FooterTarget> footerTarget{*this, FooterTarget::layer};
  const std::set<std::string>& expanded() const { return expanded_; }
  const std::set<std::string>& expanded_objects() const { return expanded_objects_; }
  // Weak: the engine belongs to its window.
  std::weak_ptr<WexoLayersEngine> js;
  std::optional<ParseCache> parse_cache;
  std::uint64_t refresh_gen = 0;
  std::optional<std::string> drag_object_id;
  WexoPublished<std::optional<std::string>> drop_target_id{*this, std::nullopt};

  // Binds the window's engine; another engine than before cancels the
  // pending refresh and forgets the parse cache.
  void setEditor(std::weak_ptr<WexoLayersEngine> engine);
  // A full read after 150 ms; a newer request replaces a pending one.
  void scheduleRefresh();
  // A full read now, in place of any pending one.
  void refreshNow();
  bool refresh_pending() const { return refresh_task_.active(); }
  void refresh();

  void toggleExpanded(const std::string& layer);
  void toggleExpandedObject(const std::string& group_id);
  void insertExpanded(const std::string& layer);
  void insertExpandedObject(const std::string& group_id);

  // ---- Queries ----

  const WexoLayer* currentLayer() const;
  bool canMergeDown() const;
  bool anyLayerVisible() const;
  bool anyLayerUnlocked() const;
  bool anyLayerLocked() const;
  bool showPreviews() const;
  // Stores the switch and reads the document again soon.
  void setShowPreviews(bool on);
  // The enclosing group ids of `id`, outermost first; none when absent.
  static std::optional<std::vector<std::string>> ancestorIds(const std::string& id,
                                                             const std::vector<WexoLayerObject>& rows);
  // The ids of the one sibling list holding both, over all layers.
  std::optional<std::vector<std::string>> siblingIds(const std::string& a, const std::string& b) const;
  bool canReorder(const std::string& dragged, const std::string& target) const;
  // True when the target stands above the dragged row; none when they are
  // not two siblings.
  std::optional<bool> dropIsAbove(const std::string& dragged, const std::string& target) const;

  // ---- Commands (each reads the document again afterwards) ----

  void selectObject(const std::string& id, bool toggle);
  void selectLayer(const std::string& name);
  void selectLayerContents(const std::string& name, bool toggle);
  void setLayerVisible(const std::string& name, bool visible);
  void setLayerLocked(const std::string& name, bool locked);
  void setObjectVisible(const WexoLayerObject& row, bool visible);
  void setObjectLocked(const WexoLayerObject& row, bool locked);
  void setAllLayersVisible(bool visible);
  void setAllLayersLocked(bool locked);
  void newLayer();
  void deleteLayer(const std::string& name);
  void moveLayer(const std::string& name, std::int64_t delta);
  void moveSelection(bool up);
  void duplicateCurrentLayer();
  void mergeDown(const std::string& name);
  void mergeAllLayers();
  void reverseLayerOrder();
  // Keeps an open layer open under its new name.
  void setLayerOptions(const std::string& old_name, const std::string& name, const std::string& color, bool visible,
                       bool locked);
  void reorderObject(const std::string& dragged, const std::string& target);

  // ---- The parse of the document text (WexoLayersVM+Parse.cpp) ----

  static WexoParsedLayers parseLayers(const std::string& svg, const std::map<std::string, std::vector<double>>& bboxes,
                                      const std::map<std::string, std::string>& meshPreviews);
  static std::string stripDataURIPayloads(const std::string& text);
  static std::string declareMissingNamespaces(const std::string& text);
  static std::string thumbnailSVG(std::string_view content, std::string_view viewBox, std::string_view defs);
  static std::optional<std::string> paddedViewBox(const std::string& id,
                                                  const std::map<std::string, std::vector<double>>& bboxes);
  static std::string meshKey(const std::map<std::string, std::string>& meshPreviews);

 private:
  // Runs the engine calls in order (each false ends them), then refreshes.
  void performThenRefresh(const std::function<void(WexoLayersEngine&)>& commands);
  bool applyObjectVisibility(const std::string& id, bool visible);
  void storeExpanded();

  platform::UserDefaults& defaults_;
  std::set<std::string> expanded_;
  std::set<std::string> expanded_objects_;
  platform::Timer refresh_task_;
  std::shared_ptr<WexoLayersVM*> alive_;
};

}  // namespace brenlow
