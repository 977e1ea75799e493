/*
 * Lists the store's gradient presets as painted chips under foldable group headers and turns
 * clicks, keys and a header menu into store commands. The selection lives in selection_ as preset
 * ids, not in the list widget, so a change to it becomes visible only through a rebuild. Store
 * notifications lead to one deferred rebuild, which first drops ids that are gone. A plain click
 * hands the preset to onApply, while Shift, Control and the key sink serve multiple selection.
 */
#include "Brenlow/palettes/gradient/WexoGradientPresetList.h"

#include <QApplication>
#include <QConicalGradient>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "Brenlow/models/controls/paint_hex.h"
#include "Brenlow/palettes/brush/brush_prompt.h"
#include "Brenlow/palettes/gradient/WexoAlphaChecker.h"

namespace brenlow {

namespace {

// A preset row carries its id, a header its group name. The handlers tell the two apart by whether
// the group role is empty.
constexpr int kPresetRole = Qt::UserRole + 1;
constexpr int kGroupRole = Qt::UserRole + 2;

// Returns radians: 90 degrees gives about 1.571. A missing or non-finite angle counts as 0, and
// the clamp allows ten turns either way.
double presetAngle(const WexoGradientPayload& p) {
  const double a = p.angle && std::isfinite(*p.angle) ? std::clamp(*p.angle, -3600.0, 3600.0) : 0.0;
  return a * M_PI / 180;
}

// Delete, Select All and Escape reach the preset list while it holds the
// keyboard; the palette windows' routing leaves these keys to it.
class PresetKeySink : public QWidget {
 public:
  PresetKeySink(QWidget* parent, std::function<void()> del, std::function<void()> all, std::function<void()> cancel)
      : QWidget(parent), del_(std::move(del)), all_(std::move(all)), cancel_(std::move(cancel)) {
    setProperty("wexo_ownsListKeyChords", true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(0, 0);
  }

 protected:
  // Qt sends ShortcutOverride before it tries shortcuts. Accepting it makes the key arrive here as
  // a normal key press, where otherwise a window shortcut on Delete or Control+A would take it
  // first.
  bool event(QEvent* e) override {
    if (e->type() == QEvent::ShortcutOverride && handles(static_cast<QKeyEvent*>(e))) {
      e->accept();
      return true;
    }
    return QWidget::event(e);
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (!handles(e)) return QWidget::keyPressEvent(e);
    const auto mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (e->key() == Qt::Key_Escape) {
      cancel_();
    } else if (e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace) {
      del_();
    } else if (mods == Qt::ControlModifier) {
      // handles() lets Control through only with A, so the key needs no second test.
      all_();
    }
  }

 private:
  // Modifiers must match exactly, so Shift+Delete goes on to QWidget. The mask leaves out the
  // keypad flag, so the keypad's Delete counts too.
  static bool handles(const QKeyEvent* e) {
    const auto mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (mods == Qt::NoModifier) {
      return e->key() == Qt::Key_Escape || e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace;
    }
    return mods == Qt::ControlModifier && e->key() == Qt::Key_A;
  }
  std::function<void()> del_, all_, cancel_;
};

}  // namespace

// Paints in logical units on a pixmap with twice the pixels, so a 40 by 20 chip holds 80 by 40.
// The checker goes down first and shows through translucent stops; the outline comes last.
QPixmap wexoGradientPresetChip(const WexoGradientPreset& preset, QSize size, bool selected) {
  QPixmap pixmap(size * 2);
  pixmap.setDevicePixelRatio(2);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF rect(0.5, 0.5, size.width() - 1, size.height() - 1);
  QPainterPath shape;
  shape.addRoundedRect(rect, 3, 3);
  painter.setClipPath(shape);
  paintWexoAlphaChecker(painter, rect);
  QGradientStops stops;
  for (const auto& s : preset.payload.displayStops()) {
    stops.append({std::clamp(s.location, 0.0, 1.0), QColor::fromRgbF(s.r, s.g, s.b, s.a)});
  }
  // Half the longer side is the unit for the radii, 20 for a 40 by 20 chip.
  const double l = std::max(size.width(), size.height()) / 2.0;
  const QPointF c = rect.center();
  const std::string& type = preset.payload.type;
  QBrush brush;
  if (type == "conical") {
    const double inner = preset.payload.innerRadius() * l;
    // At least 1, since the stop positions below are divided by it.
    const double outer = std::max(preset.payload.outerRadius() * l, 1.0);
    QRadialGradient g(c, outer);
    QGradientStops ring;
    // Squeezes the stops into the band between the radii. With radii 5 and 15, location 0 lands at
    // 5/15 = 0.33, 0.5 at 10/15 = 0.67 and 1 at 1. The stop prepended at 0 then fills the inner
    // disc with the first colour.
    for (const auto& s : stops) ring.append({(inner + s.first * (outer - inner)) / outer, s.second});
    if (!ring.isEmpty()) ring.prepend({0, ring.front().second});
    g.setStops(ring);
    brush = QBrush(g);
  } else if (type == "radial" || type == "radialGradient") {
    QRadialGradient g(c, l);
    g.setStops(stops);
    brush = QBrush(g);
  } else if (type == "sweep") {
    QConicalGradient g(c, presetAngle(preset.payload) * 180 / M_PI);
    QGradientStops reversed;
    for (const auto& s : stops) reversed.append({s.first, s.second});
    g.setStops(reversed);
    brush = QBrush(g);
  } else {
    const double a = presetAngle(preset.payload);
    // The line runs through the centre, and y grows downwards, hence the opposite signs. At 0
    // degrees it goes from the left edge to the right, at 90 from the bottom to the top.
    const QPointF start(rect.left() + rect.width() * (0.5 - 0.5 * std::cos(a)),
                        rect.top() + rect.height() * (0.5 + 0.5 * std::sin(a)));
    const QPointF end(rect.left() + rect.width() * (0.5 + 0.5 * std::cos(a)),
                      rect.top() + rect.height() * (0.5 - 0.5 * std::sin(a)));
    QLinearGradient g(start, end);
    g.setStops(stops);
    brush = QBrush(g);
  }
  // A QGradient without stops paints black to white, so a preset with none keeps the bare checker.
  if (stops.size() >= 1) painter.fillRect(rect, brush);
  // The clip would cut off the outer half of the outline.
  painter.setClipping(false);
  const QColor edge = selected ? QApplication::palette().color(QPalette::Highlight) : QColor(0, 0, 0, 89);
  painter.setPen(QPen(edge, selected ? 2 : 0.5));
  painter.drawPath(shape);
  return pixmap;
}

WexoGradientPresetList::WexoGradientPresetList(WexoGradientPresetStore& store, QWidget* parent)
    : QWidget(parent), store_(store) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  list_ = new QListWidget(this);
  list_->setObjectName("wexo.gradient.presets");
  // Qt's own selection is off; selection_ holds the ids and rebuild() colours the rows, so it
  // survives clearing the list.
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setIconSize(QSize(40, 20));
  list_->setFocusPolicy(Qt::NoFocus);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  list_->setMinimumHeight(150);
  layout->addWidget(list_);
  status_ = new QLabel(this);
  status_->setObjectName("wexo.gradient.status");
  status_->setWordWrap(true);
  QFont small = status_->font();
  small.setPointSizeF(10);
  status_->setFont(small);
  layout->addWidget(status_);
  statusTimer_ = new QTimer(this);
  statusTimer_->setSingleShot(true);
  connect(statusTimer_, &QTimer::timeout, this, [this] { status_->clear(); });
  keySink_ = new PresetKeySink(
      this, [this] { deleteSelection(); },
      [this] {
        selection_.clear();
        for (const auto& p : store_.presets()) selection_.insert(p.id);
        rebuild();
      },
      [this] {
        selection_.clear();
        anchor_.reset();
        rebuild();
        keySink_->clearFocus();
      });
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { itemClicked(item); });
  connect(list_, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) { groupMenu(at); });
  // A burst of notifications leads to one rebuild on the next event-loop turn, after the notifying
  // call has returned. The timer's context object drops the call if the list is destroyed first.
  observer_ = store_.add_observer([this] {
    if (rebuildPending_) return;
    rebuildPending_ = true;
    QTimer::singleShot(0, this, [this] {
      rebuildPending_ = false;
      // A stale id would still count in the selection's size and so in the delete question.
      std::erase_if(selection_, [this](const std::string& id) {
        return std::none_of(store_.presets().begin(), store_.presets().end(),
                            [&](const WexoGradientPreset& p) { return p.id == id; });
      });
      rebuild();
    });
  });
  rebuild();
}

