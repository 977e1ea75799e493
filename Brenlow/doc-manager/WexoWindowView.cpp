/*
 * Chooses where a window's settings come from: its own source if one is set, else the shared
 * preferences, asked anew on each call.
 */
#include "Brenlow/doc-manager/WexoWindowView.h"

#include "packages/utilities/settings/CRPrefUIObj.h"

namespace brenlow {

WexoWindowView::WexoWindowView() = default;
WexoWindowView::~WexoWindowView() = default;

utilities::CRSettings WexoWindowView::settings() const {
  return settings_source_ ? settings_source_() : utilities::CRPrefUIObj::shared().settings();
}

}  // namespace brenlow
