#pragma once

// The Round Corners dialog on screen: "Radius:" with a field in the user's
// locale showing up to two fraction digits and "pt". A typed radius takes
// effect when the field commits (Return, focus loss, OK); text that does not
// read as a number leaves the radius as it was.

#include <QWidget>

#include <functional>

#include "Brenlow/models/dialogs/WexoRoundCornersDialog.h"

class QLineEdit;

namespace brenlow {

class WexoRoundCornersDialogWidget : public QWidget {
 public:
  WexoRoundCornersDialogWidget(std::function<void()> onCancel, std::function<void(double)> onOK,
                               utilities::CRPrefUIObj& pref, QWidget* parent = nullptr);
  WexoRoundCornersDialog& model() { return model_; }
  QLineEdit* radiusField() const { return field_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void commit_field();
  void show_radius();

  WexoRoundCornersDialog model_;
  QLineEdit* field_ = nullptr;
  bool appeared_ = false;
};

}  // namespace brenlow
