/*
 * Builds a popup form and moves settings through one set of working values, drafts_. load() fills
 * the drafts from the stored settings and show_drafts() puts them in the controls; commit() goes
 * back the other way, reading the controls, storing the drafts and then telling the owner through
 * on_commit. The phrase and the two colours also reach the drafts as they are edited, the rest
 * only at commit. Closing deletes the popover, so each opening needs a new one.
 */
#include "Brenlow/palettes/tools/WexoTextPencilPopover.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

#include <string>
#include <vector>

#include "Brenlow/controls/WexoAppColorWell.h"
#include "Brenlow/models/controls/paint_hex.h"

namespace brenlow {

namespace {

// Captions below 11 points take the palette's placeholder colour, which sets the small labels and
// notes apart from the title.
QLabel* caption(const QString& text, int points, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setPointSizeF(points);
  label->setFont(font);
  if (points < 11) label->setForegroundRole(QPalette::PlaceholderText);
  label->setWordWrap(true);
  return label;
}

std::vector<std::string> installed_families() {
  std::vector<std::string> out;
  for (const QString& family : QFontDatabase::families()) out.push_back(family.toStdString());
  return out;
}

// Fontconfig resolves the name to a face of its own (an alias such as
// Helvetica) rather than to the face any unknown name gets.
bool resolves_to_own_face(const std::string& family) {
  // QFontInfo reports the face actually matched, not the name asked for.
  const QString own = QFontInfo(QFont(QString::fromStdString(family))).family();
  // A name no system is expected to have reveals the fallback face.
  const QString unknown = QFontInfo(QFont(QStringLiteral("Korvi No Such Family"))).family();
  // A family passes if it matches under its own name, or if it is an alias leading somewhere other
  // than the fallback. The first test matters for the fallback family itself, which would fail the
  // second.
  return own.compare(QString::fromStdString(family), Qt::CaseInsensitive) == 0 || own != unknown;
}

WexoColorValue colour_of(const std::string& hex) {
  const WexoRgb rgb = rgbFromHex(hex);
  return {rgb.r, rgb.g, rgb.b};
}

// The width is cut to whole pixels, and the id becomes the object name.
QDoubleSpinBox* number_field(int decimals, double width, QWidget* parent, const char* id) {
  auto* field = new QDoubleSpinBox(parent);
  field->setDecimals(decimals);
  // Wide open: what is stored is limited when OK stores it.
  field->setRange(-1e6, 1e6);
  field->setButtonSymbols(QAbstractSpinBox::NoButtons);
  field->setAlignment(Qt::AlignRight);
  field->setFixedWidth(static_cast<int>(width));
  field->setObjectName(QString::fromLatin1(id));
  return field;
}

}  // namespace

// The popup window type makes a click outside close the form, and the delete attribute then frees
// it. The controls have to exist before load() writes to them, hence build() first. The defaults
// are kept by reference and must outlive the popover.
WexoTextPencilPopover::WexoTextPencilPopover(platform::UserDefaults& defaults, QWidget* parent)
    : QFrame(parent, Qt::Popup), defaults_(defaults) {
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("wexo.textpencil.popover"));
  setAccessibleName(QStringLiteral("Text Pencil Options"));
  setFrameShape(QFrame::StyledPanel);
  build();
  load();
}

