// Process entry of Korvi: one executable, three modes chosen from the
// command line before anything else runs.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Brenlow/AppDelegate.h"
#include "Brenlow/WexoMainQueueDriver.h"
#include "Brenlow/app_instance.h"
#include "Brenlow/models/mcp/WexoMCPStdioServer.h"
#include "Brenlow/doc-manager/launch_prefetch.h"
#include "Brenlow/process_modes.h"
#include "Brenlow/windowing/window_order.h"
#include "SkiaBridge/pdf-import/pdf_page_svg.h"
#include "SkiaBridge/raster-facade/ofx_job.h"
#include "SkiaBridge/wexoofx/render_child.h"
#include "platform/perf_log.h"

namespace {

// Logs once how long after main the first window came on screen; the time
// before main (dynamic linking) is what a launcher sees beyond it.
class FirstWindowStamp final : public QObject {
 public:
  explicit FirstWindowStamp(double main_ms) : main_ms_(main_ms) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose) {
      if (auto* window = qobject_cast<QWindow*>(watched); window && window->isExposed()) {
        platform::perf_log("launch: first window on screen " + platform::perf_ms(platform::now_ms() - main_ms_) +
                           " ms after main");
        qApp->removeEventFilter(this);
        deleteLater();
      }
    }
    return false;
  }

 private:
  double main_ms_;
};

int run_application(int argc, char** argv, double main_ms) {
  // A Korvi already runs for this user: it opens the files, this one ends.
  if (brenlow::hand_to_running_instance(std::vector<std::string>(argv, argv + argc))) return 0;
  // The files to open are read and decoded while Qt starts and the window is
  // made. Qt's own options among them are never asked for, so unused.
  std::vector<std::filesystem::path> early;
  for (const std::string& file : brenlow::launch_file_arguments(std::vector<std::string>(argv, argv + argc))) {
    early.emplace_back(file);
  }
  brenlow::LaunchPrefetch::shared().start(early);
  // Palettes and dialogs are placed by the application, which Wayland does not
  // allow: prefer X11 (XWayland too) unless the user chose a platform.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") != nullptr) {
    setenv("QT_QPA_PLATFORM", "xcb", 0);
  }
  QApplication app(argc, argv);
  if (platform::perf_log_enabled()) app.installEventFilter(new FirstWindowStamp(main_ms));
  QApplication::setApplicationName("Korvi");
  // Lets the desktop match the windows to the installed entry and its icon.
  QApplication::setDesktopFileName("org.korvi.Korvi");
  QApplication::setQuitOnLastWindowClosed(false);
  brenlow::install_qt_main_queue_driver();

  brenlow::AppDelegate delegate;
  delegate.awakeFromNib();
  std::vector<std::string> args;
  for (const QString& arg : QApplication::arguments()) args.push_back(arg.toStdString());
  delegate.launch_arguments = args;
  std::vector<std::filesystem::path> files;
  for (const std::string& file : brenlow::launch_file_arguments(args)) files.emplace_back(file);
  if (!files.empty()) delegate.application_openURLs(files);
  brenlow::serve_running_instance([&delegate](std::vector<std::filesystem::path> handed) {
    if (!handed.empty()) {
      delegate.application_openURLs(handed);
      return;
    }
    // Started again without files: the running Korvi comes forward.
    QWidget* front = brenlow::wexo_main_window();
    if (!front) front = delegate.menu_bar_window();
    if (front) {
      front->raise();
      front->activateWindow();
    }
  });
  QTimer::singleShot(0, [&delegate] { delegate.applicationDidFinishLaunching(); });
  return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  const double main_ms = platform::now_ms();
  std::vector<std::string> args(argv, argv + argc);
  switch (brenlow::choose_process_mode(args)) {
    case brenlow::WexoProcessMode::usage: {
      std::string program = args.empty() ? std::string() : std::filesystem::path(args[0]).filename().string();
      std::fputs(brenlow::usage_text(program).c_str(), stdout);
      return 0;
    }
    case brenlow::WexoProcessMode::version:
      std::fputs(brenlow::version_text().c_str(), stdout);
      return 0;
    case brenlow::WexoProcessMode::mcp_stdio_server:
      // No application object and no window: a small server on stdio.
      brenlow::WexoMCPStdioServer::run();
    case brenlow::WexoProcessMode::ofx_probe:
      return skiabridge::OFXJob::runOFXProbeWithArguments(brenlow::ofx_probe_arguments(args));
    case brenlow::WexoProcessMode::pdf_to_svg:
      // No application object: the page on stdin, its SVG on stdout.
      return skiabridge::run_pdf_to_svg_process(args);
    case brenlow::WexoProcessMode::ofx_render_child:
      // No application object and no crash capture: a plug-in's crash here
      // is the render's failure, which the parent reports.
      return wexoofx::run_render_child(argc, argv);
    case brenlow::WexoProcessMode::application:
      break;
  }
  return run_application(argc, argv, main_ms);
}
