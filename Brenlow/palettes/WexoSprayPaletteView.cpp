/*
 * Builds the Spray settings panel and keeps it in step with a WexoSprayStore, the front document
 * and the user defaults. Slider and menu handlers write to the store; its observer requests
 * refresh(), which copies the stored values back into the widgets with the sliders' signals
 * blocked and repaints the preview. refresh() first runs follow_front_window(), because the front
 * document decides whether the note is shown and the settings are dimmed. build() has to come
 * before the first refresh, since it creates the widgets and the lists they are looked up in. A
 * change of visible rows ends in fit_height(), which fixes the height and asks the manager for a
 * refit.
 */
#include "Brenlow/palettes/WexoSprayPaletteView.h"

#include <QComboBox>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"
#include "Brenlow/doc-manager/WexoWindowTools.h"
#include "Brenlow/doc-manager/WexoPlaceRoads.h"
#include "Brenlow/models/tool-options/WexoSprayScatter.h"
#include "Brenlow/models/tool-options/WexoSprayStore.h"
#include "Brenlow/models/window-state/SVGToolVM.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/windowing/system_symbol_icons.h"
#include "packages/utilities/foundation/extensions.h"
#include "platform/numbers.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

// QSlider holds whole numbers only, so each range is cut into this many steps: Size, from 2 to
// 400, moves by 0.398 a step.
constexpr int kSpraySliderSteps = 1000;

QString spray_text(const std::string& english) { return QString::fromStdString(utilities::localized(english)); }

void spray_font(QWidget* w, int size, QFont::Weight weight = QFont::Normal) {
  QFont f = w->font();
  f.setPixelSize(size);
  f.setWeight(weight);
  w->setFont(f);
}

QLabel* spray_label(const std::string& text, int size, QWidget* parent) {
  auto* label = new QLabel(spray_text(text), parent);
  spray_font(label, size);
  return label;
}

QFrame* spray_divider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  line->setStyleSheet("color: rgba(128,128,128,0.45);");
  return line;
}

enum class SprayFormat { whole, general, degrees, percent };

// Percent rows store a fraction, so 0.45 is shown as 45%; the scaling is for display and never
// reaches the store.
std::string spray_value_text(double v, SprayFormat format) {
  switch (format) {
    case SprayFormat::whole:
      return platform::format_fixed(v, 0);
    case SprayFormat::general:
      return platform::format_general(v, 2);
    case SprayFormat::degrees:
      return platform::format_fixed(v, 0) + "°";
    case SprayFormat::percent:
      return platform::format_fixed(v * 100, 0) + "%";
  }
  // Reached only by a value outside the enum, since each named format returns above.
  return {};
}

// The theme's warning icon, or a drawn triangle where the theme has none.
QPixmap spray_warning_glyph(const QColor& ink) {
  // An icon can be non-null and still offer no sizes, so both are tested before the theme's
  // picture is used.
  const QIcon themed = system_symbol_icon("exclamationmark.triangle");
  if (!themed.isNull() && !themed.availableSizes().isEmpty()) return themed.pixmap(12, 12);
  QPixmap pixmap(24, 24);
  // 24 pixels at ratio 2 make 12 logical units, the grid the coordinates below are given in. The
  // ratio has to be set before the painter starts on the pixmap.
  pixmap.setDevicePixelRatio(2);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath triangle;
  triangle.moveTo(6, 0.8);
  triangle.lineTo(11.4, 11);
  triangle.lineTo(0.6, 11);
  triangle.closeSubpath();
  p.fillPath(triangle, QColor(230, 170, 40));
  // Light ink would fade against the amber fill: white, with lightness 255, is swapped for
  // near-black, while black ink is used as it is.
  p.setPen(QPen(ink.lightness() > 128 ? QColor(30, 30, 30) : ink, 1.4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(6, 4.2), QPointF(6, 7.4));
  // With a round cap, a single point comes out as a dot as wide as the pen, which makes the foot
  // of the exclamation mark.
  p.drawPoint(QPointF(6, 9.3));
  return pixmap;
}

}  // namespace

// ---- Preview ----

WexoSprayPreview::WexoSprayPreview(const WexoSprayStore& store, QWidget* parent) : QWidget(parent), store_(store) {
  setObjectName("wexo.spray.preview");
  setAccessibleName(spray_text("Spray preview"));
  setFixedHeight(kHeight);
}

