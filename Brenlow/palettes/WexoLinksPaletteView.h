#pragma once

// The Links palette: the smart objects of the active window's raster
// document and the images placed in its vector document, each image with
// its thumbnail, name, state (Linked or Embedded with its size, Missing),
// preview badge and changed or missing mark; a footer with the count and
// Relink, Go To Link, Update All Links and Edit Original; each row's menu
// and the palette's options menu. Every command is one of the window's
// `WexoLinksVM`. Without a document window in front it shows an empty,
// disabled placeholder. The selected row is the only state it keeps.
// Main thread only.

#include <string>
#include <vector>

#include "Brenlow/palettes/WexoRasterPaletteHost.h"

class QLabel;
class QMenu;
class QVBoxLayout;

namespace brenlow {

class WexoLinksVM;
struct WexoLinkItem;

class WexoLinksPaletteView : public WexoRasterPaletteHost {
 public:
  explicit WexoLinksPaletteView(WexoPaletteManager& manager, QWidget* parent = nullptr);

  WexoLinksVM* links() const;
  const std::string& selectedID() const { return selected_id_; }
  void select(const std::string& id);
  // The image rows and smart-object rows as shown, top to bottom.
  const std::vector<QWidget*>& imageRows() const { return image_rows_; }
  const std::vector<QWidget*>& smartObjectRows() const { return smart_rows_; }
  QLabel* summary() const { return summary_; }
  QLabel* missingSummary() const { return missing_; }
  QToolButton* relinkButton() const { return relink_; }
  QToolButton* goToButton() const { return go_to_; }
  QToolButton* updateAllButton() const { return update_all_; }
  QToolButton* editOriginalButton() const { return edit_original_; }
  // The row's menu; selecting the row first is part of each command.
  void fillRowMenu(QMenu& menu, const WexoLinkItem& item);
  void addOptionsMenuRows(QMenu& menu) override;

  // The command of each menu and button, on the row with that id.
  void goToLink(const std::string& id);
  void updateLink(const std::string& id);

 protected:
  void rebuild() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* imageRow(const WexoLinkItem& item);
  QWidget* smartObjectRow(std::size_t index);
  const WexoLinkItem* selected() const;
  QWidget* window_for_panels() const;

  QVBoxLayout* rows_ = nullptr;
  std::vector<QWidget*> image_rows_;
  std::vector<QWidget*> smart_rows_;
  std::vector<QWidget*> decorations_;
  QLabel* summary_ = nullptr;
  QLabel* missing_ = nullptr;
  QToolButton* relink_ = nullptr;
  QToolButton* go_to_ = nullptr;
  QToolButton* update_all_ = nullptr;
  QToolButton* edit_original_ = nullptr;
  std::string selected_id_;
};

}  // namespace brenlow
