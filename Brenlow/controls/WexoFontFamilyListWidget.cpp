/*
 * Shows a searchable, filtered list of font families with a text sample in each.
 * WexoFontFamilyList decides what is visible, active and selected; refreshRows() copies its
 * recents and families into WexoFontFamilyRows, and FamilyRowDelegate paints those rows while
 * asking the list for the marks and the sample. Changes to the query or category must therefore be
 * followed by refreshRows(), while a change of the active row or the sample needs only a repaint.
 * Pointer events arrive through the view's two callbacks and keys through an event filter on the
 * search field. listShown() and listHidden() bracket each showing.
 */
#include "Brenlow/controls/WexoFontFamilyListWidget.h"

#include <QAbstractListModel>
#include <QButtonGroup>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "Brenlow/controls/control_size.h"
#include "Brenlow/windowing/system_symbol_icons.h"

namespace brenlow {

namespace {

enum class RowKind { recent, all, divider, empty };

struct Row {
  RowKind kind;
  std::string family;
  // Index among the visible family rows, recents first.
  std::size_t visible = 0;
};

constexpr int kFamilyRole = Qt::UserRole + 1;

QFont design_font(double points, QFont::Weight weight = QFont::Normal) {
  QFont font;
  // The size is set in pixels, so it doesn't vary with the screen's resolution setting; a fraction
  // is cut off, so 11.9 gives 11.
  font.setPixelSize(static_cast<int>(points));
  font.setWeight(weight);
  return font;
}

}  // namespace

// The list's rows: the recents, a divider, "No matching fonts" when both
// parts are empty, and all families.
class WexoFontFamilyRows : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;

  // Numbers the family rows straight through both parts and skips the divider: recents A, B and
  // families A, C give A 0, B 1, divider, A 2, C 3. The reset invalidates persistent indexes,
  // among them the view's pressed row, and Row pointers taken earlier.
  void reset(const std::vector<std::string>& recents, const std::vector<std::string>& all) {
    beginResetModel();
    rows.clear();
    // One extra place is enough, because the divider needs a recent and the empty row needs both
    // parts empty, so they never occur together.
    rows.reserve(recents.size() + all.size() + 1);
    std::size_t visible = 0;
    for (const std::string& family : recents) rows.push_back({RowKind::recent, family, visible++});
    if (!recents.empty()) rows.push_back({RowKind::divider, {}, 0});
    if (recents.empty() && all.empty()) rows.push_back({RowKind::empty, {}, 0});
    for (const std::string& family : all) rows.push_back({RowKind::all, family, visible++});
    endResetModel();
  }

  int rowCount(const QModelIndex& parent) const override {
    // Rows have no children, so a valid parent has to answer 0.
    return parent.isValid() ? 0 : static_cast<int>(rows.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= static_cast<int>(rows.size())) return {};
    const Row& row = rows[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole || role == kFamilyRole) return QString::fromStdString(row.family);
    if (role == Qt::AccessibleTextRole) {
      return row.kind == RowKind::empty ? QStringLiteral("No matching fonts") : QString::fromStdString(row.family);
    }
    return {};
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    if (!index.isValid()) return Qt::NoItemFlags;
    const RowKind kind = rows[static_cast<std::size_t>(index.row())].kind;
    // The view's mouse handlers test this flag, so it is what keeps the divider and the empty row
    // from being hovered or clicked.
    return kind == RowKind::recent || kind == RowKind::all ? Qt::ItemIsEnabled : Qt::NoItemFlags;
  }
  // Null for an index outside the list. The pointer is into rows and lasts only until the next
  // reset().
  const Row* row(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= static_cast<int>(rows.size())) return nullptr;
    return &rows[static_cast<std::size_t>(index.row())];
  }

  std::vector<Row> rows;
};

