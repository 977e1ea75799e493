/*
 * Keeps widgets in place from anchor constraints, in the manner of a small auto-layout engine on
 * top of QWidget geometry. The util helpers build constraints through make() or to_parent(), and
 * activating one makes place() solve the widget's rectangle at once. Constraint lists and
 * dependents are stored as dynamic properties on the widgets themselves, so there is no central
 * table. Relayout, a shared event filter, calls place() again when a widget that others relate to
 * moves or resizes. The functions at the end are separate helpers for visibility, animations and
 * reparenting.
 */
#include "Brenlow/QiroViewLayout.h"

#include <QAbstractAnimation>
#include <QEvent>

#include <cmath>

namespace brenlow {

namespace {

// Only stored and read back as a flag; place() does not consult it.
constexpr const char* kTranslatesProperty = "qiroTranslatesAutoresizingMask";
// Sits on the constraint's first widget, the one that gets moved.
constexpr const char* kConstraintsProperty = "qiroLayoutConstraints";

bool horizontal(QiroAnchor a) {
  return a == QiroAnchor::left || a == QiroAnchor::right || a == QiroAnchor::centerX || a == QiroAnchor::width;
}

// The anchor's value of `item` in the coordinates of `view`'s parent; the
// parent itself is measured from its own origin.
double anchor_value(const QWidget* item, QiroAnchor anchor, const QWidget* view) {
  QRectF r;
  if (item == view->parentWidget()) {
    // The parent's own geometry() is relative to its parent, so only its size is usable here.
    r = QRectF(QPointF(0, 0), QSizeF(item->size()));
  } else if (item->parentWidget() == view->parentWidget()) {
    r = QRectF(item->geometry());
  } else if (view->parentWidget()) {
    // Neither parent nor sibling: both positions are taken in window coordinates and subtracted,
    // so `item` must lie in the same window as `view`. An item at x 40 in the window, with the
    // view's parent at x 30, gives 10.
    r = QRectF(QRect(item->mapTo(view->window(), QPoint(0, 0)), item->size()));
    r.translate(-QPointF(view->parentWidget()->mapTo(view->window(), QPoint(0, 0))));
  } else {
    r = QRectF(item->geometry());
  }
  switch (anchor) {
    case QiroAnchor::left: return r.left();
    // The edge just past the last pixel: x 10 and width 100 give 110, where QRect::right() would
    // give 109. Widths computed as high minus low depend on this.
    case QiroAnchor::right: return r.left() + r.width();
    case QiroAnchor::top: return r.top();
    case QiroAnchor::bottom: return r.top() + r.height();
    case QiroAnchor::centerX: return r.left() + r.width() / 2;
    case QiroAnchor::centerY: return r.top() + r.height() / 2;
    case QiroAnchor::width: return r.width();
    case QiroAnchor::height: return r.height();
  }
  return 0;
}

std::vector<QPointer<QiroLayoutConstraint>> constraints_of(const QWidget* view) {
  return view->property(kConstraintsProperty).value<std::vector<QPointer<QiroLayoutConstraint>>>();
}

// Places `view` from its active constraints, one axis at a time: a size
// constraint first, else the distance between two pinned edges; then the
// position from an edge, else from the centre.
void place(QWidget* view) {
  // low is left or top, high is right or bottom, and most is an upper limit on the size. An empty
  // field means no active constraint speaks for it.
  struct Axis {
    std::optional<double> low, high, center, size, most;
  } h, v;
  for (const auto& c : constraints_of(view)) {
    // A deleted constraint leaves a null pointer in the list, and an inactive one stays listed, so
    // both are passed over here.
    if (!c || !c->isActive() || c->firstItem() != view) continue;
    std::optional<double> value;
    if (c->secondItem()) {
      value = anchor_value(c->secondItem(), c->secondAnchor(), view) + c->constant();
    } else {
      value = c->constant();
    }
    Axis& axis = horizontal(c->firstAnchor()) ? h : v;
    // Two active constraints on the same slot do not add up: the one created later overwrites the
    // earlier. The relation is looked at only for width and height.
    switch (c->firstAnchor()) {
      case QiroAnchor::left:
      case QiroAnchor::top: axis.low = value; break;
      case QiroAnchor::right:
      case QiroAnchor::bottom: axis.high = value; break;
      case QiroAnchor::centerX:
      case QiroAnchor::centerY: axis.center = value; break;
      case QiroAnchor::width:
      case QiroAnchor::height:
        if (c->relation() == QiroLayoutConstraint::Relation::less_or_equal) {
          axis.most = value;
        } else {
          axis.size = value;
        }
        break;
    }
  }
  // An axis without constraints keeps its present position and size. Left 10 and right 290 give a
  // size of 280; with a limit of 200 the size becomes 200 and the left edge stays at 10. Edges
  // that cross would give a negative size, which is raised to 0.
  auto solve = [](const Axis& a, double pos, double size, double* out_pos, double* out_size) {
    double s = a.size ? *a.size : (a.low && a.high) ? *a.high - *a.low : size;
    if (a.most) s = std::min(s, *a.most);
    s = std::max(0.0, s);
    // The low edge wins over the high edge, and both win over the centre. With size 100, a high
    // edge of 290 alone gives 190, and a centre of 150 alone gives 100.
    double p = a.low ? *a.low : a.high ? *a.high - s : a.center ? *a.center - s / 2 : pos;
    *out_pos = p;
    *out_size = s;
  };
  QRect g = view->geometry();
  double x, w, y, hgt;
  solve(h, g.x(), g.width(), &x, &w);
  solve(v, g.y(), g.height(), &y, &hgt);
  QRect next(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), static_cast<int>(std::lround(w)),
             static_cast<int>(std::lround(hgt)));
  // setGeometry() can send move and resize events that lead back here through Relayout; a pass
  // that finds the rectangle already right changes nothing, which lets the chain end.
  if (next != g) view->setGeometry(next);
}

// Places the constrained widgets again when a widget they relate to changes.
class Relayout : public QObject {
 public:
  static Relayout* shared() {
    // Never deleted, so widgets that have it installed as their filter do not lose it during exit.
    static Relayout* r = new Relayout();
    return r;
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
      // The list is a copy, so a dependent registered while place() runs does not disturb the
      // loop.
      for (const QPointer<QWidget>& w : dependents_of(watched))
        if (w) place(w);
    }
    // The event is only observed; the watched widget still has to receive it.
    return false;
  }
  // Registers `view` to be placed again whenever `on` moves or resizes. Registering a pair twice
  // has no effect, so a constraint can be switched on repeatedly. Entries are not taken out on
  // deactivation; place() then simply skips the inactive constraint.
  void depend(QWidget* on, QWidget* view) {
    QVariant list = on->property("qiroLayoutDependents");
    auto dependents = list.value<std::vector<QPointer<QWidget>>>();
    for (const auto& d : dependents)
      if (d == view) return;
    dependents.emplace_back(view);
    on->setProperty("qiroLayoutDependents", QVariant::fromValue(dependents));
    on->installEventFilter(this);
  }