void WexoSprayPreview::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Inset by half the border's 0.5 width so the whole stroke stays inside: in a 200 wide widget
  // the line is centred on 0.25 and 199.75 and covers 0 to 0.5 and 199.5 to 200.
  const QRectF frame = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
  QPainterPath clip;
  clip.addRoundedRect(frame, 4, 4);
  p.setClipPath(clip);
  p.fillRect(rect(), palette().color(QPalette::Base));
  // Drawn by Cairo into the widget's own pixels: Qt's antialiased fills
  // cost some 40 µs a stamp, Cairo's a few.
  const double scale = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1;
  // Sized in device pixels and rounded up so a partial last pixel is still covered: 201 units at
  // scale 1.5 give 301.5, hence 302.
  QImage stamps(static_cast<int>(std::ceil(width() * scale)), static_cast<int>(std::ceil(height() * scale)),
                QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined memory, so it must be cleared before stamps are blended into it.
  stamps.fill(Qt::transparent);
  const QColor ink = palette().color(QPalette::Text);
  // The mask drops the alpha byte, turning 0xFF202020 into 0x202020. If painting reports failure,
  // the preview shows just its background and border.
  if (WexoSprayScatter::paint(WexoSprayScatter::of(store_), stamps.bits(), stamps.width(), stamps.height(),
                              static_cast<int>(stamps.bytesPerLine()), scale, ink.rgb() & 0xFFFFFF)) {
    // Tells Qt that the image is already at device resolution; without it, a 400 pixel image at
    // scale 2 would be drawn 400 units wide instead of 200.
    stamps.setDevicePixelRatio(scale);
    p.drawImage(QPointF(0, 0), stamps);
  }
  // The clip runs along the middle of the border line, so leaving it on would cut away the outer
  // half of the stroke.
  p.setClipping(false);
  QColor separator = palette().color(QPalette::Mid);
  p.setPen(QPen(separator, 0.5));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(frame, 4, 4);
}

// ---- Palette ----

struct WexoSprayPaletteView::SliderRow {
  std::string label;
  double low, high;
  SprayFormat format;
  std::function<double(const WexoSprayStore&)> get;
  std::function<void(WexoSprayStore&, double)> set;
  QSlider* slider = nullptr;
  QLabel* value = nullptr;
};

// The menu counterpart of SliderRow. It keeps a pointer to the option list, so the list given to
// it must outlive the palette; a temporary would leave it dangling.
struct WexoSprayPaletteView::MenuRow {
  std::string label;
  const std::vector<WexoSprayStore::Option>* options;
  std::function<const std::string&(const WexoSprayStore&)> get;
  std::function<void(WexoSprayStore&, std::string)> set;
  QComboBox* menu = nullptr;
};

// The widgets are built first, as every observer leads to code that uses them. The last step fills
// them, since build() leaves sliders and menus without their stored values.
WexoSprayPaletteView::WexoSprayPaletteView(WexoPaletteManager& manager, WexoSprayStore& store, QWidget* parent)
    : QWidget(parent), manager_(manager), store_(store) {
  setObjectName("wexo.spray");
  setFixedWidth(kWidth);
  build();
  std::weak_ptr<bool> alive = alive_;
  // Store changes made by this palette's own controls come back this way too, which is how the
  // value labels and the preview follow a drag.
  store_observer_ = store_.add_observer([this, alive] {
    if (alive.lock()) refresh_soon_.request();
  });
  manager_observer_ = manager_.add_observer([this, alive] {
    if (alive.lock()) refresh_soon_.request();
  });
  // Delivered on the main queue whichever thread wrote the defaults.
  defaults_token_ = platform::NotificationCenter::shared().add_observer(
      std::string(platform::kUserDefaultsDidChange), [this, alive](const platform::Notification&) {
        // Runs on a change to any default, not just the size, and leaves it to the store to take
        // over the size.
        if (alive.lock()) store_.sync_size_from_defaults();
      });
  refresh();
}

WexoSprayPaletteView::~WexoSprayPaletteView() {
  *alive_ = false;
  // The store and the tool model are not owned by this palette alone and can live on, so their
  // observers are removed here.
  store_.remove_observer(store_observer_);
  if (tool_vm_) tool_vm_->remove_observer(tool_observer_);
  // The manager may already be gone at this point. Comparing its address with the existing one
  // does not touch the object, so the reference is used only if it is still that manager.
  if (WexoPaletteManager::existing() == &manager_) manager_.remove_observer(manager_observer_);
}