// Creates and connects the controls but gives them no settings; those come from show_drafts(). The
// notes start empty and get their text from refresh_notes().
void WexoTextPencilPopover::build() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(10);
  setFixedWidth(360);

  QLabel* title = caption(QStringLiteral("Text Pencil Options"), 11, this);
  QFont bold = title->font();
  bold.setWeight(QFont::DemiBold);
  title->setFont(bold);
  column->addWidget(title);

  column->addWidget(caption(QStringLiteral("Text"), 10, this));
  text_ = new QLineEdit(this);
  text_->setObjectName(QStringLiteral("wexo.textpencil.text"));
  column->addWidget(text_);

  auto* font_row = new QHBoxLayout;
  font_row->setSpacing(8);
  family_ = new QComboBox(this);
  family_->setObjectName(QStringLiteral("wexo.textpencil.font"));
  family_->setAccessibleName(QStringLiteral("Font"));
  family_->setFixedWidth(210);
  for (const std::string& family : installed_families()) family_->addItem(QString::fromStdString(family));
  size_ = number_field(0, 48, this, "wexo.textpencil.size");
  font_row->addWidget(family_);
  font_row->addWidget(size_);
  font_row->addWidget(caption(QStringLiteral("pt"), 10, this));
  font_row->addStretch(1);
  column->addLayout(font_row);

  // Adds a titled box with two exclusive choices to the column and hands both buttons back through
  // the last two arguments, the "off" one first.
  auto radio_pair = [&](const QString& name, const QString& off, const QString& on, const char* id, QRadioButton** a,
                        QRadioButton** b) {
    auto* box = new QGroupBox(name, this);
    box->setObjectName(QString::fromLatin1(id));
    auto* row = new QHBoxLayout(box);
    *a = new QRadioButton(off, box);
    *b = new QRadioButton(on, box);
    // A group for each box keeps the pairs independent: choosing "Per word" leaves the spacing
    // choice alone.
    auto* group = new QButtonGroup(box);
    group->addButton(*a);
    group->addButton(*b);
    row->addWidget(*a);
    row->addWidget(*b);
    column->addWidget(box);
  };
  radio_pair(QStringLiteral("Advance"), QStringLiteral("Per character"), QStringLiteral("Per word"),
             "wexo.textpencil.advance", &per_char_, &per_word_);
  radio_pair(QStringLiteral("Spacing"), QStringLiteral("Perfect (font metrics)"), QStringLiteral("Natural (fit to stroke)"),
             "wexo.textpencil.spacing", &perfect_, &natural_);

  auto* start_row = new QHBoxLayout;
  start_row->setSpacing(8);
  start_row->addWidget(caption(QStringLiteral("Start at character"), 10, this));
  start_ = new QSpinBox(this);
  start_->setObjectName(QStringLiteral("wexo.textpencil.start"));
  start_->setAlignment(Qt::AlignRight);
  start_->setFixedWidth(70);
  start_row->addWidget(start_);
  start_row->addStretch(1);
  column->addLayout(start_row);
  auto_ = new QCheckBox(QStringLiteral("Continue on the next stroke"), this);
  auto_->setObjectName(QStringLiteral("wexo.textpencil.autoadvance"));
  column->addWidget(auto_);
  auto_note_ = caption({}, 9, this);
  column->addWidget(auto_note_);

  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  column->addWidget(line);

  by_speed_ = new QCheckBox(QStringLiteral("Size by speed"), this);
  by_speed_->setObjectName(QStringLiteral("wexo.textpencil.sizebyspeed"));
  column->addWidget(by_speed_);
  // The fields sit in a widget of their own so that one call can enable or disable the whole row.
  speed_row_ = new QWidget(this);
  auto* speed = new QHBoxLayout(speed_row_);
  speed->setContentsMargins(0, 0, 0, 0);
  speed->setSpacing(6);
  speed_min_ = number_field(2, 52, speed_row_, "wexo.textpencil.speedmin");
  speed_max_ = number_field(2, 52, speed_row_, "wexo.textpencil.speedmax");
  speed_ref_ = number_field(0, 56, speed_row_, "wexo.textpencil.speedref");
  speed->addWidget(caption(QStringLiteral("Slow \u00d7"), 10, speed_row_));
  speed->addWidget(speed_min_);
  speed->addWidget(caption(QStringLiteral("Fast \u00d7"), 10, speed_row_));
  speed->addWidget(speed_max_);
  speed->addStretch(1);
  speed->addWidget(caption(QStringLiteral("Base speed"), 10, speed_row_));
  speed->addWidget(speed_ref_);
  speed->addWidget(caption(QStringLiteral("px/s"), 10, speed_row_));
  column->addWidget(speed_row_);
  speed_note_ = caption({}, 9, this);
  column->addWidget(speed_note_);

  by_color_ = new QCheckBox(QStringLiteral("Color by speed"), this);
  by_color_->setObjectName(QStringLiteral("wexo.textpencil.colorbyspeed"));
  column->addWidget(by_color_);
  color_row_ = new QWidget(this);
  auto* colours = new QHBoxLayout(color_row_);
  colours->setContentsMargins(0, 0, 0, 0);
  colours->setSpacing(16);
  slow_ = new WexoAppColorWell(QStringLiteral("Slow color"), QStringLiteral("wexo.textpencil.slowcolor"), color_row_);
  fast_ = new WexoAppColorWell(QStringLiteral("Fast color"), QStringLiteral("wexo.textpencil.fastcolor"), color_row_);
  slow_->setToolTip(QStringLiteral("Choose the slow color with the app's colour picker"));
  fast_->setToolTip(QStringLiteral("Choose the fast color with the app's colour picker"));
  for (auto [well, name] : {std::pair{slow_, QStringLiteral("Slow color")}, std::pair{fast_, QStringLiteral("Fast color")}}) {
    auto* pair = new QHBoxLayout;
    pair->setSpacing(6);
    pair->addWidget(caption(name, 10, color_row_));
    pair->addWidget(well);
    colours->addLayout(pair);
  }
  colours->addStretch(1);
  column->addWidget(color_row_);
  color_note_ = caption({}, 9, this);
  column->addWidget(color_note_);

  auto* buttons = new QHBoxLayout;
  auto* reset = new QPushButton(QStringLiteral("Reset"), this);
  reset->setToolTip(QStringLiteral("Start the phrase again from the start position"));
  reset->setAutoDefault(false);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setAutoDefault(false);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setDefault(true);
  buttons->addWidget(reset);
  buttons->addStretch(1);
  buttons->addWidget(cancel);
  buttons->addWidget(ok);
  column->addLayout(buttons);

  // Reset stores the controls' values just as OK does; the flag only tells the listener to start
  // the phrase again.
  connect(reset, &QPushButton::clicked, this, [this] { commit(true); });
  connect(ok, &QPushButton::clicked, this, [this] { commit(false); });
  connect(cancel, &QPushButton::clicked, this, [this] { close(); });
  connect(text_, &QLineEdit::textChanged, this, [this](const QString& text) {
    // Each edit of the phrase moves the highest allowed start. The spin box pulls its value down
    // if the phrase becomes too short for it. Filling the field from show_drafts() passes through
    // here too.
    drafts_.text = text.toStdString();
    // The 64-bit limit is capped at 1 << 30 before the cast, so it fits the spin box's int.
    start_->setMaximum(static_cast<int>(std::min<std::int64_t>(drafts_.last_start(), 1 << 30)));
  });
  // A pick in a well is the working colour; untouched, the stored text stays.
  slow_->onColorChanged = [this](const WexoColorValue&) { drafts_.slow_hex = slow_->hexText(); };
  // The hex text is taken here because read_controls() does not look at the wells.
  fast_->onColorChanged = [this](const WexoColorValue&) { drafts_.fast_hex = fast_->hexText(); };
  for (QCheckBox* box : {auto_, by_speed_, by_color_}) {
    connect(box, &QCheckBox::toggled, this, [this] { refresh_notes(); });
  }
}

