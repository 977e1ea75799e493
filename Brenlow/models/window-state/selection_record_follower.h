#pragma once

// Follows a window's selection record for a palette face: the model
// announces before it changes, so the record is read a turn later, once for
// a burst of announcements, and never after the follower is gone.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "Brenlow/models/selection/SVGSelectedPanel.h"

namespace brenlow {

class SVGInfoPanelVM;

class SelectionRecordFollower {
 public:
  using Read = std::function<void(const std::optional<SVGSelectedPanel>&)>;

  // Reads the record now, then after each announcement; without a model it reads nothing.
  SelectionRecordFollower(std::shared_ptr<SVGInfoPanelVM> vm, Read read);
  ~SelectionRecordFollower();
  SelectionRecordFollower(const SelectionRecordFollower&) = delete;
  SelectionRecordFollower& operator=(const SelectionRecordFollower&) = delete;

 private:
  void read_soon();

  std::shared_ptr<SVGInfoPanelVM> vm_;
  Read read_;
  std::uint64_t subscription_ = 0;
  bool pending_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
