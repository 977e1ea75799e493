/*
 * Shows the options in grouped controls and keeps them in opts_, the single state the controls
 * edit. Clicks and value changes write into opts_; changes of compression or quality also go
 * through refresh, which sets the controls from opts_ again, with refreshing_ blocking the echo
 * from the quality controls. OK saves the options, passes them to the callback and closes; Cancel
 * runs its callback and closes. The static ask wraps all this in one blocking call and can be
 * swapped for another function.
 */
#include "Brenlow/dialogs/WexoTIFFOptionsDialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <initializer_list>
#include <utility>

#include "Brenlow/dialogs/kit/WexoAdjustDialogFooterWidget.h"

namespace brenlow {

namespace {

// A titled card of radio choices; the group's ids are the enumeration's integers.
QFrame* card(const char* title, std::initializer_list<std::pair<const char*, int>> choices, QButtonGroup* group,
             QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setFrameShape(QFrame::StyledPanel);
  frame->setObjectName("tiffCard");
  // The selector names the object because QLabel is a QFrame too: a plain QFrame rule would also
  // draw the border around the heading.
  frame->setStyleSheet("QFrame#tiffCard { border: 1px solid palette(mid); border-radius: 6px; background: palette(base); }");
  auto* column = new QVBoxLayout(frame);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(8);
  auto* heading = new QLabel(QString::fromUtf8(title), frame);
  QFont bold = heading->font();
  bold.setWeight(QFont::DemiBold);
  heading->setFont(bold);
  column->addWidget(heading);
  for (const auto& [text, id] : choices) {
    auto* radio = new QRadioButton(QString::fromUtf8(text), frame);
    // refresh finds a button by casting the enumeration to this id and uses it unchecked, so each
    // value needs its radio here.
    group->addButton(radio, id);
    column->addWidget(radio);
  }
  return frame;
}

QLabel* caption(const char* text, QWidget* parent) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  QFont small = label->font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  label->setFont(small);
  label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

// Blocks in exec() and returns what the OK callback stored. The callback runs before accept(), so
// answer is filled by the time exec() returns; on Cancel it stays empty.
std::optional<WexoTIFFOptions> qt_ask(QWidget* parent, bool hasLayers, bool hasTransparency) {
  std::optional<WexoTIFFOptions> answer;
  WexoTIFFOptionsDialog dialog(
      hasLayers, hasTransparency, WexoTIFFOptions::load(), [] {},
      [&answer](const WexoTIFFOptions& options) { answer = options; }, parent);
  dialog.exec();
  return answer;
}

}  // namespace

std::function<std::optional<WexoTIFFOptions>(QWidget*, bool, bool)> WexoTIFFOptionsDialog::ask = qt_ask;

// Puts the real dialog back after a test has replaced ask.
void WexoTIFFOptionsDialog::reset() { ask = qt_ask; }

WexoTIFFOptionsDialog::WexoTIFFOptionsDialog(bool hasLayers, bool hasTransparency, WexoTIFFOptions opts,
                                             std::function<void()> onCancel,
                                             std::function<void(const WexoTIFFOptions&)> onOK, QWidget* parent)
    : QDialog(parent),
      has_layers_(hasLayers),
      has_transparency_(hasTransparency),
      opts_(opts),
      on_cancel_(std::move(onCancel)),
      on_ok_(std::move(onOK)) {
  using O = WexoTIFFOptions;
  setWindowTitle("TIFF Options");
  setModal(true);
  // 520 wide at the design's font; wider when this desktop's font needs it.
  setMinimumWidth(520);
  auto* content = new QVBoxLayout(this);
  content->setContentsMargins(20, 20, 20, 20);
  content->setSpacing(14);
  auto* columns = new QHBoxLayout;
  columns->setSpacing(20);
  auto* left = new QVBoxLayout;
  left->setSpacing(12);
  auto* right = new QVBoxLayout;
  right->setSpacing(12);

  compression_ = new QButtonGroup(this);
  QFrame* compression = card("Image Compression",
                             {{"None", 0}, {"LZW", 1}, {"ZIP", 2}, {"JPEG", 3}}, compression_, this);
  // A child of the compression card, so it appears below the radios; refresh enables it for JPEG
  // alone.
  quality_block_ = new QWidget(compression);
  auto* block = new QVBoxLayout(quality_block_);
  block->setContentsMargins(0, 0, 0, 0);
  block->setSpacing(6);
  auto* field_row = new QHBoxLayout;
  field_row->setSpacing(8);
  field_row->addWidget(new QLabel("Quality:", quality_block_));
  quality_field_ = new QSpinBox(quality_block_);
  // The field takes any typed number; setJpegQuality clamps it.
  quality_field_->setRange(-1000, 1000);
  quality_field_->setButtonSymbols(QAbstractSpinBox::NoButtons);
  quality_field_->setAlignment(Qt::AlignRight);
  quality_field_->setFixedWidth(52);
  field_row->addWidget(quality_field_);
  quality_name_ = new QLabel(quality_block_);
  quality_name_->setMinimumWidth(68);
  quality_name_->setForegroundRole(QPalette::PlaceholderText);
  field_row->addWidget(quality_name_);
  field_row->addStretch();
  block->addLayout(field_row);
  auto* slider_row = new QHBoxLayout;
  slider_row->setSpacing(8);
  slider_row->addWidget(caption("small file", quality_block_));
  quality_slider_ = new QSlider(Qt::Horizontal, quality_block_);
  quality_slider_->setRange(0, 12);
  quality_slider_->setSingleStep(1);
  quality_slider_->setMinimumWidth(140);
  slider_row->addWidget(quality_slider_);
  slider_row->addWidget(caption("large file", quality_block_));
  block->addLayout(slider_row);
  compression->layout()->addWidget(quality_block_);
  left->addWidget(compression);
  pyramid_ = new QCheckBox("Save Image Pyramid", this);
  left->addWidget(pyramid_);
  transparency_ = new QCheckBox("Save Transparency", this);
  // Disabling stops only the user: the loaded value stays in opts_, is shown, and is saved and
  // passed on by OK. The layer card below works the same way.
  transparency_->setEnabled(has_transparency_);
  left->addWidget(transparency_);
  left->addStretch();

  pixel_order_ = new QButtonGroup(this);
  right->addWidget(card("Pixel Order", {{"Interleaved (RGBRGB)", 0}, {"Per Channel (RRGGBB)", 1}}, pixel_order_, this));
  byte_order_ = new QButtonGroup(this);
  right->addWidget(card("Byte Order", {{"IBM PC", 0}, {"Macintosh", 1}}, byte_order_, this));
  layers_ = new QButtonGroup(this);
  layer_card_ = card("Layer Compression",
                     {{"RLE (faster saves, bigger files)", 0},
                      {"ZIP (slower saves, smaller files)", 1},
                      {"Discard Layers and Save a Copy", 2}},
                     layers_, this);
  layer_card_->setEnabled(has_layers_);
  right->addWidget(layer_card_);
  right->addStretch();
  columns->addLayout(left);
  columns->addLayout(right);
  content->addLayout(columns);
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Sunken);
  content->addWidget(divider);

