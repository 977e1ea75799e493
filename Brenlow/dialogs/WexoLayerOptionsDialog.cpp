/*
 * Builds the forms of the two Layers palette dialogs and runs each through
 * WexoFloatingDialog::runModal. The layer form works on its own copies of the layer and the layer
 * list, checks the name as it is typed, and hands its values to a callback only when OK accepts
 * them. The palette form has no such result: each choice of a radio button is written to the
 * defaults right away. The colour menu is kept in step with colour_hex_ by show_colour(), which
 * adds a row for a colour that isn't among the standard options.
 */
#include "Brenlow/dialogs/WexoLayerOptionsDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/models/controls/paint_hex.h"
#include "Brenlow/models/palettes/WexoLayersRowSize.h"

namespace brenlow {

namespace {

// The fixed width and right alignment make the fields of different rows start at the same x.
QLabel* options_column_label(const char* text, QWidget* parent) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setFixedWidth(100);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

// The stretch at the end takes up the spare width, so the boxes stay together at the left.
QHBoxLayout* options_checkbox_row(std::initializer_list<QCheckBox*> boxes) {
  auto* row = new QHBoxLayout;
  row->setSpacing(24);
  for (QCheckBox* box : boxes) row->addWidget(box);
  row->addStretch(1);
  return row;
}

}  // namespace

// The image holds size times ratio pixels a side, but is drawn in logical units: size 13 at ratio
// 2 gives 26 by 26 pixels, while the painter still works from 0 to 13.
QImage layerSwatchImage(const std::string& hex, int size, qreal ratio) {
  QImage image(static_cast<int>(size * ratio), static_cast<int>(size * ratio), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const WexoRgb rgb = rgbFromHex(hex);
  p.setBrush(QColor::fromRgbF(static_cast<float>(rgb.r), static_cast<float>(rgb.g), static_cast<float>(rgb.b)));
  p.setPen(QPen(QColor(0, 0, 0, 56), 0.5));
  // At size 13 the outline runs from 0.5 to 12.5, so the half-unit pen stays inside the image.
  p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), 3, 3);
  return image;
}

