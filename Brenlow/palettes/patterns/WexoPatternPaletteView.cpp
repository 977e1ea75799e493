/*
 * Builds the Pattern palette and turns its controls into pattern fills for the session's document.
 * Controls write to the shared model first and then call applyPattern or applyImagePattern, which
 * read everything back from it. The model's observer posts refresh, which copies the model into
 * the controls and previews. The `force` argument separates explicit picks from parameter edits: a
 * raster document is filled only when it is true, while a vector document gets a request either
 * way. The root widget owns the model and places the view in a scrolling page, so views must be
 * deleted before the root's members.
 */
#include "Brenlow/palettes/patterns/WexoPatternPaletteView.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QPixmap>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

#include "Brenlow/dialogs/kit/dialog_styles.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowTools.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include <nlohmann/json.hpp>
#include "Brenlow/doc-manager/WexoLayerRoads.h"
#include "Brenlow/doc-manager/WexoRasterCommandRoads.h"
#include "Brenlow/doc-manager/WexoVectorTraceRoads.h"
#include "Brenlow/doc-manager/XColors.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/patterns/WexoPatternFills.h"
#include "Brenlow/models/patterns/WexoUserPatternStore.h"
#include "Brenlow/models/window-controller/WexoFillCommands.h"
#include "Brenlow/models/window-controller/WexoLayerMenuCommands.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/palettes/patterns/WexoPatternGrids.h"
#include "Brenlow/palettes/patterns/WexoPatternSwatch.h"
#include "Brenlow/palettes/patterns/pattern_documents.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/vector-facade/transform.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "vector-engine/commands/image_decoding.h"

namespace brenlow {

namespace {

// Word wrap lets the longer notes break into several lines inside the palette's fixed width
// instead of being cut off.
QLabel* small(const QString& text, int points, bool secondary, bool bold, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setPointSizeF(points);
  if (bold) font.setWeight(QFont::DemiBold);
  label->setFont(font);
  if (secondary) label->setForegroundRole(QPalette::PlaceholderText);
  label->setWordWrap(true);
  return label;
}

// HexArgb keeps the alpha channel in the style sheet, so a translucent colour shows as such. The
// disabled rule uses a lighter shade, which the background button shows while its check box is
// off.
void paintSwatchButton(QPushButton* button, const QColor& colour) {
  button->setFixedSize(22, 18);
  button->setFlat(true);
  button->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 0.5px solid rgba(0,0,0,90); "
                                       "border-radius: 3px; } QPushButton:disabled { background: %2; }")
                            .arg(colour.name(QColor::HexArgb), colour.lighter(150).name(QColor::HexArgb)));
}

// Reads as off until the user has stored a choice.
bool transformPatternTiles() {
  return platform::UserDefaults::shared().get_bool(kTransformPatternTilesKey, false);
}

}  // namespace

