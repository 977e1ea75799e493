/*
 * Builds a fixed-width column of ordinary controls and paints a flat fill behind them. The
 * constructor creates and wires everything; the two pickers store their choice in `material_` or
 * `theme_` and call `apply_style()`, which updates the caption and the window's palette and asks
 * for a repaint. `paintEvent()` then derives the fill from the material and the palette in force.
 * The number field and its stepper share `number_`, while the slider writes `amount_`; neither
 * affects the painting.
 */
#include "Brenlow/palettes/WexoSamplePaletteRoot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleValidator>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "Brenlow/windowing/app_appearance.h"
#include "Brenlow/windowing/panel_backdrop.h"
#include "Brenlow/windowing/system_symbol_icons.h"

namespace brenlow {

namespace {

constexpr std::string_view kThemeLabels[] = {"System", "Light", "Dark"};

// The label has no parent until a layout takes it in. Secondary text uses a palette role rather
// than a fixed colour, so it follows the palette when the appearance changes.
QLabel* small(const QString& text, qreal points, bool semibold, bool secondary) {
  auto* label = new QLabel(text);
  QFont font = label->font();
  font.setPointSizeF(points);
  if (semibold) font.setWeight(QFont::DemiBold);
  label->setFont(font);
  if (secondary) label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

// A segmented picker: checkable buttons side by side, one group.
QButtonGroup* segments(const std::vector<QString>& labels, int checked, QHBoxLayout* row, QWidget* owner) {
  // The group belongs to `owner`, while the buttons get their parent when `row` joins a widget's
  // layout. A `checked` outside the labels leaves no segment checked at first.
  auto* group = new QButtonGroup(owner);
  group->setExclusive(true);
  row->setSpacing(0);
  for (std::size_t k = 0; k < labels.size(); ++k) {
    auto* b = new QToolButton();
    b->setText(labels[k]);
    b->setCheckable(true);
    b->setChecked(static_cast<int>(k) == checked);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The id is the label's index, and the click handlers turn it straight back into a table row
    // or an enum value, so label order matters.
    group->addButton(b, static_cast<int>(k));
    row->addWidget(b);
  }
  return group;
}

// The stepper beside the Value field: arrows only.
class Stepper : public QSpinBox {
 public:
  // Hiding the line edit and fixing the width leaves just the arrows; typing happens in the
  // separate field, which the constructor of the palette keeps in step.
  Stepper() {
    lineEdit()->setVisible(false);
    setFixedWidth(22);
    setRange(0, 255);
    setSingleStep(1);
    setAccessibleName("Value stepper");
  }
};

// The gradient thumbnail of the group box.
class Thumbnail : public QWidget {
 public:
  Thumbnail() { setFixedSize(44, 44); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 44, 44);
    g.setColorAt(0, QColor(255, 149, 0));
    g.setColorAt(0.5, QColor(255, 45, 85));
    g.setColorAt(1, QColor(175, 82, 222));
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, 44, 44), 6, 6);
    p.fillPath(path, g);
    p.setPen(QPen(QColor(255, 255, 255, 128), 1));
    // A 1-wide pen is centred on its path, so the half-unit inset keeps the stroke within 0 to 44,
    // and the radius shrinks from 6 to 5.5 to stay parallel to the filled edge.
    p.drawRoundedRect(QRectF(0.5, 0.5, 43, 43), 5.5, 5.5);
  }
};

}  // namespace

// Row order sets the picker's button ids, and the first row must stay the default of `material_`,
// because the picker starts with segment 0 checked. The list is static, so the returned reference
// stays valid.
const std::vector<WexoSampleMaterialRow>& available_sample_materials() {
  static const std::vector<WexoSampleMaterialRow> rows = {
      {WexoSampleMaterial::popover, "Popover", ".popover"},
      {WexoSampleMaterial::sidebar, "Sidebar", ".sidebar"},
      {WexoSampleMaterial::hud, "HUD", ".hudWindow"},
      {WexoSampleMaterial::underWindow, "Under", ".underWindowBackground"},
  };
  return rows;
}

