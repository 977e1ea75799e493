#pragma once

// The OpenFX plug-in dialog on screen: the plug-in picker (or the loading
// row of a dialog locked to one plug-in), the parameter panel of
// collapsible sections with their rows, the plug-in's messages, the Mix row
// and the footer (Preview, Reset, Scan Again, Cancel, Apply). Every rule
// lives in WexoOFXPluginDialog; this widget rebuilds the panel when its rows
// change and refreshes the controls when only values do. Main thread only.

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "Brenlow/models/dialogs/WexoOFXPluginDialog.h"
#include "platform/notification_center.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QSlider;
class QVBoxLayout;

namespace brenlow {

class WexoAdjustDialogFooterWidget;

class WexoOFXPluginDialogWidget : public QWidget {
 public:
  explicit WexoOFXPluginDialogWidget(std::shared_ptr<WexoOFXPluginDialog> model, QWidget* parent = nullptr);
  ~WexoOFXPluginDialogWidget() override;

  WexoOFXPluginDialog& model() { return *model_; }
  QPushButton* applyButton() const;
  QPushButton* resetButton() const { return reset_; }
  QWidget* panel() const { return panel_; }
  QSize sizeHint() const override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void rebuild();
  // Raises the window's least size to what the content needs.
  void keepWindowAroundContent();
  void queueRebuild();
  void refresh();
  QWidget* buildPluginArea();
  QWidget* buildParameterArea();
  QWidget* buildSection(const WexoOFXPluginDialog::ParamSection& section);
  QWidget* buildItem(const WexoOFXPluginDialog::PanelItem& item);
  QWidget* buildNumeric(const WexoOFXPluginDialog::Param& param, const std::optional<WexoOFXPluginDialog::Param>& toggle);
  QWidget* buildPopups(const std::vector<WexoOFXPluginDialog::Param>& params);
  QWidget* buildColour(const WexoOFXPluginDialog::Param& param);
  QWidget* revertButton(const QString& tip, std::function<bool()> enabled, std::function<void()> action);

  std::shared_ptr<WexoOFXPluginDialog> model_;
  QVBoxLayout* dynamic_ = nullptr;
  QWidget* content_ = nullptr;
  QWidget* panel_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QLabel* spinner_ = nullptr;
  QSlider* mix_ = nullptr;
  QLabel* mixValue_ = nullptr;
  QPushButton* mixReset_ = nullptr;
  QPushButton* reset_ = nullptr;
  QPushButton* scanAgain_ = nullptr;
  WexoAdjustDialogFooterWidget* footer_ = nullptr;
  std::vector<std::function<void()>> refreshers_;
  bool rebuildQueued_ = false;
  platform::ObserverToken messagesObserver_;
  bool shown_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
