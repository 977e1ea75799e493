/*
 * Two hatch widgets edit a hatch definition held in a store. The palette view picks motif, colours
 * and size through its model, which works on the shared stores; the fill controls write spacing,
 * scale and angle straight to the store they are given. Both show the current state in refresh(),
 * which their observers request in deferred form, so the controls also follow changes made
 * elsewhere. A colour pick tries colours while the picker is open and ends by committing the last
 * one or going back to the first.
 */
#include "Brenlow/palettes/hatch/WexoHatchPaletteView.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

#include "Brenlow/dialogs/kit/dialog_styles.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowTools.h"
#include "Brenlow/models/hatches/WexoHatchNumField.h"
#include "Brenlow/models/hatches/WexoHatchPresets.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/palettes/hatch/hatch_documents.h"
#include "Brenlow/palettes/patterns/WexoPatternGrids.h"
#include "Brenlow/palettes/patterns/WexoPatternSwatch.h"
#include "Brenlow/doc-manager/XColors.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

QLabel* text(const QString& words, double points, bool secondary, QWidget* parent) {
  auto* label = new QLabel(words, parent);
  QFont font = label->font();
  font.setPointSizeF(points);
  label->setFont(font);
  if (secondary) label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

// The half-pixel inset centres the thin outline on the edge pixels and keeps it inside the 22 by
// 18 face.
QIcon swatchIcon(const std::string& hex) {
  QPixmap face(22, 18);
  face.fill(Qt::transparent);
  QPainter p(&face);
  p.setRenderHint(QPainter::Antialiasing);
  QColor edge = QApplication::palette().color(QPalette::WindowText);
  edge.setAlphaF(0.35);
  p.setPen(QPen(edge, 0.5));
  p.setBrush(colourFromHex(hex));
  p.drawRoundedRect(QRectF(0.5, 0.5, 21, 17), 3, 3);
  return QIcon(face);
}

QPushButton* swatchButton(const QString& help, QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setFlat(true);
  button->setToolTip(help);
  button->setIconSize(QSize(22, 18));
  button->setFixedSize(28, 22);
  return button;
}

// An empty hex stands for no background, so it becomes transparent rather than going through the
// hex parser.
QColor clearOr(const std::string& hex) { return hex.empty() ? QColor(Qt::transparent) : colourFromHex(hex); }

}  // namespace

