// A window holding every self-drawn raster panel with real content, for
// looking at them under Xvfb (Brenlow/tests/outside/panel_views_look.sh):
// the layers, channels and actions lists, a document tab bar of four
// documents, the curve grid and the swatch list in its three modes over a
// new document's library, in the light or the dark palette.
//   panel_views_gallery [--dark] <image>...
// The images (files of other programs) become the tabs' documents, the
// layer thumbnails and the curve grid's histogram. Prints "READY" once shown.

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/models/actions/WexoActionsStore.h"
#include "Brenlow/models/swatch-library/swatch_library_upkeep.h"
#include "Brenlow/models/swatch-library/swatch_row_colors.h"
#include "Brenlow/views/WexoSwatchesListHost.h"
#include "Brenlow/views/WexoActionsListView.h"
#include "Brenlow/views/WexoCurvesSkiaGridView.h"
#include "Brenlow/views/WexoDivuzChannelsListView.h"
#include "Brenlow/views/WexoDivuzLayersListView.h"
#include "Brenlow/views/WexoDocumentTabBarView.h"
#include "Brenlow/views/document_tab_thumbnails.h"
#include "platform/main_queue.h"
#include "vector-engine/render/cairo_objects.h"
#include "Brenlow/WexoMainQueueDriver.h"

using namespace brenlow;

namespace {

// Straight RGBA of a picture, fitted to the size asked.
std::vector<std::uint8_t> rgba_of(const std::filesystem::path& file, int maxW, int maxH, int* w, int* h) {
  // When the picture does not load the result is empty and *w and *h keep their old values, so
  // callers have to set them beforehand.
  TabThumbnail image = loadTabThumbnail(file, std::max(maxW, maxH));
  if (!image) return {};
  cairo_surface_t* s = image.get();
  int iw = cairo_image_surface_get_width(s), ih = cairo_image_surface_get_height(s);
  // The smaller ratio keeps the proportions: 400 by 300 in a box of 100 by 100 gives 0.25 and so
  // 100 by 75. Small pictures are enlarged the same way, and the lower bound of 1 keeps a very
  // thin one from getting a side of 0.
  double k = std::min(static_cast<double>(maxW) / iw, static_cast<double>(maxH) / ih);
  *w = std::max(1, static_cast<int>(iw * k));
  *h = std::max(1, static_cast<int>(ih * k));
  const svgscene::cairo::Surface owned(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, *w, *h));
  cairo_surface_t* fitted = owned.get();
  {
    // The inner block ends the drawing context before the pixels are read.
    const svgscene::cairo::Context cr(cairo_create(fitted));
    // The scale comes from the whole-number size, not from k, so the picture reaches the right and
    // bottom edges even after the sizes were cut down.
    cairo_scale(cr.get(), static_cast<double>(*w) / iw, static_cast<double>(*h) / ih);
    cairo_set_source_surface(cr.get(), s, 0, 0);
    cairo_paint(cr.get());
  }
  // Cairo asks for a flush before its pixel memory is read directly.
  cairo_surface_flush(fitted);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(*w) * *h * 4);
  const unsigned char* data = cairo_image_surface_get_data(fitted);
  int stride = cairo_image_surface_get_stride(fitted);
  for (int y = 0; y < *h; ++y) {
    for (int x = 0; x < *w; ++x) {
      // Rows are stepped by stride because cairo may pad them, while the output is packed. A pixel
      // is one 32-bit word in the machine's byte order, so shifts find alpha and colour on either
      // kind of machine.
      std::uint32_t p = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
      std::uint32_t a = p >> 24;
      // Cairo stores colour multiplied by alpha; this divides it out again with rounding. With a =
      // 128 and c = 64 it gives (16320 + 64) / 128 = 128. Alpha 0 yields 0 instead of a division
      // by zero.
      auto un = [a](std::uint32_t c) { return a == 0 ? 0u : std::min(255u, (c * 255 + a / 2) / a); };
      std::uint8_t* o = &out[(static_cast<std::size_t>(y) * *w + x) * 4];
      o[0] = static_cast<std::uint8_t>(un((p >> 16) & 255));
      o[1] = static_cast<std::uint8_t>(un((p >> 8) & 255));
      o[2] = static_cast<std::uint8_t>(un(p & 255));
      o[3] = static_cast<std::uint8_t>(a);
    }
  }
  return out;
}