// Stacks the raster note, a divider and the settings in one column. Rows, sliders, menus and
// buttons are also recorded in lists, which refresh() and the lookup methods walk; a control left
// out of its list would not be updated or found.
void WexoSprayPaletteView::build() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  note_ = new QWidget(this);
  note_->setObjectName("wexo.spray.rasterNote");
  auto* note = new QVBoxLayout(note_);
  note->setContentsMargins(8, 6, 8, 6);
  note->setSpacing(5);
  auto* heading = new QWidget(note_);
  auto* heading_row = new QHBoxLayout(heading);
  heading_row->setContentsMargins(0, 0, 0, 0);
  heading_row->setSpacing(4);
  auto* warn = new QLabel(heading);
  // showEvent() finds this label by its object name to draw the icon again, so the two names must
  // match.
  warn->setObjectName("wexo.spray.warning");
  warn->setPixmap(spray_warning_glyph(warn->palette().color(QPalette::WindowText)));
  auto* heading_text = spray_label("Vector Spray tool only", 10, heading);
  spray_font(heading_text, 10, QFont::DemiBold);
  heading_row->addWidget(warn);
  heading_row->addWidget(heading_text, 1);
  note->addWidget(heading);
  for (const char* text :
       {"These settings drive the vector Spray tool, which does not paint on a pixel document. To paint pixels use the "
        "Airbrush (J) — its pressure, rate and fade are in the Options bar.",
        "A pixel document has no “vector layer”. Its vector content is either artwork you PLACE (an .ai / .svg / .pdf "
        "/ .eps becomes a vector smart-object layer) or paths you draw with the Pen — the Paths palette lists them, and "
        "a shape tool turns one into a Shape layer."}) {
    QLabel* label = spray_label(text, 10, note_);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    note->addWidget(label);
  }
  auto* roads = new QWidget(note_);
  // refresh() recognises the road buttons by this name on their parent; under another name they
  // would no longer be enabled and disabled with the document.
  roads->setObjectName("wexo.spray.vectorRoads");
  auto* road_column = new QVBoxLayout(roads);
  road_column->setContentsMargins(0, 0, 0, 0);
  road_column->setSpacing(4);
  auto road = [this, roads, road_column](const char* title, const char* help, std::function<void(WexoWindowSession&)> run) {
    auto* b = new QPushButton(spray_text(title), roads);
    spray_font(b, 11);
    b->setToolTip(spray_text(help));
    b->setFocusPolicy(Qt::NoFocus);
    std::weak_ptr<bool> alive = alive_;
    // The document is looked up at the click, not when the button is made, so one button serves
    // whichever document is in front. The weak pointer turns a click after the document has closed
    // into nothing, and the lock keeps the session alive while the action runs.
    connect(b, &QPushButton::clicked, this, [this, alive, run] {
      if (!alive.lock()) return;
      if (std::shared_ptr<WexoWindowSession> doc = doc_.lock()) run(*doc);
    });
    road_column->addWidget(b);
    buttons_.push_back(b);
  };
  road("Place Vector Artwork… (Ctrl+K)",
       "File ▸ Place Image… — choose an .ai, .svg, .pdf or .eps and it lands as a vector smart-object layer you can "
       "scale and replace.",
       [](WexoWindowSession& doc) { doc.roads().place_roads().runRasterPlacePanel(); });
  road("Draw Paths with the Pen (P)",
       "Draw vector paths straight into this pixel document. They appear in Window ▸ Paths; a shape tool turns one "
       "into a Shape layer.",
       [](WexoWindowSession& doc) {
         // Direct selection is turned off first, so the path tool does not start with it still on.
         doc.tools().set_direct_select(false);
         doc.tools().activate_tool(wexo_tool::tool_path);
       });
  note->addWidget(roads);
  column->addWidget(note_);
  auto* note_line = spray_divider(this);
  // Looked up by this name in refresh(), which shows and hides the line together with the note.
  note_line->setObjectName("wexo.spray.noteDivider");
  column->addWidget(note_line);

  settings_ = new QWidget(this);
  settings_->setObjectName("wexo.spray.settings");
  auto* section = new QVBoxLayout(settings_);
  section->setContentsMargins(0, 0, 0, 0);
  section->setSpacing(0);
  auto* preview_box = new QWidget(settings_);
  auto* preview_layout = new QVBoxLayout(preview_box);
  preview_layout->setContentsMargins(8, 8, 8, 6);
  preview_ = new WexoSprayPreview(store_, preview_box);
  preview_layout->addWidget(preview_);
  section->addWidget(preview_box);
  section->addWidget(spray_divider(settings_));

  auto* rows_box = new QWidget(settings_);
  auto* rows = new QVBoxLayout(rows_box);
  rows->setContentsMargins(8, 6, 8, 6);
  rows->setSpacing(4);
  options_ = new QWidget(rows_box);
  auto* options = new QVBoxLayout(options_);
  options->setContentsMargins(0, 3, 0, 0);
  options->setSpacing(3);

  // The fixed width makes the sliders and menus of all rows start at the same place.
  auto label_cell = [](const std::string& text, QWidget* parent) {
    QLabel* label = spray_label(text, 10, parent);
    label->setFixedWidth(kLabelWidth);
    return label;
  };
  // The row's widget takes its parent from the layout, so the layout passed in must already be
  // installed on a widget. This lets the same helper fill both the upper rows and the folding
  // options.
  auto slider_row = [&](QVBoxLayout* into, std::string label, double low, double high, SprayFormat format, const char* help,
                        std::function<double(const WexoSprayStore&)> get,
                        std::function<void(WexoSprayStore&, double)> set) {
    auto r = std::make_unique<SliderRow>(SliderRow{label, low, high, format, std::move(get), std::move(set)});
    auto* w = new QWidget(into->parentWidget());
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    h->addWidget(label_cell(label, w));
    r->slider = new QSlider(Qt::Horizontal, w);
    r->slider->setRange(0, kSpraySliderSteps);
    r->slider->setFocusPolicy(Qt::NoFocus);
    h->addWidget(r->slider, 1);
    r->value = new QLabel(w);
    spray_font(r->value, 9);
    r->value->setFixedWidth(kValueWidth);
    r->value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    h->addWidget(r->value);
    w->setToolTip(spray_text(help));
    // The row lives on the heap, so this pointer stays good when sliders_ grows and when ownership
    // moves into it below.
    SliderRow* raw = r.get();
    connect(r->slider, &QSlider::valueChanged, this, [this, raw](int tick) {
      // Tick 500 of Size gives 2 + 398 * 500 / 1000 = 201. The multiplication has to come first:
      // tick divided by the step count is an integer division and would be 0 for every tick below
      // 1000.
      raw->set(store_, raw->low + (raw->high - raw->low) * tick / kSpraySliderSteps);
    });
    into->addWidget(w);
    rows_.emplace_back(label, w);
    sliders_.push_back(std::move(r));
  };
  auto menu_row = [&](std::string label, const std::vector<WexoSprayStore::Option>& list, const char* help,
                      std::function<const std::string&(const WexoSprayStore&)> get,
                      std::function<void(WexoSprayStore&, std::string)> set) {
    auto r = std::make_unique<MenuRow>(MenuRow{label, &list, std::move(get), std::move(set)});
    auto* w = new QWidget(options_);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    h->addWidget(label_cell(label, w));
    r->menu = new QComboBox(w);
    spray_font(r->menu, 10);
    r->menu->setFocusPolicy(Qt::NoFocus);
    // The title is translated for display and the raw store value goes along as item data, so the
    // language does not affect what is stored.
    for (const auto& [value, title] : list) r->menu->addItem(spray_text(title), QString::fromStdString(value));
    h->addWidget(r->menu, 1);
    w->setToolTip(spray_text(help));
    MenuRow* raw = r.get();
    // This signal comes from a choice by the user and not from setCurrentIndex(), so refresh()
    // cannot trigger a write to the store.
    connect(r->menu, &QComboBox::activated, this, [this, raw](int index) {
      if (index >= 0) raw->set(store_, raw->menu->itemData(index).toString().toStdString());
    });
    options->addWidget(w);
    rows_.emplace_back(label, w);
    menus_.push_back(std::move(r));
  };
  using St = WexoSprayStore;
  slider_row(rows, "Size", 2, 400, SprayFormat::whole,
             "Diameter of the spray disc, in document units — the same value the tool panel's Brush size popover shows, "
             "and the size of the round cursor",
             [](const St& s) { return s.size(); }, [](St& s, double v) { s.set_size(v); });
  slider_row(rows, "Density", 1, 100, SprayFormat::whole,
             "How many stamps are laid down per captured sample of the drag — the spray's flow rate",
             [](const St& s) { return s.density(); }, [](St& s, double v) { s.set_density(v); });
  slider_row(rows, "Dot Size", 0.25, 24, SprayFormat::general, "Radius of a single stamp, in document units",
             [](const St& s) { return s.dot_size(); }, [](St& s, double v) { s.set_dot_size(v); });

  disclosure_ = new QToolButton(rows_box);
  disclosure_->setObjectName("wexo.spray.options");
  disclosure_->setText(spray_text("Spray Options"));
  disclosure_->setCheckable(true);
  disclosure_->setAutoRaise(true);
  disclosure_->setFocusPolicy(Qt::NoFocus);
  disclosure_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  disclosure_->setArrowType(Qt::RightArrow);
  spray_font(disclosure_, 10, QFont::Medium);
  // setOptionsOpen() also sets the arrow, the visibility and the height, so a click and a call
  // from code have the same result.
  connect(disclosure_, &QToolButton::toggled, this, [this](bool open) { setOptionsOpen(open); });
  rows->addWidget(disclosure_);
  rows->addWidget(options_);

  // The getters spell out a reference return type. Without it the lambda would return a copy, and
  // the std::function would hand back a reference to a string that is already destroyed.
  menu_row("Shape", St::shapes(),
           "The base shape each stamp is drawn with. Circle emits <circle>s (the classic airbrush); every other shape "
           "emits a path",
           [](const St& s) -> const std::string& { return s.shape(); }, [](St& s, std::string v) { s.set_shape(v); });
  // refresh() hides this row while the shape is circle, as turning a circle changes nothing.
  menu_row("Rotate", St::rotations(), "Turn each stamp by a random angle — only meaningful for a shape that is not a circle",
           [](const St& s) -> const std::string& { return s.rotate(); }, [](St& s, std::string v) { s.set_rotate(v); });
  menu_row("Origin", St::origins(),
           "Where the stamps pile up inside the spray disc: evenly, packed around the centre, or pushed out to the edges",
           [](const St& s) -> const std::string& { return s.origin(); }, [](St& s, std::string v) { s.set_origin(v); });
  menu_row("Direction", St::directions(), "Spray all around the pointer, or only into a cone pointing this way",
           [](const St& s) -> const std::string& { return s.direction(); },
           [](St& s, std::string v) { s.set_direction(v); });
  // Added to the folding options but shown only when the direction is not "all", because there is
  // no cone to widen otherwise.
  slider_row(options, "Spread", 5, 360, SprayFormat::degrees, "How wide the directional cone opens",
             [](const St& s) { return s.spread(); }, [](St& s, double v) { s.set_spread(v); });
  slider_row(options, "Edge Fade", 0, 1, SprayFormat::percent,
             "Radial transparency: a stamp is fully opaque at the centre of the spray and progressively more transparent "
             "the closer it lands to the rim",
             [](const St& s) { return s.edge_fade(); }, [](St& s, double v) { s.set_edge_fade(v); });
  slider_row(options, "Opacity", 0.05, 1, SprayFormat::percent, "Opacity of the whole committed spray group",
             [](const St& s) { return s.opacity(); }, [](St& s, double v) { s.set_opacity(v); });
  slider_row(options, "Size Var", 0, 12, SprayFormat::general, "± random variation of each stamp's radius, in document units",
             [](const St& s) { return s.dot_variance(); }, [](St& s, double v) { s.set_dot_variance(v); });
  slider_row(options, "Opacity Var", 0, 1, SprayFormat::percent,
             "± random variation of each stamp's opacity, on top of the edge fade",
             [](const St& s) { return s.opacity_var(); }, [](St& s, double v) { s.set_opacity_var(v); });

  // The seed is shown as plain text and has no slider, so it is built by hand and valueLabel()
  // treats it as a special case.
  auto* seed_row = new QWidget(options_);
  auto* seed = new QHBoxLayout(seed_row);
  seed->setContentsMargins(0, 0, 0, 0);
  seed->setSpacing(6);
  seed->addWidget(label_cell("Seed", seed_row));
  seed_ = new QLabel(seed_row);
  spray_font(seed_, 9);
  seed_->setForegroundRole(QPalette::PlaceholderText);
  seed->addWidget(seed_);
  seed->addStretch(1);
  auto* randomize = new QPushButton(spray_text("Randomize"), seed_row);
  spray_font(randomize, 9);
  randomize->setFocusPolicy(Qt::NoFocus);
  randomize->setToolTip(
      spray_text("Throw the scatter again — the new seed is stored, so the same settings keep producing the same spray"));
  connect(randomize, &QPushButton::clicked, this, [this] { store_.reseed(); });
  seed->addWidget(randomize);
  buttons_.push_back(randomize);
  options->addWidget(seed_row);
  rows_.emplace_back("Seed", seed_row);
  section->addWidget(rows_box);
  section->addWidget(spray_divider(settings_));

  auto* bar = new QWidget(settings_);
  auto* bar_row = new QHBoxLayout(bar);
  bar_row->setContentsMargins(8, 5, 8, 5);
  QLabel* name = spray_label("Spray", 10, bar);
  name->setForegroundRole(QPalette::PlaceholderText);
  bar_row->addWidget(name);
  bar_row->addStretch(1);
  auto* reset = new QPushButton(spray_text("Reset"), bar);
  spray_font(reset, 9);
  reset->setFocusPolicy(Qt::NoFocus);
  reset->setToolTip(spray_text("Back to the plain spray: round dots, even scatter, all directions, no fade"));
  // Changes the store only; the sliders, menus and preview are brought up to date by refresh().
  connect(reset, &QPushButton::clicked, this, [this] { store_.reset_to_plain(); });
  bar_row->addWidget(reset);
  buttons_.push_back(reset);
  section->addWidget(bar);
  column->addWidget(settings_);
  column->addStretch(1);
  // Comes last because it uses the disclosure button, the options box and the finished layout.
  // showEvent() may open the options again.
  setOptionsOpen(false);
}