  WexoAdjustDialogFooter::Config config;
  config.okTitle = "OK";
  // Saved before the callback and closed after it, so the callback runs with the new defaults
  // already handed to save and the dialog still open.
  config.onOK = [this] {
    WexoTIFFOptions::save(opts_);
    if (on_ok_) on_ok_(opts_);
    accept();
  };
  config.onCancelOrReset = [this] {
    if (on_cancel_) on_cancel_();
    reject();
  };
  footer_ = new WexoAdjustDialogFooterWidget(std::move(config), nullptr, this);
  content->addWidget(footer_);

  // idClicked reports user clicks and not setChecked(), so refresh cannot come back through the
  // group handlers. An id that compression_of does not map to a value is ignored.
  connect(compression_, &QButtonGroup::idClicked, this, [this](int id) {
    if (const auto value = O::compression_of(id)) setCompression(*value);
  });
  // No other control depends on the pixel order, byte order or layer choice, so these handlers
  // store the value without a refresh.
  connect(pixel_order_, &QButtonGroup::idClicked, this, [this](int id) {
    if (const auto value = O::pixel_order_of(id)) opts_.pixelOrder = *value;
  });
  connect(byte_order_, &QButtonGroup::idClicked, this, [this](int id) {
    if (const auto value = O::byte_order_of(id)) opts_.byteOrder = *value;
  });
  connect(layers_, &QButtonGroup::idClicked, this, [this](int id) {
    if (const auto value = O::layer_compression_of(id)) opts_.layerCompression = *value;
  });
  // toggled also fires when refresh sets the box, but then it writes back the value just read from
  // opts_.
  connect(pyramid_, &QAbstractButton::toggled, this, [this](bool on) { opts_.imagePyramid = on; });
  connect(transparency_, &QAbstractButton::toggled, this, [this](bool on) { opts_.saveTransparency = on; });
  // Without the check, setting the field or slider inside refresh would start another
  // setJpegQuality.
  connect(quality_field_, &QSpinBox::valueChanged, this, [this](int value) {
    if (!refreshing_) setJpegQuality(value);
  });
  connect(quality_slider_, &QSlider::valueChanged, this, [this](int value) {
    if (!refreshing_) setJpegQuality(value);
  });
  // Comes last, when the controls and groups exist, and puts the options given to the constructor
  // on screen.
  refresh();
}

// Typing 40 arrives as 4 and then as 40; the second is clamped to 12, and refresh writes 12 back
// into the field, moves the slider and updates the name.
void WexoTIFFOptionsDialog::setJpegQuality(long long level) {
  opts_.jpegQuality = WexoTIFFOptions::clamped_quality(level);
  refresh();
}

void WexoTIFFOptionsDialog::setCompression(WexoTIFFOptions::Compression compression) {
  opts_.compression = compression;
  refresh();
}

void WexoTIFFOptionsDialog::refresh() {
  refreshing_ = true;
  compression_->button(static_cast<int>(opts_.compression))->setChecked(true);
  pixel_order_->button(static_cast<int>(opts_.pixelOrder))->setChecked(true);
  byte_order_->button(static_cast<int>(opts_.byteOrder))->setChecked(true);
  layers_->button(static_cast<int>(opts_.layerCompression))->setChecked(true);
  pyramid_->setChecked(opts_.imagePyramid);
  transparency_->setChecked(opts_.saveTransparency);
  quality_field_->setValue(opts_.jpegQuality);
  quality_slider_->setValue(opts_.jpegQuality);
  quality_name_->setText(QString::fromStdString(WexoTIFFOptions::quality_level_name(opts_.jpegQuality)));
  // The quality is kept in opts_ under the other compressions, so it returns when JPEG is chosen
  // again.
  quality_block_->setEnabled(opts_.compression == WexoTIFFOptions::Compression::jpeg);
  refreshing_ = false;
}

}  // namespace brenlow
