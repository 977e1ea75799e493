#pragma once

// Settings ▸ Debug: the widgets over WexoDebugPaneModel — the diagnostics
// switch, Send Logs Now with its spinner and status, and Reveal Log File.

#include <QWidget>

#include <cstdint>
#include <memory>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace brenlow {

class WexoDebugPaneModel;

class DebugPane : public QWidget {
 public:
  explicit DebugPane(QWidget* parent = nullptr);
  ~DebugPane() override;

  WexoDebugPaneModel& model() { return *model_; }

 private:
  void refresh();

  std::unique_ptr<WexoDebugPaneModel> model_;
  std::uint64_t observer_ = 0;
  QCheckBox* send_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* why_ = nullptr;
  QProgressBar* spinner_ = nullptr;
  QPushButton* sendNow_ = nullptr;
};

}  // namespace brenlow
