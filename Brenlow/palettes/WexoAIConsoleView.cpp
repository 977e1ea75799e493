/*
 * Builds the console column of transcript, attachment strip, speed row, hint and input row, and
 * keeps it in step with one console model: the active document's, or the shared one when that is
 * missing. User actions go into the model; its announcements, like those of the palette manager
 * and the preset store, request `refresh` through `deferred_`. `refresh` first rebinds to the
 * current document, then copies model state into the widgets, and the text and slider handlers
 * compare with the model so that this copying does not echo back.
 */
#include "Brenlow/palettes/WexoAIConsoleView.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <chrono>
#include <vector>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "Brenlow/controls/WexoAITranscriptText.h"
#include "Brenlow/controls/WexoPromptField.h"
#include "Brenlow/models/ai/WexoAIConsoleControls.h"
#include "Brenlow/models/ai/WexoAIConsoleVM.h"
#include "Brenlow/models/ai/WexoPromptPresetStore.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/settings/WexoSettingsWindowController.h"
#include "Brenlow/windowing/system_symbol_icons.h"
#include "platform/main_queue.h"

namespace brenlow {

namespace {

// Falls back to `glyph` as text when the symbol gives no icon. The button is made without a
// parent, so the caller must put it in a layout or give it a parent.
QToolButton* plain(const char* symbol, const char* glyph, const char* name, const char* help) {
  auto* button = new QToolButton();
  button->setObjectName(name);
  button->setAutoRaise(true);
  button->setIcon(system_symbol_icon(symbol));
  if (button->icon().isNull()) button->setText(QString::fromUtf8(glyph));
  if (help) button->setToolTip(help);
  return button;
}

QFont mono(int points, QFont::Weight weight = QFont::Normal) {
  QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  f.setPointSize(points);
  f.setWeight(weight);
  return f;
}

const QColor kDark = QColor::fromRgbF(0.08f, 0.09f, 0.11f);

// The bytes of an image as PNG.
std::vector<std::uint8_t> png_bytes(const QImage& image) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return std::vector<std::uint8_t>(data.begin(), data.end());
}

// Follows the transcript's viewport and content as the view's scroll state.
// It keeps the parts it reads, not the transcript, which may be half torn
// down when a last resize or range change arrives.
class TranscriptWatch : public QObject {
 public:
  // Parenting the watch to the transcript ends it together with that widget. `follow_` is held by
  // reference, so the transcript must be deleted while the scroll state still exists, as the
  // view's destructor does.
  TranscriptWatch(WexoAITranscriptText* text, ai::WexoAITranscriptFollow& follow)
      : QObject(text), viewport_(text->viewport()), bar_(text->verticalScrollBar()), document_(text->document()),
        follow_(follow) {
    viewport_->installEventFilter(this);
    connect(bar_, &QScrollBar::valueChanged, this, [this] { content(); });
    connect(bar_, &QScrollBar::rangeChanged, this, [this] { content(); });
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == viewport_ && event->type() == QEvent::Resize)
      follow_.viewport_changed(static_cast<QResizeEvent*>(event)->size().height());
    return false;
  }

 private:
  void content() {
    // The bottom edge of the content measured from the top of the viewport: a document 1000 high
    // scrolled to 600 ends at 400. The guarded pointers turn null when Qt destroys the bar or the
    // document, and late signals then do nothing.
    if (bar_ && document_) follow_.content_bottom_changed(document_->size().height() - bar_->value());
  }
  QObject* viewport_;
  QPointer<QScrollBar> bar_;
  QPointer<QTextDocument> document_;
  ai::WexoAITranscriptFollow& follow_;
};

// The hint's arrow: a small triangle pointing down at the input field.
class HintArrow : public QWidget {
 public:
  HintArrow() { setFixedSize(14, 7); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.moveTo(0, 0);
    outline.lineTo(width(), 0);
    outline.lineTo(width() / 2.0, height());
    outline.closeSubpath();
    painter.fillPath(outline, palette().color(QPalette::Highlight));
  }
};

}  // namespace

