#include "Brenlow/settings/WexoLanguageSectionBox.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "Brenlow/models/settings-panes/WexoLanguageSection.h"
#include "Brenlow/settings/settings_form.h"
#include "Brenlow/settings/settings_roads.h"

namespace brenlow {

WexoLanguageSectionBox::WexoLanguageSectionBox(QWidget* parent)
    : QGroupBox("Language", parent),
      model_(std::make_unique<WexoLanguageSection>(presentSettingsConfirmation, [] { WexoSettingsRoads::run(WexoSettingsRoads::shared().relaunch); })) {
  auto* layout = new QVBoxLayout(this);
  picker_ = settings_combo();
  picker_->setAccessibleName("Language");
  for (const WexoLanguageSection::Option& o : WexoLanguageSection::options()) {
    picker_->addItem(QString::fromStdString(o.title), static_cast<int>(o.language));
    if (!o.enabled) {
      auto* items = static_cast<QStandardItemModel*>(picker_->model());
      QStandardItem* item = items->item(picker_->count() - 1);
      item->setEnabled(false);
      item->setToolTip(QString::fromStdString(o.reason));
    }
  }
  settings_labelled_row(layout, "Language", "Menus, palettes and dialogs.", picker_,
                        "System follows the desktop's own language list. A choice here is Korvi's own, and it takes "
                        "effect the next time Korvi is opened. Only English has interface texts in this build.");
  connect(picker_, &QComboBox::activated, this, [this](int index) {
    model_->selectLanguage(static_cast<utilities::WexoAppLanguage>(picker_->itemData(index).toInt()));
    refresh();
  });
  refresh();
}

WexoLanguageSectionBox::~WexoLanguageSectionBox() = default;

void WexoLanguageSectionBox::refresh() {
  const QSignalBlocker quiet(picker_);
  picker_->setCurrentIndex(picker_->findData(static_cast<int>(model_->language())));
}

}  // namespace brenlow
