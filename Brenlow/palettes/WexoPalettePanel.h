#pragma once

// The window of one floating palette: frameless, round-cornered, at the
// floating level above the active document window, shown without taking the
// keyboard. It paints the palette backdrop (or the flat grey shield while
// colours are proofed or panels are opaque), hides while Korvi is inactive
// and comes back to the window it was attached to, holds back coming to the
// front while Korvi is inactive, and routes the document's key chords to the
// canvas. Main thread only.

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "Brenlow/windowing/palette_host.h"
#include "platform/notification_center.h"

namespace brenlow {

class WexoPalettePanel : public QWidget, public WexoPaletteWindow {
 public:
  // The palette's title is its name; the registry and placement find
  // palettes by it.
  explicit WexoPalettePanel(const std::string& title);
  ~WexoPalettePanel() override;

  std::string title() const { return windowTitle().toStdString(); }
  // The next move or resize is not saved as the palette's frame.
  bool wexo_skip_next_frame_save = false;
  bool wexo_hidden_for_deactivate = false;
  QPointer<QWidget> wexo_deactivate_parent;

  void set_content(QWidget* content);
  QWidget* content() const { return content_; }

  // Ordering through the gate: held back while Korvi is inactive.
  void order_front();
  // Ends text editing, cancels a held-back order-front and the deactivation
  // mark, then hides.
  void order_out();

  void hide_for_deactivation();
  void restore_after_activation();

  // Whether the flat grey replaces the painted backdrop.
  bool shield_visible() const { return shield_visible_; }
  void refresh_lut_shield();

  // Heard by the registry: moves and resizes (to save the frame) and
  // becoming the key window (to hand the keyboard back when idle).
  std::function<void()> on_frame_changed;
  std::function<void()> on_became_key;

  // The panel under a mouse press is raised among its document window's
  // palettes; a click outside the field being edited ends the editing; key
  // chords are routed to the canvas. A list that handles Delete and Ctrl+X,
  // C, V itself says so with the property "wexo_ownsListKeyChords". One
  // application filter serves all palettes.
  static void install_event_routing();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QWidget* content_ = nullptr;
  bool shield_visible_ = false;
  // The backdrop as last painted, for its size, scale and shield: a palette
  // shown again paints it from here instead of filling and stroking again.
  QPixmap backdrop_cache_;
  bool backdrop_cache_shield_ = false;
  std::vector<std::uint64_t> activation_observers_;
  platform::ObserverToken lut_observer_;
  platform::ObserverToken opaque_observer_;
};

// The factory every palette window comes from: 64 × 320 points, dark.
WexoPalettePanel* makePalettePanel(const std::string& title, QWidget* content);

}  // namespace brenlow
