#pragma once

// Settings ▸ Quick Save: the widgets over WexoQuickSavePaneModel. While the
// chord recorder listens, an application-wide event filter hands it every
// key press; the filter goes when recording stops or the pane goes away.

#include <QWidget>

#include <cstdint>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;

namespace brenlow {

class WexoQuickSavePaneModel;

class WexoQuickSavePane : public QWidget {
 public:
  explicit WexoQuickSavePane(QWidget* parent = nullptr);
  ~WexoQuickSavePane() override;

  WexoQuickSavePaneModel& model() { return *model_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void refresh();
  void chooseFolder();

  std::unique_ptr<WexoQuickSavePaneModel> model_;
  std::uint64_t observer_ = 0;
  bool monitoring_ = false;
  QButtonGroup* formats_ = nullptr;
  QWidget* qualityRow_ = nullptr;
  QSlider* quality_ = nullptr;
  QLabel* qualityText_ = nullptr;
  QCheckBox* ask_ = nullptr;
  QWidget* folderRow_ = nullptr;
  QLabel* folderText_ = nullptr;
  QPushButton* useDefault_ = nullptr;
  QLabel* chord_ = nullptr;
  QPushButton* record_ = nullptr;
};

}  // namespace brenlow