// The drafts receive the installed families and the face test, so they can judge the stored family
// against this machine's fonts.
void WexoTextPencilPopover::load() {
  drafts_.load(defaults_, installed_families(), [](const std::string& family) { return resolves_to_own_face(family); });
  show_drafts();
}

// Copies the drafts to the controls. It runs after loading and again after storing.
void WexoTextPencilPopover::show_drafts() {
  text_->setText(QString::fromStdString(drafts_.text));
  const QString family = QString::fromStdString(drafts_.family);
  // A family missing from the list, such as an alias, is added at the top; otherwise the box has
  // no matching entry to select and would go on showing another font.
  if (family_->findText(family) < 0) family_->insertItem(0, family);
  family_->setCurrentText(family);
  size_->setValue(drafts_.size);
  (drafts_.per_word ? per_word_ : per_char_)->setChecked(true);
  (drafts_.natural ? natural_ : perfect_)->setChecked(true);
  // The range goes first because a spin box clamps each value to it: under Qt's initial range of 0
  // to 99, a start of 150 would turn into 99.
  start_->setRange(0, static_cast<int>(std::min<std::int64_t>(drafts_.last_start(), 1 << 30)));
  // The start is a double in the drafts, so it is capped before the cast to keep the conversion
  // within int.
  start_->setValue(static_cast<int>(std::min(drafts_.start, static_cast<double>(1 << 30))));
  auto_->setChecked(drafts_.auto_advance);
  by_speed_->setChecked(drafts_.by_speed);
  speed_min_->setValue(drafts_.speed_min);
  speed_max_->setValue(drafts_.speed_max);
  speed_ref_->setValue(drafts_.speed_ref);
  by_color_->setChecked(drafts_.by_color);
  slow_->setColor(colour_of(drafts_.slow_hex));
  fast_->setColor(colour_of(drafts_.fast_hex));
  // The toggled signal fires only when a box changes, so boxes left unchecked would keep blank
  // notes without this call.
  refresh_notes();
}

