/*
 * Presents a document window to the user pattern store as flags and callbacks, and gives the store
 * its dialogs and a menu row. patternDocument fills in the raster or the vector callbacks, which
 * hold the session or engine weakly and do nothing once it has gone. bindUserPatternStore sets the
 * shared store's hooks, among them one that describes the manager's active document. The menu row
 * binds first, then swaps that hook for its own window while the store defines the pattern.
 */
#include "Brenlow/palettes/patterns/pattern_documents.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"
#include "Brenlow/doc-manager/WexoWindowTools.h"
#include <nlohmann/json.hpp>
#include "Brenlow/doc-manager/WexoRasterCommandRoads.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/window-controller/WexoFillCommands.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "packages/utilities/app-support/WexoErrorReporter.h"

namespace brenlow {

namespace {

// Null without a manager, which leaves the dialogs without a parent.
QWidget* dialogParent() {
  WexoPaletteManager* manager = WexoPaletteManager::existing();
  return manager ? manager->documentWindow() : nullptr;
}

// Empty for a raster window as well as for one without a document, so the row's claim and
// validation see no document there.
std::optional<WexoPatternDocument> vectorWindow(QWidget* w) {
  Document* document = window_document(w);
  if (!document || !document->doc_gui || document->session()->has_raster_document()) return std::nullopt;
  return patternDocument(document->session());
}

}  // namespace

// The flags are a snapshot taken at the call, so a caller needs a fresh value after the selection
// changes. A vector document without an engine gets no callbacks.
std::optional<WexoPatternDocument> patternDocument(const std::shared_ptr<WexoWindowSession>& doc) {
  if (!doc) return std::nullopt;
  WexoPatternDocument out;
  std::weak_ptr<WexoWindowSession> weak = doc;
  out.is_raster = doc->has_raster_document();
  out.has_vector_selection = !out.is_raster && doc->tools().vector_selection_count() > 0;
  if (out.is_raster) {
    out.fill_with_pattern_tile = [weak](const WexoPatternDocument::TileRenderer& render, const std::string& name,
                                        double w, double h) {
      auto d = weak.lock();
      // False when the session has gone, else what the fill command answers.
      return d && d->roads().raster_command_roads().fillCommands().fillWithPatternTile(render, name, w, h);
    };
    out.define_raster_pattern = [weak] {
      if (auto d = weak.lock()) d->roads().raster_command_roads().fillCommands().showDefinePatternDialog();
    };
  } else if (doc->vector().skia_engine()) {
    std::weak_ptr<WexoSkiaEngine> engine = doc->vector().skia_engine();
    out.set_pattern_fill = [engine](const nlohmann::json& request) {
      if (auto e = engine.lock()) e->js_set_pattern_fill_a(request);
    };
    out.define_pattern = [engine]() -> std::optional<nlohmann::json> {
      auto e = engine.lock();
      return e ? e->js_define_pattern_a() : std::nullopt;
    };
  }
  return out;
}

void bindUserPatternStore() {
  WexoUserPatternStore& store = WexoUserPatternStore::shared();
  store.active_document = []() -> std::optional<WexoPatternDocument> {
    WexoPaletteManager* manager = WexoPaletteManager::existing();
    // A null session is passed on rather than tested here; patternDocument answers it with an
    // empty value.
    return patternDocument(manager ? window_session(manager->activeDoc()) : nullptr);
  };
  store.beep = [] { QApplication::beep(); };
  store.alert = [](const std::string& title, const std::string& message) {
    QMessageBox alert(QMessageBox::Information, QString::fromStdString(title), QString::fromStdString(title),
                      QMessageBox::Ok, dialogParent());
    alert.setInformativeText(QString::fromStdString(message));
    alert.exec();
  };
  store.report_error = [](const std::string& place, const std::string& category, const std::string& message) {
    utilities::reportErrorToServer(message, std::nullopt, place, std::nullopt, category);
  };
  store.ask_name = [](const std::string& offered) -> std::optional<std::string> {
    QInputDialog dialog(dialogParent());
    dialog.setWindowTitle(QObject::tr("Define Pattern"));
    dialog.setLabelText(QObject::tr("Name the pattern. It is added to the User Patterns section of the Pattern "
                                    "palette."));
    dialog.setTextValue(QString::fromStdString(offered));
    dialog.setOkButtonText(QObject::tr("OK"));
    dialog.setCancelButtonText(QObject::tr("Cancel"));
    // Cancel gives no value, while OK on a cleared field gives an empty string, so the store can
    // tell the two apart.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue().toStdString();
  };
  store.show_palette = [] {
    if (WexoPaletteManager* manager = WexoPaletteManager::existing())
      manager->showPalette("Pattern", manager->documentWindow());
  };
}

WexoMenuRowCommands pattern_menu_commands() {
  WexoMenuRowCommands t;
  WexoMenuRowCommand define;
  define.perform = [](WexoMenuBuilder&, const WexoMenuBarItem&, QWidget* w) {
    // Comes before the swap below: binding sets active_document again and would undo it.
    bindUserPatternStore();
    WexoUserPatternStore& store = WexoUserPatternStore::shared();
    const std::optional<WexoPatternDocument> doc = vectorWindow(w);
    // The row's window, not the palette's, is the one defined from.
    auto saved = std::move(store.active_document);
    // The document was described once above and is held by value, so the store gets the same
    // description however often it asks.
    store.active_document = [doc] { return doc; };
    store.x_define_pattern();
    // Puts back the manager's lookup, so later calls follow the active document again.
    store.active_document = std::move(saved);
  };
  define.validate = [](const WexoMenuBarItem&, QWidget* w) {
    return WexoUserPatternStore::validateDefinePattern(vectorWindow(w), false);
  };
  define.unavailableTip = [](QWidget* w) -> std::optional<std::string> {
    // The same test as in validate, so a tip is given just when that test fails.
    if (WexoUserPatternStore::validateDefinePattern(vectorWindow(w), false)) return std::nullopt;
    return "Select one or more objects on the canvas first.";
  };
  define.claims = [](QWidget* w) { return vectorWindow(w).has_value(); };
  t["x_define_pattern"] = std::move(define);
  return t;
}

}  // namespace brenlow
