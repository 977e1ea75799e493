/*
 * Builds the palette body as two stacked pages, library and document, and lets the shared store
 * drive both. User input does not change widgets directly: it writes to the store or calls one of
 * its operations, the store's observer posts a refresh to the main queue, and refresh copies the
 * store's state back into tabs, fields, grids and footers. Commands that need a vector engine look
 * it up at the moment of use, so they act on the document active then. The store's hooks must be
 * bound before the pages are built and used.
 */
#include "Brenlow/palettes/symbols/WexoSymbolsPaletteView.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "Brenlow/dialogs/WexoSwatchModalHost.h"
#include "Brenlow/dialogs/kit/dialog_styles.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"
#include "Brenlow/doc-manager/WexoWindowTools.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/engine/WexoSkiaSymbolCommands.h"
#include "Brenlow/models/symbols/WexoSymbolsStore.h"
#include "Brenlow/palettes/WexoPaletteChromeView.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/palettes/palette_strip.h"
#include "Brenlow/palettes/symbols/WexoSymbolOptionsView.h"
#include "Brenlow/palettes/symbols/WexoSymbolsGrid.h"
#include "platform/main_queue.h"

namespace brenlow {

namespace {

// Side passed to both grids, so the two tabs lay out alike at one width. With the grid's gap of 6
// and margin of 8, five columns take 5*40 + 4*6 + 2*8 = 240.
constexpr int kCell = 40;

WexoSymbolsStore& store() { return WexoSymbolsStore::shared(); }

// Wraps the store's pixels, four bytes each and rows packed without padding, so a 40 wide image
// has a stride of 160. The wrapping QImage does not own its buffer; copy() gives the result its
// own pixels, which stay valid after the shared image is released. A null pointer yields a null
// image, which the grid knows how to draw.
QImage imageOf(const std::shared_ptr<const WexoSymbolImage>& image) {
  if (!image) return {};
  return QImage(image->rgba.data(), image->width, image->height, image->width * 4, QImage::Format_RGBA8888).copy();
}

// The colour is set as a palette role rather than a fixed value, so the text follows the widget's
// palette.
QLabel* footerText(QWidget* parent) {
  auto* label = new QLabel(parent);
  QFont font = label->font();
  font.setPointSizeF(10);
  label->setFont(font);
  label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

// Null when there is no manager, no active window, a raster document or no native engine, so
// callers need one test for all four. Each call wraps the engine in a new command object; nothing
// is cached, because the active document can change between two commands.
std::shared_ptr<WexoSymbolEngine> activeEngine() {
  WexoPaletteManager* manager = WexoPaletteManager::existing();
  std::shared_ptr<WexoWindowSession> doc = manager ? window_session(manager->activeDoc()) : nullptr;
  if (!doc || doc->has_raster_document() || !doc->vector().skia_engine()) return nullptr;
  return std::make_shared<WexoSkiaSymbolCommands>(doc->vector().skia_engine());
}

// The scroll area takes ownership of the content and fits it to the viewport's width, so the
// grid's column count follows the palette's width and no horizontal bar is needed.
QScrollArea* scrollFor(QWidget* content, QWidget* parent) {
  auto* scroll = new QScrollArea(parent);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(content);
  // A scroll repaints the whole view: the pinned header moves with it.
  QObject::connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, content, [content] { content->update(); });
  return scroll;
}

}  // namespace

// The hooks capture nothing and ask for the existing manager on each call. The store can therefore
// keep them after a manager is gone, without a pointer to it.
void WexoSymbolsPaletteView::bindStore() {
  WexoSymbolsStore& s = store();
  s.active_engine = [] { return activeEngine(); };
  s.show_palette = [] {
    if (WexoPaletteManager* manager = WexoPaletteManager::existing())
      manager->showPalette("Symbols", manager->documentWindow());
  };
  // Runs modally and answers true only for the first button. Closing the box or choosing the
  // second button leaves clickedButton() different from `yes`, so a dismissed question counts as a
  // refusal.
  s.confirm = [](const std::string& message, const std::string& informative, const std::string& first,
                 const std::string& second) {
    WexoPaletteManager* manager = WexoPaletteManager::existing();
    // The message serves as both window title and text. The parent is the document window, or none
    // when no manager exists.
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(message), QString::fromStdString(message),
                    QMessageBox::NoButton, manager ? manager->documentWindow() : nullptr);
    box.setInformativeText(QString::fromStdString(informative));
    QPushButton* yes = box.addButton(QString::fromStdString(first), QMessageBox::DestructiveRole);
    box.addButton(QString::fromStdString(second), QMessageBox::RejectRole);
    box.exec();
    return box.clickedButton() == yes;
  };
  s.inform = [](const std::string& message, const std::string& informative) {
    WexoPaletteManager* manager = WexoPaletteManager::existing();
    QMessageBox box(QMessageBox::Information, QString::fromStdString(message), QString::fromStdString(message),
                    QMessageBox::Ok, manager ? manager->documentWindow() : nullptr);
    box.setInformativeText(QString::fromStdString(informative));
    box.exec();
  };
}