namespace {

// Draws a row: the family's name, an en dash and the sample in the family.
class FamilyRowDelegate : public QStyledItemDelegate {
 public:
  FamilyRowDelegate(WexoFontFamilyRows& rows, WexoFontFamilyList& list, QObject* parent)
      : QStyledItemDelegate(parent), rows_(rows), list_(list) {}

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
    const Row* row = rows_.row(index);
    if (!row) return {};
    if (row->kind == RowKind::divider) return {WexoFontFamilyListWidget::kWidth, 9};
    // The 16 covers the inset of 8 above and 8 below that paint() gives the text.
    if (row->kind == RowKind::empty) return {WexoFontFamilyListWidget::kWidth, QFontMetrics(design_font(11)).height() + 16};
    return {WexoFontFamilyListWidget::kWidth, row_height()};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const Row* row = rows_.row(index);
    if (!row) return;
    const QPalette& palette = option.palette;
    const QColor secondary = palette.color(QPalette::PlaceholderText);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (row->kind == RowKind::divider) {
      const int y = option.rect.center().y();
      painter->setPen(QPen(palette.color(QPalette::Mid), 1));
      painter->drawLine(option.rect.left(), y, option.rect.right(), y);
      painter->restore();
      return;
    }
    if (row->kind == RowKind::empty) {
      painter->setFont(design_font(11));
      painter->setPen(secondary);
      painter->drawText(option.rect.adjusted(10, 8, -10, -8), Qt::AlignLeft | Qt::AlignVCenter,
                        QStringLiteral("No matching fonts"));
      painter->restore();
      return;
    }
    // The plate and the heavier name below both go by family, not by row, so a family that stands
    // in the recents and in the full list is marked in both places.
    if (list_.active() == row->family) {
      QColor fill = palette.color(QPalette::Highlight);
      fill.setAlphaF(0.22f);
      QPainterPath plate;
      plate.addRoundedRect(QRectF(option.rect).adjusted(4, 4, -4, -4), 4, 4);
      painter->fillPath(plate, fill);
    }
    const QRect content = option.rect.adjusted(8, 3, -8, -3);
    const bool current = row->family == list_.selection();
    const QFont name_font = design_font(12, current ? QFont::DemiBold : QFont::Normal);
    const QFont dash_font = design_font(12);
    const QFont& sample_font = sampleFont(row->family);
    const QString dash = QStringLiteral("\u2013");
    const QString sample = QString::fromStdString(list_.sample());
    const int dash_width = QFontMetrics(dash_font).horizontalAdvance(dash);
    const int sample_width = QFontMetrics(sample_font).horizontalAdvance(sample);
    // With 200 pixels of content, a dash of 7 and a sample of 90, the name gets 200 - 7 - 90 - 2 *
    // 8 = 87. If the sample alone is wider than the row, the name gets 0 and the sample is
    // shortened when it is drawn.
    const int spacing = 8;
    // The dash and the sample keep their room first; the name takes the rest.
    const int name_room = std::max(0, content.width() - dash_width - sample_width - 2 * spacing);
    const QString name = QFontMetrics(name_font).elidedText(QString::fromStdString(row->family), Qt::ElideRight, name_room);
    // Measured after shortening, so the dash follows directly on the name that is drawn and the
    // samples of different rows need not line up.
    const int name_width = QFontMetrics(name_font).horizontalAdvance(name);
    int x = content.left();
    painter->setFont(name_font);
    painter->setPen(current ? palette.color(QPalette::Highlight) : palette.color(QPalette::Text));
    painter->drawText(QRect(x, content.top(), name_width, content.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
    x += name_width + spacing;
    QColor dash_colour = secondary;
    dash_colour.setAlphaF(dash_colour.alphaF() * 0.6f);
    painter->setFont(dash_font);
    painter->setPen(dash_colour);
    painter->drawText(QRect(x, content.top(), dash_width, content.height()), Qt::AlignLeft | Qt::AlignVCenter, dash);
    x += dash_width + spacing;
    painter->setFont(sample_font);
    painter->setPen(secondary);
    const int room = std::max(0, content.right() - x);
    painter->drawText(QRect(x, content.top(), room, content.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(sample_font).elidedText(sample, Qt::ElideRight, room));
    painter->restore();
  }

  // The family at 12 points when the font system really has it, else the
  // interface font: a match that is another family is no sample of it.
  const QFont& sampleFont(const std::string& family) const {
    auto found = fonts_.find(family);
    if (found != fonts_.end()) return found->second;
    QFont font = design_font(12);
    const QString name = QString::fromStdString(family);
    font.setFamilies({name});
    // Qt silently substitutes another font for an unknown family; QFontInfo names the one really
    // used, which shows the substitution.
    if (QFontInfo(font).family().compare(name, Qt::CaseInsensitive) != 0) font = design_font(12);
    // The fallback is stored too, so the costly match runs once per family. References into the
    // map stay valid as it grows, which lets paint() hold one.
    return fonts_.emplace(family, font).first->second;
  }

 private:
  int row_height() const {
    // Zero means not measured yet. The 6 is the inset of 3 above and below in paint(); 2 more
    // pixels are spare.
    if (row_height_ == 0) row_height_ = QFontMetrics(design_font(12)).height() + 6 + 2;
    return row_height_;
  }

  WexoFontFamilyRows& rows_;
  WexoFontFamilyList& list_;
  // Mutable, because the const sizeHint() and paint() fill these caches on first use.
  mutable std::map<std::string, QFont> fonts_;
  mutable int row_height_ = 0;
};

}  // namespace

WexoFontFamilyListView::WexoFontFamilyListView(QWidget* parent) : QListView(parent) {
  // Without tracking, Qt sends move events only while a button is down, and hovering would go
  // unnoticed.
  setMouseTracking(true);
  // The focus has to stay in the search field, where the widget's event filter picks up the arrow
  // keys.
  setFocusPolicy(Qt::NoFocus);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setFrameShape(QFrame::NoFrame);
  setViewportMargins(0, 4, 0, 4);
  // Rows are laid out a batch at a time, so a long list opens at once.
  setLayoutMode(QListView::Batched);
  setBatchSize(200);
}

void WexoFontFamilyListView::mousePressEvent(QMouseEvent* event) {
  // Forgotten first, so a press of another button or on a disabled row also abandons an earlier
  // press. The base class isn't called, so QListView's own press handling stays out of it.
  pressed_ = QPersistentModelIndex();
  if (event->button() != Qt::LeftButton) {
    event->accept();
    return;
  }
  const QModelIndex row = indexAt(event->position().toPoint());
  if (row.isValid() && (row.flags() & Qt::ItemIsEnabled)) pressed_ = row;
  event->accept();
}

void WexoFontFamilyListView::mouseMoveEvent(QMouseEvent* event) {
  // With the left button down a click may be under way, so the active row doesn't follow the
  // pointer until the release.
  if (!(event->buttons() & Qt::LeftButton)) {
    const QModelIndex row = indexAt(event->position().toPoint());
    if (row.isValid() && (row.flags() & Qt::ItemIsEnabled) && hovered) hovered(row);
  }
  event->accept();
}

void WexoFontFamilyListView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->accept();
    return;
  }
  // Taken out before the callback runs, so no pressed row is left behind whatever the callback
  // does. If the rows were reset since the press, the persistent index is invalid and the click is
  // dropped; so is one released outside the pressed row.
  const QPersistentModelIndex pressed = pressed_;
  pressed_ = QPersistentModelIndex();
  event->accept();
  if (pressed.isValid() && visualRect(pressed).contains(event->position().toPoint()) && clicked_row) {
    clicked_row(pressed);
  }
}