// Builds the widgets from top to bottom, then observes store, beta state and manager. The refresh
// comes last because it uses the children made here.
WexoHatchPaletteView::WexoHatchPaletteView(WexoPaletteManager& manager, QWidget* parent)
    : QWidget(parent),
      manager_(manager),
      model_(WexoHatchStore::shared(), WexoBetaToolsState::shared(), platform::UserDefaults::shared()) {
  setObjectName("WexoHatchPalette");
  bindHatchStore();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 10, 10, 10);
  column->setSpacing(8);
  setMinimumWidth(236);

  auto* scroll = new QScrollArea(this);
  scroll->setFixedHeight(244);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidgetResizable(true);
  auto* inner = new QWidget(scroll);
  inner->setAutoFillBackground(false);
  auto* inner_column = new QVBoxLayout(inner);
  inner_column->setContentsMargins(0, 0, 0, 0);
  inner_column->setSpacing(6);
  presets_ = new WexoPatternFillsGrid(
      [this](const WexoPatternFills::Preset& preset) { model_.chooseArtwork(preset, true); }, inner);
  inner_column->addWidget(presets_);
  QLabel* classic = text(tr("Classic"), 10, true, inner);
  QFont bold = classic->font();
  bold.setWeight(QFont::DemiBold);
  classic->setFont(bold);
  inner_column->addWidget(classic);
  auto* figures = new QWidget(inner);
  QGridLayout* grid = patternCellGrid(figures);
  int i = 0;
  for (const WexoHatchPresets::Preset& figure : WexoHatchPresets::all()) {
    auto* cell = new WexoPatternCell(figures);
    cell->setToolTip(QString::fromStdString(figure.label));
    cell->setObjectName(QString::fromStdString("WexoHatchFigure." + figure.type));
    cell->on_click = [this, type = figure.type] { model_.chooseFigure(type, true); };
    // Four cells to a row: figure 5, counted from 0, goes to row 1, column 1.
    grid->addWidget(cell, i / 4, i % 4);
    figures_.emplace_back(figure.type, cell);
    ++i;
  }
  inner_column->addWidget(figures);
  inner_column->addStretch(1);
  scroll->setWidget(inner);
  column->addWidget(scroll);

  auto* settings = new QHBoxLayout;
  settings->setSpacing(6);
  colour_ = swatchButton(tr("Hatch color"), this);
  colour_->setObjectName("WexoHatchColor");
  connect(colour_, &QPushButton::clicked, this, [this] { pickColour(false); });
  settings->addWidget(colour_);
  settings->addWidget(text(tr("Size"), 11, true, this));
  size_ = new QLineEdit(this);
  size_->setObjectName("WexoHatchSize");
  size_->setAlignment(Qt::AlignRight);
  size_->setFixedWidth(48);
  // Only Enter commits. Text left in the field without it is replaced at the next refresh that
  // finds the field unfocused.
  connect(size_, &QLineEdit::returnPressed, this, [this] { commitSizeText(); });
  settings->addWidget(size_);
  settings->addWidget(text(tr("px"), 11, true, this));
  settings->addStretch(1);
  apply_ = new QPushButton(tr("Apply"), this);
  apply_->setObjectName("WexoHatchApply");
  apply_->setToolTip(tr("Fill the selected shapes with the current motif"));
  connect(apply_, &QPushButton::clicked, this, [this] {
    // The switch goes first, before the store fills the selection; the Apply button of the fill
    // controls further down does not touch it.
    model_.ensureHatchSwitchOn();
    model_.store().applyToSelection();
  });
  settings->addWidget(apply_);
  column->addLayout(settings);

  auto* background_row = new QHBoxLayout;
  background_row->setSpacing(6);
  use_background_ = new QCheckBox(this);
  use_background_->setObjectName("WexoHatchUseBackground");
  // clicked comes from the user alone, while toggled would also fire when refresh() changes the
  // check mark and would write the value back.
  connect(use_background_, &QCheckBox::clicked, this, [this](bool on) { model_.setUseBackground(on); });
  background_row->addWidget(use_background_);
  background_row->addWidget(text(tr("Background"), 11, false, this));
  background_ = swatchButton(tr("Hatch background"), this);
  background_->setObjectName("WexoHatchBackground");
  connect(background_, &QPushButton::clicked, this, [this] { pickColour(true); });
  background_row->addWidget(background_);
  background_row->addStretch(1);
  column->addLayout(background_row);

  preview_ = new WexoPatternSwatch({}, this);
  preview_->setObjectName("WexoHatchPreview");
  preview_->setFixedHeight(44);
  column->addWidget(preview_);
  column->addWidget(dialogDivider(this));

  auto* remove_row = new QHBoxLayout;
  remove_row->setSpacing(6);
  remove_row->addWidget(text(tr("Click a figure to hatch the selection."), 10, true, this));
  remove_row->addStretch(1);
  auto* remove = new QPushButton(tr("Remove"), this);
  remove->setObjectName("WexoHatchRemove");
  remove->setToolTip(tr("Take the hatch off the selected hatch groups (the shapes are kept)"));
  connect(remove, &QPushButton::clicked, this, [this] { model_.store().removeFromSelection(); });
  remove_row->addWidget(remove);
  column->addLayout(remove_row);

  refusal_ = text(QString(), 9.5, false, this);
  refusal_->setObjectName("WexoHatchRefusal");
  refusal_->setWordWrap(true);
  column->addWidget(refusal_);
  help_ = text(QString(), 9.5, true, this);
  help_->setObjectName("WexoHatchHelp");
  help_->setWordWrap(true);
  column->addWidget(help_);
  column->addStretch(1);

  store_observer_ = model_.store().add_observer([this] { refreshLater(); });
  beta_observer_ = model_.beta().add_observer([this] { refreshLater(); });
  manager_observer_ = manager_.add_observer([this] { refreshLater(); });
  refresh();
}

