/*
 * Lists the active document's smart objects and linked or embedded images, and passes the user's
 * commands to its `WexoLinksVM`. The constructor makes the fixed frame, a scrolling list over a
 * footer, and then binds the document; rebuild() replaces all the rows and sets the footer from
 * the model. Rows carry their id as a dynamic property, which eventFilter() reads to turn mouse
 * and menu events into selection, navigation or a context menu. The view's own state is the
 * selected image's id. Commands keep ids and look the item up again when they run, because the
 * model may have changed since the row or menu was made.
 */
#include "Brenlow/palettes/WexoLinksPaletteView.h"

#include <QBuffer>
#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QImageReader>
#include <QMainWindow>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/doc-manager/WexoLinksVM.h"
#include "Brenlow/doc-manager/linked_files.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/windowing/system_symbol_icons.h"
#include "platform/base64.h"

namespace brenlow {

namespace {

// Thumbnails are drawn from at most this much data: a document may carry
// any amount.
constexpr std::size_t kMaxThumbnailBytes = std::size_t(64) << 20;
// In logical pixels; thumbnail_of() multiplies it by the screen's scale.
constexpr int kThumbnailSide = 26;

// Orange marks a missing source file, yellow one that has changed on disk.
const QColor kOrange(255, 149, 0);
const QColor kYellow(255, 204, 0);

// One empty model, made at first use and shared from then on, stands in while no document is
// active, so links() never returns null.
std::shared_ptr<WexoLinksVM> placeholder() {
  static const std::shared_ptr<WexoLinksVM> model = std::make_shared<WexoLinksVM>();
  return model;
}

// Names come from the document, so the format is fixed to plain text: a name like "<b>x</b>" is
// shown as written and not read as markup.
QLabel* small_label(const QString& text, int pixels, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  QFont font = label->font();
  font.setPixelSize(pixels);
  label->setFont(font);
  return label;
}

// Changes a copy of the palette on this one label. WindowText colours text only; a label that
// shows a pixmap looks the same afterwards.
void tint(QLabel* label, const QColor& colour) {
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, colour);
  label->setPalette(p);
}

// The widget's own text colour at 60% opacity, which follows light and dark themes. It is a
// snapshot, so it has to be taken again when the palette changes.
QColor secondary(const QWidget* widget) {
  QColor c = widget->palette().color(QPalette::WindowText);
  c.setAlphaF(0.6);
  return c;
}

// The picture of a data: URI scaled into the thumbnail; none when it is not one.
QPixmap thumbnail_of(const std::string& href, qreal scale) {
  const std::size_t comma = href.find(',');
  // Only the prefix is checked, not the media type; the image reader judges the decoded bytes. An
  // ordinary file reference gives no picture, and the row then shows an icon.
  if (!href.starts_with("data:") || comma == std::string::npos) return {};
  // Four base64 characters carry three bytes, so about 4,000,000 characters count as 3,000,000
  // bytes. The estimate comes before decoding so that an oversized image never gets its buffer,
  // and dividing first keeps the product from overflowing.
  if ((href.size() - comma) / 4 * 3 > kMaxThumbnailBytes) return {};
  std::string bytes;
  if (!platform::base64_decode_strict(std::string_view(href).substr(comma + 1), &bytes) || bytes.empty()) return {};
  // fromRawData() does not copy, so `bytes` must outlive the array, the buffer and the reader, and
  // must not change while they are in use.
  QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // Asks for the size before any pixels are decoded. A format whose reader cannot tell it gets no
  // thumbnail.
  const QSize size = reader.size();
  if (!size.isValid() || size.isEmpty()) return {};
  const int side = static_cast<int>(kThumbnailSide * scale);
  // Fits the picture into a square of device pixels and keeps its proportions. At scale 2 the side
  // is 52, so a 1000×10 image comes out as 52×0, and expandedTo() lifts that to 52×1 so the thin
  // side does not vanish.
  reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
  const QImage image = reader.read();
  if (image.isNull()) return {};
  QPixmap pixmap = QPixmap::fromImage(image);
  // Tells Qt that the pixels are device pixels: 52 of them at scale 2 take up 26 logical ones.
  pixmap.setDevicePixelRatio(scale);
  return pixmap;
}

// Uses the system icon when there is one, else the fallback character at the given size. The
// colour reaches only the fallback text, as an icon keeps its own colours.
QLabel* symbol_label(const char* symbol, const QString& fallback, int pixels, const QColor& colour, QWidget* parent) {
  auto* label = new QLabel(parent);
  const QIcon icon = system_symbol_icon(symbol);
  if (!icon.isNull()) {
    label->setPixmap(icon.pixmap(pixels + 2, pixels + 2));
  } else {
    label->setText(fallback);
    QFont font = label->font();
    font.setPixelSize(pixels);
    label->setFont(font);
  }
  tint(label, colour);
  return label;
}

}  // namespace

