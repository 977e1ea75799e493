#pragma once

// The remembered face of a Tools palette slot that stands for a list of
// tools (the pen, text and raster group slots): its user-defaults key, how
// the stored raw value reads, a pick from the flyout and the face following
// a tool made current elsewhere. Faces are shared by every window. Main
// thread only.

#include <string>
#include <vector>

#include "Brenlow/models/tools/wexo_tool.h"

namespace platform {
class UserDefaults;
}

namespace brenlow {

class WexoToolListSlot {
 public:
  // The slot of a listed pen, text or group-head tool.
  explicit WexoToolListSlot(wexo_tool listed);

  const std::string& key() const { return key_; }
  const std::vector<wexo_tool>& tools() const { return tools_; }
  wexo_tool listed() const { return listed_; }

  // The pen and text slots show any tool the stored value names; a group
  // slot only its members, else its head.
  wexo_tool face(const platform::UserDefaults& defaults) const;
  // One of the slot's tools is current.
  bool is_current(wexo_tool current) const;
  // Stores the picked tool as the face (also when it already is).
  void store_face(platform::UserDefaults& defaults, wexo_tool tool) const;
  // A current tool of the slot's list becomes the face; others leave it.
  // True when the face changed.
  bool follow(platform::UserDefaults& defaults, wexo_tool current) const;

 private:
  wexo_tool listed_;
  std::vector<wexo_tool> tools_;
  std::string key_;
  wexo_tool fallback_;
  bool members_only_;
};

}  // namespace brenlow
