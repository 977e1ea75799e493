#pragma once

// The application-wide OpenFX store window ("Get Plug-ins"): the catalogue's
// rows with their install state and commands, the bundles present in the
// plug-in folders, and the licence sheet shown before a first download. It
// only draws the store model and the catalogue store and hands every command
// to them; closing it hides it.

#include <QWidget>

#include <cstdint>
#include <string>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace brenlow {

struct WexoOFXCatalogEntry;
class WexoOFXLicenceSheet;

class WexoOFXStoreWindow : public QWidget {
 public:
  static WexoOFXStoreWindow& shared();
  // The "Get Plug-ins…" command: loads the catalogue the first time, re-reads
  // the installed state and brings the window to the front.
  void show_store();

  QPushButton* refresh_button() const { return refresh_; }
  // The rows' command buttons, by their entry id, for tests.
  QPushButton* command_button(const std::string& id) const;
  WexoOFXLicenceSheet* licence_sheet() const { return sheet_; }
  // Redraws now instead of on the next turn of the event loop.
  void rebuild();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  WexoOFXStoreWindow();
  void schedule_rebuild();
  void load_catalogue_once();
  QWidget* make_row(const WexoOFXCatalogEntry& entry);
  QWidget* make_installed_section();
  void sync_licence_sheet();

  QLabel* origin_ = nullptr;
  QLabel* spinner_ = nullptr;
  QLabel* remote_note_ = nullptr;
  QWidget* list_holder_ = nullptr;
  QVBoxLayout* list_ = nullptr;
  QPushButton* refresh_ = nullptr;
  WexoOFXLicenceSheet* sheet_ = nullptr;
  bool rebuild_pending_ = false;
};

}  // namespace brenlow
