/*
 * Shows the lines held by the view model in a list, under a header with the error filter, the line
 * count and a clear button. The buttons only call the view model, and what changes comes back
 * through its two callbacks: on_rows_change drives the Qt list model, on_change refreshes the
 * header and scrolls. The list model copies no rows but reads them from the view model on demand,
 * so it has to be gone before the view model is.
 */
#include "Brenlow/palettes/WexoDebugPaletteView.h"

#include <QAbstractListModel>
#include <QEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QToolButton>
#include <QVBoxLayout>

#include "Brenlow/models/palettes/WexoDebugPaletteVM.h"
#include "Brenlow/palettes/WexoDebugPhoto.h"
#include "Brenlow/windowing/system_symbol_icons.h"
#include "packages/utilities/logging/WexoDebugLog.h"

namespace brenlow {

namespace {

constexpr int kWidth = 340;
constexpr int kMinHeight = 160;
constexpr int kIdealHeight = 380;
constexpr int kFontPoints = 10;

// Light and dark values of the palette's two line colours.
struct LineColours {
  QColor normal;
  QColor error;
};

// Picks the pair by the window colour's HSL lightness: a backdrop of #202020 has about 0.13 and
// gets the bright pair, while one at exactly 0.5 already gets the dark-toned pair for light
// backdrops.
LineColours line_colours(const QWidget* widget) {
  // Dark when the window backdrop is darker than mid-grey.
  const bool dark = widget->palette().color(QPalette::Window).lightnessF() < 0.5;
  if (dark) return {QColor::fromRgbF(0.45f, 0.86f, 0.42f), QColor::fromRgbF(1.00f, 0.42f, 0.38f)};
  return {QColor::fromRgbF(0.10f, 0.42f, 0.05f), QColor::fromRgbF(0.78f, 0.10f, 0.06f)};
}

QFont sized_font(QFont font, bool semibold) {
  font.setPointSize(kFontPoints);
  font.setWeight(semibold ? QFont::DemiBold : QFont::Normal);
  return font;
}

}  // namespace

// The rows of the view model for the list view; rows are inserted and
// removed as the model reports them, never rebuilt.
class WexoDebugLogListModel : public QAbstractListModel {
 public:
  // Takes the view model's on_rows_change slot for as long as it lives and gives it back in the
  // destructor. The owner is both the QObject parent and the widget whose palette decides the text
  // colours.
  WexoDebugLogListModel(WexoDebugPaletteVM& vm, QWidget* owner) : QAbstractListModel(owner), vm_(vm), owner_(owner) {
    vm_.on_rows_change = [this](const WexoDebugPaletteVM::RowChange& change, bool done) { follow(change, done); };
  }
  ~WexoDebugLogListModel() override { vm_.on_rows_change = nullptr; }

  int rowCount(const QModelIndex& parent) const override {
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(vm_.row_count());
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= static_cast<int>(vm_.row_count())) return {};
    const auto row = static_cast<std::size_t>(index.row());
    switch (role) {
      case Qt::DisplayRole:
      case Qt::ToolTipRole:
        return QString::fromStdString(vm_.row_text(row));
      case Qt::ForegroundRole: {
        // Looked up on each request and not stored, so after a palette change a repaint is enough
        // to recolour the rows.
        const LineColours colours = line_colours(owner_);
        return vm_.row_is_error(row) ? colours.error : colours.normal;
      }
      case Qt::FontRole:
        return sized_font(QFontDatabase::systemFont(QFontDatabase::FixedFont), vm_.row_is_error(row));
      default:
        return {};
    }
  }

 private:
  // Turns one reported change into Qt's begin and end calls. It has to be called with done false
  // before the rows change and with done true afterwards, because attached views rely on that
  // bracket to keep their indexes right. Dropping 3 rows from the front announces rows 0 to 2; a
  // count of 0 would give a last row below the first, which Qt does not accept.
  void follow(const WexoDebugPaletteVM::RowChange& change, bool done) {
    using Kind = WexoDebugPaletteVM::RowChange::Kind;
    const int count = static_cast<int>(change.count);
    if (change.kind == Kind::reset) {
      done ? endResetModel() : beginResetModel();
    } else if (change.kind == Kind::drop_front) {
      done ? endRemoveRows() : beginRemoveRows({}, 0, count - 1);
    } else {
      // New rows go at the end, so the count before the change is the first new index: with 5 rows
      // and 2 arriving, rows 5 to 6 are announced. The value matters only for the begin call.
      const int first = static_cast<int>(vm_.row_count());
      done ? endInsertRows() : beginInsertRows({}, first, first + count - 1);
    }
  }

  WexoDebugPaletteVM& vm_;
  QWidget* owner_;
};