WexoGradientPresetList::~WexoGradientPresetList() { store_.remove_observer(observer_); }

// Returns copies in store order, not in the order they were clicked.
std::vector<WexoGradientPreset> WexoGradientPresetList::selectedPresets() const {
  std::vector<WexoGradientPreset> out;
  for (const auto& p : store_.presets()) {
    if (selection_.count(p.id)) out.push_back(p);
  }
  return out;
}

// Draws ungrouped presets first, then each group's header and, unless folded, its presets. An
// empty group name counts as no group. clear() deletes the items, so no item pointer may be used
// after a call.
void WexoGradientPresetList::rebuild() {
  list_->clear();
  auto addPreset = [this](const WexoGradientPreset& p) {
    const bool selected = selection_.count(p.id) > 0;
    auto* item = new QListWidgetItem(QIcon(wexoGradientPresetChip(p, QSize(40, 20), selected)),
                                     QString::fromStdString(p.name), list_);
    item->setData(kPresetRole, QString::fromStdString(p.id));
    if (selected) item->setBackground(palette().color(QPalette::Highlight).lighter(170));
  };
  for (const auto& p : store_.presets()) {
    if (!p.group || p.group->empty()) addPreset(p);
  }
  for (const auto& group : store_.allGroups()) {
    const bool folded = collapsed_.count(group) > 0;
    auto* header = new QListWidgetItem(QString::fromStdString((folded ? "\u25B8 " : "\u25BE ") + group), list_);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    header->setData(kGroupRole, QString::fromStdString(group));
    if (folded) continue;
    for (const auto& p : store_.presets()) {
      if (p.group == group) addPreset(p);
    }
  }
  if (auto failure = store_.takeSaveFailure()) showStatus(*failure);
}

