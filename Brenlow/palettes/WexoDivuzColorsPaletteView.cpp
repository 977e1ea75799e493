/*
 * Draws the raster colour controls and keeps them in step with the face object that holds the
 * editing logic. Wells, pop-up, slider rows and ramp write through the face, and refresh() reads
 * everything back from it. Choosing a model refreshes at once, while a change announced by the
 * info-panel model is deferred to a later main-queue turn. refresh() compares the face's band
 * labels with those of the built rows, so rows are replaced when the channels differ and otherwise
 * just redrawn.
 */
#include "Brenlow/palettes/WexoDivuzColorsPaletteView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

#include "Brenlow/controls/WexoSliderWidget.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "Brenlow/models/menus/WexoDocState.h"
#include "Brenlow/doc-manager/WexoDocStateMemo.h"
#include "Brenlow/models/controls/paint_hex.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "SkiaBridge/raster-facade/raster_session.h"

namespace brenlow {

namespace {

QColor display_colour(const std::string& text) {
  const WexoDisplayColor c = colorFromHex(text);
  return QColor::fromRgbF(static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b),
                          static_cast<float>(c.a));
}

QColor faint_outline(const QWidget& widget) {
  QColor outline = widget.palette().color(QPalette::WindowText);
  outline.setAlphaF(0.35f);
  return outline;
}

// One colour well: the colour, outlined in the accent colour while edited.
class ColourWell : public QWidget {
 public:
  ColourWell(std::function<std::string()> colour, std::function<bool()> edited, std::function<void()> tap,
             QWidget* parent)
      : QWidget(parent), colour_(std::move(colour)), edited_(std::move(edited)), tap_(std::move(tap)) {
    setFixedSize(22, 22);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool edited = edited_();
    // The pen is centred on the path, so the inset is half its width: 1 for the 2-wide accent pen
    // and 0.25 for the 0.5-wide faint one. The path is then 20 or 21.5 across, and the stroke
    // reaches the widget's edge without being clipped.
    const double inset = edited ? 1 : 0.25;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(inset, inset, 22 - 2 * inset, 22 - 2 * inset), 3, 3);
    painter.fillPath(shape, display_colour(colour_()));
    painter.setPen(edited ? QPen(palette().color(QPalette::Highlight), 2) : QPen(faint_outline(*this), 0.5));
    painter.drawPath(shape);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Acts on release and only inside the well, so sliding off before letting go abandons the
    // click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) tap_();
  }

 private:
  std::function<std::string()> colour_;
  std::function<bool()> edited_;
  std::function<void()> tap_;
};

// Black, the hues and white across; a press or drag picks the colour under
// the pointer.
class HueRamp : public QWidget {
 public:
  HueRamp(WexoDivuzColorsFace& face, QWidget* parent) : QWidget(parent), face_(face) {
    setFixedHeight(18);
    setObjectName("wexo.colors.ramp");
    setCursor(Qt::CrossCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const double w = width();
    if (w <= 0) return;
    QPainter painter(this);
    // Black and white each take 8 percent of the width. At the palette's width of 220 less two
    // margins of 10, w is 200 and e is 16: x from 0 to 15 is black, 185 to 199 is white, and x =
    // 100 gives (100 - 16) / 168 * 360 = hue 180.
    const double e = 0.08 * w;
    for (int x = 0; x < width(); ++x) {
      std::uint32_t rgb;
      if (x < e) rgb = 0x000000;
      else if (x > w - e) rgb = 0xffffff;
      else rgb = hsbToRGB((x - e) / std::max(w - 2 * e, 1.0) * 360, 100, 100);
      // Columns are 1.5 wide so that neighbours overlap and leave no seams on fractional scales.
      // QColor::fromRgb ignores the alpha byte, so 0x000000 paints as opaque black.
      painter.fillRect(QRectF(x, 0, 1.5, height()), QColor::fromRgb(rgb));
    }
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0.25, 0.25, w - 0.5, height() - 0.5), 2, 2);
    painter.setPen(QPen(faint_outline(*this), 0.5));
    painter.drawPath(shape);
  }
  void mousePressEvent(QMouseEvent* event) override { pick(event); }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (event->buttons() & Qt::LeftButton) pick(event);
  }

 private:
  void pick(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    // Qt keeps sending moves to the pressed widget after the pointer leaves it, so x can be below
    // 0 or above the width; it is passed on unclamped.
    face_.pickRamp(event->position().x(), width());
  }
  WexoDivuzColorsFace& face_;
};

