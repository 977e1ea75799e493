/*
 * Runs the Brushes palette: a stack of a vector face and a raster face, with the active document
 * deciding which one shows. The vector face writes clicks and slider moves to the shared
 * WexoBrushesStore, whose notice asks for a deferred refresh; that redraws the grid and either
 * rebuilds the settings rows or only updates their values. A changed setting is stored in the
 * brush first and then carried to the selection by updateSelection(). bindStore() gives the store
 * its hooks to the document, the alert and the palette, and runs before the faces are built.
 */
#include "Brenlow/palettes/brush/WexoBrushesPaletteView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"
#include "Brenlow/doc-manager/WexoWindowTools.h"
#include "Brenlow/doc-manager/WexoRasterCommandRoads.h"
#include "Brenlow/models/brushes/WexoBrushesStore.h"
#include "Brenlow/models/engine/WexoSkiaBrushCommands.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/window-controller/WexoDefineBrushCommand.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/palettes/brush/WexoDivuzBrushGridView.h"
#include "Brenlow/palettes/brush/WexoDivuzBrushesFace.h"
#include "Brenlow/palettes/palette_strip.h"
#include "platform/main_queue.h"

namespace brenlow {

namespace {

constexpr int kCell = 40;
// Slider positions are whole numbers, so each setting's range is spread over 0 to 1000. Size, from
// 0.2 to 4, moves by 0.0038 a step.
constexpr int kSliderSteps = 1000;

QLabel* small_label(const QString& text, double points, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont f = label->font();
  // The layout's sizes are in view points, one pixel each, as the fonts'.
  f.setPixelSize(static_cast<int>(std::lround(points)));
  label->setFont(f);
  return label;
}

QString ring_style(bool active) {
  return active ? QStringLiteral("QToolButton{background:rgba(255,255,255,217);border:2px solid palette(highlight);"
                                 "border-radius:4px;}")
                : QStringLiteral("QToolButton{background:rgba(255,255,255,217);border:0.5px solid rgba(0,0,0,51);"
                                 "border-radius:4px;}");
}

// The first text of each pair is the key stored in the brush, the second the label shown and
// translated. If a key is changed here, a brush holding the old one matches no entry and its box
// shows the first.
const std::vector<std::pair<std::string, std::string>>& spread_options() {
  static const std::vector<std::pair<std::string, std::string>> o = {
      {"fixed", "Fixed"}, {"count", "Count"}, {"fit", "Fit"}, {"scale", "Scale"}, {"fit-rand", "Fit Random"},
      {"scale-rand", "Scale Random"}};
  return o;
}
const std::vector<std::pair<std::string, std::string>>& artwork_options() {
  static const std::vector<std::pair<std::string, std::string>> o = {
      {"all", "All Together"}, {"random", "Random"}, {"cycle", "In Order"}};
  return o;
}
const std::vector<std::pair<std::string, std::string>>& rotate_options() {
  static const std::vector<std::pair<std::string, std::string>> o = {{"off", "Off"}, {"rotate", "Rotate"}, {"vibra", "Vibrate"}};
  return o;
}

}  // namespace

// ---- The vector face ----

WexoBrushesPaletteFace::WexoBrushesPaletteFace(WexoBrushesStore& store, QWidget* parent)
    : QWidget(parent), store_(store) {
  // Fits the grid's four columns: four cells of 40, three gaps of 6 and two margins of 8 make 194.
  setFixedWidth(196);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* scroll = new WexoBrushGridScroll(this);
  grid_ = new QWidget(scroll);
  scroll->setWidget(grid_);
  // The grid takes whatever height the palette gives beyond the fixed rows.
  column->addWidget(scroll, 1);
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  column->addWidget(divider);
  // This holder stays for the life of the face; rebuild_settings() empties and refills it.
  settings_ = new QWidget(this);
  column->addWidget(settings_);
  auto* footer = new QWidget(this);
  QHBoxLayout* strip = paletteStrip(footer);
  footer_ = small_label(QString(), 10, footer);
  footer_->setForegroundRole(QPalette::PlaceholderText);
  strip->addWidget(footer_, 1);
  auto* options = new QToolButton(footer);
  options->setText(QStringLiteral("\u22EF"));
  options->setToolTip(tr("Brush options"));
  options->setAutoRaise(true);
  connect(options, &QToolButton::clicked, this, [this, options] {
    // The menu is filled at each click, so its Delete entry belongs to the brush active at that
    // moment.
    QMenu menu;
    fill_options_menu(menu);
    menu.exec(options->mapToGlobal(QPoint(0, options->height())));
  });
  strip->addWidget(options);
  auto* plus = new QToolButton(footer);
  plus->setText(QStringLiteral("+"));
  plus->setAutoRaise(true);
  plus->setToolTip(tr("New Brush — saves the selected artwork with the settings shown here; with nothing selected, "
                      "saves the active brush and its current settings"));
  connect(plus, &QToolButton::clicked, this, [this] { newBrushFromCurrentSettings(); });
  strip->addWidget(plus);
  column->addWidget(footer);
  // The callback holds only a weak pointer, so it does nothing once alive_ has been released with
  // the face.
  std::weak_ptr<bool> alive = alive_;
  observer_ = store_.add_observer([this, alive] {
    if (alive.lock()) refresh_soon_.request();
  });
  refresh();
}

WexoBrushesPaletteFace::~WexoBrushesPaletteFace() {
  *alive_ = false;
  store_.remove_observer(observer_);
}

void WexoBrushesPaletteFace::setScatterOpen(bool open) {
  // refresh() compares this flag with built_open_, so a change here leads to the rows being
  // rebuilt.
  scatter_open_ = open;
  refresh();
}

void WexoBrushesPaletteFace::refresh() {
  // This run covers a request still waiting, which would only repeat the work.
  refresh_soon_.cancel();
  rebuild_grid();
  // built_for_ is empty at the start and after a refresh without a brush. Only then can the
  // scatter section open by itself; going straight from one brush to another keeps the section as
  // the user left it.
  const std::optional<WexoBrushDef> active = store_.activeBrush();
  // The section comes into view with a brush that is not plain: open it.
  if (active && !built_for_ && active->hasScatterSettings()) scatter_open_ = true;
  const std::vector<std::string> rows = active ? vectorSettingsRows(*active) : std::vector<std::string>{};
  const std::optional<std::string> id = active ? std::optional<std::string>(active->id) : std::nullopt;
  // A rebuild destroys the controls, so it is kept for a change of brush, of row list or of the
  // section's state. In the other cases the values are updated in place, and a slider being
  // dragged survives the refreshes its own writes cause.
  if (id != built_for_ || rows != built_rows_ || scatter_open_ != built_open_) {
    built_for_ = id;
    built_rows_ = rows;
    built_open_ = scatter_open_;
    rebuild_settings();
  } else {
    update_setting_values();
  }
  footer_->setText(active ? QString::fromStdString(active->name) : tr("No brush (plain pencil)"));
}

void WexoBrushesPaletteFace::rebuild_grid() {
  // A widget takes a new layout only after the old one is gone, and deleting a layout leaves the
  // cells, which belong to grid_. The cells are then deleted at once, so this must not run inside
  // a cell's own click handler; store notices arrive through refresh_soon_.
  delete grid_->layout();
  for (QWidget* child : grid_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete child;
  auto* layout = new QGridLayout(grid_);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setHorizontalSpacing(6);
  layout->setVerticalSpacing(6);
  layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  auto* none = new QToolButton(grid_);
  none->setFixedSize(kCell, kCell);
  none->setText(QStringLiteral("\u2298"));
  none->setToolTip(tr("No brush — removes the brush from the selection, and the pencil draws a normal path"));
  none->setStyleSheet(ring_style(!store_.active_id));
  none->setObjectName(QStringLiteral("brush-cell-none"));
  connect(none, &QToolButton::clicked, this, [this] { store_.selectNoBrush(); });
  layout->addWidget(none, 0, 0);
  // Position 0 is taken by the cell for no brush. With four cells a row, index 5 lands in row 1,
  // column 1.
  int index = 1;
  for (const WexoBrushDef& def : store_.brushes) {
    auto* cell = new QToolButton(grid_);
    cell->setFixedSize(kCell, kCell);
    cell->setObjectName(QString::fromStdString("brush-cell-" + def.id));
    if (const std::shared_ptr<const WexoTipImage> thumb = store_.thumbnail(def)) {
      // The QImage only points at the thumbnail's bytes, four to a pixel. The icon is made from a
      // copy, as thumb is released at the end of this block.
      const QImage image(thumb->rgba.data(), static_cast<int>(thumb->width), static_cast<int>(thumb->height),
                         static_cast<int>(thumb->width * 4), QImage::Format_RGBA8888);
      cell->setIcon(QIcon(QPixmap::fromImage(image.copy())));
      cell->setIconSize(QSize(kCell - 8, kCell - 8));
    } else {
      cell->setText(QStringLiteral("\U0001F58C"));
    }
    cell->setToolTip(QString::fromStdString(def.name + (def.preset ? "" : " (user brush)")));
    cell->setStyleSheet(ring_style(store_.active_id && *store_.active_id == def.id));
    // The handlers keep the id and not def, which refers into the store's list and may no longer
    // be valid when the click comes.
    const std::string id = def.id;
    connect(cell, &QToolButton::clicked, this, [this, id] { store_.tapBrush(id); });
    // Only user brushes get the Delete menu; a preset cannot be deleted from its cell.
    if (!def.preset) {
      cell->setContextMenuPolicy(Qt::CustomContextMenu);
      connect(cell, &QWidget::customContextMenuRequested, this, [this, cell, id](const QPoint& at) {
        QMenu menu;
        menu.addAction(tr("Delete Brush"), [this, id] { store_.deleteBrush(id); });
        menu.exec(cell->mapToGlobal(at));
      });
    }
    layout->addWidget(cell, index / 4, index % 4);
    ++index;
  }
}

// The write function is a plain function pointer, so the lambdas passed in cannot capture
// anything; the brush to change is handed to them at the time of the write. The maximum must be
// greater than the minimum, because the position is found by dividing by their difference.
void WexoBrushesPaletteFace::add_slider(QVBoxLayout* column, const std::string& label, double minimum, double maximum,
                                        void (*write)(WexoBrushDef&, double), double current) {
  auto* row = new QHBoxLayout;
  row->setSpacing(6);
  auto* title = small_label(tr(label.c_str()), 10, settings_);
  title->setFixedWidth(44);
  row->addWidget(title);
  auto* slider = new QSlider(Qt::Horizontal, settings_);
  slider->setFocusPolicy(Qt::NoFocus);
  slider->setRange(0, kSliderSteps);
  slider->setObjectName(QString::fromStdString("brush-setting-" + label));
  row->addWidget(slider, 1);
  auto* value = small_label(QString(), 9, settings_);
  value->setFixedWidth(34);
  value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  row->addWidget(value);
  column->addLayout(row);
  // The label is the key by which update_setting_values() finds the row again, and it also selects
  // the value's text and stored form, so it must be spelled the same everywhere.
  sliders_[label] = {slider, value, minimum, maximum};
  // Size 1 in the range 0.2 to 4 gives 0.8 / 3.8, about 0.21, and so position 211. A stored value
  // outside the range puts the handle at the nearer end and is not changed by that.
  const double t = std::clamp((current - minimum) / (maximum - minimum), 0.0, 1.0);
  slider->setValue(static_cast<int>(std::lround(t * kSliderSteps)));
  // sliderMoved comes from a drag and not from the setValue() above, so building the row writes
  // nothing. The active brush is looked up at each move. Step 500 of Spacing, 0 to 60, gives 30,
  // which vectorSettingsStoredValue() turns into the value to store.
  connect(slider, &QSlider::sliderMoved, this, [this, label, minimum, maximum, write](int step) {
    const std::optional<WexoBrushDef> active = store_.activeBrush();
    if (!active) return;
    const double v = vectorSettingsStoredValue(label, minimum + (maximum - minimum) * step / kSliderSteps);
    store_.setNumber(active->id, write, v);
  });
  // One re-stamp of the selection a gesture.
  connect(slider, &QSlider::sliderReleased, this, [this] {
    if (const std::optional<WexoBrushDef> active = store_.activeBrush()) store_.updateSelection(active->id);
  });
}

void WexoBrushesPaletteFace::add_choice(QVBoxLayout* column, const std::string& label,
                                        const std::vector<std::pair<std::string, std::string>>& options,
                                        void (*write)(WexoBrushDef&, const std::string&), const std::string& current) {
  auto* row = new QHBoxLayout;
  row->setSpacing(6);
  auto* title = small_label(tr(label.c_str()), 10, settings_);
  title->setFixedWidth(44);
  row->addWidget(title);
  auto* box = new QComboBox(settings_);
  box->setObjectName(QString::fromStdString("brush-setting-" + label));
  for (const auto& [key, text] : options) box->addItem(tr(text.c_str()), QString::fromStdString(key));
  const int at = box->findData(QString::fromStdString(current));
  // An unknown key gives -1 from findData() and shows the first entry; the brush keeps its own
  // text until the user picks one.
  box->setCurrentIndex(std::max(at, 0));
  // activated is sent for a user's pick and not for setCurrentIndex(). A pick is a complete
  // gesture, so the selection is updated right after the write, while a slider waits for its
  // release.
  connect(box, &QComboBox::activated, this, [this, box, write](int index) {
    const std::optional<WexoBrushDef> active = store_.activeBrush();
    if (!active) return;
    store_.setText(active->id, write, box->itemData(index).toString().toStdString());
    store_.updateSelection(active->id);
  });
  row->addWidget(box, 1);
  column->addLayout(row);
}

void WexoBrushesPaletteFace::rebuild_settings() {
  // The map holds pointers to the sliders and labels deleted below, so it is emptied first.
  sliders_.clear();
  delete settings_->layout();
  for (QWidget* child : settings_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete child;
  const std::optional<WexoBrushDef> active = store_.activeBrush();
  // Without an active brush the whole panel is hidden and no rows are made.
  settings_->setVisible(active.has_value());
  if (!active) return;
  const WexoBrushDef& b = *active;
  auto* column = new QVBoxLayout(settings_);
  column->setContentsMargins(8, 6, 8, 6);
  column->setSpacing(4);
  add_slider(column, "Size", 0.2, 4, [](WexoBrushDef& d, double v) { d.scale = v; }, b.scale);
  add_slider(column, "Spacing", 0, 60, [](WexoBrushDef& d, double v) { d.spacing = v; }, b.spacing);
  auto* disclosure = new QToolButton(settings_);
  disclosure->setText(tr("Scatter Options"));
  disclosure->setCheckable(true);
  disclosure->setChecked(scatter_open_);
  disclosure->setArrowType(scatter_open_ ? Qt::DownArrow : Qt::RightArrow);
  disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  disclosure->setAutoRaise(true);
  disclosure->setObjectName(QStringLiteral("brush-scatter-options"));
  // Rebuilding deletes this very button, so the handler only asks for a refresh and lets the
  // signal return first. It is connected after setChecked(), which therefore does not trigger it.
  connect(disclosure, &QToolButton::toggled, this, [this](bool on) {
    scatter_open_ = on;
    refresh_soon_.request();
  });
  column->addWidget(disclosure);
  if (scatter_open_) {
    // vectorSettingsRows() decides which rows appear and in what order; the chain below picks the
    // control for each label. A label without a branch here gets no row.
    for (const std::string& label : vectorSettingsRows(b)) {
      if (label == "Spread") {
        add_choice(column, label, spread_options(), [](WexoBrushDef& d, const std::string& v) { d.space_type = v; },
                   b.space_type);
      } else if (label == "Count") {
        // The count is stored as a whole number, so the value is rounded on writing: 12.6 becomes
        // 13.
        add_slider(column, label, 1, 200, [](WexoBrushDef& d, double v) { d.count = std::llround(v); }, double(b.count));
      } else if (label == "Fit Adj") {
        add_slider(column, label, -80, 200, [](WexoBrushDef& d, double v) { d.adjust_fit = v; }, b.adjust_fit);
      } else if (label == "Artwork") {
        add_choice(column, label, artwork_options(), [](WexoBrushDef& d, const std::string& v) { d.cycle = v; }, b.cycle);
      } else if (label == "Fade In") {
        add_slider(column, label, 0, 1, [](WexoBrushDef& d, double v) { d.fade_start = v; }, b.fade_start);
      } else if (label == "Fade Out") {
        add_slider(column, label, 0, 1, [](WexoBrushDef& d, double v) { d.fade_end = v; }, b.fade_end);
      } else if (label == "Follow Path") {
        auto* follow = new QCheckBox(tr("Follow Path"), settings_);
        follow->setChecked(b.follow);
        connect(follow, &QCheckBox::clicked, this, [this](bool on) {
          if (const std::optional<WexoBrushDef> a = store_.activeBrush()) {
            // The flag has its own store call, as setNumber() and setText() take writers for
            // numbers and texts. One click is one gesture, so the selection follows at once.
            store_.setFollow(a->id, on);
            store_.updateSelection(a->id);
          }
        });
        column->addWidget(follow);
      } else if (label == "Rotate") {
        add_choice(column, label, rotate_options(), [](WexoBrushDef& d, const std::string& v) { d.rot_style = v; },
                   b.rot_style);
      } else if (label == "Step") {
        add_slider(column, label, -180, 180, [](WexoBrushDef& d, double v) { d.rot_step = v; }, b.rot_step);
      } else if (label == "\u00B1 Angle") {
        add_slider(column, label, 0, 180, [](WexoBrushDef& d, double v) { d.rot_jitter = v; }, b.rot_jitter);
      } else if (label == "Anchor X") {
        add_slider(column, label, 0, 100, [](WexoBrushDef& d, double v) { d.rot_center_x = v; }, b.rot_center_x);
      } else if (label == "Anchor Y") {
        add_slider(column, label, 0, 100, [](WexoBrushDef& d, double v) { d.rot_center_y = v; }, b.rot_center_y);
      } else if (label == "Scatter") {
        add_slider(column, label, 0, 60, [](WexoBrushDef& d, double v) { d.offset_jitter = v; }, b.offset_jitter);
      } else if (label == "Size Var") {
        add_slider(column, label, 0, 100, [](WexoBrushDef& d, double v) { d.scale_jitter = v; }, b.scale_jitter);
      } else if (label == "Opacity Var") {
        add_slider(column, label, 0, 100, [](WexoBrushDef& d, double v) { d.opacity_jitter = v; }, b.opacity_jitter);
      } else if (label == "Velocity") {
        // A heading and not a setting: it has no entry in sliders_.
        auto* heading = small_label(tr("Velocity"), 9, settings_);
        heading->setForegroundRole(QPalette::PlaceholderText);
        column->addWidget(heading);
      } else if (label == "Size Vel") {
        add_slider(column, label, 0, 100, [](WexoBrushDef& d, double v) { d.size_velocity = v; }, b.size_velocity);
      } else if (label == "Opacity Vel") {
        add_slider(column, label, 0, 100, [](WexoBrushDef& d, double v) { d.opacity_velocity = v; }, b.opacity_velocity);
      } else if (label == "Spacing Vel") {
        add_slider(column, label, 0, 100, [](WexoBrushDef& d, double v) { d.spacing_velocity = v; }, b.spacing_velocity);
      } else if (label == "Seed") {
        auto* row = new QHBoxLayout;
        auto* title = small_label(tr("Seed"), 10, settings_);
        title->setFixedWidth(44);
        row->addWidget(title);
        auto* seed = small_label(QString::number(b.seed), 9, settings_);
        // update_setting_values() finds the label by this name. A new seed can thus be shown
        // without rebuilding the rows.
        seed->setObjectName(QStringLiteral("brush-seed"));
        row->addWidget(seed, 1);
        auto* randomize = new QPushButton(tr("Randomize"), settings_);
        randomize->setToolTip(tr("Throw the scatter again — the new seed is stored, so the result stays reproducible"));
        connect(randomize, &QPushButton::clicked, this, [this] {
          if (const std::optional<WexoBrushDef> a = store_.activeBrush()) {
            store_.reseed(a->id);
            store_.updateSelection(a->id);
          }
        });
        row->addWidget(randomize);
        column->addLayout(row);
      } else if (label == "Reset Scatter") {
        auto* reset = new QPushButton(tr("Reset Scatter"), settings_);
        reset->setToolTip(tr("Back to the plain brush: fixed spacing, one artwork, no fade, no jitter"));
        connect(reset, &QPushButton::clicked, this, [this] {
          if (const std::optional<WexoBrushDef> a = store_.activeBrush()) {
            store_.resetStamping(a->id);
            store_.updateSelection(a->id);
          }
        });
        column->addWidget(reset);
      }
    }
  }
  auto* divider = new QFrame(settings_);
  divider->setFrameShape(QFrame::HLine);
  column->addWidget(divider);
  // add_slider() leaves the value texts empty; they are filled here.
  update_setting_values();
}

void WexoBrushesPaletteFace::update_setting_values() {
  const std::optional<WexoBrushDef> active = store_.activeBrush();
  if (!active) return;
  for (auto& [label, row] : sliders_) {
    row.value->setText(QString::fromStdString(vectorSettingsValueText(label, *active)));
    // A slider held by the user gets its new text but not a new position, as moving it to the
    // stored value could pull the handle from under the pointer.
    if (row.slider->isSliderDown()) continue;
    double current = 0;
    const WexoBrushDef& b = *active;
    // A slider added to rebuild_settings() needs its label here too. Without an entry the handle
    // goes to the position for 0, whatever the brush holds.
    const std::map<std::string, double> values = {
        {"Size", b.scale},           {"Spacing", b.spacing},          {"Count", double(b.count)},
        {"Fit Adj", b.adjust_fit},   {"Fade In", b.fade_start},       {"Fade Out", b.fade_end},
        {"Step", b.rot_step},        {"\u00B1 Angle", b.rot_jitter},  {"Anchor X", b.rot_center_x},
        {"Anchor Y", b.rot_center_y}, {"Scatter", b.offset_jitter},   {"Size Var", b.scale_jitter},
        {"Opacity Var", b.opacity_jitter}, {"Size Vel", b.size_velocity}, {"Opacity Vel", b.opacity_velocity},
        {"Spacing Vel", b.spacing_velocity}};
    if (const auto it = values.find(label); it != values.end()) current = it->second;
    // The same mapping as in add_slider(): Fit Adj 0 in the range -80 to 200 is 80 / 280, which
    // gives position 286.
    const double t = std::clamp((current - row.minimum) / (row.maximum - row.minimum), 0.0, 1.0);
    // Holds back the slider's signals while the stored value is shown, so that showing a value is
    // not reported as a change.
    const QSignalBlocker block(row.slider);
    row.slider->setValue(static_cast<int>(std::lround(t * kSliderSteps)));
  }
  if (auto* seed = settings_->findChild<QLabel*>(QStringLiteral("brush-seed"))) seed->setText(QString::number(active->seed));
}

void WexoBrushesPaletteFace::fill_options_menu(QMenu& menu) {
  menu.addAction(tr("Apply Brush to Selection"), [this] { store_.applyToSelection(); });
  menu.addAction(tr("Remove Brush from Selection"), [this] { removeBrushFromSelection(); });
  menu.addSeparator();
  menu.addAction(tr("New Brush from Current Settings"), [this] { newBrushFromCurrentSettings(); });
  menu.addAction(tr("Define Brush from Selection"), [this] { store_.defineFromSelection(); });
  if (const std::optional<WexoBrushDef> active = store_.activeBrush(); active && !active->preset) {
    menu.addSeparator();
    // The id is copied so that the entry deletes the brush it names even if another becomes active
    // while the menu is open.
    const std::string id = active->id;
    menu.addAction(tr("Delete") + " \"" + QString::fromStdString(active->name) + "\"",
                   [this, id] { store_.deleteBrush(id); });
  }
}

void WexoBrushesPaletteFace::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu;
  fill_options_menu(menu);
  menu.exec(event->globalPos());
}

void WexoBrushesPaletteFace::newBrushFromCurrentSettings() { store_.newBrush(); }

void WexoBrushesPaletteFace::removeBrushFromSelection() {
  // active_document is a hook that may not be set yet; an unset hook is treated like having no
  // document.
  const std::optional<WexoBrushesDocument> doc = store_.active_document ? store_.active_document() : std::nullopt;
  if (!doc || !doc->engine) return;
  // The queued call holds its own share of the engine commands and nothing of this face, so it can
  // still run after the face is gone.
  platform::main_queue_post([engine = doc->engine] { engine->js_remove_brush_from_selection_a(); });
}

// ---- The palette ----

std::optional<WexoBrushesDocument> WexoBrushesPaletteView::brushesDocument(const std::shared_ptr<WexoWindowSession>& doc) {
  if (!doc) return std::nullopt;
  WexoBrushesDocument out;
  // A session without an engine still gives a document, with engine left empty, so callers test
  // the two separately.
  if (doc->vector().skia_engine()) out.engine = std::make_shared<WexoSkiaBrushCommands>(doc->vector().skia_engine());
  out.has_vector_selection = doc->tools().vector_selection_count() > 0;
  out.is_raster = doc->has_raster_document();
  // The hook must not keep a closed window's session alive. Once the session is gone, calling it
  // does nothing.
  std::weak_ptr<WexoWindowSession> weak = doc;
  out.define_raster_brush = [weak] {
    if (auto d = weak.lock()) d->roads().raster_command_roads().defineBrushCommand().defineBrush();
  };
  return out;
}

// Each new palette view sets the hooks again. They capture nothing, so a later view replaces them
// with equal ones and none of them refers to a view that has closed.
void WexoBrushesPaletteView::bindStore(WexoPaletteManager&) {
  // The hooks ask for the manager at each use: the store outlives managers.
  WexoBrushesStore& store = WexoBrushesStore::shared();
  store.active_document = []() -> std::optional<WexoBrushesDocument> {
    WexoPaletteManager* manager = WexoPaletteManager::existing();
    return brushesDocument(manager ? window_session(manager->activeDoc()) : nullptr);
  };
  store.alert = [](const std::string& message) {
    WexoPaletteManager* manager = WexoPaletteManager::existing();
    QMessageBox alert(QMessageBox::Warning, QStringLiteral("Korvi"), QString::fromStdString(message), QMessageBox::Ok,
                      manager ? manager->documentWindow() : nullptr);
    // exec() returns only when the user has dismissed the message, so the store's caller waits
    // here.
    alert.exec();
  };
  store.show_palette = [] {
    if (WexoPaletteManager* manager = WexoPaletteManager::existing())
      manager->showPalette("Brushes", manager->documentWindow());
  };
}

WexoBrushesPaletteView::WexoBrushesPaletteView(WexoPaletteManager& manager, QWidget* parent)
    : QWidget(parent), manager_(manager) {
  bindStore(manager);
  stack_ = new QStackedLayout(this);
  stack_->setContentsMargins(0, 0, 0, 0);
  vector_ = new WexoBrushesPaletteFace(WexoBrushesStore::shared(), this);
  raster_ = new WexoDivuzBrushesFace(manager, this);
  stack_->addWidget(vector_);
  stack_->addWidget(raster_);
  std::weak_ptr<bool> alive = alive_;
  observer_ = manager_.add_observer([this, alive] {
    if (alive.lock()) refresh_soon_.request();
  });
  refresh();
}

WexoBrushesPaletteView::~WexoBrushesPaletteView() {
  *alive_ = false;
  // The manager may be gone before the view. The addresses are compared first, and the reference
  // is used only if it still names the existing manager.
  if (WexoPaletteManager::existing() == &manager_) manager_.remove_observer(observer_);
}

void WexoBrushesPaletteView::refresh() {
  refresh_soon_.cancel();
  std::shared_ptr<WexoWindowSession> doc = window_session(manager_.activeDoc());
  // The raster question is put only to a document that exists; without one both arguments are
  // false.
  const WexoBrushesFace face = brushesFaceFor(doc != nullptr, doc && doc->has_raster_document());
  // shown_once_ makes the first refresh count as new even without a document, when both pointers
  // are null. After that a shown document that has closed also reads as null, so going to no
  // document at all is not taken for a new one.
  const bool new_doc = !shown_once_ || doc != shown_doc_.lock();
  if (face != face_ || new_doc) {
    face_ = face;
    // Called when the raster face comes up and again when another raster document becomes active,
    // but not on refreshes that change neither.
    if (face == WexoBrushesFace::raster) raster_->appear();
  }
  stack_->setCurrentWidget(face == WexoBrushesFace::raster ? static_cast<QWidget*>(raster_) : vector_);
  // A window newly active draws its pencil strokes with the active brush.
  if (new_doc && face == WexoBrushesFace::vector) WexoBrushesStore::shared().pushActiveBrushToActiveDocument();
  // Noted last, since new_doc above needs the earlier document. The weak pointer lets the window's
  // session end while the palette stays open.
  shown_doc_ = doc;
  shown_once_ = true;
}

}  // namespace brenlow
