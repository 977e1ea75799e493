// The palette manager's layout of the whole set: default places in the
// canonical slots, overlap repair and display changes, first sizes, the
// start-up restore, Tab and Shift-Tab, Reset All Palettes and workspaces.

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>
#include <QPlainTextEdit>

#include <algorithm>
#include <cmath>

#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/dialogs/WexoErrorWindow.h"
#include "Brenlow/models/palettes/WexoTextEditState.h"
#include "Brenlow/models/palette-catalogue/palette_catalogue.h"
#include "Brenlow/models/palettes/palette_workspaces.h"
#include "Brenlow/models/placement/canonical_slots.h"
#include "Brenlow/models/placement/palette_sizing.h"
#include "Brenlow/models/placement/window_placement.h"
#include "Brenlow/palettes/WexoPaletteChromeView.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/palettes/WexoPalettePanel.h"
#include "Brenlow/windowing/WexoAppActivation.h"
#include "Brenlow/windowing/WexoAppFrontmostGate.h"
#include "Brenlow/windowing/WexoChildWindows.h"
#include "Brenlow/windowing/screen_geometry.h"
#include "Brenlow/windowing/text_focus.h"
#include "Brenlow/windowing/window_order.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

// Places, sizes, shows and hides the palettes as one set, keeping frames, visibility and
// user-placed marks in the stored defaults. A new palette is first fitted to its content and then
// placed; palettes without an anchored place join a queue that a later pass settles in slot order,
// around those already shown. Tab, reset and workspaces work over the whole set, which includes
// self-managed palettes and stray panels. They share tab_snapshot_, the names hidden by Tab, and
// the user-placed mark, which keeps the automatic placing away from a palette.
bool shows_or_waits(const QWidget* window) {
  return window && (window->isVisible() || WexoAppFrontmostGate::isDeferred(window));
}

// The palette's content's own fitting size, without the window's limits.
WexoSize fitting_size_of(WexoPalettePanel* panel) {
  QWidget* content = panel->content();
  QWidget* measured = content ? content : panel;
  // Runs a pending layout first, so the hint reflects the content as it is now.
  if (QLayout* layout = measured->layout()) layout->activate();
  const QSize hint = measured->sizeHint();
  return {static_cast<double>(hint.width()), static_cast<double>(hint.height())};
}

// The width the palette's own view is fixed at, 0 when it can take any.
double fixed_content_width(WexoPalettePanel* panel) {
  const auto* chrome = dynamic_cast<const WexoPaletteChromeView*>(panel->content());
  const QWidget* view = chrome ? chrome->content() : nullptr;
  // A view counts as fixed when its minimum and maximum are equal and above 0: 200 and 200 give
  // 200, while 120 and 400 give 0.
  if (!view || view->minimumWidth() <= 0 || view->minimumWidth() != view->maximumWidth()) return 0;
  return view->minimumWidth();
}

// Keeps the top edge: Qt's geometry has its origin at the top-left already.
void resize_keeping_top(QWidget* window, WexoSize size) {
  window->resize(static_cast<int>(std::lround(size.width)), static_cast<int>(std::lround(size.height)));
}

// Takes a window down without touching its stored visibility. A palette may be waiting at the
// frontmost gate rather than showing, so cancel is called as well as hide.
void order_out_plainly(QWidget* window) {
  WexoChildWindows::shared().remove_child(window);
  end_editing(window);
  WexoAppFrontmostGate::cancel(window);
  window->hide();
}

void activate_application() {
  if (!WexoAppActivation::shared().is_active()) WexoAppActivation::activate(wexo_main_window());
}

// Tells handleTabKey where Tab belongs to the typing. A combo box counts when its text can be
// edited.
bool is_text_input(const QWidget* widget) {
  return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
         qobject_cast<const QPlainTextEdit*>(widget) ||
         (qobject_cast<const QComboBox*>(widget) && static_cast<const QComboBox*>(widget)->isEditable());
}

// Default visibility of a palette with nothing stored: only Tools shows.
bool shown_by_default(std::string_view name) { return name == "Tools"; }

}  // namespace

// ---- Default places ----

std::optional<skiabridge::WexoPoint> WexoPaletteManager::anchoredOrigin(const std::string& name, WexoPalettePanel* p,
                                                                        QWidget* window) const {
  if (!p || !wexo_palette_is_anchored(name)) return std::nullopt;
  // The screen is sought in order: that of the given window, that of the main window, then the
  // main screen.
  std::optional<WexoScreen> screen;
  if (window) screen = wexo_screen_of(window->screen());
  if (!screen) {
    if (QWidget* main = wexo_main_window()) screen = wexo_screen_of(main->screen());
  }
  if (!screen) screen = wexo_main_screen();
  if (!screen) return std::nullopt;
  const WexoRect frame = window_frame(p);
  const WexoRect v = paletteArea(screen->visible, window);
  // The y axis runs upwards here, so the top edge is maxY and the origin is the bottom-left
  // corner. With an area top of 900 and a height of 400, y is 900 - 16 - 400 = 484.
  if (name == "Tools") return skiabridge::WexoPoint{v.minX() + 16, v.maxY() - 16 - frame.height};
  QWidget* document = window ? window : wexo_main_window();
  // A document window narrower than 932 does not carry the palette; it is then centred at the
  // bottom of the screen area instead.
  if (document && window_frame(document).width >= 932) {
    // The middle of the bottom edge of the window's content.
    WexoRect content = window_frame(document);
    if (auto* main = qobject_cast<QMainWindow*>(document); main && main->centralWidget()) {
      QWidget* central = main->centralWidget();
      content = design_rect_from_qt(QRect(central->mapToGlobal(QPoint(0, 0)), central->size()));
    }
    // Centred on the content: a middle of 600 and a palette width of 500 give x 350. The larger of
    // the two heights keeps it 16 above the area's bottom even when the window hangs below it.
    return skiabridge::WexoPoint{content.midX() - frame.width / 2, std::max(content.minY() + 16, v.minY() + 16)};
  }
  return skiabridge::WexoPoint{v.midX() - frame.width / 2, v.minY() + 16};
}

