/*
 * Builds the path effect dialogs on one shared widget class and binds their controls to each
 * effect's model. A factory function registers its number fields with addField and its other
 * controls with addRefresher, then hands the rows to install_with_ok or install_with_refusal,
 * which add the footer actions and fill the controls for the first time. Typed text travels
 * through commit into the model, and refresh carries the model's values back to the controls. Code
 * that changes a number in the model by another route must call refresh straight away, because
 * commit takes text that differs from the model for typing.
 */
#include "Brenlow/dialogs/vector/WexoPathEffectDialogWidgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <string>
#include <utility>

#include "Brenlow/dialogs/vector/vector_dialog_frame.h"
#include "packages/utilities/foundation/extensions.h"
#include "platform/numbers.h"

namespace brenlow {

namespace {

QString tr_text(const char* english) { return QString::fromStdString(utilities::localized(english)); }

// With pixels at 0 the label keeps its inherited font size.
QLabel* secondary(const QString& text, int pixels = 0) {
  auto* label = new QLabel(text);
  label->setForegroundRole(QPalette::PlaceholderText);
  if (pixels > 0) {
    QFont f = label->font();
    f.setPixelSize(pixels);
    label->setFont(f);
  }
  return label;
}

std::string unit_text(utilities::WexoSetupUnits units) {
  return std::string(utilities::wexo_setup_unit(units).abbreviation);
}

QLabel* row_label(const char* english, int width) {
  auto* label = new QLabel(tr_text(english));
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setFixedWidth(width);
  return label;
}

// Starts explicitly hidden, so showing the dialog does not reveal it; only a refused OK does. The
// text wraps because a reason may be longer than the dialog is wide.
QLabel* refusal_label() {
  auto* label = new QLabel();
  label->setObjectName("wexo.effect.refusal");
  label->setWordWrap(true);
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, QColor(0xc0, 0x20, 0x20));
  label->setPalette(p);
  label->hide();
  return label;
}

// Places the frame in the widget.
void install(WexoPathEffectDialogWidget* w, WexoVectorDialogParts parts) {
  // Both footer variants end here. The refresh comes last because addField leaves its field empty
  // and the refreshers have not run yet, so all fields and refreshers must be registered before
  // this call.
  parts.footerFocusable = false;
  fillWithVectorDialogFrame(w, parts);
  w->refresh();
}

// Cancel leaves the model as it was; OK takes what was typed, then applies.
template <typename Model>
void install_with_ok(WexoPathEffectDialogWidget* w, Model* m, WexoVectorDialogParts parts) {
  parts.onCancel = [m] { m->cancel(); };
  // An edit still in progress has not reached the model, so the fields are committed before ok()
  // reads it.
  parts.onOK = [w, m] {
    w->commitFields();
    m->ok();
  };
  install(w, std::move(parts));
}

// OK takes what was typed; a refusal keeps the dialog open and says why.
template <typename Model>
void install_with_refusal(WexoPathEffectDialogWidget* w, Model* m, WexoVectorDialogParts parts) {
  parts.onCancel = [m] { m->cancel(); };
  // The factory must have set w->refusal before OK can be pressed. The label is touched after ok()
  // returns, so whatever ok() sets off has to leave the widget alive until then. An empty result
  // clears and hides an earlier reason; otherwise the returned English text is localized and
  // shown.
  parts.onOK = [w, m] {
    w->commitFields();
    const std::optional<std::string> refused = m->ok();
    w->refusal->setText(refused ? QString::fromStdString(utilities::localized(*refused)) : QString());
    w->refusal->setVisible(refused.has_value());
  };
  install(w, std::move(parts));
}

// The seed field and its Randomize button ("<prefix>.seed",
// "<prefix>.randomize") of an effect drawn from a seed.
template <typename Model>
std::pair<QLineEdit*, QPushButton*> seed_controls(WexoPathEffectDialogWidget* w, Model* m, const std::string& prefix) {
  // The joined name is a temporary that lasts until addField returns, by which time setObjectName
  // has made its own QString of it.
  QLineEdit* seed = w->addField(
      (prefix + ".seed").c_str(), 0, [m] { return m->seed; }, [m](double v) { m->seed = v; });
  seed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  seed->setFixedWidth(80);
  auto* randomize = new QPushButton(tr_text("Randomize"));
  randomize->setObjectName(QString::fromStdString(prefix + ".randomize"));
  // The refresh puts the new seed in the field; without it, the next commit would take the old
  // text for typing and restore the old seed.
  QObject::connect(randomize, &QPushButton::clicked, w, [w, m] {
    m->randomize();
    w->refresh();
  });
  return {seed, randomize};
}

}  // namespace

