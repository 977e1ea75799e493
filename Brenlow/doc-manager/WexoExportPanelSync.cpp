#include "Brenlow/doc-manager/WexoExportPanelSync.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QSlider>
#include <QString>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>

#include "SkiaBridge/divuz_save_options.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

platform::UserDefaults& defaults() { return platform::UserDefaults::shared(); }

QString panel_text(const char* english, const char* comment) {
  return QCoreApplication::translate("Export", english, comment);
}

struct PanelType {
  const char* type;
  const char* extension;
  const char* filter;
};

// The panel offers the one type; the name follows its extension.
void apply_type(QFileDialog* panel, const PanelType& type, bool rename, const std::string& fallback_base) {
  auto* field = panel->findChild<QLineEdit*>("fileNameEdit");
  const QString before = field ? field->text() : QString();
  // Qt's panel renames on a filter change itself; only the rename below may.
  panel->setNameFilter(QString::fromUtf8(type.filter));
  if (field != nullptr) field->setText(before);
  panel->setDefaultSuffix(QString::fromUtf8(type.extension));
  panel->setProperty("wexoContentType", QString::fromUtf8(type.type));
  if (!rename) return;
  const std::string typed = before.toStdString();
  std::string base = typed.empty() ? fallback_base : std::filesystem::path(typed).replace_extension().string();
  if (base.empty()) base = fallback_base;
  panel->selectFile(QString::fromStdString(base + "." + type.extension));
}

QSlider* quality_slider(int width) {
  auto* slider = new QSlider(Qt::Horizontal);
  slider->setRange(0, 12);
  slider->setTickPosition(QSlider::TicksBelow);
  slider->setTickInterval(1);
  slider->setSingleStep(1);
  slider->setPageStep(1);
  slider->setValue(static_cast<int>(std::lround(skiabridge::divuz_jpeg_quality() * 12)));
  slider->setFixedWidth(width);
  return slider;
}

void update_readout(QLabel* readout, const QSlider* slider) {
  readout->setText(
      QString::fromStdString(quality_readout_text(slider->value(), skiabridge::divuz_jpeg_quality())));
}

QHBoxLayout* row(std::initializer_list<QWidget*> widgets) {
  auto* line = new QHBoxLayout;
  line->setSpacing(8);
  for (QWidget* w : widgets) line->addWidget(w, 0, Qt::AlignVCenter);
  line->addStretch(1);
  return line;
}

QLabel* label(const QString& title, Qt::Alignment alignment = Qt::AlignLeft) {
  auto* l = new QLabel(title);
  l->setAlignment(alignment | Qt::AlignVCenter);
  return l;
}

int stored_format() {
  const std::int64_t format = defaults().get_int_reading("WexoDivuzAnimationFormat", 0);
  return format == 1 || format == 2 ? static_cast<int>(format) : 0;
}

int stored_loop_count() {
  return static_cast<int>(std::clamp<std::int64_t>(defaults().get_int_reading("WexoDivuzAnimationLoopCount", 0), 0,
                                                   std::numeric_limits<int>::max()));
}

}  // namespace

std::string quality_readout_text(int position, double quality) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%d  (%d%%)", position, static_cast<int>(std::lround(quality * 100)));
  return buffer;
}

// ---- Icon ----

void WexoIconExportPanelSync::format_changed(int index) { apply_icon_type(index != 1, true); }

void WexoIconExportPanelSync::apply_icon_type(bool icns, bool rename_extension) {
  if (panel.isNull()) return;
  static constexpr PanelType kIcns{"com.apple.icns", "icns", "Apple icon (*.icns)"};
  static constexpr PanelType kIco{"com.microsoft.ico", "ico", "Windows icon (*.ico)"};
  apply_type(panel.data(), icns ? kIcns : kIco, rename_extension, "Untitled");
}

// ---- HEIF sequence ----

WexoHEICSExportPanelSync::WexoHEICSExportPanelSync() {
  slider = quality_slider(160);
  QLabel* title = label(panel_text("Quality:", "NE-2313 heics quality label"), Qt::AlignRight);
  title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  readout = label(QString());
  readout->setFixedWidth(96);
  view = new QWidget;
  QHBoxLayout* line = row({title, slider, readout});
  line->setContentsMargins(16, 10, 16, 10);
  view->setLayout(line);
  QObject::connect(slider, &QSlider::valueChanged, view, [this] { quality_changed(); });
  update_readout(readout, slider);
}

WexoHEICSExportPanelSync::~WexoHEICSExportPanelSync() { delete view.data(); }

void WexoHEICSExportPanelSync::quality_changed() {
  skiabridge::set_divuz_jpeg_quality(slider->value());
  update_readout(readout, slider);
}

