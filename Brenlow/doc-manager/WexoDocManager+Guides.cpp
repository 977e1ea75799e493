// The window's Guide dialog (a click on a ruler, or a guide's own request)
// and the shape size dialog of an Alt-click with a shape tool: both live in
// the window's one auxiliary dialog, and their OK moves or makes a guide or
// makes the shape through the engine, one undo step each.

#include <QGuiApplication>

#include <cmath>
#include <string_view>
#include <vector>

#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/dialogs/vector/WexoGuideDialogWidget.h"
#include "Brenlow/dialogs/vector/WexoShapeDialogWidget.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/engine/page_call_text.h"
#include "Brenlow/windowing/palette_host.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "packages/utilities/foundation/extensions.h"
#include "platform/log.h"
#include "platform/main_queue.h"

namespace brenlow {

namespace {

// Minus a quarter turn in radians: cosine 0 and sine -1, which is straight up where y grows
// downward.
constexpr double kShapeStartAngle = -1.5707963267948966;

// Runs the body on a later turn of the main queue. Only a weak pointer waits there, so a window
// that is gone by then drops the task, and the lock keeps a living one alive while the body runs.
// The body outlives the caller's frame and must capture by value.
void post_dialog_task(const std::shared_ptr<WexoDocManager>& controller, std::function<void(WexoDocManager&)> body) {
  std::weak_ptr<WexoDocManager> weak = controller;
  platform::main_queue_post([weak, body = std::move(body)] {
    if (auto self = weak.lock()) body(*self);
  });
}

// True tells the caller to stop: the open dialog comes to the front with its own contents and the
// new request is dropped. A dialog that has already closed counts as none.
bool fronts_open_aux_dialog(WexoDocManager& manager) {
  if (!manager.dialogs().aux_dialog() || manager.dialogs().aux_dialog()->didClose()) return false;
  if (QWidget* window = manager.dialogs().aux_dialog()->window()) {
    window->raise();
    window->activateWindow();
  }
  return true;
}

// The guide's axis and id from the dialog kind; none when the kind names neither.
struct GuideRequest {
  std::string axis;
  // Without an id, OK adds a new guide; with one, it moves that guide.
  std::optional<std::string> id;
};

// "guide:v:a:b" has its first two colons at 5 and 7, which gives axis "v" and id "a:b". "guide:v"
// has no second colon and gives nothing, so no dialog opens.
std::optional<GuideRequest> guide_request(std::string_view kind) {
  if (kind == "guide:new-h") return GuideRequest{"h", std::nullopt};
  if (kind == "guide:new-v") return GuideRequest{"v", std::nullopt};
  // "guide", the axis, and the rest (which may itself hold a colon) as the id.
  const std::size_t first = kind.find(':');
  const std::size_t second = first == std::string_view::npos ? first : kind.find(':', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const std::string axis(kind.substr(first + 1, second - first - 1));
  // An axis other than "v" is taken as "h", so later code meets only these two.
  return GuideRequest{axis == "v" ? "v" : "h", std::string(kind.substr(second + 1))};
}

std::string shape_title(std::string_view kind) {
  if (kind == "ellipse") return "Ellipse";
  if (kind == "rect") return "Rectangle";
  if (kind == "roundedrect") return "Rounded Rectangle";
  if (kind == "polygon") return "Polygon";
  if (kind == "star") return "Star";
  return "Shape";
}

}  // namespace

void WexoDocManager::open_shape_or_guide_dialog(const std::string& kind, double x, double y) {
  // Window managers keep Alt-clicks for themselves; Ctrl stands in for it.
  const Qt::KeyboardModifiers held = QGuiApplication::keyboardModifiers();
  // The keys are read as they stand at this moment. A caller that acts some time after the click
  // should use the overload below and pass option_held itself.
  open_shape_or_guide_dialog(kind, x, y, held.testFlag(Qt::AltModifier) || held.testFlag(Qt::ControlModifier));
}

void WexoDocManager::open_shape_or_guide_dialog(const std::string& kind, double x, double y, bool option_held) {
  if (kind == "areatext") {
    // Area Type Options has no dialog in this build.
    platform::log(platform::LogLevel::Debug, "", "areatext: Area Type Options is not available");
    return;
  }
  // Handled before the option_held test, because a guide request needs no modifier key.
  if (kind.rfind("guide:", 0) == 0) {
    const std::optional<GuideRequest> request = guide_request(kind);
    if (!request) return;
    const utilities::WexoSetupUnits unit = utilities::unitIndex(settings().units);
    const double per_unit = utilities::wexo_setup_unit(unit).points_per_unit;
    const bool vertical = kind.size() >= 2 && (kind.compare(kind.size() - 2, 2, "-v") == 0 ||
                                               kind.find(":v:") != std::string::npos);
    // Without an active document the origin stays 0 and the dialog's value is the plain page
    // coordinate.
    double origin = 0;
    if (std::shared_ptr<WexoDocManager> active = WexoPaletteHost::shared().activeDoc()) {
      const RulerOrigin at = active->view().ruler_origin();
      origin = vertical ? at.x : at.y;
    }
    if (fronts_open_aux_dialog(*this)) return;
    std::weak_ptr<WexoDocManager> weak = weak_from_this();
    // The origin is captured at opening, so the same amount is taken off for display and added
    // back on OK, even if the ruler origin moves in between. With 72 points per unit, an origin of
    // 100 and a position of 172, the dialog starts at 1; OK with 72 points gives 172 again.
    auto on_ok = [weak, request = *request, origin](double points) {
      auto self = weak.lock();
      if (!self) return;
      if (request.id) {
        self->move_guide(*request.id, points + origin);
      } else {
        self->view().add_guide(request.axis, points + origin);
      }
      self->dialogs().close_aux_dialog();
    };
    auto on_cancel = [weak] {
      if (auto self = weak.lock()) self->dialogs().close_aux_dialog();
    };
    auto* view = new WexoGuideDialogWidget(request->axis == "v" ? "X" : "Y", unit, on_cancel, on_ok,
                                           (x - origin) / per_unit);
    present_aux_dialog(view, utilities::localized("Guide"));
    return;
  }
  // A plain click with a shape tool ends here and opens nothing.
  if (!option_held) return;
  if (fronts_open_aux_dialog(*this)) return;
  std::weak_ptr<WexoDocManager> weak = weak_from_this();
  // The kind and the click position are copied, since OK comes long after this call has returned.
  auto on_ok = [weak, kind, x, y](const WexoShapeDialogModel::Values& values) {
    auto self = weak.lock();
    if (!self) return;
    self->view().create_shape_from_dialog(kind, values, x, y);
    self->dialogs().close_aux_dialog();
  };
  auto on_cancel = [weak] {
    if (auto self = weak.lock()) self->dialogs().close_aux_dialog();
  };
  auto* view = new WexoShapeDialogWidget(kind, utilities::unitIndex(settings().units), on_cancel, on_ok);
  present_aux_dialog(view, utilities::localized(shape_title(kind)));
}

void WexoDocManager::move_guide(const std::string& id, double coordinate) {
  post_dialog_task(shared_from_this(), [id, coordinate](WexoDocManager& self) {
    // With a native model the engine moves the guide; otherwise the page's script does the same
    // job.
    if (self.vector().skia_model()) {
      self.vector().native_engine().js_set_guide_position_a(id, coordinate);
      return;
    }
    // The id becomes part of script source, so it has to be quoted as a text literal there.
    self.view().evaluateJS("main.js_set_guide_position(" + page_call::quoted_text(id) + ", " +
                           page_call::number(coordinate) + ")");
  });
}

void WexoDocManager::create_shape_from_dialog(const std::string& kind, const std::map<std::string, double>& values,
                                              double x, double y) {
  post_dialog_task(shared_from_this(), [kind, values, x, y](WexoDocManager& self) {
    // Tested inside the task rather than before posting, because the window's document may change
    // while the task waits.
    if (!self.vector().skia_model() || self.has_raster_document()) return;
    WexoSkiaEngine& engine = self.vector().native_engine();
    // A key the dialog did not supply reads as 0.
    auto value = [&values](const char* key) {
      auto found = values.find(key);
      return found == values.end() ? 0.0 : found->second;
    };
    // A rectangle with rx of 5 is made as "roundedrect"; with rx of 0, or no rx, it stays a plain
    // rectangle and takes the short road below.
    const bool rounded = kind == "rect" && values.count("rx") && value("rx") > 0;
    if (!rounded && (kind == "rect" || kind == "ellipse")) {
      engine.js_create_shape_nid_a(kind, x, y, value("w"), value("h"));
      return;
    }
    // Recovery may leave the engine still without a master, hence the second test before the shape
    // is made.
    if (!engine.native_model->hasMaster()) engine.recoverMasterIfMissing();
    if (!engine.native_model->hasMaster()) return;
    const std::optional<std::string> made = WexoSkiaEngine::createNativeShape(rounded ? "roundedrect" : kind, engine,
                                                                              values, x, y, kShapeStartAngle);
    // The page is brought up to date only when a shape was made; an absent or empty result commits
    // nothing.
    if (made && !made->empty()) engine.mirrorMasterAndSelectionToPage("commit");
  });
}

}  // namespace brenlow