// The model is held without its type, which lets one class serve every effect. Holding it keeps
// the raw model pointers in the getters, setters and refreshers valid for as long as the widget
// lives.
WexoPathEffectDialogWidget::WexoPathEffectDialogWidget(std::shared_ptr<void> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {}

// Registers a number field: get supplies the value to show with the given digits, and set receives
// what was typed. The field stays empty until the next refresh.
QLineEdit* WexoPathEffectDialogWidget::addField(const char* name, int digits, std::function<double()> get,
                                                std::function<void(double)> set) {
  auto* field = new QLineEdit();
  field->setObjectName(name);
  fields_.push_back({field, digits, std::move(get), std::move(set)});
  // The slot remembers an index, not a reference, because a later addField may reallocate fields_
  // and move its entries.
  const std::size_t index = fields_.size() - 1;
  connect(field, &QLineEdit::editingFinished, this, [this, index] {
    commit(fields_[index]);
    refresh();
  });
  return field;
}

// Stores typed text in the model. Empty, unreadable or non-finite input is dropped, and the
// refresh that follows in both callers brings the old value back. No range is checked here.
void WexoPathEffectDialogWidget::commit(const Field& f) {
  // The field shows the value rounded; only typed text replaces it.
  if (f.field->text() == shown_text(f)) return;
  bool ok = false;
  const double typed = QLocale().toDouble(f.field->text().trimmed(), &ok);
  if (ok && std::isfinite(typed)) f.set(typed);
}

QString WexoPathEffectDialogWidget::shown_text(const Field& f) {
  QString text = QString::fromStdString(platform::format_trimmed(f.get(), f.digits));
  text.replace('.', QLocale().decimalPoint());
  if (text.startsWith('-')) text.replace(0, 1, QLocale().negativeSign());
  return text;
}

void WexoPathEffectDialogWidget::show(const Field& f) {
  const QString text = shown_text(f);
  // setText drops the selection and the undo history and moves the cursor, so a field that already
  // shows the right text is left alone.
  if (f.field->text() != text) f.field->setText(text);
}

// Takes in every field before refreshing once; a refresh in between would overwrite text not yet
// committed.
void WexoPathEffectDialogWidget::commitFields() {
  for (const Field& f : fields_) commit(f);
  refresh();
}

// Refreshers may set off their control's change signal, so a handler that calls refresh itself
// needs a check that stops the loop, as the slider in one_value_dialog has.
void WexoPathEffectDialogWidget::refresh() {
  for (const Field& f : fields_) show(f);
  for (const auto& r : refreshers_) r();
}

void WexoPathEffectDialogWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Only the first show moves the focus; later ones leave it where the user had it.
  if (appeared_) return;
  appeared_ = true;
  QLineEdit* first = firstField();
  if (!first) return;
  first->setFocus(Qt::OtherFocusReason);
  // The selection happens 200 ms after the focus is set. If the dialog is destroyed in the
  // meantime, the field is the timer's context and the pointer turns null, so nothing touches a
  // deleted field.
  QPointer<QLineEdit> target(first);
  QTimer::singleShot(200, first, [target] {
    if (target) target->selectAll();
  });
}