// Thumbnail source shared by the layers and channels lists, made from the images on the command
// line. It needs at least one file, since the lookups take a remainder by files_.size() or read
// files_[0]; main() leaves early without one.
class ImageModel : public WexoListThumbnailModel {
 public:
  explicit ImageModel(std::vector<std::filesystem::path> files) : files_(std::move(files)) {}
  std::vector<std::uint8_t> layerThumbnailRGBA(std::uint64_t layer, int mw, int mh, int* w, int* h) override {
    // Layer ids wrap around the images: with three of them, layer 10 shows the second, as 10 % 3 =
    // 1.
    return rgba_of(files_[layer % files_.size()], mw, mh, w, h);
  }
  std::vector<std::uint8_t> layerMaskThumbnailRGBA(std::uint64_t, int mw, int mh, int* w, int* h) override {
    *w = mw;
    *h = mh * 3 / 4;
    // Filling with 255 makes the mask opaque; the loop then overwrites only the colour bytes. The
    // result is the same black to white ramp for any layer.
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(*w) * *h * 4, 255);
    for (int y = 0; y < *h; ++y)
      for (int x = 0; x < *w; ++x) {
        // Dividing by w - 1 lets the last column reach exactly 255; the lower bound of 1 covers a
        // mask one pixel wide.
        std::uint8_t v = static_cast<std::uint8_t>(255 * x / std::max(1, *w - 1));
        std::uint8_t* p = &mask[(static_cast<std::size_t>(y) * *w + x) * 4];
        p[0] = p[1] = p[2] = v;
      }
    return mask;
  }
  std::vector<std::uint8_t> channelThumbnailRGBA(std::int64_t row, int mw, int mh, int* w, int* h) override {
    std::vector<std::uint8_t> rgba = rgba_of(files_[0], mw, mh, w, h);
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
      // Row 0 keeps the colours of the composite. The other rows copy one component into all
      // three: rows 1, 2 and 3 take red, green and blue, and row 4, the alpha channel, wraps round
      // to red.
      std::uint8_t v = row == 0 ? rgba[i] : rgba[i + static_cast<std::size_t>(row - 1) % 3];
      if (row != 0) rgba[i] = rgba[i + 1] = rgba[i + 2] = v;
    }
    return rgba;
  }
  std::int64_t cols() const override { return 4; }
  std::int64_t rows() const override { return 3; }

 private:
  std::vector<std::filesystem::path> files_;
};

// Setting a role without naming a colour group sets it for active, inactive and disabled widgets
// alike, so disabled text is white here too.
QPalette darkPalette() {
  QPalette p;
  p.setColor(QPalette::Window, QColor(0x26, 0x26, 0x26));
  p.setColor(QPalette::WindowText, Qt::white);
  p.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
  p.setColor(QPalette::Text, Qt::white);
  p.setColor(QPalette::PlaceholderText, QColor(0x9A, 0x9A, 0x9A));
  p.setColor(QPalette::Highlight, QColor(0x0A, 0x84, 0xFF));
  p.setColor(QPalette::Button, QColor(0x33, 0x33, 0x33));
  p.setColor(QPalette::ButtonText, Qt::white);
  return p;
}

}  // namespace

