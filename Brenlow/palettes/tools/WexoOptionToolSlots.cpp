/*
 * Builds the tool cells whose double click leads to options, along with the popovers for what the
 * eyedropper picks up and for the eraser's size. The user defaults hold these settings: a popover
 * writes there first and then calls back to its slot, which passes the values to the active
 * window's engine if there is one. Without an engine the stored values are kept and read again
 * later. Both popovers delete themselves on closing, and their slots close an open one before
 * making another.
 */
#include "Brenlow/palettes/tools/WexoOptionToolSlots.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/palettes/tools/WexoTextPencilPopover.h"
#include "Brenlow/palettes/tools/tools_palette_actions.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

QLabel* slot_caption(const QString& text, double points, bool semibold, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setPointSizeF(points);
  if (semibold) font.setWeight(QFont::DemiBold);
  label->setFont(font);
  // Plain text keeps Qt from guessing that a caption with angle brackets is rich text.
  label->setTextFormat(Qt::PlainText);
  return label;
}

void open_popover_beside(QFrame& popover, QWidget* cell) {
  // The popover needs its final size first, since the limits below subtract its width and height.
  popover.adjustSize();
  QPoint at = cell->mapToGlobal(QPoint(cell->width() + 4, 0));
  if (const QScreen* screen = cell->screen()) {
    const QRect room = screen->availableGeometry();
    // Keeps the popover on the screen: with the right edge at 1919 and a width of 200, a wanted x
    // of 1900 becomes 1719.
    at.setX(std::min(at.x(), room.right() - popover.width()));
    // The top edge is applied last and so wins: a popover taller than the screen starts at the top
    // and runs over the bottom.
    at.setY(std::max(room.top(), std::min(at.y(), room.bottom() - popover.height())));
  }
  popover.move(at);
  popover.show();
}

// The window's engine, only when it already has one.
std::shared_ptr<WexoSkiaEngine> active_engine(const WexoPaletteManager& manager) {
  std::shared_ptr<WexoWindowSession> doc = window_session(manager.activeDoc());
  return doc ? doc->vector().skia_engine() : nullptr;
}

}  // namespace

// ---- Eyedropper ----

WexoEyedropperPopover::WexoEyedropperPopover(platform::UserDefaults& defaults, QWidget* parent)
    : QFrame(parent, Qt::Popup), defaults_(defaults) {
  // Any way of closing, a click outside the popup included, also deletes the popover, so nothing
  // may count on it after close().
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("wexo.tool.eyedropper.options"));
  setAccessibleName(QStringLiteral("Eyedropper Options"));
  setFrameShape(QFrame::StyledPanel);
  setFixedWidth(200);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(8);
  column->addWidget(slot_caption(QStringLiteral("Eyedropper Options"), 11, true, this));
  QLabel* note = slot_caption(QStringLiteral("Eyedropper picks up:"), 10, false, this);
  note->setForegroundRole(QPalette::PlaceholderText);
  column->addWidget(note);
  for (const WexoEyedropperPick& pick : kEyedropperPicks) {
    auto* box = new QCheckBox(QString::fromUtf8(pick.title), this);
    box->setObjectName(QStringLiteral("wexo.tool.eyedropper.") + QString::fromUtf8(pick.key));
    // A key that was never stored counts as ticked, and push_options() uses the same fallback. The
    // box is set before its signal is connected, so opening the popover writes nothing.
    box->setChecked(defaults_.get_bool(pick.key, true));
    const char* key = pick.key;
    QObject::connect(box, &QCheckBox::toggled, this, [this, key](bool on) {
      // The value is stored before the callback runs, because push_options() takes no argument and
      // reads the defaults again.
      defaults_.set(key, on);
      if (on_change) on_change();
    });
    column->addWidget(box);
  }
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  auto* done = new QPushButton(QStringLiteral("Done"), this);
  done->setObjectName(QStringLiteral("wexo.tool.eyedropper.done"));
  done->setDefault(true);
  QObject::connect(done, &QPushButton::clicked, this, [this] { close(); });
  buttons->addWidget(done);
  column->addLayout(buttons);
}

