#pragma once

// Settings ▸ General: the widgets over WexoGeneralPaneModel, then the
// Language and Usage Data sections. The rows hold no state of their own;
// each redraw reads the model.

#include <QWidget>

#include <cstdint>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace brenlow {

class WexoGeneralPaneModel;

class GeneralPane : public QWidget {
 public:
  explicit GeneralPane(QWidget* parent = nullptr);
  ~GeneralPane() override;

  WexoGeneralPaneModel& model() { return *model_; }

 private:
  void refresh();
  void chooseLUT();

  std::unique_ptr<WexoGeneralPaneModel> model_;
  std::uint64_t observer_ = 0;
  QCheckBox* realtime_ = nullptr;
  QCheckBox* edr_ = nullptr;
  QLabel* edrLine_ = nullptr;
  QComboBox* proof_ = nullptr;
  QLabel* lutName_ = nullptr;
  QWidget* lutRow_ = nullptr;
  QPushButton* clearLUT_ = nullptr;
  QCheckBox* bake_ = nullptr;
  QCheckBox* opaque_ = nullptr;
  QCheckBox* intro_ = nullptr;
};

}  // namespace brenlow