WexoLinksPaletteView::WexoLinksPaletteView(WexoPaletteManager& manager, QWidget* parent)
    : WexoRasterPaletteHost(
          manager,
          [](WexoWindowSession* doc) -> std::shared_ptr<WexoRasterPaletteVM> {
            // Both branches give a `WexoLinksVM`, and the static_cast in links() relies on that.
            return doc ? std::shared_ptr<WexoRasterPaletteVM>(doc->palettes().svg_links_vm()) : placeholder();
          },
          parent) {
  setObjectName("wexo.links");
  setMinimumSize(270, 180);
  resize(270, 320);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  auto* content = new QWidget(scroll);
  rows_ = new QVBoxLayout(content);
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(0);
  // The stretch stays last and pushes the rows to the top; rebuild() inserts in front of it.
  rows_->addStretch(1);
  scroll->setWidget(content);
  column->addWidget(scroll, 1);
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Plain);
  column->addWidget(divider);
  auto* footer = new QWidget(this);
  footer->setFixedHeight(32);
  auto* bar = new QHBoxLayout(footer);
  bar->setContentsMargins(8, 0, 8, 0);
  bar->setSpacing(14);
  summary_ = small_label("0 Links", 11, footer);
  tint(summary_, secondary(this));
  missing_ = small_label("", 11, footer);
  tint(missing_, kOrange);
  missing_->setToolTip("These images point at a file that is no longer there — use Relink…");
  auto* counts = new QHBoxLayout();
  counts->setSpacing(4);
  counts->addWidget(summary_);
  counts->addWidget(missing_);
  bar->addLayout(counts);
  bar->addStretch(1);
  relink_ = footerButton(bar, "insert-link", "\u26ad", "Relink…", "wexo.links.relink");
  go_to_ = footerButton(bar, "go-jump", "\u21e5", "Go To Link", "wexo.links.goto");
  update_all_ = footerButton(bar, "view-refresh", "\u21bb", "Update All Links (re-checks every source file)",
                             "wexo.links.updateAll");
  edit_original_ = footerButton(bar, "document-edit", "\u270e", "Edit Original", "wexo.links.editOriginal");
  column->addWidget(footer);

  // The handlers ask for the selected item at the time of the click, and do nothing if the id no
  // longer matches one.
  connect(relink_, &QToolButton::clicked, this, [this] {
    if (const WexoLinkItem* item = selected()) links()->relink(*item, window_for_panels());
  });
  connect(go_to_, &QToolButton::clicked, this, [this] { goToLink(selected_id_); });
  connect(update_all_, &QToolButton::clicked, this, [this] { links()->updateAllLinks(); });
  connect(edit_original_, &QToolButton::clicked, this, [this] {
    if (const WexoLinkItem* item = selected(); item && item->linked) links()->editOriginal(item->link);
  });
  // Comes last, once every widget that rebuild() touches exists.
  bindActiveDocument();
}

// Never null: without a bound model it falls back to the empty placeholder, so callers can use the
// result directly.
WexoLinksVM* WexoLinksPaletteView::links() const {
  WexoRasterPaletteVM* vm = model();
  return vm ? static_cast<WexoLinksVM*>(vm) : placeholder().get();
}

// The parent for file panels, fetched when a command runs because the active document may have
// changed by then. Null without an active document.
QWidget* WexoLinksPaletteView::window_for_panels() const {
  std::shared_ptr<WexoWindowSession> doc = activeDoc();
  return doc ? doc->document().current_vc().data() : nullptr;
}

// Looks the id up on each call. The pointer belongs to the model, so use it at once and do not
// keep it.
const WexoLinkItem* WexoLinksPaletteView::selected() const { return links()->item(selected_id_); }

// Stores the id without checking it against the model; the highlight and the footer buttons follow
// at the redraw.
void WexoLinksPaletteView::select(const std::string& id) {
  selected_id_ = id;
  redrawSoon();
}

