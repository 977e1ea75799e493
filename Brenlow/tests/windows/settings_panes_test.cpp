// The Settings panes' widgets where they add behaviour of their own: the
// Quick Save chord recorder's application-wide key filter (a rejected chord
// reaches no shortcut, hiding the pane stops it), Copy putting the shown
// configuration text on the clipboard, the segmented pickers' checked
// segment in the highlight colours, and the Plug-ins pane's bundle lists.
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "Brenlow/models/ofx/WexoOFXMenuPlugins.h"
#include "Brenlow/models/settings-panes/WexoMCPPaneModel.h"
#include "Brenlow/models/settings-panes/WexoOFXPluginsPaneModel.h"
#include "Brenlow/models/settings/WexoQuickSavePaneModel.h"
#include "Brenlow/settings/MCPPane.h"
#include "Brenlow/settings/OFXBundleList.h"
#include "Brenlow/settings/OFXPluginsPane.h"
#include "Brenlow/settings/WexoQuickSavePane.h"
#include "Brenlow/settings/settings_form.h"
#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/values/WexoOFXPlugin.h"
#include "SkiaBridge/values/WexoOFXScanFailure.h"
#include "SkiaBridge/tests/ofx_bundle_fixture.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"

namespace brenlow {
namespace {

// Exercises the settings panes through real widgets, key events and painted pixels. The plug-in
// tests write bundles into a folder, start a scan on the shared plug-in list, and serve Qt's
// events and the platform's main queue until it is done; only then do they compare rows, labels
// and widget counts. Chord, defaults and plug-in list are process-wide, so tests reset or finish
// what they used. The helper here finds a button by its present text and gives null without a
// match, so a button whose title changes is looked up once and kept.
QPushButton* button_titled(QWidget* root, const QString& title) {
  for (QPushButton* b : root->findChildren<QPushButton*>())
    if (b->text() == title) return b;
  return nullptr;
}

TEST(SettingsPanes, the_chord_recorder_takes_keys_before_shortcuts_and_stops_when_hidden) {
  ensure_qt_test_application();
  platform::mark_main_thread();
  // The chord is shared state, so it is reset both here and at the end.
  reset_quick_save_chord();
  QMainWindow window;
  int saves = 0;
  auto* save = new QAction("Save", &window);
  save->setShortcut(QKeySequence("Ctrl+S"));
  // Counting the window's own Ctrl+S tells a key that the recorder swallowed from one that passed
  // through.
  QObject::connect(save, &QAction::triggered, [&] { ++saves; });
  window.addAction(save);
  // Made without a parent: setCentralWidget() hands it to the window, which deletes it.
  auto* pane = new WexoQuickSavePane();
  window.setCentralWidget(pane);
  window.show();
  // Qt matches a window's shortcuts only while that window is active, so it has to be on screen
  // and activated before keys are sent.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.activateWindow();

  QPushButton* record = button_titled(pane, "Record\u2026");
  ASSERT_NE(record, nullptr);
  record->click();
  ASSERT_TRUE(pane->model().recording());
  EXPECT_EQ(record->text(), "Cancel");
  // Ctrl alone is refused and swallowed: the window's Save never hears it.
  QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(saves, 0);
  EXPECT_TRUE(pane->model().recording());
  // Ctrl with Alt is accepted, and the one key press both sets the chord and ends the recording.
  QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_FALSE(pane->model().recording());
  EXPECT_EQ(quick_save_chord_label(), "Ctrl+Alt+K");
  EXPECT_EQ(record->text(), "Record\u2026");
  // Not recording: the shortcut works again.
  QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(saves, 1);

  // Escape ends the recording and leaves the chord from before in place.
  record->click();
  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_FALSE(pane->model().recording());
  EXPECT_EQ(quick_save_chord_label(), "Ctrl+Alt+K");
  record->click();
  // If the filter outlived the pane's hiding, the next Ctrl+S would be swallowed as above and
  // `saves` would stay at 1.
  pane->hide();
  EXPECT_FALSE(pane->model().recording());
  QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(saves, 2);
  reset_quick_save_chord();
}

TEST(SettingsPanes, copy_puts_exactly_the_shown_configuration_on_the_clipboard) {
  ensure_qt_test_application();
  platform::mark_main_thread();
  // The choice is stored before the pane is built, so the pane opens with this client's
  // configuration.
  platform::UserDefaults::shared().set(WexoMCPPaneModel::kClientKey, std::string("codex"));
  MCPPane pane;
  auto* box = pane.findChild<QPlainTextEdit*>();
  ASSERT_NE(box, nullptr);
  QPushButton* copy = button_titled(&pane, "Copy");
  ASSERT_NE(copy, nullptr);
  copy->click();
  // The clipboard is compared with the box and not with the model, so what is copied is what the
  // user sees, with no line break added at the end.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), box->toPlainText());
  EXPECT_TRUE(box->toPlainText().startsWith("[mcp_servers.brenlowpro]\ncommand = \""));
  EXPECT_FALSE(box->toPlainText().endsWith("\n"));
  EXPECT_EQ(copy->text(), "Copied");
  platform::UserDefaults::shared().remove(WexoMCPPaneModel::kClientKey);
}

// Lets the pane's queued work and Qt's events run until `done`, within a bound.
bool settle_until(const std::function<bool()>& done) {
  // The steady clock ignores changes to the system time, so the limit of 60 seconds holds.
  const auto start = std::chrono::steady_clock::now();
  while (!done()) {
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60)) return false;
    // Both queues are served in turn, because a scan's result may pass through the main queue and
    // its effect on widgets through Qt's events.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    platform::drain_main_queue();
  }
  // One more round runs what the last step queued. For callers whose condition is true from the
  // start, this round is the whole effect.
  QCoreApplication::processEvents();
  platform::drain_main_queue();
  return true;
}

