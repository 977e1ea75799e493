/*
 * Builds the New Document form and runs it modally, starting from the size of an image on the
 * clipboard when there is one. WexoNewDivuzDocument holds the values and the rules; the view
 * passes each edit to it and then calls refresh(), which writes the settings back into the
 * controls. accept() asks the settings for a finished record and hands it to the OK callback.
 * runNewDocumentDialog keeps that record and ends the modal run.
 */
#include "Brenlow/dialogs/WexoNewDocumentDialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <span>

#include "Brenlow/dialogs/WexoModalDialogSession.h"
#include "raster-decode/image_properties.h"
#include "raster-decode/image_source.h"

namespace brenlow {

namespace {

constexpr int kFormWidth = 460;
constexpr int kLabelWidth = 84;

// The code travels as the popup row's item data, so rows and codes need not match: the third row,
// RGB Color, carries 3, not 2.
struct ModeChoice {
  const char* title;
  int code;
};
constexpr ModeChoice kModes[] = {{"Bitmap", 0}, {"Grayscale", 1}, {"RGB Color", 3}, {"CMYK Color", 4}, {"Lab Color", 5}};
// The position is the radio button's id and the value stored in settings_.contents, so the order
// matters.
constexpr const char* kContents[] = {"White", "Background Color", "Transparent"};

QLabel* row_label(const char* text, QWidget* parent) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setFixedWidth(kLabelWidth);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

QLineEdit* number_field(QWidget* parent, const char* accessible) {
  auto* field = new QLineEdit(parent);
  field->setFixedWidth(90);
  field->setAlignment(Qt::AlignRight);
  field->setAccessibleName(QString::fromUtf8(accessible));
  field->setObjectName(QString::fromUtf8(accessible));
  return field;
}

QHBoxLayout* row(QWidget* label, std::initializer_list<QWidget*> items, bool stretch = true) {
  auto* layout = new QHBoxLayout();
  layout->setSpacing(12);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(label);
  for (QWidget* item : items) layout->addWidget(item);
  if (stretch) layout->addStretch(1);
  return layout;
}

// Takes the palette by value, so just the returned copy has its text in the dimmer placeholder
// colour.
QPalette secondary(QPalette palette) {
  palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
  return palette;
}

// The length is passed explicitly because image data contains zero bytes, which would end a plain
// C string early.
std::string bytes_of(const QByteArray& data) { return std::string(data.constData(), data.size()); }

}  // namespace

// Reads the properties of image 0 from the encoded bytes. Answers none when the bytes give no
// source, no image, no properties or a side below 1; a missing resolution still leaves a valid
// size without ppi.
std::optional<WexoClipboardImageSize> imageSize(const std::string& bytes, const std::string& type_hint) {
  const std::span<const std::uint8_t> view(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  std::unique_ptr<photodoc::ImageSource> source = photodoc::ImageSource::from_bytes(view, type_hint);
  photodoc::ImageProperties properties;
  if (!source || source->image_count() < 1 || !source->properties(0, &properties)) return std::nullopt;
  if (properties.pixel_width < 1 || properties.pixel_height < 1) return std::nullopt;
  WexoClipboardImageSize size{properties.pixel_width, properties.pixel_height, std::nullopt};
  // The horizontal resolution wins; the vertical one is used when the horizontal is absent or
  // unusable.
  if (properties.dpi_width && photodoc::usable_resolution(*properties.dpi_width)) {
    size.ppi = properties.dpi_width;
  } else if (properties.dpi_height && photodoc::usable_resolution(*properties.dpi_height)) {
    size.ppi = properties.dpi_height;
  }
  // PNG keeps whole pixels per metre: 144 dpi reads back as 143.99.
  if (size.ppi) {
    // Rounds just when both values give the same count per metre. 143.9926 and 144 both give 5669,
    // so 144 is kept; 72.5 gives 2854 but 73 gives 2874, so 72.5 stays.
    const double whole = std::round(*size.ppi);
    if (std::round(whole / 0.0254) == std::round(*size.ppi / 0.0254)) size.ppi = whole;
  }
  return size;
}

// Encoded data comes first because it can carry its own resolution. A source that cannot be read
// falls through to the next one.
std::optional<WexoClipboardImageSize> clipboardImageSize() {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  if (!data) return std::nullopt;
  for (const char* type : {"image/png", "image/tiff"}) {
    if (data->hasFormat(type)) {
      if (auto size = imageSize(bytes_of(data->data(type)), type)) return size;
    }
  }
  // Skips remote links, files that are not images and files that do not open. The first image file
  // that opens settles this step: if its size cannot be read, no further file is tried.
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) continue;
    const QString path = url.toLocalFile();
    if (!QMimeDatabase().mimeTypeForFile(path).name().startsWith("image/")) continue;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    if (auto size = imageSize(bytes_of(file.readAll()), path.toStdString())) return size;
    break;
  }
  if (data->hasImage()) {
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.width() >= 1 && image.height() >= 1) {
      WexoClipboardImageSize size{image.width(), image.height(), std::nullopt};
      // Dots per metre to dots per inch: 3780 × 0.0254 = 96.012.
      const double ppi = image.dotsPerMeterX() * 0.0254;
      if (photodoc::usable_resolution(ppi)) size.ppi = ppi;
      return size;
    }
  }
  return std::nullopt;
}