void WexoEyedropperPopover::open_beside(QWidget* cell) { open_popover_beside(*this, cell); }

WexoEyedropperToolSlot::WexoEyedropperToolSlot(const WexoToolCellContext& context, int cell)
    : WexoToolCell(context, wexo_tool::tool_eyedropper, false, cell) {
  button()->on_double_click = [this] {
    if (raster()) {
      double_click();
    } else {
      open_options();
    }
  };
}

WexoEyedropperPopover* WexoEyedropperToolSlot::popover() const { return popover_; }

void WexoEyedropperToolSlot::click() {
  select(wexo_tool::tool_eyedropper);
  // Sending the picks with every click also reaches an engine that did not exist when a box was
  // last changed.
  push_options();
}

void WexoEyedropperToolSlot::push_options() const {
  std::shared_ptr<WexoSkiaEngine> engine = active_engine(context_.manager);
  if (!engine) return;
  const platform::UserDefaults& d = context_.defaults;
  // The picks are read by position, so the table has to stay in the order fill, stroke, weight,
  // opacity, which is also the order of the engine call.
  const bool fill = d.get_bool(kEyedropperPicks[0].key, true);
  const bool stroke = d.get_bool(kEyedropperPicks[1].key, true);
  const bool weight = d.get_bool(kEyedropperPicks[2].key, true);
  const bool opacity = d.get_bool(kEyedropperPicks[3].key, true);
  // The values are read now but sent on a later turn. The weak pointer keeps the wait from
  // prolonging the engine's life; if it has gone by then, the call is dropped.
  std::weak_ptr<WexoSkiaEngine> weak = engine;
  platform::main_queue_post([weak, fill, stroke, weight, opacity] {
    if (std::shared_ptr<WexoSkiaEngine> e = weak.lock()) e->js_set_eyedropper_options_a(fill, stroke, weight, opacity);
  });
}

void WexoEyedropperToolSlot::open_options() {
  if (popover_) popover_->close();
  auto* popover = new WexoEyedropperPopover(context_.defaults, button());
  popover_ = popover;
  // Set after construction, which is in time because the boxes look for the callback only when
  // toggled.
  popover->on_change = [this] { push_options(); };
  popover->open_beside(button());
}

WexoToolCellButton::Look WexoEyedropperToolSlot::look() const {
  WexoToolCellButton::Look look;
  look.icon = cell_icon(wexo_tool::tool_eyedropper);
  look.selected = current() == wexo_tool::tool_eyedropper;
  look.tip = QString::fromStdString(
      tip_with_reason(raster() ? plain_cell_help(wexo_tool::tool_eyedropper) : std::string(kEyedropperSlotHelp),
                      wexo_tool::tool_eyedropper, raster()));
  look.identifier = QStringLiteral("wexo.tool.eyedropper");
  look.label = QStringLiteral("Eyedropper");
  look.usable = !tool_unavailable_reason(wexo_tool::tool_eyedropper, raster());
  // An eyedropper that cannot be used is disabled as well, unlike the brush size cells, which stay
  // enabled.
  look.enabled = look.usable;
  look.announces_selection = false;
  return look;
}

// ---- Brush size ----