WexoAIConsoleView::WexoAIConsoleView(WexoPaletteManager& manager, QWidget* parent)
    : QWidget(parent), manager_(manager), deferred_([this] { refresh(); }) {
  setObjectName("WexoAIConsole");
  setMinimumSize(480, 200);
  setMaximumWidth(480);
  setAcceptDrops(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  transcript_ = new WexoAITranscriptText();
  column->addWidget(transcript_, 1);
  std::weak_ptr<bool> alive = alive_;
  // A steady clock, so that a change of the system time cannot stretch or cut short the intervals
  // measured with it.
  follow_.now = [] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  };
  follow_.scroll_to_bottom = [this, alive] {
    if (alive.lock()) transcript_->scrollToBottom();
  };
  // Seconds become whole milliseconds, so 0.25 waits 250 ms. With the view as context Qt drops the
  // timer when the view is destroyed, and the token guards the task as well.
  follow_.later = [this, alive](double seconds, std::function<void()> task) {
    QTimer::singleShot(int(seconds * 1000), this, [alive, task = std::move(task)] {
      if (alive.lock()) task();
    });
  };
  // Owned by the transcript through its parent. It is made after the three callbacks are set, so
  // the scroll state has them before the first resize or range change arrives.
  new TranscriptWatch(transcript_, follow_);

  busy_row_ = new QWidget();
  busy_row_->setObjectName("wexo_ai_busy_row");
  busy_row_->setAutoFillBackground(true);
  QPalette dark = busy_row_->palette();
  dark.setColor(QPalette::Window, kDark);
  busy_row_->setPalette(dark);
  auto* busy = new QHBoxLayout(busy_row_);
  busy->setContentsMargins(10, 4, 10, 4);
  busy->setSpacing(8);
  busy->addStretch(1);
  spinner_ = new QProgressBar();
  spinner_->setRange(0, 0);
  spinner_->setFixedSize(40, 8);
  spinner_->setTextVisible(false);
  busy->addWidget(spinner_);
  busy_label_ = new QLabel();
  busy_label_->setFont(mono(11, QFont::Medium));
  busy_label_->setStyleSheet("color: palette(highlight);");
  busy->addWidget(busy_label_);
  stop_ = new QToolButton();
  stop_->setObjectName("stop");
  stop_->setText("Stop");
  stop_->setAutoRaise(true);
  stop_->setFont(mono(11, QFont::DemiBold));
  stop_->setStyleSheet("color: rgb(255, 140, 115);");
  stop_->setToolTip("Stop the AI tool loop");
  busy->addWidget(stop_);
  busy->addStretch(1);
  // Inside the transcript's scroll, after its last line.
  transcript_->setBusyRow(busy_row_);

  auto* divider = new QFrame();
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Sunken);
  column->addWidget(divider);

  strip_ = new QScrollArea();
  strip_->setObjectName("attachments");
  strip_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  strip_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  strip_->setFrameShape(QFrame::NoFrame);
  strip_->setWidgetResizable(true);
  strip_->setFixedHeight(56);
  chips_ = new QWidget();
  chips_->setAutoFillBackground(true);
  chips_->setPalette(dark);
  chips_row_ = new QHBoxLayout(chips_);
  chips_row_->setContentsMargins(10, 6, 10, 6);
  chips_row_->setSpacing(6);
  strip_->setWidget(chips_);
  column->addWidget(strip_);

  speed_row_ = new QWidget();
  speed_row_->setObjectName("speedRow");
  speed_row_->setToolTip("Generation speed \u2014 faster on the left, slower and more accurate on the right");
  auto* speed = new QHBoxLayout(speed_row_);
  speed->setContentsMargins(10, 6, 10, 0);
  speed->setSpacing(8);
  auto* speed_title = new QLabel("Speed");
  speed_title->setFont(mono(10, QFont::Medium));
  speed->addWidget(speed_title);
  slider_ = new QSlider(Qt::Horizontal);
  slider_->setFixedHeight(22);
  slider_->setTickPosition(QSlider::TicksBelow);
  slider_->setTickInterval(1);
  slider_->setPageStep(1);
  speed->addWidget(slider_, 1);
  speed_label_ = new QLabel();
  speed_label_->setFont(mono(10));
  speed->addWidget(speed_label_);
  column->addWidget(speed_row_);

  hint_ = new QLabel("Type your request here below \u2014 e.g. \u201cadd a hot air balloon\u201d \u2014 then press Return.");
  hint_->setObjectName("hint");
  hint_->setWordWrap(true);
  hint_->setAttribute(Qt::WA_TransparentForMouseEvents);
  QFont hint_font = hint_->font();
  hint_font.setPointSize(11);
  hint_font.setWeight(QFont::Medium);
  hint_->setFont(hint_font);
  hint_->setStyleSheet(
      "QLabel#hint { color: white; background: palette(highlight); border-radius: 8px; padding: 6px 10px; "
      "margin: 6px 10px 0 10px; }");
  column->addWidget(hint_);
  hint_arrow_ = new QWidget();
  hint_arrow_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* arrow_row = new QHBoxLayout(hint_arrow_);
  arrow_row->setContentsMargins(30, 0, 0, 0);
  arrow_row->addWidget(new HintArrow());
  arrow_row->addStretch(1);
  column->addWidget(hint_arrow_);

  auto* input = new QWidget();
  auto* row = new QHBoxLayout(input);
  row->setContentsMargins(10, 8, 10, 8);
  row->setSpacing(6);
  attach_ = plain("paperclip", "\U0001F4CE", "attach", "Attach an image to generate a vector from");
  paste_ = plain("doc.on.clipboard", "\U0001F4CB", "paste", "Paste an image (Ctrl+V)");
  prompt_menu_ = plain("text.badge.plus", "\u2261", "basePrompt", "Choose the AI base (system) prompt");
  prompt_menu_->setPopupMode(QToolButton::InstantPopup);
  menu_ = new QMenu(prompt_menu_);
  prompt_menu_->setMenu(menu_);
  prompt_ = new WexoPromptField(6);
  prompt_->setFont(mono(12));
  send_ = plain("paperplane.fill", "\u27a4", "send", nullptr);
  row->addWidget(attach_);
  row->addWidget(paste_);
  row->addWidget(prompt_menu_);
  row->addWidget(prompt_, 1);
  row->addWidget(send_);
  column->addWidget(input);

  connect(attach_, &QToolButton::clicked, this, [this] { choose_attachments(); });
  connect(paste_, &QToolButton::clicked, this, [this] { paste_images(); });
  connect(send_, &QToolButton::clicked, this, [this] { send_now(); });
  connect(stop_, &QToolButton::clicked, this, [this] { stop_agent(); });
  prompt_->onSubmit = [this] { send_now(); };
  // `refresh` puts the model's prompt into the field, which can raise this signal; the comparison
  // stops text that came from the model from being set on it again.
  connect(prompt_, &QPlainTextEdit::textChanged, this, [this] {
    const std::string text = prompt_->toPlainText().toStdString();
    if (text != vm().prompt()) vm().prompt.set(text);
  });
  connect(slider_, &QSlider::valueChanged, this, [this](int value) {
    if (value != vm().speed_index()) vm().set_speed_index(value);
  });
  // Filling the menu at the moment it opens shows the store's present prompts and check marks,
  // with nothing to update while it is closed.
  connect(menu_, &QMenu::aboutToShow, this, [this] { rebuild_prompt_menu(); });
  // Runs only while the busy row is shown: its text is computed from the current time and must be
  // renewed without an announcement from the model.
  ticker_ = new QTimer(this);
  ticker_->setInterval(1000);
  connect(ticker_, &QTimer::timeout, this, [this] { refresh(); });

  manager_observer_ = manager_.add_observer([this, alive] {
    if (alive.lock()) deferred_.request();
  });
  presets_observer_ = ai::WexoPromptPresetStore::shared().addObserver([this, alive] {
    if (alive.lock()) deferred_.request();
  });
  bind();
  refresh();
}

