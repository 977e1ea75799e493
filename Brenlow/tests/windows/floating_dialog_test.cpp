// The floating dialog host: sizing to the content, centring, attachment to
// the document window, keys, undo routing, deactivation and closing. With
// KORVI_TEST_ON_SCREEN=1 and KORVI_DIALOGS_LOOK_MS set, a shown dialog stays
// up that long above its document window, to be looked at.
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdlib>

#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/dialogs/WexoVibrantDialogHost.h"
#include "Brenlow/dialogs/dialog_bridges.h"
#include "Brenlow/models/placement/window_placement.h"
#include "Brenlow/tests/palette_fixture.h"
#include "Brenlow/windowing/WexoChildWindows.h"
#include "Brenlow/windowing/window_frame_autosave.h"
#include "Brenlow/windowing/window_levels.h"
#include "platform/notification_center.h"
#include "Brenlow/doc-manager/WexoWindowDialogs.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"

namespace brenlow {

namespace {

using namespace std::chrono_literals;

// A content of a fixed fitting size, with one text field and a button.
QWidget* content(QSize size = QSize(300, 180)) {
  // Each call builds a new widget with no parent, which make() or present_aux_dialog() is then
  // given.
  auto* widget = new QWidget();
  auto* layout = new QVBoxLayout(widget);
  layout->addWidget(new QLabel("Radius"));
  auto* field = new QLineEdit("12");
  // The tests look the field up by this name with findChild(), and press() sends its keys there,
  // so a rename has to be made in both places.
  field->setObjectName("radius");
  layout->addWidget(field);
  layout->addWidget(new QPushButton("OK"));
  // This sets minimum and maximum alike, so the size wins over whatever the layout would ask for.
  widget->setFixedSize(size);
  return widget;
}

// A content whose fitting size the test sets.
class HintedContent : public QWidget {
 public:
  // There is no layout in this widget, so `hint` alone decides what sizeHint() answers.
  QSize hint{300, 180};
  QSize sizeHint() const override { return hint; }
  void set_hint(QSize size) {
    hint = size;
    // Qt may go on using the old hint until it is told that the geometry changed. The tests still
    // post kRefitNotification afterwards to have the dialog refit.
    updateGeometry();
  }
};

WexoFloatingDialog::Options titled(const char* title) {
  WexoFloatingDialog::Options options;
  options.title = title;
  return options;
}

// sendEvent() delivers before it returns, so a test can check its counter on the next line, and
// the event can live on the stack. A key the target does not accept goes on to its parent widgets,
// which is how a key sent to the field can reach the dialog window.
void press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent event(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(target, &event);
}

class FloatingDialog : public PaletteFixture {};

TEST_F(FloatingDialog, autosave_names_carry_the_title_and_the_resizable_mark) {
  EXPECT_EQ(WexoFloatingDialog::autosaveName("Gaussian Blur", false), "WexoAuxDialog.frame.Gaussian Blur");
  EXPECT_EQ(WexoFloatingDialog::autosaveName("Liquify", true), "WexoAuxDialog.frame.Liquify.r3");
  auto fixed = WexoFloatingDialog::make(content(), titled("Gaussian Blur"));
  fixed->show();
  EXPECT_EQ(frame_autosave_name(fixed->window()), "WexoAuxDialog.frame.Gaussian Blur");
  WexoFloatingDialog::Options plain = titled("Warp");
  plain.resizable = true;
  // With remembersSize off the window gets no autosave name at all, not even the one with the
  // resizable mark.
  plain.remembersSize = false;
  auto forgetful = WexoFloatingDialog::make(content(), plain);
  forgetful->show();
  EXPECT_EQ(frame_autosave_name(forgetful->window()), "");
  fixed->close();
  forgetful->close();
  settle();
}

TEST_F(FloatingDialog, a_dialog_opens_sized_to_its_content_centred_above_its_window_with_its_field_focused) {
  Document* doc = open_document();
  auto dialog = WexoFloatingDialog::make(content(), titled("Gaussian Blur"));
  dialog->show();
  settle();
  WexoAuxDialogWindow* window = dialog->window();
  EXPECT_EQ(window->size(), QSize(300, 180));
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  // make() was handed no parent, so the dialog found the open document's window by itself.
  EXPECT_EQ(dialog->parentWindow(), doc->windowController());
  EXPECT_EQ(WexoChildWindows::shared().parent_of(window), doc->windowController());
  EXPECT_EQ(window_level(window), wexo_level::dialog);
  const WexoScreen screen = *wexo_screen_of(doc->windowController()->screen());
  // The expected origin is computed from the frame the window has now and the visible area of its
  // screen, so the check holds for any screen size.
  EXPECT_EQ(window_frame(window).origin(), centered_origin(window_frame(window), screen.visible));
  EXPECT_EQ(window->windowOpacity(), 1.0);
  auto* field = window->findChild<QLineEdit*>("radius");
  EXPECT_TRUE(field->hasFocus());
  // The whole text is selected, so that typing replaces the value.
  EXPECT_EQ(field->selectedText(), "12");
  // content() leaves the button's focus policy alone, so NoFocus comes from the dialog.
  EXPECT_EQ(window->findChild<QPushButton*>()->focusPolicy(), Qt::NoFocus);
  ASSERT_EQ(WexoFloatingDialog::openDialogs().size(), 1u);
  if (const char* look = std::getenv("KORVI_DIALOGS_LOOK_MS")) run_events_for(std::chrono::milliseconds(std::atoi(look)));
  dialog->close();
  settle();
  EXPECT_TRUE(WexoFloatingDialog::openDialogs().empty());
}

TEST_F(FloatingDialog, escape_closes_calls_on_close_once_and_returns_the_keyboard_to_the_canvas) {
  Document* doc = open_document();
  int closes = 0;
  WexoFloatingDialog::Options options = titled("Move");
  // The callback holds a reference to `closes`, which is declared before the dialog and so
  // outlives it.
  options.onClose = [&] { ++closes; };
  auto dialog = WexoFloatingDialog::make(content(), options);
  dialog->show();
  settle();
  press(dialog->window()->findChild<QLineEdit*>("radius"), Qt::Key_Escape);
  settle();
  EXPECT_TRUE(dialog->didClose());
  EXPECT_FALSE(dialog->window()->isVisible());
  // Escape has already closed the dialog. This second close must not run onClose again, so the
  // count stays at 1.
  dialog->close();
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(QApplication::activeWindow(), doc->windowController());
  EXPECT_TRUE(doc->doc_gui->document().main_skia_view()->hasFocus());
}

TEST_F(FloatingDialog, return_confirms_unless_ctrl_alt_or_meta_is_held) {
  auto dialog = WexoFloatingDialog::make(content(), titled("Offset Path"));
  dialog->show();
  settle();
  int confirms = 0;
  dialog->window()->set_on_confirm([&] { ++confirms; });
  QWidget* field = dialog->window()->findChild<QLineEdit*>("radius");
  struct Case {
    int key;
    Qt::KeyboardModifiers modifiers;
    // The running total after this key, not a count for the key alone. The rows therefore depend
    // on their order: the first three raise it to 1, 2 and 3, and the last three must leave it at
    // 3.
    int confirms;
  } cases[] = {{Qt::Key_Return, Qt::NoModifier, 1},
               {Qt::Key_Return, Qt::ShiftModifier, 2},
               {Qt::Key_Enter, Qt::KeypadModifier, 3},
               {Qt::Key_Return, Qt::ControlModifier, 3},
               {Qt::Key_Return, Qt::AltModifier, 3},
               {Qt::Key_Return, Qt::MetaModifier, 3}};
  for (const Case& c : cases) {
    press(field, c.key, c.modifiers);
    EXPECT_EQ(confirms, c.confirms) << c.key << " " << c.modifiers;
  }
  dialog->close();
  settle();
}

TEST_F(FloatingDialog, undo_and_redo_go_to_the_router_and_nowhere_without_one) {
  WexoAuxDialogWindow bare;
  EXPECT_FALSE(bare.can_undo());
  bare.undo();  // nothing happens, nothing is passed on
  int undos = 0, redos = 0;
  auto router = std::make_shared<WexoDialogUndoRouter>();
  router->canUndo = [] { return true; };
  // canRedo answers false, yet redo() below still reaches performRedo and `redos` becomes 1. The
  // window passes the call on without asking, so whoever offers the command has to ask can_redo()
  // first.
  router->canRedo = [] { return false; };
  router->performUndo = [&] { ++undos; };
  router->performRedo = [&] { ++redos; };
  WexoFloatingDialog::Options options = titled("Curves");
  options.undoRouter = router;
  auto dialog = WexoFloatingDialog::make(content(), options);
  dialog->show();
  settle();
  EXPECT_TRUE(dialog->window()->can_undo());
  EXPECT_FALSE(dialog->window()->can_redo());
  dialog->window()->undo();
  dialog->window()->redo();
  EXPECT_EQ(undos, 1);
  EXPECT_EQ(redos, 1);
  dialog->close();
  settle();
}

TEST_F(FloatingDialog, a_moved_dialog_stays_where_the_user_put_it) {
  auto dialog = WexoFloatingDialog::make(content(), titled("Transform Each"));
  dialog->show();
  settle();
  WexoAuxDialogWindow* window = dialog->window();
  const QPoint centred = window->pos();
  window->move(centred + QPoint(30, 20));
  settle();
  EXPECT_TRUE(dialog->placementLocked());
  // A change of size recentres a dialog that nobody has moved, as the next test shows. Here the
  // move has locked the placement, so the corner must stay at the offset of 30, 20.
  window->setFixedSize(340, 200);
  settle();
  EXPECT_EQ(window->pos(), centred + QPoint(30, 20));
  dialog->close();
  settle();
}

TEST_F(FloatingDialog, a_growing_dialog_stays_centred_until_moved) {
  auto dialog = WexoFloatingDialog::make(content(), titled("Shapes"));
  dialog->show();
  settle();
  WexoAuxDialogWindow* window = dialog->window();
  window->set_client_size(QSize(400, 260));
  window->setFixedSize(400, 260);
  settle();
  const WexoScreen screen = *wexo_screen_of(window->screen());
  EXPECT_EQ(window_frame(window).origin(), centered_origin(window_frame(window), screen.visible));
  // Recentring moves the window too, and that move must not be taken for the user's.
  EXPECT_FALSE(dialog->placementLocked());
  dialog->close();
  settle();
}

TEST_F(FloatingDialog, a_resizable_dialog_restores_only_its_size_and_refits_until_resized_by_hand) {
  const std::string name = WexoFloatingDialog::autosaveName("Liquify", true);
  // The saved frame has to be there before show(). Of its values just the height of 500 can be
  // seen afterwards: the origin 5, 5 gives way to the centred one.
  platform::UserDefaults::shared().set(window_frame_key(name), rect_string({5, 5, 300, 500}));
  auto* body = new HintedContent();
  WexoFloatingDialog::Options options = titled("Liquify");
  options.resizable = true;
  options.focusesFirstField = false;
  auto dialog = WexoFloatingDialog::make(body, options);
  dialog->show();
  settle();
  WexoAuxDialogWindow* window = dialog->window();
  EXPECT_EQ(window->frameGeometry().height(), 500) << "the saved frame's, decorations included";
  // Equal limits pin the width, so this resizable dialog can change in height alone.
  EXPECT_EQ(window->minimumWidth(), window->maximumWidth());
  const WexoScreen screen = *wexo_screen_of(window->screen());
  EXPECT_EQ(window_frame(window).origin(), centered_origin(window_frame(window), screen.visible));
  body->set_hint({320, 180});
  platform::NotificationCenter::shared().post(WexoFloatingDialog::kRefitNotification);
  settle();
  EXPECT_EQ(window->minimumWidth(), 320);
  // The width stays at the pinned 320 and the height goes from 500 to 420, which marks the dialog
  // as resized by hand. From then on the hint of 340 is ignored and the width remains 320.
  window->resize(320, 420);  // by hand: the window system resizes it
  settle();
  EXPECT_TRUE(dialog->userResized());
  body->set_hint({340, 180});
  platform::NotificationCenter::shared().post(WexoFloatingDialog::kRefitNotification);
  settle();
  EXPECT_EQ(window->minimumWidth(), 320);
  dialog->close();
  settle();
  // The defaults are shared by the whole process, so a frame left here would size a later dialog
  // of the same title.
  platform::UserDefaults::shared().remove(window_frame_key(name));
}

TEST_F(FloatingDialog, switching_applications_hides_the_dialog_and_brings_it_back_above_its_window) {
  Document* doc = open_document();
  auto dialog = WexoFloatingDialog::make(content(), titled("Rasterize"));
  dialog->show();
  settle();
  WexoAppActivation::shared().set_active_for_testing(false);
  // Nothing runs the event loop in between, so the dialog must hide within the call itself.
  EXPECT_FALSE(dialog->window()->isVisible());
  EXPECT_TRUE(dialog->hiddenForDeactivate());
  WexoAppActivation::shared().set_active_for_testing(true);
  EXPECT_TRUE(dialog->window()->isVisible());
  EXPECT_EQ(WexoChildWindows::shared().parent_of(dialog->window()), doc->windowController());
  dialog->close();
  settle();
}

TEST_F(FloatingDialog, closing_the_document_window_closes_its_dialog_and_empties_the_slot) {
  Document* doc = open_document();
  // This copy keeps the manager alive past doc->close() below.
  std::shared_ptr<WexoDocManager> controller = doc->doc_gui;
  controller->dialogs().present_aux_dialog(content(), "Grid Setup");
  std::shared_ptr<WexoFloatingDialog> dialog = controller->dialogs().aux_dialog();
  ASSERT_TRUE(dialog);
  // Asking again only brings the open one forward.
  controller->dialogs().present_aux_dialog(content(), "Grid Setup");
  // The second request brought its own new content, but the slot still holds the same dialog.
  EXPECT_EQ(controller->dialogs().aux_dialog(), dialog);
  controller->dialogs().close_aux_dialog();
  settle();
  EXPECT_FALSE(controller->dialogs().aux_dialog());
  controller->dialogs().present_aux_dialog(content(), "Grid Setup");
  // The slot was emptied above, so this is a new dialog. Holding it here keeps it alive to be
  // asked didClose() after the document has gone.
  dialog = controller->dialogs().aux_dialog();
  doc->close();
  settle();
  EXPECT_TRUE(dialog->didClose());
}

TEST_F(FloatingDialog, a_confirm_hook_in_the_content_makes_return_run_the_default_action) {
  QWidget* body = content();
  int applied = 0;
  // The hook is put on the content before any dialog exists, and make() or show() has to find it
  // there and install it as the window's confirm action.
  onDialogConfirm(body, [&] { ++applied; });
  auto dialog = WexoFloatingDialog::make(body, titled("Brightness/Contrast"));
  dialog->show();
  settle();
  EXPECT_TRUE(dialog->window()->has_on_confirm());
  press(dialog->window()->findChild<QLineEdit*>("radius"), Qt::Key_Return);
  EXPECT_EQ(applied, 1);
  dialog->close();
  settle();
}

}  // namespace

}  // namespace brenlow
