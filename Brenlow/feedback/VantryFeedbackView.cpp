/*
 * Shows a feedback draft held by a composer model and feeds the user's actions back to it. Typing,
 * pasting, choosing files, the logs switch and Send call the model; its observer then runs
 * `refresh`, which copies the model's state into the widgets. The attachment chips are rebuilt
 * when their keys differ from those last shown. Clipboard data is first translated into the
 * pasteboard form that the shared paste functions understand. Once the model reports the feedback
 * as sent, the view calls its dismiss callback once and closes.
 */
#include "Brenlow/feedback/VantryFeedbackView.h"

#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

#include "Brenlow/windowing/system_symbol_icons.h"
#include "platform/numbers.h"

namespace brenlow {

namespace {

using utilities::VantryFeedbackAttachment;
using StateKind = utilities::VantryFeedbackComposerModel::State::Kind;

// Counts UTF-16 units, not visible characters: an emoji outside the basic plane counts as 2
// towards the limit.
std::size_t text_units(const QString& text) { return static_cast<std::size_t>(text.size()); }

// A missing name and one made of blanks both give an empty string, which the constructor uses to
// hide the account line.
std::string trimmed_name(const std::optional<std::string>& name) {
  if (!name) return {};
  return QString::fromStdString(*name).trimmed().toStdString();
}

QLabel* caption(const QString& text, bool secondary) {
  auto* label = new QLabel(text);
  QFont font = label->font();
  font.setPointSizeF(font.pointSizeF() * 0.85);
  label->setFont(font);
  label->setWordWrap(true);
  if (secondary) label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

std::string_view chip_symbol(const std::string& mime) {
  // `rfind` with position 0 is a prefix test, so image/png and image/jpeg both match here.
  if (mime.rfind("image/", 0) == 0) return "divuz";
  if (mime == "application/pdf") return "doc.richtext";
  if (mime == "text/html") return "doc.text.magnifyingglass";
  return "doc.plaintext";
}

}  // namespace

// Null data gives an empty board with no items; any other data gives exactly one item, even if it
// has no formats.
utilities::VantryPasteboard vantry_pasteboard_from(const QMimeData* data) {
  utilities::VantryPasteboard board;
  if (!data) return board;
  for (const QString& format : data->formats()) board.types.push_back(format.toStdString());
  if (data->hasUrls()) {
    // The file list is offered only when every URL is local. One web address among two files
    // leaves `files` unset, which also discards the empty path that address produced.
    bool all_local = !data->urls().isEmpty();
    std::vector<std::filesystem::path> files;
    for (const QUrl& url : data->urls()) {
      all_local = all_local && url.isLocalFile();
      files.push_back(url.toLocalFile().toStdString());
    }
    if (all_local) board.files = std::move(files);
  }
  // The clipboard holds one item; its types in the order the clipboard gives them.
  utilities::VantryPasteboard::Item item;
  for (const QString& format : data->formats()) {
    const QByteArray bytes = data->data(format);
    // A format that is announced but yields no bytes keeps its place in the list with no value.
    item.data.emplace_back(format.toStdString(),
                           bytes.isEmpty() ? std::nullopt : std::optional<std::string>(bytes.toStdString()));
  }
  if (data->hasImage() && !data->hasFormat("image/tiff")) {
    // A picture the toolkit read goes the TIFF road, as PNG.
    const QImage image = qvariant_cast<QImage>(data->imageData());
    QByteArray png;
    QBuffer buffer(&png);
    // A picture that can't be read or encoded adds nothing, so the type and its data are added
    // together or not at all.
    if (!image.isNull() && buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG")) {
      item.data.emplace_back("image/png", png.toStdString());
      board.types.push_back("image/png");
    }
  }
  board.items.push_back(std::move(item));
  return board;
}

VantryFeedbackTextEditor::VantryFeedbackTextEditor(QWidget* parent) : QPlainTextEdit(parent) {
  setAccessibleName("Feedback message");
  setFrameShape(QFrame::NoFrame);
  // The placeholder uses the same 5 as its left margin, which keeps the hint in line with the
  // typed text.
  document()->setDocumentMargin(5);
}

void VantryFeedbackTextEditor::focusInEvent(QFocusEvent* event) {
  // The base class handles the event first, so the editor's own focus handling is done before the
  // callback refreshes the view.
  QPlainTextEdit::focusInEvent(event);
  if (onFocusChange) onFocusChange(true);
}

void VantryFeedbackTextEditor::focusOutEvent(QFocusEvent* event) {
  QPlainTextEdit::focusOutEvent(event);
  if (onFocusChange) onFocusChange(false);
}

// Qt asks this before it offers a paste or accepts a drop. Without the first test, data that holds
// just a file or picture could be turned down as not being text.
bool VantryFeedbackTextEditor::canInsertFromMimeData(const QMimeData* source) const {
  return utilities::vantryPasteboardHasAttachmentCandidates(vantry_pasteboard_from(source)) ||
         QPlainTextEdit::canInsertFromMimeData(source);
}

void VantryFeedbackTextEditor::insertFromMimeData(const QMimeData* source) {
  // Attachments win over text: data that carries both a picture and words inserts no words.
  if (utilities::vantryPasteboardHasAttachmentCandidates(vantry_pasteboard_from(source)) || source->hasImage()) {
    if (onPasteAttachment) onPasteAttachment();
    return;
  }
  // Takes the plain text alone, so formatting from the source is dropped.
  QPlainTextEdit::insertPlainText(source->text());
}

VantryFeedbackView::VantryFeedbackView(std::shared_ptr<utilities::QiroVantryLite> client, std::string text,
                                       std::vector<VantryFeedbackAttachment> attachments,
                                       std::optional<std::string> accountName,
                                       std::optional<utilities::VantryFeedbackContext> context,
                                       std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent), on_dismiss_(std::move(onDismiss)) {
  // Created before the widgets because the editor's first text is read from it. The paste function
  // captures nothing and reads the clipboard when it is called, so it sees what is there at that
  // moment.
  model_ = std::make_unique<utilities::VantryFeedbackComposerModel>(
      std::move(client), std::move(text), std::move(attachments), std::move(context), [] {
        return utilities::vantryPasteboardAttachments(
            vantry_pasteboard_from(QGuiApplication::clipboard()->mimeData()),
            [](const std::string& tiff) -> std::optional<std::string> {
              // Converts TIFF bytes to PNG in memory; a failure to decode, open the buffer or
              // encode gives no value.
              QImage image;
              if (!image.loadFromData(reinterpret_cast<const uchar*>(tiff.data()), static_cast<int>(tiff.size()), "TIFF"))
                return std::nullopt;
              QByteArray png;
              QBuffer buffer(&png);
              if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return std::nullopt;
              return png.toStdString();
            });
      });
  setWindowTitle("New Feedback");

  auto* header = new QVBoxLayout();
  header->setContentsMargins(16, 12, 16, 12);
  header->setSpacing(6);
  const std::string account = trimmed_name(accountName);
  account_ = new QLabel(QString::fromStdString("Account: " + account));
  account_->setVisible(!account.empty());
  header->addWidget(account_);
  header->addWidget(caption("Describe the problem. Your account details aren't sent. Add attachments or logs only if "
                            "you want and they are relevant.",
                            true));

  editor_ = new VantryFeedbackTextEditor();
  // Set before `textChanged` is connected, so filling in the initial text is not reported to the
  // model as an edit.
  editor_->setPlainText(QString::fromStdString(model_->text));
  placeholder_ = new QLabel("Describe what happened");
  placeholder_->setForegroundRole(QPalette::PlaceholderText);
  // The hint lies over the editor in the same grid cell; clicks must pass through it to place the
  // cursor.
  placeholder_->setAttribute(Qt::WA_TransparentForMouseEvents);
  placeholder_->setContentsMargins(5, 8, 5, 8);
  auto* message = new QGridLayout();
  message->setContentsMargins(16, 0, 16, 0);
  message->addWidget(editor_, 0, 0);
  message->addWidget(placeholder_, 0, 0, Qt::AlignTop | Qt::AlignLeft);
  // The model knows nothing of focus, so the view refreshes itself here to show or hide the hint.
  editor_->onFocusChange = [this](bool focused) {
    editor_focused_ = focused;
    refresh();
  };
  editor_->onPasteAttachment = [this] { model_->pasteAttachments(); };
  connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
    // The text must reach the model before it is told of the change. A refresh that follows finds
    // both texts equal and leaves the editor alone, which ends the loop.
    model_->text = editor_->toPlainText().toStdString();
    model_->draftDidChange();
  });

