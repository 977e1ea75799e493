#pragma once

// The line in which a dialog shows its validation sentence: caption size,
// red at 90 %; no sentence takes no room.

#include <QLabel>

#include <optional>
#include <string>

namespace brenlow {

class WexoAdjustValidationText : public QLabel {
 public:
  explicit WexoAdjustValidationText(QWidget* parent = nullptr);
  void setMessage(const std::optional<std::string>& message);
};

}  // namespace brenlow
