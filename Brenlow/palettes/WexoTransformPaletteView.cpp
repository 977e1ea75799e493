/*
 * Builds the Transform palette once and refills it from the shared transform model. The
 * constructor lays out the widgets and wires each control to a call on vm(); rebuild then copies
 * the model's state back into them. The numeric fields come from the kRows table, whose order
 * matches fields_, so an index means the same in both. No transform values are kept in the view,
 * which holds only pointers to its widgets.
 */
#include "Brenlow/palettes/WexoTransformPaletteView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <string>

#include "Brenlow/controls/WexoNumberBoxWidget.h"
#include "Brenlow/palettes/WexoTransformReferencePicker.h"
#include "Brenlow/doc-manager/WexoTransformVM.h"
#include "Brenlow/windowing/system_symbol_icons.h"

namespace brenlow {

namespace {

using skiabridge::WexoDivuzTransformTargetNone;

// The palette's 240 points less its padding, the picker, the link button,
// three gaps and two label columns, halved.
constexpr int kFieldWidth = (240 - 16 - 34 - 18 - 18 - 36) / 2;

WexoTransformVM& vm() { return WexoTransformVM::shared(); }

// One numeric field as data. The pointer to member names which published value of the model the
// box shows, so one builder serves lengths, positions and the angle.
struct FieldRow {
  const char* label;
  WexoPublished<double> WexoTransformVM::*property;
  const char* unit;
  double min, max;
  std::int64_t field;
  const char* axID;
  const char* axLabel;
  const char* help;
};

// W, H, X, Y, then the angle.
const FieldRow kRows[] = {
    {"W", &WexoTransformVM::width, "px", 1, 100000, skiabridge::WexoDivuzTransformFieldWidth, "wexo.transform.w", "W",
     "Width of the box in pixels"},
    {"H", &WexoTransformVM::height, "px", 1, 100000, skiabridge::WexoDivuzTransformFieldHeight, "wexo.transform.h",
     "H", "Height of the box in pixels"},
    {"X", &WexoTransformVM::x, "px", -100000, 100000, skiabridge::WexoDivuzTransformFieldX, "wexo.transform.x", "X",
     "Horizontal position of the reference point in pixels"},
    {"Y", &WexoTransformVM::y, "px", -100000, 100000, skiabridge::WexoDivuzTransformFieldY, "wexo.transform.y", "Y",
     "Vertical position of the reference point in pixels"},
    {"\u2220", &WexoTransformVM::degrees, "\u00b0", -100000, 100000, skiabridge::WexoDivuzTransformFieldAngle,
     "wexo.transform.angle", "Angle", "Rotation about the reference point, in degrees (+ = clockwise)"},
};

// Makes a box whose getter and setter go through vm() on each call. The lambdas copy the member
// pointer and field number instead of holding a reference to the row.
WexoNumberBoxWidget* number_box(const FieldRow& row, QWidget* parent) {
  WexoNumberBox::Config config;
  WexoPublished<double> WexoTransformVM::*property = row.property;
  // The setter only writes the published value; a committed number takes the separate onCommit
  // path through apply, which is also told which field it belongs to.
  config.value = {[property] { return (vm().*property).get(); }, [property](double v) { (vm().*property).set(v); }};
  config.unit = row.unit;
  config.minValue = row.min;
  config.maxValue = row.max;
  config.fractional = true;
  config.axID = row.axID;
  config.axLabel = row.axLabel;
  // The width works out as (240 - 122) / 2 = 59 points, where 122 is the sum of the padding,
  // picker, link, gap and label widths. A change to one of those in the layout needs the same
  // change in kFieldWidth.
  config.boxWidth = kFieldWidth;
  const std::int64_t field = row.field;
  config.onCommit = [field](double value) { vm().apply(field, value); };
  auto* box = new WexoNumberBoxWidget(std::move(config), parent);
  box->setFixedWidth(kFieldWidth);
  box->setToolTip(QString::fromUtf8(row.help));
  return box;
}

QToolButton* symbol_button(QWidget* parent, const char* symbol, const char* glyph, const char* help, const char* id) {
  auto* button = new QToolButton(parent);
  const QIcon icon = system_symbol_icon(symbol);
  // Without an icon for the symbol name, the button shows the text glyph instead, so it is not
  // left blank.
  if (icon.isNull()) button->setText(QString::fromUtf8(glyph));
  else button->setIcon(icon);
  button->setAutoRaise(true);
  button->setToolTip(QString::fromUtf8(help));
  button->setAccessibleName(QString::fromUtf8(help));
  button->setObjectName(id);
  button->setFixedSize(22, 20);
  return button;
}

// Puts a right-aligned caption before a box. The caption's 14 points and the gap of 4 make the 18
// points per label column that kFieldWidth counts twice, as 36.
QWidget* labelled(const char* label, QWidget* box, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  auto* caption = new QLabel(QString::fromUtf8(label), row);
  caption->setFixedWidth(14);
  caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  caption->setForegroundRole(QPalette::PlaceholderText);
  layout->addWidget(caption);
  layout->addWidget(box);
  return row;
}

}  // namespace

// The lambda given to the host ignores the window session and hands over the same shared model
// each time, so a change of window does not change which model the palette shows.
WexoTransformPaletteView::WexoTransformPaletteView(WexoPaletteManager& manager, QWidget* parent)
    : WexoRasterPaletteHost(
          manager, [](WexoWindowSession*) { return WexoRasterPaletteHost::sharedModel(WexoTransformVM::shared()); },
          parent) {
  setObjectName("wexo.transform");
  setFixedWidth(240);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(8);

  auto* status = new QWidget(this);
  status->setObjectName("wexo.transform.status");
  auto* statusRow = new QHBoxLayout(status);
  statusRow->setContentsMargins(0, 0, 0, 0);
  statusRow->setSpacing(6);
  icon_ = new QLabel(status);
  title_ = new QLabel(status);
  QFont font = title_->font();
  font.setPixelSize(12);
  font.setWeight(QFont::DemiBold);
  title_->setFont(font);
  statusRow->addWidget(icon_);
  statusRow->addWidget(title_, 1);
  column->addWidget(status);

  auto* sizeRow = new QHBoxLayout();
  sizeRow->setSpacing(6);
  picker_ = new WexoTransformReferencePicker(this);
  // Only a choice made in the picker comes this way. When rebuild calls setSelectedIndex, onSelect
  // is not called, so the model is not written back to itself.
  picker_->onSelect = [](std::int64_t index) { vm().setReferencePoint(index); };
  sizeRow->addWidget(picker_);
  // Fills fields_ in table order: 0 to 3 are W, H, X and Y, and 4 is the angle. The layout below
  // and the enabling in rebuild pick boxes by these positions, so reordering kRows would mislabel
  // them.
  for (std::size_t i = 0; i < fields_.size(); ++i) fields_[i] = number_box(kRows[i], this);
  auto* sizes = new QVBoxLayout();
  sizes->setSpacing(4);
  sizes->addWidget(labelled("W", fields_[0], this));
  sizes->addWidget(labelled("H", fields_[1], this));
  sizeRow->addLayout(sizes);
  link_ = symbol_button(this, "link", "\u26d3", "Constrain proportions", "wexo.transform.link");
  link_->setCheckable(true);
  // Replaces the 22 by 20 size set by symbol_button. The 18 points are the link's share in
  // kFieldWidth, and 34 matches the picker's height.
  link_->setFixedSize(18, 34);
  // The clicked signal comes from a user's press and not from setChecked, so rebuild can update
  // the button without calling setLinked.
  connect(link_, &QToolButton::clicked, this, [](bool on) { vm().setLinked(on); });
  sizeRow->addWidget(link_);
  auto* places = new QVBoxLayout();
  places->setSpacing(4);
  places->addWidget(labelled("X", fields_[2], this));
  places->addWidget(labelled("Y", fields_[3], this));
  sizeRow->addLayout(places);
  column->addLayout(sizeRow);

  auto* angleRow = new QHBoxLayout();
  angleRow->setSpacing(6);
  angleRow->addWidget(labelled("\u2220", fields_[4], this));
  flipH_ = symbol_button(this, "arrow.left.and.right.righttriangle.left.righttriangle.right", "\u21c6",
                         "Flip Horizontal", "wexo.transform.fliph");
  flipV_ = symbol_button(this, "arrow.up.and.down.righttriangle.up.righttriangle.down", "\u21c5", "Flip Vertical",
                         "wexo.transform.flipv");
  // The flag chooses the axis: true flips horizontally, false vertically.
  connect(flipH_, &QToolButton::clicked, this, [] { vm().flip(true); });
  connect(flipV_, &QToolButton::clicked, this, [] { vm().flip(false); });
  angleRow->addWidget(flipH_);
  angleRow->addWidget(flipV_);
  angleRow->addStretch(1);
  cancel_ = symbol_button(this, "xmark.circle", "\u2715", "Cancel the transform (Esc)", "wexo.transform.cancel");
  commit_ = symbol_button(this, "checkmark.circle", "\u2713", "Commit the transform (Return)", "wexo.transform.apply");
  connect(cancel_, &QToolButton::clicked, this, [] { vm().cancel(); });
  connect(commit_, &QToolButton::clicked, this, [] { vm().commit(); });
  angleRow->addWidget(cancel_);
  angleRow->addWidget(commit_);
  column->addLayout(angleRow);
  column->addStretch(1);
}

// Copies the model into the widgets. Two conditions drive most of it: whether there is a target at
// all, which enables the picker, fields and link, and whether a session is open, which picks the
// status symbol and shows the cancel and commit buttons.
void WexoTransformPaletteView::rebuild() {
  WexoTransformVM& model = vm();
  const bool any = model.target() != WexoDivuzTransformTargetNone;
  const bool session = model.hasSession();
  const QIcon symbol = system_symbol_icon(session ? "scale.3d" : "square.dashed");
  if (symbol.isNull()) icon_->setText(QString::fromUtf8(session ? "\u2b1a" : "\u2b1a"));
  else icon_->setPixmap(symbol.pixmap(14, 14));
  title_->setText(QString::fromStdString(model.title()));
  title_->setForegroundRole(any ? QPalette::WindowText : QPalette::PlaceholderText);
  // The tooltip and description go on the status widget, the title's parent, so they cover the
  // icon as well as the text.
  title_->parentWidget()->setToolTip(QString::fromStdString(model.statusHelp()));
  title_->parentWidget()->setAccessibleDescription(QString::fromStdString(model.title()));
  picker_->setSelectedIndex(model.referencePoint());
  picker_->setEnabled(any);
  // The first four boxes need only a target. The angle is handled apart because a target may exist
  // that cannot rotate.
  for (std::size_t i = 0; i < 4; ++i) fields_[i]->setEnabled(any);
  fields_[4]->setEnabled(any && model.canRotate());
  fields_[4]->setToolTip(QString::fromUtf8(model.canRotate()
                                               ? "Rotation about the reference point, in degrees (+ = clockwise)"
                                               : "A smart object or a Place box has no rotation"));
  // Each box is asked to refresh, so values changed in the model show up without rebuilding the
  // widgets.
  for (WexoNumberBoxWidget* box : fields_) box->model().refresh();
  link_->setEnabled(any);
  link_->setChecked(model.linked());
  link_->setToolTip(QString::fromUtf8(model.linked()
                                          ? "Constrain proportions is on: a typed width carries the height with it "
                                            "(and vice versa)"
                                          : "Constrain proportions is off: width and height are typed independently"));
  // Flipping has its own test in the model instead of following the target check used for the
  // fields.
  flipH_->setEnabled(model.canFlip());
  flipV_->setEnabled(model.canFlip());
  // Hidden rather than disabled, so outside a session the row shows just the angle and the flips.
  cancel_->setVisible(session);
  commit_->setVisible(session);
}

}  // namespace brenlow
