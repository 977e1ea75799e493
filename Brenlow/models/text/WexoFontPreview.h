#pragma once

// The live font preview: while the user moves through a family list or a
// font menu, the selected text shows each family without an undo step; a
// commit keeps one family as one undo step, a cancel restores the text's
// own fonts. One object for the process (`shared()`), driven by the family
// lists and the font menus; engines are held weakly, so the preview never
// keeps a closed window's engine alive.
//
// Sends are spaced at least kSendSpacing apart: a request that comes sooner
// waits for a timer, every newer request replaces it, and only the newest
// is sent. Closing the last open font menu cancels on the next turn of the
// main queue, so that the chosen item's commit runs first. Main thread only.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/timer.h"

namespace brenlow {

class WexoEditorEngine;

class WexoFontPreview {
 public:
  static constexpr std::chrono::milliseconds kSendSpacing{60};

  // What the preview takes from its surroundings; tests replace each part.
  struct Environment {
    // A monotonic clock (steady by default).
    std::function<std::chrono::milliseconds()> now;
    // The engine of the front document window, none without one.
    std::function<std::shared_ptr<WexoEditorEngine>()> front_engine;
    // A line of the debug log file (category "FONTPREVIEW" by default).
    std::function<void(std::string_view line)> log;
  };

  // Made on first use with the default environment; the interface installs
  // the front engine's resolver.
  static WexoFontPreview& shared();

  explicit WexoFontPreview(Environment environment = {});
  WexoFontPreview(const WexoFontPreview&) = delete;
  WexoFontPreview& operator=(const WexoFontPreview&) = delete;

  void set_front_engine(std::function<std::shared_ptr<WexoEditorEngine>()> resolver);

  // The engine the controls hand in, used when no front engine is found.
  std::weak_ptr<WexoEditorEngine> hinted;

  // Whether a session is armed afterwards; an armed session stays armed
  // whatever engine is passed.
  bool armSession(const std::shared_ptr<WexoEditorEngine>& engine);
  // Shows the family (none, a marker or the mixed placeholder: the text's
  // own fonts); arms a session on the front engine when none is armed.
  void preview(const std::optional<std::string>& family);
  // Ends the session keeping the family; false without a session or engine,
  // or for a name that is no family: the caller then applies it itself.
  bool commit(std::string_view family);
  // Ends the session and restores the text's own fonts.
  void cancel();

  // A font menu (by identity) opened or closed; submenus count as menus.
  void menuWillOpen(const void* menu);
  void menuDidClose(const void* menu);

  bool session() const { return session_; }
  const std::optional<std::string>& previewing() const { return previewing_; }
  const std::optional<std::string>& pending() const { return pending_; }
  bool debouncing() const { return debounce_.active(); }

 private:
  std::shared_ptr<WexoEditorEngine> resolve_engine() const;
  void flush();
  void log(std::string_view line) const;

  Environment env_;
  std::weak_ptr<WexoEditorEngine> js_;
  std::set<const void*> open_menus_;
  bool session_ = false;
  std::optional<std::string> previewing_;
  std::optional<std::string> pending_;
  platform::Timer debounce_;
  // Raised at every arm, commit, cancel and queued cancel: a queued cancel
  // runs only when nothing happened in between.
  std::uint64_t finalize_token_ = 0;
  // None: nothing sent this session, so the next request goes at once.
  std::optional<std::chrono::milliseconds> last_flush_;
  bool arm_failure_logged_ = false;
  // Lets a queued cancel find out that this object is gone.
  std::shared_ptr<WexoFontPreview*> self_ = std::make_shared<WexoFontPreview*>(this);
};

}  // namespace brenlow
