/*
 * Builds the feedback composer and keeps its widgets in step with its model. Typing, pasting,
 * dropping, choosing files and clicks on the rows are handed to the model, while observers on the
 * model and on the outbox queue call refresh(), which reads the state again and redraws. The text
 * field knows nothing of the model: it reports through callbacks that the composer's constructor
 * sets. Sending is left to the host, through the options. The model is held by reference, so it
 * must outlive the view.
 */
#include "Brenlow/feedback/WexoFeedbackComposerView.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTextEdit>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "Brenlow/feedback/feedback_qt_bridge.h"
#include "Brenlow/models/feedback/WexoFeedbackComposerVM.h"
#include "Brenlow/windowing/palette_host.h"
#include "Brenlow/windowing/system_symbol_icons.h"
#include "packages/utilities/app-support/WexoFeedbackQueue.h"
#include "platform/numbers.h"

namespace brenlow {

namespace {

using utilities::kFeedbackMaxAttachments;


// A symbol the icon theme lacks is shown as a short text instead.
void set_symbol(QToolButton* b, const char* symbol, const QString& fallback) {
  const QIcon icon = system_symbol_icon(symbol);
  if (icon.isNull()) {
    b->setText(fallback);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  } else {
    b->setIcon(icon);
  }
}

QToolButton* tool_button(const char* symbol, const QString& fallback, const QString& help, QWidget* parent) {
  auto* b = new QToolButton(parent);
  set_symbol(b, symbol, fallback);
  b->setToolTip(help);
  b->setAccessibleName(help);
  // The name follows the symbol, so "paperclip" gives wexo.feedback.tool.paperclip; another symbol
  // means another object name.
  b->setObjectName(QString("wexo.feedback.tool.") + symbol);
  b->setAutoRaise(true);
  b->setFocusPolicy(Qt::NoFocus);  // a click leaves the document window key
  return b;
}

QToolButton* close_button(const char* symbol, const QString& tip, QWidget* parent) {
  auto* b = new QToolButton(parent);
  set_symbol(b, symbol, "\u00D7");
  b->setToolTip(tip);
  b->setAutoRaise(true);
  b->setIconSize(QSize(11, 11));
  return b;
}

QFrame* tinted_row(QWidget* parent, const QColor& fill) {
  auto* f = new QFrame(parent);
  f->setAutoFillBackground(false);
  // The id in the selector keeps the fill to this frame. A style sheet reaches down to child
  // widgets and a QLabel is itself a QFrame, so a bare QFrame rule would tint and round each label
  // in the row as well.
  f->setStyleSheet(QString("QFrame#tinted { background: rgba(%1,%2,%3,%4); border-radius: 6px; }")
                       .arg(fill.red())
                       .arg(fill.green())
                       .arg(fill.blue())
                       .arg(fill.alpha()));
  f->setObjectName("tinted");
  return f;
}


// Scales the picture to fill the whole size, whatever its proportions; with no picture the result
// stays black. The painter lives in the inner block so that it has let go of the pixmap before the
// return.
QPixmap thumbnail(const FeedbackPictureRef& picture, QSize size) {
  QPixmap pixmap(size);
  pixmap.fill(Qt::black);
  if (picture) {
    QPainter p(&pixmap);
    p.drawImage(QRect(QPoint(0, 0), size), feedback_qimage(*picture));
  }
  return pixmap;
}

// Enter, move and drop all ask this one filter, so what a drag is promised is what the drop
// delivers. Web addresses and files of other types are left out, and an empty result means the
// drag is not for the composer.
std::vector<std::string> accepted_local_files(const QMimeData& data) {
  std::vector<std::string> files;
  for (const QUrl& url : data.urls())
    if (url.isLocalFile() && isAcceptedFeedbackFile(url.toLocalFile().toStdString()))
      files.push_back(url.toLocalFile().toStdString());
  return files;
}

}  // namespace

// The colour is read once, from the palette the label has at the call, and made about two thirds
// opaque (170 of 255).
void set_secondary(QWidget* label) {
  QPalette p = label->palette();
  QColor c = p.color(QPalette::WindowText);
  c.setAlpha(170);
  p.setColor(QPalette::WindowText, c);
  label->setPalette(p);
}

// ---- Message field ----

WexoComposerTextEdit::WexoComposerTextEdit(QWidget* parent) : QPlainTextEdit(parent) {
  setObjectName("wexo.feedback.input");
  setAccessibleName("Describe a bug or idea");
  setPlaceholderText("Describe a bug or idea\u2026 (Enter to send)");
  QFont f = font();
  f.setPointSizeF(12);
  setFont(f);
  // Tab goes on to the next widget instead of typing a tab character.
  setTabChangesFocus(true);
}

// When an ancestor is moved to another window this field gets no ParentChange of its own; the Show
// that comes once it is visible again catches that case.
bool WexoComposerTextEdit::event(QEvent* event) {
  const bool handled = QPlainTextEdit::event(event);
  // A move to another window (or the first show in one) moves the observation.
  if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) observeWindow();
  return handled;
}