WexoAIConsoleView::~WexoAIConsoleView() {
  *alive_ = false;
  // Its watch reports to the scroll state, which goes before the children.
  delete transcript_;
  // The manager, the store and the model can outlive the view, so their observers are removed
  // here. `bound_raw_` is still valid, since `bound_` holds a document's model until the members
  // are destroyed.
  manager_.remove_observer(manager_observer_);
  ai::WexoPromptPresetStore::shared().removeObserver(presets_observer_);
  if (bound_raw_) bound_raw_->remove_observer(vm_observer_);
}

ai::WexoAIConsoleVM& WexoAIConsoleView::vm() const { return bound_raw_ ? *bound_raw_ : ai::WexoAIConsoleVM::shared(); }

void WexoAIConsoleView::bind() {
  std::shared_ptr<WexoWindowSession> doc = window_session(manager_.activeDoc());
  std::shared_ptr<ai::WexoAIConsoleVM> next = doc ? doc->document().ai_console_vm() : nullptr;
  ai::WexoAIConsoleVM* raw = next ? next.get() : &ai::WexoAIConsoleVM::shared();
  // The raw address identifies the model in both cases, as `bound_` stays null for the shared one.
  // Returning early avoids a second observer and a jump to the bottom at every refresh.
  if (raw == bound_raw_) return;
  // Must come before `bound_` is replaced: that may release the last reference to the old model
  // and leave `bound_raw_` dangling.
  if (bound_raw_) bound_raw_->remove_observer(vm_observer_);
  bound_ = std::move(next);
  bound_raw_ = raw;
  std::weak_ptr<bool> alive = alive_;
  vm_observer_ = raw->add_observer([this, alive] {
    if (alive.lock()) deferred_.request();
  });
  // With no lines counted as shown, the next `refresh` takes a model that has lines as changed and
  // follows it to the end.
  shown_lines_ = 0;
  follow_.jump_to_bottom();
  // The start task of a newly shown console.
  platform::main_queue_post([keep = bound_, raw, alive] {
    // The captured `keep` holds a document's model until this runs, so `raw` stays valid even if
    // the document closes or the console rebinds meanwhile.
    if (!alive.lock()) return;
    raw->announce_config();
    raw->load_speed_options();
  });
}

