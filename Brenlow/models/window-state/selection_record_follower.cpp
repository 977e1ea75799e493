/*
 * Reads the panel record at construction and then through the main queue after an announcement,
 * with `pending_` folding several announcements into one queued read.
 */
#include "Brenlow/models/window-state/selection_record_follower.h"

#include <utility>

#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "platform/main_queue.h"

namespace brenlow {

SelectionRecordFollower::SelectionRecordFollower(std::shared_ptr<SVGInfoPanelVM> vm, Read read)
    : vm_(std::move(vm)), read_(std::move(read)) {
  if (!vm_) return;
  std::weak_ptr<bool> alive = alive_;
  subscription_ = vm_->add_observer([this, alive] {
    if (alive.lock()) read_soon();
  });
  read_(vm_->svg_panel());
}

SelectionRecordFollower::~SelectionRecordFollower() {
  *alive_ = false;
  if (vm_) vm_->remove_observer(subscription_);
}

void SelectionRecordFollower::read_soon() {
  if (pending_) return;
  pending_ = true;
  std::weak_ptr<bool> alive = alive_;
  platform::main_queue_post([this, alive] {
    if (!alive.lock()) return;
    // Cleared before the read, so an announcement made while `read_` runs queues another turn
    // instead of being dropped.
    pending_ = false;
    read_(vm_->svg_panel());
  });
}

}  // namespace brenlow
