#include "Brenlow/models/palettes/WexoLayersVM.h"

namespace brenlow {

void WexoLayersVM::setEditor(std::weak_ptr<WexoEditorEngine> engine) {
  will_change();
  js = std::move(engine);
  parse_cache_empty_ = true;
}

void WexoLayersVM::scheduleRefresh() {
  will_change();
  ++refresh_requests_;
}

}  // namespace brenlow