// Tests for null first, so callers can pass the result of a window lookup directly. A raster
// document answers false before its tools are asked.
bool WexoSymbolsPaletteView::hasVectorSelection(const std::shared_ptr<WexoWindowSession>& doc) {
  return doc && !doc->has_raster_document() && doc->tools().vector_selection_count() > 0;
}

// Does nothing while the modal host is busy, so a second request neither queues nor replaces the
// open dialog.
void WexoSymbolsPaletteView::showSymbolOptions(const WexoSymbolDef& symbol) {
  if (swatchModalBusy()) return;
  auto* view = new WexoSymbolOptionsView(symbol);
  // The id is copied because the dialog outlasts this call and `symbol` is only a reference. The
  // rename then finds the symbol by id, not through a definition that may have changed.
  const std::string id = symbol.id;
  view->onCancel = [] { stopSwatchModal(); };
  view->onOK = [id](const std::string& name) {
    store().renameSymbol(id, name);
    stopSwatchModal();
  };
  WexoAuxDialogWindow* window = makeSwatchModalWindow("Symbol Options", view, [] { stopSwatchModal(); });
  runSwatchModal(window, view, 320, 120);
}

// Order matters here: hooks first, then the pages, which read the store's sections, then the
// observer, and last a direct refresh that fills the widgets without waiting for a change.
WexoSymbolsPaletteView::WexoSymbolsPaletteView(WexoPaletteManager& manager, QWidget* parent)
    : QWidget(parent), manager_(manager) {
  setObjectName("WexoSymbolsPaletteView");
  bindStore();
  setMinimumSize(210, 300);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* tabs = new QWidget(this);
  QHBoxLayout* tab_row = paletteStrip(tabs);
  tab_row->setSpacing(0);
  library_tab_ = new QPushButton(QString::fromStdString(title(WexoSymbolsTab::library)), tabs);
  document_tab_ = new QPushButton(QString::fromStdString(title(WexoSymbolsTab::document)), tabs);
  // Both tabs get the same stretch and share the strip's width evenly. Their checked state is set
  // by refresh from the store's tab, which keeps exactly one of them checked after each refresh.
  for (QPushButton* tab : {library_tab_, document_tab_}) {
    tab->setCheckable(true);
    tab_row->addWidget(tab, 1);
  }
  library_tab_->setObjectName("WexoSymbolsTab_library");
  document_tab_->setObjectName("WexoSymbolsTab_document");
  connect(library_tab_, &QPushButton::clicked, this, [] { store().tab.set(WexoSymbolsTab::library); });
  connect(document_tab_, &QPushButton::clicked, this, [] { store().tab.set(WexoSymbolsTab::document); });
  column->addWidget(tabs);
  // The order of the pages is fixed by refresh, which selects index 0 for the library and 1 for
  // the document.
  pages_ = new QStackedWidget(this);
  pages_->addWidget(buildLibrary());
  pages_->addWidget(buildDocument());
  column->addWidget(pages_, 1);

  std::weak_ptr<bool> alive = alive_;
  // The refresh runs on a later main-queue turn, outside the store's notification. By then the
  // view may have been destroyed, so the posted block first locks the weak pointer, which expires
  // together with `alive_`.
  observer_ = store().add_observer([this, alive] {
    platform::main_queue_post([this, alive] {
      if (alive.lock()) refresh();
    });
  });
  refresh();
}

// Removing the observer stops new notifications. Refreshes already posted are stopped by the weak
// pointer instead, as the flag's only owner goes away with the view.
WexoSymbolsPaletteView::~WexoSymbolsPaletteView() {
  *alive_ = false;
  store().remove_observer(observer_);
}