// Keeps the event filter on one window at a time: going from one window to another takes it off
// the first before it is put on the second. A field that is its own window observes nothing. The
// guarded pointer is null once the old window is destroyed, so the removal is then skipped.
void WexoComposerTextEdit::observeWindow() {
  QWidget* now = window();
  if (now == this) now = nullptr;
  if (observed_window_ == now) return;
  if (observed_window_) observed_window_->removeEventFilter(this);
  observed_window_ = now;
  if (now) now->installEventFilter(this);
}

// Compares window() as well, since the field may have left the observed window before the
// observation has moved. The event is only looked at and still goes on to the base class.
bool WexoComposerTextEdit::eventFilter(QObject* watched, QEvent* event) {
  // At once, before the palette system's own look at the keyboard, which
  // hands an idle palette's keyboard back to the document.
  if (watched == observed_window_ && event->type() == QEvent::WindowActivate && window() == observed_window_)
    windowBecameActive();
  return QPlainTextEdit::eventFilter(watched, event);
}

void WexoComposerTextEdit::windowBecameActive() {
  // focusWidget() is the child that holds the focus within the window, even while the window is
  // inactive. If that is a text widget, this field included, the user's place is kept; a button,
  // or nothing at all, gives way to the field.
  QWidget* focus = window()->focusWidget();
  const bool text_has_keyboard =
      qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus);
  if (!text_has_keyboard) setFocus(Qt::ActiveWindowFocusReason);
}

// Activates the window and takes the focus before the base class handles the press, which then
// places the cursor in a field that already has the keyboard.
void WexoComposerTextEdit::mousePressEvent(QMouseEvent* event) {
  if (QWidget* w = window(); w && w != this) {
    if (!w->isActiveWindow()) w->activateWindow();
    if (w->focusWidget() != this) setFocus(Qt::MouseFocusReason);
  }
  QPlainTextEdit::mousePressEvent(event);
}

// Key_Enter is the one on the keypad. Only Shift makes a line break; with another modifier, such
// as Alt, Enter that arrives here still sends. The key is consumed even when no onSend is set.
void WexoComposerTextEdit::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && !(event->modifiers() & Qt::ShiftModifier)) {
    if (onSend) onSend();
    event->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

// Qt asks this before it enables Paste or takes a drag. The base class knows only text, so without
// the first test a lone picture would be refused.
bool WexoComposerTextEdit::canInsertFromMimeData(const QMimeData* source) const {
  return WexoFeedbackComposerVM::canPaste(feedback_pasteboard(*source)) || QPlainTextEdit::canInsertFromMimeData(source);
}

// Tries files first, then pictures, then text, and stops at the first that fits. Files come first
// because copied files often carry their paths as text too, which would otherwise land in the
// message. onPasteImages answers false when it took nothing, and that lets the text through.
void WexoComposerTextEdit::insertFromMimeData(const QMimeData* source) {
  const WexoFeedbackPasteboard pb = feedback_pasteboard(*source);
  if (std::vector<std::filesystem::path> files = fileURLsFromPasteboard(pb); !files.empty()) {
    std::vector<std::string> paths;
    for (const auto& f : files) paths.push_back(f.string());
    if (onFiles) onFiles(paths);
    return;
  }
  if (onPasteImages && onPasteImages()) return;
  if (source->hasText()) QPlainTextEdit::insertFromMimeData(source);
}

void WexoComposerTextEdit::dragEnterEvent(QDragEnterEvent* event) {
  if (!accepted_local_files(*event->mimeData()).empty()) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return;
  }
  QPlainTextEdit::dragEnterEvent(event);
}