// Does nothing once the object behind the model's `js` is gone.
void WexoLinksPaletteView::goToLink(const std::string& id) {
  if (links()->js.lock()) links()->selectLinkedImage(id);
}

// Refreshes an image by relinking it to the file it already points at, under its present name.
// Embedded images, empty links and missing files are skipped. `missing` is the state recorded in
// the item, so linkExists() is asked as well, in case the file has gone since.
void WexoLinksPaletteView::updateLink(const std::string& id) {
  const WexoLinkItem* item = links()->item(id);
  if (!item || !item->linked || item->link.empty() || item->missing || !links()->linkExists(item->link)) return;
  const std::optional<std::filesystem::path> file = links()->linkFile(item->link);
  if (file) links()->relinkImage(item->id, *file, item->name);
}

void WexoLinksPaletteView::rebuild() {
  // deleteLater() leaves the old rows alive until control is back in the event loop, as one of
  // them may still be handling the event that led here.
  for (QWidget* w : image_rows_) w->deleteLater();
  for (QWidget* w : smart_rows_) w->deleteLater();
  for (QWidget* w : decorations_) w->deleteLater();
  image_rows_.clear();
  smart_rows_.clear();
  decorations_.clear();
  WexoLinksVM* vm = links();
  // Counting from 0 puts the new widgets ahead of the trailing stretch, and also ahead of old rows
  // that wait for deletion and still sit in the layout.
  int at = 0;
  // The heading and the line exist only when there are smart objects. Both go into `decorations_`,
  // or the next rebuild would leave them behind.
  if (!vm->smartObjects().empty()) {
    auto* title = small_label("Smart Objects", 10, this);
    QFont font = title->font();
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    tint(title, secondary(this));
    title->setContentsMargins(8, 6, 8, 2);
    rows_->insertWidget(at++, title);
    decorations_.push_back(title);
    for (std::size_t i = 0; i < vm->smartObjects().size(); ++i) {
      QWidget* row = smartObjectRow(i);
      rows_->insertWidget(at++, row);
      smart_rows_.push_back(row);
    }
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setContentsMargins(0, 2, 0, 2);
    rows_->insertWidget(at++, line);
    decorations_.push_back(line);
  }
  for (const WexoLinkItem& item : vm->links()) {
    QWidget* row = imageRow(item);
    rows_->insertWidget(at++, row);
    image_rows_.push_back(row);
  }
  // The frame's palette is known only once the palette sits in it.
  tint(summary_, secondary(this));
  // Counts the images only; smart objects are not included.
  summary_->setText(QString::number(vm->links().size()) + " Links");
  const std::int64_t missing = vm->missingCount();
  missing_->setVisible(missing >= 1);
  missing_->setText("· " + QString::number(missing) + " missing");
  // Relink and Go To Link need just a chosen id, while Edit Original needs the item itself, linked
  // and with its file present.
  const WexoLinkItem* item = selected();
  const bool chosen = !selected_id_.empty();
  relink_->setEnabled(chosen);
  go_to_->setEnabled(chosen);
  edit_original_->setEnabled(item && item->linked && !item->missing);
}

