#pragma once

// The vector Layers palette's two dialogs: Layer Options (a layer's name,
// selection colour, Show and Lock, handed back on OK; an empty name or one
// another layer has is refused in place) and Palette Options (the row
// size, which takes effect at once). Both run application-modal. Main
// thread only.

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/palettes/WexoLayer.h"
#include "Brenlow/models/palettes/WexoLayerColorOption.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class UserDefaults;
}

namespace brenlow {

class WexoLayerOptionsView : public QWidget {
 public:
  using OK = std::function<void(const WexoLayerOptionsResult&)>;
  // `layers` are the document's, against which a new name is checked.
  WexoLayerOptionsView(const WexoLayer& layer, std::vector<WexoLayer> layers, std::function<void()> onCancel, OK onOK,
                       QWidget* parent = nullptr);

  QLineEdit* nameField() const { return name_; }
  QComboBox* colorMenu() const { return colour_; }
  QCheckBox* showBox() const { return show_; }
  QCheckBox* lockBox() const { return lock_; }
  QCheckBox* previewBox() const { return preview_; }
  QCheckBox* printBox() const { return print_; }
  QCheckBox* dimBox() const { return dim_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }
  QLabel* refusal() const { return refusal_; }
  const std::string& colorHex() const { return colour_hex_; }

 private:
  void check_name();
  void show_colour();

  WexoLayer layer_;
  std::vector<WexoLayer> layers_;
  std::string colour_hex_;
  QLineEdit* name_ = nullptr;
  QComboBox* colour_ = nullptr;
  QCheckBox* show_ = nullptr;
  QCheckBox* preview_ = nullptr;
  QCheckBox* lock_ = nullptr;
  QCheckBox* print_ = nullptr;
  QCheckBox* dim_ = nullptr;
  QLabel* refusal_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* ok_ = nullptr;
};

class WexoLayersPaletteOptionsView : public QWidget {
 public:
  WexoLayersPaletteOptionsView(platform::UserDefaults& defaults, std::function<void()> onClose,
                               QWidget* parent = nullptr);
};

// The square swatch of a layer colour in its menu.
QImage layerSwatchImage(const std::string& hex, int size, qreal ratio = 1);

// Shows Layer Options and returns the values after OK, none after Cancel.
std::optional<WexoLayerOptionsResult> runLayerOptionsDialog(const WexoLayer& layer,
                                                            const std::vector<WexoLayer>& layers);
// Shows Palette Options; the row size it sets is stored at once.
void runLayersPaletteOptions(platform::UserDefaults& defaults);

}  // namespace brenlow
