#pragma once

// Settings ▸ AI: the widgets over WexoAIPaneModel. They hold no state of
// their own beyond what the fields show; every edit goes to the model.

#include <QWidget>

#include <cstdint>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace brenlow {

namespace ai {
class WexoAIPaneModel;
}

class WexoAIPane : public QWidget {
 public:
  explicit WexoAIPane(QWidget* parent = nullptr);
  ~WexoAIPane() override;

  ai::WexoAIPaneModel& model() { return *model_; }

 private:
  void refresh();

  std::unique_ptr<ai::WexoAIPaneModel> model_;
  std::uint64_t observer_ = 0;
  QButtonGroup* engines_ = nullptr;
  QLabel* keyLabel_ = nullptr;
  QLineEdit* key_ = nullptr;
  QPushButton* test_ = nullptr;
  QLabel* mark_ = nullptr;
  QLabel* keyNote_ = nullptr;
  QWidget* modelRow_ = nullptr;
  QComboBox* models_ = nullptr;
  QToolButton* refresh_ = nullptr;
  QLabel* modelNote_ = nullptr;
  QCheckBox* useSystem_ = nullptr;
  QLabel* useSystemNote_ = nullptr;
  QPlainTextEdit* prompt_ = nullptr;
  QLabel* count_ = nullptr;
  QPushButton* loadDefault_ = nullptr;
  QPushButton* clear_ = nullptr;
  std::string keyring_message_;
};

}  // namespace brenlow
