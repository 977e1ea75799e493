// Blocking dialogs and the places of standalone windows.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/dialogs/WexoModalDialogSession.h"
#include "Brenlow/models/placement/window_placement.h"
#include "Brenlow/tests/palette_fixture.h"
#include "Brenlow/windowing/window_frame_autosave.h"
#include "Brenlow/windowing/window_levels.h"

namespace brenlow {

namespace {

using namespace std::chrono_literals;

// runModal() blocks until its dialog ends, so these tests work from inside the run: a hook
// receives the window and session, queues a timer, and the timer's callback ends the dialog or
// measures it. Results are copied into locals and checked once runModal() has returned. The last
// test runs no dialog; it places plain widgets through restoreFrame() and depends on a cascade
// counter and user defaults that outlive a single window.
class ModalDialog : public PaletteFixture {
 protected:
  // The hook is static and its lambdas refer to a test's locals, so it is cleared before another
  // dialog could call it.
  void TearDown() override {
    WexoModalDialogSession::on_shown_for_testing() = nullptr;
    PaletteFixture::TearDown();
  }
};

// The Palette Options dialog's shape: a field and an OK button that ends it.
QWidget* options_view(std::function<void()> end, QLineEdit** field_out = nullptr) {
  auto* view = new QWidget();
  auto* layout = new QVBoxLayout(view);
  layout->addWidget(new QLabel("Row size"));
  auto* field = new QLineEdit("24");
  layout->addWidget(field);
  auto* ok = new QPushButton("OK");
  // The view is the connection's context, so the connection ends with it; end is copied in and
  // stays callable after this function returns.
  QObject::connect(ok, &QPushButton::clicked, view, [end] { end(); });
  layout->addWidget(ok);
  if (field_out) *field_out = field;
  return view;
}

TEST_F(ModalDialog, each_way_of_ending_stops_the_run_once_and_hides_the_window) {
  enum class Ending { end_action, escape, close_button };
  for (Ending ending : {Ending::end_action, Ending::escape, Ending::close_button}) {
    // Becomes null when the window is deleted. That separates the two stages checked below: hidden
    // when the run returns, deleted after settle().
    QPointer<WexoAuxDialogWindow> shown;
    WexoModalDialogSession* session = nullptr;
    // -1 would show that the timer never ran.
    int stops_seen = -1;
    std::function<void()> kept_end;
    WexoModalDialogSession::on_shown_for_testing() = [&](WexoAuxDialogWindow* window, WexoModalDialogSession* s) {
      shown = window;
      session = s;
      // The timer fires while runModal() is still blocking, so the captured references are alive.
      QTimer::singleShot(30, [&, ending] {
        switch (ending) {
          case Ending::end_action:
            kept_end();
            kept_end();  // a second request does nothing
            break;
          case Ending::escape:
            shown->cancel_operation();
            break;
          case Ending::close_button:
            shown->close();
            break;
        }
        // Counted during the run, while the session still exists.
        stops_seen = session->stops();
      });
    };
    WexoFloatingDialog::runModal("Palette Options", true, [&](std::function<void()> end) {
      kept_end = end;
      return options_view(end);
    });
    ASSERT_TRUE(shown);
    EXPECT_EQ(stops_seen, 1) << static_cast<int>(ending);
    EXPECT_FALSE(shown->isVisible());
    EXPECT_EQ(window_level(shown), wexo_level::modal_panel);
    settle();
    kept_end();  // after the run: nothing
    EXPECT_FALSE(shown);
  }
}

TEST_F(ModalDialog, the_dialog_is_centred_sized_to_its_content_with_its_first_field_focused) {
  QLineEdit* field = nullptr;
  bool focused = false;
  QSize size;
  skiabridge::WexoPoint origin, centred;
  WexoModalDialogSession::on_shown_for_testing() = [&](WexoAuxDialogWindow* window, WexoModalDialogSession*) {
    // window is copied because it is a parameter of the hook, which has returned by the time the
    // timer fires.
    QTimer::singleShot(60, [&, window] {
      // Having "24" selected means the field's whole text is marked, so typing would replace it.
      focused = field->hasFocus() && field->selectedText() == "24";
      size = window->size();
      origin = window_frame(window).origin();
      centred = centered_origin(window_frame(window), wexo_screen_of(window->screen())->visible);
      window->cancel_operation();
    });
  };
  WexoFloatingDialog::runModal("Auto Range Options", true,
                               [&](std::function<void()> end) { return options_view(end, &field); });
  EXPECT_TRUE(focused);
  EXPECT_GT(size.width(), 1);
  EXPECT_EQ(origin, centred);
}

TEST_F(ModalDialog, standalone_windows_cascade_from_the_centre_and_a_saved_frame_wins) {
  // The counter is shared by all windows, so it starts from zero here to make the first one land
  // in the centre.
  WexoFloatingDialog::cascadeCounter() = 0;
  const WexoScreen screen = *wexo_main_screen();
  std::vector<std::unique_ptr<QWidget>> windows;
  std::vector<skiabridge::WexoPoint> origins;
  for (int i = 0; i < 3; ++i) {
    windows.push_back(std::make_unique<QWidget>());
    windows.back()->resize(300, 200);
    WexoFloatingDialog::restoreFrame(windows.back().get(), "WexoTestWindow" + std::to_string(i));
    origins.push_back(window_frame(windows.back().get()).origin());
  }
  const skiabridge::WexoPoint centre = centered_origin({0, 0, 300, 200}, screen.visible);
  EXPECT_EQ(origins[0], centre);
  EXPECT_EQ(origins[1], cascaded_origin({centre.x, centre.y, 300, 200}, screen.visible, 1));
  // Two steps from the centre move the window 52 to the right and 52 down in y, which is 26 a
  // step.
  EXPECT_EQ(origins[2], (skiabridge::WexoPoint{centre.x + 52, centre.y - 52}));
  platform::UserDefaults::shared().set(window_frame_key("WexoHelpWindow"), rect_string({40, 50, 320, 240}));
  QWidget help;
  WexoFloatingDialog::restoreFrame(&help, "WexoHelpWindow");
  EXPECT_EQ(window_frame(&help), (WexoRect{40, 50, 320, 240}));
  // Still three: a window with a saved frame takes no place in the cascade.
  EXPECT_EQ(WexoFloatingDialog::cascadeCounter(), 3);
  // These defaults are shared, so the saved frame is removed or a later window of that name would
  // pick it up.
  platform::UserDefaults::shared().remove(window_frame_key("WexoHelpWindow"));
}

}  // namespace

}  // namespace brenlow