// Looks up by the untranslated label given in build(), so callers use the same name in every
// language. Returns null for an unknown label.
QWidget* WexoSprayPaletteView::row(const std::string& label) const {
  for (const auto& [name, w] : rows_) {
    if (name == label) return w;
  }
  return nullptr;
}

QSlider* WexoSprayPaletteView::slider(const std::string& label) const {
  for (const auto& r : sliders_) {
    if (r->label == label) return r->slider;
  }
  return nullptr;
}

QComboBox* WexoSprayPaletteView::menu(const std::string& label) const {
  for (const auto& r : menus_) {
    if (r->label == label) return r->menu;
  }
  return nullptr;
}

// Seed is answered first because it is not in sliders_. Menu rows have no value label, so their
// names give null.
QLabel* WexoSprayPaletteView::valueLabel(const std::string& label) const {
  if (label == "Seed") return seed_;
  for (const auto& r : sliders_) {
    if (r->label == label) return r->value;
  }
  return nullptr;
}

// Takes the English title and translates it before comparing, since the buttons carry translated
// text. The title must be complete, including any shortcut in brackets.
QPushButton* WexoSprayPaletteView::button(const std::string& title) const {
  for (QPushButton* b : buttons_) {
    if (b->text() == spray_text(title)) return b;
  }
  return nullptr;
}

