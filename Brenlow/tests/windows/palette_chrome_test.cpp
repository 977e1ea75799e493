// The frame drawn around palette content: strip, title row, options menu,
// grip, dragging and the flat shield.
#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include <memory>

#include "Brenlow/models/palette-catalogue/palette_catalogue.h"
#include "Brenlow/palettes/WexoPaletteChromeView.h"
#include "Brenlow/palettes/WexoPaletteDragSurface.h"
#include "Brenlow/palettes/WexoPalettePanel.h"
#include "Brenlow/tests/palette_fixture.h"
#include "Brenlow/windowing/panel_backdrop.h"
#include "Brenlow/windowing/screen_geometry.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/notification_center.h"

namespace brenlow {

namespace {

using namespace std::chrono_literals;

// Tests the frame around palette content: its buttons and menu, moving and resizing by the mouse,
// the flat shield and the drawing helpers. The fixture shows a palette by name and sends hand-made
// mouse events to a handle; the results are read from the panel's geometry and from the stored
// defaults. The shield tests change the shared preferences, post a notification so that panels
// look again, and put the saved settings back at the end. The plain tests need no palette manager
// and work on bare widgets and images.
class PaletteChrome : public PaletteFixture {
 protected:
  // Settles after showing, so the panel has been laid out before a test measures or drags it. Null
  // if the content is not a chrome view.
  WexoPaletteChromeView* chrome(const std::string& name) {
    manager_->showPalette(name);
    settle();
    return dynamic_cast<WexoPaletteChromeView*>(manager_->panel(name)->content());
  }

