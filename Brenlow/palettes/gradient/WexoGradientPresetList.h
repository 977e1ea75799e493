#pragma once

// The Gradient palette's preset list: presets as chips under their groups
// (collapsible headers), selection with Shift and Control, a click applies,
// and a zero-size key sink that owns Delete, Select All and Escape while it
// has the keyboard. Group commands sit on the headers' context menu. The
// store is the shared one; the view keeps only its selection. Main thread.

#include <QWidget>

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "Brenlow/models/gradients/WexoGradientPresetStore.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QTimer;

namespace brenlow {

// The preset's gradient drawn in `size` (rounded, outlined when selected).
QPixmap wexoGradientPresetChip(const WexoGradientPreset& preset, QSize size, bool selected);

class WexoGradientPresetList : public QWidget {
 public:
  WexoGradientPresetList(WexoGradientPresetStore& store, QWidget* parent = nullptr);
  ~WexoGradientPresetList() override;

  std::function<void(const WexoGradientPreset&)> onApply;

  const std::set<std::string>& selection() const { return selection_; }
  std::vector<WexoGradientPreset> selectedPresets() const;
  void moveSelection(std::optional<std::string> group);
  void expand(const std::string& group) { collapsed_.erase(group); rebuild(); }
  void newGroup(const std::set<std::string>& moving);
  // Says `text` for 6 seconds unless a newer message replaces it.
  void showStatus(const std::string& text);
  void deleteSelection();

 private:
  void rebuild();
  void itemClicked(QListWidgetItem* item);
  void groupMenu(const QPoint& at);

  WexoGradientPresetStore& store_;
  std::uint64_t observer_ = 0;
  QListWidget* list_ = nullptr;
  QWidget* keySink_ = nullptr;
  QLabel* status_ = nullptr;
  QTimer* statusTimer_ = nullptr;
  std::set<std::string> selection_;
  std::optional<std::string> anchor_;
  std::set<std::string> collapsed_;
  bool rebuildPending_ = false;
};

}  // namespace brenlow