// Qt sends this event in place of the second press of a double click. Treated as a press, it gives
// the second release a row to click.
void WexoFontFamilyListView::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

WexoFontFamilyListWidget::WexoFontFamilyListWidget(WexoFontFamilyList::Setup setup, QWidget* parent)
    : QFrame(parent),
      model_(std::make_unique<WexoFontFamilyList>(std::move(setup))),
      search_(new QLineEdit(this)),
      clear_(new QToolButton(this)),
      segments_(new QButtonGroup(this)),
      view_(new WexoFontFamilyListView(this)),
      rows_(new WexoFontFamilyRows(this)) {
  setFixedSize(kWidth, kHeight);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* search_row = new QHBoxLayout();
  search_row->setContentsMargins(9, 6, 9, 6);
  search_row->setSpacing(5);
  auto* glass = new QLabel(this);
  const QIcon glass_icon = system_symbol_icon("magnifyingglass");
  // Both icons fall back to a text glyph when the symbol isn't available.
  if (!glass_icon.isNull()) {
    glass->setPixmap(glass_icon.pixmap(11, 11));
  } else {
    glass->setText(QStringLiteral("\u2315"));
  }
  search_row->addWidget(glass);
  search_->setPlaceholderText(QStringLiteral("Search"));
  search_->setFrame(false);
  search_->setObjectName(QStringLiteral("wexo.character.family.search"));
  search_->setAccessibleName(QStringLiteral("Search fonts"));
  set_design_font_size(search_, 12);
  search_->installEventFilter(this);
  search_row->addWidget(search_, 1);
  clear_->setAutoRaise(true);
  const QIcon clear_icon = system_symbol_icon("delete.left");
  if (!clear_icon.isNull()) {
    clear_->setIcon(clear_icon);
    clear_->setIconSize(QSize(11, 11));
  } else {
    clear_->setText(QStringLiteral("\u2715"));
  }
  clear_->setAccessibleName(QStringLiteral("Clear search"));
  clear_->setFocusPolicy(Qt::NoFocus);
  clear_->setVisible(false);
  search_row->addWidget(clear_);
  column->addLayout(search_row);

  auto* category_row = new QHBoxLayout();
  category_row->setContentsMargins(9, 0, 9, 6);
  category_row->setSpacing(0);
  auto* category_box = new QWidget(this);
  category_box->setObjectName(QStringLiteral("wexo.character.family.category"));
  category_box->setAccessibleName(QStringLiteral("Filter fonts"));
  auto* segments = new QHBoxLayout(category_box);
  segments->setContentsMargins(0, 0, 0, 0);
  segments->setSpacing(0);
  segments_->setExclusive(true);
  // The ids count up in the order of fontFamilyCategoryRows(), because the idClicked handler uses
  // them as indexes into that same list.
  int id = 0;
  for (const WexoFontFamilyCategoryRow& row : fontFamilyCategoryRows()) {
    auto* segment = new QToolButton(category_box);
    segment->setText(QString::fromUtf8(row.title.data(), static_cast<int>(row.title.size())));
    segment->setCheckable(true);
    segment->setFocusPolicy(Qt::NoFocus);
    segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    apply_control_size(segment, WexoControlSize::small);
    segment->setChecked(row.category == model_->category());
    segments_->addButton(segment, id++);
    segments->addWidget(segment);
  }
  category_row->addWidget(category_box);
  column->addLayout(category_row);

  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Plain);
  divider->setForegroundRole(QPalette::Mid);
  column->addWidget(divider);

  view_->setModel(rows_);
  // The delegate keeps plain references to the rows and the list, so neither may be replaced while
  // the view can still paint.
  view_->setItemDelegate(new FamilyRowDelegate(*rows_, *model_, view_));
  column->addWidget(view_, 1);

  // textChanged fires for clear() and for setText() as well as for typing, so the clear button
  // needs no refresh of its own. The query has to be set before the rows are fetched again.
  QObject::connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    clear_->setVisible(!text.isEmpty());
    model_->setQuery(text.toStdString());
    refreshRows();
  });
  QObject::connect(clear_, &QToolButton::clicked, this, [this] { search_->clear(); });
  QObject::connect(segments_, &QButtonGroup::idClicked, this, [this](int which) {
    const auto& rows = fontFamilyCategoryRows();
    if (which < 0 || which >= static_cast<int>(rows.size())) return;
    model_->setCategory(rows[static_cast<std::size_t>(which)].category);
    refreshRows();
  });
  view_->hovered = [this](const QModelIndex& index) {
    const Row* row = rows_->row(index);
    if (!row || (row->kind != RowKind::recent && row->kind != RowKind::all)) return;
    // The visible number goes along with the name because a family can stand in both parts, and
    // the name alone wouldn't tell the two rows apart.
    model_->activate(row->family, row->visible);
    view_->viewport()->update();
  };
  view_->clicked_row = [this](const QModelIndex& index) {
    const Row* row = rows_->row(index);
    if (!row || (row->kind != RowKind::recent && row->kind != RowKind::all)) return;
    // Passes a separate copy of the name, since row points into the model's rows and a
    // refreshRows() during the call would destroy it.
    model_->choose(std::string(row->family));
  };
  refreshRows();
}

