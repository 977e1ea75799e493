#pragma once

// Settings ▸ Interface: the appearance (applied at once), the palettes'
// text size (disabled, with the reason, until the palettes follow it) and
// the Language section.

#include <QWidget>

#include <memory>

class QButtonGroup;

namespace brenlow {

class WexoInterfacePaneModel;

class InterfacePane : public QWidget {
 public:
  explicit InterfacePane(QWidget* parent = nullptr);
  ~InterfacePane() override;

  WexoInterfacePaneModel& model() { return *model_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void refresh();

  std::unique_ptr<WexoInterfacePaneModel> model_;
  QButtonGroup* appearances_ = nullptr;
  QButtonGroup* sizes_ = nullptr;
};

}  // namespace brenlow