  auto* lower = new QVBoxLayout();
  lower->setContentsMargins(16, 16, 16, 16);
  lower->setSpacing(12);
  auto* tools = new QHBoxLayout();
  attach_ = new QToolButton();
  attach_->setText("Add attachment");
  attach_->setIcon(system_symbol_icon("paperclip"));
  attach_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  attach_->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(attach_);
  connect(menu->addAction("Choose Files"), &QAction::triggered, this, [this] {
    QStringList filters;
    QString patterns;
    // Each extension adds a leading space, and the trim below removes the first: pdf and txt would
    // give "Attachments (*.pdf *.txt)".
    for (const auto& [extension, mime] : VantryFeedbackAttachment::mimeTypesByExtension()) patterns += " *." + QString::fromStdString(extension);
    const QStringList picked = QFileDialog::getOpenFileNames(this, "Choose Files", {}, "Attachments (" + patterns.trimmed() + ")");
    if (picked.isEmpty()) return;
    std::vector<std::filesystem::path> files;
    for (const QString& p : picked) files.push_back(p.toStdString());
    model_->importFiles(std::move(files));
  });
  connect(menu->addAction("Paste Attachment"), &QAction::triggered, this, [this] { model_->pasteAttachments(); });
  attach_->setMenu(menu);
  busy_ = new QProgressBar();
  // An empty range makes Qt show a moving busy bar instead of a percentage.
  busy_->setRange(0, 0);
  busy_->setMaximumWidth(60);
  counter_ = caption({}, true);
  counter_->setWordWrap(false);
  tools->addWidget(attach_);
  tools->addStretch(1);
  tools->addWidget(busy_);
  tools->addWidget(counter_);
  lower->addLayout(tools);

