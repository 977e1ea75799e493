// The Swatches palette's menus, context menus and button bar: the rows the
// palette model works out, turned into actions, and the commands they run.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "Brenlow/models/swatch-library/WexoDefaultSwatchesStore.h"
#include "Brenlow/models/swatch-library/WexoSpotLibraryStore.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "Brenlow/models/window-controller/WexoSwatchesPaletteModel.h"
#include "Brenlow/models/window-controller/WexoSwatchesVM.h"
#include "Brenlow/models/window-controller/swatches_palette_menus.h"
#include "Brenlow/palettes/WexoPaletteChromeView.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/palettes/WexoSwatchesPaletteView.h"
#include "Brenlow/palettes/brush/brush_prompt.h"
#include "Brenlow/palettes/swatches/swatch_modal_presenters.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

// Rows are tested in a fixed order: separator, then submenu, then plain action. A row with a
// submenu therefore uses only its title, and its command, enabled, checked and why values are not
// read. The whole tree shares the one run callback, passed down through the recursion.
void addSwatchRows(QMenu& menu, const std::vector<WexoSwatchMenuRow>& rows,
                   const std::function<void(const std::string&)>& run) {
  for (const WexoSwatchMenuRow& r : rows) {
    if (r.separator()) {
      menu.addSeparator();
      continue;
    }
    if (!r.submenu.empty()) {
      QMenu* sub = menu.addMenu(QString::fromStdString(r.title));
      // Qt hides action tooltips in menus by default and a submenu does not take the setting from
      // its parent, so without this the why texts of nested rows would not show.
      sub->setToolTipsVisible(true);
      addSwatchRows(*sub, r.submenu, run);
      continue;
    }
    QAction* action = menu.addAction(QString::fromStdString(r.title));
    action->setEnabled(r.enabled);
    if (r.checked) {
      action->setCheckable(true);
      action->setChecked(true);
    }
    if (!r.why.empty()) action->setToolTip(QString::fromStdString(r.why));
    // The command is copied because the action outlives the rows: callers pass temporary vectors
    // that are gone by the time the user picks something.
    const std::string command = r.command;
    QObject::connect(action, &QAction::triggered, &menu, [run, command] { run(command); });
  }
}

// Splits at the first colon only, so a group name may hold colons itself: "rename-group:Sky:
// light" gives "Sky: light". A command without a colon gives an empty string.
std::string afterColon(const std::string& command) {
  const std::size_t colon = command.find(':');
  return colon == std::string::npos ? std::string() : command.substr(colon + 1);
}

}  // namespace

// Ties the menu to one swatch id, so its commands act on that swatch rather than on the selected
// one. An empty id, as the group menu passes, makes runCommand fall back to the selection.
QMenu* WexoSwatchesPaletteView::menuOf(const std::vector<WexoSwatchMenuRow>& rows, const std::string& swatch,
                                       QWidget* parent) {
  auto* menu = new QMenu(parent);
  menu->setToolTipsVisible(true);
  // Built for one showing: it goes once closed, after its action ran.
  QObject::connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
  std::weak_ptr<bool> alive = alive_;
  addSwatchRows(*menu, rows, [this, alive, swatch](const std::string& command) {
    if (alive.lock()) runCommand(command, swatch);
  });
  return menu;
}

// Runs at every show of the palette. Once options_menu_ is set it returns at once, so the rows are
// not attached a second time.
void WexoSwatchesPaletteView::attachOptionsMenu() {
  if (options_menu_) return;
  attachOptionsRows(this, options_menu_, option_rows_, [this](QMenu& rows) {
    addOptionsMenuRows(rows);
    return true;
  });
}

