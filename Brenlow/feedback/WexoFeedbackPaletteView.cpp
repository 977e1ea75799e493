/*
 * Lays out the feedback palette: an introduction card, the history of messages and a composer
 * below. The composer is given the same chat model that supplies the history, so text and
 * attachments of a failed message can return to it through the model. Changes in the model or the
 * settings call refresh(), which shows or hides the card and builds all history rows anew. Row
 * buttons name their message by its time stamp, not by its position, so they do not depend on the
 * order of the list.
 */
#include "Brenlow/feedback/WexoFeedbackPaletteView.h"

#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "Brenlow/feedback/WexoFeedbackComposerView.h"
#include "Brenlow/feedback/feedback_qt_bridge.h"
#include "Brenlow/models/feedback/WexoFeedbackChatVM.h"
#include "Brenlow/windowing/system_symbol_icons.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/numbers.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {



QString rgba(const QColor& c) {
  return QString("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

QLabel* small_label(const QString& text, double points, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  QFont f = l->font();
  f.setPointSizeF(points);
  l->setFont(f);
  return l;
}

// The forum's address, once one is configured (https only).
QUrl forum_address() {
  // An unset, malformed or non-https address gives an empty URL, and the constructor then adds no
  // forum link.
  const QUrl url(QString::fromStdString(platform::UserDefaults::shared().get_string("WexoFeedbackForumURL", "")));
  return url.isValid() && url.scheme() == "https" ? url : QUrl();
}

}  // namespace

WexoFeedbackPaletteView::WexoFeedbackPaletteView(WexoFeedbackChatVM& chat, QWidget* parent)
    : WexoFeedbackDropZone(parent), chat_(chat) {
  setObjectName("wexo.feedback.palette");
  setMinimumSize(280, 360);
  // Covers drops on the card and the history; the composer below is a drop zone of its own and
  // gets its drags first.
  onDrop = [this](const std::vector<WexoFeedbackDropItem>& items) { return chat_.acceptDrop(items); };
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 10, 10, 10);
  column->setSpacing(8);

  intro_ = new QFrame(this);
  intro_->setObjectName("introCard");
  // Selected by id, because the labels inside are QFrames too and would take the fill and corners
  // as well.
  intro_->setStyleSheet("QFrame#introCard { background: " + rgba(feedback_accent(0.09)) + "; border-radius: 8px; }");
  {
    auto* row = new QHBoxLayout(intro_);
    row->setContentsMargins(9, 9, 9, 9);
    row->setSpacing(8);
    auto* icon = new QLabel(intro_);
    icon->setPixmap(system_symbol_icon("bubble.left.and.exclamationmark.bubble.right.fill").pixmap(20, 20));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    QLabel* title = small_label("Send us your feedback", 12, intro_);
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    texts->addWidget(title);
    const std::string explanation =
        "Found a bug or have an idea? Tell us here \u2014 every report is tracked and reviewed. Drag or paste "
        "screenshots and files (PNG, JPEG, SVG; TIFF/HEIC become PNG). An .ai, .eps or .pdf is sent BOTH as a PNG "
        "preview and as the zipped original, so we get your real file \u2014 up to " +
        std::to_string(utilities::kFeedbackMaxAttachments) +
        " attachments, max 5 MB each. You can also attach ONE screen recording: it is recompressed here to " +
        std::to_string(utilities::kFeedbackVideoFps) + " fps, max " +
        platform::format_byte_count(utilities::kFeedbackMaxVideoBytes) +
        ", and takes 2 of those slots (the clip and its poster frame).";
    QLabel* text = small_label(QString::fromStdString(explanation), 10.5, intro_);
    text->setWordWrap(true);
    set_secondary(text);
    texts->addWidget(text);
    // Read once, while the palette is built, and copied into the click handler; a later change of
    // the setting shows in the next palette that is made.
    if (const QUrl forum = forum_address(); !forum.isEmpty()) {
      auto* link = new QPushButton(system_symbol_icon("bubble.left.and.bubble.right"), "Community Forum", intro_);
      link->setFlat(true);
      link->setToolTip("Open the community forum in your browser \u2014 shared with Krel, our sibling app");
      connect(link, &QPushButton::clicked, this, [forum] { QDesktopServices::openUrl(forum); });
      texts->addWidget(link, 0, Qt::AlignLeft);
    }
    row->addLayout(texts, 1);
    auto* hide = new QToolButton(intro_);
    hide->setIcon(system_symbol_icon("xmark"));
    if (hide->icon().isNull()) hide->setText("\u00D7");
    hide->setIconSize(QSize(9, 9));
    hide->setAutoRaise(true);
    hide->setToolTip("Hide this message");
    hide->setAccessibleName("Hide this message");
    hide->setObjectName("wexo.feedback.intro.hide");
    hide->setFocusPolicy(Qt::NoFocus);  // typing in the palette never hides the card
    connect(hide, &QToolButton::clicked, this, [] {
      // Changes one field in a copy of the whole record, so the other settings are written back as
      // they were. The card is not hidden here: its visibility is decided in refresh(), from the
      // settings.
      utilities::CRSettings record = utilities::CRPrefUIObj::shared().settings();
      record.feedback_intro_hidden = true;
      utilities::CRPrefUIObj::shared().set_settings(std::move(record));
      utilities::CRPrefUIObj::shared().save_pref();
    });
    row->addWidget(hide, 0, Qt::AlignTop);
  }
  column->addWidget(intro_);

  list_ = new QScrollArea(this);
  // Lets the rows take the width of the scroll area, so that they can align to its right edge.
  list_->setWidgetResizable(true);
  list_->setFrameShape(QFrame::NoFrame);
  rows_ = new QWidget(list_);
  rows_layout_ = new QVBoxLayout(rows_);
  rows_layout_->setContentsMargins(2, 2, 2, 2);
  rows_layout_->setSpacing(4);
  list_->setWidget(rows_);
  list_->setMinimumHeight(60);
  column->addWidget(list_, 1);

  WexoFeedbackComposerView::Options options;
  options.textHeight = 56;
  options.onSend = [this] { chat_.send(); };
  composer_ = new WexoFeedbackComposerView(chat_, std::move(options), this);
  column->addWidget(composer_);

  observer_ = chat_.add_observer([this] { refresh(); });
  // The deferred call can come after the palette is gone, when removing the observer no longer
  // helps; the guarded pointer turns it into nothing.
  QPointer<WexoFeedbackPaletteView> self(this);
  settings_observer_ = utilities::CRPrefUIObj::shared().add_observer([self](const utilities::CRSettings&) {
    // Called before the record changes: read it a turn later.
    QTimer::singleShot(0, [self] {
      if (self) self->refresh();
    });
  });
  refresh();
}

