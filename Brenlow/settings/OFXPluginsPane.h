#pragma once

// Settings ▸ Plug-ins: the widgets over WexoOFXPluginsPaneModel. The
// sections are built once; a change of the shared plug-in list updates the
// parts that show it (status, lists, folders, the makers' marks).

#include <QWidget>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace brenlow {

class OFXBundleListView;
class WexoOFXPluginsPaneModel;
struct WexoOFXPluginCatalogEntry;

class OFXPluginsPane : public QWidget {
 public:
  explicit OFXPluginsPane(QWidget* parent = nullptr);
  ~OFXPluginsPane() override;

  WexoOFXPluginsPaneModel& model() { return *model_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void refresh();
  void refresh_installed();
  void refresh_failed();
  void refresh_folders();
  QWidget* build_makers();

  std::unique_ptr<WexoOFXPluginsPaneModel> model_;
  std::uint64_t observer_ = 0;

  QProgressBar* scanning_ = nullptr;
  QPushButton* scan_ = nullptr;
  QLabel* status_ = nullptr;
  QVBoxLayout* installed_ = nullptr;
  // Made when first needed, then shown or hidden as the list goes.
  QWidget* looking_ = nullptr;
  QWidget* empty_ = nullptr;
  QLabel* empty_title_ = nullptr;
  OFXBundleListView* usable_ = nullptr;
  QGroupBox* failed_section_ = nullptr;
  OFXBundleListView* failed_ = nullptr;
  QVBoxLayout* folder_rows_ = nullptr;
  std::vector<bool> folders_present_;
  // The makers' names, once their list is built, to mark the installed ones.
  std::vector<std::pair<QLabel*, const WexoOFXPluginCatalogEntry*>> makers_;
};

}  // namespace brenlow