// Works from the check boxes, not the drafts, so notes and rows follow clicks that have not been
// stored yet.
void WexoTextPencilPopover::refresh_notes() {
  auto_note_->setText(auto_->isChecked() ? QStringLiteral("Each stroke picks up where the previous one stopped.")
                                         : QStringLiteral("Every stroke restarts at the start position."));
  // Disabling greys the fields but keeps their numbers, and read_controls() still reads them.
  speed_row_->setEnabled(by_speed_->isChecked());
  speed_note_->setText(by_speed_->isChecked()
                           ? QStringLiteral("Draw fast and the letters grow, draw slowly and they shrink. A third of the "
                                            "base speed writes at Slow \u00d7, three times it writes at Fast \u00d7.")
                           : QStringLiteral("Every letter is drawn at the size above, whatever the speed of the stroke."));
  color_row_->setEnabled(by_color_->isChecked());
  color_note_->setText(by_color_->isChecked()
                           ? QStringLiteral("Each letter takes a colour tweened between the two: the slow colour where "
                                            "the hand crawls, the fast colour where it races, the halfway mix at the "
                                            "base speed.")
                           : QStringLiteral("The whole stroke is drawn in the fill colour you have selected."));
}

// Covers everything except the two colours, whose drafts are already up to date. Spin boxes round
// to their decimals, so a stored speed factor of 1.234 shows as 1.23 and is read back as 1.23.
void WexoTextPencilPopover::read_controls() {
  drafts_.text = text_->text().toStdString();
  drafts_.family = family_->currentText().toStdString();
  drafts_.size = size_->value();
  drafts_.per_word = per_word_->isChecked();
  drafts_.natural = natural_->isChecked();
  drafts_.start = start_->value();
  drafts_.auto_advance = auto_->isChecked();
  drafts_.by_speed = by_speed_->isChecked();
  drafts_.speed_min = speed_min_->value();
  drafts_.speed_max = speed_max_->value();
  drafts_.speed_ref = speed_ref_->value();
  drafts_.by_color = by_color_->isChecked();
}

// The order matters: the controls are read before the drafts are stored, and the listener is told
// last, when the new settings are already in the defaults.
void WexoTextPencilPopover::commit(bool reset_cursor) {
  read_controls();
  drafts_.commit(defaults_);
  // Shows the drafts as they stand after storing, including any value that was limited on the way.
  show_drafts();
  // Closing hands the popover over for deletion, so the callback is copied to a local first and
  // called without touching the member again.
  const std::function<void(bool)> done = on_commit;
  close();
  if (done) done(reset_cursor);
}

// Places the popup 4 pixels right of the cell, level with its top, then shifts it to stay within
// the screen's available area.
void WexoTextPencilPopover::open_beside(QWidget* cell) {
  // The position below depends on width and height, so the layout has to settle before they are
  // read.
  adjustSize();
  QPoint at = cell->mapToGlobal(QPoint(cell->width() + 4, 0));
  if (const QScreen* screen = cell->screen()) {
    const QRect room = screen->availableGeometry();
    // With the room's right edge at 1919 and a width of 360, the left edge goes no further than
    // 1559.
    at.setX(std::min(at.x(), room.right() - width()));
    // The top limit is applied last, so it wins for a popover taller than the screen: in a room
    // from 0 to 799 a height of 900 gives min(y, -101), then max(0, -101) = 0, and the title stays
    // visible.
    at.setY(std::max(room.top(), std::min(at.y(), room.bottom() - height())));
  }
  move(at);
  show();
  // The phrase takes the keyboard once the popup is visible, ready for typing.
  text_->setFocus();
}

}  // namespace brenlow
