#pragma once

// The one dialog of the nine AI commands: the kind's explanation, the
// image server's connection and GPU state, the kind's options, the results
// to pick from, the done page of Remove Object, the run's progress lines
// and the buttons. It holds nothing of its own: options write into the
// dialog model, and every change of the model or the client redraws it.

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/models/nuvra/WexoAIFilterVM.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QHBoxLayout;
class QProgressBar;
class QCheckBox;

namespace brenlow {

class WexoAdjustDialogFooterWidget;

namespace nuvra {
class WexoNuvraClient;
}

class WexoAIFilterDialog : public QWidget {
 public:
  WexoAIFilterDialog(std::shared_ptr<nuvra::WexoAIFilterVM> vm, nuvra::WexoNuvraClient& client,
                     QWidget* parent = nullptr);
  ~WexoAIFilterDialog() override;

  WexoAdjustDialogFooterWidget* footer() const { return footer_; }

  // The texts of the connection card, by the client's state.
  static std::string connectionLine(const nuvra::WexoNuvraClient& client);
  static std::string gpuLine(const nuvra::WexoNuvraClient& client);

 private:
  void build();
  QWidget* card(QWidget* content);
  QWidget* optionsCard();
  QWidget* isolateCards();
  void refresh();
  void refreshChoices();
  void scheduleRefresh();

  std::shared_ptr<nuvra::WexoAIFilterVM> vm_;
  nuvra::WexoNuvraClient& client_;
  std::uint64_t vmObserver_ = 0;
  std::uint64_t clientObserver_ = 0;
  bool refreshQueued_ = false;

  QLabel* dot_ = nullptr;
  QLabel* connection_ = nullptr;
  QLabel* gpu_ = nullptr;
  QPushButton* connect_ = nullptr;
  QWidget* setup_ = nullptr;
  QWidget* choosing_ = nullptr;
  QLabel* choosingHeading_ = nullptr;
  QHBoxLayout* tiles_ = nullptr;
  QCheckBox* everyVariant_ = nullptr;
  std::vector<std::string> shownChoices_;
  std::string shownChosen_;
  QWidget* done_ = nullptr;
  QLabel* doneText_ = nullptr;
  QPushButton* refine_ = nullptr;
  QWidget* activity_ = nullptr;
  QProgressBar* spinner_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* waiting_ = nullptr;
  QLabel* failure_ = nullptr;
  WexoAdjustDialogFooterWidget* footer_ = nullptr;
  std::vector<QWidget*> promptBound_;  // disabled while Select Subject uses the box
  QWidget* isolateDescribe_ = nullptr;
  QWidget* isolateCombine_ = nullptr;
  QWidget* isolateRadius_ = nullptr;
  std::vector<std::function<void()>> radioRefreshers_;
};

}  // namespace brenlow