// The observers capture this, so they must go before the view does. The manager is still used here
// and has to outlive the view.
WexoHatchPaletteView::~WexoHatchPaletteView() {
  model_.store().remove_observer(store_observer_);
  model_.beta().remove_observer(beta_observer_);
  manager_.remove_observer(manager_observer_);
}

// Refreshes at once rather than deferred, after the model has been told, so the palette opens with
// current values.
void WexoHatchPaletteView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  model_.shown();
  refresh();
}

void WexoHatchPaletteView::refreshLater() {
  // Observers hear of a change before it is made.
  refresh_soon_.request();
}

// Copies state one way, from model and manager to the widgets. The clicked and returnPressed
// signals connected in the constructor do not fire from setters, so a refresh does not come back
// as an edit.
void WexoHatchPaletteView::refresh() {
  const WexoHatchDef& def = model_.store().def();
  const QColor ink = colourFromHex(model_.color());
  const QColor paper = colourFromHex(model_.background());
  presets_->setLook(def.preset, ink, paper);
  for (auto& [type, cell] : figures_) {
    cell->setSwatch({type, 9, ink, Qt::transparent, Qt::white});
    cell->setMarked(def.preset == type);
  }
  colour_->setIcon(swatchIcon(model_.color()));
  background_->setIcon(swatchIcon(model_.background()));
  // A size being typed must survive refreshes that other changes cause, so a focused field is left
  // as it is.
  if (!size_->hasFocus()) size_->setText(QString::fromStdString(WexoHatchNumField::text(model_.clampedSize())));
  apply_->setEnabled(!def.markup.empty());
  const bool use_background = model_.useBackground();
  use_background_->setChecked(use_background);
  background_->setEnabled(use_background);
  // Installing an effect makes Qt delete the previous one, so a new effect per refresh does not
  // pile up.
  auto* fade = new QGraphicsOpacityEffect(background_);
  fade->setOpacity(use_background ? 1 : 0.5);
  background_->setGraphicsEffect(fade);
  // With no preset the preview shows dots. The drawn background may be clear, while paper is the
  // chosen background colour, passed separately.
  preview_->setLook({def.preset.empty() ? std::string("dots") : def.preset, model_.clampedSize(), ink,
                     clearOr(model_.drawnBackground()), paper});
  refusal_->setText(QString::fromStdString(model_.store().refusal()));
  refusal_->setVisible(!model_.store().refusal().empty());
  help_->setText(QString::fromStdString(model_.helpText()));
  // The whole palette is disabled without an active document, whatever the single controls were
  // set to above.
  setEnabled(manager_.activeDoc() != nullptr);
}

// submit() gets the typed text, the current size and the limits. Its text goes back into the field
// in either case, so the user sees what the entry came to, but the model hears only of a committed
// value.
void WexoHatchPaletteView::commitSizeText() {
  const WexoHatchNumField::Submit s =
      WexoHatchNumField::submit(size_->text().toStdString(), model_.clampedSize(), kHatchMinSize, kHatchMaxSize);
  size_->setText(QString::fromStdString(s.text));
  if (s.committed) model_.commitSize(*s.committed);
}

