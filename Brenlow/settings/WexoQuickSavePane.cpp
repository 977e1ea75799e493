#include "Brenlow/settings/WexoQuickSavePane.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "Brenlow/models/settings/WexoQuickSavePaneModel.h"
#include "Brenlow/settings/settings_form.h"

namespace brenlow {

namespace {

QString quick_text(const std::string& s) { return QString::fromStdString(s); }

// The key's character without its modifiers; empty for a modifier alone or
// a dead key.
std::string key_characters(const QKeyEvent& event) {
  const int key = event.key();
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return std::string(1, static_cast<char>('a' + (key - Qt::Key_A)));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return std::string(1, static_cast<char>('0' + (key - Qt::Key_0)));
  if (key >= Qt::Key_Shift && key <= Qt::Key_ScrollLock) return {};
  if (key >= Qt::Key_Dead_Grave && key <= Qt::Key_Dead_Longsolidusoverlay) return {};
  const QString text = QKeySequence(key).toString(QKeySequence::PortableText);
  return text.size() == 1 ? text.toLower().toStdString() : std::string();
}

std::uint32_t chord_modifiers(Qt::KeyboardModifiers modifiers) {
  std::uint32_t bits = 0;
  if (modifiers & Qt::ControlModifier) bits |= kQuickSaveCommand;
  if (modifiers & Qt::AltModifier) bits |= kQuickSaveOption;
  if (modifiers & Qt::ShiftModifier) bits |= kQuickSaveShift;
  if (modifiers & Qt::MetaModifier) bits |= kQuickSaveControl;
  return bits;
}

}  // namespace

WexoQuickSavePane::WexoQuickSavePane(QWidget* parent)
    : QWidget(parent), model_(std::make_unique<WexoQuickSavePaneModel>()) {
  QVBoxLayout* column = settings_pane_column(this, "Quick Save");
  QVBoxLayout* format = nullptr;
  settings_section(column, "Format", &format);
  formats_ = new QButtonGroup(this);
  auto* radios = new QWidget();
  auto* radioLine = new QVBoxLayout(radios);
  radioLine->setContentsMargins(0, 0, 0, 0);
  for (WexoQuickSaveFormat f : {WexoQuickSaveFormat::png, WexoQuickSaveFormat::jpeg}) {
    auto* radio = new QRadioButton(quick_text(quick_save_display_name(f)));
    formats_->addButton(radio, static_cast<int>(f));
    radioLine->addWidget(radio);
  }
  settings_labelled_row(format, "Format",
                        "Quick Save always writes the flattened picture, with the document's colour profile.", radios);
  quality_ = new QSlider(Qt::Horizontal);
  quality_->setRange(0, 100);
  quality_->setSingleStep(1);
  quality_->setFixedWidth(160);
  quality_->setAccessibleName("Quality");
  qualityText_ = new QLabel();
  qualityText_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  qualityText_->setFixedWidth(32);
  qualityText_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QLabel* qualitySub = settings_labelled_row(format, "Quality", "Higher keeps more detail and makes a bigger file.",
                                             settings_row({quality_, qualityText_}, 10));
  qualityRow_ = qualitySub->parentWidget();
  format->addWidget(settings_caption(
      "PNG keeps every pixel and any transparency; JPEG is smaller and drops transparency onto white."));

  QVBoxLayout* destination = nullptr;
  settings_section(column, "Destination", &destination);
  ask_ = settings_switch(destination, "Ask for folder",
                         "Every Quick Save shows the folder panel, starting from the last folder you chose.", QString());
  auto* choose = new QPushButton("Choose\u2026");
  useDefault_ = new QPushButton("Use Default");
  folderText_ = settings_labelled_row(destination, "Folder", QString(), settings_row({choose, useDefault_}));
  folderRow_ = folderText_->parentWidget();
  destination->addWidget(settings_caption(
      "The file is named after the document. If that name is taken, Quick Save adds -1, -2 and so on \u2014 it "
      "never replaces a file."));

  QVBoxLayout* shortcut = nullptr;
  settings_section(column, "Shortcut", &shortcut);
  chord_ = new QLabel();
  QFont chordFont = chord_->font();
  chordFont.setWeight(QFont::Medium);
  chord_->setFont(chordFont);
  record_ = new QPushButton("Record\u2026");
  auto* reset = new QPushButton("Reset");
  auto* clear = new QPushButton("Clear");
  settings_labelled_row(shortcut, "Shortcut", "The File \u25b8 Quick Save chord. The default is Ctrl+Alt+Shift+S.",
                        nullptr);
  shortcut->addWidget(chord_);
  auto* buttons = settings_row({record_, reset, clear});
  static_cast<QHBoxLayout*>(buttons->layout())->addStretch(1);
  shortcut->addWidget(buttons);
  shortcut->addWidget(settings_caption(
      "A new chord must use Ctrl together with Alt, Shift or Meta, so it cannot take over Ctrl+S, Ctrl+W or Ctrl+Q. "
      "Press Esc to stop recording."));
  column->addStretch(1);

  connect(formats_, &QButtonGroup::idClicked, this,
          [this](int id) { model_->setFormat(static_cast<WexoQuickSaveFormat>(id)); });
  connect(quality_, &QSlider::valueChanged, this, [this](int value) { model_->setQuality(value); });
  connect(ask_, &QCheckBox::toggled, this, [this](bool on) { model_->setAskForFolder(on); });
  connect(choose, &QPushButton::clicked, this, [this] { chooseFolder(); });
  connect(useDefault_, &QPushButton::clicked, this, [this] { model_->useDefault(); });
  connect(record_, &QPushButton::clicked, this, [this] { model_->toggleRecording(); });
  connect(reset, &QPushButton::clicked, this, [this] { model_->reset(); });
  connect(clear, &QPushButton::clicked, this, [this] { model_->clear(); });
  observer_ = model_->addObserver([this] { refresh(); });
  refresh();
}

WexoQuickSavePane::~WexoQuickSavePane() {
  model_->removeObserver(observer_);
  if (monitoring_) qApp->removeEventFilter(this);
}

void WexoQuickSavePane::hideEvent(QHideEvent* event) {
  model_->stop();
  QWidget::hideEvent(event);
}

bool WexoQuickSavePane::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // The chord goes to the recorder, never to a menu shortcut first.
    if (event->type() == QEvent::ShortcutOverride) {
      if (!key_characters(*key).empty() || key->key() == Qt::Key_Escape) {
        event->accept();
        return true;
      }
      return false;
    }
    if (key->isAutoRepeat()) return true;
    const auto outcome =
        model_->key(key->key() == Qt::Key_Escape, key_characters(*key), chord_modifiers(key->modifiers()));
    return outcome == WexoQuickSavePaneModel::Key::swallowed;
  }
  return QWidget::eventFilter(watched, event);
}

