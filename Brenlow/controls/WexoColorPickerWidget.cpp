/*
 * Builds the colour picker's controls and passes what the user does to vm_, then calls refresh()
 * to show the outcome. Presses and drags on the field and slider, radio clicks and committed text
 * take this path; the painted views keep no colour of their own and read vm_ at each paint. Typed
 * text first goes to the row's WexoPickerFieldText, whose closure commits it to vm_. The event
 * filter on the text boxes ties Qt's focus to the model's: it reports the focused field, registers
 * the flush closure and replaces Qt's Tab order with vm_->tab().
 */
#include "Brenlow/controls/WexoColorPickerWidget.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "Brenlow/models/controls/WexoAxisImages.h"

namespace brenlow {

namespace {

// A QImage built over foreign memory only points at it, so copy() is needed for the picture to
// outlive the WexoAxisImage. Each pixel takes 4 bytes, hence the stride of width * 4.
QImage image_of(const WexoAxisImage& image) {
  return QImage(image.rgbx.data(), image.width, image.height, image.width * 4, QImage::Format_RGBX8888).copy();
}

QColor qcolor_of(const WexoColorValue& c) { return QColor::fromRgbF(float(c.r), float(c.g), float(c.b)); }

}  // namespace

// The two-dimensional field: its picture stretched smooth, the ring marker,
// and every press and drag a pick.
class WexoColorPickerWidget::FieldView : public QWidget {
 public:
  explicit FieldView(WexoColorPickerWidget& owner) : QWidget(&owner), owner_(owner) { setFixedSize(256, 256); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    const WexoAxisSpec spec = owner_.vm_->spec();
    p.drawImage(rect(), image_of(*WexoAxisImages::field(spec)));
    // The marker's fractions count y from the bottom and Qt counts it from the top, hence 1 - fy:
    // (0.25, 0.75) in the 256-pixel field is drawn at (64, 64).
    const auto [fx, fy] = spec.fieldMarker();
    p.setPen(QPen(spec.markerIsBlack() ? Qt::black : Qt::white, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(fx * width(), (1 - fy) * height()), 5.5, 5.5);
    p.setPen(palette().color(QPalette::Mid));
    // A one-pixel outline covers one pixel more than its rectangle on the right and bottom, so the
    // rectangle shrinks by 1 to keep those edges inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
  void mousePressEvent(QMouseEvent* e) override { pick(e->position()); }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (e->buttons() & Qt::LeftButton) pick(e->position());
  }

 private:
  void pick(QPointF at) {
    // Qt keeps sending moves to the pressed view when the pointer leaves it, so fractions may lie
    // outside 0 to 1: x = 300 gives 300 / 256. They go to fieldPick() as they are, with y counted
    // from the top.
    const auto [x, y] = owner_.vm_->spec().fieldPick(at.x() / width(), at.y() / height());
    owner_.vm_->pickField(x, y);
    owner_.refresh();
  }
  WexoColorPickerWidget& owner_;
};

// The slider of the fixed axis with its two triangle markers.
class WexoColorPickerWidget::SliderView : public QWidget {
 public:
  explicit SliderView(WexoColorPickerWidget& owner) : QWidget(&owner), owner_(owner) { setFixedSize(20, 256); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const WexoAxisSpec spec = owner_.vm_->spec();
    p.drawImage(rect(), image_of(*WexoAxisImages::slider(spec)));
    // The fraction counts from the top, as in pick(): 0.25 of 256 puts both triangle tips at y =
    // 64. The triangles point inwards from the two edges and are 5 pixels deep.
    const double ym = height() * spec.sliderFraction(spec.fixed);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(palette().color(QPalette::WindowText));
    const double w = width();
    p.drawPolygon(QPolygonF({QPointF(0, ym - 4), QPointF(5, ym), QPointF(0, ym + 4)}));
    p.drawPolygon(QPolygonF({QPointF(w, ym - 4), QPointF(w - 5, ym), QPointF(w, ym + 4)}));
    p.setPen(palette().color(QPalette::Mid));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
  void mousePressEvent(QMouseEvent* e) override { pick(e->position().y()); }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (e->buttons() & Qt::LeftButton) pick(e->position().y());
  }

