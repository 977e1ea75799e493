/*
 * Holds the profile bytes and name from both sides of a change, so each direction writes a full
 * pair whatever the document holds at the time.
 */
#pragma once

// Undo of a change to the document's embedded colour profile.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "raster-engine/history/raster_change.h"

namespace photodoc {

class IccProfileChange : public RasterChange {
 public:
  // Taken by value, so a caller can move in buffers it no longer needs. Parameters and members
  // share names: inside the parentheses of each initialiser the name means the parameter.
  IccProfileChange(std::vector<std::uint8_t> old_bytes, std::string old_name, std::vector<std::uint8_t> new_bytes,
                   std::string new_name)
      : old_bytes(std::move(old_bytes)),
        old_name(std::move(old_name)),
        new_bytes(std::move(new_bytes)),
        new_name(std::move(new_name)) {}

  // A record holding copies of the four values.
  static std::unique_ptr<IccProfileChange> make(const std::vector<std::uint8_t>& old_bytes,
                                                const std::string& old_name,
                                                const std::vector<std::uint8_t>& new_bytes,
                                                const std::string& new_name) {
    // Passing const references into by-value parameters makes the copies; the constructor then
    // moves those.
    return std::make_unique<IccProfileChange>(old_bytes, old_name, new_bytes, new_name);
  }

  void apply(DivuzDocument& document) override;
  void unapply(DivuzDocument& document) override;
  std::uint64_t payload_bytes() const override;
  void dirty_rects(DirtyList& out) const override { out.push_back({0, IRect{}}); }
  const char* kind() const override { return "IccProfile"; }
  bool changes_pixels() const override { return false; }

  std::vector<std::uint8_t> old_bytes;  // empty: untagged
  std::string old_name;
  // Empty follows the same convention as `old_bytes`: applying it leaves the document untagged.
  std::vector<std::uint8_t> new_bytes;
  std::string new_name;
};

}  // namespace photodoc
