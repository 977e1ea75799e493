#pragma once

// The Language section over WexoLanguageSection, shown at the end of General
// and in Interface. Languages without interface texts are listed disabled,
// with the reason as their tool tip.

#include <QGroupBox>

#include <memory>

class QComboBox;

namespace brenlow {

class WexoLanguageSection;

class WexoLanguageSectionBox : public QGroupBox {
 public:
  explicit WexoLanguageSectionBox(QWidget* parent = nullptr);
  ~WexoLanguageSectionBox() override;

  WexoLanguageSection& model() { return *model_; }

 private:
  void refresh();

  std::unique_ptr<WexoLanguageSection> model_;
  QComboBox* picker_ = nullptr;
};

}  // namespace brenlow
