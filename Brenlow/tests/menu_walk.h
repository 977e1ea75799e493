#pragma once

// The menu walk, shared by the programs that run it for some of the modes:
// every row the menu bar enables does its work. On a document of each mode,
// each enabled item is triggered (its dialog confirmed with OK, its prompts
// answered with their default button) and must end without an error line or
// a warning alert. Opening the menus writes no Qt warning.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/WexoMenuBuilder.h"
#include "Brenlow/doc-manager/WexoNewDocumentController.h"
#include "Brenlow/dialogs/WexoErrorWindow.h"
#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/models/menus/WexoDocState.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "platform/main_queue.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

// What Qt writes while a test watches: warnings and worse.
struct QtMessages {
  std::mutex lock;
  std::vector<std::string> lines;
};

QtMessages& qt_messages() {
  static QtMessages* messages = new QtMessages();
  return *messages;
}

void collect_qt_message(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtDebugMsg || type == QtInfoMsg) return;
  // The offscreen platform's notes on what it cannot do say nothing of Korvi.
  if (text.startsWith("This plugin does not support")) return;
  std::lock_guard<std::mutex> hold(qt_messages().lock);
  qt_messages().lines.push_back(text.toStdString());
}

std::vector<std::string> take_qt_messages() {
  std::lock_guard<std::mutex> hold(qt_messages().lock);
  return std::exchange(qt_messages().lines, {});
}

// Answers whatever modal window a command opens: a message box with its
// default button (a warning with nothing to choose is kept as a failure),
// any other dialog with Cancel, so that nothing waits for a person.
class ModalAnswerer : public QObject {
 public:
  ModalAnswerer() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { answer(); });
    timer_.start();
  }
  std::vector<std::string> alerts;

 private:
  void answer() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      const bool warns = box->icon() == QMessageBox::Warning || box->icon() == QMessageBox::Critical;
      if (warns && box->buttons().size() <= 1) {
        alerts.push_back((box->text() + " — " + box->informativeText()).toStdString());
      }
      QAbstractButton* button = box->defaultButton();
      if (!button && !box->buttons().isEmpty()) button = box->buttons().front();
      if (button) {
        button->click();
        return;
      }
    }
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      dialog->reject();
    } else {
      modal->close();
    }
  }
  QTimer timer_;
};

struct Leaf {
  std::string path;
  QPointer<QAction> action;
};

// Opens every menu and submenu as the menu bar would and lists the enabled
// items that run a command.
void enabled_leaves(QMenu* menu, const std::string& path, std::vector<Leaf>& out) {
  emit menu->aboutToShow();
  for (QAction* action : menu->actions()) {
    if (action->isSeparator() || !action->isEnabled() || !action->isVisible()) continue;
    // A shared chord is only shown, after a tab.
    const std::string here = path + " > " + action->text().section('\t', 0, 0).replace("&&", "&").toStdString();
    if (action->menu()) {
      enabled_leaves(action->menu(), here, out);
    } else {
      out.push_back({here, action});
    }
  }
}

std::vector<Leaf> enabled_leaves(QMainWindow* window) {
  std::vector<Leaf> out;
  for (QAction* top : window->menuBar()->actions()) {
    if (top->menu()) enabled_leaves(top->menu(), top->text().toStdString(), out);
  }
  return out;
}

// Rows that end the window or the application: the window road's own
// tests run them.
bool ends_the_session(const std::string& path) {
  // Split Channels closes the document it splits once every channel has its own.
  for (const char* row :
       {"File > Close", "File > Close All", "File > Quit Korvi", "Window > Minimise All", "Mode > Split Channels"}) {
    if (path == row) return true;
  }
  return false;
}

const char* mode_name(int mode) {
  static const char* const names[] = {"Bitmap", "Grayscale", "Indexed", "RGB", "CMYK", "Lab", "Multichannel"};
  return names[mode];
}

class MenuRowsRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qt_test_application();
    if (!WexoMenuBuilder::current()) builder_ = std::make_unique<WexoMenuBuilder>();
    WexoMenuBuilder::current()->build_main_menu();
    previous_handler_ = qInstallMessageHandler(collect_qt_message);
    take_qt_messages();
  }
  void TearDown() override {
    qInstallMessageHandler(previous_handler_);
    run_events_for(20ms);
  }

  // A shown window whose canvas shows a new `mode` document; `layered`: a
  // transparent layer over nothing, everything selected.
  Document* open_document(int mode, bool layered) {
    auto* document = new Document();
    std::string error;
    skiabridge::RasterSession& model = document->doc_gui->raster().ensure_divuz_model();
    EXPECT_TRUE(model.files().newDocumentWithWidth(24, 16, 72, mode, layered ? 2 : 0, 0, &error)) << error;
    document->makeWindowControllers();
    document->showWindows();
    WexoDocManager& controller = *document->doc_gui;
    run_events_until(
        [&] {
          return controller.document().boot().editor_data_loaded && controller.document().main_skia_view() &&
                 controller.document().main_skia_view()->canvas().isDivuzDocument();
        },
        5000ms);
    if (layered) EXPECT_TRUE(model.selection().selectAll(&error)) << error;
    run_events_for(20ms);
    return document;
  }

  // Lets what a row started finish: the event loop runs until the main queue
  // holds nothing for a few turns, within a bound for rows that keep it busy.
  static void settle() {
    const auto start = std::chrono::steady_clock::now();
    int quiet = 0;
    run_events_until(
        [&] {
          quiet = platform::drain_main_queue() ? 0 : quiet + 1;
          return quiet >= 3 && std::chrono::steady_clock::now() - start >= 3ms;
        },
        200ms);
  }

  // Closes the dialog a row left open, after pressing its OK button.
  static void confirm_dialog(WexoDocManager& controller) {
    std::shared_ptr<WexoFloatingDialog> dialog = controller.dialogs().aux_dialog();
    if (!dialog || dialog->didClose() || !dialog->window()) return;
    for (QPushButton* button : dialog->window()->findChildren<QPushButton*>()) {
      if (button->text().remove('&') == "OK" && button->isVisible() && button->isEnabled()) {
        button->click();
        break;
      }
    }
    settle();
    if (controller.dialogs().aux_dialog() && !controller.dialogs().aux_dialog()->didClose())
      controller.dialogs().close_aux_dialog();
  }

  // Puts the document back as it was opened: every step undone, Quick Mask off.
  static void restore(WexoDocManager& controller, std::int64_t opened_at) {
    skiabridge::RasterSession& model = *controller.raster().divuz_model();
    if (model.quickMaskActive()) model.channelsAndMasks().toggleQuickMask(nullptr);
    for (int guard = 0; model.undoCursor() > opened_at && guard < 64; ++guard) controller.raster().divuz_undo();
    settle();
  }

  std::unique_ptr<WexoMenuBuilder> builder_;
  QtMessageHandler previous_handler_ = nullptr;
};