// Repeats the test of dragEnterEvent(), because the base class would otherwise judge each move by
// its own rules for text.
void WexoComposerTextEdit::dragMoveEvent(QDragMoveEvent* event) {
  if (!accepted_local_files(*event->mimeData()).empty()) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return;
  }
  QPlainTextEdit::dragMoveEvent(event);
}

// Passes on the accepted files of a mixed drop and leaves out the rest. With none accepted the
// base class handles the drop as text.
void WexoComposerTextEdit::dropEvent(QDropEvent* event) {
  std::vector<std::string> files = accepted_local_files(*event->mimeData());
  if (!files.empty()) {
    if (onFiles) onFiles(files);
    event->acceptProposedAction();
    return;
  }
  QPlainTextEdit::dropEvent(event);
}

// ---- Composer ----

WexoFeedbackComposerView::WexoFeedbackComposerView(WexoFeedbackComposerVM& vm, Options options, QWidget* parent)
    : WexoFeedbackDropZone(parent), vm_(vm), options_(std::move(options)) {
  setObjectName("wexo.feedback.composer");
  // The model's answer goes back to the drop zone, which accepts the drop only on true.
  onDrop = [this](const std::vector<WexoFeedbackDropItem>& items) { return vm_.acceptDrop(items); };
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  const QString cap = QString::fromStdString(platform::format_byte_count(utilities::kFeedbackMaxVideoBytes));

  // Compression of a recording.
  compression_ = tinted_row(this, feedback_accent(0.1));
  compression_->setToolTip("15 fps H.264, recompressed to fit " + cap);
  {
    auto* row = new QHBoxLayout(compression_);
    row->setContentsMargins(7, 7, 7, 7);
    row->setSpacing(7);
    auto* icon = new QLabel(compression_);
    icon->setPixmap(system_symbol_icon("film").pixmap(16, 16));
    row->addWidget(icon);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    compression_name_ = new QLabel(compression_);
    compression_text_ = new QLabel(compression_);
    compression_bar_ = new QProgressBar(compression_);
    compression_bar_->setFixedHeight(3);
    compression_bar_->setTextVisible(false);
    // A thousand steps move the bar more finely than whole percents would.
    compression_bar_->setRange(0, 1000);
    texts->addWidget(compression_name_);
    texts->addWidget(compression_text_);
    texts->addWidget(compression_bar_);
    row->addLayout(texts, 1);
    QToolButton* cancel = close_button("xmark.circle.fill", "Cancel the compression and drop this video", compression_);
    connect(cancel, &QToolButton::clicked, this, [this] { vm_.cancelVideo(); });
    row->addWidget(cancel);
  }
  column->addWidget(compression_);

  // The attached recording.
  recording_ = tinted_row(this, QColor(128, 128, 128, 26));
  {
    auto* row = new QHBoxLayout(recording_);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(7);
    recording_thumb_ = new QLabel(recording_);
    recording_thumb_->setFixedSize(52, 34);
    row->addWidget(recording_thumb_);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(1);
    recording_name_ = new QLabel(recording_);
    recording_info_ = new QLabel(recording_);
    texts->addWidget(recording_name_);
    texts->addWidget(recording_info_);
    row->addLayout(texts, 1);
    QToolButton* remove = close_button("xmark.circle.fill", "Remove this video (and its poster frame)", recording_);
    connect(remove, &QToolButton::clicked, this, [this] { vm_.removeVideoAttachments(); });
    row->addWidget(remove);
  }
  column->addWidget(recording_);

  // Chips of the other attachments and the slot counter.
  chips_ = new QWidget(this);
  chips_->setFixedHeight(40);
  chip_row_ = new QHBoxLayout(chips_);
  chip_row_->setContentsMargins(0, 0, 0, 0);
  chip_row_->setSpacing(4);
  column->addWidget(chips_);

  // The notice.
  notice_ = tinted_row(this, QColor(255, 149, 0, 36));
  {
    auto* row = new QHBoxLayout(notice_);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(6);
    auto* icon = new QLabel(notice_);
    icon->setPixmap(system_symbol_icon("exclamationmark.triangle.fill").pixmap(12, 12));
    row->addWidget(icon, 0, Qt::AlignTop);
    notice_text_ = new QLabel(notice_);
    notice_text_->setWordWrap(true);
    notice_text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    notice_text_->setObjectName("wexo.feedback.notice");
    row->addWidget(notice_text_, 1);
    QToolButton* close = close_button("xmark", "", notice_);
    // Only clears the notice in the model; the row itself is hidden by the refresh() that finds
    // none.
    connect(close, &QToolButton::clicked, this, [this] { vm_.setAttachNotice(std::nullopt); });
    row->addWidget(close, 0, Qt::AlignTop);
  }
  column->addWidget(notice_);

  // The text box.
  text_ = new WexoComposerTextEdit(this);
  text_->setMinimumHeight(options_.textHeight);
  // By default minimum and maximum are both 56, which fixes the height. With textFills there is
  // only the minimum, and the stretch of 1 given below lets the box take the spare room.
  if (!options_.textFills) text_->setMaximumHeight(options_.textHeight);
  text_->onSend = [this] {
    if (options_.onSend) options_.onSend();
  };
  text_->onFiles = [this](const std::vector<std::string>& files) {
    vm_.addFiles(std::vector<std::filesystem::path>(files.begin(), files.end()));
  };
  text_->onPasteImages = [this] {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && vm_.pasteFromClipboard(feedback_pasteboard(*data));
  };
  connect(text_, &QPlainTextEdit::textChanged, this, [this] {
    const std::string now = text_->toPlainText().toStdString();
    // Breaks the circle between field and model: when refresh() puts the draft into the field,
    // textChanged fires with a text the model already has, and nothing is written back.
    if (now != vm_.draft()) vm_.setDraft(now);
  });
  column->addWidget(text_, options_.textFills ? 1 : 0);

  // Tools, status and Send.
  auto* controls = new QHBoxLayout();
  controls->setSpacing(6);
  QToolButton* attach = tool_button("paperclip", "Attach\u2026", "Attach images or a screen recording\u2026", this);
  connect(attach, &QToolButton::clicked, this, [this] { chooseFiles(); });
  controls->addWidget(attach);
  QToolButton* paste_button = tool_button("doc.on.clipboard", "Paste", "Paste image (Ctrl+V)", this);
  connect(paste_button, &QToolButton::clicked, this, [this] { paste(); });
  controls->addWidget(paste_button);
  controls->addStretch(1);
  status_ = new QLabel(this);
  controls->addWidget(status_);
  activity_ = new QProgressBar(this);
  // An empty range makes the bar a moving busy sign with no percentage.
  activity_->setRange(0, 0);
  activity_->setFixedSize(40, 8);
  activity_->setTextVisible(false);
  controls->addWidget(activity_);
  // Escape is bound along with the button, so a host that gives no onCancel keeps that key for
  // itself.
  if (options_.onCancel) {
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(cancel, &QPushButton::clicked, this, [this] { options_.onCancel(); });
    controls->addWidget(cancel);
  }
  send_ = new QPushButton("Send", this);
  send_->setDefault(true);
  send_->setObjectName("wexo.feedback.send");
  send_->setAccessibleName("Send");
  connect(send_, &QPushButton::clicked, this, [this] {
    if (options_.onSend) options_.onSend();
  });
  // Works while the focus is anywhere inside the composer, and goes through the button, so it does
  // nothing while refresh() has Send disabled.
  auto* send_key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
  send_key->setContext(Qt::WidgetWithChildrenShortcut);
  connect(send_key, &QShortcut::activated, this, [this] {
    if (send_->isEnabled()) send_->click();
  });
  controls->addWidget(send_);
  column->addLayout(controls);

  // Footer.
  auto* footer = new QLabel(
      "Help \u25B8 Send Feedback\u2026, Window \u25B8 Feedback and the \U0001F4AC button all open this palette \u2014 "
      "one Korvi feedback inbox.",
      this);
  footer->setWordWrap(true);
  QFont small = footer->font();
  small.setPointSizeF(9.5);
  footer->setFont(small);
  set_secondary(footer);
  column->addWidget(footer);

  // Observers come after all the widgets, since refresh() uses them without null checks. The first
  // call below fills the rows without waiting for a change.
  observer_ = vm_.add_observer([this] { refresh(); });
  queue_observer_ = utilities::WexoFeedbackQueue::shared().add_pending_count_observer([this](int) { refresh(); });
  refresh();
}

