/*
 * Shows a cropped picture of text, the text read from it and a list of matching fonts, and lets
 * the user choose one. The state lives in the shared view model: edits and row choices are written
 * to it, and its change notices come back as one queued refresh() that redraws the fields, the
 * list and the OK button. The search starts when the view is first shown and is cancelled when the
 * view is destroyed.
 */
#include "Brenlow/dialogs/WexoMatchFontDialogView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include "Brenlow/dialogs/kit/WexoAdjustDialogFooterWidget.h"

namespace brenlow {
namespace {

constexpr int kContentWidth = 480;

// An empty image gives a null pixmap. Others are scaled to fit with their proportions kept: at
// height 84 the box is 472 by 76, so a 944 by 100 crop becomes 472 by 50.
QPixmap previewPixmap(const WexoMatchFontGray& gray, int height) {
  if (gray.width <= 0 || gray.height <= 0) return {};
  // This image only borrows the grey pixels, one byte each with no padding between rows; the
  // copy() below gives the pixmap data of its own.
  QImage image(gray.pixels.data(), gray.width, gray.height, gray.width, QImage::Format_Grayscale8);
  return QPixmap::fromImage(image.copy()).scaled(kContentWidth - 8, height - 8, Qt::KeepAspectRatio,
                                                 Qt::SmoothTransformation);
}

}  // namespace

WexoMatchFontDialogView::WexoMatchFontDialogView(std::shared_ptr<WexoMatchFontVM> vm, std::function<void()> onCancel,
                                                 std::function<void(const WexoMatchFontCandidate&)> onOK,
                                                 QWidget* parent)
    : QWidget(parent), vm_(std::move(vm)), onCancel_(std::move(onCancel)), onOK_(std::move(onOK)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(12);

  auto* preview = new QLabel;
  preview->setFixedSize(kContentWidth, 84);
  preview->setAlignment(Qt::AlignCenter);
  preview->setFrameShape(QFrame::StyledPanel);
  preview->setPixmap(previewPixmap(vm_->cropImage(), 84));
  column->addWidget(preview);

  auto* textRow = new QHBoxLayout;
  textRow->setSpacing(8);
  textRow->addWidget(new QLabel(tr("Text:")));
  field_ = new QLineEdit;
  textRow->addWidget(field_, 1);
  column->addLayout(textRow);

  auto* statusRow = new QHBoxLayout;
  statusRow->setSpacing(8);
  status_ = new QLabel;
  QFont small = status_->font();
  small.setPointSize(11);
  status_->setFont(small);
  statusRow->addWidget(status_, 1);
  progress_ = new QProgressBar;
  // The bar counts in thousandths, matching the factor in refresh(): a progress of 0.25 shows as
  // 250.
  progress_->setRange(0, 1000);
  progress_->setTextVisible(false);
  progress_->setFixedWidth(120);
  statusRow->addWidget(progress_);
  column->addLayout(statusRow);

  list_ = new QListWidget;
  list_->setFixedSize(kContentWidth, 268);
  column->addWidget(list_);

  auto* note = new QLabel(tr("Matches are searched among the fonts installed on this computer."));
  QFont tiny = note->font();
  tiny.setPointSize(10);
  note->setFont(tiny);
  column->addWidget(note);
  auto* divider = new QFrame;
  divider->setFrameShape(QFrame::HLine);
  column->addWidget(divider);

  WexoAdjustDialogFooter::Config footer;
  footer.onOK = [this] {
    // With no candidate selected, OK ends the dialog in the same way as Cancel.
    if (std::optional<WexoMatchFontCandidate> chosen = vm_->selectedCandidate()) {
      if (onOK_) onOK_(*chosen);
    } else if (onCancel_) {
      onCancel_();
    }
  };
  footer.onCancelOrReset = [this] {
    if (onCancel_) onCancel_();
  };
  footer.okDisabled = true;
  footer_ = new WexoAdjustDialogFooterWidget(footer);
  column->addWidget(footer_);

  // textEdited reports typing only, so the setText() call in refresh() isn't taken for an edit by
  // the user.
  connect(field_, &QLineEdit::textEdited, this, [this](const QString& typed) {
    vm_->text.set(typed.toStdString());
    vm_->textDidChange();
  });
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    const auto& matches = vm_->matches.get();
    // The row is -1 when nothing is current, and that leaves the selection as it is. The font's
    // psName is stored instead of the row, so the choice survives a reordered list.
    if (row >= 0 && static_cast<std::size_t>(row) < matches.size()) vm_->selected.set(matches[row].psName);
  });

  // The guarded pointer turns a notice into nothing once the view is gone.
  QPointer<WexoMatchFontDialogView> self(this);
  observer_ = vm_->add_observer([self] {
    if (self) self->scheduleRefresh();
  });
  refresh();
}