// Makes one row from the item and copies what it needs, so no pointer to the item stays behind.
// The `wexoLinkID` property is what eventFilter() uses to find the item again.
QWidget* WexoLinksPaletteView::imageRow(const WexoLinkItem& item) {
  auto* row = new QFrame(this);
  row->setObjectName(QString::fromStdString("wexo.links.row." + item.id));
  row->setProperty("wexoLinkID", QString::fromStdString(item.id));
  row->setAutoFillBackground(true);
  // The highlight is the theme's selection colour at 25% opacity, so the text stays readable on
  // it. It is painted only because the row fills its own background; other rows turn that off and
  // let the list show through.
  if (item.id == selected_id_) {
    QPalette p = row->palette();
    QColor accent = palette().color(QPalette::Highlight);
    accent.setAlphaF(0.25);
    p.setColor(QPalette::Window, accent);
    row->setPalette(p);
  } else {
    row->setAutoFillBackground(false);
  }
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(8, 4, 8, 4);
  layout->setSpacing(8);
  auto* thumb = new QLabel(row);
  thumb->setObjectName("thumbnail");
  thumb->setFixedSize(kThumbnailSide, kThumbnailSide);
  thumb->setAlignment(Qt::AlignCenter);
  thumb->setStyleSheet("background: rgba(255,255,255,38); border-radius: 2px;");
  // The picture is decoded again each time the row is made, so the cost of a rebuild grows with
  // the number and size of embedded images.
  const QPixmap picture = thumbnail_of(item.href, devicePixelRatioF() > 1 ? devicePixelRatioF() : 1);
  if (!picture.isNull()) {
    thumb->setPixmap(picture);
    thumb->setProperty("wexoPicture", true);
  } else {
    // Without a picture the row shows an icon if the system has one; `wexoPicture` records which
    // of the two cases applied.
    const QIcon icon = system_symbol_icon("divuz");
    if (!icon.isNull()) thumb->setPixmap(icon.pixmap(18, 18));
    thumb->setProperty("wexoPicture", false);
  }
  layout->addWidget(thumb);
  auto* text = new QVBoxLayout();
  text->setSpacing(1);
  auto* name = small_label(QString::fromStdString(item.name), 12, row);
  name->setObjectName("name");
  text->addWidget(name);
  QLabel* status = nullptr;
  // A missing file takes the place of the usual line, which reads for example "Linked · 640×480".
  if (item.missing) {
    status = small_label("Missing", 9, row);
    tint(status, kOrange);
    status->setToolTip(QString::fromStdString("The source file could not be found:\n" + item.link +
                                              "\n\nUse Relink… to point this image at its current location."));
  } else {
    status = small_label(QString::fromStdString(std::string(item.linked ? "Linked" : "Embedded") + " · " +
                                                std::to_string(item.w) + "×" + std::to_string(item.h)),
                         9, row);
    tint(status, secondary(this));
  }
  status->setObjectName("status");
  text->addWidget(status);
  layout->addLayout(text);
  layout->addStretch(1);
  if (item.preview) {
    auto* badge = small_label("preview", 8, row);
    badge->setObjectName("preview");
    badge->setContentsMargins(4, 1, 4, 1);
    badge->setStyleSheet("background: rgba(128,128,128,46); border-radius: 6px;");
    badge->setToolTip("Embedded pixels are downscaled (max 1024px); the original file is used for relink/update");
    layout->addWidget(badge);
  }
  // A row gets one mark at most, and the order decides which: missing comes before modified, and
  // modified before plain linked. An embedded, unmodified image gets none.
  QLabel* mark = nullptr;
  if (item.missing) {
    mark = symbol_label("exclamationmark.triangle.fill", "\u26a0", 11, kOrange, row);
    mark->setToolTip("Missing source file");
    mark->setProperty("wexoMark", "missing");
  } else if (item.modified) {
    mark = symbol_label("exclamationmark.triangle.fill", "\u26a0", 11, kYellow, row);
    mark->setToolTip("The source file changed on disk — it refreshes automatically when the app returns to the "
                     "front, or use Update Link now");
    mark->setProperty("wexoMark", "modified");
  } else if (item.linked) {
    mark = symbol_label("link", "\u26ad", 10, secondary(this), row);
    mark->setProperty("wexoMark", "linked");
  }
  if (mark) {
    mark->setObjectName("mark");
    layout->addWidget(mark);
  }
  // The labels inside do not handle mouse presses, so a click on them reaches the row and this
  // filter.
  row->installEventFilter(this);
  return row;
}

