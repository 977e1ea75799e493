// The Filter Gallery's dialog window.

#include "Brenlow/WexoDocManager.h"

namespace brenlow {

// No gallery widget exists yet: the gallery reports that it did not open.
bool WexoDocManager::present_filter_gallery(WexoFilterGallerySetup, std::function<void()>) { return false; }

}  // namespace brenlow
