#pragma once

// Fresh values for the "id" attribute of elements that commands create (not
// the scene's 64-bit node ids). An allocator reflects the tree as it was when
// made: build one per command and drop it when the command ends.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>

#include "vector-engine/scene/node.h"
#include "vector-engine/scene/scene.h"

namespace svgscene {

class IdAllocator {
 public:
  // `root` is the scene's root node: the prefix comes from the "nonce" of its
  // first svg element child (left out unless it holds only name characters),
  // the taken ids from every element below it.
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

// A fresh element id on each call. Commands that create elements take one;
// an empty source means the command has none to give.
using IdSource = std::function<std::string()>;

// An allocator over the scene as it is now, shared by the id sources made
// from it.
std::shared_ptr<IdAllocator> make_id_allocator(const Scene& scene);

// A source that holds the allocator and returns its next() on each call.
IdSource id_source(std::shared_ptr<IdAllocator> allocator);

}  // namespace svgscene
