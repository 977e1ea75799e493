/*
 * Shows the pages of a PDF as a grid of cells to choose from. A cell only reports clicks and keys
 * through its callbacks; the picker passes them to model_, which holds the selection and answers
 * through its own callbacks, and these repaint cells, scroll and tell the owner. Thumbnails are
 * rendered one by one on a serial queue and handed to the cells on the main thread.
 */
#include "Brenlow/dialogs/WexoPDFPagePicker.h"

#include <cstring>

#include <QFont>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "platform/main_queue.h"
#include "platform/serial_queue.h"
#include "raster-formats/import/pdf_page_raster.h"

namespace brenlow {

namespace {

// The box a page is rendered into. setThumbnail() scales the result again to the cell's label, so
// the two sizes need not match.
constexpr int kThumbWidth = 120;
constexpr int kThumbHeight = 150;

QRect qrect(const WexoPDFPickerRect& r) {
  return QRect(static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width), static_cast<int>(r.height));
}

// The picker's add-or-remove key is Ctrl (Qt's ControlModifier).
bool shift_of(Qt::KeyboardModifiers m) { return m.testFlag(Qt::ShiftModifier); }
bool command_of(Qt::KeyboardModifiers m) { return m.testFlag(Qt::ControlModifier); }

QImage image_of(const photodoc::PdfPageBitmap& bitmap) {
  QImage image(bitmap.width, bitmap.height, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return image;
  for (int y = 0; y < bitmap.height; ++y)
    std::memcpy(image.scanLine(y), bitmap.argb.data() + static_cast<std::size_t>(y) * bitmap.width,
                static_cast<std::size_t>(bitmap.width) * 4);
  return image;
}

}  // namespace

WexoPDFThumbCell::WexoPDFThumbCell(std::int32_t pageIndex, const QRect& frame, QWidget* parent)
    : QWidget(parent), page_index_(pageIndex) {
  setGeometry(frame);
  setFocusPolicy(Qt::ClickFocus);
  image_view_ = new QLabel(this);
  // Leaves 6 at the sides and below and 24 above for the number: a 132 × 180 frame gives a 120 ×
  // 150 picture. Both labels let the mouse through, so the cell gets every click.
  image_view_->setGeometry(6, 24, frame.width() - 12, frame.height() - 30);
  image_view_->setAlignment(Qt::AlignCenter);
  image_view_->setAttribute(Qt::WA_TransparentForMouseEvents);
  number_label_ = new QLabel(QString::number(pageIndex + 1), this);
  number_label_->setGeometry(4, 4, frame.width() - 8, 16);
  number_label_->setAlignment(Qt::AlignCenter);
  QFont font = number_label_->font();
  font.setPixelSize(11);
  number_label_->setFont(font);
  number_label_->setForegroundRole(QPalette::PlaceholderText);
  number_label_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void WexoPDFThumbCell::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  update();
}

void WexoPDFThumbCell::setThumbnail(const QImage& image) {
  const QSize room = image_view_->size();
  image_view_->setPixmap(QPixmap::fromImage(image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

bool WexoPDFThumbCell::hasThumbnail() const { return !image_view_->pixmap().isNull(); }

// Any button gives the cell the focus, which is what brings the arrow keys here; only the left one
// changes the selection.
void WexoPDFThumbCell::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  if (event->button() != Qt::LeftButton) return;
  if (onSelect) onSelect(page_index_, shift_of(event->modifiers()), command_of(event->modifiers()));
}

// Qt delivers the second press here instead of to mousePressEvent(), so a quick Ctrl double-click
// calls onSelect once and does not undo itself.
void WexoPDFThumbCell::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The first click of the pair already selected the page.
  if (shift_of(event->modifiers()) || command_of(event->modifiers())) return;
  if (onCommit) onCommit();
}

// Arrows become steps of one column or row, with Shift passed along. Other keys go to the base
// class, which ignores them, so Return and Escape can still reach the dialog around the picker.
void WexoPDFThumbCell::keyPressEvent(QKeyEvent* event) {
  const bool shift = shift_of(event->modifiers());
  if (event->key() == Qt::Key_A && command_of(event->modifiers())) {
    if (onSelectAll) onSelectAll();
    return;
  }
  const auto send = [&](int dx, int dy) {
    if (onArrow) onArrow(dx, dy, shift);
  };
  switch (event->key()) {
    case Qt::Key_Up:
      return send(0, -1);
    case Qt::Key_Down:
      return send(0, 1);
    case Qt::Key_Left:
      return send(-1, 0);
    case Qt::Key_Right:
      return send(1, 0);
    default:
      QWidget::keyPressEvent(event);
  }
}

void WexoPDFThumbCell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPalette& p = palette();
  // Half the pen's width (2 when selected, 1 otherwise), so the stroke lies wholly inside the cell
  // and is not clipped at its edge.
  const qreal inset = selected_ ? 1 : 0.5;
  QPainterPath frame;
  frame.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 6, 6);
  if (selected_) {
    QColor fill = p.color(QPalette::Highlight);
    fill.setAlphaF(0.25);
    painter.fillPath(frame, fill);
    painter.setPen(QPen(p.color(QPalette::Highlight), 2));
  } else {
    painter.setPen(QPen(p.color(QPalette::Mid), 1));
  }
  painter.drawPath(frame);
}