WexoSamplePaletteRoot::WexoSamplePaletteRoot(QWidget* parent) : QWidget(parent) {
  setFixedWidth(340);
  setAttribute(Qt::WA_StyledBackground, false);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(12);

  auto* pickers = new QVBoxLayout();
  pickers->setSpacing(8);
  auto* material_group = new QVBoxLayout();
  material_group->setSpacing(4);
  material_group->addWidget(small("Panel material", 10, true, true));
  auto* material_row = new QHBoxLayout();
  std::vector<QString> material_labels;
  // A `string_view` need not end in a null, so its length is passed along.
  for (const WexoSampleMaterialRow& row : available_sample_materials()) material_labels.push_back(QString::fromUtf8(row.label.data(), static_cast<int>(row.label.size())));
  materials_ = segments(material_labels, 0, material_row, this);
  material_group->addLayout(material_row);
  caption_ = small({}, 10, false, true);
  // This replaces the whole font, including the size `small()` set, so the 10 points are put back
  // below.
  caption_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  QFont mono = caption_->font();
  mono.setPointSizeF(10);
  caption_->setFont(mono);
  material_group->addWidget(caption_);
  auto* theme_group = new QVBoxLayout();
  theme_group->setSpacing(4);
  theme_group->addWidget(small("Appearance", 10, true, true));
  auto* theme_row = new QHBoxLayout();
  // The labels must keep the order of `WexoSampleTheme`, since the click handler casts the id to
  // it.
  themes_ = segments({"System", "Light", "Dark"}, 0, theme_row, this);
  theme_group->addLayout(theme_row);
  pickers->addLayout(material_group);
  pickers->addLayout(theme_group);
  column->addLayout(pickers);

  auto* line = new QFrame();
  line->setFrameShape(QFrame::HLine);
  column->addWidget(line);

  auto* title = new QLabel("Sample controls");
  QFont headline = title->font();
  headline.setBold(true);
  title->setFont(headline);
  column->addWidget(title);
  QLabel* blurb =
      small("Labels, a field, a slider, a button, a group box and a thumbnail over the translucent material.", 11, false,
            true);
  blurb->setWordWrap(true);
  column->addWidget(blurb);

  auto* value_row = new QHBoxLayout();
  value_row->setSpacing(8);
  auto* value_label = new QLabel("Value");
  value_label->setFixedWidth(56);
  // The text is written and later parsed with the default locale, so its decimal sign and grouping
  // are understood on the way back.
  value_field_ = new QLineEdit(QLocale().toString(number_));
  value_field_->setFixedWidth(70);
  value_field_->setValidator(new QDoubleValidator(value_field_));
  value_field_->setAccessibleName("Value");
  auto* stepper = new Stepper();
  // Set before the signal is connected, so the starting value does not run the handler and rewrite
  // the field.
  stepper->setValue(static_cast<int>(number_));
  value_row->addWidget(value_label);
  value_row->addWidget(value_field_);
  value_row->addWidget(stepper);
  value_row->addStretch(1);
  column->addLayout(value_row);
  // Stepping replaces any fraction typed before: with 12.5 in the field the stepper stands at 13,
  // and one step up gives 14.
  connect(stepper, &QSpinBox::valueChanged, this, [this](int v) {
    number_ = v;
    value_field_->setText(QLocale().toString(number_));
  });
  connect(value_field_, &QLineEdit::editingFinished, this, [this, stepper] {
    bool ok = false;
    const double v = QLocale().toDouble(value_field_->text(), &ok);
    // Text that does not parse leaves both `number_` and the stepper as they were.
    if (!ok) return;
    number_ = v;
    // The stepper holds whole numbers from 0 to 255, while `number_` keeps what was typed: 12.5
    // moves it to 13 and 300 to 255. Without the blocker its signal would write that rounded or
    // clamped value back over `number_` and the field.
    const QSignalBlocker quiet(stepper);
    stepper->setValue(static_cast<int>(std::clamp(std::round(v), 0.0, 255.0)));
  });

  auto* amount_row = new QHBoxLayout();
  amount_row->setSpacing(8);
  auto* amount_title = new QLabel("Amount");
  amount_title->setFixedWidth(56);
  auto* slider = new QSlider(Qt::Horizontal);
  slider->setRange(0, 100);
  slider->setValue(static_cast<int>(amount_));
  slider->setAccessibleName("Amount");
  amount_label_ = new QLabel(QString::number(static_cast<int>(amount_)) + "%");
  // A fixed width with right alignment keeps the slider from changing length as the text goes from
  // "5%" to "100%".
  amount_label_->setFixedWidth(40);
  amount_label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QFont digits = amount_label_->font();
  digits.setStyleHint(QFont::Monospace);
  // Only the family is taken from the fixed font, so the label keeps its own size, and equal digit
  // widths keep the number steady while dragging.
  digits.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
  amount_label_->setFont(digits);
  amount_row->addWidget(amount_title);
  amount_row->addWidget(slider, 1);
  amount_row->addWidget(amount_label_);
  column->addLayout(amount_row);
  connect(slider, &QSlider::valueChanged, this, [this](int v) {
    amount_ = v;
    amount_label_->setText(QString::number(static_cast<int>(std::floor(amount_))) + "%");
  });

  auto* enabled = new QCheckBox("Enabled");
  enabled->setChecked(true);
  column->addWidget(enabled);

  auto* box = new QGroupBox("Group box");
  auto* inside = new QVBoxLayout(box);
  inside->setSpacing(8);
  inside->addWidget(small("A grouped label inside a box.", 11, false, false));
  auto* thumbs = new QHBoxLayout();
  thumbs->setSpacing(10);
  thumbs->addWidget(new Thumbnail());
  auto* symbol = new QLabel();
  symbol->setFixedSize(44, 44);
  symbol->setAlignment(Qt::AlignCenter);
  // The disabled mode gives the icon its dimmed look; the label itself stays enabled.
  symbol->setPixmap(system_symbol_icon("divuz").pixmap(26, 26, QIcon::Disabled));
  thumbs->addWidget(symbol);
  thumbs->addStretch(1);
  auto* action = new QPushButton("Action");
  action->setDefault(true);
  thumbs->addWidget(action);
  inside->addLayout(thumbs);
  column->addWidget(box);

  connect(materials_, &QButtonGroup::idClicked, this, [this](int id) {
    // The segments were numbered from this same list, so a clicked id is a valid index.
    material_ = available_sample_materials()[static_cast<std::size_t>(id)].material;
    apply_style();
  });
  connect(themes_, &QButtonGroup::idClicked, this, [this](int id) {
    theme_ = static_cast<WexoSampleTheme>(id);
    apply_style();
  });
  // Matches the default material until the first show runs `apply_style()`.
  caption_->setText(".popover");
}

