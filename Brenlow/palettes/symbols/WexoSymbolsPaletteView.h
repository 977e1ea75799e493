#pragma once

// The Symbols palette's body: a Library tab that browses the shape library
// by section and search and places a shape as a new symbol, and a Document
// tab that lists the active document's symbols with their uses and places,
// duplicates, renames (Symbol Options) and deletes them. Everything shown
// comes from the shared symbols store, every command is one of its
// operations. Main thread only.

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace brenlow {

class WexoWindowSession;
class WexoPaletteManager;
class WexoSymbolsGrid;
struct WexoSymbolDef;

class WexoSymbolsPaletteView : public QWidget {
 public:
  explicit WexoSymbolsPaletteView(WexoPaletteManager& manager, QWidget* parent = nullptr);
  ~WexoSymbolsPaletteView() override;

  // Gives the shared store its hooks (idempotent; the store outlives managers).
  static void bindStore();
  static bool hasVectorSelection(const std::shared_ptr<WexoWindowSession>& doc);
  // Symbol Options for `symbol`, through the one modal host.
  static void showSymbolOptions(const WexoSymbolDef& symbol);

  void addOptionsMenuRows(QMenu& menu);
  WexoSymbolsGrid* libraryGrid() const { return library_grid_; }
  WexoSymbolsGrid* documentGrid() const { return document_grid_; }

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();
  QWidget* buildLibrary();
  QWidget* buildDocument();
  void cellMenu(const std::string& id, const QPoint& global);
  void newSymbol();

  WexoPaletteManager& manager_;
  QPushButton* library_tab_ = nullptr;
  QPushButton* document_tab_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QComboBox* section_ = nullptr;
  QLineEdit* search_ = nullptr;
  WexoSymbolsGrid* library_grid_ = nullptr;
  QLabel* library_footer_ = nullptr;
  QStackedWidget* document_list_ = nullptr;
  QScrollArea* document_scroll_ = nullptr;
  WexoSymbolsGrid* document_grid_ = nullptr;
  QLabel* document_footer_ = nullptr;
  bool drop_targeted_ = false;
  QMenu* options_menu_ = nullptr;
  std::uint64_t observer_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
