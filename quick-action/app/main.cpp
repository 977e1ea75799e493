// korvi-quick-action: the program the file managers' actions start.
//   korvi-quick-action --kind <raw value> [--name <title>] FILE…
// Exit status: 0 done, 1 some files failed (listed in an alert, or on
// standard error without a display), 2 no usable --kind, 3 no file given,
// 4 cancelled, 64 a command line that could not be understood.

#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include "quick-action/app/headless_ui.h"
#include "quick-action/app/profile_view_controller.h"
#include "quick-action/app/program_context.h"
#include "quick-action/app/qt_ui.h"
#include "quick-action/request/command_line.h"

#ifndef KORVI_QA_VERSION
#define KORVI_QA_VERSION "0"
#endif

namespace {

using namespace quickaction;

// One variable that is set and not empty is enough; an empty value counts as unset.
// QT_QPA_PLATFORM is included so that a run naming a Qt platform, such as offscreen, takes the Qt
// path without a display server.
bool has_display() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

bool wants_chooser(const QuickActionRequest& request) {
  return kind_from_option(request.kind) == KorviQuickActionKind::convertColorProfile;
}

// The context gets no callback because there is no event loop to leave: HeadlessUI::run asks
// hasEnded before each piece of work it takes.
int run_headless(const QuickActionRequest& request) {
  HeadlessUI ui;
  ProgramContext context(nullptr);
  if (wants_chooser(request)) {
    std::fprintf(stderr, "Convert Color Profile needs a display to choose the profile.\n");
    return exit_status(user_cancelled_error());
  }
  KorviQuickActionRequestHandler().beginRequest(request, context, ui);
  ui.run([&] { return context.hasEnded(); });
  return context.exitStatus();
}

int run_with_windows(int argc, char** argv, const QuickActionRequest& request) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Korvi Quick Action");
  // Closing an alert or the panel must not stop the event loop, since the request may still be
  // running; the context's callback stops it when the request ends.
  QApplication::setQuitOnLastWindowClosed(false);
  QtUI ui(&app);
  ProgramContext context([](int status) { QCoreApplication::exit(status); });
  if (wants_chooser(request)) {
    QuickActionDefaults defaults;
    ProfileChooser chooser(defaults, KorviColorProfileCatalog::builtIn(), KorviColorProfileCatalog::installed());
    KorviQuickActionProfileViewController panel(chooser, request, context, ui);
    panel.show();
    const int status = QApplication::exec();
    // The event loop can also be left by something other than the context; only then does its own
    // status count.
    return context.hasEnded() ? context.exitStatus() : status;
  }
  KorviQuickActionRequestHandler().beginRequest(request, context, ui);
  // beginRequest may end the request before the loop has started. QCoreApplication::exit does
  // nothing at that point, so entering exec would wait for an end that has already happened.
  if (context.hasEnded()) return context.exitStatus();
  const int status = QApplication::exec();
  return context.hasEnded() ? context.exitStatus() : status;
}

}  // namespace

int main(int argc, char** argv) {
  // Skips the program name; the parser sees only the arguments after it.
  const CommandLine command = parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
  switch (command.action) {
    case CommandLine::Action::help:
      std::fputs(usage_text().c_str(), stdout);
      return 0;
    case CommandLine::Action::version:
      std::printf("korvi-quick-action %s\n", KORVI_QA_VERSION);
      return 0;
    case CommandLine::Action::usage_error:
      std::fprintf(stderr, "%s\nTry korvi-quick-action --help.\n", command.message.c_str());
      return kUsageExitStatus;
    case CommandLine::Action::run: break;
  }
  return has_display() ? run_with_windows(argc, argv, command.request) : run_headless(command.request);
}