// The list is copied, so names are checked against the layers as they were when the form was
// built. The colour starts as the layer's own value, whether or not the menu lists it.
WexoLayerOptionsView::WexoLayerOptionsView(const WexoLayer& layer, std::vector<WexoLayer> layers,
                                           std::function<void()> onCancel, OK onOK, QWidget* parent)
    : QWidget(parent), layer_(layer), layers_(std::move(layers)), colour_hex_(layer.color) {
  setObjectName(QStringLiteral("wexo.layers.options"));
  setFixedWidth(420);
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(20, 20, 20, 20);
  stack->setSpacing(14);

  auto* name_row = new QHBoxLayout;
  name_row->addWidget(options_column_label("Name:", this));
  name_ = new QLineEdit(QString::fromStdString(layer.name), this);
  name_->setFixedWidth(240);
  name_row->addWidget(name_);
  name_row->addStretch(1);
  stack->addLayout(name_row);
  refusal_ = new QLabel(this);
  refusal_->setStyleSheet(QStringLiteral("color: #c62828;"));
  // Indents the message past the label column, which is 100 wide, to bring it under the name
  // field.
  refusal_->setContentsMargins(106, 0, 0, 0);
  refusal_->hide();
  stack->addWidget(refusal_);

  auto* colour_row = new QHBoxLayout;
  colour_row->addWidget(options_column_label("Selection color:", this));
  colour_ = new QComboBox(this);
  colour_->setFixedWidth(200);
  colour_->setIconSize(QSize(13, 13));
  // Each row carries its hex value as item data, which is what the handler below reads back; the
  // visible text is only the name.
  for (const WexoLayerColorOption& option : WexoLayerColorOption::all()) {
    colour_->addItem(QIcon(QPixmap::fromImage(layerSwatchImage(option.hex, 13, devicePixelRatioF()))),
                     QString::fromStdString(option.name), QString::fromStdString(option.hex));
  }
  colour_row->addWidget(colour_);
  colour_row->addStretch(1);
  stack->addLayout(colour_row);
  // Needs the finished list, since it searches the rows and compares their count with the number
  // of standard options.
  show_colour();
  // activated is emitted for a choice by the user only, so the setCurrentIndex() call in
  // show_colour() doesn't lead back here.
  connect(colour_, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
    colour_hex_ = colour_->itemData(index).toString().toStdString();
    show_colour();
  });

  show_ = new QCheckBox(QStringLiteral("Show"), this);
  show_->setChecked(layer.visible);
  preview_ = new QCheckBox(QStringLiteral("Preview"), this);
  preview_->setChecked(true);
  lock_ = new QCheckBox(QStringLiteral("Lock"), this);
  lock_->setChecked(layer.locked);
  print_ = new QCheckBox(QStringLiteral("Print"), this);
  print_->setChecked(true);
  dim_ = new QCheckBox(QStringLiteral("Dim placed EPS"), this);
  stack->addLayout(options_checkbox_row({show_, preview_, lock_}));
  stack->addLayout(options_checkbox_row({print_, dim_}));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setDefault(true);
  buttons->addWidget(cancel_);
  buttons->addWidget(ok_);
  stack->addLayout(buttons);
  connect(cancel_, &QPushButton::clicked, this, [onCancel] {
    if (onCancel) onCancel();
  });
  connect(ok_, &QPushButton::clicked, this, [this, onOK] {
    const std::string name = name_->text().toStdString();
    // Checked again on OK, because check_name() runs only when the text changes and so hasn't
    // judged the name the form opened with. A refused name keeps the dialog open.
    if (layerNameRefusal(name, layer_.name, layers_)) return;
    if (onOK) onOK(WexoLayerOptionsResult{name, colour_hex_, show_->isChecked(), lock_->isChecked()});
  });
  // Connected after the field was filled, so the initial text doesn't trigger a check.
  connect(name_, &QLineEdit::textChanged, this, [this] { check_name(); });
  // Return goes through the button, and click() does nothing while the button is disabled, so a
  // refused name can't be submitted this way either.
  connect(name_, &QLineEdit::returnPressed, ok_, &QPushButton::click);
}

// One answer drives both widgets: a reason disables OK and shows the message, no reason enables OK
// and hides it. The layer's present name is passed along with the new one.
void WexoLayerOptionsView::check_name() {
  const std::optional<std::string> why = layerNameRefusal(name_->text().toStdString(), layer_.name, layers_);
  ok_->setEnabled(!why);
  refusal_->setText(QString::fromStdString(why.value_or("")));
  refusal_->setVisible(why.has_value());
}

// Finds or makes the menu row for colour_hex_, gives it a freshly drawn icon and selects it.
// Called once on building and after each choice by the user.
void WexoLayerOptionsView::show_colour() {
  // The face shows the layer's own colour and name, also a custom one.
  const std::string name = layerColorName(colour_hex_);
  const WexoDisplayColor c = colorFromHex(colour_hex_);
  // Called only for an image of the right pixel size and ratio; the black swatch is wiped on the
  // next line.
  QImage face = layerSwatchImage("#000000", 13, devicePixelRatioF());
  face.fill(Qt::transparent);
  {
    // The painter lives in its own block, so it has finished with the image before the image is
    // turned into a pixmap.
    QPainter p(&face);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor::fromRgbF(static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b),
                                static_cast<float>(c.a)));
    p.setPen(QPen(QColor(0, 0, 0, 56), 0.5));
    // The pen reaches 0.25 to either side of the outline, so the swatch covers exactly 0 to 13 in
    // both directions.
    p.drawRoundedRect(QRectF(0.25, 0.25, 12.5, 12.5), 3, 3);
  }
  int index = -1;
  // Rows are matched by name, not by hex value; -1 means that no row has this name.
  for (int i = 0; i < colour_->count(); ++i) {
    if (colour_->itemText(i).toStdString() == name) index = i;
  }
  if (index < 0) {
    // The extra row is appended only while the menu has just the standard options. If it is there
    // already, it is the last row and is given the new colour.
    if (colour_->count() == static_cast<int>(WexoLayerColorOption::all().size())) colour_->addItem(QString());
    index = colour_->count() - 1;
    colour_->setItemText(index, QStringLiteral("Custom"));
    // Storing the hex value here lets the user pick the row again and get the same colour back.
    colour_->setItemData(index, QString::fromStdString(colour_hex_));
  } else if (colour_->count() > static_cast<int>(WexoLayerColorOption::all().size())) {
    // Reached when the name was found while the menu still has a row beyond the standard options.
    colour_->removeItem(colour_->count() - 1);
  }
  colour_->setItemIcon(index, QIcon(QPixmap::fromImage(face)));
  colour_->setCurrentIndex(index);
}

