#include "SkiaBridge/raster-facade/selection_job.h"
#include "Brenlow/windowing/WexoSystemPasteboard.h"
#include "Brenlow/AppDelegate.h"
#include "Brenlow/app_relaunch.h"
#include "Brenlow/palettes/beta_tools/WexoBetaToolsPaletteView.h"
#include "platform/notification_center.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "Brenlow/WexoMenuBarWindow.h"
#include "Brenlow/doc-manager/WexoAIFilterRoads.h"
#include "SkiaBridge/raster-facade/ofx_job.h"
#include "raw/develop/develop_renderer.h"
#include "Brenlow/camera-raw/WexoCameraRawWindowController.h"
#include "SkiaBridge/raster-facade/camera_raw_documents.h"
#include "SkiaBridge/raster-facade/ofx_job.h"
#include "Brenlow/models/engine/WexoURLUtility.h"
#include "Brenlow/windowing/app_appearance.h"
#include "Brenlow/controls/WexoNumericFieldEditing+Monitors.h"
#include "Brenlow/doc-manager/WexoAutoRecovery.h"
#include "Brenlow/WexoMCPBridgeHost.h"
#include "Brenlow/mcp_bq_entry.h"
#include "Brenlow/doc-manager/WexoSmartObjectEditor.h"
#include "Brenlow/WexoCrashCapture.h"
#include "Brenlow/doc-manager/WexoQuitReview.h"
#include "Brenlow/models/nuvra/WexoNuvraTaskThreads.h"
#include "Brenlow/doc-manager/WexoSplashWindow.h"
#include "Brenlow/models/menus/WexoRecentDocuments.h"
#include "Brenlow/doc-manager/launch_prefetch.h"
#include "Brenlow/doc-manager/WexoScriptOpenRoad.h"
#include "Brenlow/doc-manager/WexoScriptsMenu.h"
#include "Brenlow/dialogs/WexoErrorWindow.h"
#include "Brenlow/dialogs/ofx_question_alert.h"
#include "Brenlow/windowing/WexoTextPredictions.h"
#include "Brenlow/feedback/feedback_codecs.h"
#include "Brenlow/feedback_interface_facts.h"
#include "Brenlow/models/feedback/WexoFeedbackChatVM.h"
#include "Brenlow/models/feedback/WexoFeedbackComposerVM.h"
#include "Brenlow/models/feedback/WexoFeedbackVideoTranscoder.h"
#include "Brenlow/models/actions/WexoActionsStore.h"
#include "Brenlow/palettes/actions_host.h"
#include "Brenlow/models/ofx/WexoOFXMenuPlugins.h"
#include "Brenlow/palettes/WexoDebugPhoto.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/palettes/WexoPalettePanel.h"
#include "Brenlow/process_modes.h"
#include "SkiaBridge/WexoDivuzDebug.h"
#include "SkiaBridge/paragraph_engine_warmup.h"
#include "SkiaBridge/master/text_measure.h"
#include "SkiaBridge/master/text_rules.h"
#include "Brenlow/settings/WexoSettingsWindowController.h"
#include "Brenlow/settings/settings_roads.h"
#include "Brenlow/diagnostics_switch.h"
#include "Brenlow/doc-manager/WexoColorProofRoad.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "packages/utilities/app-support/WexoErrorReporter.h"
#include "packages/utilities/app-support/WexoFeedbackQueue.h"
#include "packages/utilities/app-support/feedback_transport.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "packages/utilities/logging/WexoLogFile.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "platform/paths.h"
#include "platform/user_defaults.h"
#include "platform/thread_group.h"
#include "packages/utilities/app-support/WexoAnalyticsSetup.h"