 private:
  static std::vector<QPointer<QWidget>> dependents_of(QObject* o) {
    return o->property("qiroLayoutDependents").value<std::vector<QPointer<QWidget>>>();
  }
};

// The new constraint is a QObject child of `view` and goes away with it; callers may keep the
// returned pointer to change it but do not own it. `view` must not be null. Without `other`, the
// constant is the value itself.
QiroLayoutConstraint* make(QWidget* view, QiroAnchor anchor, QWidget* other, QiroAnchor other_anchor, double constant,
                           bool turn_off_translation,
                           QiroLayoutConstraint::Relation relation = QiroLayoutConstraint::Relation::equal) {
  if (turn_off_translation) setTranslatesAutoresizingMaskIntoConstraints(view, false);
  auto* c = new QiroLayoutConstraint(view, anchor, other, other_anchor, constant, relation);
  c->setActive(true);
  return c;
}

// Returns null when there is no parent to relate to, so helpers built on it can return null as
// well.
QiroLayoutConstraint* to_parent(QWidget* view, QiroAnchor anchor, double constant, bool turn_off_translation) {
  if (!view || !view->parentWidget()) return nullptr;
  return make(view, anchor, view->parentWidget(), anchor, constant, turn_off_translation);
}

}  // namespace

}  // namespace brenlow

