#pragma once

// The roles of its canvas a vector tool is handed: the view, the
// selection, picking, what drawing makes, the text host and the path-edit
// host. Each is a reference to whoever plays it (the canvas's adapters, or
// a test's fake playing them all); copied freely, it lives no longer than
// they do.

#include <concepts>

namespace skiabridge {

class ToolView;
class ToolSelectionHost;
class ToolPicking;
class ToolDrawingHost;
class ToolTextHost;
class ToolPathHost;

struct ToolRoles {
  ToolView& view;
  ToolSelectionHost& selection;
  ToolPicking& picking;
  ToolDrawingHost& drawing;
  ToolTextHost& text;
  ToolPathHost& paths;

  ToolRoles(ToolView& v, ToolSelectionHost& s, ToolPicking& p, ToolDrawingHost& d, ToolTextHost& t, ToolPathHost& e)
      : view(v), selection(s), picking(p), drawing(d), text(t), paths(e) {}
  // One host playing every role.
  template <class Host>
    requires std::derived_from<Host, ToolView> && std::derived_from<Host, ToolSelectionHost> &&
             std::derived_from<Host, ToolPicking> && std::derived_from<Host, ToolDrawingHost> &&
             std::derived_from<Host, ToolTextHost> && std::derived_from<Host, ToolPathHost>
  ToolRoles(Host& host)  // NOLINT(google-explicit-constructor)
      : ToolRoles(host, host, host, host, host, host) {}
  // A host handing out roles some of which its helpers play.
  template <class Host>
    requires requires(Host& host) {
      { host.toolRoles() } -> std::same_as<ToolRoles>;
    }
  ToolRoles(Host& host)  // NOLINT(google-explicit-constructor)
      : ToolRoles(host.toolRoles()) {}
};

}  // namespace skiabridge
