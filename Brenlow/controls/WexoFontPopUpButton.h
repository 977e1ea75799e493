#pragma once

// A button drawn as a pop-up list that reports presses instead of opening
// its menu: a click, Space or Return calls `on_press` (the family picker
// opens its own list); the arrow keys, F4 and Alt+Down open the menu at
// the selected row, as a pop-up list would. Its menu's rows are chosen
// through `chosen`; the title is the selected row's title.

#include <QPushButton>

#include <functional>

class QAction;
class QMenu;

namespace brenlow {

class WexoFontPopUpButton : public QPushButton {
 public:
  explicit WexoFontPopUpButton(QWidget* parent = nullptr);

  std::function<void()> on_press;
  // A row of the menu was chosen; the owner selects it (without an owner
  // the row is selected).
  std::function<void(QAction* row)> chosen;

  QMenu* popUpMenu() const { return menu_; }
  // The button takes the menu; the previous one is deleted.
  void setPopUpMenu(QMenu* menu);
  QAction* selectedItem() const { return selected_; }
  void selectItem(QAction* row);
  // The title shown; empty without a selected row.
  QString shownTitle() const;
  void setBorderless(bool borderless);
  // Opens the menu under the button with the selected row active.
  void openMenu();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void press();

  QMenu* menu_ = nullptr;
  QAction* selected_ = nullptr;
  bool borderless_ = false;
};

}  // namespace brenlow