namespace brenlow {

namespace {

// Controls that change an option many times a second (a held arrow key, a
// slider) write the user defaults at most this often.
constexpr std::chrono::milliseconds kDefaultsWriteBehind{500};
constexpr std::chrono::milliseconds kSettingsWarmUpDelay{1500};
constexpr std::chrono::milliseconds kRecoveryOfferDelay{2500};
constexpr std::chrono::milliseconds kDebugPhotoFirstDelay{3000};
constexpr std::chrono::milliseconds kDebugPhotoRetryDelay{1000};
constexpr int kDebugPhotoMaxAttempts = 20;

}  // namespace

AppDelegate::AppDelegate() : alive_(std::make_shared<AppDelegate*>(this)) {
  mb.on_new_document = [this] { doc_controller.newDocument(); };
  mb.on_open_document = [this] { doc_controller.openDocument(); };
  mb.on_open_recent = [this](const std::string& path) {
    doc_controller.openDocumentWithContentsOfURL(path, true, nullptr);
  };
  mb.on_quit = [this] { terminate(); };
  terminate_now = [] { QApplication::quit(); };
  mb.on_show_settings = [] { WexoSettingsWindowController::shared().show(); };
  mb.on_show_about = [this] {
    install_splash();
    WexoSplashWindow::shared().showFromMenu();
  };
  platform::UserDefaults::shared().set_write_behind(kDefaultsWriteBehind);
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
    platform::UserDefaults::shared().flush();
    // A quit that did not come through terminate() (the session ending).
    nuvra::WexoNuvraTaskThreads::shared().quit(std::chrono::seconds(3));
    platform::ThreadGroup::process().quit(std::chrono::seconds(3));
  });
  doc_controller.on_documents_changed = [this] { documents_changed(); };
  // Camera files go through the camera-raw window, which shows the open's progress.
  skiabridge::CameraRawDocuments::setCameraRawWindowAvailable(WexoCameraRawWindowController::isAvailable());
  skiabridge::CameraRawDocuments::setOpeningProgressReporter([](double fraction, const std::string& status) {
    WexoCameraRawWindowController::setOpeningProgress(fraction, status);
  });
  // The alert goes in front of the window the user sees: the front document
  // window, or the menu-bar window when no document is open.
  doc_controller.present_open_error = [this](const std::string& name, const std::string& sentence) {
    documents_changed();
    // A palette (Tools) can be the active window with no document open: the
    // alert still goes over the menu-bar window.
    QWidget* parent = doc_controller.documents().empty() && menu_bar_window_ ? menu_bar_window_.data()
                                                                              : QApplication::activeWindow();
    show_open_alert(parent, name, sentence);
  };
}

AppDelegate::~AppDelegate() {
  *alive_ = nullptr;
  if (WexoSplashWindow::exists()) {
    WexoSplashWindow& splash = WexoSplashWindow::shared();
    splash.dismissPanel("quit", true);
    splash.on_new = nullptr;
    splash.on_open = nullptr;
    splash.on_open_recent = nullptr;
    splash.has_documents = nullptr;
    splash.open_recent_paths = nullptr;
  }
  // A plug-in scan started at launch must not outlive the tables it fills.
  if (boot_did_finish_launching) WexoOFXMenuPlugins::shared().finishBackgroundWork();
  doc_controller.on_documents_changed = nullptr;
  delete menu_bar_window_.data();
}

void AppDelegate::awakeFromNib() {
  // From here on debug and info lines are dropped.
  utilities::QiroLogger::shared().set_env(utilities::qiroapp_env::prd);
  utilities::WexoLogFile::log("INFO", "launch");
  install_crash_capture();
  skiabridge::WexoDivuzDebug::setTraceFolder(utilities::WexoLogFile::default_folders().log_folder);
  // Library problems the user must know of (a save that failed, a damaged file set aside).
  WexoActionsStore::setProblemReporter([](const std::string& message) { WexoErrorWindow::report(message); });
  installActionsHost();
  install_script_hosts();
  WexoAIFilterRoads::installOwnerHooks();
  // The headless develop runs its plug-in pass through the raster facade's
  // OpenFX host, as the develop window does.
  korvi::raw::HeskRawDevelopRenderer::setOFXRender(
      [](const std::string& identifier, float* rgba, int width, int height, const std::string& params) {
        nlohmann::json values = nlohmann::json::parse(params, nullptr, false);
        if (!values.is_object()) values = nlohmann::json::object();
        return skiabridge::OFXJob::renderOFXPlugin(identifier, rgba, width, height, values);
      });
  utilities::QiroLogger::shared().debug("Started");
  std::string folders_error;
  if (!WexoURLUtility::create_urls(&folders_error)) {
    utilities::QiroLogger::shared().error("WexoUrlUtility.create_urls() error: " + folders_error);
  }
  mb.build_main_menu();
}

