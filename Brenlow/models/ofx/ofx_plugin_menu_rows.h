#pragma once

// How Filter ▸ Plug-ins lays out the installed plug-ins: sorted by title
// without regard to case, and grouped into submenus by the first component
// of their grouping only when the list is long (more than 25) and mostly
// grouped (three quarters or more).

#include <set>
#include <string>
#include <vector>

#include "SkiaBridge/values/WexoOFXPlugin.h"

namespace brenlow {

struct OFXPluginMenuRow {
  std::string identifier;
  // The label, else the identifier; "…" follows for plug-ins with settings.
  std::string title;
  std::string tooltip;
};

struct OFXPluginMenuGroup {
  std::string name;
  std::vector<OFXPluginMenuRow> rows;
};

struct OFXPluginMenuLayout {
  std::vector<OFXPluginMenuRow> ungrouped;
  std::vector<OFXPluginMenuGroup> groups;
};

std::string ofxPluginMenuTitle(const skiabridge::WexoOFXPlugin& plugin);
OFXPluginMenuLayout ofx_plugin_menu_layout(const std::vector<skiabridge::WexoOFXPlugin>& plugins,
                                           const std::set<std::string>& editable);

}  // namespace brenlow