// Opens the active document's picker for the hatch colour or, with background true, for the
// background. The colour and the use-background flag are noted first, because live tries change
// the model and Cancel must know the starting point. Without a document nothing opens.
void WexoHatchPaletteView::pickColour(bool background) {
  std::shared_ptr<WexoWindowSession> doc = window_session(manager_.activeDoc());
  if (!doc) return;
  const std::string noted = background ? model_.background() : model_.color();
  const bool noted_use = model_.useBackground();
  WexoColorPickRequest request;
  request.initial = noted;
  request.title = background ? "Hatch Background" : "Hatch Color";
  // The picker's callbacks may come after the palette is gone. alive_ ends with the view, so they
  // check it before touching this.
  std::weak_ptr<bool> alive = alive_;
  // Shared by both callbacks, so done sees the last colour that apply was given. It starts as the
  // noted colour, which makes OK without a try commit that one.
  auto last = std::make_shared<std::string>(noted);
  request.apply = [this, alive, background, noted_use, last](const std::string& hex) {
    if (alive.expired()) return;
    *last = hex;
    if (background) {
      // False marks a live try; the final call in done passes ok instead.
      model_.pickBackground(hex, false, noted_use);
    } else {
      model_.pickColor(hex, false);
    }
    refreshLater();
  };
  request.done = [this, alive, background, noted, noted_use, last](bool ok) {
    if (alive.expired()) return;
    // If the noted colour is #102030 and #ff0000 was tried, OK hands over #ff0000 with true and
    // Cancel hands back #102030 with false.
    const std::string hex = ok ? *last : noted;
    if (background) {
      model_.pickBackground(hex, ok, noted_use);
    } else {
      model_.pickColor(hex, ok);
    }
    refreshLater();
  };
  doc->tools().color_picker().present(std::move(request));
}

// ---- the hatch fill controls ----

struct WexoHatchFillControlsView::Slider {
  QSlider* slider = nullptr;
  QLabel* value = nullptr;
  double factor = 1;  // field value × factor = slider position
  // Plain function pointers to one field of the definition and its label text, filled from the
  // table in the constructor, so the same code serves the three rows.
  double (*read)(const WexoHatchDef&) = nullptr;
  void (*write)(WexoHatchDef&, double) = nullptr;
  std::string (*shown)(double) = nullptr;
};