WexoFontFamilyListWidget::~WexoFontFamilyListWidget() {
  // Pairs the earlier appear() with its disappear() when the widget is destroyed while its list is
  // shown.
  if (shown_) listHidden();
}

QAbstractButton* WexoFontFamilyListWidget::clearButton() const { return clear_; }

void WexoFontFamilyListWidget::refreshRows() {
  rows_->reset(model_->visibleRecents(), model_->visibleFamilies());
  view_->viewport()->update();
}

QModelIndex WexoFontFamilyListWidget::rowOf(const std::string& id) const {
  // An id is a two-character prefix followed by the family; substr(2) would throw on anything
  // shorter.
  if (id.size() < 2) return {};
  // r:Serif finds Serif among the recents. Any other prefix searches the full list, so the same
  // family can be reached in either part.
  const bool recent = id.starts_with("r:");
  const std::string family = id.substr(2);
  for (std::size_t i = 0; i < rows_->rows.size(); ++i) {
    const Row& row = rows_->rows[i];
    if (row.family == family && row.kind == (recent ? RowKind::recent : RowKind::all)) {
      return rows_->index(static_cast<int>(i));
    }
  }
  return {};
}

std::string WexoFontFamilyListWidget::rowKey(int index) const {
  if (index < 0 || index >= static_cast<int>(rows_->rows.size())) return {};
  const Row& row = rows_->rows[static_cast<std::size_t>(index)];
  switch (row.kind) {
    case RowKind::recent:
      return WexoFontFamilyList::rowId(true, row.family);
    case RowKind::all:
      return WexoFontFamilyList::rowId(false, row.family);
    case RowKind::divider:
      return "divider";
    case RowKind::empty:
      return "empty";
  }
  return {};
}