QFont small_font(const QWidget& widget, bool mono) {
  QFont font = mono ? QFont("monospace") : widget.font();
  if (mono) font.setStyleHint(QFont::Monospace);
  font.setPointSizeF(11);
  return font;
}

}  // namespace

// doc_ is declared before face_, so it is initialised before the callbacks that read it. They ask
// the window on each call, so a mode change needs no new face; without a window the mode is 3 and
// the name empty.
WexoDivuzColorsPaletteView::WexoDivuzColorsPaletteView(std::shared_ptr<WexoWindowSession> doc,
                                                       std::shared_ptr<SVGInfoPanelVM> vm, QWidget* parent)
    : QWidget(parent),
      doc_(std::move(doc)),
      face_(
          std::move(vm),
          [this] { return doc_ ? static_cast<int>(doc_->document().doc_state_memo().current().mode) : 3; },
          [this] {
            return doc_ && doc_->raster().divuz_model() ? doc_->raster().divuz_model()->modeName() : std::string();
          }) {
  setObjectName("wexo.colors.raster");
  setFixedWidth(kWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 10, 10, 10);
  column->setSpacing(8);
  column->setAlignment(Qt::AlignTop);

  auto* header = new QHBoxLayout();
  header->setSpacing(8);
  auto* title = new QLabel("Color", this);
  QFont font = small_font(*title, false);
  font.setWeight(QFont::DemiBold);
  title->setFont(font);
  header->addWidget(title);
  header->addStretch(1);
  WexoDivuzColorsFace* face = &face_;
  // An empty hex string has no colour to paint, so an empty fill shows black and an empty stroke
  // white; the stored value stays empty.
  foreground_ = new ColourWell(
      [face] { return face->vm().fillHex.get().empty() ? std::string("#000000") : face->vm().fillHex.get(); },
      [face] { return face->editsForeground(); }, [face] { face->selectTarget(SVGPanelEnumColorType::fill); }, this);
  foreground_->setObjectName("wexo.colors.foreground");
  foreground_->setToolTip("Foreground");
  background_ = new ColourWell(
      [face] { return face->vm().strokeHex.get().empty() ? std::string("#ffffff") : face->vm().strokeHex.get(); },
      [face] { return !face->editsForeground(); }, [face] { face->selectTarget(SVGPanelEnumColorType::stroke); },
      this);
  background_->setObjectName("wexo.colors.background");
  background_->setToolTip("Background");
  header->addWidget(foreground_);
  header->addWidget(background_);
  column->addLayout(header);

  model_ = new QComboBox(this);
  model_->setObjectName("wexo.colors.model");
  model_->setFixedWidth(200);
  // Items carry their raw value as data and start untitled; refresh() fills in the titles. Their
  // order has to match all_divuz_color_sliders(), since refresh() indexes that list by item
  // position.
  for (WexoDivuzColorSliders sliders : all_divuz_color_sliders())
    model_->addItem(QString(), QString::fromUtf8(raw_value(sliders).data(), static_cast<int>(raw_value(sliders).size())));
  column->addWidget(model_);
  // activated fires for the user's choice and not for setCurrentIndex, so refresh() can select an
  // item without coming back through here.
  QObject::connect(model_, &QComboBox::activated, this, [this](int index) {
    if (auto sliders = divuz_color_sliders_from_raw(model_->itemData(index).toString().toStdString())) {
      face_.setSliders(*sliders);
      refresh();
    }
  });

  rows_ = new QWidget(this);
  auto* rows = new QVBoxLayout(rows_);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(8);
  column->addWidget(rows_);

  ramp_ = new HueRamp(face_, this);
  column->addWidget(ramp_);

  std::weak_ptr<bool> alive = alive_;
  // The change may be announced before it is made, so reading the face here could show the old
  // colour; the request postpones the read.
  vm_observer_ = face_.vm().add_observer([this, alive] {
    if (alive.lock()) refresh_soon_.request();
  });
  refresh();
}