void WexoGradientPresetList::itemClicked(QListWidgetItem* item) {
  if (const QString group = item->data(kGroupRole).toString(); !group.isEmpty()) {
    const std::string name = group.toStdString();
    // erase() returns 0 when the group was open, and only then is it folded.
    if (!collapsed_.erase(name)) collapsed_.insert(name);
    rebuild();
    return;
  }
  const std::string id = item->data(kPresetRole).toString().toStdString();
  const auto mods = QApplication::keyboardModifiers();
  if (mods & Qt::ControlModifier) {
    if (!selection_.erase(id)) selection_.insert(id);
    anchor_ = id;
  } else if ((mods & Qt::ShiftModifier) && anchor_) {
    // Adds the run between anchor and click in store order. With presets A B C D, anchor B and a
    // click on D, B switches inside on, C is added and D switches it off. The anchor stays, so the
    // next Shift click starts from B again. A click on the anchor itself adds just that one.
    bool inside = false;
    for (const auto& p : store_.presets()) {
      const bool edge = p.id == id || p.id == *anchor_;
      if (edge || inside) selection_.insert(p.id);
      if (edge && id != *anchor_) inside = !inside;
    }
  } else {
    selection_ = {id};
    anchor_ = id;
    for (const auto& p : store_.presets()) {
      if (p.id == id && onApply) onApply(p);
    }
  }
  // A multiple selection takes the keyboard for its Delete and Escape.
  if (selection_.size() > 1) keySink_->setFocus(Qt::OtherFocusReason);
  rebuild();
}

