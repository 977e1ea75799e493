// The application-wide numeric-field machinery: select-all on entry, caret
// kept across focus returns, Ctrl+A before the menus, Select All routing.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "Brenlow/controls/WexoNumberBoxWidget.h"
#include "Brenlow/controls/WexoNumericFieldEditing+Monitors.h"
#include "Brenlow/controls/WexoNumericFieldMarkerView.h"
#include "Brenlow/tests/controls_sandbox.h"

namespace brenlow {

namespace {

namespace nfe = WexoNumericFieldEditing;

// A window with two numeric fields, a plain text field and a text view, and a
// Select All item bound to Ctrl+A.
struct Window : ControlsSandbox {
  // A member ahead of the widgets, so that its constructor installs the monitors before the first
  // number box is made.
  struct Monitors {
    Monitors() { nfe::installMonitors(); }
  } monitors;
  double first_value = 12;
  double second_value = 12.5;
  // Owns the fields below as their Qt parent. Declared after the two values, it is destroyed
  // before them, while the boxes' closures can still read them.
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  WexoNumberBoxWidget* first = nullptr;
  WexoNumberBoxWidget* second = nullptr;
  QLineEdit* plain = nullptr;
  QPlainTextEdit* notes = nullptr;
  int menu_select_all = 0;

  Window() {
    auto* column = new QVBoxLayout(window.get());
    WexoNumberBox::Config a;
    a.value = {[this] { return first_value; }, [this](double v) { first_value = v; }};
    first = new WexoNumberBoxWidget(a, pref, window.get());
    WexoNumberBox::Config b;
    b.value = {[this] { return second_value; }, [this](double v) { second_value = v; }};
    second = new WexoNumberBoxWidget(b, pref, window.get());
    plain = new QLineEdit("plain text", window.get());
    notes = new QPlainTextEdit("some notes", window.get());
    column->addWidget(first);
    column->addWidget(second);
    column->addWidget(plain);
    column->addWidget(notes);
    auto* select_all = new QAction("Select All", window.get());
    select_all->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    // The action fires for a focus anywhere in the window, so an unclaimed Ctrl+A in one of the
    // fields would raise menu_select_all.
    select_all->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(select_all, &QAction::triggered, [this] { ++menu_select_all; });
    window->addAction(select_all);
    window->resize(300, 240);
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  // Lets deferred work, such as a pending select-all, run while the fields still exist.
  ~Window() { run_events_for(std::chrono::milliseconds(5)); }

  static QLineEdit* field(WexoNumberBoxWidget* box) { return box->textField(); }
};

QString selected(QLineEdit* field) { return field->selectedText(); }

TEST(NumericFieldMonitors, a_click_into_a_field_selects_its_text_once_the_click_is_done) {
  Window w;
  QLineEdit* field = Window::field(w.first);
  QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(4, field->height() / 2));
  // The selection comes after the click has been handled, so events have to run before it can be
  // seen.
  run_events_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(field->hasFocus());
  EXPECT_EQ(selected(field), "12");
  QTest::keyClick(field, Qt::Key_5);
  EXPECT_EQ(field->text(), "5");
}

TEST(NumericFieldMonitors, a_digit_typed_before_the_deferred_select_all_stays) {
  Window w;
  QLineEdit* field = Window::field(w.first);
  // A click at the right end puts the caret behind "12", and the 7 follows before any events run.
  QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() - 2, field->height() / 2));
  QTest::keyClick(field, Qt::Key_7);
  run_events_for(std::chrono::milliseconds(20));
  EXPECT_EQ(field->text(), "127");
  // Had the deferred select-all still run, the next digit would have replaced 127.
  EXPECT_TRUE(selected(field).isEmpty());
}

TEST(NumericFieldMonitors, a_double_click_selects_the_whole_number) {
  Window w;
  QLineEdit* field = Window::field(w.second);
  EXPECT_EQ(field->text(), "12.5");
  const QPoint at(6, field->height() / 2);
  QTest::mouseClick(field, Qt::LeftButton, {}, at);
  // The first click's own deferred selection is over before the double click begins.
  run_events_for(std::chrono::milliseconds(10));
  QTest::mouseDClick(field, Qt::LeftButton, {}, at);
  run_events_for(std::chrono::milliseconds(20));
  EXPECT_EQ(selected(field), "12.5");
}