// Both lengths share one unit text, read once when the dialog is built. It is only a label: the
// fields show and store the model's numbers without conversion.
WexoPathEffectDialogWidget* makeRoughenDialogWidget(std::shared_ptr<WexoRoughenDialog> model) {
  auto* w = new WexoPathEffectDialogWidget(model);
  WexoRoughenDialog* m = model.get();
  const std::string unit = unit_text(m->units);
  QLineEdit* detail = w->addField(
      "wexo.roughen.detail", 3, [m] { return m->detail; }, [m](double v) { m->detail = v; });
  QLineEdit* size = w->addField(
      "wexo.roughen.size", 3, [m] { return m->size; }, [m](double v) { m->size = v; });
  const auto [seed, randomize] = seed_controls(w, m, "wexo.roughen");
  // Needed by install_with_refusal below, and placed last in the rows so that a reason appears
  // under the fields.
  w->refusal = refusal_label();
  WexoVectorDialogParts parts;
  parts.heading = "Roughen";
  parts.width = 380;
  parts.rows = {makeVectorValueRow("Detail:", 70, detail, 80, unit), makeVectorValueRow("Size:", 70, size, 80, unit),
                makeVectorPlainRow({row_label("Seed:", 70), seed, randomize}), w->refusal};
  parts.texts = {
      "Detail is the length of each roughened segment; Size is how far a point may move. The same seed always "
      "produces the same result."};
  install_with_refusal(w, m, std::move(parts));
  return w;
}

namespace {

// Shared form for effects with a single number. The optional slider and the field edit the same
// m->value; the slider's object name and its end captions belong to Punk & Bloat, so another
// effect using it would need its own.
WexoPathEffectDialogWidget* one_value_dialog(std::shared_ptr<WexoOneValueEffectDialog> model, const char* heading,
                                             const char* label, const char* name, int digits, const char* unit,
                                             const char* help, bool slider) {
  auto* w = new WexoPathEffectDialogWidget(model);
  WexoOneValueEffectDialog* m = model.get();
  QLineEdit* field = w->addField(
      name, digits, [m] { return m->value; }, [m](double v) { m->value = v; });
  WexoVectorDialogParts parts;
  parts.heading = heading;
  parts.width = 380;
  if (slider) {
    // Tenths of a percent, so the slider moves smoothly over the range.
    auto* bar = new QSlider(Qt::Horizontal);
    bar->setObjectName("wexo.punkbloat.slider");
    // The range is set before the signal is connected, so a position shifted by the new range does
    // not write to the model.
    bar->setRange(static_cast<int>(m->range.lowest * 10), static_cast<int>(m->range.highest * 10));
    // Dragging to 123 stores 12.3 and refreshes the field. The check at the top matters when the
    // slider is moved by code: for a typed 12.34 within the range, the refresher sets the slider
    // to 123, this handler works out 123 as well and returns, and the model keeps 12.34 instead of
    // dropping to 12.3.
    QObject::connect(bar, &QSlider::valueChanged, w, [w, m, bar](int tenths) {
      // A value the field set beyond the range keeps the slider at its end.
      if (std::lround(std::clamp(m->value, m->range.lowest, m->range.highest) * 10) == tenths) return;
      m->value = tenths / 10.0;
      w->refresh();
      (void)bar;
    });
    // Uses the same clamp and rounding as the handler above. The two must stay identical, or a
    // typed value would be replaced by the slider's rounded one.
    w->addRefresher([bar, m] {
      const int tenths = static_cast<int>(std::lround(std::clamp(m->value, m->range.lowest, m->range.highest) * 10));
      if (bar->value() != tenths) bar->setValue(tenths);
    });
    parts.rows.push_back(makeVectorPlainRow({secondary(tr_text("Punk"), 10), bar, secondary(tr_text("Bloat"), 10)}));
    bar->setMinimumWidth(240);
  }
  parts.rows.push_back(makeVectorValueRow(label, 70, field, 80, unit));
  parts.texts = {help};
  install_with_ok(w, m, std::move(parts));
  return w;
}

}  // namespace

// One digit in the field matches the slider's steps of a tenth.
WexoPathEffectDialogWidget* makePunkBloatDialogWidget(std::shared_ptr<WexoOneValueEffectDialog> model) {
  return one_value_dialog(std::move(model), "Punk & Bloat", "Amount:", "wexo.punkbloat.amount", 1, "%",
                          "The anchor points stay where they are; the middle of every segment moves toward the "
                          "object's centre (Punk) or away from it (Bloat).",
                          true);
}