// Builds the controls, then connects them, then calls refresh() to show the starting settings. The
// clipboard is read once, here.
WexoNewDivuzDocumentView::WexoNewDivuzDocumentView(const std::string& name,
                                                   std::function<void(const WexoNewDocModel&)> onOK,
                                                   std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent),
      settings_(name, clipboardImageSize()),
      on_ok_(std::move(onOK)),
      on_cancel_(std::move(onCancel)) {
  setFixedWidth(kFormWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(12);

  name_ = new QLineEdit(QString::fromStdString(settings_.name), this);
  name_->setFixedWidth(220);
  column->addLayout(row(row_label("Name:", this), {name_}));

  auto* size_box = new QGroupBox(this);
  auto* size_column = new QVBoxLayout(size_box);
  size_column->setContentsMargins(8, 8, 8, 8);
  size_column->setSpacing(10);
  width_ = number_field(size_box, "wexo.dialog.newdoc.width");
  unit_ = new QComboBox(size_box);
  unit_->setObjectName("wexo.dialog.newdoc.units");
  unit_->setAccessibleName("wexo.dialog.newdoc.units");
  unit_->setFixedWidth(120);
  // Rows follow the order of all_new_divuz_units(), which the change handler relies on when it
  // turns a row back into a unit.
  for (WexoNewDivuzUnit unit : all_new_divuz_units()) {
    unit_->addItem(QString::fromUtf8(label(unit).data(), static_cast<int>(label(unit).size())));
  }
  size_column->addLayout(row(row_label("Width:", size_box), {width_, unit_}));
  height_ = number_field(size_box, "wexo.dialog.newdoc.height");
  height_unit_ = new QLabel(size_box);
  height_unit_->setPalette(secondary(height_unit_->palette()));
  size_column->addLayout(row(row_label("Height:", size_box), {height_, height_unit_}));
  resolution_ = number_field(size_box, "wexo.dialog.newdoc.resolution");
  resolution_unit_ = new QComboBox(size_box);
  resolution_unit_->setFixedWidth(120);
  resolution_unit_->addItems({"pixels/inch", "pixels/cm"});
  size_column->addLayout(row(row_label("Resolution:", size_box), {resolution_, resolution_unit_}));
  mode_ = new QComboBox(size_box);
  mode_->setObjectName("wexo.dialog.newdoc.mode");
  mode_->setAccessibleName("wexo.dialog.newdoc.mode");
  mode_->setFixedWidth(140);
  for (const ModeChoice& choice : kModes) mode_->addItem(choice.title, choice.code);
  size_column->addLayout(row(row_label("Mode:", size_box), {mode_}));
  column->addWidget(size_box);

  auto* contents_box = new QGroupBox("Contents", this);
  auto* contents_column = new QVBoxLayout(contents_box);
  contents_column->setContentsMargins(8, 8, 8, 8);
  contents_column->setSpacing(6);
  contents_ = new QButtonGroup(this);
  for (int code = 0; code < 3; ++code) {
    auto* choice = new QRadioButton(kContents[code], contents_box);
    choice->setFocusPolicy(Qt::NoFocus);
    contents_->addButton(choice, code);
    contents_column->addWidget(choice);
  }
  column->addWidget(contents_box);

  size_line_ = new QLabel(this);
  QFont small = size_line_->font();
  // One point smaller than the normal font, but not below 8 points.
  small.setPointSizeF(std::max(8.0, small.pointSizeF() - 1));
  size_line_->setFont(small);
  size_line_->setPalette(secondary(size_line_->palette()));
  column->addLayout(row(row_label("Image Size:", this), {size_line_}));
  message_ = new QLabel(this);
  message_->setFont(small);
  QPalette red = message_->palette();
  red.setColor(QPalette::WindowText, QColor(0xE0, 0x30, 0x30));
  message_->setPalette(red);
  column->addWidget(message_);

  auto* buttons = new QHBoxLayout();
  buttons->setContentsMargins(0, 4, 0, 0);
  buttons->addStretch(1);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("wexo.dialog.newdoc.cancel");
  cancel->setAccessibleName("Cancel");
  cancel->setMinimumWidth(74);
  ok_ = new QPushButton("OK", this);
  ok_->setObjectName("wexo.dialog.newdoc.ok");
  ok_->setAccessibleName("OK");
  ok_->setMinimumWidth(74);
  ok_->setDefault(true);
  buttons->addWidget(cancel);
  buttons->addWidget(ok_);
  column->addLayout(buttons);
  for (QWidget* control : std::initializer_list<QWidget*>{unit_, resolution_unit_, mode_, cancel, ok_}) {
    control->setFocusPolicy(Qt::NoFocus);
  }
  setTabOrder(name_, width_);
  setTabOrder(width_, height_);
  setTabOrder(height_, resolution_);

  // Connected after the popups are filled: adding the first item selects row 0 and would signal,
  // overwriting the unit or mode in the settings.
  connect(unit_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index < 0) return;
    settings_.unit = all_new_divuz_units()[static_cast<std::size_t>(index)];
    refresh();
  });
  connect(resolution_unit_, &QComboBox::currentIndexChanged, this, [this](int index) {
    settings_.resolutionPerCM = index == 1;
    refresh();
  });
  connect(mode_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index < 0) return;
    settings_.setMode(mode_->itemData(index).toInt());
    refresh();
  });
  connect(contents_, &QButtonGroup::idClicked, this, [this](int code) {
    settings_.contents = code;
    refresh();
  });
  // The name needs no refresh, since nothing else shown depends on it and refresh() leaves this
  // field alone.
  connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) { settings_.name = text.toStdString(); });
  // Typed values take effect as they are typed; the field keeps the text.
  const auto typed = [this](QLineEdit* field, void (WexoNewDivuzDocument::*type)(std::string_view)) {
    // textEdited fires for the user's typing but not for setText, so the texts written by
    // refresh() do not come back here as edits.
    connect(field, &QLineEdit::textEdited, this, [this, field, type](const QString& text) {
      (settings_.*type)(text.toStdString());
      refresh(field);
    });
    // Once editing ends no field is exempt, so the typed text gives way to the settings' own form
    // of the value.
    connect(field, &QLineEdit::editingFinished, this, [this] { refresh(); });
  };
  typed(width_, &WexoNewDivuzDocument::typeWidth);
  typed(height_, &WexoNewDivuzDocument::typeHeight);
  typed(resolution_, &WexoNewDivuzDocument::typeResolution);
  for (QLineEdit* field : {name_, width_, height_, resolution_}) {
    connect(field, &QLineEdit::returnPressed, this, [this] { accept(); });
  }
  connect(ok_, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] {
    if (on_cancel_) on_cancel_();
  });
  refresh();
}