// A null document gives a picker with no pages. The page count is taken from pdf_, since the pdf
// argument has been moved from by then; pdf_ must therefore be initialised before model_.
WexoPDFPagePicker::WexoPDFPagePicker(std::shared_ptr<const photodoc::PdfPages> pdf, bool allowsMultipleSelection,
                                     QObject* parent)
    : QObject(parent),
      pdf_(std::move(pdf)),
      model_(pdf_ ? pdf_->page_count() : 0, allowsMultipleSelection),
      alive_(std::make_shared<bool>(true)) {
  const int width = static_cast<int>(WexoPDFPagePickerModel::kWidth);
  const int scroll_height = static_cast<int>(WexoPDFPagePickerModel::kScrollHeight);
  // Without multiple selection there is no footer and no count label, hence the tests of
  // count_label_ further down.
  const int footer = allowsMultipleSelection ? static_cast<int>(WexoPDFPagePickerModel::kFooterHeight) : 0;
  container_ = new QWidget;
  container_->setFixedSize(width, scroll_height + footer);
  scroll_ = new QScrollArea(container_);
  scroll_->setGeometry(0, 0, width, scroll_height);
  scroll_->setFrameShape(QFrame::StyledPanel);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The document keeps the size the model worked out; resizing it to the viewport would not fit
  // the cell frames, which are fixed.
  scroll_->setWidgetResizable(false);

  const WexoPDFPickerLayout& layout = model_.layout();
  auto* document = new QWidget;
  document->resize(static_cast<int>(layout.document.width), static_cast<int>(layout.document.height));
  grid_ = new QWidget(document);
  grid_->setGeometry(qrect(layout.grid));
  scroll_->setWidget(document);

  if (allowsMultipleSelection) {
    auto* bar = new QWidget(container_);
    bar->setGeometry(0, scroll_height, width, footer);
    auto* all = new QPushButton(tr("Select All"), bar);
    QFont small = all->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    all->setFont(small);
    all->setToolTip(tr("Select every page \u2014 each opens as its own document. Shift-click selects a range, "
                       "Ctrl-click adds or removes a page."));
    all->adjustSize();
    all->setGeometry(0, (footer - all->height()) / 2, std::max(90, all->width()), all->height());
    connect(all, &QPushButton::clicked, this, [this] { select_all_clicked(); });
    count_label_ = new QLabel(bar);
    count_label_->setFont(small);
    count_label_->setForegroundRole(QPalette::PlaceholderText);
    count_label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    count_label_->setGeometry(200, 7, 280, 16);
  }

  // cells_[i] is the cell of page i, and the vector does not change after this loop, so the
  // model's indices are used on it directly.
  for (std::int32_t i = 0; i < model_.pageCount(); ++i) {
    auto* cell = new WexoPDFThumbCell(i, qrect(model_.cellFrame(i)), grid_);
    cell->onSelect = [this](std::int32_t index, bool shift, bool command) { select(index, shift, command); };
    // Wrapped rather than copied, because the owner sets the picker's onCommit only after
    // construction.
    cell->onCommit = [this] {
      if (onCommit) onCommit();
    };
    cell->onArrow = [this](std::int32_t dx, std::int32_t dy, bool shift) { arrow(dx, dy, shift); };
    cell->onSelectAll = [this] { select_all_clicked(); };
    cells_.push_back(cell);
  }
  model_.onMarksChanged = [this](const std::set<std::int32_t>& changed) { refreshMarks(changed); };
  model_.onScrollTo = [this](std::int32_t index) {
    if (index >= 0 && index < static_cast<std::int32_t>(cells_.size())) scroll_->ensureWidgetVisible(cells_[index], 0, 8);
  };
  model_.onPageChange = [this](std::int32_t index) {
    if (count_label_) count_label_->setText(QString::fromStdString(model_.countText()));
    if (onPageChange) onPageChange(index);
  };
  // The model chose its first selection before the callbacks above were set, so the marks and the
  // count are brought up to date by hand.
  std::set<std::int32_t> initial = model_.selected();
  refreshMarks(initial);
  if (count_label_) count_label_->setText(QString::fromStdString(model_.countText()));
  startThumbnails();
}