TEST(NumericFieldMonitors, ctrl_a_selects_the_text_being_edited_and_never_reaches_the_menu) {
  Window w;
  // handled says whether the monitors should take the key. Ctrl+A with Shift or Alt added is a
  // different shortcut and is left alone.
  struct Case {
    QWidget* target;
    Qt::KeyboardModifiers mods;
    bool handled;
  } cases[] = {
      {Window::field(w.first), Qt::ControlModifier, true},
      {w.plain, Qt::ControlModifier, true},
      {w.notes, Qt::ControlModifier, true},
      {w.plain, Qt::ControlModifier | Qt::ShiftModifier, false},
      {w.plain, Qt::ControlModifier | Qt::AltModifier, false},
  };
  for (const Case& c : cases) {
    c.target->setFocus(Qt::OtherFocusReason);
    run_events_for(std::chrono::milliseconds(10));
    // Moving the caret drops the selection that entering the field made, so what is selected later
    // comes from the key.
    if (auto* line = qobject_cast<QLineEdit*>(c.target)) line->setCursorPosition(1);
    if (auto* text = qobject_cast<QPlainTextEdit*>(c.target)) text->moveCursor(QTextCursor::Start);
    // Both counts run on from case to case, so each case compares with the values just before its
    // key.
    const std::uint64_t selects = nfe::state().selectCount;
    const int menu = w.menu_select_all;
    QTest::keyClick(c.target, Qt::Key_A, c.mods);
    EXPECT_EQ(nfe::state().selectCount - selects, c.handled ? 1u : 0u) << c.target->metaObject()->className();
    if (c.handled) {
      EXPECT_EQ(w.menu_select_all, menu);
      if (auto* line = qobject_cast<QLineEdit*>(c.target)) {
        EXPECT_EQ(line->selectedText(), line->text());
      }
      if (auto* text = qobject_cast<QPlainTextEdit*>(c.target)) {
        // The comparison works because the notes are a single line: Qt's selectedText puts a
        // different character in place of line breaks.
        EXPECT_EQ(text->textCursor().selectedText(), text->toPlainText());
      }
    }
  }
}

TEST(NumericFieldMonitors, the_caret_comes_back_when_focus_returns_with_nothing_in_between) {
  Window w;
  QLineEdit* field = Window::field(w.first);
  QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(4, field->height() / 2));
  run_events_for(std::chrono::milliseconds(20));
  // The entry selected "12", so these digits replace it, and Left then puts the caret between 4
  // and 5.
  QTest::keyClicks(field, "345");
  QTest::keyClick(field, Qt::Key_Left);
  ASSERT_EQ(field->cursorPosition(), 2);
  // A palette redraw takes the focus and gives it back.
  w.plain->setFocus(Qt::OtherFocusReason);
  field->setFocus(Qt::OtherFocusReason);
  // Time for a deferred select-all, which must not come this time.
  run_events_for(std::chrono::milliseconds(20));
  EXPECT_EQ(field->text(), "345");
  EXPECT_EQ(field->cursorPosition(), 2);
  EXPECT_TRUE(selected(field).isEmpty());
  // A select-all by the platform at that moment is undone.
  field->selectAll();
  // No events run in between, so the selection is undone within the selectAll call itself.
  EXPECT_EQ(field->cursorPosition(), 2);
  EXPECT_TRUE(selected(field).isEmpty());

  // After a key press elsewhere the same return selects everything.
  w.plain->setFocus(Qt::OtherFocusReason);
  // This key is what breaks "nothing in between": the return below counts as a new entry.
  QTest::keyClick(w.plain, Qt::Key_End);
  field->setFocus(Qt::OtherFocusReason);
  run_events_for(std::chrono::milliseconds(20));
  EXPECT_EQ(selected(field), "345");
}

TEST(NumericFieldMonitors, live_text_belongs_to_the_field_over_the_view) {
  Window w;
  QLineEdit* field = Window::field(w.first);
  field->setFocus(Qt::OtherFocusReason);
  run_events_for(std::chrono::milliseconds(10));
  // The text is set without Return, so what is read back is the field's current text and not a
  // committed value.
  field->setText("6*7");
  EXPECT_EQ(nfe::liveEditorText(w.first->marker()), "6*7");
  EXPECT_EQ(nfe::liveEditorText(w.first), "6*7");
  // The other box has a marker too, but the focus is not in its field.
  EXPECT_FALSE(nfe::liveEditorText(w.second->marker()));
  EXPECT_FALSE(nfe::liveEditorText(nullptr));
  // A view 2 points short of the field's centre still counts; 3 do not.
  QWidget probe(w.window.get());
  // Mapped to the window, because the probe is placed in the window's coordinates.
  const QPoint centre = field->mapTo(w.window.get(), field->rect().center());
  probe.setGeometry(centre.x() + 2, centre.y(), 10, 10);
  EXPECT_TRUE(nfe::liveEditorText(&probe));
  // QRect::center lies half a pixel or one pixel short of the true middle, so 4 here leaves the
  // probe 3 to 3.5 beyond it, where 2 above left it 1 to 1.5 beyond.
  probe.setGeometry(centre.x() + 4, centre.y(), 10, 10);
  EXPECT_FALSE(nfe::liveEditorText(&probe));
  // Another window's view sees nothing.
  QWidget other;
  // As large as the first window, so its size is no reason for the miss.
  other.resize(300, 240);
  EXPECT_FALSE(nfe::liveEditorText(&other));
  // A text view is no field editor.
  w.notes->setFocus(Qt::OtherFocusReason);
  // The window covers each of its fields, so the answer depends on the focus being in the notes.
  EXPECT_FALSE(nfe::liveEditorText(w.window.get()));
}

