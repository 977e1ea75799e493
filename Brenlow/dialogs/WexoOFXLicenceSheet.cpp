/*
 * Builds the licence consent dialog in one constructor, from a catalogue entry to a result of
 * accept or reject. The sheet installs nothing itself: its caller learns the decision from the
 * dialog result and can read back which entry it was about. The two link buttons go through
 * open_web_address, which repeats the address check at the moment of the click.
 */
#include "Brenlow/dialogs/WexoOFXLicenceSheet.h"

#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "Brenlow/models/ofx/WexoOFXLicences.h"

namespace brenlow {

// The check comes before the desktop call because openUrl would also hand other schemes, such as
// file paths, to whatever program handles them. StrictMode takes the text as written, without Qt's
// tolerant repair of malformed addresses.
void open_web_address(const std::string& address) {
  if (!WexoOFXCatalog::is_web_address(address)) return;
  QDesktopServices::openUrl(QUrl(QString::fromStdString(address), QUrl::StrictMode));
}

// The entry is copied into entry_, so the sheet may outlive the object it was built from.
WexoOFXLicenceSheet::WexoOFXLicenceSheet(const WexoOFXCatalogEntry& entry, QWidget* parent)
    : QDialog(parent), entry_(entry) {
  // Window modality blocks the parent window while leaving unrelated windows usable.
  setWindowModality(Qt::WindowModal);
  setWindowTitle(QString::fromStdString(entry.name));
  setFixedWidth(440);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* body = new QVBoxLayout;
  body->setContentsMargins(20, 20, 20, 20);
  body->setSpacing(10);
  auto* name = new QLabel(QString::fromStdString(entry.name));
  QFont bold = name->font();
  bold.setPointSize(14);
  bold.setWeight(QFont::DemiBold);
  name->setFont(bold);
  body->addWidget(name);
  auto* badge = new QLabel(QString::fromStdString(entry.licence));
  badge->setStyleSheet("QLabel { background: rgba(128,128,128,0.16); border-radius: 8px; padding: 2px 6px; }");
  // Maximum width keeps the grey badge as narrow as its text; otherwise the column would stretch
  // it across the sheet.
  badge->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  body->addWidget(badge);
  auto* summary = new QLabel(QString::fromStdString(WexoOFXLicences::licenceSummary(entry.licence)));
  summary->setWordWrap(true);
  body->addWidget(summary);
  auto* where = new QLabel(
      "Korvi downloads this plug-in from the project's own release page, checks it against the checksum in the "
      "catalogue and installs it in your OpenFX plug-ins folder. It is third-party code and it runs inside Korvi.");
  where->setWordWrap(true);
  where->setEnabled(false);
  body->addWidget(where);
  auto* links = new QHBoxLayout;
  links->setSpacing(12);
  // An address that fails the check gets no button. The click handler copies the address, since
  // the reference it came in by need not outlive the constructor.
  auto add_link = [&](const char* title, const std::string& address) {
    if (!WexoOFXCatalog::is_web_address(address)) return;
    auto* link = new QPushButton(title);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setToolTip(QString::fromStdString(address));
    connect(link, &QPushButton::clicked, link, [address] { open_web_address(address); });
    links->addWidget(link);
  };
  add_link("Source Code", entry.sourceURL);
  add_link("Full Licence", entry.licenceURL);
  links->addStretch(1);
  body->addLayout(links);
  column->addLayout(body);
  auto* divider = new QFrame;
  divider->setFrameShape(QFrame::HLine);
  column->addWidget(divider);
  auto* footer = new QHBoxLayout;
  footer->setContentsMargins(20, 14, 20, 14);
  footer->addStretch(1);
  cancel_ = new QPushButton("Cancel");
  agree_ = new QPushButton("I Agree");
  // The default button answers the Return key, so pressing Return accepts the licence.
  agree_->setDefault(true);
  footer->addWidget(cancel_);
  footer->addWidget(agree_);
  column->addLayout(footer);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(agree_, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace brenlow
