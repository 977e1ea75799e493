#pragma once

// The colour-profile chooser: pick a profile, then Convert (Return) or
// Cancel (Escape). A thin face over ProfileChooser.

#include <QDialog>

#include "quick-action/request/profile_chooser.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace quickaction {

class KorviQuickActionProfileViewController final : public QDialog {
 public:
  KorviQuickActionProfileViewController(ProfileChooser& chooser, const QuickActionRequest& request,
                                        RequestContext& context, QuickActionUI& ui);

  void convert();
  void cancel();

 protected:
  void reject() override;

 private:
  void refresh();

  ProfileChooser& chooser_;
  const QuickActionRequest& request_;
  RequestContext& context_;
  QuickActionUI& ui_;
  QComboBox* popup_ = nullptr;
  QPushButton* convert_button_ = nullptr;
  QPushButton* cancel_button_ = nullptr;
  QProgressBar* spinner_ = nullptr;
  QLabel* summary_ = nullptr;
};

}  // namespace quickaction
