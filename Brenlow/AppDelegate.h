#pragma once

// The application's delegate: it owns the menu builder and the shared document
// controller and drives start-up in two stages, the interface stage and the
// launch sequence. Files handed to the application before the launch sequence
// has finished wait and then open in arrival order. Main thread only.

#include <QPointer>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/WexoMenuBarWindow.h"
#include "Brenlow/WexoMenuBuilder.h"
#include "Brenlow/doc-manager/WexoNewDocumentController.h"
#include "platform/memory_pressure.h"

namespace brenlow {

class AppDelegate {
 public:
  AppDelegate();
  ~AppDelegate();
  AppDelegate(const AppDelegate&) = delete;
  AppDelegate& operator=(const AppDelegate&) = delete;

  WexoMenuBuilder mb;
  WexoNewDocumentController doc_controller;
  bool boot_did_finish_launching = false;
  // The command line, program path first; the launch sequence reads the
  // photo debug switches from it.
  std::vector<std::string> launch_arguments;
  std::vector<std::filesystem::path> pending_launch_open_urls;

  // The interface stage: logging, then the whole main menu.
  void awakeFromNib();
  // The launch sequence; held-back files open on the next turn of the main queue.
  void applicationDidFinishLaunching();
  // Files the application is asked to open (the command line, the desktop).
  void application_openURLs(const std::vector<std::filesystem::path>& urls);
  void open_launch_urls(const std::vector<std::filesystem::path>& urls);

  // Quit: reviews the edited documents first and quits only when every one
  // was saved or discarded; a second request while the review shows is
  // cancelled.
  void terminate();
  // The continuation of a quit's review: quits when every document was
  // reviewed, else the quit is called off.
  void answer_quit(bool reviewed);
  // The last steps before the process ends: auto-recovery clears or keeps
  // this run's snapshots.
  void applicationWillTerminate();
  // Ends the event loop; replaceable so a test can see the quit.
  std::function<void()> terminate_now;

  // The menu-bar window shown while no document window is open.
  WexoMenuBarWindow* menu_bar_window() const { return menu_bar_window_; }

 private:
  void documents_changed();
  // Gives the welcome window its actions.
  void install_splash();
  // One attempt of the photo debug switches; the next follows a second later
  // until one succeeds or twenty have run.
  void debug_divuz_attempt();
  int debug_divuz_attempts_ = 0;

  // Lets queued work notice that the delegate is gone.
  std::shared_ptr<AppDelegate*> alive_;
  // Tells the canvases to free what they can make again when memory runs short.
  platform::MemoryPressureMonitor memory_pressure_;
  QPointer<WexoMenuBarWindow> menu_bar_window_;
};

}  // namespace brenlow