void AppDelegate::applicationDidFinishLaunching() {
  applyAppAppearance();
  WexoNumericFieldEditing::installMonitors();
  install_ofx_question_alert();
  skiabridge::SelectionJob::setGeneralPasteboard(std::make_shared<WexoSystemPasteboard>());
  // Texts measure, and area text reflows around its wrap objects, from the start.
  skiabridge::wexo_install_text_measure();
  skiabridge::WexoInstallAreaWrapReflow();
  // Stands in for the welcome window while nothing is open or about to open.
  if (!menu_bar_window_) {
    menu_bar_window_ = new WexoMenuBarWindow();
    menu_bar_window_->on_close = [this] { terminate(); };
    mb.install_menu_bar(menu_bar_window_);
    if (std::getenv("Wexo_MENU_ICON_AUDIT")) {
      for (const std::string& path : WexoMenuBuilder::collect_items_without_icon(menu_bar_window_)) {
        std::fprintf(stderr, "menu item without icon: %s\n", path.c_str());
      }
    }
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      QRect frame = menu_bar_window_->frameGeometry();
      frame.moveCenter(screen->availableGeometry().center());
      menu_bar_window_->move(frame.topLeft());
    }
  }
  if (doc_controller.documents().empty() && pending_launch_open_urls.empty()) {
    menu_bar_window_->show();
    install_splash();
    WexoSplashWindow::shared().showAtLaunchIfNeeded();
  }
  if (debug_photo_switches(launch_arguments)) {
    std::weak_ptr<AppDelegate*> weak = alive_;
    QTimer::singleShot(kDebugPhotoFirstDelay, qApp, [weak] {
      std::shared_ptr<AppDelegate*> alive = weak.lock();
      if (alive && *alive) (*alive)->debug_divuz_attempt();
    });
  }

  report_previous_launch_crash();
  skiabridge::wexo_paragraph_engine_warmup();
  WexoTextPredictions::install();
  WexoAutoRecovery::shared().start();
  // Snapshots an earlier run left are offered once the launch has settled.
  QTimer::singleShot(kRecoveryOfferDelay, qApp, [weak = std::weak_ptr<AppDelegate*>(alive_)] {
    std::shared_ptr<AppDelegate*> alive = weak.lock();
    if (alive && *alive) WexoAutoRecovery::shared().offerRecovery();
  });
  // Saves killed in an earlier run left their temporaries beside the files.
  platform::set_unfinished_save_notes(platform::application_support_dir() / "Unfinished Saves");
  if (const int removed = platform::remove_unfinished_saves(); removed > 0) {
    utilities::QiroLogger::shared().debug("Removed " + std::to_string(removed) +
                                          " temporary files of interrupted saves");
  }

  utilities::CRPrefUIObj& prefs = utilities::CRPrefUIObj::shared();
  prefs.load_pref();
  if (prefs.settings().sample_document_opened != true) {
    utilities::CRSettings next = prefs.settings();
    next.sample_document_opened = true;
    prefs.set_settings(next);
  }
  utilities::set_feedback_interface_facts(feedback_interface_facts);
  set_feedback_application_services(feedback_application_codecs(),
                                    [] { return WexoFeedbackVideoTranscoder::make(); });
  WexoPalettePanel::install_event_routing();
  // The quit reviews unsaved documents first; the new instance starts only
  // once it went ahead.
  WexoBetaToolsPaletteView::relaunchRoad() = [] { relaunchApplication(); };
  WexoSettingsRoads& settings_roads = WexoSettingsRoads::shared();
  settings_roads.applyViewPreferences = [] { WexoDocManager::apply_view_preferences_to_all_windows(); };
  settings_roads.broadcastProof = [] { WexoColorProofRoad::broadcast(); };
  settings_roads.applyDiagnosticsSwitch = [] { applyDiagnosticsSwitchToOpenDocuments(); };
  settings_roads.relaunch = [] { relaunchApplication(); };
  WexoPaletteManager::shared().restoreVisibility(nullptr);
  // The first opening of Settings is fast when its window was built before.
  QTimer::singleShot(kSettingsWarmUpDelay, qApp, [] {
    WexoSettingsWindowController& settings = WexoSettingsWindowController::shared();
    if (!settings.window()) settings.warmUp(settings.ensureWindow());
  });
  // The palette's history hears every outcome, also those of reports an
  // earlier launch left in the outbox.
  WexoFeedbackChatVM::shared();
  utilities::WexoFeedbackQueue::shared().start();
  memory_pressure_.start(
      [] { platform::NotificationCenter::shared().post_now(platform::kMemoryPressureNotification); });
  utilities::startAppSupportKeepAlive();
  // Outside MCP clients reach the running application through the bridge
  // folder; requests are refused while external control is off.
  WexoMCPBridgeHost::shared().start();
  // Scripts open and make documents through the same roads as the MCP tools.
  wexo_script_open_road() = [](const std::string& tool, const nlohmann::json& args,
                               std::function<void(const nlohmann::json&)> reply) {
    if (tool == "bq_open") mcp_bq_open(args, std::move(reply));
    else mcp_bq_new_document(args, std::move(reply));
  };
  // The installed plug-in list: the cache while the folders are unchanged,
  // else a background scan; watched from here on.
  WexoOFXMenuPlugins::shared().startAtLaunchIfNeeded();

  // Usage analytics, when the user shares them; the launch does not wait.
  platform::main_queue_post([] { utilities::configureAnalytics(); });
  QObject::connect(qApp, &QGuiApplication::applicationStateChanged, qApp, [](Qt::ApplicationState state) {
    utilities::QiroVantryLite& analytics = utilities::QiroVantryLite::shared();
    if (state == Qt::ApplicationActive) analytics.applicationDidUnhide();
    else if (state == Qt::ApplicationInactive) analytics.applicationDidResignActive();
    else analytics.applicationDidHide();
  });

  boot_did_finish_launching = true;
  if (!pending_launch_open_urls.empty()) {
    std::vector<std::filesystem::path> urls;
    urls.swap(pending_launch_open_urls);
    std::weak_ptr<AppDelegate*> weak = alive_;
    platform::main_queue_post([weak, urls] {
      std::shared_ptr<AppDelegate*> alive = weak.lock();
      if (alive && *alive) (*alive)->open_launch_urls(urls);
    });
  }
}