// ---- Animation ----

WexoAnimationExportPanelSync::WexoAnimationExportPanelSync(QFileDialog* panel_, std::string baseName_)
    : panel(panel_), baseName(std::move(baseName_)) {
  formatPopup = new QComboBox;
  formatPopup->addItem(panel_text("GIF (.gif)", "NE-2318 format"));
  formatPopup->addItem(panel_text("Animated WebP (.webp)", "NE-2318 format"));
  formatPopup->addItem(panel_text("APNG (.png)", "NE-2318 format"));
  formatPopup->setCurrentIndex(stored_format());
  delayField = new QLineEdit(QString::number(skiabridge::divuz_animation_delay_ms()));
  delayField->setAlignment(Qt::AlignRight);
  delayField->setFixedWidth(64);
  loopField = new QLineEdit(QString::number(stored_loop_count()));
  loopField->setAlignment(Qt::AlignRight);
  loopField->setFixedWidth(64);
  losslessBox = new QCheckBox(panel_text("Lossless", "NE-2318 webp lossless"));
  losslessBox->setChecked(defaults().get_bool("WexoDivuzLossless.webp-animation", false));
  qualityLabel = label(panel_text("Quality:", "NE-2318 quality label"), Qt::AlignRight);
  qualitySlider = quality_slider(140);
  qualityReadout = label(QString());
  qualityReadout->setFixedWidth(90);

  view = new QWidget;
  auto* column = new QVBoxLayout(view);
  column->setSpacing(8);
  column->setContentsMargins(16, 10, 16, 10);
  column->addLayout(row({label(panel_text("Format:", "NE-2318 format label")), formatPopup}));
  column->addLayout(row({label(panel_text("Frame delay:", "NE-2318 delay label")), delayField,
                         label(panel_text("ms", "NE-2318 milliseconds")), label(panel_text("   Loop:", "NE-2318 loop label")),
                         loopField, label(panel_text("(0 = forever)", "NE-2318 loop hint"))}));
  column->addLayout(row({losslessBox, qualityLabel, qualitySlider, qualityReadout}));

  QObject::connect(formatPopup, &QComboBox::activated, view, [this](int index) { format_changed(index); });
  QObject::connect(delayField, &QLineEdit::editingFinished, view, [this] { timing_changed(); });
  QObject::connect(loopField, &QLineEdit::editingFinished, view, [this] { timing_changed(); });
  QObject::connect(losslessBox, &QCheckBox::toggled, view, [this](bool on) { lossless_changed(on); });
  QObject::connect(qualitySlider, &QSlider::valueChanged, view, [this] { quality_changed(); });
  apply_file_type(true);
  refresh();
}

WexoAnimationExportPanelSync::~WexoAnimationExportPanelSync() { delete view.data(); }

void WexoAnimationExportPanelSync::apply_file_type(bool rename_extension) {
  if (panel.isNull()) return;
  static constexpr PanelType kTypes[] = {{"com.compuserve.gif", "gif", "GIF (*.gif)"},
                                         {"org.webmproject.webp", "webp", "Animated WebP (*.webp)"},
                                         {"public.png", "png", "APNG (*.png)"}};
  apply_type(panel.data(), kTypes[stored_format()], rename_extension, baseName);
}

void WexoAnimationExportPanelSync::refresh() {
  const bool webp = stored_format() == 1;
  losslessBox->setEnabled(webp);
  const bool quality = webp && !losslessBox->isChecked();
  qualitySlider->setEnabled(quality);
  // Disabled labels take the palette's disabled text colour.
  qualityLabel->setEnabled(quality);
  qualityReadout->setEnabled(quality);
  update_readout(qualityReadout, qualitySlider);
}

void WexoAnimationExportPanelSync::format_changed(int index) {
  defaults().set("WexoDivuzAnimationFormat", index);
  apply_file_type(true);
  refresh();
}

void WexoAnimationExportPanelSync::timing_changed() {
  skiabridge::set_divuz_animation_delay_ms(delayField->text().toLongLong());
  defaults().set("WexoDivuzAnimationLoopCount", std::max<long long>(0, loopField->text().toLongLong()));
  delayField->setText(QString::number(skiabridge::divuz_animation_delay_ms()));
  loopField->setText(QString::number(stored_loop_count()));
}

void WexoAnimationExportPanelSync::lossless_changed(bool on) {
  defaults().set("WexoDivuzLossless.webp-animation", on);
  refresh();
}

void WexoAnimationExportPanelSync::quality_changed() {
  skiabridge::set_divuz_jpeg_quality(qualitySlider->value());
  update_readout(qualityReadout, qualitySlider);
}

}  // namespace brenlow