 private:
  void pick(double y) {
    owner_.vm_->pickSlider(owner_.vm_->spec().sliderValue(y / height()));
    owner_.refresh();
  }
  WexoColorPickerWidget& owner_;
};

// New above current, 56 × 30 each.
class WexoColorPickerWidget::Swatches : public QWidget {
 public:
  explicit Swatches(WexoColorPickerWidget& owner) : QWidget(&owner), owner_(owner) {
    setFixedSize(56, 60);
    setToolTip(tr("new (top) / current (bottom)"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(QRect(0, 0, 56, 30), qcolor_of(owner_.vm_->currentRGB()));
    p.fillRect(QRect(0, 30, 56, 30), qcolor_of(owner_.vm_->initial()));
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }

 private:
  WexoColorPickerWidget& owner_;
};

WexoColorPickerWidget::WexoColorPickerWidget(const QString& title, bool showsTitle, WexoColorValue initial,
                                             WexoPickerCallbacks callbacks, QWidget* parent)
    : QWidget(parent), vm_(std::make_unique<WexoColorPickerVM>(initial, std::move(callbacks))) {
  setFixedWidth(530);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(12, 12, 12, 12);
  outer->setSpacing(8);
  if (showsTitle) {
    auto* heading = new QLabel(title, this);
    QFont font = heading->font();
    font.setBold(true);
    heading->setFont(font);
    outer->addWidget(heading);
  }
  auto* main = new QHBoxLayout;
  main->setSpacing(10);
  field_ = new FieldView(*this);
  slider_ = new SliderView(*this);
  main->addWidget(field_, 0, Qt::AlignTop);
  main->addWidget(slider_, 0, Qt::AlignTop);

  auto* right = new QVBoxLayout;
  right->setSpacing(8);
  auto* preview = new QHBoxLayout;
  preview->setSpacing(6);
  swatches_ = new Swatches(*this);
  preview->addWidget(swatches_);
  auto* words = new QVBoxLayout;
  words->setSpacing(0);
  for (const QString& word : {tr("new"), tr("current")}) {
    auto* label = new QLabel(word, this);
    label->setFixedHeight(30);
    QFont font = label->font();
    font.setPointSize(10);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    words->addWidget(label);
  }
  preview->addLayout(words);
  preview->addStretch();
  right->addLayout(preview);

  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPointSize(11);
  auto* columns = new QHBoxLayout;
  columns->setSpacing(10);
  // Two grids stand side by side, each with its own count of used rows; divider() and the field
  // rows both advance next_row, so they never share a row.
  QGridLayout* grids[2] = {new QGridLayout, new QGridLayout};
  int next_row[2] = {0, 0};
  for (QGridLayout* g : grids) {
    g->setVerticalSpacing(5);
    g->setHorizontalSpacing(4);
  }
  auto divider = [&](int column) {
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFixedWidth(96);
    grids[column]->addWidget(line, next_row[column]++, 0, 1, 4);
  };
  for (const WexoPickerRow& r : WexoColorPickerVM::rows()) {
    // This relies on the order of the WexoColorTabField values: labL and those after it go to the
    // right column, those before it to the left. Reordering them would move rows between the
    // columns.
    const int column = r.field >= WexoColorTabField::labL ? 1 : 0;
    if (r.field == WexoColorTabField::r || r.field == WexoColorTabField::c) divider(column);
    Row& row = rows_[static_cast<std::size_t>(r.field)];
    const int at = next_row[column]++;
    if (r.axis) {
      row.radio = new QRadioButton(this);
      row.radio->setFocusPolicy(Qt::NoFocus);
      row.radio->setToolTip(QString::fromStdString(WexoColorPickerVM::radioHelp(r)));
      // Radio buttons with one parent are exclusive by default, and Qt then refuses to uncheck the
      // checked one. With that off, refresh() can set each button from vm_->axis(), and it also
      // checks again a button that a second click has just switched off.
      row.radio->setAutoExclusive(false);
      const WexoColorAxis axis = *r.axis;
      connect(row.radio, &QRadioButton::clicked, this, [this, axis] {
        vm_->selectAxis(axis);
        refresh();
      });
      grids[column]->addWidget(row.radio, at, 0);
    } else {
      // An empty cell of radio size keeps the labels of rows without an axis in line with the
      // others.
      grids[column]->addItem(new QSpacerItem(14, 14), at, 0);
    }
    auto* label = new QLabel(QString::fromUtf8(r.label.data(), int(r.label.size())), this);
    label->setFixedWidth(16);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grids[column]->addWidget(label, at, 1);
    row.box = new QLineEdit(this);
    row.box->setFixedWidth(46);
    row.box->setAlignment(Qt::AlignRight);
    row.box->setFont(mono);
    grids[column]->addWidget(row.box, at, 2);
    auto* unit = new QLabel(QString::fromUtf8(r.unit.data(), int(r.unit.size())), this);
    unit->setFixedWidth(12);
    grids[column]->addWidget(unit, at, 3);
    const WexoColorTabField f = r.field;
    // The closure runs when the text object commits a number. It captures the field by value,
    // because r and f end with this turn of the loop.
    row.text = std::make_unique<WexoPickerFieldText>(WexoPickerFieldText::number(
        r.lower, r.upper, [this, f](double v) {
          vm_->commit(f, v);
          refresh();
        }));
    wireBox(f, row.box);
  }
  divider(0);
  {
    Row& row = rows_[static_cast<std::size_t>(WexoColorTabField::hex)];
    const int at = next_row[0]++;
    grids[0]->addItem(new QSpacerItem(14, 14), at, 0);
    auto* label = new QLabel(tr("#"), this);
    label->setFixedWidth(16);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grids[0]->addWidget(label, at, 1);
    row.box = new QLineEdit(this);
    row.box->setFixedWidth(62);
    row.box->setFont(mono);
    // The hexadecimal box spans the number and unit columns, and its width matches them: 46 + 4 of
    // spacing + 12 = 62.
    grids[0]->addWidget(row.box, at, 2, 1, 2);
    row.text = std::make_unique<WexoPickerFieldText>(WexoPickerFieldText::hex([this](const std::string& digits) {
      vm_->commitHex(digits);
      refresh();
    }));
    wireBox(WexoColorTabField::hex, row.box);
  }
  for (int c = 0; c < 2; ++c) {
    // The unused row after the last one takes the spare height, so the shorter column stays packed
    // at the top.
    grids[c]->setRowStretch(next_row[c], 1);
    columns->addLayout(grids[c]);
  }
  right->addLayout(columns);
  right->addStretch();
  main->addLayout(right);
  outer->addLayout(main);

  auto* footer = new QHBoxLayout;
  footer->setContentsMargins(0, 8, 0, 0);
  footer->addStretch();
  auto* cancel = new QPushButton(tr("Cancel"), this);
  auto* ok = new QPushButton(tr("OK"), this);
  ok->setDefault(true);
  cancel->setShortcut(QKeySequence(Qt::Key_Escape));
  // Taking the focus would commit a half-typed field before the Cancel.
  cancel->setFocusPolicy(Qt::NoFocus);
  connect(cancel, &QPushButton::clicked, this, [this] { vm_->cancel(); });
  connect(ok, &QPushButton::clicked, this, [this] {
    // refresh() runs on this widget after ok() returns, so nothing that ok() sets off may delete
    // the widget on the spot.
    vm_->ok();
    refresh();
  });
  footer->addWidget(cancel);
  footer->addWidget(ok);
  outer->addLayout(footer);
  // refresh() uses the box and text of every entry in rows_ as well as the three views, so it
  // can't run before all of them exist.
  refresh();
}

WexoColorPickerWidget::~WexoColorPickerWidget() {
  // The flush closure points at a field that goes with this widget.
  vm_->focusedCommit()->flush = nullptr;
}

QLineEdit* WexoColorPickerWidget::fieldBox(WexoColorTabField field) const {
  return rows_[static_cast<std::size_t>(field)].box;
}

void WexoColorPickerWidget::wireBox(WexoColorTabField field, QLineEdit* box) {
  // The connections below keep this reference. That holds because rows_ is a fixed array inside
  // the widget, so its entries don't move.
  Row& row = rows_[static_cast<std::size_t>(field)];
  box->installEventFilter(this);
  // textEdited reports only the user's typing, not setText(), so what refresh() writes into a box
  // isn't taken for an edit.
  connect(box, &QLineEdit::textEdited, this, [&row](const QString& text) { row.text->setText(text.toStdString()); });
  connect(box, &QLineEdit::returnPressed, this, [&row] { row.text->pressReturn(); });
}

std::optional<WexoColorTabField> WexoColorPickerWidget::fieldOf(QObject* box) const {
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].box == box) return colorTabFieldAt(static_cast<int>(i));
  return std::nullopt;
}

void WexoColorPickerWidget::focusField(std::optional<WexoColorTabField> field) {
  if (field) fieldBox(*field)->setFocus(Qt::TabFocusReason);
}

bool WexoColorPickerWidget::eventFilter(QObject* watched, QEvent* event) {
  const std::optional<WexoColorTabField> field = fieldOf(watched);
  if (!field) return QWidget::eventFilter(watched, event);
  Row& row = rows_[static_cast<std::size_t>(*field)];
  switch (event->type()) {
    case QEvent::FocusIn:
      vm_->setTabFocus(*field);
      // The text object hands over a closure that commits its pending edit, and the model keeps it
      // as the flush of the focused field. The destructor clears it again.
      row.text->focusGained([this](std::function<void()> flush) { vm_->focusedCommit()->flush = std::move(flush); });
      row.box->setText(QString::fromStdString(row.text->text()));
      // Queued, because the mouse press that gave the focus is still to be handled by the box and
      // would clear a selection made now.
      QMetaObject::invokeMethod(row.box, &QLineEdit::selectAll, Qt::QueuedConnection);
      break;
    case QEvent::FocusOut:
      // focusLost() comes before refresh(), so the box shows the text as it stands once the field
      // has been left.
      row.text->focusLost();
      refresh();
      break;
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      // Qt reports Shift-Tab as Key_Backtab. The key is consumed even when tab() returns false, or
      // Qt would move the focus by its own order.
      if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
        if (vm_->tab(key->key() == Qt::Key_Backtab)) focusField(vm_->tabFocus());
        return true;
      }
      break;
    }
    default: break;
  }
  return QWidget::eventFilter(watched, event);
}

void WexoColorPickerWidget::refresh() {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    Row& row = rows_[i];
    const WexoColorTabField f = *colorTabFieldAt(static_cast<int>(i));
    if (f == WexoColorTabField::hex) row.text->setHexValue(vm_->hexDigits());
    else row.text->setValue(vm_->rowValue(f));
    // A focused box with typed but uncommitted text keeps it: after typing 12 in one field, a
    // refresh updates the other boxes and leaves the 12 alone. A focused box without edits does
    // follow the model.
    if (!row.text->focused() || !row.text->edited()) {
      const QString shown = QString::fromStdString(row.text->text());
      // setText() moves the cursor and drops the selection, so it is called only when the text
      // differs.
      if (row.box->text() != shown) row.box->setText(shown);
    }
    if (row.radio) {
      const WexoPickerRow& r = WexoColorPickerVM::row(f);
      row.radio->setChecked(r.axis == vm_->axis());
    }
  }
  field_->update();
  slider_->update();
  swatches_->update();
}

}  // namespace brenlow