TEST(NumericFieldMonitors, markers_register_once_and_leave_with_their_window) {
  Window w;
  // Later counts are relative to this one, so markers from elsewhere do not disturb them.
  const std::size_t shown = nfe::liveMarkers().size();
  EXPECT_GE(shown, 2u);
  // The marker is registered already; a second time must not add it again.
  nfe::register_marker(w.first->marker());
  EXPECT_EQ(nfe::liveMarkers().size(), shown);
  EXPECT_TRUE(nfe::editorIsInNumericField(Window::field(w.first)));
  EXPECT_FALSE(nfe::editorIsInNumericField(w.plain));
  // Hiding is enough to take the marker out, and the field then no longer counts as numeric.
  w.first->hide();
  EXPECT_EQ(nfe::liveMarkers().size(), shown - 1);
  EXPECT_FALSE(nfe::editorIsInNumericField(Window::field(w.first)));
  // Qt takes a deleted child out of its parent, so the window will not delete it a second time.
  // w.second must not be used after this.
  delete w.second;
  EXPECT_EQ(nfe::liveMarkers().size(), shown - 2);
}

TEST(NumericFieldMonitors, select_all_goes_to_text_then_palettes_then_the_canvas) {
  Window w;
  // The document window: a canvas with its own text edit.
  QMainWindow document;
  auto* canvas = new QWidget(&document);
  canvas->setFocusPolicy(Qt::StrongFocus);
  document.setCentralWidget(canvas);
  document.show();
  int canvas_text = 0;
  // Counts how often the canvas is asked; returning true reports the request as handled.
  auto canvas_select_all = [&] {
    ++canvas_text;
    return true;
  };
  // Not from a key or a menu: straight to the canvas.
  EXPECT_TRUE(nfe::performSelectAll(canvas, canvas_select_all));
  EXPECT_EQ(canvas_text, 1);

  // From a menu while a palette's list has the focus: the list selects all.
  QWidget palette;
  auto* list = new QListWidget(&palette);
  list->addItems({"one", "two"});
  // A list widget starts out with single selection, where selecting all has no effect.
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  palette.resize(120, 120);
  palette.show();
  palette.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&palette));
  list->setFocus(Qt::OtherFocusReason);
  // Makes the calls below count as coming from a menu. The setting is shared by the whole program,
  // so it is turned off again at the end for the tests that follow.
  nfe::setMenuTracking(true);
  EXPECT_TRUE(nfe::performSelectAll(canvas, canvas_select_all));
  EXPECT_EQ(list->selectedItems().size(), 2);
  // Still 1: the list answered and the canvas was not asked.
  EXPECT_EQ(canvas_text, 1);

  // From a menu while the palette's text field has the focus: its text.
  w.window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
  w.plain->setFocus(Qt::OtherFocusReason);
  // Clears any selection left from the focus change, so the check sees the one performSelectAll
  // makes.
  w.plain->setCursorPosition(0);
  EXPECT_TRUE(nfe::performSelectAll(canvas, canvas_select_all));
  EXPECT_EQ(w.plain->selectedText(), w.plain->text());

  // The document window itself holds the focus: the canvas decides.
  document.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&document));
  canvas->setFocus(Qt::OtherFocusReason);
  // Without a canvas callback there is nobody left to select anything, and the call says so with
  // false.
  EXPECT_FALSE(nfe::performSelectAll(canvas, nullptr));
  EXPECT_TRUE(nfe::performSelectAll(canvas, canvas_select_all));
  EXPECT_EQ(canvas_text, 2);
  nfe::setMenuTracking(false);
}

TEST(NumericFieldMonitors, keys_and_clicks_are_counted_once_each) {
  Window w;
  QLineEdit* field = Window::field(w.first);
  // The counters run for the whole program, so the test measures differences.
  const std::uint64_t keys = nfe::state().typingCount;
  const std::uint64_t clicks = nfe::state().mouseCount;
  QTest::mouseClick(field, Qt::LeftButton);
  QTest::keyClicks(field, "11");
  // A key the field ignores travels up to its parents: still one key.
  QTest::keyClick(field, Qt::Key_F5);
  // Two digits and F5 make three; the release that follows each press adds nothing. The click's
  // press and release likewise count as one.
  EXPECT_EQ(nfe::state().typingCount - keys, 3u);
  EXPECT_EQ(nfe::state().mouseCount - clicks, 1u);
}

}  // namespace

}  // namespace brenlow
