/*
 * Keeps a save panel's type box, suffix and file name in step with the export accessory beside it,
 * for icons, animations and historical formats, and runs the quality slider of the HEIF sequence
 * export. A format can be picked in the accessory's pop-up or in the panel's type box; both ways
 * end in format_changed() and then apply_type(), which updates the panel. Each list of types has
 * the order of its pop-up, so one index serves both. Quality, timing and animation format are
 * stored as soon as they change, and the controls then show what was stored.
 */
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
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "SkiaBridge/WexoDivuzSaveFormat.h"
#include "SkiaBridge/divuz_save_options.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

platform::UserDefaults& defaults() { return platform::UserDefaults::shared(); }

QString panel_text(const char* english, const char* comment) {
  return QCoreApplication::translate("Export", english, comment);
}

// One format of the type box. Its place in the list is the pop-up index, and follow_type_box()
// finds it again by the filter text, so equal filters would resolve to the first.
struct PanelType {
  std::string type;  // empty: any type
  std::string extension;
  QString filter;
};

QStringList filters_of(const std::vector<PanelType>& types) {
  QStringList filters;
  for (const PanelType& type : types) filters << type.filter;
  return filters;
}

// The panel's type box lists the companion's formats with the chosen one
// selected; the name follows its extension.
void apply_type(QFileDialog* panel, const std::vector<PanelType>& types, std::size_t chosen, bool rename,
                const std::string& fallback_base) {
  // Must come before the next line, where size() - 1 would wrap around for an empty list.
  if (types.empty()) return;
  chosen = std::min(chosen, types.size() - 1);
  const PanelType& type = types[chosen];
  // Looked up by the object name in Qt's own panel. Without such a field `before` is empty, and a
  // rename starts from fallback_base.
  auto* field = panel->findChild<QLineEdit*>("fileNameEdit");
  const QString before = field ? field->text() : QString();
  // Qt's panel renames on a filter change itself; only the rename below may.
  const QStringList filters = filters_of(types);
  // An unchanged list is not set again, so a mere change of choice doesn't rebuild the type box.
  if (panel->nameFilters() != filters) panel->setNameFilters(filters);
  panel->selectNameFilter(type.filter);
  if (field != nullptr) field->setText(before);
  // Qt adds this suffix to a typed name that has none.
  panel->setDefaultSuffix(QString::fromStdString(type.extension));
  panel->setProperty("wexoContentType", QString::fromStdString(type.type));
  if (!rename || type.extension.empty()) return;
  const std::string typed = before.toStdString();
  // Only the last extension is replaced: "poster.final.gif" becomes "poster.final" and, for PNG,
  // "poster.final.png".
  std::string base = typed.empty() ? fallback_base : std::filesystem::path(typed).replace_extension().string();
  if (base.empty()) base = fallback_base;
  panel->selectFile(QString::fromStdString(base + "." + type.extension));
}

// A format chosen in the panel's type box is chosen in the accessory's
// pop-up too, and handled as that pop-up's choice.
void follow_type_box(QFileDialog* panel, QComboBox* popup, std::vector<PanelType> types,
                     std::function<void(int)> changed) {
  // The pop-up is the connection's context, so the connection ends with it. The types and the
  // callback are moved into the closure because they are needed long after this call returns.
  QObject::connect(panel, &QFileDialog::filterSelected, popup,
                   [popup, types = std::move(types), changed = std::move(changed)](const QString& filter) {
                     const int index = static_cast<int>(filters_of(types).indexOf(filter));
                     // indexOf() gives -1 for a filter that is not in the list.
                     if (index < 0 || index >= popup->count()) return;
                     popup->setCurrentIndex(index);
                     // setCurrentIndex() doesn't emit activated(), which is kept for the user's
                     // own choices, so the handler has to be called here.
                     changed(index);
                   });
}

const std::vector<PanelType>& icon_types() {
  // ICNS must stay at 0 and ICO at 1, since the icon sync treats index 1 as ICO and all others as
  // ICNS.
  static const std::vector<PanelType> types = {
      {"com.apple.icns", "icns", QStringLiteral("macOS Icon (*.icns)")},
      {"com.microsoft.ico", "ico", QStringLiteral("Windows Icon (*.ico)")}};
  return types;
}

const std::vector<PanelType>& animation_types() {
  // The order is that of the format pop-up and of the stored number: 0 GIF, 1 WebP, 2 APNG.
  // refresh() relies on WebP being 1.
  static const std::vector<PanelType> types = {
      {"com.compuserve.gif", "gif", QStringLiteral("GIF (*.gif)")},
      {"org.webmproject.webp", "webp", QStringLiteral("Animated WebP (*.webp)")},
      {"public.png", "png", QStringLiteral("APNG (*.png)")}};
  return types;
}

