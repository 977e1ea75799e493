#pragma once

// Settings ▸ Plug-ins: the widgets over WexoOFXPluginsPaneModel, rebuilt
// from the shared plug-in list whenever it changes.

#include <QWidget>

#include <cstdint>
#include <memory>

class QVBoxLayout;

namespace brenlow {

class WexoOFXPluginsPaneModel;

class OFXPluginsPane : public QWidget {
 public:
  explicit OFXPluginsPane(QWidget* parent = nullptr);
  ~OFXPluginsPane() override;

  WexoOFXPluginsPaneModel& model() { return *model_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void refresh();

  std::unique_ptr<WexoOFXPluginsPaneModel> model_;
  std::uint64_t observer_ = 0;
  QWidget* body_ = nullptr;
  QVBoxLayout* column_ = nullptr;
};

}  // namespace brenlow