// Keeps a reference to the defaults in the button handlers, so the defaults must outlive this
// view.
WexoLayersPaletteOptionsView::WexoLayersPaletteOptionsView(platform::UserDefaults& defaults,
                                                           std::function<void()> onClose, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("wexo.layers.palette-options"));
  setFixedWidth(260);
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(20, 20, 20, 20);
  stack->setSpacing(14);
  auto* title = new QLabel(QStringLiteral("Palette Options"), this);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  stack->addWidget(title);
  stack->addWidget(new QLabel(QStringLiteral("Row Size:"), this));
  // A button group is exclusive by default, so checking one size unchecks the one before.
  auto* group = new QButtonGroup(this);
  const WexoLayersRowSize current = layersRowSize(defaults);
  const std::pair<WexoLayersRowSize, const char*> choices[] = {
      {WexoLayersRowSize::small, "Small"}, {WexoLayersRowSize::medium, "Medium"}, {WexoLayersRowSize::large, "Large"}};
  for (const auto& [size, label] : choices) {
    auto* radio = new QRadioButton(QString::fromUtf8(label), this);
    radio->setObjectName(QString::fromUtf8(label));
    // Set before the signal is connected, so opening the dialog writes nothing to the defaults.
    radio->setChecked(size == current);
    group->addButton(radio);
    stack->addWidget(radio);
    const WexoLayersRowSize chosen = size;
    // A change of size emits toggled twice, once for the button going off and once for the one
    // going on. Only the second stores a value.
    connect(radio, &QRadioButton::toggled, this, [&defaults, chosen](bool on) {
      if (on) setLayersRowSize(defaults, chosen);
    });
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setDefault(true);
  buttons->addWidget(ok);
  stack->addLayout(buttons);
  // OK has nothing left to save and just closes, which is why there is no Cancel button.
  connect(ok, &QPushButton::clicked, this, [onClose] {
    if (onClose) onClose();
  });
}

// runModal returns only when the dialog has ended, so the callbacks may write to the local result
// by reference. An end that passes neither callback leaves it empty, the same as Cancel.
std::optional<WexoLayerOptionsResult> runLayerOptionsDialog(const WexoLayer& layer,
                                                            const std::vector<WexoLayer>& layers) {
  std::optional<WexoLayerOptionsResult> result;
  WexoFloatingDialog::runModal("Layer Options", true, [&](std::function<void()> end) {
    return new WexoLayerOptionsView(
        layer, layers,
        [&result, end] {
          result.reset();
          end();
        },
        [&result, end](const WexoLayerOptionsResult& values) {
          // Stored before end() is called, so the value is in place when the modal run returns.
          result = values;
          end();
        });
  });
  return result;
}

void runLayersPaletteOptions(platform::UserDefaults& defaults) {
  WexoFloatingDialog::runModal("Palette Options", true, [&](std::function<void()> end) {
    return new WexoLayersPaletteOptionsView(defaults, end);
  });
}

}  // namespace brenlow