// Both callbacks hold a bare pointer to this view, so they must be gone before it is.
WexoFeedbackComposerView::~WexoFeedbackComposerView() {
  vm_.remove_observer(observer_);
  utilities::WexoFeedbackQueue::shared().remove_pending_count_observer(queue_observer_);
}

// Sets each row from the current state rather than from what changed, so it can be called at any
// time and as often as needed. It may run inside a click on one of the chips it replaces.
void WexoFeedbackComposerView::refresh() {
  const auto& job = vm_.videoJob();
  compression_->setVisible(job.has_value());
  if (job) {
    compression_name_->setText(QString::fromStdString(job->name));
    const int percent = static_cast<int>(job->progress * 100);
    // The first pass is shown without a number: progress 0.25 reads "Compressing… 25%", and in
    // pass 2 "Compressing (pass 2)… 25%".
    compression_text_->setText(job->pass < 2 ? QString("Compressing\u2026 %1%").arg(percent)
                                             : QString("Compressing (pass %1)\u2026 %2%").arg(job->pass).arg(percent));
    // QProgressBar ignores a value outside its range, so an overshoot is clamped to keep the bar
    // moving; 0.25 becomes 250.
    compression_bar_->setValue(static_cast<int>(std::clamp(job->progress, 0.0, 1.0) * 1000));
  }

  const auto& pending = vm_.pending();
  // Points into the model's list, so it holds only as long as this call leaves that list alone.
  // The first video found is the one shown.
  const WexoFeedbackAttachment* video = nullptr;
  for (const auto& a : pending)
    if (a.isVideo && !video) video = &a;
  recording_->setVisible(video != nullptr);
  if (video) {
    recording_thumb_->setPixmap(thumbnail(video->preview, QSize(52, 34)));
    recording_name_->setText(QString::fromStdString(video->name));
    recording_info_->setText(QString::fromStdString(clipDurationText(video->duration.value_or(0)) + " \u00B7 " +
                               platform::format_byte_count(video->data.size()) + " \u00B7 15 fps"));
    recording_->setToolTip(QString::fromStdString(video->note.value_or("") + " \u2014 " + std::to_string(video->pixelWidth.value_or(0)) +
                             "\u00D7" + std::to_string(video->pixelHeight.value_or(0))));
  }

  // A chip's own click can get here: its button goes later, not now.
  while (QLayoutItem* item = chip_row_->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      // A widget taken out of the layout is still a child of the strip and would stay visible
      // until its deferred deletion.
      w->hide();
      w->deleteLater();
    }
    // Frees the layout item alone, not its widget. The stretch at the end has no widget, which is
    // why that is tested above.
    delete item;
  }
  bool any_chip = false;
  for (std::size_t i = 0; i < pending.size(); ++i) {
    const auto& a = pending[i];
    // The recording has its own row, so it and its poster get no chip, but they keep their places
    // in the list. With a video, its poster and a picture pending, the only chip carries index 2.
    if (a.isVideo || a.isVideoPoster) continue;
    any_chip = true;
    auto* chip = new QToolButton(chips_);
    chip->setFixedSize(36, 36);
    chip->setIconSize(QSize(32, 32));
    if (a.isArchive)
      chip->setIcon(system_symbol_icon("doc.zipper"));
    else if (a.preview)
      chip->setIcon(QIcon(thumbnail(a.preview, QSize(32, 32))));
    else
      chip->setIcon(system_symbol_icon("doc"));
    std::string tip = a.name + " (" + platform::format_byte_count(a.data.size()) + ")";
    if (a.note) tip += " \u2014 " + *a.note;
    chip->setToolTip(QString::fromStdString(tip + " \u2014 click to remove"));
    // The index is right only for the list as it is now; each refresh() makes new chips with new
    // indices.
    connect(chip, &QToolButton::clicked, this, [this, i] { vm_.removeAttachment(i); });
    chip_row_->addWidget(chip);
  }
  const int count = static_cast<int>(pending.size());
  // The count includes the recording and its poster. With only those two, and slots left, the
  // strip stays hidden; at the limit it appears even without a chip, to show that the slots are
  // full.
  chips_->setVisible(any_chip || count >= kFeedbackMaxAttachments);
  auto* counter = new QLabel(QString("%1/%2").arg(count).arg(kFeedbackMaxAttachments), chips_);
  counter->setObjectName("wexo.feedback.counter");
  counter->setToolTip(QString("%1 of %2 attachments used").arg(count).arg(kFeedbackMaxAttachments));
  counter->setStyleSheet(count >= kFeedbackMaxAttachments ? "color: orange;" : "");
  chip_row_->addWidget(counter);
  chip_row_->addStretch(1);

  notice_->setVisible(vm_.attachNotice().has_value());
  if (vm_.attachNotice()) notice_text_->setText(QString::fromStdString(*vm_.attachNotice()));

  // Setting the text resets the cursor and the undo history, so it is done only when the model's
  // draft differs, for instance after it was cleared or restored. During typing the two already
  // match.
  if (text_->toPlainText().toStdString() != vm_.draft()) text_->setPlainText(QString::fromStdString(vm_.draft()));

  const std::optional<std::string> status = options_.status ? options_.status() : std::nullopt;
  status_->setVisible(status && !status->empty());
  if (status) status_->setText(QString::fromStdString(*status));
  const int waiting = utilities::WexoFeedbackQueue::shared().pendingCount();
  activity_->setVisible(waiting >= 1);
  activity_->setToolTip(QString("%1 report%2 sending in the background").arg(waiting).arg(waiting == 1 ? "" : "s"));

  // Spaces alone count as empty, but one attachment is enough to send without text. A running
  // compression blocks Send as well, so a report cannot leave through the button without its
  // video.
  const bool blank = QString::fromStdString(vm_.draft()).trimmed().isEmpty() && pending.empty();
  const bool blocked = (options_.sendBlocked && options_.sendBlocked()) || blank || job.has_value();
  send_->setEnabled(!blocked);
  send_->setToolTip(job ? "Waiting for the video to finish compressing\u2026" : "Send this report");
}