WexoEraserSizePopover::WexoEraserSizePopover(platform::UserDefaults& defaults, int draft, QWidget* parent)
    : QFrame(parent, Qt::Popup), defaults_(defaults), draft_(draft) {
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("wexo.tool.eraser.size"));
  setAccessibleName(QStringLiteral("Eraser size"));
  setFrameShape(QFrame::StyledPanel);
  setFixedWidth(260);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(10);
  column->addWidget(slot_caption(QStringLiteral("Eraser size"), 11, true, this));
  auto* line = new QHBoxLayout();
  line->setSpacing(8);
  slider_ = new QSlider(Qt::Horizontal, this);
  slider_->setObjectName(QStringLiteral("wexo.tool.eraser.size.slider"));
  slider_->setRange(2, 400);
  slider_->setSingleStep(1);
  slider_->setFixedWidth(150);
  slider_->setFocusPolicy(Qt::NoFocus);
  QObject::connect(slider_, &QSlider::valueChanged, this, [this](int v) {
    // Skips a value that is already the draft, so moving the slider there does not rewrite the
    // field.
    if (v != draft_) set_draft(v);
  });
  line->addWidget(slider_);
  field_ = new QLineEdit(this);
  field_->setObjectName(QStringLiteral("wexo.tool.eraser.size.field"));
  field_->setFixedWidth(56);
  field_->setAlignment(Qt::AlignRight);
  // A typed value is read when it is applied: text that is no number
  // leaves the size as it was.
  QObject::connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
    double typed = 0;
    if (!platform::parse_double(text.trimmed().toStdString(), &typed)) return;
    if (const std::optional<int> size = eraser_size_to_store(typed)) {
      // Only the slider follows the typing. Writing the field back here would move the caret and
      // change the text under the user's hands.
      draft_ = *size;
      const QSignalBlocker quiet(slider_);
      slider_->setValue(std::max(2, draft_));
    }
  });
  QObject::connect(field_, &QLineEdit::returnPressed, this, [this] { apply(); });
  line->addWidget(field_);
  QLabel* unit = slot_caption(QStringLiteral("px"), 10, false, this);
  unit->setForegroundRole(QPalette::PlaceholderText);
  line->addWidget(unit);
  column->addLayout(line);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("wexo.tool.eraser.size.cancel"));
  cancel->setShortcut(Qt::Key_Escape);
  QObject::connect(cancel, &QPushButton::clicked, this, [this] { close(); });
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("wexo.tool.eraser.size.ok"));
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, this, [this] { apply(); });
  buttons->addWidget(cancel);
  buttons->addWidget(ok);
  column->addLayout(buttons);
  show_draft();
}

void WexoEraserSizePopover::set_draft(int size) {
  // A size that cannot be stored leaves the draft as it was, and show_draft() then puts the slider
  // and field back to it.
  draft_ = eraser_size_to_store(size).value_or(draft_);
  show_draft();
}

void WexoEraserSizePopover::show_draft() {
  // The slider covers 2 to 400, while the field shows the draft itself. Without the blocker the
  // slider would report its limited value back: a draft of 600 would turn into 400.
  const QSignalBlocker quiet(slider_);
  slider_->setValue(std::max(2, draft_));
  field_->setText(QString::number(draft_));
}

void WexoEraserSizePopover::apply() {
  // Both the OK button and the Return key end here. A draft that cannot be stored is replaced by
  // the default size, so the defaults and the callback get the same valid number.
  const int size = eraser_size_to_store(draft_).value_or(kEraserSizeDefault);
  defaults_.set(kEraserSizeKey, size);
  draft_ = size;
  // The callback is copied out first, so calling it does not depend on the popover once close()
  // has set off its deletion.
  const std::function<void(int)> done = on_apply;
  close();
  if (done) done(size);
}

void WexoEraserSizePopover::open_beside(QWidget* cell) {
  open_popover_beside(*this, cell);
  // Typing replaces the value.
  QPointer<QLineEdit> field = field_;
  // Focus is asked for on a later turn, after the popup has been shown. The guarded pointer turns
  // null if the popover was closed and deleted before that.
  platform::main_queue_post([field] {
    if (!field) return;
    field->setFocus(Qt::PopupFocusReason);
    field->selectAll();
  });
}

WexoBrushSizeToolSlot::WexoBrushSizeToolSlot(const WexoToolCellContext& context, wexo_tool tool, int cell)
    : WexoToolCell(context, tool, false, cell) {
  button()->on_double_click = [this] { on_double_click(); };
}

