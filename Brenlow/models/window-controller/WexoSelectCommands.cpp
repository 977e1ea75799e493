/*
 * Runs each selection command against the window's raster session by wrapping a small operation in
 * a named command and passing it to frame_, which also gets a text for the selection and, where
 * there are any, JSON arguments. Commands with a number go in two steps: an open method seeds a
 * dialog from the stored defaults, and the matching OK method stores the value, runs the command
 * and closes the dialog. Dialog callbacks hold only weak references to this object. Select All
 * Layers and Defringe go straight to window hooks instead.
 */
#include "Brenlow/models/window-controller/WexoSelectCommands.h"

#include <algorithm>
#include <cmath>

#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

constexpr double kFringeMax = 200;
constexpr double kFeatherMax = 250;

// Truncates toward zero, so 12.9 gives "12" and -0.5 gives "0". The value must be finite and fit a
// long long for the cast to be defined.
std::string whole(double value) { return std::to_string(static_cast<long long>(std::trunc(value))); }

}  // namespace

// frame_ is built from the member hooks_, not from the parameter, which has already been moved
// from. This relies on hooks_ being declared before frame_.
WexoSelectCommands::WexoSelectCommands(Hooks hooks) : hooks_(std::move(hooks)), frame_(hooks_.frame) {}

std::shared_ptr<skiabridge::RasterSession> WexoSelectCommands::model() const {
  return hooks_.frame.model ? hooks_.frame.model() : nullptr;
}

std::string WexoSelectCommands::describeSelection(skiabridge::RasterSession& model) {
  if (!model.selection().hasSelection()) return "none";
  const skiabridge::WexoDivuzRect b = model.selection().selectionBounds();
  return whole(b.width) + "\u00D7" + whole(b.height) + " px at " + whole(b.x) + "," + whole(b.y);
}

// The describe function is set for each command, while tool and args are filled in only when the
// caller passes JSON. The default nullptr becomes a null JSON value and leaves both unset.
bool WexoSelectCommands::run(const std::string& name,
                             std::function<bool(skiabridge::RasterSession&, std::string*)> operation,
                             nlohmann::json args) {
  WexoRasterCommand::Command command;
  command.name = name;
  command.area = "select";
  command.operation = std::move(operation);
  command.describe = describeSelection;
  if (!args.is_null()) {
    command.tool = "bq_select";
    // The lambda keeps its own copy of the JSON, so it does not depend on this call's parameter.
    command.args = [args] { return args; };
  }
  return frame_.runAndLog(command);
}

void WexoSelectCommands::selectAll() {
  run("Select All", [](auto& m, std::string* e) { return m.selection().selectAll(e); }, {{"action", "all"}});
}

void WexoSelectCommands::deselect() {
  auto m = model();
  // Without a selection nothing reaches the frame, so no empty Deselect is run.
  if (!m || !m->hasDocument() || !m->selection().hasSelection()) return;
  run("Deselect", [](auto& m, std::string* e) { return m.selection().deselect(e); }, {{"action", "none"}});
}

void WexoSelectCommands::reselect() {
  auto m = model();
  if (!m || !m->hasDocument() || !m->selection().canReselect()) return;
  run("Reselect", [](auto& m, std::string* e) { return m.selection().reselect(e); }, {{"action", "reselect"}});
}

void WexoSelectCommands::inverse() {
  run("Inverse", [](auto& m, std::string* e) { return m.selection().inverse(e); }, {{"action", "inverse"}});
}

void WexoSelectCommands::allLayers() {
  auto m = model();
  if (m && m->hasDocument() && hooks_.selectAllLayers) hooks_.selectAllLayers();
}

void WexoSelectCommands::growOrSimilar(const std::string& name, const char* action, bool similar) {
  platform::UserDefaults& defaults = hooks_.defaults();
  // The stored tolerance is forced into 0 to 255 before use: 300 becomes 255 and -5 becomes 0.
  // Both wand settings are read afresh on each call.
  const auto tolerance = std::clamp<std::int64_t>(defaults.get_int_reading(kWandTolerance, 32), 0, 255);
  const bool antiAlias = defaults.get_bool_reading(kWandAntiAlias, true);
  run(
      name,
      [=](auto& m, std::string* e) { return similar ? m.selection().similar(tolerance, antiAlias, e) : m.selection().grow(tolerance, antiAlias, e); },
      {{"action", action}, {"tolerance", tolerance}, {"anti_alias", antiAlias}});
}

void WexoSelectCommands::grow() { growOrSimilar("Grow", "grow", false); }

void WexoSelectCommands::similar() { growOrSimilar("Similar", "similar", true); }

void WexoSelectCommands::openValueDialog(const char* title, const char* label, double lower, double upper,
                                         std::string text, void (WexoSelectCommands::*ok)(double)) {
  auto dialog = std::make_shared<WexoSelectValueDialog>();
  dialog->title = title;
  dialog->label = label;
  dialog->unit = "pixels";
  dialog->lower = lower;
  dialog->upper = upper;
  dialog->text = std::move(text);
  // The object must be owned by a shared_ptr. Otherwise this weak pointer is empty and both dialog
  // buttons do nothing. Holding it weakly also keeps the dialog from extending this object's life.
  std::weak_ptr<WexoSelectCommands> weak = weak_from_this();
  // OK only forwards the value, because the bound method closes the dialog itself. Cancel has no
  // such method and closes it directly.
  dialog->onOK = [weak, ok](double v) {
    if (auto self = weak.lock()) ((*self).*ok)(v);
  };
  dialog->onCancel = [weak] {
    if (auto self = weak.lock(); self && self->hooks_.closeDialog) self->hooks_.closeDialog();
  };
  hooks_.presentValueDialog(dialog);
}

