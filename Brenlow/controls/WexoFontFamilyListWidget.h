#pragma once

// The family picker's list on screen (the content of its pop-up): a search
// field, the All, Variants and Variable segments, and the rows of recent
// and all families, each with a sample of the selected text drawn in the
// family. Only rows scrolled into view are drawn, so sample fonts are made
// for visible families only. The pointer or the arrow keys make a row
// active (previewed live); a click on a row chooses it: the press and the
// release of the left button inside the same row, so dragging off cancels.
// The keyboard stays in the search field.

#include <QFrame>
#include <QListView>

#include <memory>
#include <optional>
#include <string>

#include "Brenlow/models/text/WexoFontFamilyList.h"

class QAbstractButton;
class QButtonGroup;
class QLineEdit;
class QToolButton;

namespace brenlow {

class WexoFontFamilyRows;

// The rows' view: hover activates, a left click inside one row chooses.
class WexoFontFamilyListView : public QListView {
 public:
  explicit WexoFontFamilyListView(QWidget* parent = nullptr);
  std::function<void(const QModelIndex& row)> hovered;
  std::function<void(const QModelIndex& row)> clicked_row;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  QPersistentModelIndex pressed_;
};

class WexoFontFamilyListWidget : public QFrame {
 public:
  static constexpr int kWidth = 340;
  static constexpr int kHeight = 360;

  explicit WexoFontFamilyListWidget(WexoFontFamilyList::Setup setup, QWidget* parent = nullptr);
  ~WexoFontFamilyListWidget() override;

  WexoFontFamilyList& viewModel() { return *model_; }
  QLineEdit* searchField() const { return search_; }
  QAbstractButton* clearButton() const;
  QButtonGroup* categoryButtons() const { return segments_; }
  WexoFontFamilyListView* rowsView() const { return view_; }
  // The view row of an identifier ("r:" or "a:" and the family).
  QModelIndex rowOf(const std::string& id) const;
  // What a row shows, for tests and the look: "r:Arial", "a:Arial",
  // "divider" or "empty".
  std::string rowKey(int row) const;
  int rowCount() const;

  // The list came on screen or went away (the pop-up's show and hide).
  void listShown();
  void listHidden();
  void setPreviewText(const std::string& text);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refreshRows();
  void scrollToRow(const std::optional<std::string>& id, QAbstractItemView::ScrollHint hint);

  std::unique_ptr<WexoFontFamilyList> model_;
  QLineEdit* search_;
  QToolButton* clear_;
  QButtonGroup* segments_;
  WexoFontFamilyListView* view_;
  WexoFontFamilyRows* rows_;
  bool shown_ = false;
};

}  // namespace brenlow