WexoPatternPaletteView::WexoPatternPaletteView(WexoPaletteManager& manager, WexoPatternVM& vm,
                                               std::shared_ptr<WexoWindowSession> doc, QWidget* parent)
    : QWidget(parent), manager_(manager), vm_(vm), doc_(doc) {
  setObjectName("WexoPatternPaletteView");
  bindUserPatternStore();
  // Decided once, when the view is built, and false without a session. It governs the
  // defined-pattern section and the seeding in showEvent; the apply methods ask the session again
  // each time.
  raster_ = doc && doc->has_raster_document();
  setFixedWidth(256);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 10, 10, 10);
  column->setSpacing(8);

  if (raster_) {
    auto* section = new QWidget(this);
    raster_box_ = new QVBoxLayout(section);
    raster_box_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(section);
    column->addWidget(dialogDivider(this));
    rebuildRasterSection();
    std::weak_ptr<bool> alive = alive_;
    // The notification can outlast the view, so the handler checks the weak pointer before using
    // `this`. The section is rebuilt whole because its layout differs with and without a defined
    // pattern.
    pattern_changed_ = platform::NotificationCenter::shared().add_observer(
        "WexoDivuzPatternDidChange", [this, alive](const platform::Notification&) {
          if (alive.lock()) rebuildRasterSection();
        });
  }

  // Fill or stroke.
  auto* switcher = new QWidget(this);
  auto* switch_row = new QHBoxLayout(switcher);
  switch_row->setContentsMargins(0, 0, 0, 0);
  switch_row->setSpacing(0);
  // A button group is exclusive by default, so checking Fill unchecks Stroke and the other way
  // round.
  auto* group = new QButtonGroup(switcher);
  for (const char* word : {"fill", "stroke"}) {
    auto* button = new QPushButton(std::string_view(word) == "fill" ? tr("Fill") : tr("Stroke"), switcher);
    button->setCheckable(true);
    button->setChecked(target_ == word);
    button->setObjectName(QString("WexoPatternTarget_") + word);
    group->addButton(button);
    // Switching the target changes only where the next pattern goes; it applies nothing by itself.
    connect(button, &QPushButton::clicked, this, [this, w = std::string(word)] { setTarget(w); });
    switch_row->addWidget(button);
  }
  column->addWidget(switcher);

  // The tiles.
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFixedHeight(244);
  // The tile column follows the viewport's width, which fits with the horizontal scroll bar being
  // off; extra rows scroll vertically.
  scroll->setWidgetResizable(true);
  auto* tiles = new QWidget(scroll);
  auto* tile_column = new QVBoxLayout(tiles);
  tile_column->setContentsMargins(0, 0, 0, 0);
  tile_column->setSpacing(6);
  user_grid_ = new WexoUserPatternsGrid(WexoUserPatternStore::shared(), tiles);
  tile_column->addWidget(user_grid_);
  presets_ = new WexoPatternFillsGrid(
      [this](const WexoPatternFills::Preset& preset) {
        // The model must hold the new key before the apply, because applyPattern takes its tile
        // from there and not from the preset.
        vm_.tile.set(preset.key());
        applyPattern(true);
      },
      tiles);
  tile_column->addWidget(presets_);
  tile_column->addWidget(small(tr("Classic"), 10, true, true, tiles));
  auto* classic = new QWidget(tiles);
  QGridLayout* grid = patternCellGrid(classic);
  int index = 0;
  for (const WexoClassicTile& tile : kClassicTiles) {
    auto* cell = new WexoPatternCell(classic);
    cell->setObjectName(QString("WexoClassicTile_") + tile.kind);
    cell->setToolTip(tr(tile.label));
    // Classic tiles are stored under their bare kind, without the "pf:" prefix that the preset
    // grid matches on, so the two families cannot mark each other's cells through setLook.
    cell->on_click = [this, kind = std::string(tile.kind)] {
      vm_.tile.set(kind);
      applyPattern(true);
    };
    grid->addWidget(cell, index / 4, index % 4);
    classic_.emplace_back(tile.kind, cell);
    ++index;
  }
  tile_column->addWidget(classic);
  tile_column->addStretch(1);
  scroll->setWidget(tiles);
  column->addWidget(scroll);

  // Colour and size.
  auto* colour_row = new QHBoxLayout;
  colour_row->setSpacing(6);
  colour_ = new QPushButton(this);
  colour_->setObjectName("WexoPatternColour");
  colour_->setToolTip(tr("Pattern color"));
  connect(colour_, &QPushButton::clicked, this, [this] { pickColour(false); });
  colour_row->addWidget(colour_);
  colour_row->addWidget(small(tr("Size"), 11, true, false, this));
  size_ = new QDoubleSpinBox(this);
  size_->setObjectName("WexoPatternSize");
  // The C locale keeps the field's number format the same whatever the user's language is.
  size_->setLocale(QLocale::c());
  size_->setRange(1, 400);
  size_->setDecimals(0);
  // Without this each keystroke would count as a value: typing 120 would apply 1, then 12, then
  // 120. Now the change is reported once editing is finished.
  size_->setKeyboardTracking(false);
  // Set before the signal is connected, so filling in the starting value does not apply a pattern.
  size_->setValue(vm_.cell());
  connect(size_, &QDoubleSpinBox::valueChanged, this, [this](double value) {
    // A value equal to the model's size stops here, so refresh writing back the same number does
    // not send another request.
    if (value == vm_.size()) return;
    vm_.size.set(value);
    // Not forced: a vector document is updated at once, while a raster document waits for Apply or
    // a tile click.
    applyPattern(false);
  });
  colour_row->addWidget(size_);
  colour_row->addWidget(small(tr("px"), 11, true, false, this));
  colour_row->addStretch(1);
  auto* apply = new QPushButton(tr("Apply"), this);
  apply->setObjectName("WexoPatternApply");
  apply->setToolTip(tr("Re-apply the selected preset with the current parameters"));
  connect(apply, &QPushButton::clicked, this, [this] { applyPattern(true); });
  colour_row->addWidget(apply);
  column->addLayout(colour_row);

  // Background.
  auto* background_row = new QHBoxLayout;
  background_row->setSpacing(6);
  use_background_ = new QCheckBox(this);
  use_background_->setObjectName("WexoPatternUseBackground");
  connect(use_background_, &QCheckBox::toggled, this, [this](bool on) {
    // refresh also toggles this box, for instance while a background colour is being tried out.
    // The model already agrees in that case, so nothing is applied to the document.
    if (on == vm_.useBackground()) return;
    vm_.useBackground.set(on);
    applyPattern(false);
  });
  background_row->addWidget(use_background_);
  background_row->addWidget(small(tr("Background"), 11, false, false, this));
  background_button_ = new QPushButton(this);
  background_button_->setObjectName("WexoPatternBackground");
  connect(background_button_, &QPushButton::clicked, this, [this] { pickColour(true); });
  background_row->addWidget(background_button_);
  background_row->addStretch(1);
  column->addLayout(background_row);

  auto* scale = new QCheckBox(tr("Scale pattern with object"), this);
  scale->setObjectName("WexoPatternScaleWithObject");
  scale->setToolTip(tr("When on, resizing an object scales its pattern tile with it (also known as Transform Pattern "
                       "Tiles). When off, the tile keeps a fixed size and simply repeats more."));
  scale->setChecked(transformPatternTiles());
  // The choice goes to two places: the defaults keep it for later, and VectorTransform gets it for
  // transforms from now on. The starting state was set above, before connecting, so opening the
  // palette writes nothing.
  connect(scale, &QCheckBox::toggled, this, [](bool on) {
    platform::UserDefaults::shared().set(kTransformPatternTilesKey, on);
    skiabridge::VectorTransform::setTransformPatternTiles(on);
  });
  column->addWidget(scale);

  // Starts with an empty look; the refresh at the end of the constructor gives it the model's
  // values.
  preview_ = new WexoPatternSwatch({}, this);
  preview_->setObjectName("WexoPatternPreview");
  preview_->setFixedHeight(44);
  column->addWidget(preview_);
  column->addWidget(dialogDivider(this));

  // The image tile.
  column->addWidget(small(tr("Image Pattern"), 11, false, true, this));
  auto* choose_row = new QHBoxLayout;
  choose_row->setSpacing(6);
  auto* choose = new QPushButton(tr("Choose Image…"), this);
  choose->setObjectName("WexoPatternChooseImage");
  connect(choose, &QPushButton::clicked, this, [this] {
    const QString file = QFileDialog::getOpenFileName(
        this, tr("Choose Image"), QString(),
        tr("Images (*.png *.jpg *.jpeg *.gif *.webp *.tif *.tiff *.bmp *.heic *.avif *.jxl)"));
    // The dialog returns an empty name when cancelled, and the current image pattern then stays.
    if (!file.isEmpty()) loadImagePattern(file.toStdString());
  });
  choose_row->addWidget(choose);
  image_thumb_ = new QLabel(this);
  image_thumb_->setFixedSize(34, 26);
  image_thumb_->setAlignment(Qt::AlignCenter);
  image_thumb_->setStyleSheet("QLabel { border: 1px solid palette(mid); border-radius: 3px; }");
  choose_row->addWidget(image_thumb_);
  choose_row->addStretch(1);
  column->addLayout(choose_row);
  image_row_ = new QWidget(this);
  auto* image_row = new QHBoxLayout(image_row_);
  image_row->setContentsMargins(0, 0, 0, 0);
  image_row->setSpacing(6);
  image_row->addWidget(small(tr("Tile"), 11, true, false, image_row_));
  image_width_ = new QDoubleSpinBox(image_row_);
  image_width_->setObjectName("WexoPatternImageWidth");
  image_width_->setLocale(QLocale::c());
  image_width_->setRange(1, 2000);
  image_width_->setDecimals(0);
  image_width_->setKeyboardTracking(false);
  connect(image_width_, &QDoubleSpinBox::valueChanged, this, [this](double value) {
    // Same guard as for the size: the width written back by refresh equals the model's and is not
    // applied again.
    if (value == vm_.imageTileW()) return;
    vm_.imageTileW.set(value);
    applyImagePattern(false);
  });
  image_row->addWidget(image_width_);
  image_row->addWidget(small(tr("px"), 11, true, false, image_row_));
  image_height_ = small(QString(), 10, true, false, image_row_);
  image_row->addWidget(image_height_);
  image_row->addStretch(1);
  auto* image_apply = new QPushButton(tr("Apply"), image_row_);
  image_apply->setObjectName("WexoPatternImageApply");
  connect(image_apply, &QPushButton::clicked, this, [this] { applyImagePattern(true); });
  image_row->addWidget(image_apply);
  column->addWidget(image_row_);
  column->addStretch(1);

  std::weak_ptr<bool> alive = alive_;
  vm_observer_ = vm_.add_observer([this, alive] {
    // Posting lets the handler that changed the model finish first. A background pick sets both a
    // colour and a flag, and the refresh then reads the two together. The weak pointer covers a
    // view deleted before the call runs.
    platform::main_queue_post([this, alive] {
      if (alive.lock()) refresh();
    });
  });
  // Without a session the whole palette is greyed out, yet it is still refreshed so that it shows
  // the model's values.
  setEnabled(doc != nullptr);
  refresh();
}