// A single visible preset goes without a question. Several, or one hidden in a folded group, need
// a Yes; after another answer nothing changes.
void WexoGradientPresetList::deleteSelection() {
  if (selection_.empty()) return;
  std::size_t hidden = 0;
  for (const auto& p : selectedPresets()) hidden += p.group && collapsed_.count(*p.group) ? 1 : 0;
  if (selection_.size() > 1 || hidden > 0) {
    const QString question = selection_.size() == 1 ? tr("Delete the selected gradient preset?")
                                                    : tr("Delete the %1 selected gradient presets?").arg(selection_.size());
    if (QMessageBox::question(window(), tr("Delete Presets"), question) != QMessageBox::Yes) return;
  }
  store_.deletePresets(selection_);
  selection_.clear();
  anchor_.reset();
}

// An empty optional is passed on as no group. The selection is kept, and the target group is
// unfolded so the moved presets can be seen.
void WexoGradientPresetList::moveSelection(std::optional<std::string> group) {
  if (selection_.empty()) return;
  store_.movePresets(selection_, group ? std::optional<std::string_view>(*group) : std::nullopt);
  if (group) collapsed_.erase(*group);
  rebuild();
}

// A cancelled prompt or a name the store turns down ends it without a message. After that the name
// returned by the store is used, not the one typed.
void WexoGradientPresetList::newGroup(const std::set<std::string>& moving) {
  const auto name = promptForText(tr("New Gradient Group").toStdString(), tr("Name of the new group:").toStdString(),
                                  store_.suggestedGroupName(), "");
  if (!name) return;
  const auto added = store_.addGroup(*name);
  if (!added) return;
  if (!moving.empty()) store_.movePresets(moving, *added);
  collapsed_.erase(*added);
  showStatus("Group \u201C" + *added + "\u201D created");
}

// Only headers have a menu. The group name is copied into the actions, because a rebuild may
// delete the item while a prompt is open.
void WexoGradientPresetList::groupMenu(const QPoint& at) {
  QListWidgetItem* item = list_->itemAt(at);
  if (!item) return;
  const QString groupText = item->data(kGroupRole).toString();
  if (groupText.isEmpty()) return;
  const std::string group = groupText.toStdString();
  QMenu menu(this);
  menu.addAction(tr("Rename Group\u2026"), this, [this, group] {
    // The prompt opens on the next event-loop turn, not from inside the menu's action.
    QTimer::singleShot(0, this, [this, group] {
      if (auto name = promptForText(tr("Rename Group").toStdString(), tr("New name of the group:").toStdString(),
                                    group, "")) {
        store_.renameGroup(group, *name);
      }
    });
  });
  menu.addAction(tr("Delete Group"), this, [this, group] { store_.deleteGroup(group); });
  menu.addAction(tr("Delete Group and Presets"), this, [this, group] {
    const auto ids = store_.presetIDs(group);
    if (!ids.empty() && QMessageBox::question(window(), tr("Delete Group"),
                                              tr("Delete the group and its %1 presets?").arg(ids.size())) !=
                            QMessageBox::Yes) {
      return;
    }
    store_.deleteGroupAndPresets(group);
  });
  menu.exec(list_->viewport()->mapToGlobal(at));
}

// Starting the timer again restarts the full 6 seconds, so an older message's timeout does not cut
// a newer one short.
void WexoGradientPresetList::showStatus(const std::string& text) {
  status_->setText(QString::fromStdString(text));
  statusTimer_->start(6000);
}

}  // namespace brenlow