QWidget* WexoSymbolsPaletteView::buildLibrary() {
  auto* page = new QWidget(this);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* section_row = new QHBoxLayout;
  section_row->setContentsMargins(8, 0, 8, 4);
  section_ = new QComboBox(page);
  section_->setObjectName("WexoSymbolsSection");
  section_->setToolTip(tr("Browse the library by section"));
  // Each row carries its section id as item data, and that id, not the row number, goes to the
  // store. Row numbers would not match the section list: the All row is 0, the separator 1, and
  // the first section 2.
  section_->addItem(tr("All Symbols"), QString::fromUtf8(kAllSymbolSections));
  section_->insertSeparator(1);
  for (const WexoLibrarySection& section : store().sections())
    section_->addItem(QString::fromStdString(section.name), QString::fromStdString(section.id));
  // `activated` fires only when the user picks a row, so the setCurrentIndex call in refresh does
  // not write back to the store.
  connect(section_, &QComboBox::activated, this, [this](int index) {
    store().setSectionId(section_->itemData(index).toString().toStdString());
  });
  section_row->addWidget(section_);
  column->addLayout(section_row);
  auto* search_row = new QHBoxLayout;
  search_row->setContentsMargins(8, 0, 8, 4);
  search_ = new QLineEdit(page);
  search_->setObjectName("WexoSymbolsSearch");
  search_->setPlaceholderText(tr("Search"));
  search_->setClearButtonEnabled(true);
  // `textEdited` is not emitted by setText, so refresh can put the store's filter in the field
  // without starting another round.
  connect(search_, &QLineEdit::textEdited, this, [](const QString& text) { store().filter.set(text.toStdString()); });
  search_row->addWidget(search_);
  column->addLayout(search_row);
  library_grid_ = new WexoSymbolsGrid(WexoSymbolsGrid::Look::library, kCell, page);
  library_grid_->setObjectName("WexoSymbolsLibraryGrid");
  library_grid_->tooltipSuffix = " — click to place it on the canvas";
  // The grid knows only ids, so the symbol is looked up in the store's full section list, not the
  // filtered one. An id no longer listed gives a null image and the bare cell.
  library_grid_->thumbnail = [](const std::string& id) {
    for (const WexoLibrarySection& section : store().sections())
      for (const WexoLibrarySymbol& shape : section.items)
        if (shape.id == id) return imageOf(store().libraryThumbnail(shape));
    return QImage();
  };
  // Shared by a click and the menu row, so both place a symbol the same way. The engine is fetched
  // per placement and can be null when no vector document is active.
  const auto place = [](const std::string& id) {
    for (const WexoLibrarySection& section : store().sections())
      for (const WexoLibrarySymbol& shape : section.items)
        if (shape.id == id) store().placeLibrarySymbol(shape, activeEngine());
  };
  library_grid_->clicked = place;
  library_grid_->menu = [place](const std::string& id, const QPoint& at) {
    // exec returns the chosen action, or null when the menu is dismissed, which never equals
    // `row`.
    QMenu menu;
    QAction* row = menu.addAction(tr("Place on Canvas"));
    if (menu.exec(at) == row) place(id);
  };
  column->addWidget(scrollFor(library_grid_, page), 1);
  column->addWidget(dialogDivider(page));
  auto* footer = new QWidget(page);
  QHBoxLayout* footer_row = paletteStrip(footer);
  library_footer_ = footerText(footer);
  library_footer_->setObjectName("WexoSymbolsLibraryFooter");
  footer_row->addWidget(library_footer_);
  footer_row->addStretch(1);
  column->addWidget(footer);
  return page;
}

QWidget* WexoSymbolsPaletteView::buildDocument() {
  auto* page = new QWidget(this);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // A stack of two: the scrolled grid at index 0 and the hint label at index 1. The stack itself
  // takes the drops, so artwork can be dropped with either one showing; its drag events reach this
  // view through the event filter.
  document_list_ = new QStackedWidget(page);
  document_list_->setAcceptDrops(true);
  document_list_->installEventFilter(this);
  document_grid_ = new WexoSymbolsGrid(WexoSymbolsGrid::Look::document, kCell, page);
  document_grid_->setObjectName("WexoSymbolsDocumentGrid");
  document_grid_->tooltipSuffix = " — click to place an instance on the canvas";
  document_grid_->thumbnail = [](const std::string& id) {
    for (const WexoSymbolDef& def : store().symbols())
      if (def.id == id) return imageOf(store().documentThumbnail(def));
    return QImage();
  };
  // The clicked symbol becomes the selected one before it is placed, so the highlight and the
  // options menu refer to the symbol just used.
  document_grid_->clicked = [](const std::string& id) {
    store().selected_id.set(id);
    store().placeSymbol(id);
  };
  document_grid_->menu = [this](const std::string& id, const QPoint& at) { cellMenu(id, at); };
  document_scroll_ = scrollFor(document_grid_, document_list_);
  document_list_->addWidget(document_scroll_);
  auto* empty = new QLabel(tr("Drag artwork here or click New Symbol"), document_list_);
  empty->setObjectName("WexoSymbolsEmptyState");
  empty->setAlignment(Qt::AlignCenter);
  empty->setWordWrap(true);
  empty->setForegroundRole(QPalette::PlaceholderText);
  document_list_->addWidget(empty);
  column->addWidget(document_list_, 1);
  column->addWidget(dialogDivider(page));
  auto* footer = new QWidget(page);
  QHBoxLayout* footer_row = paletteStrip(footer);
  document_footer_ = footerText(footer);
  document_footer_->setObjectName("WexoSymbolsDocumentFooter");
  footer_row->addWidget(document_footer_);
  footer_row->addStretch(1);
  auto* plus = new QPushButton(QStringLiteral("+"), footer);
  plus->setObjectName("WexoSymbolsNew");
  plus->setFlat(true);
  plus->setToolTip(tr("New Symbol from the selected artwork"));
  connect(plus, &QPushButton::clicked, this, [this] { newSymbol(); });
  footer_row->addWidget(plus);
  column->addWidget(footer);
  return page;
}