WexoDebugPaletteView::WexoDebugPaletteView(QWidget* parent)
    : QWidget(parent), vm_(std::make_unique<WexoDebugPaletteVM>(utilities::WexoDebugLog::shared())) {
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedWidth(kWidth);
  setMinimumHeight(kMinHeight);
  resize(kWidth, kIdealHeight);

  auto* header = new QHBoxLayout();
  header->setContentsMargins(8, 5, 8, 5);
  auto* show_image = new QToolButton();
  show_image->setAutoRaise(true);
  show_image->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  show_image->setIcon(system_symbol_icon("divuz"));
  show_image->setText("Show image as photo document…");
  show_image->setFont(sized_font(font(), false));
  show_image->setToolTip("DEBUG (M1.3): decode a bitmap file into a DivuzDocument and display it in the front canvas");
  connect(show_image, &QToolButton::clicked, this, [] { show_image_as_divuz_document(); });
  header->addWidget(show_image);
  header->addStretch(1);

  errors_button_ = new QToolButton();
  errors_button_->setAutoRaise(true);
  errors_button_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  connect(errors_button_, &QToolButton::clicked, this, [this] { vm_->toggle_errors_only(); });
  header->addWidget(errors_button_);
  line_count_ = new QLabel();
  line_count_->setFont(sized_font(font(), false));
  line_count_->setForegroundRole(QPalette::PlaceholderText);
  header->addWidget(line_count_);
  auto* clear = new QToolButton();
  clear->setAutoRaise(true);
  clear->setIcon(system_symbol_icon("trash"));
  // Without an icon the button would be blank, so it falls back to text.
  if (clear->icon().isNull()) clear->setText("Clear");
  connect(clear, &QToolButton::clicked, this, [this] { vm_->clear(); });
  header->addWidget(clear);

  auto* divider = new QFrame();
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Sunken);

  rows_ = new WexoDebugLogListModel(*vm_, this);
  list_ = new QListView();
  list_->setModel(rows_);
  // The palette is narrow and a failure's line long: lines wrap at the
  // width, and the whole line is also the row's tooltip.
  list_->setWordWrap(true);
  list_->setTextElideMode(Qt::ElideNone);
  list_->setResizeMode(QListView::Adjust);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setFrameShape(QFrame::NoFrame);
  // Together with the style sheet this lets the palette's backdrop show through behind the rows.
  list_->viewport()->setAutoFillBackground(false);
  list_->setStyleSheet("QListView { background: transparent; padding: 6px; }");

  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  stack->addLayout(header);
  stack->addWidget(divider);
  stack->addWidget(list_, 1);

  // The lambda keeps its own copy of this count and updates it on each call, which is why it is
  // mutable. A change that leaves the line count as it was refreshes the header but does not move
  // the scroll position.
  std::size_t shown_lines = vm_->line_count();
  vm_->on_change = [this, shown_lines]() mutable {
    refresh_header();
    // Follow the end whenever the number of lines changes.
    if (vm_->line_count() != shown_lines && vm_->row_count() > 0) list_->scrollToBottom();
    shown_lines = vm_->line_count();
  };
  // The callback reports only later changes, so lines logged before the palette opened are shown
  // and scrolled to here.
  refresh_header();
  if (vm_->row_count() > 0) list_->scrollToBottom();
}

WexoDebugPaletteView::~WexoDebugPaletteView() {
  // The callback captures this widget and must not fire while it is being torn down.
  vm_->on_change = nullptr;
  // Deleted by hand because QWidget would delete its children only after the vm_ member is
  // destroyed, and the list model's destructor still writes to the view model.
  delete rows_;
  rows_ = nullptr;
}

// The header's colours are stored in the button's palette and must be computed again, whereas the
// rows ask for theirs when painted and need only an update.
void WexoDebugPaletteView::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) {
    refresh_header();
    list_->viewport()->update();
  }
}

void WexoDebugPaletteView::refresh_header() {
  const bool only = vm_->errors_only();
  const std::size_t errors = vm_->error_count();
  errors_button_->setIcon(system_symbol_icon(only ? "exclamationmark.triangle.fill" : "exclamationmark.triangle"));
  errors_button_->setText(QString::number(errors));
  errors_button_->setFont(sized_font(font(), only));
  errors_button_->setToolTip(only ? "Show all lines" : "Show error lines only");
  // The error colour is full while the filter is on, even with no errors. With the filter off, 3
  // errors give it at 85% opacity, and 0 errors give the muted placeholder colour.
  QColor colour = line_colours(this).error;
  if (!only && errors == 0) {
    colour = palette().color(QPalette::PlaceholderText);
  } else if (!only) {
    colour.setAlphaF(0.85f);
  }
  QPalette button = errors_button_->palette();
  button.setColor(QPalette::ButtonText, colour);
  button.setColor(QPalette::WindowText, colour);
  errors_button_->setPalette(button);
  line_count_->setText(QString::number(vm_->line_count()));
}

}  // namespace brenlow