// Without a slider the angle is entered by typing alone, shown with up to two digits.
WexoPathEffectDialogWidget* makeTwirlDialogWidget(std::shared_ptr<WexoOneValueEffectDialog> model) {
  return one_value_dialog(std::move(model), "Twirl", "Angle:", "wexo.twirl.angle", 2, "\u00B0",
                          "The twist is strongest at the object's centre and fades to nothing at the edge of its "
                          "bounding box. Positive angles twirl clockwise.",
                          false);
}

WexoPathEffectDialogWidget* makeZigZagDialogWidget(std::shared_ptr<WexoZigZagDialog> model) {
  auto* w = new WexoPathEffectDialogWidget(model);
  WexoZigZagDialog* m = model.get();
  QLineEdit* size = w->addField(
      "wexo.zigzag.size", 3, [m] { return m->size; }, [m](double v) { m->size = v; });
  QLineEdit* ridges = w->addField(
      "wexo.zigzag.ridges", 0, [m] { return m->ridges; }, [m](double v) { m->ridges = v; });
  auto* corner = new QRadioButton(tr_text("Corner"));
  corner->setObjectName("wexo.zigzag.corner");
  auto* smooth = new QRadioButton(tr_text("Smooth"));
  smooth->setObjectName("wexo.zigzag.smooth");
  // The group makes the two buttons exclusive, and the two connections below depend on that.
  auto* group = new QButtonGroup(w);
  group->addButton(corner);
  group->addButton(smooth);
  // One connection is enough: choosing Corner switches Smooth off, which fires this with false.
  QObject::connect(smooth, &QRadioButton::toggled, w, [m](bool on) { m->smooth = on; });
  // Checks the button that should be on, since an exclusive group does not let its checked button
  // be switched off directly.
  w->addRefresher([m, corner, smooth] { (m->smooth ? smooth : corner)->setChecked(true); });
  WexoVectorDialogParts parts;
  parts.heading = "Zig Zag";
  parts.width = 380;
  parts.rows = {makeVectorValueRow("Size:", 110, size, 80, unit_text(m->units)),
                makeVectorValueRow("Ridges per segment:", 110, ridges, 80, ""), makeVectorPlainRow({corner, smooth}, 16)};
  parts.texts = {
      "Every segment gains the given number of ridge points, pushed alternately to either side of the "
      "outline by Size."};
  install_with_ok(w, m, std::move(parts));
  return w;
}

WexoPathEffectDialogWidget* makeTweakDialogWidget(std::shared_ptr<WexoTweakDialog> model) {
  auto* w = new WexoPathEffectDialogWidget(model);
  WexoTweakDialog* m = model.get();
  const std::string unit = unit_text(m->units);
  QLineEdit* h = w->addField(
      "wexo.tweak.horizontal", 3, [m] { return m->horizontal; }, [m](double v) { m->horizontal = v; });
  QLineEdit* v = w->addField(
      "wexo.tweak.vertical", 3, [m] { return m->vertical; }, [m](double x) { m->vertical = x; });
  const auto [seed, randomize] = seed_controls(w, m, "wexo.tweak");
  // Binds a check box to a flag inside the model, which the widget keeps alive. The refresher's
  // setChecked emits toggled only on a change, and then just writes the same value back.
  const auto check = [w](const char* english, const char* name, bool* flag) {
    auto* box = new QCheckBox(tr_text(english));
    box->setObjectName(name);
    QObject::connect(box, &QCheckBox::toggled, w, [flag](bool on) { *flag = on; });
    w->addRefresher([box, flag] { box->setChecked(*flag); });
    return box;
  };
  auto* modify = secondary(tr_text("Modify"), 11);
  WexoVectorDialogParts parts;
  parts.heading = "Scribble and Tweak";
  parts.width = 400;
  parts.rows = {makeVectorValueRow("Horizontal:", 80, h, 80, unit),
                makeVectorValueRow("Vertical:", 80, v, 80, unit),
                modify,
                check("Anchor points", "wexo.tweak.anchors", &m->anchors),
                check("\"In\" control points", "wexo.tweak.in", &m->inCtrl),
                check("\"Out\" control points", "wexo.tweak.out", &m->outCtrl),
                makeVectorPlainRow({row_label("Seed:", 80), seed, randomize})};
  parts.texts = {"The same seed always produces the same result, so a tweak can be reproduced exactly."};
  install_with_ok(w, m, std::move(parts));
  return w;
}