// Each show applies the style again, as the view may by then sit in another window. The timer
// takes `this` as context, so the call is dropped if the view is destroyed first.
void WexoSamplePaletteRoot::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // One turn later, so the view is in its window.
  QTimer::singleShot(0, this, [this] { apply_style(); });
}

// The style goes to the whole enclosing window, not just this view, so other widgets there that
// inherit its palette change too.
void WexoSamplePaletteRoot::apply_style() {
  for (const WexoSampleMaterialRow& row : available_sample_materials()) {
    if (row.material == material_) caption_->setText(QString::fromUtf8(row.caption.data(), static_cast<int>(row.caption.size())));
  }
  QWidget* window = this->window();
  if (!window) return;
  switch (theme_) {
    case WexoSampleTheme::system: force_dark_appearance(window); break;
    case WexoSampleTheme::light: window->setPalette(QApplication::style()->standardPalette()); break;
    case WexoSampleTheme::dark: window->setPalette(wexo_dark_palette()); break;
  }
  // A change of material alone leaves the palette as it is, so nothing else would ask for the
  // repaint.
  update();
}

void WexoSamplePaletteRoot::paintEvent(QPaintEvent*) {
  // Flat stand-ins of the materials, drawn from the appearance in force.
  const QPalette& p = palette();
  // Darkness is read from the palette rather than from `theme_`, so it also holds when the theme
  // is `system`.
  const bool dark = p.color(QPalette::Window).lightness() < 128;
  QColor fill;
  switch (material_) {
    case WexoSampleMaterial::popover: fill = p.color(QPalette::Window); break;
    // `darker` divides the brightness by the factor over 100: 108 takes 240 to about 222, and 130
    // takes 50 to about 38. A dark base needs the larger factor for the difference to show.
    case WexoSampleMaterial::sidebar: fill = p.color(QPalette::Window).darker(dark ? 130 : 108); break;
    case WexoSampleMaterial::hud: fill = dark ? QColor(30, 30, 30) : QColor(60, 60, 60); break;
    case WexoSampleMaterial::underWindow: fill = p.color(QPalette::Base); break;
    // The picker has no row for this value; the case keeps the switch complete and `fill` set.
    case WexoSampleMaterial::glass: fill = p.color(QPalette::Window); break;
  }
  QPainter painter(this);
  painter.fillRect(rect(), fill);
}

}  // namespace brenlow