// Works on the store passed in, which must outlive the view because the destructor still removes
// the observer from it.
WexoHatchFillControlsView::WexoHatchFillControlsView(WexoHatchStore& store, QWidget* parent)
    : QWidget(parent), store_(store) {
  setObjectName("WexoHatchFillControls");
  setAutoFillBackground(true);
  QPalette tint = palette();
  QColor back = tint.color(QPalette::WindowText);
  back.setAlphaF(0.08);
  tint.setColor(QPalette::Window, back);
  setPalette(tint);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(6);

  auto* motif = new QHBoxLayout;
  motif->setSpacing(6);
  motif->addWidget(text(tr("Hatch object:"), 10, true, this));
  summary_ = text(QString(), 10, false, this);
  summary_->setObjectName("WexoHatchMotifSummary");
  motif->addWidget(summary_);
  motif->addStretch(1);
  column->addLayout(motif);
  auto* define = new QPushButton(tr("Use Selection as Hatch Object"), this);
  define->setObjectName("WexoHatchDefine");
  connect(define, &QPushButton::clicked, this, [this] { store_.defineFromSelection(); });
  column->addWidget(define, 0, Qt::AlignLeft);
  column->addWidget(dialogDivider(this));

  struct Row {
    const char* label;
    double lo, hi, factor;
    double (*read)(const WexoHatchDef&);
    void (*write)(WexoHatchDef&, double);
    std::string (*shown)(double);
  };
  // Limits are in field units, and factor turns them into slider steps. Size 0.1 to 4 with factor
  // 100 gives positions 10 to 400, so one step is 0.01.
  const Row rows[] = {
      {"Spacing", 0, 300, 1, [](const WexoHatchDef& d) { return d.spacing; },
       [](WexoHatchDef& d, double v) { d.spacing = v; }, WexoHatchFillControls::spacingText},
      {"Size", 0.1, 4, 100, [](const WexoHatchDef& d) { return d.scale; }, [](WexoHatchDef& d, double v) { d.scale = v; },
       WexoHatchFillControls::sizeText},
      {"Angle", 0, 180, 1, [](const WexoHatchDef& d) { return d.angle; }, [](WexoHatchDef& d, double v) { d.angle = v; },
       WexoHatchFillControls::angleText},
  };
  for (const Row& row : rows) {
    auto s = std::make_unique<Slider>();
    s->factor = row.factor;
    s->read = row.read;
    s->write = row.write;
    s->shown = row.shown;
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    QLabel* label = text(tr(row.label), 10, false, this);
    label->setMinimumWidth(44);
    line->addWidget(label);
    s->slider = new QSlider(Qt::Horizontal, this);
    // The object name uses the untranslated label, so it stays the same in each language.
    s->slider->setObjectName(QString("WexoHatch") + row.label);
    s->slider->setFocusPolicy(Qt::NoFocus);
    // The range is set before the signal is connected: it lifts the Size slider from Qt's initial
    // 0 to 10, and that must not reach the store as an edit.
    s->slider->setRange(static_cast<int>(std::lround(row.lo * row.factor)), static_cast<int>(std::lround(row.hi * row.factor)));
    // The lambda keeps a plain pointer. It stays valid because moving s into sliders_ moves the
    // owning pointer, not the Slider itself.
    Slider* raw = s.get();
    connect(s->slider, &QSlider::valueChanged, this, [this, raw](int position) {
      const double v = position / raw->factor;
      // When the stored value already rounds to this position nothing is written, so a spacing of
      // 12.4 at position 12 is not cut to 12.
      if (std::lround(raw->read(store_.def()) * raw->factor) == position) return;
      store_.updateDefinition(raw->write, v);
    });
    // The editing flag brackets a drag from press to release; the positions in between still go to
    // the store.
    connect(s->slider, &QSlider::sliderPressed, this, [this] { store_.setEditing(true); });
    connect(s->slider, &QSlider::sliderReleased, this, [this] { store_.setEditing(false); });
    line->addWidget(s->slider, 1);
    s->value = text(QString(), 9, false, this);
    s->value->setFixedWidth(36);
    s->value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(s->value);
    column->addLayout(line);
    sliders_.push_back(std::move(s));
  }

  auto* actions = new QHBoxLayout;
  actions->setSpacing(6);
  apply_ = new QPushButton(tr("Apply Hatch to Selection"), this);
  apply_->setObjectName("WexoHatchFillApply");
  connect(apply_, &QPushButton::clicked, this, [this] { store_.applyToSelection(); });
  actions->addWidget(apply_);
  actions->addStretch(1);
  auto* remove = new QPushButton(tr("Remove Hatch"), this);
  remove->setObjectName("WexoHatchFillRemove");
  connect(remove, &QPushButton::clicked, this, [this] { store_.removeFromSelection(); });
  actions->addWidget(remove);
  column->addLayout(actions);
  refusal_ = text(QString(), 9.5, false, this);
  refusal_->setWordWrap(true);
  column->addWidget(refusal_);
  help_ = text(QString(), 9.5, true, this);
  help_->setWordWrap(true);
  column->addWidget(help_);

  observer_ = store_.add_observer([this] { refreshLater(); });
  refresh();
}

WexoHatchFillControlsView::~WexoHatchFillControlsView() { store_.remove_observer(observer_); }

void WexoHatchFillControlsView::refreshLater() {
  refresh_soon_.request();
}

void WexoHatchFillControlsView::refresh() {
  const WexoHatchDef& def = store_.def();
  summary_->setText(QString::fromStdString(WexoHatchFillControls::motifSummary(store_)));
  for (const auto& s : sliders_) {
    const double v = s->read(def);
    // Blocks valueChanged while the stored value is shown, so a refresh is not taken for a user's
    // edit.
    const QSignalBlocker quiet(s->slider);
    // Rounded because a product can fall just short: 0.29 * 100 is 28.999999999999996, which a
    // bare cast would turn into 28.
    s->slider->setValue(static_cast<int>(std::lround(v * s->factor)));
    s->value->setText(QString::fromStdString(s->shown(v)));
  }
  apply_->setEnabled(!def.markup.empty());
  refusal_->setText(QString::fromStdString(store_.refusal()));
  refusal_->setVisible(!store_.refusal().empty());
  help_->setText(QString::fromStdString(WexoHatchFillControls::helpText(store_)));
}

}  // namespace brenlow
