/*
 * Exercises the layout helpers on real widgets: a helper ties an edge, the size or the centre of a
 * widget to its parent, to another view or to a fixed number, and the tests read back the
 * constraint's constant or the widget's geometry. The fixture supplies a shown 400 by 300 parent
 * with one child, and resizing that parent is what makes the layout run again. Tests about
 * parentless widgets and the widget tree build their own.
 */
#include <gtest/gtest.h>

#include <QPropertyAnimation>
#include <QWidget>

#include "Brenlow/QiroViewLayout.h"
#include "Brenlow/tests/qt_test_app.h"

namespace brenlow {

namespace {

class ViewLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qt_test_application();
    owner = std::make_unique<QWidget>();
    owner->resize(400, 300);
    // Hidden widgets hold their resize events back until they are shown.
    owner->show();
    child = new QWidget(owner.get());
    child->setGeometry(10, 10, 50, 40);
  }
  std::unique_ptr<QWidget> owner;
  QWidget* child = nullptr;
  QWidget& root() { return *owner; }
};

TEST_F(ViewLayout, edge_insets_keep_their_signs) {
  // Insets count inwards while y grows downwards, so 8 from the bottom edge is held as -8 and 8
  // from the top stays 8.
  EXPECT_EQ(util_align_bottom_anchor(child, 8)->constant(), -8);
  EXPECT_EQ(util_align_top_anchor(child, 8)->constant(), 8);
  QWidget other(&root());
  EXPECT_EQ(util_align_right_anchor_to_right_of_view(child, &other, 8)->constant(), 8);
  EXPECT_EQ(util_align_bottom_anchor_to_bottom_of_view(child, &other, 8)->constant(), -8);
}

TEST_F(ViewLayout, pinned_edges_follow_the_parent_as_it_resizes) {
  util_align_left_anchor(child, 10);
  util_align_right_anchor(child, 20);
  util_align_top_anchor(child, 5);
  util_height_anchor(child, 30);
  // The width is what the insets leave: 400 - 10 - 20 = 370, and 570 once the parent is 600 wide.
  EXPECT_EQ(child->geometry(), QRect(10, 5, 370, 30));
  root().resize(600, 300);
  EXPECT_EQ(child->geometry(), QRect(10, 5, 570, 30));
  EXPECT_FALSE(translatesAutoresizingMaskIntoConstraints(child));
}

TEST_F(ViewLayout, fill_superview_matches_size_and_centre) {
  util_fill_superview(child);
  EXPECT_EQ(child->geometry(), QRect(0, 0, 400, 300));
  root().resize(200, 100);
  EXPECT_EQ(child->geometry(), QRect(0, 0, 200, 100));
}

TEST_F(ViewLayout, centring_keeps_translation_and_limits_cap_the_size) {
  QiroLayoutConstraint* c = util_align_center_x_anchor(child, 0);
  EXPECT_TRUE(translatesAutoresizingMaskIntoConstraints(child));
  // QRect::center() rounds down: 50 pixels centred in 400 cover 175 to 224, whose centre reads
  // 199, hence the 1 added.
  EXPECT_EQ(child->geometry().center().x() + 1, 200);
  util_width_anchor_less_than(child, 20);
  EXPECT_EQ(child->width(), 20);
  c->setActive(false);
  child->move(3, 3);
  // With the constraint inactive, this resize must not pull the child back to the centre.
  root().resize(500, 300);
  EXPECT_EQ(child->x(), 3);
}

TEST_F(ViewLayout, without_a_parent_the_parent_forms_make_nothing) {
  QWidget loose;
  EXPECT_EQ(util_align_left_anchor(&loose, 4), nullptr);
  EXPECT_EQ(util_fill_width_anchor(&loose), nullptr);
  util_fill_superview_to_edges(&loose);
  util_fill_superview(&loose);
  EXPECT_TRUE(loose.findChildren<QiroLayoutConstraint*>().empty());
  // A fixed width needs no parent, so this form still makes its constraint.
  EXPECT_NE(util_width_anchor(&loose, 30), nullptr);
  EXPECT_EQ(loose.width(), 30);
}

TEST_F(ViewLayout, sub_views_come_depth_first) {
  QWidget top;
  auto* a = new QWidget(&top);
  auto* b = new QWidget(&top);
  auto* c = new QWidget(a);
  EXPECT_EQ(all_sub_views(&top), (std::vector<QWidget*>{a, c, b}));
  EXPECT_TRUE(all_sub_views(c).empty());
  auto* anim = new QPropertyAnimation(c, "pos", c);
  // Long enough that the animation cannot end by itself before the stop is checked.
  anim->setDuration(100000);
  anim->setEndValue(QPoint(50, 50));
  anim->start();
  remove_all_animations(&top);
  EXPECT_EQ(anim->state(), QAbstractAnimation::Stopped);
  set_visible_if_changed(b, false);
  EXPECT_TRUE(b->isHidden());
  remove_from_parent_controller(b);
  EXPECT_EQ(all_sub_views(&top), (std::vector<QWidget*>{a, c}));
  add_child_controller(&top, b, QRect(1, 2, 3, 4));
  EXPECT_EQ(b->geometry(), QRect(1, 2, 3, 4));
}

}  // namespace

}  // namespace brenlow