// Reached from the plus button, the options menu and a drop. Without a vector engine it returns
// before anything is created or the palette is shown.
void WexoSymbolsPaletteView::newSymbol() {
  std::shared_ptr<WexoSymbolEngine> engine = activeEngine();
  if (!engine) return;
  // The same engine that passed the test is handed on, so the store works on the document that was
  // checked.
  store().createSymbolFromSelection(engine);
  if (store().show_palette) store().show_palette();
}

// Handles drags over the document list only. The handled events return true and go no further; the
// rest take the usual path.
bool WexoSymbolsPaletteView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == document_list_) {
    switch (event->type()) {
      case QEvent::DragEnter:
        // Qt delivers the later drop only to a widget that accepted the drag's entry.
        static_cast<QDragEnterEvent*>(event)->acceptProposedAction();
        drop_targeted_ = true;
        document_list_->setStyleSheet("QStackedWidget { border: 2px solid palette(highlight); border-radius: 6px; }");
        return true;
      case QEvent::DragLeave:
      case QEvent::Drop:
        // A drop ends the drag just as leaving does, so both share the code below that clears the
        // highlight. Qt sends no DragLeave after a drop, and without this the border would stay.
        if (event->type() == QEvent::Drop) {
          static_cast<QDropEvent*>(event)->acceptProposedAction();
          // The new symbol is made of the selection, which is what a drag
          // of artwork from the canvas carries.
          newSymbol();
        }
        drop_targeted_ = false;
        document_list_->setStyleSheet({});
        return true;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Builds the menu for one cell and runs it in place. Dismissing it returns early and leaves the
// selection as it was.
void WexoSymbolsPaletteView::cellMenu(const std::string& id, const QPoint& global) {
  QMenu menu;
  QAction* place = menu.addAction(tr("Place Instance"));
  menu.addSeparator();
  QAction* duplicate = menu.addAction(tr("Duplicate Symbol"));
  QAction* options = menu.addAction(tr("Symbol Options…"));
  menu.addSeparator();
  QAction* remove = menu.addAction(tr("Delete Symbol"));
  QAction* chosen = menu.exec(global);
  if (!chosen) return;
  // Selecting comes before the command because Symbol Options reads the symbol back through
  // selectedSymbol(). If the id no longer names a symbol, that lookup is empty and no dialog
  // opens.
  store().selected_id.set(id);
  if (chosen == place) store().placeSymbol(id);
  else if (chosen == duplicate) store().duplicateSymbol(id);
  else if (chosen == remove) store().confirmDeleteSymbol(id);
  else if (chosen == options) {
    if (std::optional<WexoSymbolDef> symbol = store().selectedSymbol()) showSymbolOptions(*symbol);
  }
}

// Appends the rows for the current selection, so it has to run each time the menu opens. With a
// symbol named Star selected the rows read Duplicate “Star” and Delete “Star”; with none they use
// general titles and are disabled.
void WexoSymbolsPaletteView::addOptionsMenuRows(QMenu& menu) {
  // The selection may have changed since the palette last looked.
  store().can_break_link.set(hasVectorSelection(window_session(manager_.activeDoc())));
  const std::optional<WexoSymbolDef> selected = store().selectedSymbol();
  connect(menu.addAction(tr("New Symbol from Selection")), &QAction::triggered, this, [this] { newSymbol(); });
  menu.addSeparator();
  QAction* duplicate = menu.addAction(selected ? tr("Duplicate “%1”").arg(QString::fromStdString(selected->name))
                                               : tr("Duplicate Symbol"));
  duplicate->setEnabled(selected.has_value());
  // The handlers ask for the selected symbol again when triggered instead of keeping `selected`,
  // so a selection that has gone by then results in no action.
  connect(duplicate, &QAction::triggered, this, [] {
    if (auto s = store().selectedSymbol()) store().duplicateSymbol(s->id);
  });
  QAction* options = menu.addAction(tr("Symbol Options…"));
  options->setEnabled(selected.has_value());
  connect(options, &QAction::triggered, this, [] {
    if (auto s = store().selectedSymbol()) showSymbolOptions(*s);
  });
  QAction* remove = menu.addAction(selected ? tr("Delete “%1”").arg(QString::fromStdString(selected->name))
                                            : tr("Delete Symbol"));
  remove->setEnabled(selected.has_value());
  connect(remove, &QAction::triggered, this, [] {
    if (auto s = store().selectedSymbol()) store().confirmDeleteSymbol(s->id);
  });
  menu.addSeparator();
  QAction* unlink = menu.addAction(tr("Break Link to Symbol"));
  unlink->setEnabled(store().can_break_link());
  // The engine is looked up when the row is chosen, not when the menu is built.
  connect(unlink, &QAction::triggered, this, [] { store().breakLinkToSymbol(activeEngine()); });
}

// Hooks into the options menu of the chrome around the view. This waits for a show because the
// view is built before it is put inside the chrome; if no menu is found, the next show tries
// again, and once found it is connected only once.
void WexoSymbolsPaletteView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (options_menu_) return;
  QMenu* menu = enclosingOptionsMenu(this);
  if (!menu) return;
  options_menu_ = menu;
  auto* rows = new QMenu(this);
  // Runs at each opening. The old rows leave the options menu before `rows` is cleared, since
  // QMenu::clear deletes only actions that no other widget shows. `rows` owns the actions and is
  // never shown itself.
  connect(options_menu_, &QMenu::aboutToShow, this, [this, rows] {
    for (QAction* row : rows->actions()) options_menu_->removeAction(row);
    rows->clear();
    addOptionsMenuRows(*rows);
    rows->addSeparator();
    // Read after the old rows are gone, so it is the menu's own first entry and the new rows go
    // above it. With an empty menu it is null, and insertActions then appends.
    QAction* first = options_menu_->actions().isEmpty() ? nullptr : options_menu_->actions().front();
    options_menu_->insertActions(first, rows->actions());
  });
}

// Copies the whole state of the store into the widgets, for the hidden page too, so switching tabs
// needs no extra loading. It only reads the store and can be repeated freely.
void WexoSymbolsPaletteView::refresh() {
  WexoSymbolsStore& s = store();
  const bool library = s.tab() == WexoSymbolsTab::library;
  library_tab_->setChecked(library);
  document_tab_->setChecked(!library);
  pages_->setCurrentIndex(library ? 0 : 1);
  // An id that is not in the box gives -1 and leaves the shown row alone.
  const int at = section_->findData(QString::fromStdString(s.section_id()));
  if (at >= 0 && at != section_->currentIndex()) section_->setCurrentIndex(at);
  // Setting the text moves the cursor to the end, so it is skipped when the field already matches,
  // as it does while the user types.
  if (search_->text().toStdString() != s.filter()) search_->setText(QString::fromStdString(s.filter()));
  const std::vector<WexoLibrarySection> visible = s.visibleSections();
  std::vector<WexoSymbolsGrid::Section> sections;
  for (const WexoLibrarySection& section : visible) {
    WexoSymbolsGrid::Section shown{section.name, {}};
    for (const WexoLibrarySymbol& shape : section.items) shown.cells.push_back({shape.id, shape.name, false});
    sections.push_back(std::move(shown));
  }
  // Headers appear only when they separate something: one visible section is drawn without a
  // title, two or more with theirs. Library cells are passed as unselected, since selection
  // belongs to document symbols.
  library_grid_->setSections(std::move(sections), visible.size() >= 2);
  library_footer_->setText(QString::fromStdString(s.librarySummary(visible)));
  WexoSymbolsGrid::Section listed;
  for (const WexoSymbolDef& def : s.symbols()) listed.cells.push_back({def.id, def.name, s.selected_id() == def.id});
  // The document's symbols form a single untitled section, so headers are off.
  document_grid_->setSections({listed}, false);
  // An empty document switches the list to the hint label at index 1.
  document_list_->setCurrentIndex(s.symbols().empty() ? 1 : 0);
  document_footer_->setText(QString::fromStdString(s.documentSummary()));
}

}  // namespace brenlow