void WexoPaletteManager::resetPlacement(WexoPalettePanel* p) {
  if (!p) return;
  const std::string name = p->title();
  // This has to go before the queueing, as the canonical pass skips a palette whose user-placed
  // mark is set.
  defaults_.remove(palette_user_placed_key(name));
  placeAtDefault(p, name, wexo_main_window());
  if (wexo_palette_is_anchored(name)) enqueueCanonicalPlacement(name, p);
}

void WexoPaletteManager::placement_tail(WexoPalettePanel* p, const std::string& name, QWidget* reference,
                                        bool placed_by_default) {
  // A palette that got its frame some other way is just kept on screen. A default place is either
  // worked out now, for an anchored palette, or left to the queue, because it depends on the other
  // palettes.
  if (placed_by_default) {
    if (!wexo_palette_is_anchored(name)) {
      enqueueCanonicalPlacement(name, p);
    } else if (std::optional<skiabridge::WexoPoint> origin = anchoredOrigin(name, p, reference)) {
      set_window_origin(p, *origin);
    }
  }
  keepOnScreen(p, reference);
}

// ---- Canonical slots and overlap repair ----

void WexoPaletteManager::enqueueCanonicalPlacement(const std::string& name, WexoPalettePanel* p) {
  if (!p) return;
  // Keeps one entry for each panel, with the latest name, and drops entries whose panel has been
  // deleted.
  std::erase_if(pending_canonical_, [p](const PendingPlacement& entry) { return entry.panel == p || !entry.panel; });
  pending_canonical_.push_back({name, p});
  if (canonical_pass_scheduled_) return;
  canonical_pass_scheduled_ = true;
  // Two posts put the pass two steps later on the main queue, so palettes opened meanwhile join
  // the same pass and are sorted together. Each step checks that this manager is still the
  // existing one before it touches a member.
  platform::main_queue_post([this] {
    if (existing() != this) return;
    platform::main_queue_post([this] {
      if (existing() == this) runCanonicalPass();
    });
  });
}

bool WexoPaletteManager::isPendingCanonical(const WexoPalettePanel* p) const {
  return std::any_of(pending_canonical_.begin(), pending_canonical_.end(),
                     [p](const PendingPlacement& entry) { return entry.panel == p; });
}

// A palette held back by the frontmost gate has a frame here too, so others are placed around it
// before it appears.
std::optional<WexoRect> WexoPaletteManager::shownFrame(const std::string& name) const {
  WexoPalettePanel* p = panel(name);
  if (!shows_or_waits(p)) return std::nullopt;
  return window_frame(p);
}

void WexoPaletteManager::runCanonicalPass() {
  // The flag is cleared and the queue emptied before any placing, so a palette queued during the
  // pass schedules a new pass instead of changing the list being walked.
  canonical_pass_scheduled_ = false;
  std::vector<PendingPlacement> taken;
  taken.swap(pending_canonical_);
  std::erase_if(taken, [](const PendingPlacement& entry) { return !entry.panel; });
  if (taken.empty()) return;
  // Slot order makes the result independent of the order in which the palettes were opened;
  // entries with equal slots stay in queue order.
  std::stable_sort(taken.begin(), taken.end(), [](const PendingPlacement& a, const PendingPlacement& b) {
    return wexo_palette_slot(a.name) < wexo_palette_slot(b.name);
  });
  // Queued palettes are left out, since their present places are provisional. Each one is added
  // once it is settled, so the next one in slot order sees it as occupied.
  std::vector<WexoRect> occupied;
  for (WexoPalettePanel* other : allPalettePanels()) {
    const bool queued = std::any_of(taken.begin(), taken.end(), [other](const auto& e) { return e.panel == other; });
    if (!queued && shows_or_waits(other)) occupied.push_back(window_frame(other));
  }
  const std::optional<WexoRect> tools = shownFrame("Tools");
  const std::optional<WexoRect> control = shownFrame("Control Palette");
  platform::UserDefaults::WriteHold hold(defaults_);
  for (const PendingPlacement& entry : taken) {
    WexoPalettePanel* p = entry.panel;
    // The user may have moved the palette after it was queued; the mark then wins over the slot.
    if (!p || defaults_.get_bool(palette_user_placed_key(entry.name), false)) continue;
    const WexoRect frame = window_frame(p);
    const std::optional<WexoRect> visible = screenForFrame(frame, nullptr);
    if (!visible) continue;
    const WexoPaletteSlot slot = wexo_palette_slot(entry.name);
    std::optional<skiabridge::WexoPoint> origin;
    // The anchored group has no canonical slot, so its palettes fall through to the overlap repair
    // below.
    if (slot.group != WexoPaletteSlotGroup::anchored) {
      origin = canonical_origin(slot, tools, control, occupied, frame.size(), paletteArea(*visible, nullptr));
    }
    if (origin) {
      set_window_origin(p, *origin);
      // The frame is read back from the window, so what is stored is where it really ended up.
      defaults_.set(palette_frame_key(entry.name), rect_string(window_frame(p)));
    } else if (p->isVisible()) {
      tileAwayFromOverlap(p, entry.name);
    }
    occupied.push_back(window_frame(p));
  }
}

