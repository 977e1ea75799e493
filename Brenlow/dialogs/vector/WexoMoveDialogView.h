#pragma once

// The Move dialog on screen: Horizontal and Vertical, Distance and Angle in
// a "Position" box (lengths in the user's unit), the fixed Objects and
// Patterns options, and Preview, Copy, Cancel and OK. A commit of one pair
// refreshes the other pair's fields.

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "Brenlow/models/dialogs/WexoMoveDialog.h"

class QCheckBox;

namespace brenlow {

class WexoUnitTextField;

class WexoMoveDialogView : public QWidget {
 public:
  // `unit` is the user's unit abbreviation.
  WexoMoveDialogView(std::shared_ptr<WexoMoveDialog> dialog, const std::string& unit, QWidget* parent = nullptr);
  WexoMoveDialog& dialog() { return *dialog_; }
  // By label: "Horizontal:", "Vertical:", "Distance:", "Angle:".
  WexoUnitTextField* field(const std::string& label) const;
  QCheckBox* previewBox() const { return preview_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void refresh_fields();

  std::shared_ptr<WexoMoveDialog> dialog_;
  std::vector<std::pair<std::string, WexoUnitTextField*>> fields_;
  QCheckBox* preview_ = nullptr;
  bool appeared_ = false;
};

}  // namespace brenlow