// A historical entry's type is the save-format row of its writer; an entry
// without one takes any file.
std::vector<PanelType> historical_types(const std::vector<WexoHistoricalFormatDesc>& list) {
  using skiabridge::WexoDivuzSaveFormat;
  using skiabridge::WexoDivuzWriterKind;
  std::vector<PanelType> types;
  for (const WexoHistoricalFormatDesc& entry : list) {
    const WexoDivuzSaveFormat* row = nullptr;
    for (const WexoDivuzSaveFormat& candidate : WexoDivuzSaveFormat::all()) {
      // The writer kind is compared along with the format, so a retro entry can't match a
      // historical row or the reverse. The first matching row wins.
      const bool same = entry.retro ? candidate.writer.kind == WexoDivuzWriterKind::nativeRetro &&
                                          candidate.writer.format == *entry.retro
                                    : candidate.writer.kind == WexoDivuzWriterKind::historical &&
                                          candidate.writer.format == entry.format;
      if (same) {
        row = &candidate;
        break;
      }
    }
    // A row with the extension "abc" and the alternative "xyz" gives "*.abc *.xyz"; without a row
    // the pattern stays "*".
    QString patterns = QStringLiteral("*");
    if (row != nullptr) {
      patterns = "*." + QString::fromStdString(row->ext);
      for (const std::string& alt : row->altExts) patterns += " *." + QString::fromStdString(alt);
    }
    // The type comes from the row, but the extension used for suffix and renaming is the entry's
    // own. One element is added per entry, so indexes into `list` fit the result.
    types.push_back({row ? row->uti : std::string(), entry.ext,
                     QString::fromStdString(entry.title) + " (" + patterns + ")"});
  }
  return types;
}

QSlider* quality_slider(int width) {
  auto* slider = new QSlider(Qt::Horizontal);
  slider->setRange(0, 12);
  slider->setTickPosition(QSlider::TicksBelow);
  slider->setTickInterval(1);
  slider->setSingleStep(1);
  slider->setPageStep(1);
  // Scales the stored fraction to the 13 positions: 0.8 * 12 = 9.6 rounds to 10. It is set before
  // the callers connect valueChanged, so opening a panel doesn't overwrite 0.8 with the rounded
  // position.
  slider->setValue(static_cast<int>(std::lround(skiabridge::divuz_jpeg_quality() * 12)));
  slider->setFixedWidth(width);
  return slider;
}

// The position is the slider's, but the percentage is read from the stored quality, so a new value
// must be stored before this runs.
void update_readout(QLabel* readout, const QSlider* slider) {
  readout->setText(
      QString::fromStdString(quality_readout_text(slider->value(), skiabridge::divuz_jpeg_quality())));
}

// The widgets get their parent when the line is installed on a widget or added to a layout that
// has one. The closing stretch keeps them to the left.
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

// Anything but 1 or 2 counts as GIF, so a stored 7 or -1 still gives a valid index.
int stored_format() {
  const std::int64_t format = defaults().get_int_reading("WexoDivuzAnimationFormat", 0);
  return format == 1 || format == 2 ? static_cast<int>(format) : 0;
}

// Clamped in 64 bits before narrowing: 5,000,000,000 gives 2,147,483,647 instead of wrapping, and
// -3 gives 0.
int stored_loop_count() {
  return static_cast<int>(std::clamp<std::int64_t>(defaults().get_int_reading("WexoDivuzAnimationLoopCount", 0), 0,
                                                   std::numeric_limits<int>::max()));
}

}  // namespace

std::string quality_readout_text(int position, double quality) {
  // Two ints of at most 11 characters, the signs around them and the terminator need 28 bytes, so
  // nothing is cut off. Position 10 with quality 0.8 reads "10  (80%)".
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%d  (%d%%)", position, static_cast<int>(std::lround(quality * 100)));
  return buffer;
}

// ---- Icon ----

void WexoIconExportPanelSync::format_changed(int index) { apply_icon_type(index != 1, true); }

void WexoIconExportPanelSync::apply_icon_type(bool icns, bool rename_extension) {
  if (panel.isNull()) return;
  apply_type(panel.data(), icon_types(), icns ? 0 : 1, rename_extension, "Untitled");
}