  chips_ = new QWidget();
  chip_row_ = new QHBoxLayout(chips_);
  chip_row_->setContentsMargins(1, 0, 1, 0);
  chip_row_->setSpacing(10);
  auto* strip = new QScrollArea();
  strip->setWidget(chips_);
  strip->setWidgetResizable(true);
  strip->setFrameShape(QFrame::NoFrame);
  strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  strip->setMaximumHeight(64);
  lower->addWidget(strip);
  // Remembers the scroll area around the chips, so that `refresh` can hide the whole strip and not
  // just its contents.
  chips_->setProperty("wexo_strip", QVariant::fromValue<QObject*>(strip));

  logs_ = new QCheckBox("Include logs");
  // `clicked` reports user actions only. `refresh` calls `setChecked`, which would fire `toggled`
  // and send the model's own value back to it.
  connect(logs_, &QCheckBox::clicked, this, [this](bool on) { model_->setIncludeDiagnosticLogs(on); });
  lower->addWidget(logs_);
  limit_ = caption("A maximum of three attachments can be sent, including logs. Remove an attachment or turn off "
                   "Include logs.",
                   false);
  limit_->setStyleSheet("color: red");
  lower->addWidget(limit_);
  failure_ = caption({}, false);
  failure_->setStyleSheet("color: red");
  lower->addWidget(failure_);

  send_ = new QPushButton("Send");
  QFont bold = send_->font();
  bold.setBold(true);
  send_->setFont(bold);
  send_->setDefault(true);
  connect(send_, &QPushButton::clicked, this, [this] { model_->send(); });
  auto* bar = new QHBoxLayout();
  bar->setContentsMargins(16, 8, 16, 0);
  bar->addStretch(1);
  bar->addWidget(send_);

