#pragma once

// The Usage Data section over WexoUsageDataSection, the last block of
// General: the sharing switch, Remove… with its spinner, and a failed
// erasure's sentence in red.

#include <QGroupBox>

#include <cstdint>
#include <memory>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace brenlow {

class WexoUsageDataSection;

class WexoUsageDataBox : public QGroupBox {
 public:
  explicit WexoUsageDataBox(QWidget* parent = nullptr);
  ~WexoUsageDataBox() override;

  WexoUsageDataSection& model() { return *model_; }

 private:
  void refresh();

  std::unique_ptr<WexoUsageDataSection> model_;
  std::uint64_t observer_ = 0;
  QCheckBox* share_ = nullptr;
  QProgressBar* spinner_ = nullptr;
  QPushButton* remove_ = nullptr;
  QLabel* failure_ = nullptr;
};

}  // namespace brenlow