void WexoPaletteManager::tileAwayFromOverlap(WexoPalettePanel* p, const std::string& name) {
  if (!p || !p->isVisible() || defaults_.get_bool(palette_user_placed_key(name), false)) return;
  const WexoRect frame = window_frame(p);
  const std::optional<WexoRect> screen = screenForFrame(frame, nullptr);
  if (!screen) return;
  const std::vector<WexoRect> others = visiblePaletteFrames(p);
  // A small overlap is accepted. Work starts when the largest share reaches kTileOverlapLimit.
  if (others.empty() || max_overlap_ratio(frame, others) < kTileOverlapLimit) return;
  const WexoRect area = paletteArea(*screen, nullptr);
  const WexoPaletteSlot slot = wexo_palette_slot(name);
  std::optional<skiabridge::WexoPoint> origin;
  if (slot.group != WexoPaletteSlotGroup::anchored) {
    origin = canonical_origin(slot, shownFrame("Tools"), shownFrame("Control Palette"), others, frame.size(), area);
  }
  // The canonical slot is tried first; the grid search from the palette's default edge is the
  // fallback.
  if (!origin) origin = tile_grid_origin(wexo_palette_default_edge(name), frame, others, area);
  // A move of at most half a unit both ways counts as none, and nothing is stored: from x 100 to
  // 100.3 with the same y, the palette stays.
  if (!origin || (std::fabs(origin->x - frame.x) <= 0.5 && std::fabs(origin->y - frame.y) <= 0.5)) return;
  set_window_origin(p, *origin);
  defaults_.set(palette_frame_key(name), rect_string(window_frame(p)));
}

void WexoPaletteManager::screenParametersDidChange() {
  std::vector<WexoPalettePanel*> shown;
  for (WexoPalettePanel* p : allPalettePanels()) {
    if (p->isVisible() && !p->title().empty()) shown.push_back(p);
  }
  // Sorted by slot before the frames are collected, so the palettes sent home are placed in slot
  // order.
  std::stable_sort(shown.begin(), shown.end(), [](WexoPalettePanel* a, WexoPalettePanel* b) {
    return wexo_palette_slot(a->title()) < wexo_palette_slot(b->title());
  });
  std::vector<WexoRect> frames;
  for (WexoPalettePanel* p : shown) frames.push_back(window_frame(p));
  // The answers run parallel to shown, one for each frame, so both lists must keep the same order.
  const std::vector<bool> home = palettes_sent_home(frames, wexo_visible_frames());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (home[i]) placeAtDefault(shown[i], shown[i]->title(), nullptr);
  }
}

// ---- Sizing ----

void WexoPaletteManager::fitNewPanel(WexoPalettePanel* p, const std::string& name, QWidget* reference,
                                     bool placed_by_default) {
  if (!p) return;
  const WexoSize fitting = fitting_size_of(p);
  const WexoRect frame = window_frame(p);
  const WexoPaletteSpec* spec = wexo_palette_spec(name);
  std::vector<double> column_widths;
  std::vector<WexoPalettePanel*> columns;
  // Palettes marked as column share one width. A new one can therefore change the others, whose
  // own fitting widths go into the reckoning.
  if (spec && spec->column) {
    for (const auto& [other_name, other] : panels_) {
      const WexoPaletteSpec* other_spec = wexo_palette_spec(other_name);
      if (other == p || !other_spec || !other_spec->column) continue;
      column_widths.push_back(fitting_size_of(other).width);
      columns.push_back(other);
    }
  }
  // Without a first fit the panel keeps its size and limits and goes straight on to the placing.
  if (std::optional<WexoPaletteFirstFit> fit =
          palette_first_fit(name, fitting, frame.size(), screenForFrame(frame, reference), column_widths)) {
    const double shared = fit->size.width;
    for (WexoPalettePanel* other : columns) {
      const WexoPaletteSpec* other_spec = wexo_palette_spec(other->title());
      // The shared width is adjusted to each palette, because a view of fixed width cannot simply
      // take any width.
      const double own = palette_column_width(shared, fixed_content_width(other));
      const int width = static_cast<int>(std::lround(own));
      if (other_spec && other_spec->size == WexoPaletteSizeClass::list) {
        // A list palette gets the same minimum and maximum width and may vary between 280 and 4000
        // in height. Other columns just get a minimum width.
        other->setMinimumSize(width, 280);
        other->setMaximumSize(width, 4000);
      } else {
        other->setMinimumWidth(width);
      }
      // A difference of up to 2 is left alone: 240 wanted and 238.5 present causes no resize.
      if (std::fabs(window_frame(other).width - own) > 2) other->resize(width, other->height());
    }
    if (spec && spec->column) {
      const double own = palette_column_width(shared, fixed_content_width(p));
      // The limits are raised to the palette's own width where they are lower, so that they do not
      // fall short of the size set next.
      if (fit->minimum) fit->minimum->width = std::max(fit->minimum->width, own);
      if (fit->maximum) fit->maximum->width = std::max(fit->maximum->width, own);
      fit->size.width = own;
    }
    const int width = static_cast<int>(std::lround(fit->size.width));
    if (fit->minimum) {
      p->setMinimumSize(static_cast<int>(std::lround(fit->minimum->width)),
                        static_cast<int>(std::lround(fit->minimum->height)));
    } else {
      // Qt lets a minimum push the maximum up, so it is capped first: a width of 300 with a
      // maximum of 280 sets a minimum of 280.
      p->setMinimumWidth(std::min(width, p->maximumWidth()));
    }
    if (fit->maximum) {
      p->setMaximumSize(static_cast<int>(std::lround(fit->maximum->width)),
                        static_cast<int>(std::lround(fit->maximum->height)));
    }
    // The maximum must reach the fitted width, or the resize below would be cut short.
    if (name == "Control Palette") p->setMaximumWidth(std::max(p->maximumWidth(), width));
    // The limits have to be in place first, since Qt holds a resize within the minimum and maximum
    // of the window.
    if (palette_size_differs(window_frame(p).size(), fit->size)) resize_keeping_top(p, fit->size);
    if (name == "Control Palette") applyControlPaletteWidth(p, reference);
  }
  // Placing comes last because the centred and top-aligned origins are worked out from the final
  // frame size.
  placement_tail(p, name, reference, placed_by_default);
}

