#pragma once

// The sheet in which the user reviews a plug-in's open-source licence
// before its first download: name, licence badge, plain-language summary,
// links to the source and the full text, and Cancel / I Agree.

#include <QDialog>

#include "Brenlow/models/ofx/WexoOFXCatalogEntry.h"

class QPushButton;

namespace brenlow {

class WexoOFXLicenceSheet : public QDialog {
 public:
  WexoOFXLicenceSheet(const WexoOFXCatalogEntry& entry, QWidget* parent);
  const WexoOFXCatalogEntry& entry() const { return entry_; }
  QPushButton* agree_button() const { return agree_; }
  QPushButton* cancel_button() const { return cancel_; }

 private:
  WexoOFXCatalogEntry entry_;
  QPushButton* agree_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

// Opens an absolute http(s) address in the user's browser; anything else is
// ignored.
void open_web_address(const std::string& address);

}  // namespace brenlow