WexoMatchFontDialogView::~WexoMatchFontDialogView() {
  // The observer goes first, so nothing that cancel() changes is reported to a view being
  // destroyed.
  vm_->remove_observer(observer_);
  vm_->cancel();
}

void WexoMatchFontDialogView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A widget gets a show event each time it is shown again, but the search must start only once.
  if (appeared_) return;
  appeared_ = true;
  vm_->start();
}

void WexoMatchFontDialogView::scheduleRefresh() {
  // Several changes in one turn of the event loop share a single redraw.
  if (refreshQueued_) return;
  refreshQueued_ = true;
  // Observers are told before a change; redraw once it is made.
  QTimer::singleShot(0, this, [this] {
    refreshQueued_ = false;
    refresh();
  });
}

void WexoMatchFontDialogView::refresh() {
  const QString text = QString::fromStdString(vm_->text.get());
  // Setting the text moves the cursor to the end, so it is left alone when it already matches what
  // the user is typing.
  if (field_->text() != text) field_->setText(text);
  status_->setText(QString::fromStdString(vm_->status.get()));
  progress_->setVisible(vm_->busy.get());
  progress_->setValue(static_cast<int>(vm_->progress.get() * 1000));
  refreshRows();
  footer_->setOkDisabled(!vm_->selectedCandidate());
}

void WexoMatchFontDialogView::refreshRows() {
  const auto& matches = vm_->matches.get();
  const std::string sampleText = vm_->text.get();
  // Clearing and refilling the list would emit currentRowChanged, whose handler would overwrite
  // the selection in the model.
  const QSignalBlocker block(list_);
  list_->clear();
  int current = -1;
  for (std::size_t i = 0; i < matches.size(); ++i) {
    const WexoMatchFontCandidate& c = matches[i];
    auto* item = new QListWidgetItem(list_);
    item->setToolTip(QString::fromStdString(c.family));
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(8, 5, 8, 5);
    line->setSpacing(10);
    auto* name = new QLabel;
    QFont nameFont = name->font();
    nameFont.setPointSize(11);
    name->setFont(nameFont);
    name->setFixedWidth(156);
    name->setText(name->fontMetrics().elidedText(QString::fromStdString(c.displayName), Qt::ElideMiddle, 156));
    auto* sample = new QLabel;
    QFont face(QString::fromStdString(c.family));
    face.setPixelSize(20);
    sample->setFont(face);
    // The sample shows the user's text in the candidate's font, or the font's own name while there
    // is no text.
    sample->setText(QString::fromStdString(sampleText.empty() ? c.displayName : sampleText));
    auto* score = new QLabel(QString::fromStdString(WexoMatchFontVM::scoreText(c.score)));
    score->setFont(nameFont);
    line->addWidget(name);
    line->addWidget(sample, 1);
    line->addWidget(score);
    // The list doesn't size an item by the widget set on it, so the finished row's height is
    // handed over here.
    item->setSizeHint(row->sizeHint());
    list_->setItemWidget(item, row);
    if (vm_->selected.get() && *vm_->selected.get() == c.psName) current = static_cast<int>(i);
  }
  // Stays -1 when the selected font isn't among the matches, which leaves no row current.
  list_->setCurrentRow(current);
}

}  // namespace brenlow