// Serves the Paste button. Unlike a paste in the text field it ignores the model's answer and has
// no fallback to plain text.
void WexoFeedbackComposerView::paste() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (data) vm_.pasteFromClipboard(feedback_pasteboard(*data));
}

void WexoFeedbackComposerView::chooseFiles() {
  auto* panel = new QFileDialog(window(), "Attach to feedback");
  panel->setFileMode(QFileDialog::ExistingFiles);
  QStringList patterns;
  for (const char* ext : {"png", "jpg", "jpeg", "gif", "webp", "svg", "tiff", "tif", "heic", "heif", "bmp", "ico",
                          "jp2", "pdf", "eps", "ai", "psd", "sketch", "indd", "afdesign", "cdr", "zip"})
    patterns << QString("*.%1").arg(ext);
  // The list holds bare extensions; the "*." is added here.
  for (const std::string& ext : videoExtensions()) patterns << QString::fromStdString("*." + ext);
  panel->setNameFilters({"Images, documents and recordings (" + patterns.join(' ') + ")", "All files (*)"});
  // The composer may be destroyed while the panel is open. The choice is then dropped, but the
  // panel is still deleted.
  QPointer<WexoFeedbackComposerView> self(this);
  auto done = [self, panel](int result) {
    if (self && result == QDialog::Accepted) {
      std::vector<std::filesystem::path> files;
      for (const QString& f : panel->selectedFiles()) files.emplace_back(f.toStdString());
      self->vm_.addFiles(files);
    }
    panel->deleteLater();
  };
  // A palette host runs the panel and is handed the callback; without one, exec() blocks until the
  // user is done and the same callback gets its result.
  if (WexoPaletteHost* host = WexoPaletteHost::current())
    host->runFilePanel(panel, nullptr, done);
  else
    done(panel->exec());
}

}  // namespace brenlow