void AppDelegate::application_openURLs(const std::vector<std::filesystem::path>& urls) {
  if (boot_did_finish_launching) {
    open_launch_urls(urls);
    return;
  }
  pending_launch_open_urls.insert(pending_launch_open_urls.end(), urls.begin(), urls.end());
}

void AppDelegate::open_launch_urls(const std::vector<std::filesystem::path>& urls) {
  for (const auto& url : urls) doc_controller.openDocumentWithContentsOfURL(url, true, nullptr);
  LaunchPrefetch::shared().discard();
  documents_changed();
}

void AppDelegate::debug_divuz_attempt() {
  std::optional<WexoDebugPhotoSwitches> switches = debug_photo_switches(launch_arguments);
  if (!switches) return;
  ++debug_divuz_attempts_;
  skiabridge::WexoDivuzDebug::trace("--debug-photo attempt " + std::to_string(debug_divuz_attempts_) + ": " +
                                    switches->image_path + " png=" + switches->frame_png.value_or("-") +
                                    " steps=" + std::to_string(switches->zoom_steps));
  if (runDebugDivuz(switches->image_path, switches->frame_png, switches->zoom_steps)) return;
  if (debug_divuz_attempts_ >= kDebugPhotoMaxAttempts) return;
  std::weak_ptr<AppDelegate*> weak = alive_;
  QTimer::singleShot(kDebugPhotoRetryDelay, qApp, [weak] {
    std::shared_ptr<AppDelegate*> alive = weak.lock();
    if (alive && *alive) (*alive)->debug_divuz_attempt();
  });
}

