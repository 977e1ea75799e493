#pragma once

// Layout shortcuts on any widget: each makes one constraint between the
// widget and its parent, another widget or a constant, activates it at once
// and returns it, so the caller can change or remove it later. Horizontal
// edges are left and right; on the vertical axis a positive constant moves
// down. The forms that relate a widget to its parent make nothing and return
// null for a widget without a parent. Main thread.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <optional>
#include <vector>

namespace brenlow {

enum class QiroAnchor { left, right, top, bottom, centerX, centerY, width, height };

// One active-or-not relation "first.anchor = second.anchor + constant" (or
// "≤ constant" without a second widget). Widgets whose constraints change are
// placed again at once and whenever a related widget moves or resizes.
class QiroLayoutConstraint : public QObject {
 public:
  enum class Relation { equal, less_or_equal };

  QiroLayoutConstraint(QWidget* first, QiroAnchor first_anchor, QWidget* second, QiroAnchor second_anchor,
                       double constant, Relation relation = Relation::equal);

  QWidget* firstItem() const { return first_; }
  QWidget* secondItem() const { return second_; }
  QiroAnchor firstAnchor() const { return first_anchor_; }
  QiroAnchor secondAnchor() const { return second_anchor_; }
  Relation relation() const { return relation_; }
  double constant() const { return constant_; }
  void setConstant(double constant);
  bool isActive() const { return active_; }
  void setActive(bool active);

 private:
  QPointer<QWidget> first_;
  QiroAnchor first_anchor_;
  QPointer<QWidget> second_;
  QiroAnchor second_anchor_;
  double constant_;
  Relation relation_;
  bool active_ = false;
};

// Whether constraints may place the widget freely ("translation" of its own
// frame switched off); shortcuts that pin edges or sizes switch it off.
bool translatesAutoresizingMaskIntoConstraints(const QWidget* view);
void setTranslatesAutoresizingMaskIntoConstraints(QWidget* view, bool translates);

// Width, height, centre x and centre y equal to the parent's.
void util_fill_superview(QWidget* view);
// Left, right, top and bottom to the parent's edges, inset 0.
void util_fill_superview_to_edges(QWidget* view);
QiroLayoutConstraint* util_align_center_x_anchor(QWidget* view, double pixel);
QiroLayoutConstraint* util_align_center_y_anchor(QWidget* view, double pixel);
QiroLayoutConstraint* util_fill_height_anchor(QWidget* view);
QiroLayoutConstraint* util_fill_width_anchor(QWidget* view);
QiroLayoutConstraint* util_align_bottom_anchor(QWidget* view, double pixel);  // parent bottom − pixel
QiroLayoutConstraint* util_align_top_anchor(QWidget* view, double pixel);     // parent top + pixel
QiroLayoutConstraint* util_align_left_anchor(QWidget* view, double pixel);    // parent left + pixel
QiroLayoutConstraint* util_align_right_anchor(QWidget* view, double pixel);   // parent right − pixel
QiroLayoutConstraint* util_height_anchor(QWidget* view, double pixel);
QiroLayoutConstraint* util_height_anchor_less_than(QWidget* view, double pixel);
QiroLayoutConstraint* util_width_anchor(QWidget* view, double pixel);
QiroLayoutConstraint* util_width_anchor_less_than(QWidget* view, double pixel);
QiroLayoutConstraint* util_align_top_anchor_to_bottom_of_view(QWidget* view, QWidget* other, double pixel);
QiroLayoutConstraint* util_align_bottom_anchor_to_bottom_of_view(QWidget* view, QWidget* other, double pixel);
QiroLayoutConstraint* util_align_right_anchor_to_left_of_view(QWidget* view, QWidget* other, double pixel);
QiroLayoutConstraint* util_align_right_anchor_to_right_of_view(QWidget* view, QWidget* other, double pixel);
QiroLayoutConstraint* util_align_left_anchor_to_right_of_view(QWidget* view, QWidget* other, double pixel);
QiroLayoutConstraint* util_align_center_x_anchor_to_center_x_of_view(QWidget* view, QWidget* other, double pixel);
QiroLayoutConstraint* util_align_center_y_anchor_to_center_y_of_view(QWidget* view, QWidget* other, double pixel);
// Every descendant, depth first, each before its own descendants.
std::vector<QWidget*> all_sub_views(const QWidget* view);

void hide_view(QWidget* view);
void show_view(QWidget* view);
void set_hidden_if_changed(QWidget* view, bool hidden);
void set_visible_if_changed(QWidget* view, bool visible);
// Stops the animations owned by the widget and by every widget below it.
void remove_all_animations(QWidget* view);
// The child joins the parent, placed at `frame` when one is given, on top.
void add_child_controller(QWidget* parent, QWidget* child, std::optional<QRect> frame = std::nullopt);
void remove_from_parent_controller(QWidget* child);

}  // namespace brenlow