WexoPathEffectDialogWidget* makeFreeDistortDialogWidget(std::shared_ptr<WexoFreeDistortDialog> model) {
  auto* w = new WexoPathEffectDialogWidget(model);
  WexoFreeDistortDialog* m = model.get();
  WexoVectorDialogParts parts;
  parts.heading = "Free Distort";
  parts.width = 430;
  parts.spacing = 10;
  auto* intro =
      new QLabel(tr_text("Move each corner of the object's bounding box by a percentage of its width and height."));
  intro->setWordWrap(true);
  parts.rows.push_back(intro);
  // Clockwise from the top left. This order, the order of kNames and the layout of m->offsets must
  // agree, as all three are addressed from the same corner number.
  static constexpr const char* kCorners[] = {"Top left:", "Top right:", "Bottom right:", "Bottom left:"};
  static constexpr const char* kNames[] = {"wexo.freedistort.tlx", "wexo.freedistort.tly", "wexo.freedistort.trx",
                                           "wexo.freedistort.try", "wexo.freedistort.brx", "wexo.freedistort.bry",
                                           "wexo.freedistort.blx", "wexo.freedistort.bly"};
  for (int corner = 0; corner < 4; ++corner) {
    QLineEdit* fields[2];
    for (int axis = 0; axis < 2; ++axis) {
      // Each corner takes two neighbouring slots, X then Y. Bottom right is corner 2, so its Y has
      // k = 2 * 2 + 1 = 5, which is "wexo.freedistort.bry". The callbacks copy k because it
      // changes with every pass.
      const int k = corner * 2 + axis;
      fields[axis] = w->addField(
          kNames[k], 2, [m, k] { return m->offsets[k]; }, [m, k](double v) { m->offsets[k] = v; });
      fields[axis]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      fields[axis]->setFixedWidth(64);
    }
    parts.rows.push_back(makeVectorPlainRow({row_label(kCorners[corner], 100), secondary("X", 10), fields[0], secondary("Y", 10),
                                    fields[1], secondary("%")}));
  }
  parts.texts = {
      "Straight edges stay straight \u2014 the artwork is mapped through a perspective transform of its "
      "bounding box."};
  parts.extraButton = "Reset";
  // Reset changes the offsets behind the fields, so the refresh has to follow; otherwise OK would
  // commit the old texts again.
  parts.onExtra = [w, m] {
    m->reset();
    w->refresh();
  };
  install_with_ok(w, m, std::move(parts));
  return w;
}

namespace {

// Binds a combo box to an int in the model that holds the index of the chosen item. The order of
// items is therefore part of the stored value: reordering them changes what an existing number
// selects.
QComboBox* picker(WexoPathEffectDialogWidget* w, const char* name, int width, std::initializer_list<const char*> items,
                  int* bound) {
  auto* box = new QComboBox();
  box->setObjectName(name);
  box->setFixedWidth(width);
  for (const char* item : items) box->addItem(tr_text(item));
  box->setCurrentIndex(*bound);
  // activated fires only on a choice by the user, so setCurrentIndex in the refresher does not
  // write back to the model.
  QObject::connect(box, qOverload<int>(&QComboBox::activated), w, [bound](int index) { *bound = index; });
  w->addRefresher([box, bound] { box->setCurrentIndex(*bound); });
  return box;
}

}  // namespace

WexoPathEffectDialogWidget* makeTrimPathDialogWidget(std::shared_ptr<WexoTrimPathDialog> model) {
  auto* w = new WexoPathEffectDialogWidget(model);
  WexoTrimPathDialog* m = model.get();
  // Start and End are stored independently; neither setter looks at the other value.
  QLineEdit* start = w->addField(
      "wexo.trim.start", 2, [m] { return m->start; }, [m](double v) { m->start = v; });
  QLineEdit* end = w->addField(
      "wexo.trim.end", 2, [m] { return m->end; }, [m](double v) { m->end = v; });
  auto* outside = new QCheckBox(tr_text("Keep the outside instead"));
  outside->setObjectName("wexo.trim.outside");
  QObject::connect(outside, &QCheckBox::toggled, w, [m](bool on) { m->keepOutside = on; });
  WexoVectorDialogParts parts;
  parts.heading = "Trim Path";
  parts.width = 380;
  parts.rows = {makeVectorValueRow("Start:", 60, start, 80, "%"), makeVectorValueRow("End:", 60, end, 80, "%"),
                outside};
  parts.texts = {
      "The percentages are measured along the whole outline. Paint is left untouched \u2014 this is a geometry "
      "edit, meant for stroked artwork."};
  install_with_ok(w, m, std::move(parts));
  return w;
}

