#pragma once

// What an object-effect dialog keeps of its opener: the closure Cancel
// calls and the one OK hands the values of `Signature` to. Main thread only.

#include <functional>
#include <utility>

namespace brenlow {

template <class Signature>
class WexoEffectDialogClosures {
 public:
  using OK = std::function<Signature>;

  void cancel() const {
    if (on_cancel_) on_cancel_();
  }

 protected:
  WexoEffectDialogClosures(std::function<void()> onCancel, OK onOK)
      : on_cancel_(std::move(onCancel)), on_ok_(std::move(onOK)) {}

  std::function<void()> on_cancel_;
  OK on_ok_;
};

}  // namespace brenlow