// Wide limits around orange: yellow (255, 255, 0) fails because its green is too high, red (255,
// 0, 0) because its green is too low.
bool is_orange(QRgb c) { return qRed(c) > 190 && qGreen(c) > 90 && qGreen(c) < 160 && qBlue(c) < 80; }

// Stops at the first match, so a single orange pixel is enough. grab() paints the widget into an
// image, so the test sees what is drawn and not what is set.
bool shows_orange(QWidget* widget) {
  const QImage image = widget->grab().toImage();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (is_orange(image.pixel(x, y))) return true;
  return false;
}

TEST(SettingsPanes, the_checked_segment_is_drawn_in_the_highlight_colour) {
  ensure_qt_test_application();
  QWidget holder;
  QButtonGroup group;
  // Each pair is a label and its button id, so "Tabs" is button 1 and "Separate windows" button 0.
  QWidget* picker = settings_segments(&group, {{"Tabs", 1}, {"Separate windows", 0}});
  auto* layout = new QVBoxLayout(&holder);
  layout->addWidget(picker);
  group.button(1)->setChecked(true);
  holder.resize(320, 60);
  holder.show();
  QCoreApplication::processEvents();
  const QColor highlight = holder.palette().color(QPalette::Highlight);
  // One pixel, 6 in from the left at half height, stands for the segment's fill. Each channel may
  // be off by up to 39, which leaves room for shading.
  auto near_highlight = [&](QAbstractButton* button) {
    const QImage image = button->grab().toImage();
    const QRgb c = image.pixel(6, image.height() / 2);
    return std::abs(qRed(c) - highlight.red()) < 40 && std::abs(qGreen(c) - highlight.green()) < 40 &&
           std::abs(qBlue(c) - highlight.blue()) < 40;
  };
  EXPECT_TRUE(near_highlight(group.button(1)));
  EXPECT_FALSE(near_highlight(group.button(0)));
  // A button group is exclusive by default, so checking one segment unchecks the other and the two
  // colours must swap.
  group.button(0)->click();
  EXPECT_TRUE(near_highlight(group.button(0)));
  EXPECT_FALSE(near_highlight(group.button(1)));
  // No style sheet is set on a segment.
  for (QAbstractButton* b : group.buttons()) EXPECT_TRUE(b->styleSheet().isEmpty());
}