// Copies the settings into the controls. Changing a popup here signals its handler, which stores
// the same value and calls refresh() again; the comparisons below end that recursion, because the
// inner call finds the popup already right.
void WexoNewDivuzDocumentView::refresh(const QLineEdit* editing) {
  const auto show = [editing](QLineEdit* field, const std::string& text) {
    // Equal text is not set again, as setText would move the cursor and drop the selection.
    if (field != editing && field->text().toStdString() != text) field->setText(QString::fromStdString(text));
  };
  show(width_, settings_.widthText());
  show(height_, settings_.heightText());
  show(resolution_, settings_.resolutionText());
  const auto units = all_new_divuz_units();
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (units[i] == settings_.unit && unit_->currentIndex() != static_cast<int>(i)) {
      unit_->setCurrentIndex(static_cast<int>(i));
    }
  }
  // Height shares the width's unit, so it has a label instead of a popup of its own.
  const std::string_view raw = raw_value(settings_.unit);
  height_unit_->setText(QString::fromUtf8(raw.data(), static_cast<int>(raw.size())));
  if (resolution_unit_->currentIndex() != (settings_.resolutionPerCM ? 1 : 0)) {
    resolution_unit_->setCurrentIndex(settings_.resolutionPerCM ? 1 : 0);
  }
  // findData gives -1 for a mode the popup does not list; the popup then keeps its row.
  const int mode_index = mode_->findData(settings_.mode);
  if (mode_index >= 0 && mode_->currentIndex() != mode_index) mode_->setCurrentIndex(mode_index);
  // The buttons are exclusive, so checking the matching one unchecks the rest. setChecked does not
  // raise idClicked, so the handler stays quiet.
  for (QAbstractButton* choice : contents_->buttons()) {
    choice->setEnabled(settings_.contentsEnabled());
    choice->setChecked(contents_->id(choice) == settings_.contents);
  }
  size_line_->setText(QString::fromStdString(settings_.sizeLine()));
  const std::string message = settings_.sizeMessage();
  message_->setText(QString::fromStdString(message));
  message_->setVisible(!message.empty());
  ok_->setEnabled(!settings_.isSizeInvalid());
}

// Reads the four texts straight from the fields, so a value still being edited counts too. The
// form is refreshed even when no record comes back, which shows the user what the settings now
// hold; the callback comes last because it may end the dialog.
void WexoNewDivuzDocumentView::accept() {
  std::optional<WexoNewDocModel> record =
      settings_.accept(name_->text().toStdString(), width_->text().toStdString(), height_->text().toStdString(),
                       resolution_->text().toStdString());
  refresh();
  if (record && on_ok_) on_ok_(*record);
}

// The callbacks can write to the local result because run_dialog blocks until the run is over.
// Escape and the close button end the run without calling either callback, which leaves result
// empty.
std::optional<WexoNewDocModel> runNewDocumentDialog(const std::string& name) {
  std::optional<WexoNewDocModel> result;
  WexoModalDialogSession::run_dialog("New Document", true, [&result, &name](std::function<void()> end) {
    return new WexoNewDivuzDocumentView(
        name,
        [&result, end](const WexoNewDocModel& record) {
          // Stored before end(), which lets the blocked call go on to return it.
          result = record;
          end();
        },
        [&result, end] {
          result.reset();
          end();
        });
  });
  return result;
}

}  // namespace brenlow