void WexoPaletteManager::fitPanelToContent(const std::string& name, double width) {
  const std::vector<std::string>& names = paletteNames();
  if (std::find(names.begin(), names.end(), name) == names.end()) return;
  WexoPalettePanel* p = panel(name);
  // The strip scrolls inside a panel of its own fixed width.
  if (name == "Control Palette") {
    applyControlPaletteWidth(p, nullptr);
    return;
  }
  // Written as a negated comparison so that NaN is refused too; the second test refuses infinity.
  if (!(width > 1) || !std::isfinite(width)) return;
  if (p) {
    // The claim is held to 16 less than the visible width: on an area 1280 wide, a claim of 2000
    // becomes 1264.
    if (std::optional<WexoRect> visible = screenForFrame(window_frame(p), nullptr))
      width = std::min(width, visible->width - 16);
  }
  // Remembered even when the panel does not exist yet, which is why this stands before the null
  // check.
  claimed_content_width_[name] = width;
  if (!p) return;
  const int w = static_cast<int>(std::lround(width));
  // Before the minimum: raising it widens the window about its left edge.
  const WexoRect frame = window_frame(p);
  const int client = p->width();
  if (p->content()) p->content()->setMinimumWidth(w);
  p->setMinimumWidth(w);
  if (p->isVisible() && frame.width < width - 1) {
    // Keeps the middle of the palette in place and preserves the difference between frame and
    // client width. With a frame of 260, a client width of 250 and a claim of 300, the frame grows
    // to 310 and moves 25 to the left.
    const double grown = frame.width + (w - client);
    set_window_frame(p, {frame.x + (frame.width - grown) / 2, frame.y, grown, frame.height});
  }
}

void WexoPaletteManager::scheduleRefit(const std::string& name) {
  WexoPalettePanel* p = panel(name);
  if (!p || !p->isVisible()) return;
  QPointer<WexoPalettePanel> weak(p);
  // The refit waits for the main queue, so several changes to the content can finish first. The
  // panel or the manager may be gone by then, hence both checks.
  platform::main_queue_post([this, weak] {
    if (weak && existing() == this) refitHeight(weak);
  });
}

void WexoPaletteManager::refitHeight(WexoPalettePanel* p) {
  if (!p) return;
  // No value means that the present height will do, and the window is left as it is.
  const std::optional<double> height = palette_refit_height(fitting_size_of(p).height, window_frame(p).height);
  if (!height) return;
  // The window's minimum follows the content only once its own layout has
  // run; a stale one would hold a shrinking palette at its old height.
  if (QLayout* layout = p->layout()) layout->activate();
  resize_keeping_top(p, {window_frame(p).width, *height});
}

// ---- Start-up restore and reset ----

void WexoPaletteManager::restoreVisibility(QWidget* window) {
  // Showing palettes during an open hide would put them up beside the file panel;
  // endHidingForPanel calls this again once the depth is 0.
  if (open_hide_depth_ != 0) return;
  std::vector<std::string> chosen;
  for (const std::string& name : paletteNames()) {
    // The spec is used without a null check, so each name in paletteNames needs an entry in the
    // palette catalogue.
    if (!wexo_palette_spec(name)->restorable) continue;
    const std::string key = palette_visible_key(name);
    // A stored value wins even when it is false; the default applies just where no key exists.
    if (defaults_.contains(key) ? defaults_.get_bool(key, false) : shown_by_default(name)) chosen.push_back(name);
  }
  // If every restorable palette is stored as hidden, the defaults still come up, so the user is
  // left with Tools and not with an empty screen.
  if (chosen.empty()) {
    for (const std::string& name : paletteNames()) {
      if (shown_by_default(name)) chosen.push_back(name);
    }
  }
  for (const std::string& name : chosen) showPalette(name, window);
}