// Real bundles from the test plug-ins and bundles that fail to load: each
// list is one view whose rows hold the same texts the pane showed, Copy takes
// a row's text, failures are titled in orange, and the pane has as many
// widgets for many bundles as for a few.
TEST(SettingsPanes, the_plug_ins_pane_lists_bundles_in_views_not_a_widget_each) {
  ensure_qt_test_application();
  platform::mark_main_thread();
  OfxBundleFolder folder;
  folder.add_plugin("Effect", "Effect");
  folder.add_plugin("Plain", "Plain");
  // Makes bundles numbered from `from` up to but not including `to`. The folders are laid out like
  // a real bundle, but the binary is a line of text, so loading it fails.
  auto add_broken = [&](int from, int to) {
    for (int i = from; i < to; ++i) {
      const std::string name = "Broken" + std::to_string(i);
      const auto executables = folder.folder() / (name + ".ofx.bundle") / wexoofx::kExecutableFolder;
      std::filesystem::create_directories(executables);
      std::ofstream(executables / (name + ".ofx")) << "not an ELF object\n";
    }
  };
  WexoOFXMenuPlugins& list = WexoOFXMenuPlugins::shared();
  auto scan = [&] {
    list.startScan(true);
    // An idle list may not have a result yet, so plugins() must hold a value as well.
    return settle_until([&] { return !list.scanning() && list.plugins().has_value(); });
  };
  add_broken(0, 3);
  ASSERT_TRUE(scan());
  // At least two and not exactly two, since one OFX binary may offer several plug-ins.
  ASSERT_GE(list.plugins()->size(), 2u);
  ASSERT_EQ(list.failures().size(), 3u);

  // Both lists have the same class and are told apart by their accessible names. Either pointer
  // stays null if its list is missing.
  auto views_of = [](QWidget* pane) {
    OFXBundleListView* usable = nullptr;
    OFXBundleListView* failed = nullptr;
    for (OFXBundleListView* view : pane->findChildren<OFXBundleListView*>()) {
      if (view->accessibleName() == "Installed plug-ins") usable = view;
      if (view->accessibleName() == "Not loaded") failed = view;
    }
    return std::make_pair(usable, failed);
  };
  OFXPluginsPane few;
  few.resize(400, 1600);
  few.show();
  ASSERT_TRUE(settle_until([] { return true; }));
  auto [usable, failed] = views_of(&few);
  ASSERT_NE(usable, nullptr);
  ASSERT_NE(failed, nullptr);

  // The rows keep the order of list.plugins(), so a row number serves as an index into it below.
  ASSERT_EQ(usable->bundles()->rowCount(), static_cast<int>(list.plugins()->size()));
  for (int row = 0; row < usable->bundles()->rowCount(); ++row) {
    const skiabridge::WexoOFXPlugin& p = (*list.plugins())[static_cast<std::size_t>(row)];
    const QModelIndex at = usable->bundles()->index(row);
    EXPECT_EQ(at.data(Qt::DisplayRole).toString().toStdString(), WexoOFXPluginsPaneModel::pluginTitle(p));
    EXPECT_EQ(at.data(Qt::AccessibleTextRole).toString().toStdString(), WexoOFXPluginsPaneModel::pluginTitle(p));
    EXPECT_EQ(at.data(OFXBundleListModel::CaptionRole).toString().toStdString(),
              WexoOFXPluginsPaneModel::pluginCaption(p));
    EXPECT_EQ(at.data(OFXBundleListModel::PathRole).toString().toStdString(), p.bundlePath);
    EXPECT_TRUE(at.data(Qt::ToolTipRole).toString().endsWith(QString::fromStdString(p.bundlePath)));
    EXPECT_FALSE(at.data(OFXBundleListModel::FailedRole).toBool());
  }
  ASSERT_EQ(failed->bundles()->rowCount(), 3);
  for (int row = 0; row < 3; ++row) {
    const skiabridge::WexoOFXScanFailure& f = list.failures()[static_cast<std::size_t>(row)];
    const QModelIndex at = failed->bundles()->index(row);
    // A failure's title is its name behind a warning sign, and the reason takes the place of the
    // caption.
    EXPECT_EQ(at.data(Qt::DisplayRole).toString().toStdString(), "\u26a0 " + f.name);
    EXPECT_EQ(at.data(OFXBundleListModel::CaptionRole).toString().toStdString(), f.reason);
    EXPECT_TRUE(at.data(Qt::AccessibleDescriptionRole).toString().contains(QString::fromStdString(f.reason)));
    EXPECT_TRUE(at.data(OFXBundleListModel::FailedRole).toBool());
  }
  // Row 3 is one past the last, so the index is invalid and its data an empty variant.
  EXPECT_FALSE(failed->bundles()->index(3).data(Qt::DisplayRole).isValid());

  // Copy acts on the current row of the focused list, so both are set first. Row 1 is the second
  // failure, and its text is title, reason and path, one to a line.
  failed->setFocus();
  failed->setCurrentIndex(failed->bundles()->index(1));
  QTest::keyClick(failed, Qt::Key_C, Qt::ControlModifier);
  const skiabridge::WexoOFXScanFailure& second = list.failures()[1];
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
            "\u26a0 " + second.name + "\n" + second.reason + "\n" + second.bundlePath);
  // A selected row may be painted in other colours, so the selection is dropped before looking for
  // orange.
  failed->clearSelection();
  EXPECT_TRUE(shows_orange(failed));
  EXPECT_FALSE(shows_orange(usable));
  // The names are painted by the list view; a label that held one would mean a widget for each
  // bundle.
  for (QLabel* label : few.findChildren<QLabel*>())
    EXPECT_FALSE(label->text().contains("Broken")) << label->text().toStdString();
  // The makers' list is built once it has been on screen.
  auto websites = [](QWidget* pane) {
    qsizetype n = 0;
    for (QPushButton* b : pane->findChildren<QPushButton*>()) n += b->text() == "Website";
    return n;
  };
  ASSERT_TRUE(settle_until([&] { return websites(&few) > 0; }));
  EXPECT_EQ(websites(&few), static_cast<qsizetype>(wexo_ofx_plugin_catalog().size()));
  // Counted only once the makers' list is complete, so that both panes are compared in the same
  // state.
  const qsizetype widgets = few.findChildren<QWidget*>().size();

  // Many more failures: the same widgets, and the list scrolls past its
  // shown rows instead of growing the pane.
  add_broken(3, 40);
  // The new scan finds Broken0 to Broken39, three from before and 37 added.
  ASSERT_TRUE(scan());
  ASSERT_EQ(list.failures().size(), 40u);
  OFXPluginsPane many;
  many.resize(400, 1600);
  many.show();
  ASSERT_TRUE(settle_until([] { return true; }));
  auto [manyUsable, manyFailed] = views_of(&many);
  ASSERT_NE(manyFailed, nullptr);
  ASSERT_TRUE(settle_until([&] { return websites(&many) > 0; }));
  EXPECT_EQ(manyFailed->bundles()->rowCount(), 40);
  EXPECT_EQ(many.findChildren<QWidget*>().size(), widgets);
  // The view stops growing at kShownRows rows: that many row heights, plus the frame above and
  // below.
  EXPECT_EQ(manyFailed->height(),
            OFXBundleListView::kShownRows * manyFailed->sizeHintForRow(0) + 2 * manyFailed->frameWidth());
  // The list outlives this test, so its background work is finished before `folder` goes out of
  // scope.
  list.finishBackgroundWork();
}