void WexoAIConsoleView::refresh() {
  bind();
  ai::WexoAIConsoleVM& m = vm();
  const ai::WexoAIConsoleControls c = ai::ai_console_controls(m);
  // The jump opens its settling window before the new lines are laid out,
  // so their growth is followed rather than read as the user scrolling away.
  const std::string status = m.busy_status().value_or("");
  if (m.lines().size() != shown_lines_ || m.busy() != shown_busy_ || status != shown_status_) {
    shown_lines_ = m.lines().size();
    shown_busy_ = m.busy();
    shown_status_ = status;
    follow_.follow_if_stuck();
  }
  transcript_->show(m.lines());
  transcript_->showBusyRow(c.busy_row);
  if (c.busy_row) {
    busy_label_->setText(QString::fromStdString(ai::ai_busy_row_text(m, std::chrono::system_clock::now())));
    // Starting an active timer would restart its interval, so frequent refreshes could keep
    // putting off the next tick.
    if (!ticker_->isActive()) ticker_->start();
  } else {
    ticker_->stop();
  }
  stop_->setVisible(c.stop_shown);
  stop_->setEnabled(c.stop);
  rebuild_chips();
  strip_->setVisible(!m.pending().empty());
  speed_row_->setVisible(c.speed_row_shown);
  speed_row_->setEnabled(c.speed_row);
  if (c.speed_row_shown) {
    const int count = int(m.speed_options().size());
    // Setting the range can clamp the old value and signal it; unblocked, that would store a speed
    // index the user never chose.
    const QSignalBlocker quiet(slider_);
    // Three options give positions 0 to 2; with one option or none the range is still 0 to 1, so
    // it never collapses.
    slider_->setRange(0, std::max(count - 1, 1));
    slider_->setValue(int(m.speed_index()));
    speed_label_->setText(QString::fromStdString(m.speed_label().value_or("")));
  }
  hint_->setVisible(c.hint);
  hint_arrow_->setVisible(c.hint);
  attach_->setEnabled(c.attach);
  paste_->setEnabled(c.attach);
  prompt_menu_->setEnabled(c.base_prompt_menu);
  prompt_->setEnabled(c.input_field);
  prompt_->showText(QString::fromStdString(m.prompt()));
  prompt_->setPlaceholderText(QString::fromStdString(c.placeholder));
  send_->setEnabled(c.send);
  send_->setToolTip(QString::fromStdString(c.send_help));
}