// Meta types live in the global namespace.
Q_DECLARE_METATYPE(std::vector<QPointer<brenlow::QiroLayoutConstraint>>)
Q_DECLARE_METATYPE(std::vector<QPointer<QWidget>>)

namespace brenlow {

QiroLayoutConstraint::QiroLayoutConstraint(QWidget* first, QiroAnchor first_anchor, QWidget* second,
                                           QiroAnchor second_anchor, double constant, Relation relation)
    : QObject(first),
      first_(first),
      first_anchor_(first_anchor),
      second_(second),
      second_anchor_(second_anchor),
      constant_(constant),
      relation_(relation) {
  // The property hands out a copy, so the extended list has to be written back. Nothing is placed
  // until setActive() is called.
  auto list = constraints_of(first);
  list.emplace_back(this);
  first->setProperty(kConstraintsProperty, QVariant::fromValue(list));
}

void QiroLayoutConstraint::setConstant(double constant) {
  constant_ = constant;
  // An inactive constraint just remembers the new constant and applies it once activated.
  if (active_ && first_) place(first_);
}

void QiroLayoutConstraint::setActive(bool active) {
  active_ = active;
  if (!first_) return;
  if (active && second_) {
    Relayout::shared()->depend(second_, first_);
    // Its own resizing keeps centred and right-pinned forms in place.
    Relayout::shared()->depend(first_, first_);
  }
  // Runs on deactivation too: the remaining constraints are solved again, and an axis left without
  // any stays where it is.
  place(first_);
}

bool translatesAutoresizingMaskIntoConstraints(const QWidget* view) {
  QVariant v = view->property(kTranslatesProperty);
  // A widget on which the flag was never set counts as translating.
  return !v.isValid() || v.toBool();
}

void setTranslatesAutoresizingMaskIntoConstraints(QWidget* view, bool translates) {
  view->setProperty(kTranslatesProperty, translates);
}

// Pins size and centre instead of edges: in a parent 300 wide, width 300 and centre 150 put the
// left edge at 0. Each call adds four new constraints.
void util_fill_superview(QWidget* view) {
  if (!view || !view->parentWidget()) return;
  for (QiroAnchor a : {QiroAnchor::width, QiroAnchor::height, QiroAnchor::centerX, QiroAnchor::centerY})
    make(view, a, view->parentWidget(), a, 0, true);
}

void util_fill_superview_to_edges(QWidget* view) {
  util_align_left_anchor(view, 0);
  util_align_right_anchor(view, 0);
  util_align_top_anchor(view, 0);
  util_align_bottom_anchor(view, 0);
}

QiroLayoutConstraint* util_align_center_x_anchor(QWidget* v, double p) { return to_parent(v, QiroAnchor::centerX, p, false); }
QiroLayoutConstraint* util_align_center_y_anchor(QWidget* v, double p) { return to_parent(v, QiroAnchor::centerY, p, false); }
QiroLayoutConstraint* util_fill_height_anchor(QWidget* v) { return to_parent(v, QiroAnchor::height, 0, true); }
QiroLayoutConstraint* util_fill_width_anchor(QWidget* v) { return to_parent(v, QiroAnchor::width, 0, true); }
// The inset is negated because coordinates grow downwards: p 10 in a parent 200 high puts the
// bottom edge at 190.
QiroLayoutConstraint* util_align_bottom_anchor(QWidget* v, double p) { return to_parent(v, QiroAnchor::bottom, -p, true); }
QiroLayoutConstraint* util_align_top_anchor(QWidget* v, double p) { return to_parent(v, QiroAnchor::top, p, true); }
QiroLayoutConstraint* util_align_left_anchor(QWidget* v, double p) { return to_parent(v, QiroAnchor::left, p, true); }
QiroLayoutConstraint* util_align_right_anchor(QWidget* v, double p) { return to_parent(v, QiroAnchor::right, -p, true); }

QiroLayoutConstraint* util_height_anchor(QWidget* v, double p) {
  return make(v, QiroAnchor::height, nullptr, QiroAnchor::height, p, true);
}
QiroLayoutConstraint* util_height_anchor_less_than(QWidget* v, double p) {
  // Only a limit: the height still comes from other constraints or the present geometry, and is
  // cut to p when larger.
  return make(v, QiroAnchor::height, nullptr, QiroAnchor::height, p, true, QiroLayoutConstraint::Relation::less_or_equal);
}
QiroLayoutConstraint* util_width_anchor(QWidget* v, double p) {
  return make(v, QiroAnchor::width, nullptr, QiroAnchor::width, p, true);
}
QiroLayoutConstraint* util_width_anchor_less_than(QWidget* v, double p) {
  return make(v, QiroAnchor::width, nullptr, QiroAnchor::width, p, true, QiroLayoutConstraint::Relation::less_or_equal);
}

QiroLayoutConstraint* util_align_top_anchor_to_bottom_of_view(QWidget* v, QWidget* o, double p) {
  return make(v, QiroAnchor::top, o, QiroAnchor::bottom, p, true);
}
QiroLayoutConstraint* util_align_bottom_anchor_to_bottom_of_view(QWidget* v, QWidget* o, double p) {
  return make(v, QiroAnchor::bottom, o, QiroAnchor::bottom, -p, true);
}
QiroLayoutConstraint* util_align_right_anchor_to_left_of_view(QWidget* v, QWidget* o, double p) {
  return make(v, QiroAnchor::right, o, QiroAnchor::left, -p, true);
}
QiroLayoutConstraint* util_align_right_anchor_to_right_of_view(QWidget* v, QWidget* o, double p) {
  return make(v, QiroAnchor::right, o, QiroAnchor::right, p, true);
}
QiroLayoutConstraint* util_align_left_anchor_to_right_of_view(QWidget* v, QWidget* o, double p) {
  return make(v, QiroAnchor::left, o, QiroAnchor::right, p, true);
}
QiroLayoutConstraint* util_align_center_x_anchor_to_center_x_of_view(QWidget* v, QWidget* o, double p) {
  return make(v, QiroAnchor::centerX, o, QiroAnchor::centerX, p, true);
}
QiroLayoutConstraint* util_align_center_y_anchor_to_center_y_of_view(QWidget* v, QWidget* o, double p) {
  return make(v, QiroAnchor::centerY, o, QiroAnchor::centerY, p, true);
}

// Depth first, each widget ahead of its own descendants: A holding B, followed by C, gives A, B,
// C.
std::vector<QWidget*> all_sub_views(const QWidget* view) {
  std::vector<QWidget*> out;
  for (QObject* child : view->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    // Layout constraints are QObject children of their widget too, and are left out here.
    if (!w) continue;
    out.push_back(w);
    std::vector<QWidget*> below = all_sub_views(w);
    out.insert(out.end(), below.begin(), below.end());
  }
  return out;
}

void hide_view(QWidget* view) {
  // isHidden() is the widget's own state, so a view that is merely inside an invisible parent
  // still counts as shown.
  if (!view->isHidden()) view->hide();
}

void show_view(QWidget* view) {
  if (view->isHidden()) view->show();
}

void set_hidden_if_changed(QWidget* view, bool hidden) {
  if (view->isHidden() != hidden) view->setHidden(hidden);
}

void set_visible_if_changed(QWidget* view, bool visible) { set_hidden_if_changed(view, !visible); }

void remove_all_animations(QWidget* view) {
  // Direct children only, since the recursion below reaches the animations of deeper widgets.
  for (QAbstractAnimation* a : view->findChildren<QAbstractAnimation*>(Qt::FindDirectChildrenOnly)) a->stop();
  for (QObject* child : view->children())
    if (auto* w = qobject_cast<QWidget*>(child)) remove_all_animations(w);
}

void add_child_controller(QWidget* parent, QWidget* child, std::optional<QRect> frame) {
  // Changing the parent hides the widget and moves it to the new parent's origin, so the frame and
  // show() must come afterwards.
  child->setParent(parent);
  if (frame) child->setGeometry(*frame);
  child->raise();
  child->show();
}

// The child ends up hidden and without a parent, so its former parent no longer deletes it.
void remove_from_parent_controller(QWidget* child) { child->setParent(nullptr); }

}  // namespace brenlow