// One document state: a mode, and either a background alone or a layer with
// everything selected. Each is a test of its own, so that a run can spread them.
struct WalkState {
  int mode;
  bool layered;
};

class MenuRowsWalk : public MenuRowsRun, public ::testing::WithParamInterface<WalkState> {
 protected:
  static std::set<Document*> open_documents() {
    std::set<Document*> out;
    if (WexoNewDocumentController* documents = WexoNewDocumentController::shared())
      for (Document* document : documents->documents())
        if (!document->isClosed()) out.insert(document);
    return out;
  }
};

TEST_P(MenuRowsWalk, every_enabled_row_runs_without_an_error) {
  const WalkState walk = GetParam();
  ModalAnswerer answerer;
  const WexoErrorLog& errors = WexoErrorWindow::shared().log();
  std::map<std::string, std::vector<std::string>> failures;  // row -> what went wrong
  std::set<std::string> ran;
  Document* document = open_document(walk.mode, walk.layered);
  QPointer<WexoDocWindowController> window(document->windowController());
  ASSERT_TRUE(window);
  WexoDocManager& controller = *document->doc_gui;
  const std::int64_t opened_at = controller.raster().divuz_model()->undoCursor();
  for (const Leaf& leaf : enabled_leaves(window)) {
    if (ends_the_session(leaf.path) || !leaf.action) continue;
    // The row is asked again against the document as it is now.
    WexoInputEvent::begin_next();
    WexoMenuBuilder::refresh_enabled_states(window);
    if (!leaf.action->isEnabled()) continue;
    const std::size_t logged = errors.entry_count();
    const std::size_t alerted = answerer.alerts.size();
    ran.insert(leaf.path);
    const std::set<Document*> open_before = open_documents();
    leaf.action->trigger();
    settle();
    confirm_dialog(controller);
    platform::drain_main_queue();
    // Rows that make a document of their own (Calculations) leave none behind for the next row.
    for (Document* made : open_documents())
      if (!open_before.count(made)) made->close();
    settle();
    if (errors.entry_count() > logged) failures[leaf.path].push_back(errors.last_entry());
    if (answerer.alerts.size() > alerted) failures[leaf.path].push_back(answerer.alerts.back());
    restore(controller, opened_at);
    WexoInputEvent::end();
    ASSERT_TRUE(window) << leaf.path << " closed the window";
  }
  document->close();
  run_events_until([&] { return window.isNull(); }, 2000ms);
  // The walk reached rows of every kind: the selection and the view in every
  // state; filters with and without a dialog, dialogs of the Image menu and
  // conversions on an RGB document.
  std::vector<const char*> expected = {"Select > All", "View > Fit In Window"};
  if (walk.mode == 3) {
    expected.insert(expected.end(), {"Filter > Blur > Gaussian Blur…", "Filter > Sharpen > Sharpen",
                                     "Image > Image Size…", "Image > Canvas Size…", "Mode > CMYK Color"});
  }
  for (const char* row : expected) EXPECT_EQ(ran.count(row), 1u) << row << " was never run";
  // What the Window rows showed is put away for the tests that follow.
  for (const std::string& name : WexoPaletteManager::paletteNames()) {
    if (WexoPaletteManager::shared().isPaletteVisible(name)) WexoPaletteManager::shared().hidePaletteAndPersist(name);
  }
  WexoErrorWindow::shared().hide();
  run_events_for(20ms);
  for (const auto& [row, what] : failures) {
    ADD_FAILURE() << row << " is enabled but fails:\n  " << ::testing::PrintToString(what);
  }
  EXPECT_EQ(take_qt_messages(), std::vector<std::string>{});
}

// The walk states of the modes first..last, each as a background alone and
// as a layer with everything selected.
inline std::vector<WalkState> walk_states(int first, int last) {
  std::vector<WalkState> states;
  for (int mode = first; mode <= last; ++mode) {
    for (bool layered : {false, true}) states.push_back({mode, layered});
  }
  return states;
}

inline std::string walk_state_name(const ::testing::TestParamInfo<WalkState>& info) {
  return std::string(mode_name(info.param.mode)) + (info.param.layered ? "_layer_and_selection" : "_background");
}

}  // namespace
}  // namespace brenlow