void WexoAIConsoleView::rebuild_chips() {
  const ai::WexoAIConsoleVM& m = vm();
  std::string key;
  for (const ai::WexoAIAttachment& a : m.pending()) key += a.id + ";";
  // The joined ids tell whether the list or its order changed. An unchanged key saves decoding and
  // scaling the images again on each refresh, which comes every second while the busy row is
  // shown.
  if (key == shown_chips_) return;
  shown_chips_ = key;
  // `takeAt` hands over the layout item but does not delete its widget, so both are deleted here.
  // The stretch at the end has no widget, and deleting null does nothing.
  while (QLayoutItem* item = chips_row_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  for (std::size_t i = 0; i < m.pending().size(); ++i) {
    const ai::WexoAIAttachment& a = m.pending()[i];
    auto* chip = new QLabel();
    chip->setFixedSize(40, 40);
    chip->setToolTip(QString::fromStdString(a.name) + " \u2014 click \u2715 to remove");
    QImage image;
    image.loadFromData(QByteArray::fromBase64(QByteArray::fromStdString(a.base64)));
    // Scaled to cover the square, then cropped at the right or bottom: 200 by 100 becomes 80 by
    // 40, and the first 40 columns are kept. Data that does not decode leaves a chip without a
    // picture, still with its remove button.
    if (!image.isNull())
      chip->setPixmap(QPixmap::fromImage(image.scaled(40, 40, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
                                             .copy(0, 0, 40, 40)));
    auto* remove = plain("xmark.circle.fill", "\u2715", "removeAttachment", nullptr);
    remove->setParent(chip);
    remove->setGeometry(26, 0, 14, 14);
    // The position is enough to identify the attachment because a removal changes the key above,
    // and the chips are then rebuilt with new positions.
    connect(remove, &QToolButton::clicked, this, [this, i] { vm().remove_attachment(std::int64_t(i)); });
    chips_row_->addWidget(chip);
  }
  auto* counter = new QLabel(QString::fromStdString(ai::ai_console_controls(m).counter));
  counter->setFont(mono(10));
  chips_row_->addWidget(counter);
  chips_row_->addStretch(1);
}

void WexoAIConsoleView::rebuild_prompt_menu() {
  menu_->clear();
  ai::WexoPromptPresetStore& store = ai::WexoPromptPresetStore::shared();
  const ai::WexoAIPromptMenu model = ai::ai_base_prompt_menu(store);
  const auto add = [this, &store](const ai::WexoAIPromptMenuItem& item) {
    QAction* action = menu_->addAction(QString::fromStdString(item.title));
    action->setCheckable(true);
    action->setChecked(item.checked);
    // The id is copied because `model` is gone by the time the item is clicked; the store is the
    // shared instance, so a reference is enough.
    connect(action, &QAction::triggered, this, [&store, id = item.id] { store.apply(id); });
  };
  add(model.default_item);
  menu_->addSection("Built-in");
  for (const ai::WexoAIPromptMenuItem& item : model.builtin) add(item);
  if (!model.user.empty()) {
    menu_->addSection("Your prompts");
    for (const ai::WexoAIPromptMenuItem& item : model.user) add(item);
  }
  menu_->addSeparator();
  menu_->addAction("Manage prompts\u2026", this, [] {
    // Posted so that the menu's own handling of the click ends before the settings window opens.
    platform::main_queue_post([] { WexoSettingsWindowController::shared().show(std::string("ai")); });
  });
}

void WexoAIConsoleView::send_now() {
  // Sending goes back to following the end, even if the user had scrolled up. The prompt is not
  // passed along, as `textChanged` has already put it in the model.
  follow_.stick_bottom = true;
  std::shared_ptr<WexoWindowSession> doc = window_session(manager_.activeDoc());
  if (!doc) {
    vm().send(nullptr);
    return;
  }
  const ai::WexoAIConsoleWindow window = doc->document().ai_console_window();
  vm().send(&window);
}

void WexoAIConsoleView::stop_agent() { ai::ai_stop_agent(vm()); }

// Tells whether an attachment was added, not whether the clipboard held an image, by comparing the
// pending count before and after.
bool WexoAIConsoleView::paste_images() {
  const std::size_t before = vm().pending().size();
  const QMimeData* data = QApplication::clipboard()->mimeData();
  if (data && data->hasImage()) {
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (!image.isNull()) {
      const std::vector<std::uint8_t> bytes = png_bytes(image);
      vm().attach_image(bytes, "Pasted image");
    }
  }
  return vm().pending().size() > before;
}

bool WexoAIConsoleView::accept_drop(const QMimeData& data) {
  const std::size_t before = vm().pending().size();
  bool offered = false;
  if (data.hasUrls()) {
    for (const QUrl& url : data.urls()) {
      // Remote links and files beyond the limit are passed over without setting `offered`; the
      // limit is tested again for each file as the list grows.
      if (!url.isLocalFile() || vm().pending().size() >= ai::kMaxAttachments) continue;
      offered = true;
      vm().attach_file(url.toLocalFile().toStdString());
    }
  }
  // Image data is used only when no local file was tried, so a drag that carries both a file and
  // its picture is not attached twice.
  if (!offered && data.hasImage()) {
    offered = true;
    const QImage image = qvariant_cast<QImage>(data.imageData());
    if (!image.isNull()) vm().attach_image(png_bytes(image), "Dropped image");
  }
  return offered && vm().pending().size() > before;
}

void WexoAIConsoleView::choose_attachments() {
  auto* panel = new QFileDialog(window(), "Attach Images");
  panel->setFileMode(QFileDialog::ExistingFiles);
  panel->setNameFilter("Images, PDF, EPS and AI files (*.png *.jpg *.jpeg *.gif *.webp *.heic *.tif *.tiff *.bmp "
                       "*.pdf *.eps *.ai);;All files (*)");
  std::weak_ptr<bool> alive = alive_;
  // The dialog may finish after the view is gone, so the token is tested before any member is
  // used. Files picked beyond the limit are left out, and the earlier ones stay attached.
  manager_.runFilePanel(panel, window(), [this, alive, panel](int result) {
    if (!alive.lock() || result != QDialog::Accepted) return;
    for (const QString& file : panel->selectedFiles()) {
      if (vm().pending().size() >= ai::kMaxAttachments) break;
      vm().attach_file(file.toStdString());
    }
  });
}

void WexoAIConsoleView::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls() || event->mimeData()->hasImage()) event->acceptProposedAction();
}

void WexoAIConsoleView::dropEvent(QDropEvent* event) {
  // A drop that added nothing is ignored, so its source is not told that it was taken.
  if (accept_drop(*event->mimeData())) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

}  // namespace brenlow