void WexoSprayPaletteView::setOptionsOpen(bool open) {
  options_open_ = open;
  {
    // setChecked() emits toggled when the state changes, which would call this method a second
    // time from within itself.
    const QSignalBlocker quiet(disclosure_);
    disclosure_->setChecked(open);
  }
  disclosure_->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
  options_->setVisible(open);
  fit_height();
}

// Draws the warning icon again with the current text colour, which may have changed since build().
// Custom options open the section so they are not overlooked, but plain ones do not close a
// section the user has opened.
void WexoSprayPaletteView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (auto* warn = findChild<QLabel*>("wexo.spray.warning")) {
    warn->setPixmap(spray_warning_glyph(palette().color(QPalette::WindowText)));
  }
  if (store_.has_custom_options()) setOptionsOpen(true);
  refresh();
}

// Moves the observer to the front document's tool model when that model has changed. The old one
// is released first, while tool_observer_ still holds its id. With no document the model is null,
// so raster_front_ is false and the settings stay usable.
void WexoSprayPaletteView::follow_front_window() {
  std::shared_ptr<WexoWindowSession> doc = window_session(manager_.activeDoc());
  std::shared_ptr<SVGToolVM> tool_vm = doc ? doc->palettes().svg_tool_sui_vm() : nullptr;
  if (tool_vm != tool_vm_) {
    if (tool_vm_) tool_vm_->remove_observer(tool_observer_);
    tool_vm_ = tool_vm;
    if (tool_vm_) {
      std::weak_ptr<bool> alive = alive_;
      tool_observer_ = tool_vm_->add_observer([this, alive] {
        if (alive.lock()) refresh_soon_.request();
      });
    }
  }
  raster_front_ = tool_vm_ && tool_vm_->svg_is_divuz();
  // Filled only for a raster document, so an empty doc_ is also what disables the road buttons.
  doc_ = raster_front_ ? doc : nullptr;
}

