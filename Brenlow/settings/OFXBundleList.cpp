/*
 * Shows the usable or the failed plug-in bundles as a list with painted rows. The model keeps no
 * row text, only a row count, and asks the pane model for a row whenever the view or delegate
 * wants one. A reload retakes the count inside a model reset, and the view answers that reset by
 * fitting its height to the rows. The delegate's size and paint code share the same fonts and
 * spacing, so a change to one needs the same change in the other. Copying by key or by menu ends
 * in the model's rowText().
 */
#include "Brenlow/settings/OFXBundleList.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace brenlow {

namespace {

constexpr int kPadding = 4;
constexpr int kLineGap = 1;

QString qt_text(const std::string& s) { return QString::fromStdString(s); }

QFont title_font(const QFont& base) {
  QFont f = base;
  f.setWeight(QFont::Medium);
  return f;
}

// As the pane's captions are set.
QFont caption_font(const QFont& base) {
  QFont f = base;
  // A font set in pixels reports a point size of -1 and is returned unscaled. Otherwise 10 points
  // become 8.5.
  if (f.pointSizeF() > 0) f.setPointSizeF(f.pointSizeF() * 0.85);
  return f;
}

// `text` wrapped at word breaks into at most `lines` lines of `width`, the
// last one ending in an ellipsis when the text goes on.
QStringList wrapped(const QString& text, const QFont& font, int width, int lines) {
  // Empty text, no width or no lines gives an empty list, so the caller draws nothing.
  QStringList out;
  if (text.isEmpty() || width <= 0 || lines <= 0) return out;
  const QFontMetrics metrics(font);
  QTextLayout layout(text, font);
  QTextOption option;
  // Falls back to breaking inside a word when a single word is wider than the line, as a long file
  // name can be.
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  for (int i = 0; i < lines; ++i) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    // The last permitted line takes all the remaining text, not just what fits, and elidedText()
    // shortens it only if it is too wide. With `lines` at 2, the first pass lays out one line and
    // the second elides the rest; with 1, the whole text is elided at once.
    if (i + 1 == lines) {
      out.push_back(metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, width));
      break;
    }
    line.setLineWidth(width);
    // Trimming removes the space at the break, which would otherwise stay at the end of the line.
    out.push_back(text.mid(line.textStart(), line.textLength()).trimmed());
  }
  layout.endLayout();
  return out;
}

// Qt counts rows in int while the pane counts in size_t. The cap of 1,000,000 keeps the cast in
// range.
int bounded_count(const WexoOFXPluginsPaneModel& pane, WexoOFXPluginsPaneModel::Bundles list) {
  return static_cast<int>(std::min<std::size_t>(pane.bundleCount(list), 1'000'000));
}

}  // namespace

// The pane model is held by reference, so it has to outlive this model.
OFXBundleListModel::OFXBundleListModel(const WexoOFXPluginsPaneModel& pane, WexoOFXPluginsPaneModel::Bundles list,
                                       QObject* parent)
    : QAbstractListModel(parent),
      pane_(pane),
      list_(list),
      count_(bounded_count(pane, list)) {}

// The count has to change between the two calls: views drop their old indexes and read the new
// count when the reset ends.
void OFXBundleListModel::reload() {
  beginResetModel();
  count_ = bounded_count(pane_, list_);
  endResetModel();
}

// A valid parent means a row is being asked for children, and a flat list has none.
int OFXBundleListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count_; }

QVariant OFXBundleListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= count_) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      return qt_text(pane_.bundleRow(list_, static_cast<std::size_t>(index.row())).title);
    case CaptionRole: return qt_text(pane_.bundleRow(list_, static_cast<std::size_t>(index.row())).caption);
    case PathRole: return qt_text(pane_.bundleRow(list_, static_cast<std::size_t>(index.row())).path);
    case Qt::ToolTipRole: return rowText(index.row());
    case Qt::AccessibleDescriptionRole: {
      const WexoOFXPluginsPaneModel::BundleRow row = pane_.bundleRow(list_, static_cast<std::size_t>(index.row()));
      return qt_text(row.caption) + '\n' + qt_text(row.path);
    }
    // Failure belongs to the list and not to the row, so every row of one model gives the same
    // answer.
    case FailedRole: return list_ == WexoOFXPluginsPaneModel::Bundles::failed;
    default: return {};
  }
}

// Empty parts are left out, so a bundle without a caption gives two lines, title and path, with no
// blank one between.
QString OFXBundleListModel::rowText(int row) const {
  if (row < 0 || row >= count_) return {};
  const WexoOFXPluginsPaneModel::BundleRow r = pane_.bundleRow(list_, static_cast<std::size_t>(row));
  QStringList lines = {qt_text(r.title)};
  if (!r.caption.empty()) lines.push_back(qt_text(r.caption));
  if (!r.path.empty()) lines.push_back(qt_text(r.path));
  return lines.join('\n');
}

// A count below 1 is raised to 1, so each row keeps room for a caption.
OFXBundleRowDelegate::OFXBundleRowDelegate(int captionLines, QObject* parent)
    : QStyledItemDelegate(parent), caption_lines_(std::max(1, captionLines)) {
  mono_ = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono_.setPointSize(8);
}