// The info-panel model is shared and can outlive the view, so its observer, which captures this,
// must be removed while face_ still exists.
WexoDivuzColorsPaletteView::~WexoDivuzColorsPaletteView() {
  *alive_ = false;
  face_.vm().remove_observer(vm_observer_);
}

void WexoDivuzColorsPaletteView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  refresh();
}

void WexoDivuzColorsPaletteView::rebuild_rows() {
  QLayout* rows = rows_->layout();
  while (QLayoutItem* item = rows->takeAt(0)) {
    // deleteLater keeps a slider alive until control is back in the event loop, in case its own
    // event led here. takeAt hands over the layout item, which has to be deleted separately from
    // its widget.
    if (QWidget* row = item->widget()) row->deleteLater();
    delete item;
  }
  sliders_.clear();
  values_.clear();
  row_labels_.clear();
  const std::vector<WexoDivuzColorBand> bands = face_.bands();
  WexoDivuzColorsFace* face = &face_;
  for (std::size_t i = 0; i < bands.size(); ++i) {
    const WexoDivuzColorBand& band = bands[i];
    auto* row = new QWidget(rows_);
    row->setObjectName(QString::fromStdString("wexo.colors.band." + band.label));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    auto* label = new QLabel(QString::fromStdString(band.label), row);
    label->setFont(small_font(*label, true));
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setFixedWidth(12);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(label);
    WexoSlider::Config config;
    config.value = {[face, i] {
                      const std::vector<WexoDivuzColorBand> now = face->bands();
                      // A row awaiting deletion can still ask for its value. If the new model has
                      // three bands, an old row with index 3 is out of range and reads 0.
                      return i < now.size() ? now[i].value : 0.0;
                    },
                    [face, i](double x) { face->setBand(i, x); }};
    config.lower = band.lower;
    config.upper = band.upper;
    config.updatesBindingDuringDrag = true;
    config.showsTicks = true;
    auto* slider = new WexoSliderWidget(config, row);
    line->addWidget(slider, 1);
    auto* value = new QLabel(row);
    value->setFont(small_font(*value, true));
    value->setFixedWidth(40);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(value);
    rows->addWidget(row);
    sliders_.push_back(slider);
    values_.push_back(value);
    row_labels_.push_back(band.label);
  }
}

void WexoDivuzColorsPaletteView::refresh() {
  // This run reads the current state, so a queued one would only repeat it.
  refresh_soon_.cancel();
  const std::string mode_name = face_.modeName();
  for (int i = 0; i < model_->count(); ++i) {
    const WexoDivuzColorSliders sliders = all_divuz_color_sliders()[static_cast<std::size_t>(i)];
    model_->setItemText(i, QString::fromStdString(divuz_color_sliders_title(sliders, mode_name)));
    if (sliders == face_.sliders()) model_->setCurrentIndex(i);
  }
  const std::vector<WexoDivuzColorBand> bands = face_.bands();
  // On the first call row_labels_ is empty, so the presence of bands is enough to get the rows
  // built.
  bool same = bands.size() == row_labels_.size();
  for (std::size_t i = 0; same && i < bands.size(); ++i) same = bands[i].label == row_labels_[i];
  // A row is rebuilt only when the model changed, so a drag carries on.
  if (!same) rebuild_rows();
  for (std::size_t i = 0; i < bands.size() && i < values_.size(); ++i) {
    values_[i]->setText(QString::fromStdString(bands[i].valueText()));
    sliders_[i]->update();
  }
  foreground_->update();
  background_->update();
}

}  // namespace brenlow
