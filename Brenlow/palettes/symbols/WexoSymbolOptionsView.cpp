/*
 * Lays out the name field, usage line and buttons, and reports through onCancel and onOK, which
 * the owner sets after construction. Every edit rechecks the trimmed name to switch the OK button,
 * and both that button and Return in the field end in submit.
 */
#include "Brenlow/palettes/symbols/WexoSymbolOptionsView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "packages/utilities/foundation/extensions.h"

namespace brenlow {

WexoSymbolOptionsView::WexoSymbolOptionsView(WexoSymbolDef symbol, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)) {
  setObjectName("WexoSymbolOptionsView");
  setMinimumWidth(300);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(12);
  auto* name_row = new QHBoxLayout;
  name_row->setSpacing(8);
  auto* label = new QLabel(tr("Name:"), this);
  label->setFixedWidth(50);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  name_row->addWidget(label);
  // Reads the member, since the constructor's argument has been moved from by now.
  name_ = new QLineEdit(QString::fromStdString(symbol_.name), this);
  name_->setObjectName("WexoSymbolOptionsName");
  name_->setFixedWidth(200);
  name_row->addWidget(name_);
  name_row->addStretch(1);
  column->addLayout(name_row);
  auto* usage = new QLabel(QString::fromStdString(usageText(symbol_.uses)), this);
  usage->setObjectName("WexoSymbolOptionsUsage");
  QFont font = usage->font();
  font.setPointSizeF(10);
  usage->setFont(font);
  usage->setForegroundRole(QPalette::PlaceholderText);
  // 58 is the label's fixed 50 plus the row spacing of 8, which lines the usage text up under the
  // name field; change them together.
  usage->setContentsMargins(58, 0, 0, 0);
  column->addWidget(usage);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = new QPushButton(tr("Cancel"), this);
  ok_ = new QPushButton(tr("OK"), this);
  ok_->setDefault(true);
  buttons->addWidget(cancel);
  buttons->addWidget(ok_);
  column->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, this, [this] {
    if (onCancel) onCancel();
  });
  connect(ok_, &QPushButton::clicked, this, [this] { submit(); });
  connect(name_, &QLineEdit::returnPressed, this, [this] { submit(); });
  connect(name_, &QLineEdit::textChanged, this, [this] { ok_->setEnabled(!trimmedName().empty()); });
  // The field was filled before textChanged was connected, so the first state has to be set by
  // hand.
  ok_->setEnabled(!trimmedName().empty());
}

std::string WexoSymbolOptionsView::usageText(std::int64_t uses) {
  // Just 1 takes the singular; zero reads "0 instances in this document".
  if (uses == 1) return utilities::localized("1 instance in this document");
  return std::to_string(uses) + utilities::localized(" instances in this document");
}

std::string WexoSymbolOptionsView::trimmedName() const {
  const std::string text = name_->text().toStdString();
  const char* blanks = " \t\n\r";
  const std::size_t first = text.find_first_not_of(blanks);
  // Covers both an empty and an all-blank text, so the search for the last non-blank below always
  // finds one.
  if (first == std::string::npos) return {};
  // For two blanks, "Star" and one blank, first is 2 and the last non-blank is 5, so 5 - 2 + 1 = 4
  // characters are kept. Blanks inside the name stay.
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

void WexoSymbolOptionsView::submit() {
  const std::string name = trimmedName();
  // Return in the field gets here even while the OK button is disabled, so the blank test is
  // needed again.
  if (name.empty() || !onOK) return;
  onOK(name);
}

}  // namespace brenlow
