/*
 * Reduces chosen attributes of a node to one comparable string, and checks the strings expected
 * after a write-back against a page's SVG text. expect() stores the signatures by nid along with
 * the attribute list; verify() parses the page, builds each signature from that same list, reports
 * the differences and forgets the expectation.
 */
#include "SkiaBridge/mirror_checksum.h"

#include <algorithm>
#include <cctype>

#include "SkiaBridge/canvas_scene_services.h"
#include "platform/numbers.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/svg_reader.h"

namespace skiabridge {

namespace {

const std::vector<std::string>& geometry_attributes() {
  static const std::vector<std::string> names = {"x",  "y",  "width", "height", "cx", "cy",     "r",         "rx",
                                                 "ry", "x1", "y1",    "x2",     "y2", "points", "d", "transform"};
  return names;
}

std::string normalised(const std::string& value) {
  double number = 0;
  // "10" and "10.0" both become "10.000", so differences in number formatting do not count. A list
  // such as "10,20" is not one number and is compared as text.
  if (platform::parse_double(value, &number)) return platform::format_fixed(number, 3);
  std::string lower = value;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

}  // namespace

std::string attribute_signature(const svgscene::Node& node, const std::vector<std::string>& names) {
  std::string signature;
  for (const std::string& name : names) {
    const std::string value = node.attr(name);
    // An absent attribute and an empty one therefore give the same signature.
    if (value.empty()) continue;
    signature += name + "=" + normalised(value) + "|";
  }
  return signature;
}

std::string geometry_signature(const svgscene::Node& node) { return attribute_signature(node, geometry_attributes()); }

// The signatures must have been built from the same `attrs` in the same order, or equal nodes will
// compare as different.
void MirrorChecksum::expect(std::map<std::string, std::string> signatures, std::vector<std::string> attrs) {
  expected_ = std::move(signatures);
  attrs_ = std::move(attrs);
  pending_ = !expected_.empty();
}

std::vector<std::string> MirrorChecksum::verify(std::string_view pageSVG) {
  // Cleared before the early return, so pending() is false after any call.
  pending_ = false;
  std::vector<std::string> lines;
  if (expected_.empty()) return lines;
  const svgscene::Document page = svgscene::parse_svg(pageSVG);
  int ok = 0, diverged = 0;
  for (const auto& [nid, want] : expected_) {
    const svgscene::Node* node = find_by_nid(page.root, nid);
    // A node the page lacks counts as diverged in the summary.
    if (!node) {
      lines.push_back("[SkiaProto][CHECKSUM] *** nid=" + nid + " MISSING in JS mirror ***");
      ++diverged;
      continue;
    }
    const std::string got = attrs_.empty() ? geometry_signature(*node) : attribute_signature(*node, attrs_);
    if (got == want) {
      ++ok;
    } else {
      lines.push_back("[SkiaProto][CHECKSUM] *** DIVERGENCE nid=" + nid + " ***\n  native: " + want + "\n  js    : " + got);
      ++diverged;
    }
  }
  if (diverged > 0) {
    lines.push_back("[SkiaProto][CHECKSUM] " + std::to_string(diverged) + " node(s) DIVERGED / " + std::to_string(ok) +
                    " ok — resynced from JS (source of truth)");
  } else {
    lines.push_back("[SkiaProto][CHECKSUM] OK — " + std::to_string(ok) + " node(s) value-identical native vs JS" +
                    (attrs_.empty() ? " (geom)" : " (attr)"));
  }
  // A second verify() without a new expect() returns no lines.
  expected_.clear();
  attrs_.clear();
  return lines;
}

}  // namespace skiabridge