void WexoPaletteManager::resetAllPalettes(QWidget* window) {
  activate_application();
  for (const std::string& name : paletteNames()) {
    if (WexoPalettePanel* p = panel(name)) {
      // Open edits are finished while the palette still exists and shows.
      if (p->isVisible()) finishPaletteEdits(name);
      order_out_plainly(p);
      // The object lives on until the event loop deletes it, while the map forgets it at once.
      // That is why the loop over allPalettePanels below can still meet it.
      p->deleteLater();
      panels_.erase(name);
    }
    defaults_.remove(palette_frame_key(name));
    defaults_.remove(palette_visible_key(name));
    defaults_.remove(palette_user_placed_key(name));
  }
  for (auto& [name, self] : self_managed_) {
    if (self.hide) self.hide();
  }
  for (std::string_view name : kSelfManagedPaletteNames) {
    defaults_.remove(palette_frame_key(name));
    defaults_.remove(palette_visible_key(name));
    defaults_.remove(palette_user_placed_key(name));
  }
  for (WexoPalettePanel* p : allPalettePanels()) {
    // A panel that the map no longer holds is a stray or one just given up; if it still shows, it
    // is taken down here.
    const bool dying = std::none_of(panels_.begin(), panels_.end(), [p](const auto& e) { return e.second == p; });
    if (p->isVisible() && dying) order_out_plainly(p);
  }
  // The remembered states go before the new palettes are shown, or old width claims, queued
  // placements and Tab names would carry over into the fresh layout.
  hidden_for_deactivate_.clear();
  defaults_.remove("wexo_palette_width_user_set");
  claimed_content_width_.clear();
  tab_snapshot_.clear();
  defaults_.remove(kActiveWorkspaceKey);
  pending_canonical_.clear();
  // The reset ends with this fixed set of five, whatever was visible before.
  for (const char* name : {"Tools", "Swatches", "Layers", "Channels", "Control Palette"}) showPalette(name, window);
  defaults_.flush();
}

// ---- Whole-set operations ----