WexoEraserSizePopover* WexoBrushSizeToolSlot::popover() const { return popover_; }

void WexoBrushSizeToolSlot::click() { select(listed()); }

void WexoBrushSizeToolSlot::on_double_click() {
  // The spray cell shares this class but has no size popover; its double click goes to the palette
  // action instead.
  if (listed() == wexo_tool::tool_spray) {
    run_tool_double_click(context_.manager, WexoToolDoubleClick::show_brushes, listed());
    return;
  }
  const double stored = context_.defaults.get_double(kEraserSizeKey, kEraserSizeDefault);
  // The draft is picked in steps: with 20 in the defaults and 35 in the engine the popover opens
  // at 35, and without an engine at 20. A value that cannot be stored falls back to the step
  // before it, down to the default size.
  int draft = eraser_size_to_store(stored).value_or(kEraserSizeDefault);
  // The engine's stored width, when it has one, is the one the ring shows.
  if (std::shared_ptr<WexoSkiaEngine> engine = active_engine(context_.manager)) {
    if (const std::optional<double> width = engine->js_get_brush_width_a(false)) {
      draft = eraser_size_to_store(*width).value_or(draft);
    }
  }
  if (popover_) popover_->close();
  auto* popover = new WexoEraserSizePopover(context_.defaults, draft, button());
  popover_ = popover;
  popover->on_apply = [this](int size) {
    // apply() has already stored the size, so without an engine only this call is left out and the
    // tool is still selected. With one, the engine has the new size before the eraser becomes
    // current.
    if (std::shared_ptr<WexoSkiaEngine> engine = active_engine(context_.manager)) engine->js_set_eraser_params_a(size);
    select(listed());
  };
  popover->open_beside(button());
}

WexoToolCellButton::Look WexoBrushSizeToolSlot::look() const {
  WexoToolCellButton::Look look;
  look.icon = cell_icon(listed());
  look.selected = current() == listed();
  look.tip = QString::fromStdString(tip_with_reason(brush_size_slot_help(listed()), listed(), raster()));
  look.identifier = QString::fromStdString(tool_identifier(listed()));
  look.label = QString::fromStdString(std::string(wexo_tool_title(listed())));
  look.usable = !tool_unavailable_reason(listed(), raster());
  // Kept apart from `usable`: the cell stays enabled where its tool cannot be used.
  look.enabled = true;
  look.announces_selection = false;
  return look;
}

WexoTextPencilToolSlot::WexoTextPencilToolSlot(const WexoToolCellContext& context, int cell)
    : WexoToolCell(context, wexo_tool::tool_text_pencil, false, cell) {
  // Opens the options in raster and vector windows alike, whereas the eyedropper does so only
  // outside raster ones.
  button()->on_double_click = [this] { open_options(); };
}

// Out of line: the popover's type is complete only here.
WexoTextPencilPopover* WexoTextPencilToolSlot::popover() const { return popover_; }

void WexoTextPencilToolSlot::click() { select(wexo_tool::tool_text_pencil); }

WexoToolCellButton::Look WexoTextPencilToolSlot::look() const {
  WexoToolCellButton::Look look;
  look.icon = cell_icon(wexo_tool::tool_text_pencil);
  look.selected = current() == wexo_tool::tool_text_pencil;
  look.tip = QString::fromStdString(tip_with_reason(
      "Text Pencil \u2014 draw and the text follows the stroke (double-click for options)", wexo_tool::tool_text_pencil,
      raster()));
  look.identifier = QString::fromStdString(tool_identifier(wexo_tool::tool_text_pencil));
  look.label = QString::fromStdString(std::string(wexo_tool_title(wexo_tool::tool_text_pencil)));
  look.usable = !tool_unavailable_reason(wexo_tool::tool_text_pencil, raster());
  // As with the eyedropper, the cell is enabled only where the tool can be used.
  look.enabled = look.usable;
  return look;
}

}  // namespace brenlow