// The flag must fall before the queue goes: jobs still waiting then return at once instead of
// rendering. Results already posted to the main queue find the flag false, or gone, and touch no
// cell.
WexoPDFPagePicker::~WexoPDFPagePicker() {
  *alive_ = false;
  // Waits for the thumbnail under way; the rest see the picker gone.
  thumb_queue_.reset();
  delete container_.data();
}

void WexoPDFPagePicker::select_all_clicked() { model_.selectAll(); }

void WexoPDFPagePicker::select(std::int32_t index, bool shift, bool command) { model_.select(index, shift, command); }

// The focus follows the selection, so the next arrow key arrives at the new cell. No target means
// no move, and the focus stays.
void WexoPDFPagePicker::arrow(std::int32_t dx, std::int32_t dy, bool shift) {
  if (const std::optional<std::int32_t> target = model_.arrow(dx, dy, shift))
    cells_[static_cast<std::size_t>(*target)]->setFocus(Qt::OtherFocusReason);
}

// The set only says which cells to look at; whether each is marked is read from the model. Indices
// outside the grid are skipped.
void WexoPDFPagePicker::refreshMarks(const std::set<std::int32_t>& changed) {
  for (std::int32_t i : changed)
    if (i >= 0 && i < static_cast<std::int32_t>(cells_.size()))
      cells_[static_cast<std::size_t>(i)]->setSelected(model_.selected().contains(i));
}

// Queues one job per page in page order, so the first pages fill first. With no document or no
// pages no queue is made.
void WexoPDFPagePicker::startThumbnails() {
  if (!pdf_ || cells_.empty()) return;
  thumb_queue_ = std::make_unique<platform::SerialQueue>("wexo.pdf.thumbs");
  // The worker's own document: poppler documents serve one thread each.
  auto own = std::make_shared<std::unique_ptr<photodoc::PdfPages>>();
  // Shares the file's bytes, so a job can open its document without touching pdf_.
  const std::shared_ptr<const std::string> data = pdf_->data();
  const std::weak_ptr<bool> alive = alive_;
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(cells_.size()); ++i) {
    thumb_queue_->async([this, own, data, alive, i] {
      if (alive.expired() || !*alive.lock()) return;
      // Opened by the first job on the worker thread and kept for the later ones. A failed open
      // leaves it null, and the next job tries again.
      if (!*own) *own = photodoc::PdfPages::open(data);
      if (!*own) return;
      // Page numbers count from 1 here, cells from 0. A page that cannot be rendered leaves its
      // cell without a picture and the others go on.
      std::optional<photodoc::PdfPageBitmap> bitmap = (*own)->thumbnail(i + 1, kThumbWidth, kThumbHeight);
      if (!bitmap) return;
      auto image = std::make_shared<QImage>(image_of(*bitmap));
      // Widgets may be touched only on the main thread. The picker can be destroyed between the
      // post and its turn, so the flag is checked again before cells_ is used.
      platform::main_queue_post([this, alive, image, i] {
        const std::shared_ptr<bool> still = alive.lock();
        if (!still || !*still) return;
        cells_[static_cast<std::size_t>(i)]->setThumbnail(*image);
        ++thumbnails_arrived_;
      });
    });
  }
}

}  // namespace brenlow