std::vector<WexoPaletteManager::WexoPaletteRef> WexoPaletteManager::allPalettes() {
  // The active document's window is the reference for showing palettes, with the main window as
  // the fallback.
  QWidget* document = nullptr;
  if (std::shared_ptr<WexoDocManager> doc = activeDoc(); doc && doc->document().current_vc())
    document = doc->document().current_vc()->window();
  if (!document) document = wexo_main_window();
  // The show and hide functions are kept by callers and may run after the window or the manager
  // has gone, so both are held weakly.
  QPointer<QWidget> reference(document);
  std::vector<WexoPaletteRef> refs;
  // Keeps a window from being listed twice when a self-managed palette or a stray is the same
  // window as an earlier entry.
  auto listed = [&refs](const QWidget* window) {
    return std::any_of(refs.begin(), refs.end(), [window](const WexoPaletteRef& r) { return r.panel == window; });
  };
  QPointer<WexoPaletteManager> self(this);
  for (const std::string& name : paletteNames()) {
    WexoPalettePanel* p = panel(name);
    if (!p) continue;
    refs.push_back({name, p,
                    [self, name, reference] {
                      if (self) self->showPalette(name, reference);
                    },
                    [self, name] {
                      if (self) self->hidePaletteAndPersist(name);
                    }});
  }
  for (const auto& [name, palette] : self_managed_) {
    QWidget* window = palette.panel ? palette.panel() : nullptr;
    if (window && !listed(window)) refs.push_back({name, window, palette.show, palette.hide});
  }
  std::vector<WexoPaletteRef> strays;
  // Panels found neither in the map nor among the self-managed ones. They are sorted by name and
  // put at the end, so the order does not depend on how the panels were found.
  for (WexoPalettePanel* p : allPalettePanels()) {
    if (listed(p)) continue;
    QPointer<WexoPalettePanel> weak(p);
    strays.push_back({p->title(), p,
                      [weak] {
                        if (!weak) return;
                        // The gate may run the function later, so the panel is checked again
                        // inside it.
                        WexoAppFrontmostGate::allowOrderFront(weak, [weak] {
                          if (!weak) return;
                          weak->show();
                          weak->raise();
                        });
                      },
                      [weak] {
                        // A stray is simply taken down; unlike a registered palette, it does not
                        // go through hidePaletteAndPersist.
                        if (weak) order_out_plainly(weak);
                      }});
  }
  std::stable_sort(strays.begin(), strays.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  for (WexoPaletteRef& stray : strays) refs.push_back(std::move(stray));
  return refs;
}

// Hides if anything that counts is visible, and otherwise brings back what was remembered. With
// except_tools, Tools neither counts as visible nor gets hidden or shown.
void WexoPaletteManager::toggle_all(bool except_tools) {
  std::vector<WexoPaletteRef> refs = allPalettes();
  auto counts = [except_tools](const WexoPaletteRef& r) { return !except_tools || r.name != "Tools"; };
  auto remembered = [this](const std::string& name) {
    return std::find(tab_snapshot_.begin(), tab_snapshot_.end(), name) != tab_snapshot_.end();
  };
  const bool some_visible =
      std::any_of(refs.begin(), refs.end(), [&](const WexoPaletteRef& r) { return counts(r) && r.panel->isVisible(); });
  if (some_visible) {
    std::vector<std::string> snapshot;
    std::vector<WexoPaletteRef*> to_hide;
    for (WexoPaletteRef& r : refs) {
      const bool visible = counts(r) && r.panel->isVisible();
      // Names remembered earlier stay in. If Shift-Tab hides Layers and Tab then hides Tools, the
      // snapshot holds both, and the next Tab shows both.
      if (visible || remembered(r.name)) snapshot.push_back(r.name);
      if (visible) to_hide.push_back(&r);
    }
    // Stored before the hiding starts, from a list worked out while the palettes were still
    // visible.
    tab_snapshot_ = std::move(snapshot);
    for (WexoPaletteRef* r : to_hide) {
      if (r->hide) r->hide();
    }
    return;
  }
  auto show_named = [&refs](const std::string& name) {
    for (WexoPaletteRef& r : refs) {
      if (r.name == name && r.show) {
        r.show();
        return;
      }
    }
  };
  if (!except_tools) {
    if (!tab_snapshot_.empty()) {
      // Works on a copy, so the loop holds even if showing a palette changes the snapshot.
      const std::vector<std::string> names = tab_snapshot_;
      for (const std::string& name : names) show_named(name);
      tab_snapshot_.clear();
      return;
    }
    if (open_hide_depth_ < 1) {
      restoreVisibility(wexo_main_window());
    } else {
      // Collapses nested hides into one: a depth of 3 becomes 1, and the single end call brings it
      // to 0 and shows the palettes from the hide snapshot.
      open_hide_depth_ = 1;
      dialog_hide_active_ = false;
      bracketed_save_panel_ = nullptr;
      endHidingForPanel(wexo_main_window());
    }
    return;
  }
  std::vector<std::string> names;
  for (const std::string& name : tab_snapshot_) {
    if (name != "Tools") names.push_back(name);
  }
  // With nothing but Tools remembered, Shift-Tab has nothing to bring back and leaves the snapshot
  // as it is.
  if (names.empty()) return;
  for (const std::string& name : names) show_named(name);
  if (remembered("Tools")) {
    WexoPalettePanel* tools = panel("Tools");
    // If Tools was remembered and is still hidden, its name stays behind so that a plain Tab can
    // bring it back later.
    tab_snapshot_ = tools && tools->isVisible() ? std::vector<std::string>{} : std::vector<std::string>{"Tools"};
  } else {
    tab_snapshot_.clear();
  }
}

void WexoPaletteManager::toggleAllPalettes() { toggle_all(false); }

void WexoPaletteManager::toggleAllPalettesExceptTools() { toggle_all(true); }

// Returns true when the key was used to toggle the palettes; false leaves it to its normal
// handling.
bool WexoPaletteManager::handleTabKey(const QKeyEvent* event, QWidget* event_window) {
  if (!event || event->type() != QEvent::KeyPress) return false;
  // Qt reports Shift-Tab as Key_Backtab on many systems, so both keys are accepted and either form
  // selects the variant that spares Tools.
  if (event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab) return false;
  const Qt::KeyboardModifiers held = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier |
                                                           Qt::MetaModifier);
  if (held & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  std::shared_ptr<WexoDocManager> doc = activeDoc();
  QWidget* window = doc && doc->document().current_vc() ? doc->document().current_vc()->window() : nullptr;
  // The key counts when the active document's window is the key window and also the one that got
  // the event. Tab pressed in a palette or dialog keeps moving the focus.
  if (!window || window != wexo_key_window() || window != event_window) return false;
  if (QWidget* focus = window->focusWidget(); focus && is_text_input(focus)) return false;
  // Text editing is tracked apart from the focus widget, so both have to be asked.
  if (sharedTextEditState().is_text_editing()) return false;
  if (held == Qt::ShiftModifier || event->key() == Qt::Key_Backtab) {
    toggleAllPalettesExceptTools();
  } else {
    toggleAllPalettes();
  }
  return true;
}

// ---- Workspaces ----

QWidget* WexoPaletteManager::window_for_workspace_name(const std::string& name, bool strays) const {
  // A registered panel comes before a self-managed one, and strays come last and on request.
  // Applying a workspace asks for strays when hiding, but not when moving frames.
  if (WexoPalettePanel* p = panel(name)) return p;
  if (auto self = self_managed_.find(name); self != self_managed_.end() && self->second.panel) {
    if (QWidget* window = self->second.panel()) return window;
  }
  return strays ? findPalettePanel(name) : nullptr;
}

WexoPaletteWorkspace WexoPaletteManager::captureWorkspace(const std::string& name) {
  const std::vector<WexoPaletteRef> refs = allPalettes();
  const bool any_visible = std::any_of(refs.begin(), refs.end(), [](const auto& r) { return r.panel->isVisible(); });
  WexoPaletteWorkspace workspace;
  workspace.name = name;
  for (const std::string& palette : workspace_palette_names()) {
    std::optional<std::string> frame;
    if (QWidget* window = window_for_workspace_name(palette, false)) {
      const WexoRect f = window_frame(window);
      // A frame of 10 or less in either direction is no usable place; the stored frame is tried
      // instead.
      if (f.width > 10 && f.height > 10) frame = rect_string(f);
    }
    if (!frame && defaults_.contains(palette_frame_key(palette))) frame = defaults_.get_string(palette_frame_key(palette), "");
    bool visible = isPaletteVisible(palette);
    // When Tab has hidden everything, the Tab snapshot stands in for visibility, so saving a
    // workspace in that state does not record an empty screen.
    if (!visible && !any_visible) {
      visible = std::find(tab_snapshot_.begin(), tab_snapshot_.end(), palette) != tab_snapshot_.end();
    }
    if (workspace_never_visible(palette)) visible = false;
    // A palette with neither frame nor visibility is left out, and applyWorkspace treats a
    // left-out palette as hidden.
    if (frame || visible) workspace.palettes[palette] = {frame, visible};
  }
  return workspace;
}

void WexoPaletteManager::applyWorkspace(const WexoPaletteWorkspace& workspace) {
  activate_application();
  QWidget* document = documentWindow(nullptr);
  auto entry_of = [&workspace](const std::string& name) -> const WexoPaletteWorkspace::Entry* {
    auto it = workspace.palettes.find(name);
    return it == workspace.palettes.end() ? nullptr : &it->second;
  };
  // Hiding comes first, and covers palettes the workspace lists as hidden as well as those it does
  // not mention.
  for (const std::string& name : workspace_palette_names()) {
    const WexoPaletteWorkspace::Entry* entry = entry_of(name);
    if (entry && entry->visible) continue;
    QWidget* window = window_for_workspace_name(name, true);
    if (window && window->isVisible()) hidePalette(name);
  }
  // The old Tab names are dropped, or the next Tab could bring back palettes from the previous
  // layout.
  tab_snapshot_.clear();
  hidden_for_deactivate_.clear();
  for (const std::string& name : workspace_palette_names()) {
    const WexoPaletteWorkspace::Entry* entry = entry_of(name);
    if (!entry) {
      // Just the visibility changes here; a frame stored for this palette earlier is kept.
      defaults_.set(palette_visible_key(name), false);
      continue;
    }
    const WexoRect frame = entry->frame ? rect_from_string(*entry->frame) : WexoRect{};
    if (frame.width > 10 && frame.height > 10) {
      defaults_.set(palette_frame_key(name), rect_string(frame));
      // The mark makes the canonical pass and the overlap repair leave the workspace's place
      // alone.
      defaults_.set(palette_user_placed_key(name), true);
      QWidget* window = window_for_workspace_name(name, false);
      // A frame that is mostly off the present screens is still stored, but the open window is not
      // moved there.
      if (window && frameIsMostlyOnScreen(frame)) {
        if (auto* p = dynamic_cast<WexoPalettePanel*>(window)) p->wexo_skip_next_frame_save = false;
        if (workspace_restores_size(name)) {
          set_window_frame(window, frame);
        } else {
          const WexoRect now = window_frame(window);
          // Where the size is not restored, the top edge is kept. A stored y of 300 and height of
          // 200 put the top at 500; a window now 150 high gets y 350.
          set_window_origin(window, {frame.minX(), frame.maxY() - now.height});
        }
      }
    } else {
      // Without a usable frame the stored place and the mark both go, so the palette is free for
      // default placing.
      defaults_.remove(palette_frame_key(name));
      defaults_.remove(palette_user_placed_key(name));
    }
    defaults_.set(palette_visible_key(name), entry->visible);
  }
  // Showing starts after the frames, marks and visibility of the whole workspace have been stored.
  for (const std::string& name : paletteNames()) {
    const WexoPaletteWorkspace::Entry* entry = entry_of(name);
    if (entry && entry->visible) showPalette(name, document);
  }
  for (std::string_view name : kSelfManagedPaletteNames) {
    const WexoPaletteWorkspace::Entry* entry = entry_of(std::string(name));
    if (!entry || !entry->visible) continue;
    if (auto self = self_managed_.find(std::string(name)); self != self_managed_.end() && self->second.show) {
      self->second.show();
    }
  }
  std::string error;
  if (!defaults_.flush(&error)) WexoErrorWindow::report("The workspace layout could not be stored: " + error);
  defaults_.set(kActiveWorkspaceKey, workspace.name);
}

std::vector<WexoPaletteWorkspace> WexoPaletteManager::loadWorkspaces() { return load_palette_workspaces(defaults_); }

bool WexoPaletteManager::saveWorkspaces(const std::vector<WexoPaletteWorkspace>& list) {
  std::string error;
  if (save_palette_workspaces(defaults_, list, &error)) return true;
  WexoErrorWindow::report("The workspaces could not be stored: " + error);
  return false;
}

// The first workspace with exactly this name is applied; the result is false when there is none.
bool WexoPaletteManager::applyWorkspaceNamed(const std::string& name) {
  for (const WexoPaletteWorkspace& workspace : loadWorkspaces()) {
    if (workspace.name == name) {
      applyWorkspace(workspace);
      return true;
    }
  }
  return false;
}

bool WexoPaletteManager::saveWorkspaceNamed(const std::string& typed,
                                            const std::function<bool(const std::string&)>& replace_existing) {
  // The name is trimmed before the empty test and the comparison, so one made of blanks is refused
  // with a beep and stray blanks do not create a second workspace.
  const std::string name = trimmed_workspace_name(typed);
  if (name.empty()) {
    QApplication::beep();
    return false;
  }
  std::vector<WexoPaletteWorkspace> list = loadWorkspaces();
  const bool exists = std::any_of(list.begin(), list.end(), [&name](const auto& w) { return w.name == name; });
  if (exists) {
    // Without a callback, an existing workspace is not replaced. A refusal leaves the stored list
    // untouched.
    if (!replace_existing || !replace_existing(name)) return false;
    // The old entry goes and the new capture is added at the end, so a replaced workspace moves to
    // the last place in the list.
    std::erase_if(list, [&name](const auto& w) { return w.name == name; });
  }
  list.push_back(captureWorkspace(name));
  // The workspace becomes the active one after the list has been stored; on failure the previous
  // active name stays.
  if (!saveWorkspaces(list)) return false;
  defaults_.set(kActiveWorkspaceKey, name);
  return true;
}

bool WexoPaletteManager::deleteWorkspaceNamed(const std::string& name) {
  std::vector<WexoPaletteWorkspace> list = loadWorkspaces();
  // An unknown name removes nothing, yet the list is saved again and the result is still true.
  std::erase_if(list, [&name](const auto& w) { return w.name == name; });
  if (!saveWorkspaces(list)) return false;
  // The active name must not point to a workspace that is gone.
  if (defaults_.get_string(kActiveWorkspaceKey, "") == name) defaults_.remove(kActiveWorkspaceKey);
  return true;
}

void WexoPaletteManager::runNewWorkspaceDialog() {
  activate_application();
  QMessageBox alert(QMessageBox::NoIcon, "Korvi", "New Workspace", QMessageBox::NoButton, wexo_main_window());
  alert.setInformativeText("Save the current palette locations, sizes and visibility as a workspace.");
  auto* field = new QLineEdit(&alert);
  field->setObjectName("workspaceName");
  field->setPlaceholderText("Workspace name");
  field->setFixedSize(260, 24);
  // Starts with the active workspace's name, so saving over it takes one confirmation and no
  // typing.
  field->setText(QString::fromStdString(defaults_.get_string(kActiveWorkspaceKey, "")));
  // Adds the field as a new last row of the message box's own grid; a column span of -1 stretches
  // it to the right edge.
  if (auto* grid = qobject_cast<QGridLayout*>(alert.layout())) grid->addWidget(field, grid->rowCount(), 0, 1, -1);
  QPushButton* save = alert.addButton("Save", QMessageBox::AcceptRole);
  alert.addButton("Cancel", QMessageBox::RejectRole);
  alert.setDefaultButton(save);
  alert.setWindowModality(Qt::ApplicationModal);
  field->setFocus();
  alert.exec();
  // Cancel and closing the box both end here without saving.
  if (alert.clickedButton() != save) return;
  // The question about replacing is passed as a callback, so it appears just when
  // saveWorkspaceNamed finds the trimmed name in the list.
  saveWorkspaceNamed(field->text().toStdString(), [](const std::string& name) {
    QMessageBox confirm(QMessageBox::Warning, "Korvi",
                        QString::fromStdString("A workspace named \u201c" + name + "\u201d already exists."),
                        QMessageBox::NoButton, wexo_main_window());
    confirm.setInformativeText("Do you want to replace it with the current palette layout?");
    QPushButton* replace = confirm.addButton("Replace", QMessageBox::AcceptRole);
    confirm.addButton("Cancel", QMessageBox::RejectRole);
    confirm.setWindowModality(Qt::ApplicationModal);
    confirm.exec();
    return confirm.clickedButton() == replace;
  });
}

void WexoPaletteManager::runDeleteWorkspaceDialog() {
  activate_application();
  const std::vector<WexoPaletteWorkspace> list = loadWorkspaces();
  if (list.empty()) {
    QApplication::beep();
    return;
  }
  QMessageBox alert(QMessageBox::Warning, "Korvi", "Delete Workspace", QMessageBox::NoButton, wexo_main_window());
  alert.setInformativeText("Choose the workspace to delete. This cannot be undone.");
  auto* popup = new QComboBox(&alert);
  popup->setObjectName("workspaceChoice");
  popup->setFixedSize(260, 26);
  const std::string active = defaults_.get_string(kActiveWorkspaceKey, "");
  for (const WexoPaletteWorkspace& w : list) popup->addItem(QString::fromStdString(w.name));
  // findText returns -1 when no workspace is active or its name is not listed; the first entry
  // then stays selected.
  if (const int at = popup->findText(QString::fromStdString(active)); at >= 0) popup->setCurrentIndex(at);
  if (auto* grid = qobject_cast<QGridLayout*>(alert.layout())) grid->addWidget(popup, grid->rowCount(), 0, 1, -1);
  QPushButton* remove = alert.addButton("Delete", QMessageBox::DestructiveRole);
  alert.addButton("Cancel", QMessageBox::RejectRole);
  alert.setWindowModality(Qt::ApplicationModal);
  alert.exec();
  // The buttons are custom, so the clicked button is compared and not the result of exec. An index
  // below 0 would mean that there is no choice to delete.
  if (alert.clickedButton() == remove && popup->currentIndex() >= 0) {
    deleteWorkspaceNamed(popup->currentText().toStdString());
  }
}

}  // namespace brenlow
