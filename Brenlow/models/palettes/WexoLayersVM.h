#pragma once

// The vector Layers palette's model as the palette system drives it: the
// editor engine it reads the layers from, its parse cache and its refresh
// request. The palette itself fills in the rows. Main thread only.

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "Brenlow/models/observable/WexoObservableObject.h"
#include "Brenlow/models/window-state/WexoEditorEngine.h"

namespace brenlow {

class WexoLayersVM : public WexoObservableObject {
 public:
  // Weak: the engine belongs to its window.
  std::weak_ptr<WexoEditorEngine> js;
  // Element ids of the window's selection, which the palette highlights.
  WexoPublished<std::set<std::string>> selected_ids{*this, {}};

  // Cancels a pending refresh and empties the parse cache.
  void setEditor(std::weak_ptr<WexoEditorEngine> engine);
  // Asks for a re-parse of the document's layers.
  void scheduleRefresh();

  std::uint64_t refresh_requests() const { return refresh_requests_; }
  bool parse_cache_empty() const { return parse_cache_empty_; }
  // The palette's parser fills the cache.
  void note_parse_cached() { parse_cache_empty_ = false; }

 private:
  std::uint64_t refresh_requests_ = 0;
  bool parse_cache_empty_ = true;
};

}  // namespace brenlow
