#pragma once

// The Scripts palette: the demo and imported scripts of the shared script
// library in two sections, Run on the active document, opening a script in
// its Script Console (double click or Edit Script…), delete, the Scripts
// folder, and the output of the last run. Everything shown comes from the
// library model; the view keeps nothing of its own. Main thread only.

#include <QWidget>

#include <cstdint>
#include <memory>

#include "Brenlow/palettes/WexoDeferredRefresh.h"

class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace brenlow {

class WexoPaletteManager;
struct WexoScript;

class WexoScriptsPaletteView : public QWidget {
 public:
  explicit WexoScriptsPaletteView(WexoPaletteManager& manager, QWidget* parent = nullptr);
  ~WexoScriptsPaletteView() override;

  // Rebuilds the widgets from the library now.
  void rebuild();
  // The rows of the palette's options menu.
  void addOptionsMenuRows(QMenu& menu);

  // Parts the tests drive.
  QTreeWidget* list() const { return list_; }
  QPushButton* runButton() const { return run_; }
  QToolButton* renameButton() const { return rename_; }
  QToolButton* deleteButton() const { return delete_; }
  QToolButton* revealButton() const { return reveal_; }
  QPlainTextEdit* outputArea() const { return output_; }

  void runSelected();
  // Opens the first listed script among the acted-on rows in its console.
  void openItems(const QList<QTreeWidgetItem*>& items);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void rebuild_soon();
  void attach_options_menu();

  WexoPaletteManager& manager_;
  QTreeWidget* list_ = nullptr;
  QPushButton* run_ = nullptr;
  QToolButton* rename_ = nullptr;
  QToolButton* delete_ = nullptr;
  QToolButton* reveal_ = nullptr;
  QPlainTextEdit* output_ = nullptr;
  QMenu* options_menu_ = nullptr;
  QMenu* option_rows_ = nullptr;
  std::uint64_t observer_ = 0;
  WexoDeferredRefresh rebuild_soon_{[this] { rebuild(); }};
  bool rebuilding_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
