#pragma once

// Signatures of nodes as the canvas and the web editor page both see them,
// matched across the two copies by "data-wexo-nid". A write-back records
// the signature each changed node must have; when the page's document comes
// back, verify() compares and reports. The page's text is the source of
// truth: nothing is undone or retried. This platform has no page, so only
// the signatures serve (the second window compares its nodes by them).

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace svgscene {
struct Node;
}

namespace skiabridge {

// name=value| for each name whose value is not empty, in list order; a value
// that reads whole as one number is written with three decimals ("10.000"),
// any other in lower case.
std::string attribute_signature(const svgscene::Node& node, const std::vector<std::string>& names);
// The attribute signature over the attributes a move or resize rewrites.
std::string geometry_signature(const svgscene::Node& node);

class MirrorChecksum {
 public:
  // A new write-back replaces whatever was waiting; empty `attrs` means
  // geometry signatures.
  void expect(std::map<std::string, std::string> signatures, std::vector<std::string> attrs);
  bool pending() const { return pending_; }
  // Compares the page's text with what was expected; the log lines in order
  // (none when nothing was expected). Clears the bookkeeping.
  std::vector<std::string> verify(std::string_view pageSVG);

 private:
  std::map<std::string, std::string> expected_;
  std::vector<std::string> attrs_;
  bool pending_ = false;
};

}  // namespace skiabridge
