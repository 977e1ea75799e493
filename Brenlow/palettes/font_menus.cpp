// The font menus' shared helpers.

#include "Brenlow/palettes/font_menus.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QVariant>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"
#include "Brenlow/models/window-controller/WexoSelectionQueries.h"
#include "Brenlow/models/window-state/WexoEditorEngine.h"
#include "Brenlow/doc-manager/WexoDocTabGroup.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/text/WexoFontPreview.h"
#include "Brenlow/models/text/font_list_entries.h"
#include "Brenlow/models/window-state/SVGFontCollection.h"
#include "Brenlow/palettes/WexoPaletteManager.h"

namespace brenlow {

namespace {

// Null without a session or an engine. skia_engine() is asked only after current_skia_engine() has
// answered non-null.
std::shared_ptr<WexoEditorEngine> engine_of(const std::shared_ptr<WexoWindowSession>& manager) {
  if (!manager || !manager->vector().current_skia_engine() || !manager->vector().skia_engine()) return nullptr;
  return manager->vector().skia_engine();
}

}  // namespace

// Falls through to the palettes' document in two cases: the active window belongs to no document,
// or its document has no engine.
std::shared_ptr<WexoEditorEngine> frontEditorEngine() {
  if (Document* front = WexoDocTabGroup::document_for(QApplication::activeWindow())) {
    if (std::shared_ptr<WexoEditorEngine> engine = engine_of(front->session())) return engine;
  }
  if (WexoPaletteManager* palettes = WexoPaletteManager::existing()) return engine_of(window_session(palettes->activeDoc()));
  return nullptr;
}

void installFontPreviewFrontEngine() {
  // The initialiser of a function-local static runs once, so each font control can call this and
  // later calls do nothing.
  static const bool installed = [] {
    WexoFontPreview::shared().set_front_engine(frontEditorEngine);
    return true;
  }();
  (void)installed;
}

// If an open submenu has no active row yet, the row that opens it is returned, and fontFamily()
// turns that into none. With a family row active in a submenu, the loop steps down once and
// returns the family row.
QAction* deepestHighlightedItem(const QMenu* menu) {
  if (!menu) return nullptr;
  QAction* item = menu->activeAction();
  for (int level = 1; item && level < 9; ++level) {
    const QMenu* submenu = item->menu();
    if (!submenu || !submenu->activeAction()) break;
    item = submenu->activeAction();
  }
  return item;
}

// Text data wins over the title, so a row can show one string and stand for another family.
std::optional<std::string> fontFamily(const QAction* item) {
  if (!item || item->menu() || item->isSeparator() || !item->isEnabled()) return std::nullopt;
  if (item->data().typeId() == QMetaType::QString) return item->data().toString().toStdString();
  return item->text().toStdString();
}

// Needs the application object to exist at the first call, because it paints a pixmap.
const QIcon& variableFontBadgeIcon() {
  static const QIcon badge = [] {
    QPixmap pixmap(24, 24);
    // 24 pixels at ratio 2 make a 12 by 12 drawing area. The square spans 1 to 11, which leaves
    // room for the half of the 1.2 pen (0.6) that falls outside it.
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1.2));
    painter.drawRoundedRect(QRectF(1, 1, 10, 10), 2.5, 2.5);
    QFont font = painter.font();
    font.setPixelSize(8);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.drawText(QRectF(1, 1, 10, 10), Qt::AlignCenter, QStringLiteral("V"));
    painter.end();
    QIcon icon(pixmap);
    icon.setIsMask(true);
    return icon;
  }();
  return badge;
}

// Compares identity, not pixels: copies of an icon share its cache key, so a badge set on a row is
// still recognised when read back.
bool isVariableFontBadge(const QIcon& icon) {
  return !icon.isNull() && icon.cacheKey() == variableFontBadgeIcon().cacheKey();
}

void badgeVariableFamilies(QMenu* menu, const std::function<bool(std::string_view family)>& isVariable) {
  if (!menu) return;
  const QIcon& badge = variableFontBadgeIcon();
  for (QAction* item : menu->actions()) {
    if (item->data().typeId() != QMetaType::QString) continue;
    const std::string family = item->data().toString().toStdString();
    if (!isFamilyEntry(family)) continue;
    // Without a callback the font collection decides.
    const bool variable = isVariable ? isVariable(family) : SVGFontCollection::isVariable(family);
    if (variable) {
      // A row's own icon is kept even when its family is variable, and the branch below removes
      // nothing but the badge, so repeated calls settle on the same result.
      if (item->icon().isNull()) item->setIcon(badge);
    } else if (isVariableFontBadge(item->icon())) {
      item->setIcon(QIcon());
    }
  }
}

namespace {

// QMenu tells of hovered rows only: moving onto a separator or off the
// rows leaves no active row and says nothing, so after each pointer move
// the menu's deepest active row is previewed (none reverts the text).
class FontMenuPointerWatch : public QObject {
 public:
  // The menu is both parent and watched object, so the watch is deleted with it and menu_ stays
  // valid as long as the watch lives.
  explicit FontMenuPointerWatch(QMenu* menu) : QObject(menu), menu_(menu) { menu->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Leave) {
      // The filter runs before the menu handles the event, when the old row is still active. The
      // queued call runs afterwards and reads the new one; by then the menu may have closed, hence
      // the visibility test. It is dropped if the watch is deleted first.
      QMetaObject::invokeMethod(this, [this] {
        if (menu_->isVisible()) WexoFontPreview::shared().preview(fontFamily(deepestHighlightedItem(menu_)));
      }, Qt::QueuedConnection);
    }
    // The event is only observed; the menu must still receive it.
    return false;
  }

 private:
  QMenu* menu_;
};

}  // namespace

// Call it once for a menu: each call adds another set of connections and another watch. Opening,
// previews and closing reach the shared preview in that order, and the connections end with the
// menu.
void connectFontMenuPreview(QMenu* menu) {
  if (!menu) return;
  installFontPreviewFrontEngine();
  QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { WexoFontPreview::shared().menuWillOpen(menu); });
  QObject::connect(menu, &QMenu::hovered, menu,
                   [](QAction* item) { WexoFontPreview::shared().preview(fontFamily(item)); });
  QObject::connect(menu, &QMenu::aboutToHide, menu, [menu] { WexoFontPreview::shared().menuDidClose(menu); });
  new FontMenuPointerWatch(menu);
}

}  // namespace brenlow
