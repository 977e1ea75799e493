#pragma once

// The application-modal host of the swatch dialogs (New Swatch, Swatch
// Options, Tint Swatch Options) and of any palette dialog that must not open
// beside another such dialog (Symbol Options): one window at a time, sized
// to its content but no smaller than asked, centred on the screen the user
// works on, above the document windows, run in a modal loop until its
// content ends it. A second request brings the open window forward instead.
// Main thread only.

#include <functional>
#include <string>

class QWidget;

namespace brenlow {

class WexoAuxDialogWindow;

// A titled window without close, minimise or resize buttons holding
// `content` over the dialogs' backdrop; Escape runs `onEscape` when given.
WexoAuxDialogWindow* makeSwatchModalWindow(const std::string& title, QWidget* content,
                                           std::function<void()> onEscape = {});

// Runs `window` modally and returns once the loop ended (true), or shows
// nothing and returns false while another such window runs. The window is
// hidden and deleted afterwards.
bool runSwatchModal(WexoAuxDialogWindow* window, QWidget* contentView, int minWidth, int minHeight);
// Ends the running loop (the dialogs' OK and Cancel); nothing when none runs.
void stopSwatchModal();
// While a window runs: brings it forward, logs that, and answers true.
bool swatchModalBusy();
// The window running now, if any.
QWidget* swatchModalWindow();

// Called with each window once it runs (tests drive and end it from here).
std::function<void(QWidget* window)>& swatchModalShownForTesting();

}  // namespace brenlow
