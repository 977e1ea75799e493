#pragma once

// The Debug palette: the debug log as a list that follows its end, error
// lines marked and counted, a filter to error lines, a clear button and the
// photo debug command. The list is kept by WexoDebugPaletteVM; this widget
// only shows it. Main thread only.

#include <QWidget>

#include <memory>

class QLabel;
class QListView;
class QToolButton;

namespace brenlow {

class WexoDebugPaletteVM;
class WexoDebugLogListModel;

class WexoDebugPaletteView : public QWidget {
 public:
  explicit WexoDebugPaletteView(QWidget* parent = nullptr);
  ~WexoDebugPaletteView() override;

  WexoDebugPaletteVM& model() { return *vm_; }
  QListView* list() const { return list_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void refresh_header();

  std::unique_ptr<WexoDebugPaletteVM> vm_;
  WexoDebugLogListModel* rows_ = nullptr;
  QToolButton* errors_button_ = nullptr;
  QLabel* line_count_ = nullptr;
  QListView* list_ = nullptr;
};

}  // namespace brenlow