WexoPatternPaletteView::~WexoPatternPaletteView() {
  *alive_ = false;
  // The model is used here, so it must still exist when a view dies. The root's destructor deletes
  // its pages explicitly for this reason.
  vm_.remove_observer(vm_observer_);
}

// Both copies are needed: target_ goes into the vector requests made here, and the user grid
// passes its own copy to the store.
void WexoPatternPaletteView::setTarget(std::string target) {
  target_ = std::move(target);
  user_grid_->setTarget(target_);
}

void WexoPatternPaletteView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Pushes the stored choice into the vector code at each showing, so the two agree even if the
  // check box was never touched.
  skiabridge::VectorTransform::setTransformPatternTiles(transformPatternTiles());
  // Only a view built for a non-raster document takes its starting values from the current fill,
  // and only while the session is alive.
  if (std::shared_ptr<WexoWindowSession> doc = doc_.lock(); doc && !raster_)
    vm_.seedFromFill(doc->palettes().svg_info_panel_sui_vm()->fillHex());
}

// Copies the model into every control that mirrors it. Setting a control emits its change signal,
// so the handlers' equality checks are what keep this from turning into new fills; keep them when
// adding a control.
void WexoPatternPaletteView::refresh() {
  const QColor ink = colourFromHex(vm_.color());
  const QColor paper = colourFromHex(vm_.background());
  presets_->setLook(vm_.tile(), ink, paper);
  // The braces fill the look in order: type, tile size 9, ink, transparent background, white
  // paper. Unlike the presets, these cells do not use the model's background as paper.
  for (auto& [kind, cell] : classic_) {
    cell->setSwatch({kind, 9, ink, Qt::transparent, Qt::white});
    cell->setMarked(vm_.tile() == kind);
  }
  paintSwatchButton(colour_, ink);
  paintSwatchButton(background_button_, paper);
  background_button_->setEnabled(vm_.useBackground());
  use_background_->setChecked(vm_.useBackground());
  if (size_->value() != vm_.cell()) size_->setValue(vm_.cell());
  // With the background off, the fill behind the pattern is transparent, but the chosen colour is
  // still passed as paper.
  preview_->setLook({vm_.tile(), vm_.cell(), ink, vm_.useBackground() ? paper : QColor(Qt::transparent), paper});
  image_row_->setVisible(vm_.imageHref().has_value());
  if (vm_.imageHref()) {
    if (image_width_->value() != vm_.imageTileW()) image_width_->setValue(vm_.imageTileW());
    image_height_->setText(QStringLiteral("× ") + QString::number(std::llround(vm_.imageTileHeight())));
    // Decoding the picture is costly and refresh runs on every model change, so the thumbnail is
    // remade only when the data URL differs from the last one shown.
    if (thumb_href_ != *vm_.imageHref()) {
      thumb_href_ = *vm_.imageHref();
      const std::size_t comma = thumb_href_.find(',');
      // The Base64 payload follows the first comma: in "data:image/png;base64,..." the comma is at
      // index 21 and the data starts at 22. With no comma, npos + 1 wraps to 0 and the whole
      // string is decoded.
      const QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(thumb_href_.substr(comma + 1)));
      const QImage picture = QImage::fromData(bytes);
      // Fits the 34 × 26 label less its one-pixel border on each side. A 400 × 200 picture becomes
      // 32 × 16.
      image_thumb_->setPixmap(QPixmap::fromImage(picture.scaled(32, 24, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
  }
}

void WexoPatternPaletteView::loadImagePattern(const std::string& path) {
  // The picture is sized by its decoder before any pixel is made; the data
  // URL holds it as PNG, the longer side at most 4096.
  const std::string bytes = svgscene::load_file_bytes(path);
  // Reading, decoding and building the URL can each fail. All three return before the model is
  // touched, so an unusable file leaves the previous image pattern in place.
  if (bytes.empty()) return;
  const svgscene::DecodedImage decoded = svgscene::decode_image_bytes(bytes.data(), bytes.size());
  if (!decoded.ok) return;
  const std::optional<std::string> url = trace_image_data_url(path);
  if (!url) return;
  vm_.setImage(decoded.width, decoded.height, *url);
  applyImagePattern(true);
}

// Sends the model's image to the document. Does nothing when the session has gone or no image has
// been chosen.
void WexoPatternPaletteView::applyImagePattern(bool force) {
  std::shared_ptr<WexoWindowSession> doc = doc_.lock();
  if (!doc || !vm_.imageHref()) return;
  if (doc->has_raster_document()) {
    // A raster fill paints into the document, so editing the tile width only updates the model;
    // the Apply button or a newly loaded image does the fill.
    if (!force) return;
    const double w = vm_.imageTileWidth(), h = vm_.imageTileHeight();
    // The tile's pixels are asked for through a callback at the size the fill wants. It holds a
    // plain pointer to the model, which is valid as long as the view is, because the root deletes
    // views before the model; hence the check on the view's flag.
    doc->roads().raster_command_roads().fillCommands().fillWithPatternTile(
        [model = &vm_, alive = std::weak_ptr<bool>(alive_)](std::int64_t width,
                                                            std::int64_t height) -> std::optional<std::string> {
          if (!alive.lock()) return std::nullopt;
          return model->imageTileRGBA(width, height);
        },
        tr("Image Pattern").toStdString(), w, h);
    return;
  }
  if (!doc->vector().skia_engine()) return;
  const std::optional<nlohmann::json> request = vm_.imageRequest(target_);
  if (!request) return;
  // The request is copied now, so later edits do not alter it, and the weak pointer lets the
  // engine go away before the posted call runs.
  platform::main_queue_post([engine = std::weak_ptr<WexoSkiaEngine>(doc->vector().skia_engine()), request = *request] {
    if (auto e = engine.lock()) e->js_set_pattern_fill_a(request);
  });
}

// Sends the selected tile with the model's colours and size to the document. Raster documents get
// rendered pixels and vector documents get a request for the engine; with no session or no engine
// nothing happens.
void WexoPatternPaletteView::applyPattern(bool force) {
  std::shared_ptr<WexoWindowSession> doc = doc_.lock();
  if (!doc) return;
  if (doc->has_raster_document()) {
    if (!force) return;
    const double s = vm_.cell();
    const QColor paper = colourFromHex(vm_.background());
    const WexoPatternSwatchLook look{vm_.tile(), s, colourFromHex(vm_.color()),
                                     vm_.useBackground() ? paper : QColor(Qt::transparent), paper};
    // A trial render at the rounded size, so 12.4 is tried at 12. A tile that cannot be drawn
    // beeps here, before any fill command is started.
    const QImage probe = WexoPatternSwatch::renderTile(look, int(std::lround(s)));
    if (probe.isNull()) {
      QApplication::beep();
      return;
    }
    doc->roads().raster_command_roads().fillCommands().fillWithPatternTile(
        [look](std::int64_t w, std::int64_t h) -> std::optional<std::string> {
          // Swatch tiles are square; a request for any other shape yields no tile.
          if (w != h) return std::nullopt;
          const QImage tile = WexoPatternSwatch::renderTile(look, int(w)).convertToFormat(QImage::Format_RGBA8888);
          if (tile.isNull()) return std::nullopt;
          // Four bytes a pixel leave no padding at the ends of rows, so the buffer can be copied
          // as one block: a 12 × 12 tile gives 576 bytes.
          return std::string(reinterpret_cast<const char*>(tile.constBits()), std::size_t(tile.sizeInBytes()));
        },
        vm_.tileName(), s, s);
    return;
  }
  if (!doc->vector().skia_engine()) return;
  platform::main_queue_post(
      [engine = std::weak_ptr<WexoSkiaEngine>(doc->vector().skia_engine()), request = vm_.vectorRequest(target_)] {
        if (auto e = engine.lock()) e->js_set_pattern_fill_a(request);
      });
}

void WexoPatternPaletteView::pickColour(bool background) {
  std::shared_ptr<WexoWindowSession> doc = doc_.lock();
  if (!doc) return;
  // Live colours show in the palette only: the document takes the colour
  // once, at OK, as one step; Cancel leaves it as it was.
  const std::string noted_colour = background ? vm_.background() : vm_.color();
  // Trying out a background also switches it on, so the flag has to be noted along with the colour
  // for Cancel to restore both.
  const bool noted_use = vm_.useBackground();
  WexoColorPickRequest request;
  request.initial = noted_colour;
  request.title = background ? "Pattern Background" : "Pattern Color";
  std::weak_ptr<bool> alive = alive_;
  // The picker keeps these callbacks and may call them after the palette has gone, so both test
  // the weak pointer first.
  request.apply = [this, alive, background](const std::string& hex) {
    if (!alive.lock()) return;
    (background ? vm_.background : vm_.color).set(hex);
    if (background) vm_.useBackground.set(true);
  };
  request.done = [this, alive, background, noted_colour, noted_use](bool ok) {
    if (!alive.lock()) return;
    if (ok) {
      // Not forced, so a raster document is left unpainted: the new colour stays in the model and
      // is used by the next Apply or tile click.
      applyPattern(false);
      return;
    }
    (background ? vm_.background : vm_.color).set(noted_colour);
    vm_.useBackground.set(noted_use);
  };
  doc->tools().color_picker().present(std::move(request));
}

void WexoPatternPaletteView::rebuildRasterSection() {
  // The box exists only in a view built for a raster document; otherwise there is nothing to
  // rebuild.
  if (!raster_box_) return;
  // takeAt passes the layout item to the caller, and deleting the item does not delete its widget,
  // so both are deleted here.
  while (QLayoutItem* item = raster_box_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  raster_box_->addWidget(buildRasterSection());
}

// Builds the section from the pattern defined at this moment. Nothing in it updates itself;
// rebuildRasterSection replaces it when the pattern changes.
QWidget* WexoPatternPaletteView::buildRasterSection() {
  auto* section = new QWidget(this);
  section->setObjectName("WexoDefinedPatternSection");
  auto* column = new QVBoxLayout(section);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addWidget(small(tr("Defined Pattern"), 11, false, true, section));
  // The button handlers hold the session weakly, so they neither keep a closed document alive nor
  // act on one.
  std::weak_ptr<WexoWindowSession> weak = doc_;
  // Made before the branch because both layouts below include it, with a different tooltip and
  // position in each.
  auto* define = new QPushButton(tr("Define…"), section);
  define->setObjectName("WexoDefinedPatternDefine");
  connect(define, &QPushButton::clicked, this, [weak] {
    if (auto doc = weak.lock()) doc->roads().raster_command_roads().fillCommands().showDefinePatternDialog();
  });
  if (skiabridge::SelectionJob::hasPattern()) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* thumb = new WexoPatternCell(section);
    const WexoFillCommands::PatternRecord& record = WexoFillCommands::patternRecord();
    // The preview is used only if its byte count matches its size: 16 × 16 needs exactly 1024
    // bytes. Otherwise the cell keeps its grid mark, and reading past the buffer is avoided.
    if (record.width >= 1 && record.height >= 1 &&
        record.previewRGBA.size() == std::size_t(record.width) * std::size_t(record.height) * 4) {
      const QImage image(reinterpret_cast<const uchar*>(record.previewRGBA.data()), int(record.width),
                         int(record.height), int(record.width) * 4, QImage::Format_RGBA8888);
      // The image above only borrows the record's bytes. The copy keeps the thumbnail valid when
      // the record is replaced.
      thumb->setPicture(image.copy());
    }
    row->addWidget(thumb);
    auto* facts = new QVBoxLayout;
    facts->setSpacing(2);
    const std::string name = skiabridge::SelectionJob::patternName();
    facts->addWidget(small(name.empty() ? tr("Pattern") : QString::fromStdString(name), 12, false, false, section));
    if (record.width >= 1 && record.height >= 1)
      facts->addWidget(small(QString::number(std::lround(record.width)) + QStringLiteral(" × ") +
                                 QString::number(std::lround(record.height)) + QStringLiteral(" px"),
                             10, true, false, section));
    row->addLayout(facts);
    row->addStretch(1);
    column->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    auto* fill = new QPushButton(tr("Fill…"), section);
    fill->setToolTip(tr("Edit ▸ Fill… with Contents ▸ Pattern: tiles the selection (or the whole layer) with this "
                        "pattern"));
    connect(fill, &QPushButton::clicked, this, [weak] {
      // Stored before the dialog is asked for, so the value is already in place when it opens.
      platform::UserDefaults::shared().set("bq.edit.fill.use", 2);
      if (auto doc = weak.lock()) doc->roads().raster_command_roads().fillCommands().showFillDialog();
    });
    auto* layer = new QPushButton(tr("Fill Layer…"), section);
    layer->setToolTip(tr("Layer ▸ New Fill Layer ▸ Pattern…: a new layer tiled with this pattern, masked by the "
                         "selection"));
    connect(layer, &QPushButton::clicked, this, [weak] {
      if (auto doc = weak.lock()) doc->roads().layer_roads().layerCommands().showNewPatternFillLayer();
    });
    define->setToolTip(tr("Edit ▸ Define Pattern…: the rectangular selection becomes the pattern, replacing this one"));
    buttons->addWidget(fill);
    buttons->addWidget(layer);
    buttons->addStretch(1);
    buttons->addWidget(define);
    column->addLayout(buttons);
  } else {
    column->addWidget(small(tr("No pattern defined — select a rectangular area and choose Edit ▸ Define Pattern."),
                            10, true, false, section));
    define->setToolTip(tr("Edit ▸ Define Pattern…: the rectangular selection becomes the pattern"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(define);
    column->addLayout(buttons);
  }
  column->addWidget(small(tr("A tile below fills the selection (the whole layer with nothing selected) and becomes "
                             "the defined pattern."),
                          10, true, false, section));
  return section;
}

// ---- Root ----

WexoPatternPaletteRoot::WexoPatternPaletteRoot(WexoPaletteManager& manager, QWidget* parent)
    : WexoPaletteFacesRoot(manager, parent), manager_(manager) {
  setObjectName("wexo.pattern.root");
  follow();
}

// C++ destroys this class's members before the base class runs its destructor, and the base would
// otherwise be the one to delete the child pages. By then vm_ would be gone, while each view still
// has to remove its observer from it.
WexoPatternPaletteRoot::~WexoPatternPaletteRoot() {
  dropFaces();
  // The pages observe the model, which dies with this object first.
  while (QWidget* page = widget(0)) {
    // Removing a page does not delete it, so the delete follows. Each pass brings the next page to
    // index 0 until widget(0) returns null.
    removeWidget(page);
    delete page;
  }
}

void WexoPatternPaletteRoot::makeFaces(const std::shared_ptr<WexoWindowSession>& doc) {
  // The raster section makes the palette taller than its window may be:
  // the page scrolls rather than squeezing its rows over each other.
  page_ = new QScrollArea(this);
  page_->setFrameShape(QFrame::NoFrame);
  page_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  page_->setWidgetResizable(true);
  view_ = new WexoPatternPaletteView(manager_, vm_, doc, page_);
  // The scroll area takes ownership of the view, so deleting the page deletes the view as well.
  page_->setWidget(view_);
  page_->setMinimumWidth(view_->minimumSizeHint().width() + 12);
  addWidget(page_);
}

// One page serves raster and vector documents alike; what differs between them is decided inside
// the view.
QWidget* WexoPatternPaletteRoot::chosenFace() const { return page_; }

}  // namespace brenlow
