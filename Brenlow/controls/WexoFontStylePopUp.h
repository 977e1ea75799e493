#pragma once

// The style field beside the family picker: a pop-up list of the faces of
// the current family by style name, with an empty first entry while the
// selected texts use different styles. Choosing a face writes its
// PostScript name (the empty text for the empty entry) to `selection`. The
// list is rebuilt only when its entries change; a new selection only moves
// the shown entry.

#include <QComboBox>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/controls/WexoBinding.h"
#include "Brenlow/models/controls/WexoControlSize.h"
#include "Brenlow/models/text/WexoFontStyleCatalog.h"

namespace brenlow {

class WexoFontStylePopUp : public QComboBox {
 public:
  struct Config {
    std::vector<WexoFontStyleCatalog::Member> members;
    bool mixed = false;
    WexoBinding<std::string> selection;
    WexoControlSize controlSize = WexoControlSize::small;
    double titleFontSize = 11;
    // Set: borderless, and this tall.
    std::optional<double> fixedHeight;
  };

  explicit WexoFontStylePopUp(Config config, QWidget* parent = nullptr);
  void reconfigure(Config config);
  // How many times the list was built.
  int builds() const { return builds_; }

  QSize sizeHint() const override;

 private:
  Config config_;
  std::vector<std::string> built_;
  int builds_ = 0;
};

// The plate the text controls sit on: a rounded control-coloured plate
// with a hairline outline behind its one child, half transparent while
// disabled; the plate is `width` × `height`, centred in a row `row` high.
class WexoTextPopUpChrome : public QWidget {
 public:
  WexoTextPopUpChrome(QWidget* content, double width, double height, double row, QWidget* parent = nullptr);
  QWidget* content() const { return content_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QRectF plate() const;

  QWidget* content_;
  double width_, height_, row_;
};

}  // namespace brenlow