// An open pane follows each new scan in the widgets it built: the same
// views take the new rows and fit them, the status line is read again, and
// the Not loaded section goes away with the last failure.
TEST(SettingsPanes, an_open_plug_ins_pane_follows_each_scan_in_place) {
  ensure_qt_test_application();
  platform::mark_main_thread();
  OfxBundleFolder folder;
  folder.add_plugin("Effect", "Effect");
  // This test removes bundles as well as adding them, so both take the path from here.
  auto broken_bundle = [&](int i) { return folder.folder() / ("Broken" + std::to_string(i) + ".ofx.bundle"); };
  auto add_broken = [&](int from, int to) {
    for (int i = from; i < to; ++i) {
      const auto executables = broken_bundle(i) / wexoofx::kExecutableFolder;
      std::filesystem::create_directories(executables);
      std::ofstream(executables / ("Broken" + std::to_string(i) + ".ofx")) << "not an ELF object\n";
    }
  };
  WexoOFXMenuPlugins& list = WexoOFXMenuPlugins::shared();
  auto scan = [&] {
    list.startScan(true);
    return settle_until([&] { return !list.scanning() && list.plugins().has_value(); });
  };
  add_broken(0, 2);
  ASSERT_TRUE(scan());
  ASSERT_EQ(list.failures().size(), 2u);

  OFXPluginsPane pane;
  pane.resize(400, 1600);
  pane.show();
  ASSERT_TRUE(settle_until([] { return true; }));
  OFXBundleListView* usable = nullptr;
  OFXBundleListView* failed = nullptr;
  // The pointers are found once and used after every scan. If the pane built new lists, these
  // would no longer be the ones that follow it.
  for (OFXBundleListView* view : pane.findChildren<OFXBundleListView*>()) {
    if (view->accessibleName() == "Installed plug-ins") usable = view;
    if (view->accessibleName() == "Not loaded") failed = view;
  }
  ASSERT_NE(usable, nullptr);
  ASSERT_NE(failed, nullptr);
  // Looks the line up again on each call by the word "ready"; an empty string means that no label
  // has it.
  auto status = [&] {
    for (QLabel* label : pane.findChildren<QLabel*>())
      if (label->text().contains("ready")) return label->text().toStdString();
    return std::string();
  };
  EXPECT_EQ(status(), pane.model().statusLine());
  // Only broken bundles come and go below, so this number has to hold through all the steps.
  const int usableRows = usable->bundles()->rowCount();
  // The makers' list comes once drawn; every widget is there after it.
  ASSERT_TRUE(settle_until([&] { return button_titled(&pane, "Website") != nullptr; }));
  const qsizetype widgets = pane.findChildren<QWidget*>().size();

  struct Step {
    int broken;  // bundles that fail to load after the step
    bool failedShown;
  };
  // The count goes up twice, down to none and back to one, so the section has to hide and then
  // return.
  const Step steps[] = {{5, true}, {12, true}, {0, false}, {1, true}};
  int have = 2;
  for (const Step& step : steps) {
    // Adds the step's count to any failure message, as the same checks run for every step.
    SCOPED_TRACE(step.broken);
    // Only one of the two changes does anything in a step: going from 2 to 5 adds bundles 2, 3 and
    // 4, and going from 12 to 0 removes all twelve.
    for (int i = step.broken; i < have; ++i) std::filesystem::remove_all(broken_bundle(i));
    add_broken(have, step.broken);
    have = step.broken;
    ASSERT_TRUE(scan());
    ASSERT_EQ(list.failures().size(), static_cast<std::size_t>(step.broken));
    ASSERT_TRUE(settle_until([] { return true; }));
    EXPECT_EQ(status(), pane.model().statusLine());
    EXPECT_EQ(usable->bundles()->rowCount(), usableRows);
    EXPECT_TRUE(usable->isVisibleTo(&pane));
    // isVisibleTo() asks whether the list would show if the pane did, so the answer does not
    // depend on the window system.
    EXPECT_EQ(failed->isVisibleTo(&pane), step.failedShown);
    EXPECT_EQ(failed->bundles()->rowCount(), step.broken);
    // The height fits the rows up to kShownRows. With no rows it is not checked, because there is
    // no row 0 to measure.
    const int rows = std::min(step.broken, OFXBundleListView::kShownRows);
    if (rows > 0) EXPECT_EQ(failed->height(), rows * failed->sizeHintForRow(0) + 2 * failed->frameWidth());
    if (step.broken > 0)
      EXPECT_EQ(failed->bundles()->index(step.broken - 1).data(OFXBundleListModel::FailedRole).toBool(), true);
    EXPECT_FALSE(failed->bundles()->index(step.broken).isValid());
    // Found by its title and enabled, so a finished scan leaves the pane ready for the next one.
    QPushButton* again = button_titled(&pane, "Scan Again");
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isEnabled());
    // Nothing was built again.
    EXPECT_EQ(pane.findChildren<QWidget*>().size(), widgets);
    // The label for a running scan may still exist, since widgets are kept, but it must be hidden
    // once the scan is over.
    for (QLabel* label : pane.findChildren<QLabel*>())
      if (label->text().startsWith("Looking for")) EXPECT_FALSE(label->isVisibleTo(&pane));
  }
  list.finishBackgroundWork();
}

}  // namespace
}  // namespace brenlow
