#pragma once

// The Equalize dialog's one question, asked when a selection covers part of
// the image: equalize the selected area only, or the entire image with the
// tones measured in the area. The choice lives as long as the dialog; it
// hands it to its opener's closures and never touches a document. Main
// thread only.

#include <functional>

#include "Brenlow/models/adjustments/adjustment_records.h"

namespace brenlow {

class WexoEqualizeDialog {
 public:
  struct Closures {
    std::function<void(const WexoEqualizeValues&)> onApply;
    std::function<void()> onCancel;
  };

  WexoEqualizeDialog(WexoEqualizeConfiguration configuration, Closures closures)
      : configuration_(std::move(configuration)),
        closures_(std::move(closures)),
        applyWholeImage_(configuration_.applyWholeImage) {}

  const WexoEqualizeConfiguration& configuration() const { return configuration_; }
  // On: "Entire Image Based on Area"; off: "Selected Area Only".
  bool applyWholeImage() const { return applyWholeImage_; }
  void setApplyWholeImage(bool on) { applyWholeImage_ = on; }

  void ok() const {
    if (closures_.onApply) closures_.onApply({applyWholeImage_});
  }
  void cancel() const {
    if (closures_.onCancel) closures_.onCancel();
  }

 private:
  WexoEqualizeConfiguration configuration_;
  Closures closures_;
  bool applyWholeImage_;
};

}  // namespace brenlow