void WexoSprayPaletteView::refresh() {
  // This run covers whatever a pending request was for. The front window is read next, since the
  // note, the buttons and the dimming below all depend on it.
  refresh_soon_.cancel();
  follow_front_window();
  note_->setVisible(raster_front_);
  if (QWidget* line = findChild<QWidget*>("wexo.spray.noteDivider")) line->setVisible(raster_front_);
  for (QPushButton* b : buttons_) {
    // Randomize and Reset share this list but sit under other parents, so they are left to the
    // enabled state of the settings box.
    if (b->parentWidget() && b->parentWidget()->objectName() == "wexo.spray.vectorRoads") b->setEnabled(!doc_.expired());
  }
  settings_->setEnabled(!raster_front_);
  if (raster_front_) {
    auto* dim = new QGraphicsOpacityEffect(settings_);
    dim->setOpacity(0.5);
    // The widget takes ownership of the effect and deletes the one before it, so a new one at each
    // refresh does not pile up. Passing null removes it.
    settings_->setGraphicsEffect(dim);
  } else {
    settings_->setGraphicsEffect(nullptr);
  }
  for (const auto& r : sliders_) {
    const double v = r->get(store_);
    // The inverse of the slider handler: a Size of 201 gives 199 / 398 * 1000 = 500.
    const double t = (v - r->low) / (r->high - r->low) * kSpraySliderSteps;
    {
      // Without the blocker, the rounded position would be written back and alter the store: a
      // Size of 50 lands on tick 121, which reads back as about 50.16.
      const QSignalBlocker quiet(r->slider);
      // A value outside the range stops the handle at an end while the label still shows the real
      // number. A result that is not finite cannot be rounded, so it goes to 0.
      r->slider->setValue(std::isfinite(t) ? static_cast<int>(std::lround(std::clamp(t, 0.0, double(kSpraySliderSteps)))) : 0);
    }
    r->value->setText(QString::fromStdString(spray_value_text(v, r->format)));
  }
  for (const auto& r : menus_) {
    const std::string& v = r->get(store_);
    // Stays at -1 when the stored value is not in the list, which leaves the menu blank rather
    // than showing a wrong choice.
    int index = -1;
    for (std::size_t i = 0; i < r->options->size(); ++i) {
      if ((*r->options)[i].first == v) index = static_cast<int>(i);
    }
    const QSignalBlocker quiet(r->menu);
    r->menu->setCurrentIndex(index);
  }
  // Row visibility is settled before fit_height() below, so the measured height counts just the
  // rows that remain.
  if (QWidget* rotate = row("Rotate")) rotate->setVisible(store_.shape() != "circle");
  if (QWidget* spread = row("Spread")) spread->setVisible(store_.direction() != "all");
  seed_->setText(QString::fromStdString(std::to_string(store_.seed())));
  preview_->update();
  fit_height();
}

void WexoSprayPaletteView::fit_height() {
  // The note's wrapped texts need their height for the palette's width,
  // which a window's minimum size does not count: ask for it outright.
  // A row just hidden or shown has only queued its box's new layout: the
  // inner boxes are laid out first, so the sum counts it now.
  const QList<QWidget*> inner = findChildren<QWidget*>();
  // findChildren() lists a parent before its own children, so going backwards lays out the
  // innermost boxes first and each outer box sums sizes that are already current.
  for (auto it = inner.rbegin(); it != inner.rend(); ++it) {
    if (QLayout* box = (*it)->layout()) box->activate();
  }
  layout()->activate();
  // Wrapped text grows taller as it gets narrower, so the height is asked for at the palette's
  // fixed width.
  const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(kWidth) : layout()->totalSizeHint().height();
  // The minimum is compared as well because a widget can happen to have this height without being
  // fixed to it. Returning here spares the window a refit on refreshes that change no size.
  if (height == this->height() && minimumHeight() == height) return;
  setFixedHeight(height);
  // The palette's window follows on a later turn, shorter as well as taller.
  manager_.scheduleRefit("Spray");
}

}  // namespace brenlow