// The height depends on fonts and the caption line count, never on the row's text, which uniform
// item sizes rely on. With font heights of 16, 13 and 11 and two caption lines it is 8 + 16 + 26 +
// 11 + 2 = 63. The width of 1 keeps rows from asking for more than the view offers.
QSize OFXBundleRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  const int height = 2 * kPadding + QFontMetrics(title_font(option.font)).height() +
                     caption_lines_ * QFontMetrics(caption_font(option.font)).height() + QFontMetrics(mono_).height() +
                     2 * kLineGap;
  return {1, height};
}

void OFXBundleRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  QStyleOptionViewItem opt(option);
  initStyleOption(&opt, index);
  opt.text.clear();
  const QWidget* widget = opt.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  // The style draws only the row's panel, which carries the selection and hover look; the three
  // texts are painted below.
  style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);

  const bool selected = opt.state & QStyle::State_Selected;
  const QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
  const QColor text = opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
  // On a selected row the caption takes the highlight's text colour, since placeholder grey could
  // be lost against the highlight.
  const QColor grey = selected ? text : opt.palette.color(group, QPalette::PlaceholderText);
  const bool failed = index.data(OFXBundleListModel::FailedRole).toBool();

  const QRect inside = opt.rect.adjusted(kPadding, kPadding, -kPadding, -kPadding);
  const int width = inside.width();
  int y = inside.top();
  painter->save();

  const QFont title = title_font(opt.font);
  const QFontMetrics titleMetrics(title);
  painter->setFont(title);
  // The failed colour comes before the selection colour, so a failed title stays orange when its
  // row is selected.
  painter->setPen(failed ? QColor(0xe6, 0x7e, 0x22) : text);
  painter->drawText(QRect(inside.left(), y, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, width));
  y += titleMetrics.height() + kLineGap;

  const QFont caption = caption_font(opt.font);
  const int captionHeight = QFontMetrics(caption).height();
  painter->setFont(caption);
  painter->setPen(grey);
  const QStringList lines =
      wrapped(index.data(OFXBundleListModel::CaptionRole).toString(), caption, width, caption_lines_);
  for (int i = 0; i < lines.size(); ++i)
    painter->drawText(QRect(inside.left(), y + i * captionHeight, width, captionHeight),
                      Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
  // Moves down by the reserved caption lines rather than the lines drawn, so paths sit at the same
  // height in every row, even below a short or empty caption.
  y += caption_lines_ * captionHeight + kLineGap;

  const QFontMetrics monoMetrics(mono_);
  painter->setFont(mono_);
  painter->setPen(text);
  painter->drawText(QRect(inside.left(), y, width, monoMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    monoMetrics.elidedText(index.data(OFXBundleListModel::PathRole).toString(), Qt::ElideMiddle, width));
  painter->restore();
}

OFXBundleListView::OFXBundleListView(OFXBundleListModel* model, int captionLines, const QString& name, QWidget* parent)
    : QListView(parent), model_(model) {
  // The view takes over the model here, whatever parent it was made with, so callers can pass a
  // fresh one and forget it.
  model_->setParent(this);
  setModel(model_);
  // setItemDelegate() does not take ownership; the parent argument is what gets the delegate
  // deleted.
  setItemDelegate(new OFXBundleRowDelegate(captionLines, this));
  // One height for all rows: the view never measures the rows it does not show.
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setAccessibleName(name);
  // Connected after setModel(), so the view's own handling of the reset runs before the height is
  // measured.
  connect(model_, &QAbstractItemModel::modelReset, this, [this] { fit_height(); });
  fit_height();
}

bool OFXBundleListView::copyCurrentRow() const {
  const QModelIndex current = currentIndex();
  if (!current.isValid()) return false;
  QApplication::clipboard()->setText(model_->rowText(current.row()));
  return true;
}

void OFXBundleListView::keyPressEvent(QKeyEvent* event) {
  // Handled ahead of QListView, whose own Copy would take just the display text, the title. With
  // no current row the key goes on to the base class.
  if (event == QKeySequence::Copy && copyCurrentRow()) {
    event->accept();
    return;
  }
  QListView::keyPressEvent(event);
}

void OFXBundleListView::contextMenuEvent(QContextMenuEvent* event) {
  const QModelIndex at = indexAt(event->pos());
  if (!at.isValid()) return;
  // The clicked row becomes current because copyCurrentRow() works on the current row, not on the
  // mouse position.
  setCurrentIndex(at);
  QMenu menu(this);
  QAction* copy = menu.addAction("Copy");
  // A dismissed menu returns null, which matches no action, so nothing is copied.
  if (menu.exec(event->globalPos()) == copy) copyCurrentRow();
}

void OFXBundleListView::changeEvent(QEvent* event) {
  QListView::changeEvent(event);
  // Row height comes from the font and frame width from the style, so either change makes the
  // fixed height stale.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) fit_height();
}

// Measuring the first row is enough because all are equal. Twelve rows of 63 with a frame of 1
// give 8 * 63 + 2 = 506, and the other four scroll; an empty list shrinks to its frame.
void OFXBundleListView::fit_height() {
  const int rows = std::min(model_->rowCount(), kShownRows);
  const int row = rows > 0 ? sizeHintForRow(0) : 0;
  setFixedHeight(rows * std::max(row, 1) + 2 * frameWidth());
}

}  // namespace brenlow