  auto line = [] {
    auto* l = new QFrame();
    l->setFrameShape(QFrame::HLine);
    return l;
  };
  // Widgets created above without a parent become children of this view through its layouts, and
  // Qt deletes them with it.
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addLayout(bar);
  column->addLayout(header);
  column->addWidget(line());
  column->addLayout(message, 1);
  column->addWidget(line());
  column->addLayout(lower);

  // Registered after all the widgets exist, because `refresh` uses them without null tests. The
  // chips are built first, so the keys already match when the first refresh compares them.
  observer_ = model_->add_observer([this] { refresh(); });
  rebuild_chips();
  refresh();
}

// The observer captures `this`, so it is removed while the model still exists; members are
// destroyed after this body.
VantryFeedbackView::~VantryFeedbackView() { model_->remove_observer(observer_); }

std::vector<QToolButton*> VantryFeedbackView::remove_buttons() const {
  std::vector<QToolButton*> out;
  for (QToolButton* b : chips_->findChildren<QToolButton*>()) {
    // The preview buttons are tool buttons too; the index property marks the remove buttons, and
    // sorting by it gives list order whatever order Qt finds them in.
    if (b->property("wexo_remove").isValid()) out.push_back(b);
  }
  std::sort(out.begin(), out.end(), [](QToolButton* a, QToolButton* b) {
    return a->property("wexo_remove").toInt() < b->property("wexo_remove").toInt();
  });
  return out;
}

// Empties the row and builds one chip per attachment, then records the keys that `refresh`
// compares. The trailing stretch is a layout item without a widget, hence the inner test.
void VantryFeedbackView::rebuild_chips() {
  while (QLayoutItem* item = chip_row_->takeAt(0)) {
    if (QWidget* old = item->widget()) {
      // A chip may be the sender of the click that removed it: out of the
      // strip now, destroyed after the click.
      old->hide();
      // Detaching at once also keeps a chip that awaits deletion out of `remove_buttons`.
      old->setParent(nullptr);
      old->deleteLater();
    }
    // `takeAt` hands the layout item to the caller, so it must be deleted here.
    delete item;
  }
  const std::vector<VantryFeedbackAttachment>& list = model_->attachments();
  chip_keys_.clear();
  // A key joins name, type and size, as in "log.txt", "text/plain" and "120" on three lines.
  // `refresh` must build its keys in the same way, or it would rebuild the chips every time.
  for (const VantryFeedbackAttachment& a : list) chip_keys_.push_back(a.name() + "\n" + a.mimeType() + "\n" + std::to_string(a.data().size()));
  for (std::size_t k = 0; k < list.size(); ++k) {
    const VantryFeedbackAttachment& a = list[k];
    auto* chip = new QFrame();
    chip->setObjectName("VantryChip");
    // The selector names this frame, so the rounded background does not spread to the buttons
    // inside it.
    chip->setStyleSheet("#VantryChip { border-radius: 12px; background: rgba(128,128,128,26); }");
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(12, 9, 12, 9);
    row->setSpacing(9);
    auto* open = new QToolButton();
    open->setAutoRaise(true);
    open->setIcon(system_symbol_icon(chip_symbol(a.mimeType())));
    open->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const QString size = QString::fromStdString(platform::format_byte_count(a.data().size()));
    open->setText(QString::fromStdString(a.name()) + "\n" + QString::fromStdString(a.mimeType()) + " · " + size);
    open->setAccessibleName(QString::fromStdString("Preview " + a.name()));
    // Captures a copy of the attachment, since the model's list may change while the chip is still
    // shown.
    connect(open, &QToolButton::clicked, this, [this, a] { model_->preview(a); });
    auto* remove = new QToolButton();
    remove->setAutoRaise(true);
    remove->setIcon(system_symbol_icon("xmark.circle.fill"));
    if (remove->icon().isNull()) remove->setText("✕");
    remove->setAccessibleName(QString::fromStdString("Remove " + a.name()));
    remove->setProperty("wexo_remove", static_cast<int>(k));
    // Captures a position, which holds only for the list just drawn. A removal shortens the key
    // list, so the next refresh rebuilds the chips with new numbers.
    connect(remove, &QToolButton::clicked, this, [this, k] { model_->removeAttachment(static_cast<std::ptrdiff_t>(k)); });
    row->addWidget(open);
    row->addWidget(remove);
    chip_row_->addWidget(chip);
  }
  // Takes up the spare width, so a few chips stay together at the left.
  chip_row_->addStretch(1);
}