// Adds to a menu the caller owns. No swatch id is passed on, so these commands work on the
// palette's selected swatch. The view mode and the saved-set flag are read at each call, which
// keeps the check marks and enabled states current.
void WexoSwatchesPaletteView::addOptionsMenuRows(QMenu& menu) {
  if (!palette_) return;
  menu.setToolTipsVisible(true);
  std::weak_ptr<bool> alive = alive_;
  addSwatchRows(menu, swatchesPaletteMenu(*palette_, {viewMode(), palette_->vm().defaultStore().hasSavedSet()}), [this, alive](const std::string& command) {
    if (alive.lock()) runCommand(command);
  });
}

void WexoSwatchesPaletteView::promptNewGroup(bool fromSelection) {
  // The ids are taken now and carried into the posted block, so the group receives the swatches
  // highlighted when the command was chosen, even if the selection changes before the prompt is
  // answered.
  const std::set<std::string> ids = palette_->highlightedSwatchIds();
  if (fromSelection && ids.empty()) {
    QApplication::beep();
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  // The prompt is modal and runs its own event loop. Posting it lets the calling command finish
  // first, and the token is tested because the view may go while the block waits.
  platform::main_queue_post([this, alive, fromSelection, ids] {
    if (!alive.lock() || !palette_) return;
    WexoSwatchesVM& vm = palette_->vm();
    const std::optional<std::string> name = promptForText(
        "New Color Group",
        fromSelection ? "Name the color group. The highlighted swatches are moved into it."
                      : "Name the color group. It starts empty \u2014 drag swatches onto its header, or use Move to "
                        "Group.",
        vm.nextGroupName(), "Group name");
    if (!name || !palette_) return;
    if (fromSelection) {
      vm.moveSwatches(ids, *name);
      // Drops any collapsed state stored under this name, so the group shows open with the moved
      // swatches in sight.
      palette_->collapsedGroups.erase(*name);
      showStatus("Color group \u201c" + *name + "\u201d created with " +
                 (ids.size() == 1 ? std::string("1 swatch") : std::to_string(ids.size()) + " swatches"));
    } else {
      const std::vector<std::string> groups = vm.allGroups();
      // Has to be asked before createGroup, since afterwards the name would be listed in either
      // case. With "Blues" already present the status reads "already exists", otherwise "created".
      const bool existed = std::find(groups.begin(), groups.end(), *name) != groups.end();
      const std::optional<std::string> made = vm.createGroup(*name);
      if (!made) return;
      palette_->collapsedGroups.erase(*made);
      showStatus("Color group \u201c" + *made + (existed ? "\u201d already exists" : "\u201d created"));
    }
    rebuild();
  });
}

void WexoSwatchesPaletteView::newSwatchFromPalette() {
  if (!palette_) return;
  // The seed is the paint as the command was chosen.
  const bool stroke = info_ && info_->active_paint() == SVGPanelEnumColorType::stroke;
  // Looks at the same side that paintHex() reads, fill or stroke, so the hex value and this flag
  // describe one paint. Without an info model it is false.
  const bool described = info_ && (stroke ? info_->strokePaint().has_value() : info_->fillPaint().has_value());
  const WexoNewSwatchSeed seed = palette_->newSwatchSeed(paintHex(), described);
  std::weak_ptr<bool> alive = alive_;
  platform::main_queue_post([this, alive, seed] {
    if (!alive.lock() || !palette_) return;
    WexoSpotLibraryStore spots;
    const std::optional<WexoNewSwatchResult> result =
        presentNewSwatchDialog(palette_->vm(), spots, manager_.defaults(), seed);
    // The dialog's event loop may have run for a long time, so the token is tested again before
    // any member is touched. An empty result changes nothing.
    if (!result || !alive.lock() || !palette_) return;
    palette_->applyNewSwatchResult(*result);
    rebuild();
  });
}

// Takes an id rather than a swatch and looks it up when the posted block runs, so a swatch deleted
// in the meantime simply opens nothing.
void WexoSwatchesPaletteView::openSwatchOptions(const std::string& id) {
  std::weak_ptr<bool> alive = alive_;
  platform::main_queue_post([this, alive, id] {
    if (!alive.lock() || !palette_) return;
    for (const WexoSwatch& s : palette_->vm().swatches()) {
      if (s.id != id) continue;
      if (s.isNone() || s.isGradient()) return;
      // The dialog edits the same swatches model this loop is walking. The copy keeps the subject
      // valid through those edits, and the return below leaves the loop without advancing it
      // again.
      const WexoSwatch subject = s;
      presentSwatchOptions(subject, palette_->vm());
      if (alive.lock()) rebuild();
      return;
    }
  });
}

// The one entry point for command strings from the menus, the button bar and the list's group
// headers. Simple commands act here and are painted by the rebuild at the end. Those that need a
// dialog post a block, which checks that the view still exists and rebuilds by itself if it
// changed what the list shows. An unknown command only rebuilds.
void WexoSwatchesPaletteView::runCommand(const std::string& command, const std::string& swatch) {
  if (!palette_) return;
  WexoSwatchesPaletteModel& p = *palette_;
  WexoSwatchesVM& vm = p.vm();
  std::optional<WexoSwatch> subject;
  // An id given by the caller wins over the selected one. If neither names a swatch in the model,
  // subject stays empty and the commands that need one do nothing.
  const std::string id = swatch.empty() ? p.selectedID.value_or("") : swatch;
  for (const WexoSwatch& s : vm.swatches()) {
    if (s.id == id) subject = s;
  }
  if (command == "new-swatch") {
    newSwatchFromPalette();
  } else if (command == "options") {
    if (subject) openSwatchOptions(subject->id);
  } else if (command == "add-unused") {
    vm.addUnusedColors();
  } else if (command == "duplicate") {
    if (subject) p.duplicateSwatch(*subject);
  } else if (command == "new-tint") {
    if (subject) {
      // The new tint swatch goes straight to its options dialog. When none could be made, no
      // dialog opens.
      if (std::optional<WexoSwatch> made = p.newTintSwatch(*subject)) openSwatchOptions(made->id);
    }
  } else if (command == "delete") {
    // Works on the palette's selection, not on subject.
    p.deleteSelectedSwatches();
  } else if (command == "new-group") {
    promptNewGroup(false);
  } else if (command == "group-from-selection") {
    promptNewGroup(true);
  } else if (command == "select-unused") {
    // The old message is cleared first so that it can't be taken for the answer. The answer itself
    // is picked up by paintChanged(), which applies it and shows its text.
    showStatus("");
    vm.requestUnused();
  } else if (command == "sort-kind") {
    vm.sortByKind();
  } else if (command == "sort-name") {
    vm.sortByName();
  } else if (command == "sort-hue") {
    vm.sortByHue();
  } else if (command.starts_with("view-")) {
    const char* modes[3] = {"name", "small", "large"};
    // The last character is the mode: "view-1" gives 1 and stores "small". Clamping keeps the
    // array index valid for other endings: "view-7" gives 2, and a bare "view-" gives '-' minus
    // '0', which is -3 and becomes 0. viewMode() reads the same three words back.
    const int mode = std::clamp(command.back() - '0', 0, 2);
    manager_.defaults().set("WexoSwatchesViewMode", std::string(modes[mode]));
  } else if (command == "import") {
    auto* panel = new QFileDialog(this);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setNameFilter("Swatch libraries (*.ase *.aco *.ASE *.ACO)");
    panel->setWindowTitle("Choose a swatch library (.ASE or .ACO) to add to this document's swatches");
    std::weak_ptr<bool> alive = alive_;
    manager_.runFilePanel(panel, nullptr, [this, alive, panel](int response) {
      if (!alive.lock() || !palette_ || response != QDialog::Accepted || panel->selectedFiles().isEmpty()) return;
      // The path is copied out here so that the posted import no longer needs the panel.
      const std::filesystem::path file = panel->selectedFiles().front().toStdString();
      platform::main_queue_post([this, alive, file] {
        if (!alive.lock() || !palette_) return;
        showStatus(palette_->importSwatchFile(file));
        rebuild();
      });
    });
  } else if (command == "save-defaults") {
    std::string why;
    if (vm.saveAsDefaultSwatches(&why)) {
      showStatus("Saved as the default swatches for new documents");
    } else {
      std::weak_ptr<bool> alive = alive_;
      // The reason text is captured by value, since the local string is gone when the alert opens.
      platform::main_queue_post([this, alive, why] {
        if (!alive.lock()) return;
        QMessageBox alert(QMessageBox::Critical, "Could not save the default swatches",
                          "Could not save the default swatches", QMessageBox::Ok, this);
        alert.setInformativeText(QString::fromStdString(why));
        alert.exec();
      });
    }
  } else if (command == "reset") {
    // A document whose swatches are still loading, or that has none, is left alone without a
    // question.
    if (!vm.load_completed() || vm.swatches().empty()) return;
    const bool saved = vm.defaultStore().hasSavedSet();
    std::weak_ptr<bool> alive = alive_;
    platform::main_queue_post([this, alive, saved] {
      if (!alive.lock() || !palette_) return;
      QMessageBox alert(QMessageBox::Warning, "Reset Swatches", "Reset the swatches of this document?",
                        QMessageBox::NoButton, this);
      alert.setInformativeText(
          QString::fromStdString(std::string(saved ? "The current swatches are replaced with the set you saved with "
                                                     "Save as Default Swatches. "
                                                   : "The current swatches are replaced with the built-in default "
                                                     "set. ") +
                                 "Colors the artwork still uses stay in place and are listed again as swatches; the "
                                 "other swatches are removed from this document."));
      QAbstractButton* reset = alert.addButton("Reset", QMessageBox::DestructiveRole);
      alert.addButton("Cancel", QMessageBox::RejectRole);
      alert.exec();
      // Custom buttons have no standard result code, so the clicked button is compared by pointer.
      // Escape counts as Cancel, the only button with the reject role, and so ends here too.
      if (alert.clickedButton() != reset || !palette_) return;
      palette_->vm().resetSwatches();
      // The old ids may name swatches that the reset removed, so the whole selection is dropped
      // along with its pinned state.
      palette_->selectedID.reset();
      palette_->selectedIDs.clear();
      palette_->multi_pinned = false;
      rebuild();
    });
  } else if (command == "restore-factory") {
    // Without a saved set the built-in swatches are already the default, so there is nothing to
    // restore.
    if (!vm.defaultStore().hasSavedSet()) return;
    std::weak_ptr<bool> alive = alive_;
    platform::main_queue_post([this, alive] {
      if (!alive.lock() || !palette_) return;
      QMessageBox alert(QMessageBox::Warning, "Restore Factory Default Swatches",
                        "Restore the built-in default swatches?", QMessageBox::NoButton, this);
      alert.setInformativeText(
          "New documents will start again with Korvi's built-in swatch set, and Reset Swatches\u2026 will restore that "
          "set. The default swatches you saved are discarded; the swatches of the open documents are not changed.");
      QAbstractButton* restore = alert.addButton("Restore", QMessageBox::DestructiveRole);
      alert.addButton("Cancel", QMessageBox::RejectRole);
      alert.exec();
      if (alert.clickedButton() != restore || !palette_) return;
      WexoDefaultSwatchesStore::StoreError error{};
      std::string why;
      if (palette_->vm().defaultStore().restoreFactoryDefaults(&error, &why)) {
        showStatus("New documents start with the built-in swatches again");
      } else {
        QMessageBox failed(QMessageBox::Critical, "Could not restore the built-in default swatches",
                           "Could not restore the built-in default swatches", QMessageBox::Ok, this);
        // The detailed reason is preferred. The general sentence for the error code stands in when
        // the store gave none.
        failed.setInformativeText(QString::fromStdString(why.empty() ? WexoDefaultSwatchesStore::sentence(error) : why));
        failed.exec();
      }
    });
  } else if (command == "show-find") {
    setShowFind(!p.showFind);
  } else if (command == "no-group") {
    // A null group means ungrouped. The into-group branch below makes the same call with a name.
    if (subject) p.moveHighlightedToGroup(subject->id, std::nullopt);
  } else if (command.starts_with("into-group:")) {
    if (subject) p.moveHighlightedToGroup(subject->id, afterColon(command));
  } else if (command.starts_with("rename-group:")) {
    const std::string old = afterColon(command);
    std::weak_ptr<bool> alive = alive_;
    platform::main_queue_post([this, alive, old] {
      if (!alive.lock() || !palette_) return;
      const std::optional<std::string> name = promptForText("Rename Group", "New name for the color group.", old,
                                                            "Group name");
      if (!name || *name == old || !palette_) return;
      palette_->vm().renameGroup(old, *name);
      // Collapsed state is keyed by group name, so it has to move along with a rename. erase()
      // returns 1 only if the old name was collapsed, and an open group stays open.
      if (palette_->collapsedGroups.erase(old) > 0) palette_->collapsedGroups.insert(*name);
      rebuild();
    });
  } else if (command.starts_with("ungroup:")) {
    const std::string name = afterColon(command);
    vm.ungroup(name);
    // Without this a later group of the same name would start out collapsed.
    p.collapsedGroups.erase(name);
  } else if (command.starts_with("delete-group:")) {
    const std::string name = afterColon(command);
    // Read before anything is deleted: the count goes into the question, and the ids are needed
    // afterwards to clean the selection, when the model can no longer list the group.
    const std::set<std::string> members = vm.swatchIDs(name);
    // An empty group costs no colors, so it goes without asking.
    if (members.empty()) {
      vm.deleteGroupAndSwatches(name);
      p.collapsedGroups.erase(name);
    } else {
      std::weak_ptr<bool> alive = alive_;
      platform::main_queue_post([this, alive, name, members] {
        if (!alive.lock() || !palette_) return;
        QMessageBox alert(QMessageBox::Warning, "Delete Group",
                          QString::fromStdString("Delete the group \u201c" + name +
                                                 (members.size() == 1 ? std::string("\u201d and its swatch?")
                                                                      : "\u201d and its " + std::to_string(members.size()) +
                                                                            " swatches?")),
                          QMessageBox::NoButton, this);
        alert.setInformativeText(
            "Delete Group and Swatches removes those colors from this document's library. Keep Swatches deletes the "
            "group only and leaves the colors in the palette, ungrouped.");
        QAbstractButton* both = alert.addButton("Delete Group and Swatches", QMessageBox::DestructiveRole);
        QAbstractButton* keep = alert.addButton("Keep Swatches", QMessageBox::AcceptRole);
        alert.addButton("Cancel", QMessageBox::RejectRole);
        alert.exec();
        if (!palette_) return;
        if (alert.clickedButton() == both) {
          palette_->vm().deleteGroupAndSwatches(name);
          // Only ids from the deleted group leave the selection. A selected swatch elsewhere keeps
          // its place.
          if (palette_->selectedID && members.contains(*palette_->selectedID)) palette_->selectedID.reset();
          for (const std::string& gone : members) palette_->selectedIDs.erase(gone);
          palette_->multi_pinned = false;
          palette_->collapsedGroups.erase(name);
        } else if (alert.clickedButton() == keep) {
          palette_->vm().ungroup(name);
          palette_->collapsedGroups.erase(name);
        }
        rebuild();
      });
    }
  }
  // Shows the result of the commands that acted at once. For posted ones it runs before their
  // dialog, which is why those blocks call rebuild() again.
  rebuild();
}

}  // namespace brenlow