// The rows of a new document's library with one imported group, as the
// palette lists them: ungrouped swatches first, then each group's header.
std::vector<WexoSwatchRowItem> swatchRows() {
  std::vector<WexoSwatch> library = mergeBuiltInSwatches({}, {});
  WexoSwatch ramp;
  ramp.name = "Sunset";
  ramp.hex = "#FF8000";
  ramp.gradient = WexoGradientPayload{"linear", {{0, "#FF3000", {}}, {1, "#4020C0", {}}}, {}, {}, {}};
  library.push_back(ramp);
  for (const char* hex : {"#2E8B57", "#DAA520", "#6A5ACD"}) {
    WexoSwatch spot;
    spot.name = std::string("Brand ") + hex;
    spot.hex = hex;
    spot.group = "Brand colours";
    library.push_back(spot);
  }
  std::vector<WexoSwatchRowItem> rows;
  // Turns a library swatch into the plain row data the list draws. The usage count and the
  // selection are set by name, so they show only if the library has swatches called Black and
  // Cyan.
  auto rowOf = [](const WexoSwatch& s) {
    WexoSwatchRowItem row;
    row.swatchId = s.id;
    row.label = s.name;
    row.tooltip = s.valueDescription();
    row.gridTooltip = s.name;
    row.argb = argbFromHex(s.hex);
    row.isNone = s.isNone();
    row.isTint = s.isTint();
    if (s.gradient) row.gradient = makeGradientSpec(*s.gradient);
    // The order of the tests matters: a tint or a gradient gets 0 before its colour form is asked
    // about, then none gets 3, CMYK 1 and the rest 2.
    row.badge = s.isTint() || s.isGradient() ? 0 : s.isNone() ? 3 : s.isCMYK() ? 1 : 2;
    row.usage = s.name == "Black" ? 3 : 0;
    row.selected = s.name == "Cyan";
    return row;
  };
  // Two passes over the same library put the ungrouped swatches first. One header is enough
  // because the swatches added above share one group; a second group would need its own header and
  // its own pass.
  for (const WexoSwatch& s : library) {
    if (!s.group) rows.push_back(rowOf(s));
  }
  WexoSwatchRowItem header;
  header.isHeader = true;
  header.groupName = "Brand colours";
  // Written by hand, so it has to follow the number of brand colours added above.
  header.groupCount = 3;
  rows.push_back(header);
  for (const WexoSwatch& s : library) {
    if (s.group) rows.push_back(rowOf(s));
  }
  return rows;
}

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  install_qt_main_queue_driver();
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  bool dark = false;
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--dark") dark = true;
    else files.emplace_back(arg);
  }
  if (files.empty()) {
    std::fprintf(stderr, "panel_views_gallery: give at least one image\n");
    return 2;
  }
  // The style is set before this line because the light palette is read from it, and the widgets
  // are made after it so that they start with the right colours.
  QApplication::setPalette(dark ? darkPalette() : QApplication::style()->standardPalette());

  QWidget window;
  window.setWindowTitle("Panels");
  auto* column = new QVBoxLayout(&window);
  column->setContentsMargins(0, 0, 0, 0);
  auto* tabs = new WexoDocumentTabBarView;
  std::vector<WexoDocumentTabItem> items;
  // Only the first four images become tabs. The second is selected and the third marked edited, so
  // a single image gives one tab with neither state.
  for (std::size_t i = 0; i < files.size() && i < 4; ++i) {
    WexoDocumentTabItem item;
    item.identifier = std::to_string(i + 1);
    item.title = files[i].filename().string();
    item.fileURL = files[i];
    item.selected = i == 1;
    item.edited = i == 2;
    item.detailSteps = {"8-bit RGB"};
    items.push_back(item);
  }
  tabs->setItems(items);
  column->addWidget(tabs);

  auto* row = new QHBoxLayout;
  column->addLayout(row);
  auto model = std::make_shared<ImageModel>(files);
  auto* layers = new WexoDivuzLayersListView;
  std::vector<WexoDivuzLayersRowData> layerRows;
  // The returned reference points into layerRows, and the next add() may move that vector's
  // memory. Finish a row before adding another, and do not use `group` or `masked` after later
  // calls.
  auto add = [&](std::uint64_t id, std::string name) -> WexoDivuzLayersRowData& {
    WexoDivuzLayersRowData r;
    r.layerId = id;
    r.name = std::move(name);
    layerRows.push_back(r);
    return layerRows.back();
  };
  add(10, "Curves 1").isAdjustment = true;
  layerRows.back().adjustmentKind = "curves";
  layerRows.back().clipToBelow = true;
  // The next two rows have depth 1, which places them inside this group.
  auto& group = add(11, "Portraits");
  group.isGroup = true;
  auto& masked = add(1, files[0].stem().string());
  masked.depth = 1;
  masked.hasMask = true;
  masked.hasBlendingOptions = true;
  masked.isActive = true;
  masked.targetingPixels = true;
  masked.labelHex = "#4884df";
  auto& smart = add(2, files.size() > 1 ? files[1].stem().string() : "Smart");
  smart.depth = 1;
  smart.isSmartObject = true;
  smart.isSelected = true;
  auto& hidden = add(3, "Hidden layer with a long name that does not fit");
  hidden.visible = false;
  hidden.effectivelyVisible = false;
  hidden.locked = true;
  add(12, "Hue/Saturation 1").isAdjustment = true;
  layerRows.back().adjustmentKind = "hue-saturation";
  auto& background = add(4, "Background");
  background.isBackground = true;
  background.locked = true;
  layers->setModel(model);
  layers->setRowData(layerRows);
  // contentHeight() depends on the rows, so the size is set after setRowData(); the channels list
  // below keeps the same order.
  layers->setMinimumSize(340, static_cast<int>(layers->contentHeight()));
  row->addWidget(layers, 0, Qt::AlignTop);

  auto* channels = new WexoDivuzChannelsListView;
  std::vector<WexoDivuzChannelsRowData> channelRows;
  const char* names[] = {"RGB", "Red", "Green", "Blue", "Alpha 1"};
  for (int i = 0; i < 5; ++i) {
    WexoDivuzChannelsRowData r;
    r.row = i;
    r.name = names[i];
    r.isActive = i < 4;
    r.visible = i < 4;
    channelRows.push_back(r);
  }
  channels->setModel(model);
  channels->setRowData(channelRows);
  channels->setMinimumSize(220, static_cast<int>(channels->contentHeight()));
  row->addWidget(channels, 0, Qt::AlignTop);

  WexoActionsStore& store = WexoActionsStore::shared();
  // A store that already has sets is shown as it is; the sample sets go only into an empty one.
  // Set, action and step indexes count from zero, so (0, 1) below means Sepia Toning.
  if (store.setCount() == 0) {
    store.addSetNamed("Default Actions");
    store.addActionNamed("Vignette", 0, 2, true, false, 1);
    store.addActionNamed("Sepia Toning", 0, 5, false, true, 4);
    store.beginRecordingAt(0, 1);
    store.recordStepTool("bq_gaussian_blur", {{"radius", 2.5}, {"mode", "normal"}}, "Gaussian Blur", true);
    store.recordStepTool("bq_hue_saturation", {{"hue", -12}, {"saturation", 30}}, "Hue/Saturation", true);
    store.recordStepTool("bq_flatten", nlohmann::json::object(), "", false);
    store.insertStopAt(0, 1, "Check the toning", true);
    store.toggleStepExpandedAt(0, 1, 0);
    store.setStepDialogAt(0, 1, 1, true);
    store.addSetNamed("Frames");
    store.addActionNamed("Wood Frame", 1, 0, false, false, 7);
    store.setSetEnabledAt(1, false);
  }
  // The view reads the store when it is made, so the sets have to be there before contentHeight()
  // is asked for.
  auto* actions = new WexoActionsListView;
  actions->selectSet(0, 1, 1);
  actions->setMinimumSize(320, static_cast<int>(actions->contentHeight()));
  row->addWidget(actions, 0, Qt::AlignTop);

  auto* curves = new WexoCurvesSkiaGridView;
  curves->setMinimumSize(300, 300);
  int w = 0, h = 0;
  std::vector<std::uint8_t> pixels = rgba_of(files[0], 256, 256, &w, &h);
  std::vector<std::uint64_t> histogram(256, 0);
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
    // Brightness in whole numbers: the weights add up to 256, so white gives 255 * 256 >> 8 = 255
    // and the index stays within the 256 bins. Pure red lands in bin 53. An image that did not
    // load leaves the bins at zero.
    ++histogram[(pixels[i] * 54 + pixels[i + 1] * 183 + pixels[i + 2] * 19) >> 8];
  }
  std::vector<std::int64_t> table(256), before(256);
  for (int i = 0; i < 256; ++i) {
    double t = i / 255.0;
    // Two straight pieces that meet at a quarter of the range: slope 0.8 up to 0.2, then 1.0667 up
    // to 1. Input 64 gives 51, in step with the second knot and the readout text.
    table[static_cast<std::size_t>(i)] = static_cast<std::int64_t>(255 * (t < 0.25 ? t * 0.8 : 0.2 + (t - 0.25) * 1.0667));
    before[static_cast<std::size_t>(i)] = static_cast<std::int64_t>(255 * t * t);
  }
  curves->setKnots({0, 64, 191, 255}, {0, 51, 187, 255}, table, before, histogram, 1, 0);
  curves->setReadoutText("Input: 64  Output: 51");
  row->addWidget(curves, 1, Qt::AlignTop);

  auto* swatchRow = new QHBoxLayout;
  column->addLayout(swatchRow);
  for (std::int64_t mode : {0, 1, 2}) {
    auto* host = new WexoSwatchesListHost;
    host->setFixedSize(220, 300);
    swatchRow->addWidget(host, 0, Qt::AlignTop);
    host->show();
    host->updateList(mode, true, swatchRows(), {});
  }
  swatchRow->addStretch(1);

  window.resize(1240, 800);
  window.show();
  QTimer::singleShot(1500, [] {
    std::printf("READY\n");
    std::fflush(stdout);
  });
  return app.exec();
}