// The index must be below the size of the model's list and is used only here. The buttons keep the
// layer id instead, since positions can shift before a click.
QWidget* WexoLinksPaletteView::smartObjectRow(std::size_t index) {
  const WexoSmartObjectRow entry = links()->smartObjects()[index];
  auto* row = new QFrame(this);
  row->setObjectName(QString::fromStdString("wexo.links.smart." + std::to_string(entry.id)));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(8, 4, 8, 4);
  layout->setSpacing(8);
  auto* thumb = symbol_label("square.on.square.dashed", "\u2750", 12, QColor(255, 255, 255, 217), row);
  thumb->setFixedSize(kThumbnailSide, kThumbnailSide);
  thumb->setAlignment(Qt::AlignCenter);
  thumb->setStyleSheet("background: rgba(255,255,255,56); border-radius: 2px;");
  layout->addWidget(thumb);
  auto* text = new QVBoxLayout();
  text->setSpacing(1);
  // An unnamed smart object is listed under its source.
  auto* name = small_label(QString::fromStdString(entry.name.empty() ? entry.source : entry.name), 12, row);
  name->setObjectName("name");
  text->addWidget(name);
  auto* info = small_label(QString::fromStdString("Smart Object · " + entry.kind + " · " +
                                                  (entry.linked ? "Linked" : "Embedded")),
                           9, row);
  info->setObjectName("status");
  tint(info, secondary(this));
  info->setToolTip(QString::fromStdString(entry.linked ? entry.path : "Embedded — no file on disk"));
  text->addWidget(info);
  layout->addLayout(text);
  layout->addStretch(1);
  const std::uint64_t layer = entry.id;
  // The helper refers to locals of this function and must not outlive it; `run` is copied into the
  // connection, so the command itself stays valid for as long as the button.
  auto button = [&](const char* symbol, const char* glyph, const char* tip, const char* name_text, auto run) {
    auto* b = new QToolButton(row);
    const QIcon icon = system_symbol_icon(symbol);
    if (icon.isNull()) {
      b->setText(QString::fromUtf8(glyph));
    } else {
      b->setIcon(icon);
    }
    b->setToolTip(tip);
    b->setObjectName(name_text);
    b->setAutoRaise(true);
    b->setFixedSize(20, 20);
    connect(b, &QToolButton::clicked, this, run);
    layout->addWidget(b);
  };
  button("scope", "\u25ce", "Select this layer", "select", [this, layer] { links()->selectSmartObject(layer); });
  button("square.and.pencil", "\u270e", "Edit Contents", "edit",
         [this, layer] { links()->editSmartObjectContents(layer); });
  button("arrow.triangle.2.circlepath", "\u21c4", "Replace Contents…", "replace",
         [this, layer] { links()->replaceSmartObjectContents(layer, window_for_panels()); });
  button("square.grid.2x2", "\u25a6", "Rasterize", "rasterize", [this, layer] { links()->rasterizeSmartObject(layer); });
  // Having this property is what marks a smart object row in eventFilter(). It is stored as
  // qulonglong to match the toULongLong() there.
  row->setProperty("wexoSmartLayer", QVariant::fromValue<qulonglong>(layer));
  row->installEventFilter(this);
  return row;
}

// Serves both kinds of row. A widget without `wexoSmartLayer` is treated as an image row, so
// installing this filter on something else would run the selection code with an empty id.
bool WexoLinksPaletteView::eventFilter(QObject* watched, QEvent* event) {
  auto* row = qobject_cast<QWidget*>(watched);
  if (!row) return WexoRasterPaletteHost::eventFilter(watched, event);
  const QVariant layer = row->property("wexoSmartLayer");
  if (layer.isValid()) {
    // The press selects the layer and is then passed on, whereas the image rows below consume
    // theirs.
    if (event->type() == QEvent::MouseButtonPress) links()->selectSmartObject(layer.toULongLong());
    return WexoRasterPaletteHost::eventFilter(watched, event);
  }
  const std::string id = row->property("wexoLinkID").toString().toStdString();
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      select(id);
      return true;
    case QEvent::MouseButtonDblClick:
      select(id);
      goToLink(id);
      return true;
    case QEvent::ContextMenu: {
      const WexoLinkItem* item = links()->item(id);
      // The item may have left the model since the row was made; the event is then consumed
      // without a menu.
      if (!item) return true;
      QMenu menu;
      fillRowMenu(menu, *item);
      // exec() runs its own event loop until the menu closes, and the model may change meanwhile.
      // `item` is therefore not used after the menu is filled.
      menu.exec(static_cast<QContextMenuEvent*>(event)->globalPos());
      return true;
    }
    default:
      return WexoRasterPaletteHost::eventFilter(watched, event);
  }
}