  // The start is fixed in screen coordinates before the press because the handle moves with its
  // panel. Each event's local position is worked out afresh from where the handle is at that
  // moment. Events are sent, not queued, so they have been handled by the time this returns.
  void drag(QWidget* handle, QPoint by) {
    const QPoint start = handle->mapToGlobal(QPoint(2, 2));
    auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
      QMouseEvent event(type, handle->mapFromGlobal(global), global, Qt::LeftButton, buttons, Qt::NoModifier);
      QApplication::sendEvent(handle, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    send(QEvent::MouseMove, start + by, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, start + by, Qt::NoButton);
  }
};

TEST_F(PaletteChrome, tools_shows_the_strip_but_no_title_or_options_menu) {
  WexoPaletteChromeView* tools = chrome("Tools");
  ASSERT_TRUE(tools);
  EXPECT_TRUE(tools->close_button());
  EXPECT_EQ(tools->close_button()->objectName(), "wexo.palette.close");
  EXPECT_EQ(tools->close_button()->toolTip(), "Close Tools");
  EXPECT_FALSE(tools->options_button());
  EXPECT_FALSE(tools->resize_grip());
}

TEST_F(PaletteChrome, the_layers_options_menu_offers_close_and_reset_and_a_grip) {
  WexoPaletteChromeView* layers = chrome("Layers");
  ASSERT_TRUE(layers->options_button());
  EXPECT_EQ(layers->options_button()->toolTip(), "Layers options");
  std::vector<std::string> items;
  // Separators have no text to compare, so each is noted as a dash.
  for (QAction* a : layers->options_menu()->actions()) items.push_back(a->isSeparator() ? "—" : a->text().toStdString());
  EXPECT_EQ(items, (std::vector<std::string>{"Close Layers", "—", "Reset All Palettes\u2026"}));
  EXPECT_TRUE(layers->resize_grip());
  // The first entry is the Close item, as the list above has just shown.
  layers->options_menu()->actions().front()->trigger();
  EXPECT_FALSE(manager_->isPaletteVisible("Layers"));
}

TEST_F(PaletteChrome, the_close_button_hides_the_palette_by_name) {
  WexoPaletteChromeView* info = chrome("Info");
  info->close_button()->click();
  EXPECT_FALSE(manager_->isPaletteVisible("Info"));
  // The fallback is true, so false can only be a value that hiding has stored.
  EXPECT_FALSE(defaults_->get_bool(palette_visible_key("Info"), true));
}

TEST_F(PaletteChrome, a_drag_of_more_than_two_points_marks_the_palette_as_placed_by_the_user) {
  WexoPaletteChromeView* align = chrome("Align");
  WexoPalettePanel* panel = manager_->panel("Align");
  const QPoint start = panel->pos();
  // One point each way does move the panel, but it is too short to count as placing it. The three
  // points to the left below are enough.
  drag(align->drag_strip(), QPoint(1, 1));
  EXPECT_EQ(panel->pos(), start + QPoint(1, 1));
  EXPECT_FALSE(defaults_->get_bool(palette_user_placed_key("Align"), false));
  drag(align->header_drag_area(), QPoint(-3, 0));
  EXPECT_TRUE(defaults_->get_bool(palette_user_placed_key("Align"), false));
}

TEST_F(PaletteChrome, a_palette_dropped_above_the_screen_comes_down_to_its_top) {
  WexoPaletteChromeView* align = chrome("Align");
  WexoPalettePanel* panel = manager_->panel("Align");
  // Aims 200 points above y = 0 wherever the panel started: from y = 150 the drag is -350, which
  // would leave it at -200.
  drag(align->drag_strip(), QPoint(0, -panel->pos().y() - 200));
  const WexoRect visible = wexo_screens().front().visible;
  // In these rectangles y grows upwards, so maxY is the top edge.
  EXPECT_EQ(window_frame(panel).maxY(), visible.maxY());
}

TEST_F(PaletteChrome, the_layers_grip_resizes_only_its_height_and_never_below_280) {
  WexoPaletteChromeView* layers = chrome("Layers");
  WexoPalettePanel* panel = manager_->panel("Layers");
  panel->resize(220, 400);
  settle();
  // A list palette's width is fixed by its first fit.
  const int width = panel->width();
  const int top = panel->frameGeometry().top();
  // 400 - 300 would leave a height of 100, so the lower limit of 280 applies. The 60 points
  // sideways must have no effect.
  drag(layers->resize_grip(), QPoint(60, -300));
  EXPECT_EQ(panel->height(), 280);
  EXPECT_EQ(panel->width(), width);
  EXPECT_EQ(panel->frameGeometry().top(), top);
}

TEST_F(PaletteChrome, the_shield_follows_the_proof_state_and_the_opaque_panels_setting) {
  manager_->showPalette("Info");
  WexoPalettePanel* panel = manager_->panel("Info");
  utilities::CRPrefUIObj& prefs = utilities::CRPrefUIObj::shared();
  // The preferences belong to the whole process, so they are kept here and restored after the loop
  // for the tests that follow.
  const utilities::CRSettings saved = prefs.settings();
  struct Case {
    std::optional<bool> lut_preview, opaque;
    // Either setting alone raises the shield, and an unset one counts as off.
    bool shield;
  } cases[] = {{false, false, false}, {false, std::nullopt, false}, {true, false, true}, {false, true, true},
               {std::nullopt, false, false}};  // an unset proof is off
  for (const Case& c : cases) {
    utilities::CRSettings next = saved;
    next.lut_preview = c.lut_preview;
    next.opaque_panels = c.opaque;
    // Stored before the notification goes out, so a panel that reads the settings on hearing it
    // finds the new ones.
    prefs.set_settings(next);
    platform::NotificationCenter::shared().post("WexoOpaquePanelsChanged");
    settle();
    EXPECT_EQ(panel->shield_visible(), c.shield);
  }
  prefs.set_settings(saved);
}

// The backdrop is kept between paints: it must still follow the size and
// the shield.
TEST_F(PaletteChrome, the_kept_backdrop_follows_the_size_and_the_shield) {
  // A panel of its own, so no fit to its content sets its size.
  std::unique_ptr<WexoPalettePanel> panel(makePalettePanel("Backdrop", new QWidget));
  panel->show();
  utilities::CRPrefUIObj& prefs = utilities::CRPrefUIObj::shared();
  const utilities::CRSettings saved = prefs.settings();
  struct Step {
    QSize size;
    bool opaque;
  } steps[] = {{{260, 300}, false}, {{260, 300}, true}, {{320, 460}, true}, {{320, 460}, false}, {{220, 280}, false}};
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << step.size.width() << " x " << step.size.height() << (step.opaque ? " opaque" : ""));
    utilities::CRSettings next = saved;
    next.lut_preview = false;
    next.opaque_panels = step.opaque;
    prefs.set_settings(next);
    platform::NotificationCenter::shared().post("WexoOpaquePanelsChanged");
    // Equal minimum and maximum sizes pin the panel, so that layout cannot move it off the size
    // being tested.
    panel->setMinimumSize(step.size);
    panel->setMaximumSize(step.size);
    panel->resize(step.size);
    settle();
    ASSERT_EQ(panel->size(), step.size);
    ASSERT_EQ(panel->shield_visible(), step.opaque);
    QImage image(step.size, QImage::Format_ARGB32_Premultiplied);
    // Starts fully transparent, so a spot the panel leaves unpainted shows up as alpha 0.
    image.fill(Qt::transparent);
    panel->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    // Painted out to the far corner (inside its rounding), not only as far
    // as an earlier size reached.
    EXPECT_EQ(image.pixelColor(step.size.width() - 12, step.size.height() - 12).alpha(), 255);
    const QColor middle = image.pixelColor(step.size.width() / 2, step.size.height() / 2);
    // Checks both ways: with the shield the middle must be the flat colour, and without it must
    // not be.
    EXPECT_EQ(middle.rgba() == wexo_flat_panel_color().rgba(), step.opaque) << middle.name().toStdString();
  }
  prefs.set_settings(saved);
  platform::NotificationCenter::shared().post("WexoOpaquePanelsChanged");
}

TEST(DragStripGrip, a_strip_narrower_than_8_points_shows_no_ridges) {
  ensure_qt_test_application();
  // Exactly 8 wide: with 4 points clear at each end, 8 - 4 - 4 = 0 is left for the ridges.
  QImage narrow(8, 10, QImage::Format_ARGB32_Premultiplied);
  narrow.fill(Qt::transparent);
  {
    // The inner scope ends the painter before the image is compared.
    QPainter p(&narrow);
    drawDragStripGrip(p, QRectF(0, 0, 8, 10));
  }
  EXPECT_EQ(narrow, [] {
    QImage empty(8, 10, QImage::Format_ARGB32_Premultiplied);
    empty.fill(Qt::transparent);
    return empty;
  }());
  QImage wide(40, 10, QImage::Format_ARGB32_Premultiplied);
  wide.fill(Qt::transparent);
  {
    QPainter p(&wide);
    drawDragStripGrip(p, QRectF(0, 0, 40, 10));
  }
  auto inked_rows = [&](int x) {
    int rows = 0;
    // Adds one for each pixel in the column that has any ink, however faint.
    for (int y = 0; y < wide.height(); ++y) rows += qAlpha(wide.pixel(x, y)) != 0;
    return rows;
  };
  EXPECT_EQ(inked_rows(20), 4);  // two ridges, each a shade and a highlight line
  EXPECT_EQ(inked_rows(2), 0);   // 4 points clear at each end
}

TEST(PaletteDragSurface, presses_on_widgets_above_it_still_drive_a_drag_and_double_clicks_only_double_click) {
  ensure_qt_test_application();
  QWidget window;
  window.resize(200, 200);
  auto* surface = new WexoPaletteDragSurface(&window);
  surface->setGeometry(0, 0, 200, 200);
  // The knob is a sibling above the surface, so the events below go to the knob and the surface
  // has to notice them by itself.
  auto* knob = new QWidget(&window);  // a control drawn over the surface
  knob->setGeometry(50, 50, 20, 20);
  window.show();
  std::vector<std::string> seen;
  surface->onDown = [&](QPointF p) { seen.push_back("down " + std::to_string(int(p.x()))); };
  surface->onDrag = [&](QPointF p) { seen.push_back("drag " + std::to_string(int(p.x()))); };
  surface->onUp = [&](QPointF) { seen.push_back("up"); };
  auto send = [](QWidget* target, QEvent::Type type, QPoint global, Qt::MouseButton button = Qt::LeftButton) {
    QMouseEvent event(type, target->mapFromGlobal(global), global, button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  };
  const QPoint at = knob->mapToGlobal(QPoint(5, 5));
  send(knob, QEvent::MouseButtonPress, at);
  send(knob, QEvent::MouseMove, at + QPoint(10, 0));
  send(knob, QEvent::MouseButtonRelease, at + QPoint(10, 0));
  // Positions come in the surface's coordinates: the knob starts at 50 and is pressed 5 in, giving
  // 55, and the move adds 10.
  EXPECT_EQ(seen, (std::vector<std::string>{"down 55", "drag 65", "up"}));
  seen.clear();
  surface->onDoubleClick = [&](QPointF) { seen.push_back("double"); };
  send(surface, QEvent::MouseButtonDblClick, surface->mapToGlobal(QPoint(100, 100)));
  // onDown is still set, so the list also shows that a double click is not reported as a press.
  EXPECT_EQ(seen, std::vector<std::string>{"double"});
  surface->enabled = false;
  seen.clear();
  send(knob, QEvent::MouseButtonPress, at);
  EXPECT_TRUE(seen.empty());
}

TEST(PaletteIcons, a_disabled_icon_draws_at_half_opacity) {
  ensure_qt_test_application();
  QPixmap red(16, 16);
  red.fill(Qt::red);
  const QIcon icon = paletteIconWithDisabledOpacity(QIcon(red), 16);
  const QImage disabled = icon.pixmap(16, 16, QIcon::Disabled).toImage();
  // Half of 255 is 127.5, and the margin of 2 allows for rounding.
  EXPECT_NEAR(qAlpha(disabled.pixel(8, 8)), 128, 2);
  EXPECT_EQ(qAlpha(icon.pixmap(16, 16).toImage().pixel(8, 8)), 255);
}

}  // namespace

}  // namespace brenlow