void AppDelegate::install_splash() {
  WexoSplashWindow& splash = WexoSplashWindow::shared();
  splash.on_new = [this] { doc_controller.newDocument(); };
  splash.on_open = [this] { doc_controller.openDocument(); };
  splash.on_open_recent = [this](const std::string& path) {
    doc_controller.openDocumentWithContentsOfURL(path, true, nullptr);
  };
  splash.has_documents = [this] { return !doc_controller.documents().empty(); };
  splash.open_recent_paths = [] { return WexoRecentDocuments::paths(); };
}

void AppDelegate::documents_changed() {
  if (!menu_bar_window_ || !boot_did_finish_launching) return;
  // The last document closed: the welcome window comes back, unless quitting.
  if (doc_controller.documents().empty() && !WexoQuitReview::appTerminating && !menu_bar_window_->isVisible()) {
    install_splash();
    platform::main_queue_post([alive = std::weak_ptr<AppDelegate*>(alive_)] {
      std::shared_ptr<AppDelegate*> held = alive.lock();
      if (held && *held && (*held)->doc_controller.documents().empty() && !WexoQuitReview::appTerminating) {
        WexoSplashWindow::shared().showAtLaunchIfNeeded();
      }
    });
  }
  if (doc_controller.documents().empty() == menu_bar_window_->isVisible()) return;
  if (doc_controller.documents().empty()) {
    menu_bar_window_->show();
  } else {
    menu_bar_window_->hide();
  }
}

void AppDelegate::terminate() {
  WexoQuitReview::appTerminating = true;
  if (WexoQuitReview::quitReviewed || !WexoAutoRecovery::hasEditedDocuments()) {
    answer_quit(true);
    return;
  }
  if (WexoQuitReview::quitReviewInProgress) {
    // A second quit while the review shows: this one is called off; the
    // first still waits for its review.
    WexoQuitReview::appTerminating = false;
    WexoQuitReview::quitReviewed = false;
    return;
  }
  std::weak_ptr<AppDelegate*> weak = alive_;
  WexoQuitReview::start([weak](bool reviewed) {
    std::shared_ptr<AppDelegate*> alive = weak.lock();
    if (alive && *alive) (*alive)->answer_quit(reviewed);
  });
}

void AppDelegate::answer_quit(bool reviewed) {
  if (!reviewed) {
    WexoQuitReview::appTerminating = false;
    WexoQuitReview::quitReviewed = false;
    return;
  }
  applicationWillTerminate();
  if (terminate_now) terminate_now();
}

void AppDelegate::applicationWillTerminate() {
  WexoMCPBridgeHost::shared().stop();
  // The AI commands' network threads hold documents: they stop now, while
  // the windows and the process's statics are still there.
  nuvra::WexoNuvraTaskThreads::shared().quit(std::chrono::seconds(3));
  // The background jobs (requests, full develops, saves) end before the statics go.
  platform::ThreadGroup::process().quit(std::chrono::seconds(3));
  utilities::QiroVantryLite::shared().applicationWillTerminate();
  WexoAutoRecovery::shared().quit(WexoQuitReview::quitReviewed);
  WexoSmartObjectEditor::removeTemporaryFiles();
  skiabridge::OFXJob::unloadOFXPlugins();
}

}  // namespace brenlow