// Fills the context menu by the item's state: a linked image gets the file commands, an embedded
// one only Go To Link and Extract.
void WexoLinksPaletteView::fillRowMenu(QMenu& menu, const WexoLinkItem& item) {
  const std::string id = item.id;
  // Each action selects its row before it runs, so the footer and the highlight match the image
  // being worked on. The id is captured by value because the item may be gone by then.
  auto add = [&](const char* title, auto run, bool enabled = true, const char* tip = nullptr) {
    QAction* action = menu.addAction(title);
    action->setEnabled(enabled);
    if (tip) action->setToolTip(tip);
    connect(action, &QAction::triggered, this, [this, id, run] {
      select(id);
      run(id);
    });
  };
  add("Go To Link", [this](const std::string& i) { goToLink(i); });
  if (item.linked) {
    add("Relink…", [this](const std::string& i) {
      if (const WexoLinkItem* it = links()->item(i)) links()->relink(*it, window_for_panels());
    });
    add("Update Link", [this](const std::string& i) { updateLink(i); }, !item.missing);
    add("Embed Link", [this](const std::string& i) {
      if (links()->js.lock()) links()->embedLinkedImage(i);
    });
    // A linked image can be extracted only while its file is present in a temporary location.
    if (!item.link.empty() && isTemporaryLocation(item.link) && !item.missing) {
      add("Extract…", [this](const std::string& i) {
        if (const WexoLinkItem* it = links()->item(i)) links()->extractImage(*it, window_for_panels());
      }, true, "Copy this image out of its temporary location and link it there");
    }
    menu.addSeparator();
    // The enabled state is fixed when the menu is filled, so the handler looks the item up again
    // and checks its link before opening it.
    add("Edit Original", [this](const std::string& i) {
      if (const WexoLinkItem* it = links()->item(i); it && !it->link.empty()) links()->editOriginal(it->link);
    }, !item.missing);
    add("Show in File Manager", [this](const std::string& i) {
      if (const WexoLinkItem* it = links()->item(i); it && !it->missing) links()->revealInFileManager(it->link);
    }, !item.missing);
  } else {
    add("Extract…", [this](const std::string& i) {
      if (const WexoLinkItem* it = links()->item(i)) links()->extractImage(*it, window_for_panels());
    }, true, "Save the embedded pixels to a file you choose and link the image to it");
  }
}

// Adds the two document-wide commands first, then the commands for the selected image if there is
// one. Unlike the context menu, it shows rows that do not apply as disabled instead of leaving
// them out.
void WexoLinksPaletteView::addOptionsMenuRows(QMenu& menu) {
  WexoLinksVM* vm = links();
  QAction* update = menu.addAction("Update All Links");
  connect(update, &QAction::triggered, this, [this] { links()->updateAllLinks(); });
  QAction* extract_all = menu.addAction("Extract All Embedded…");
  // Extract All Embedded needs at least one image that is not linked; an empty list disables it.
  const bool any_embedded =
      std::any_of(vm->links().begin(), vm->links().end(), [](const WexoLinkItem& row) { return !row.linked; });
  extract_all->setEnabled(any_embedded);
  connect(extract_all, &QAction::triggered, this, [this] { links()->extractAllEmbedded(window_for_panels()); });
  const WexoLinkItem* item = selected();
  if (!item) return;
  const std::string id = item->id;
  menu.addSeparator();
  // These actions do not call select(), as the id is taken from the current selection. They keep
  // working on that image even if the selection changes before they run.
  auto add = [&](const char* title, auto run, bool enabled) {
    QAction* action = menu.addAction(title);
    action->setEnabled(enabled);
    connect(action, &QAction::triggered, this, [this, id, run] { run(id); });
    return action;
  };
  add("Go To Link", [this](const std::string& i) { goToLink(i); }, true);
  add("Relink…", [this](const std::string& i) {
    if (const WexoLinkItem* it = links()->item(i)) links()->relink(*it, window_for_panels());
  }, true);
  add("Update Link", [this](const std::string& i) { updateLink(i); }, item->linked && !item->missing);
  add("Embed Link", [this](const std::string& i) {
    if (links()->js.lock()) links()->embedLinkedImage(i);
  }, item->linked);
  // Enabled for an embedded image, and for a linked one whose file is present in a temporary
  // location. A linked image in an ordinary folder leaves it disabled.
  QAction* extract = add("Extract…", [this](const std::string& i) {
    if (const WexoLinkItem* it = links()->item(i)) links()->extractImage(*it, window_for_panels());
  }, !item->linked || (!item->link.empty() && isTemporaryLocation(item->link) && !item->missing));
  extract->setToolTip("Save this image's pixels to a file you choose and link the image to it");
  menu.addSeparator();
  add("Edit Original", [this](const std::string& i) {
    if (const WexoLinkItem* it = links()->item(i); it && it->linked) links()->editOriginal(it->link);
  }, item->linked && !item->missing);
  // The checks for enabling are repeated in the handler, against the item as it is when the
  // command runs.
  add("Show in File Manager", [this](const std::string& i) {
    if (const WexoLinkItem* it = links()->item(i); it && it->linked && !it->missing) links()->revealInFileManager(it->link);
  }, item->linked && !item->missing);
}

}  // namespace brenlow