void WexoSelectCommands::openFringe() {
  auto m = model();
  if (!m || !m->hasDocument() || !m->selection().hasSelection() || !hooks_.presentValueDialog) return;
  const nlohmann::json stored = hooks_.defaults().get_json(kFringeWidth);
  // Only a stored integer counts; a missing value or a fraction such as 2.5 opens the dialog at 1.
  const double width = stored.is_number_integer() ? stored.get<double>() : 1;
  // The text is kept within the dialog's limits: a stored 0 shows "1", 7 shows "7" and 250 shows
  // "200".
  openValueDialog("Fringe", "Width:", 1, kFringeMax,
                  width < kFringeMax ? whole(std::round(std::max(width, 1.0))) : whole(kFringeMax),
                  &WexoSelectCommands::fringeOK);
}

void WexoSelectCommands::fringeOK(double value) {
  // Rounding comes first so that the stored, applied and reported widths agree: 2.6 becomes 3 in
  // all three. Storing an integer also lets openFringe accept it next time.
  const auto width = static_cast<std::int64_t>(std::round(value));
  hooks_.defaults().set(kFringeWidth, width);
  run("Fringe", [width](auto& m, std::string* e) { return m.selection().border(width, e); },
      {{"action", "border"}, {"border_width", width}});
  // The dialog closes whether or not the command succeeded, since the result of run is not looked
  // at.
  if (hooks_.closeDialog) hooks_.closeDialog();
}

void WexoSelectCommands::openFeather() {
  auto m = model();
  if (!m || !m->hasDocument() || !m->selection().hasSelection() || !hooks_.presentValueDialog) return;
  const nlohmann::json stored = hooks_.defaults().get_json(kFeatherRadius);
  double radius = stored.is_number() ? stored.get<double>() : 1.0;
  // This test has to come before the clamp, which would turn infinity into 250 and NaN into 0
  // instead of the fallback 1.
  if (!std::isfinite(radius)) radius = 1.0;
  radius = std::max(0.0, std::min(radius, kFeatherMax));
  openValueDialog("Feather", "Feather Radius:", 0, kFeatherMax, select_dialog_number(radius),
                  &WexoSelectCommands::featherOK);
}

void WexoSelectCommands::featherOK(double radius) {
  // Unlike the fringe width, the radius is stored and applied unrounded, so 2.5 stays 2.5.
  hooks_.defaults().set(kFeatherRadius, radius);
  run("Feather", [radius](auto& m, std::string* e) { return m.selection().feather(radius, e); },
      {{"action", "feather"}, {"radius", radius}});
  if (hooks_.closeDialog) hooks_.closeDialog();
}

void WexoSelectCommands::defringe() {
  if (hooks_.showDefringe) hooks_.showDefringe();
}

void WexoSelectCommands::saveSelection() {
  run("Save Selection", [](auto& m, std::string* e) { return m.selection().selectionToAlphaChannel("", e); });
}

// The index counts from 0 in the order of alphaChannelNames; both the single-channel shortcut and
// the picker end here.
void WexoSelectCommands::loadChannel(std::int64_t index) {
  run("Load Selection", [index](auto& m, std::string* e) { return m.selection().alphaChannelToSelection(index, 0, e); });
}

void WexoSelectCommands::loadSelection() {
  auto m = model();
  if (!m || !m->hasDocument()) return;
  const std::vector<std::string> names = m->alphaChannelNames();
  if (names.empty()) return;
  // A single channel leaves nothing to choose, so it loads at once. This stands before the picker
  // hook test and therefore works without a picker.
  if (names.size() == 1) {
    loadChannel(0);
    return;
  }
  if (!hooks_.presentPickerDialog) return;
  auto dialog = std::make_shared<WexoSelectPickerDialog>();
  dialog->title = "Alpha \u2192 Selection";
  dialog->label = "Channel:";
  dialog->names = names;
  std::weak_ptr<WexoSelectCommands> weak = weak_from_this();
  dialog->onOK = [weak](std::int64_t index) {
    // The locked pointer is held across both calls, so the object stays alive until the dialog has
    // been closed.
    auto self = weak.lock();
    if (!self) return;
    self->loadChannel(index);
    if (self->hooks_.closeDialog) self->hooks_.closeDialog();
  };
  dialog->onCancel = [weak] {
    if (auto self = weak.lock(); self && self->hooks_.closeDialog) self->hooks_.closeDialog();
  };
  hooks_.presentPickerDialog(dialog);
}

void WexoSelectCommands::toggleQuickMask() {
  auto m = model();
  if (!m || !m->hasDocument() || !hooks_.toggleQuickMask) return;
  std::string error;
  if (!hooks_.toggleQuickMask(*m, &error)) {
    WexoRasterCommand::Command command;
    command.name = "Quick Mask";
    // The failed switch is replayed as a command that fails with the same text, which hands the
    // error to the frame. error is a local captured by reference, so the operation must run before
    // frame_.run returns.
    command.operation = [&error](auto&, std::string* e) {
      *e = error;
      return false;
    };
    frame_.run(command);
    return;
  }
  // The state is read after the switch, so the log names the mode just entered or left.
  utilities::WexoDebugLog::log("select", m->quickMaskActive() ? "Enter Quick Mask" : "Exit Quick Mask");
}

}  // namespace brenlow