void VantryFeedbackView::refresh() {
  const utilities::VantryFeedbackComposerModel& m = *model_;
  const QString text = QString::fromStdString(m.text);
  // Setting equal text again would move the cursor, clear the undo history and signal another
  // change on every keystroke.
  if (editor_->toPlainText() != text) editor_->setPlainText(text);
  placeholder_->setVisible(text.isEmpty() && !editor_focused_);
  attach_->setEnabled(m.remainingAttachmentSlots() > 0);
  busy_->setVisible(m.isBusy());
  const std::size_t units = text_units(text);
  // The counter appears at 7001 units and turns red at 8001; exactly 8000 keeps the normal colour.
  counter_->setVisible(units > 7000);
  counter_->setText(QString::number(units) + " / 8000");
  counter_->setStyleSheet(units > 8000 ? "color: red" : "");
  std::vector<std::string> keys;
  for (const VantryFeedbackAttachment& a : m.attachments()) keys.push_back(a.name() + "\n" + a.mimeType() + "\n" + std::to_string(a.data().size()));
  // Rebuilding on difference alone keeps the chip buttons alive through refreshes caused by typing
  // or progress.
  if (keys != chip_keys_) rebuild_chips();
  if (auto* strip = qobject_cast<QWidget*>(chips_->property("wexo_strip").value<QObject*>())) {
    strip->setVisible(!m.attachments().empty());
  }
  logs_->setVisible(m.hasDiagnosticLogs());
  logs_->setChecked(m.includeDiagnosticLogs());
  // Logs take one of the three places: with two attachments they still fit, with three they can't
  // be turned on. If already on, the switch stays usable so they can be turned off.
  logs_->setEnabled(m.includeDiagnosticLogs() || m.attachments().size() <= 2);
  limit_->setVisible(m.exceedsAttachmentLimit());
  failure_->setVisible(m.state().kind == StateKind::failed);
  failure_->setText(QString::fromStdString(m.state().message));
  send_->setVisible(m.state().kind != StateKind::sent);
  // A failure without a stored submission keeps "Send", as there is nothing to repeat.
  send_->setText(m.state().kind == StateKind::failed && m.hasStoredSubmission() ? "Retry" : "Send");
  send_->setEnabled(m.canSend());
  // The content takes no input while busy or once sent.
  const bool locked = m.isBusy() || m.state().kind == StateKind::sent;
  editor_->setReadOnly(locked);
  // Replaces the enabled state set earlier in this method, adding the lock to the test for free
  // slots.
  attach_->setEnabled(!locked && m.remainingAttachmentSlots() > 0);
  // The preview opens in the desktop's viewer, once per copy.
  if (m.previewURL() && m.previewURL() != opened_preview_) {
    // Stored before opening, so later refreshes with the same path don't launch the viewer again.
    // A different path opens anew.
    opened_preview_ = m.previewURL();
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(m.previewURL()->string())));
  }
  if (m.state().kind == StateKind::sent && !dismissed_) {
    // Set first, because the callback or `close` may lead to another refresh. `close` still runs
    // on this object after the callback, so the callback must not delete the view directly;
    // `deleteLater` is suitable.
    dismissed_ = true;
    if (on_dismiss_) on_dismiss_();
    close();
  }
}

}  // namespace brenlow
