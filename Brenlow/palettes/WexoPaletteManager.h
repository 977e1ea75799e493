#pragma once

// The registry of every floating palette, by name: it creates a palette's
// window on first use, shows, hides and toggles it, remembers its frame and
// visibility in the user defaults, attaches visible palettes above the
// active document window and moves them to the next one, hides them while
// Korvi is inactive or a file panel runs, and hands the keyboard back to the
// canvas. It also holds the active document, whose window models the
// palettes read. One manager is current per process (`shared()`); a test
// makes its own, which is current while it lives. Observers of the manager hear before the active document
// changes. It makes the palettes' windows and frames, which reach it back
// only as their frame host. Main thread only.

#include <QFileDialog>
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/models/geometry/WexoRect.h"
#include "Brenlow/models/observable/WexoObservableObject.h"
#include "Brenlow/models/palettes/palette_workspaces.h"
#include "Brenlow/palettes/palette_frame_host.h"
#include "Brenlow/windowing/palette_host.h"

class QKeyEvent;
class QWidget;
namespace platform {
class UserDefaults;
}
namespace skiabridge {
class WexoSkiaViewWidget;
}

namespace brenlow {

class WexoDocManager;
class WexoLayersVM;
class WexoMeasureVM;
class WexoPalettePanel;
class SVGBottomPanelVM;
class SVGInfoPanelVM;
class SVGToolVM;

class WexoPaletteManager : public QObject,
                           public WexoObservableObject,
                           public WexoPaletteHost,
                           public WexoPaletteFrameHost {
 public:
  // The newest manager alive is the current one.
  explicit WexoPaletteManager(platform::UserDefaults& defaults);
  ~WexoPaletteManager() override;

  // The current manager, made over the process's user defaults on first use.
  static WexoPaletteManager& shared();
  // The current manager, or null when none was made.
  static WexoPaletteManager* existing();

  // ---- Registry ----
  static const std::vector<std::string>& paletteNames();
  // The palette's content inside its chrome.
  QWidget* makePaletteContent(const std::string& name);
  // Whether the palette of this name has its view: a registered row that
  // names one, or a window the manager does not make; its Window row is
  // enabled only then.
  static bool hostsContent(std::string_view name);
  // The registered window of the name, made and placed on first use.
  WexoPalettePanel* ensurePanel(const std::string& name, QWidget* reference = nullptr);
  void showPalette(const std::string& name, QWidget* window = nullptr) override;
  void hidePalette(const std::string& name) override;
  void togglePalette(const std::string& name);
  bool isPaletteVisible(const std::string& name) const override;
  bool isRegisteredPanelVisible(const std::string& name) const;
  void hidePaletteAndPersist(const std::string& name);
  void returnKeyboardIfNeeded(bool wasKey);
  // Asks first (Return answers Cancel), then resets every palette.
  void confirmResetAllPalettes(QWidget* relativeTo) override;
  WexoPalettePanel* panel(const std::string& name) const;

  // Palettes whose window another part of the application builds.
  struct SelfManagedPalette {
    std::function<QWidget*()> panel;
    std::function<void()> show;
    std::function<void()> hide;
  };
  void registerSelfManaged(const std::string& name, SelfManagedPalette palette);
  // Whether another part of the application built the palette's window.
  bool isSelfManaged(const std::string& name) const { return self_managed_.count(name) != 0; }

  // The manager's own menu actions ("x_toggle_scopes_palette", …); false for
  // an action it does not know.
  bool performMenuAction(std::string_view action) override;
  static std::span<const std::string_view> menuActions();

  // What a palette must finish or drop before it hides (Color Wheels and HSL
  // Curves commit or drop their live previews); set by their models.
  void setFinishEditsHook(const std::string& name, std::function<void()> hook);
  void finishPaletteEdits(const std::string& name);

  // ---- Lookups ----
  std::shared_ptr<WexoDocManager> frontDocumentManager(const WexoDocManager* excluding) const;
  static bool isAnyFilePanelVisible();
  // The active document's window, else `fallback`, else the main window;
  // never a palette or a file panel.
  QWidget* documentWindow(QWidget* fallback = nullptr) const;

  // ---- Upkeep ----
  static bool frameIsMostlyOnScreen(const WexoRect& frame);
  // The visible frame of the screen `frame` covers most, else of the
  // fallback window's screen, else of the main screen.
  static std::optional<WexoRect> screenForFrame(const WexoRect& frame, QWidget* fallback);
  // `visible` less the chrome of the document window (`documentWindow` of
  // `reference`) where that chrome heads the screen: default places are
  // measured in it, so palettes never cover the window's menus or tabs.
  WexoRect paletteArea(const WexoRect& visible, QWidget* reference) const;
  void keepOnScreen(QWidget* window, QWidget* relativeTo);
  void applyControlPaletteWidth(WexoPalettePanel* panel, QWidget* relativeTo);
  void markUserPlaced(QWidget* window) override;
  WexoPalettePanel* findPalettePanel(const std::string& title) const;
  static std::vector<WexoPalettePanel*> allPalettePanels();
  std::vector<WexoRect> visiblePaletteFrames(const QWidget* excluding) const;
  // "WexoPalettesAttachToWindow", on unless stored as false.
  bool palettesAttachToWindow() const;
  void attach(QWidget* palette, QWidget* documentWindow);

  // ---- Document windows ----
  std::shared_ptr<WexoDocManager> activeDoc() const override { return active_doc_.lock(); }
  void setActiveDoc(const std::shared_ptr<WexoDocManager>& doc) override;
  bool resyncActiveDocument(const std::string& reason, const WexoDocManager* excluding = nullptr) override;
  void showOptionsBarIfAllowed() override;
  void handKeyboardToDocument() override;
  void attachVisiblePalettes(QWidget* fallback = nullptr);
  // Palettes placed by default before `document` came forward (the start-up
  // restore runs before any window opens) go back to their default places
  // when they cover its title row, menus or tabs; user-placed ones stay.
  void stepOffWindowChrome(QWidget* document);
  void applicationDidResignActive();
  void applicationDidBecomeActive();
  const std::vector<std::string>& hiddenForDeactivate() const { return hidden_for_deactivate_; }
  // A window became the key window: the front-document, save-panel bracket
  // and orphaned-panel rules.
  void windowDidBecomeKey(QWidget* window);
  void windowDidResignKey(QWidget* window);
  // Called with the active document's manager whenever it changes (the
  // shared Scopes, Histogram, HSL Curves and Color Wheels models follow it).
  void addActiveDocumentFollower(std::function<void(const std::shared_ptr<WexoDocManager>&)> follower);

  bool hasVisiblePopover(const QWidget* window) const;
  bool isTrackedPopoverVisible() const;
  bool isAnyPopoverShowing() const;

  // What palettes read of the active document window, or the fallbacks.
  SVGToolVM& toolVM() const;
  SVGInfoPanelVM& infoPanelVM() const;
  WexoLayersVM& layersVM() const;
  WexoMeasureVM& measureVM() const;
  // Null without an active document.
  SVGBottomPanelVM* bottomPanelVM() const;
  skiabridge::WexoSkiaViewWidget* activeCanvas() const override;
  // The Color Proof state recorded for the active document, if any.
  std::optional<bool> activeProofState() const override;

  // ---- File panels ----
  // Runs the panel as a sheet of the document window, else free-standing,
  // with the palettes hidden; `completion` gets the panel's result once.
  void runFilePanel(QFileDialog* panel, QWidget* window, std::function<void(int)> completion) override;
  void beginHidingForPanel() override;
  void endHidingForPanel(QWidget* window = nullptr) override;
  void cancelOrphanedFilePanel(QFileDialog* panel);
  QWidget* sheetWindowForFilePanel() const;
  int openHideDepth() const { return open_hide_depth_; }
  QFileDialog* currentFilePanel() const { return current_file_panel_; }

  // ---- Placement, restore and reset ----
  void placeAtDefault(WexoPalettePanel* panel, const std::string& name, QWidget* window);
  void persistFrame(WexoPalettePanel* panel, const std::string& name);
  void settleAfterShow(WexoPalettePanel* panel, const std::string& name, QWidget* reference);
  void handKeyboardBackIfIdle(WexoPalettePanel* panel);
  // Shows the palettes stored as visible (Tools when none is); nothing while
  // a file panel hides them.
  void restoreVisibility(QWidget* window);
  // Closes every palette, forgets their frames, places and visibility, and
  // shows the five default palettes at their default places.
  void resetAllPalettes(QWidget* window);
  // Back to the default place, for the self-managed palettes' own windows.
  void resetPlacement(WexoPalettePanel* panel);
  // Where an anchored palette ("Tools", "Control Palette") stands by default.
  std::optional<skiabridge::WexoPoint> anchoredOrigin(const std::string& name, WexoPalettePanel* panel,
                                                      QWidget* window) const;

  // ---- Canonical slots and overlap repair ----
  // Palettes queued before the pass runs (two main-queue turns later) are
  // placed together, in slot order.
  void enqueueCanonicalPlacement(const std::string& name, WexoPalettePanel* panel);
  void runCanonicalPass();
  bool isPendingCanonical(const WexoPalettePanel* panel) const;
  void tileAwayFromOverlap(WexoPalettePanel* panel, const std::string& name);
  // The registered window's frame while it shows or waits for activation.
  std::optional<WexoRect> shownFrame(const std::string& name) const;
  // Off-screen or heaped palettes go back to their default places.
  void screenParametersDidChange();

  // ---- Sizing ----
  void fitNewPanel(WexoPalettePanel* panel, const std::string& name, QWidget* reference, bool placed_by_default);
  // Control Palette: kept at its fixed width whatever is reported. Any other
  // registered palette: at least `width` wide, within its screen.
  void fitPanelToContent(const std::string& name, double width);
  void scheduleRefit(const std::string& name);
  void refitHeight(WexoPalettePanel* panel);

  // ---- Whole-set operations ----
  struct WexoPaletteRef {
    std::string name;
    QWidget* panel = nullptr;
    std::function<void()> show;
    std::function<void()> hide;
  };
  // Registered palettes in list order, then self-managed, then stray ones by
  // title.
  std::vector<WexoPaletteRef> allPalettes();
  // Tab: hides every visible palette and remembers them, or brings them back.
  void toggleAllPalettes();
  // Shift-Tab: the same, never touching Tools.
  void toggleAllPalettesExceptTools();
  // True when the key press was Tab or Shift-Tab for the palettes.
  bool handleTabKey(const QKeyEvent* event, QWidget* event_window);
  const std::vector<std::string>& tabSnapshot() const { return tab_snapshot_; }

  // ---- Workspaces ----
  WexoPaletteWorkspace captureWorkspace(const std::string& name);
  void applyWorkspace(const WexoPaletteWorkspace& workspace);
  std::vector<WexoPaletteWorkspace> loadWorkspaces();
  // A list that could not be stored is reported to the error window.
  bool saveWorkspaces(const std::vector<WexoPaletteWorkspace>& list);
  // Applies the first stored workspace of the name; false when none has it.
  bool applyWorkspaceNamed(const std::string& name);
  // Adds the current layout under `name` (trimmed); an existing one is
  // replaced only when `replace_existing` says so. False when nothing was
  // stored.
  bool saveWorkspaceNamed(const std::string& name, const std::function<bool(const std::string&)>& replace_existing);
  bool deleteWorkspaceNamed(const std::string& name);
  void runNewWorkspaceDialog();
  void runDeleteWorkspaceDialog();

  platform::UserDefaults& defaults() const { return defaults_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // True when the palette was placed by default.
  bool place_new_panel(WexoPalettePanel* panel, const std::string& name, QWidget* reference);
  void place_at_edge(WexoPalettePanel* panel, const std::string& name, QWidget* reference);
  void placement_tail(WexoPalettePanel* panel, const std::string& name, QWidget* reference, bool placed_by_default);
  void toggle_all(bool except_tools);
  QWidget* window_for_workspace_name(const std::string& name, bool strays) const;
  void cascade_from_other_palettes(WexoPalettePanel* panel);
  void on_show(const std::string& name);
  void end_bracket(QWidget* relative_to);
  void popover_closed(QWidget* popup);
  // A tracked popup is gone; a member function, so that showing the popup
  // again does not connect a second time.
  void forget_popover(QObject* gone);

  platform::UserDefaults& defaults_;
  std::weak_ptr<WexoDocManager> active_doc_;
  std::map<std::string, WexoPalettePanel*> panels_;
  std::map<std::string, SelfManagedPalette> self_managed_;
  std::map<std::string, std::function<void()>> finish_edits_hooks_;
  std::vector<std::function<void(const std::shared_ptr<WexoDocManager>&)>> followers_;
  std::vector<std::string> hidden_for_deactivate_;
  std::map<QWidget*, QPointer<QWidget>> open_popover_windows_;
  int open_hide_depth_ = 0;
  std::vector<std::string> open_hide_snapshot_;
  bool dialog_hide_active_ = false;
  QPointer<QFileDialog> bracketed_save_panel_;
  QPointer<QFileDialog> current_file_panel_;
  QPointer<QFileDialog> sheet_file_panel_;
  std::vector<std::uint64_t> activation_observers_;
  QMetaObject::Connection focus_connection_;
  QPointer<QWidget> key_window_;
  struct PendingPlacement {
    std::string name;
    QPointer<WexoPalettePanel> panel;
  };
  std::vector<PendingPlacement> pending_canonical_;
  bool canonical_pass_scheduled_ = false;
  std::vector<std::string> tab_snapshot_;
  std::map<std::string, double> claimed_content_width_;
  std::vector<QMetaObject::Connection> screen_connections_;
};

}  // namespace brenlow