// The chat callback holds a bare pointer to this view, so it must be removed before the view goes.
WexoFeedbackPaletteView::~WexoFeedbackPaletteView() {
  chat_.remove_observer(observer_);
  utilities::CRPrefUIObj::shared().remove_observer(settings_observer_);
}

void WexoFeedbackPaletteView::refresh() {
  intro_->setVisible(!utilities::CRPrefUIObj::shared().settings().feedback_intro_hidden_on());
  rebuild_history();
}

void WexoFeedbackPaletteView::rebuild_history() {
  while (QLayoutItem* item = rows_layout_->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      // Deletion is deferred because a click on a row's own button, such as Retry, can lead here.
      // Until then the old row would still be drawn, so it is hidden at once.
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  // The stretch comes before the rows, so a short history sits at the bottom, next to the
  // composer.
  rows_layout_->addStretch(1);
  for (const WexoFeedbackEntry& entry : chat_.history()) {
    auto* row = new QWidget(rows_);
    auto* lines = new QVBoxLayout(row);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    // The result has three states. One that is not yet known does not equal false, so only a
    // definite failure dims the bubble and brings up the error and the buttons.
    const bool failed = entry.ok == false;

    QLabel* bubble = small_label(entry.text.empty() ? QString("(no text)") : QString::fromStdString(entry.text), 11, row);
    bubble->setWordWrap(true);
    bubble->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bubble->setObjectName("wexo.feedback.bubble");
    bubble->setStyleSheet("QLabel { color: white; background: " + rgba(feedback_accent(failed ? 0.45 : 0.9)) +
                          "; border-radius: 11px; padding: 6px 9px; }");
    // Layouts in a scroll area do not ask wrapped labels for their height:
    // the bubble is given its width and the height that takes.
    const int natural = bubble->fontMetrics().horizontalAdvance(bubble->text()) + 24;
    // The 24 covers the padding of 9 on each side and leaves 6 to spare. Text measuring 100 gives
    // a bubble of 124; text of 300 would need 324, is held at 240 and wraps.
    const int width = std::min(natural, 240);
    bubble->setFixedWidth(width);
    bubble->setMinimumHeight(bubble->heightForWidth(width));
    lines->addWidget(bubble, 0, Qt::AlignRight);

    if (entry.video) {
      auto* chip = new QWidget(row);
      auto* chip_row = new QHBoxLayout(chip);
      chip_row->setContentsMargins(3, 3, 3, 3);
      chip_row->setSpacing(5);
      auto* thumb = new QLabel(chip);
      QPixmap pixmap(40, 26);
      pixmap.fill(Qt::black);
      // Without a stored poster the thumbnail stays black, so the chip keeps its size.
      if (FeedbackPictureRef poster = chat_.sentPoster(entry.ts)) {
        QPainter p(&pixmap);
        p.drawImage(pixmap.rect(), feedback_qimage(*poster));
      }
      thumb->setPixmap(pixmap);
      chip_row->addWidget(thumb);
      chip_row->addWidget(small_label(QString::fromStdString(clipDurationText(entry.video->duration) + " \u00B7 " +
                                        platform::format_byte_count(entry.video->bytes)),
                                      9, chip));
      chip->setToolTip(QString::fromStdString(entry.video->name + " \u2014 sent at 15 fps"));
      lines->addWidget(chip, 0, Qt::AlignRight);
    }

    std::string status;
    if (entry.imageCount >= 1) status += "\U0001F4CE" + std::to_string(entry.imageCount) + "  ";
    // The time stamp is in milliseconds since the epoch, and serves as the message's key in the
    // calls to the model as well.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(entry.ts));
    status += QLocale().toString(when, QLocale::ShortFormat).toStdString() + "  ";
    // With no result yet, the line reads "queued" if the entry is marked so and otherwise shows
    // just an ellipsis; with one, it reads "sent" or "failed".
    if (!entry.ok)
      status += entry.queued.value_or(false) ? "\u23F3 queued" : "\u2026";
    else
      status += *entry.ok ? "\u2713 sent" : "\u2717 failed";
    QLabel* status_line = small_label(QString::fromStdString(status), 9, row);
    set_secondary(status_line);
    status_line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    status_line->setObjectName("wexo.feedback.status");
    lines->addWidget(status_line, 0, Qt::AlignRight);

    if (failed) {
      if (entry.err) {
        QLabel* err = small_label(QString::fromStdString(*entry.err), 9.5, row);
        err->setStyleSheet("color: red;");
        err->setWordWrap(true);
        err->setTextInteractionFlags(Qt::TextSelectableByMouse);
        lines->addWidget(err, 0, Qt::AlignRight);
      }
      // The buttons need the stored message, so a failed entry without one shows only its error.
      if (chat_.hasOutbox(entry.ts)) {
        auto* actions = new QHBoxLayout();
        actions->setSpacing(4);
        actions->addStretch(1);
        // Copied for the click handlers, which run long after this loop's entry has gone out of
        // scope.
        const double ts = entry.ts;
        auto* retry = new QPushButton(system_symbol_icon("arrow.clockwise"), "Retry", row);
        retry->setToolTip("Sending failed \u2014 retry with the same text and attachments");
        connect(retry, &QPushButton::clicked, this, [this, ts] { chat_.retry(ts); });
        actions->addWidget(retry);
        // Offered only if there are attachments to leave out; otherwise it would do the same as
        // Retry.
        if (chat_.hasOutboxAttachments(ts)) {
          auto* text_only = new QPushButton("Send text only", row);
          text_only->setToolTip("Re-send just the message, without the attachments");
          connect(text_only, &QPushButton::clicked, this, [this, ts] { chat_.retryWithoutAttachments(ts); });
          actions->addWidget(text_only);
        }
        auto* put_back = new QPushButton(system_symbol_icon("arrow.uturn.left"), "", row);
        put_back->setToolTip("Put this message back in the composer so nothing is lost");
        connect(put_back, &QPushButton::clicked, this, [this, ts] { chat_.restoreToComposer(ts); });
        actions->addWidget(put_back);
        lines->addLayout(actions);
      }
    }
    rows_layout_->addWidget(row);
  }
  // Goes to the end only when the number of entries has changed. A message that turns from queued
  // to sent rebuilds the rows too, but must not pull a reader away from older ones.
  if (chat_.history().size() != shown_entries_) {
    shown_entries_ = chat_.history().size();
    QPointer<QScrollArea> list(list_);
    // The scroll range does not include the new rows until the layout has run, so the maximum is
    // read a turn later.
    QTimer::singleShot(0, [list] {
      if (list) list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    });
  }
}

}  // namespace brenlow
