#pragma once

// Text wraps and threads on the master's selection: which of Make and
// Release Text Wrap, and of Create, Release and Remove Threaded Text, apply
// (as dictionaries of 0 and 1 that enable the Type menu's rows), and running
// each through an editor of its own on the area text concerned, one undo
// step under the engine's label. Main thread only.

#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "SkiaBridge/canvas-tools/tool_roles.h"

namespace skiabridge {


class AreaTextThreads {
 public:
  explicit AreaTextThreads(ToolRoles canvas) : canvas_(canvas) {}

  // {"make", "release"}; every key 0 without a master.
  nlohmann::json textWrapCaps() const;
  // {"create", "release", "remove"}.
  nlohmann::json textThreadCaps() const;
  // The only selected text element with "data-wexo-area"; 0 when none or
  // more than one.
  std::uint64_t soleWrappableAreaText() const;
  bool textWrapMake();
  bool textWrapRelease();
  bool textThreadCreate();
  bool textThreadRelease();
  bool textThreadRemove();
  // The first element in document order whose "id" is `id`; 0 for an empty
  // id or without a scene.
  std::uint64_t findMasterElementById(std::string_view id) const;

 private:
  ToolRoles canvas_;
};

}  // namespace skiabridge
