#pragma once

// Fresh values for the "id" attribute of elements that commands create (not
// the scene's 64-bit node ids). An allocator reflects the tree as it was when
// made: build one per command and drop it when the command ends.

#include <cstdint>
#include <string>
#include <unordered_set>

#include "vector-engine/scene/node.h"
#include "vector-engine/scene/scene.h"

namespace svgscene {

class IdAllocator {
 public:
  // `root` is the scene's root node: the prefix comes from the "nonce" of its
  // first svg element child, the taken ids from every element below it.
  explicit IdAllocator(const Node& root);
  explicit IdAllocator(const Scene& scene) : IdAllocator(scene.root) {}

  // "svg_" (and the nonce and "_") followed by the next counter value whose id
  // is not taken; the id then counts as taken.
  std::string next();

  const std::string& prefix() const { return prefix_; }

 private:
  std::string prefix_;
  std::unordered_set<std::string> used_;
  std::int64_t counter_ = 0;
};

}  // namespace svgscene