int WexoFontFamilyListWidget::rowCount() const { return static_cast<int>(rows_->rows.size()); }

void WexoFontFamilyListWidget::scrollToRow(const std::optional<std::string>& id, QAbstractItemView::ScrollHint hint) {
  if (!id) return;
  const QModelIndex row = rowOf(*id);
  if (row.isValid()) view_->scrollTo(row, hint);
  // Repaints even when the row isn't found, because a key may have changed the active row. Without
  // an id nothing is scrolled or repainted.
  view_->viewport()->update();
}

void WexoFontFamilyListWidget::listShown() {
  // shown_ makes repeated calls harmless, so appear() and disappear() alternate.
  if (shown_) return;
  shown_ = true;
  const std::optional<std::string> centre = model_->appear();
  view_->viewport()->update();
  // Focus and scrolling happen 50 ms later, not within this call. The centre row is captured by
  // value, and with this as the context Qt drops the timer if the widget is destroyed first.
  QTimer::singleShot(50, this, [this, centre] {
    search_->setFocus(Qt::PopupFocusReason);
    scrollToRow(centre, QAbstractItemView::PositionAtCenter);
  });
}

void WexoFontFamilyListWidget::listHidden() {
  if (!shown_) return;
  shown_ = false;
  model_->disappear();
}

void WexoFontFamilyListWidget::setPreviewText(const std::string& text) {
  model_->setPreviewText(text);
  // The delegate asks the list for the sample at each paint, so a repaint is enough and the rows
  // stay as they are.
  view_->viewport()->update();
}

bool WexoFontFamilyListWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == search_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    std::optional<WexoFontFamilyList::Key> handled;
    switch (key->key()) {
      case Qt::Key_Down:
        handled = WexoFontFamilyList::Key::down;
        break;
      case Qt::Key_Up:
        handled = WexoFontFamilyList::Key::up;
        break;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        handled = WexoFontFamilyList::Key::enter;
        break;
      case Qt::Key_Escape:
        handled = WexoFontFamilyList::Key::escape;
        break;
      default:
        break;
    }
    if (handled) {
      // handleKey() returns the id of the row to bring into view, if there is one. Returning true
      // then keeps the key from the search field and from the widgets around it, Escape included;
      // other keys pass through and edit the query.
      scrollToRow(model_->handleKey(*handled), QAbstractItemView::EnsureVisible);
      return true;
    }
  }
  return QFrame::eventFilter(watched, event);
}

}  // namespace brenlow