void WexoQuickSavePane::chooseFolder() {
  auto* panel = new QFileDialog();
  panel->setWindowTitle("Quick Save");
  panel->setFileMode(QFileDialog::Directory);
  panel->setOption(QFileDialog::ShowDirsOnly, true);
  panel->setLabelText(QFileDialog::Accept, "Choose");
  panel->setLabelText(QFileDialog::LookIn, "Choose the folder Quick Save writes into.");
  if (model_->folderPath()) panel->setDirectory(quick_text(*model_->folderPath()));
  run_settings_file_panel(panel, [alive = QPointer<WexoQuickSavePane>(this)](const QString& path) {
    if (alive) alive->model_->folderChosen(path.toStdString());
  });
}

void WexoQuickSavePane::refresh() {
  if (model_->recording() != monitoring_) {
    monitoring_ = model_->recording();
    if (monitoring_) {
      qApp->installEventFilter(this);
    } else {
      qApp->removeEventFilter(this);
    }
  }
  formats_->button(static_cast<int>(model_->format()))->setChecked(true);
  qualityRow_->setVisible(model_->showsQuality());
  {
    const QSignalBlocker quiet(quality_);
    quality_->setValue(model_->quality());
  }
  qualityText_->setText(QString::number(model_->quality()));
  {
    const QSignalBlocker quiet(ask_);
    ask_->setChecked(model_->askForFolder());
  }
  folderText_->setText(quick_text(model_->folderText()));
  folderRow_->setToolTip(quick_text(model_->folderHelp()));
  folderRow_->setEnabled(model_->folderRowEnabled());
  folderText_->setEnabled(true);
  useDefault_->setEnabled(model_->canUseDefault());
  chord_->setText(model_->recording() ? "Press a key combination\u2026" : quick_text(model_->shortcut()));
  chord_->setEnabled(!model_->recording());
  record_->setText(model_->recording() ? "Cancel" : "Record\u2026");
}

}  // namespace brenlow