// The angle carries a degree sign, while spacing and line width carry the unit read from the model
// at build time. OK can be refused here, so the dialog needs the refusal label as its last row.
WexoPathEffectDialogWidget* makeHatchFillDialogWidget(std::shared_ptr<WexoHatchFillDialog> model) {
  auto* w = new WexoPathEffectDialogWidget(model);
  WexoHatchFillDialog* m = model.get();
  const std::string unit = unit_text(m->units);
  QLineEdit* angle = w->addField(
      "wexo.hatch.angle", 2, [m] { return m->angle; }, [m](double v) { m->angle = v; });
  QLineEdit* spacing = w->addField(
      "wexo.hatch.spacing", 3, [m] { return m->spacing; }, [m](double v) { m->spacing = v; });
  QLineEdit* width = w->addField(
      "wexo.hatch.width", 3, [m] { return m->width; }, [m](double v) { m->width = v; });
  w->refusal = refusal_label();
  WexoVectorDialogParts parts;
  parts.heading = "Hatch Fill";
  parts.width = 400;
  parts.rows = {makeVectorValueRow("Angle:", 70, angle, 80, "\u00B0"),
                makeVectorValueRow("Spacing:", 70, spacing, 80, unit),
                makeVectorValueRow("Line width:", 70, width, 80, unit), w->refusal};
  parts.texts = {
      "The hatch is added as a new path above each selected object, clipped to its filled area and stroked in its "
      "own colour. The object itself is kept."};
  install_with_refusal(w, m, std::move(parts));
  return w;
}

WexoPathEffectDialogWidget* makePatternAlongPathDialogWidget(std::shared_ptr<WexoPatternAlongPathDialog> model) {
  auto* w = new WexoPathEffectDialogWidget(model);
  WexoPatternAlongPathDialog* m = model.get();
  const std::string unit = unit_text(m->units);
  // The item's position goes into m->stamp: Dot is 0, Square 1, Triangle 2 and Dash 3.
  QComboBox* shape = picker(w, "wexo.pattern.shape", 130, {"Dot", "Square", "Triangle", "Dash"}, &m->stamp);
  QLineEdit* size = w->addField(
      "wexo.pattern.size", 3, [m] { return m->size; }, [m](double v) { m->size = v; });
  QLineEdit* spacing = w->addField(
      "wexo.pattern.spacing", 3, [m] { return m->spacing; }, [m](double v) { m->spacing = v; });
  QLineEdit* phase = w->addField(
      "wexo.pattern.offset", 3, [m] { return m->phase; }, [m](double v) { m->phase = v; });
  // m->style is filled the same way, from 0 for Keep upright to 2 for Bend to path.
  QComboBox* orient =
      picker(w, "wexo.pattern.orient", 150, {"Keep upright", "Follow tangent", "Bend to path"}, &m->style);
  w->refusal = refusal_label();
  WexoVectorDialogParts parts;
  parts.heading = "Pattern Along Path";
  parts.width = 400;
  parts.rows = {makeVectorPlainRow({row_label("Shape:", 70), shape}),
                makeVectorValueRow("Size:", 70, size, 80, unit),
                makeVectorValueRow("Spacing:", 70, spacing, 80, unit),
                makeVectorValueRow("Offset:", 70, phase, 80, unit),
                makeVectorPlainRow({row_label("Orient:", 70), orient}),
                w->refusal};
  parts.texts = {
      "The pattern is added as a new path above each selected object, filled in its stroke colour. The object "
      "itself is kept."};
  install_with_refusal(w, m, std::move(parts));
  return w;
}

}  // namespace brenlow