// The connections to the panel capture this object by plain pointer, so it must outlive the
// panel's and pop-up's signals.
void WexoIconExportPanelSync::attach(QFileDialog* panel_, QComboBox* popup) {
  panel = panel_;
  if (panel.isNull() || popup == nullptr) return;
  QObject::connect(popup, &QComboBox::activated, panel.data(), [this](int index) { format_changed(index); });
  follow_type_box(panel.data(), popup, icon_types(), [this](int index) { format_changed(index); });
  // The first pass sets type and suffix but leaves the suggested name alone.
  apply_icon_type(popup->currentIndex() != 1, false);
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

// The guarded pointer is null if a Qt parent has already deleted the view, and deleting null does
// nothing. The slider and labels go with the view.
WexoHEICSExportPanelSync::~WexoHEICSExportPanelSync() { delete view.data(); }

void WexoHEICSExportPanelSync::quality_changed() {
  skiabridge::set_divuz_jpeg_quality(slider->value());
  update_readout(readout, slider);
}

// ---- Animation ----

WexoAnimationExportPanelSync::WexoAnimationExportPanelSync(QFileDialog* panel_, std::string baseName_)
    : baseName(std::move(baseName_)) {
  formatPopup = new QComboBox;
  formatPopup->addItem(panel_text("GIF (.gif)", "NE-2318 format"));
  formatPopup->addItem(panel_text("Animated WebP (.webp)", "NE-2318 format"));
  formatPopup->addItem(panel_text("APNG (.png)", "NE-2318 format"));
  // Set before the signals are connected, so restoring the stored choices is not handled as a
  // user's change.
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

  // `view` is the context of these connections, so they end when the destructor deletes it.
  QObject::connect(formatPopup, &QComboBox::activated, view, [this](int index) { format_changed(index); });
  QObject::connect(delayField, &QLineEdit::editingFinished, view, [this] { timing_changed(); });
  QObject::connect(loopField, &QLineEdit::editingFinished, view, [this] { timing_changed(); });
  QObject::connect(losslessBox, &QCheckBox::toggled, view, [this](bool on) { lossless_changed(on); });
  QObject::connect(qualitySlider, &QSlider::valueChanged, view, [this] { quality_changed(); });
  attach(panel_);
  // Also needed without a panel, as it sets the first enabled states and the readout text.
  refresh();
}

void WexoAnimationExportPanelSync::attach(QFileDialog* panel_) {
  panel = panel_;
  if (panel.isNull()) return;
  follow_type_box(panel.data(), formatPopup, animation_types(), [this](int index) { format_changed(index); });
  // Renames at once, so the suggested name starts with the stored format's extension; an empty
  // name becomes baseName plus that extension.
  apply_file_type(true);
}

WexoAnimationExportPanelSync::~WexoAnimationExportPanelSync() { delete view.data(); }

void WexoAnimationExportPanelSync::apply_file_type(bool rename_extension) {
  if (panel.isNull()) return;
  apply_type(panel.data(), animation_types(), static_cast<std::size_t>(stored_format()), rename_extension, baseName);
}

void WexoAnimationExportPanelSync::refresh() {
  const bool webp = stored_format() == 1;
  losslessBox->setEnabled(webp);
  // Quality applies to lossy WebP only: for GIF and APNG the checkbox and the slider are both off,
  // and for lossless WebP just the slider is.
  const bool quality = webp && !losslessBox->isChecked();
  qualitySlider->setEnabled(quality);
  // Disabled labels take the palette's disabled text colour.
  qualityLabel->setEnabled(quality);
  qualityReadout->setEnabled(quality);
  update_readout(qualityReadout, qualitySlider);
}

void WexoAnimationExportPanelSync::format_changed(int index) {
  // Stored first, because apply_file_type() and refresh() read the stored format and not the
  // pop-up.
  defaults().set("WexoDivuzAnimationFormat", index);
  apply_file_type(true);
  refresh();
}

void WexoAnimationExportPanelSync::timing_changed() {
  // Text that is no number reads as 0. A loop count of -2 is stored as 0, which the panel's hint
  // gives as forever.
  skiabridge::set_divuz_animation_delay_ms(delayField->text().toLongLong());
  defaults().set("WexoDivuzAnimationLoopCount", std::max<long long>(0, loopField->text().toLongLong()));
  // Both fields are rewritten from the stored values, so the user sees what was kept and not what
  // was typed.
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

// ---- Historical ----

WexoHistoricalExportPanelSync::WexoHistoricalExportPanelSync(QFileDialog* panel_, QComboBox* popup_,
                                                             std::vector<WexoHistoricalFormatDesc> list_)
    : panel(panel_), popup(popup_), list(std::move(list_)) {
  if (panel.isNull() || popup == nullptr) return;
  QObject::connect(popup, &QComboBox::activated, panel.data(), [this](int index) { format_changed(index); });
  // The type box gets its own copy of the types, while apply() builds them anew from `list`; both
  // have the order of `list`.
  follow_type_box(panel.data(), popup, historical_types(list), [this](int index) { format_changed(index); });
  apply(popup->currentIndex(), false);
}

void WexoHistoricalExportPanelSync::format_changed(int index) {
  if (!list.empty()) apply(index, true);
}

void WexoHistoricalExportPanelSync::apply(int index, bool rename_extension) {
  // The empty check must precede the clamp, whose upper bound would be -1 and below the lower one.
  // With five entries, index 9 gives 4 and -1 gives 0.
  if (panel.isNull() || list.empty()) return;
  const auto chosen = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(list.size()) - 1));
  apply_type(panel.data(), historical_types(list), chosen, rename_extension, "Untitled");
}

}  // namespace brenlow
