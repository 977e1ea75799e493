/*
 * Traces pictures into vector shapes, starting either from the selected image or from a picture
 * file. Both roads collect settings in a dialog, whose callback posts the work to the main queue
 * and then closes the dialog. The posted step looks up the engine and its master document again,
 * runs the tracer and copies the result to the page. Since these objects hold only a session
 * reference, callbacks keep a weak session and build a fresh object when they fire.
 */
#include "Brenlow/doc-manager/WexoVectorTraceRoads.h"

#include <QBuffer>
#include <QFileDialog>
#include <QImage>
#include <QMainWindow>
#include <QObject>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/dialogs/vector/WexoImageTraceDialogView.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"
#include "Brenlow/doc-manager/WexoWindowDialogs.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/windowing/palette_host.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/image_trace.h"
#include "packages/utilities/foundation/extensions.h"
#include "platform/base64.h"
#include "platform/main_queue.h"
#include "vector-engine/commands/image_decoding.h"

namespace brenlow {

namespace {

// The trace panel offers no other filter, so a format missing here cannot be picked through it by
// pattern. Both letter cases are listed for case-sensitive platforms.
constexpr const char* kTracePictures =
    "*.png *.jpg *.jpeg *.gif *.bmp *.tif *.tiff *.heic *.PNG *.JPG *.JPEG *.GIF *.BMP *.TIF *.TIFF *.HEIC";

// Copies the dialog's settings field by field into the tracer's request. A setting added to the
// dialog has to be copied here as well, or the tracer keeps its default.
skiabridge::VectorImageTrace::Request trace_request_of(const WexoImageTraceDialog::TraceValues& v) {
  skiabridge::VectorImageTrace::Request r;
  r.mode = v.mode;
  r.colors = v.colors;
  r.pathomit = v.pathomit;
  r.blur = v.blur;
  r.ltres = v.ltres;
  r.qtres = v.qtres;
  r.engine = v.engine;
  r.colorPrecision = v.colorPrecision;
  r.filterSpeckle = v.filterSpeckle;
  r.cornerThreshold = v.cornerThreshold;
  return r;
}

// Runs `body` on the main queue while the controller still lives.
void post_trace_task(WexoWindowSession& manager, std::function<void(WexoWindowSession&)> body) {
  // The task owns only a weak pointer while it waits. Once locked, `held` keeps the session alive
  // until `body` returns, so the reference passed in stays valid throughout.
  std::weak_ptr<WexoWindowSession> weak = manager.weak_session();
  platform::main_queue_post([weak, body = std::move(body)] {
    if (auto held = weak.lock()) body(*held);
  });
}

// Builds a line such as "Trace Image: the trace made no shapes." when the tracer gave no reason. A
// given reason gets its full stop here, so it should arrive without one.
std::string trace_failure_text(const std::string& action, const std::string& failure) {
  return action + ": " + (failure.empty() ? utilities::localized("the trace made no shapes.") : failure + ".");
}

}  // namespace

// Decodes the file, shrinks it if needed and encodes it as PNG. A `max_side` of zero or less turns
// the limit off.
std::optional<std::string> trace_image_data_url(const std::filesystem::path& file, int max_side) {
  const std::string bytes = svgscene::load_file_bytes(file.string());
  if (bytes.empty()) return std::nullopt;
  const svgscene::DecodedImage decoded = svgscene::decode_image_bytes(bytes.data(), bytes.size());
  if (!decoded.ok) return std::nullopt;
  // QImage wraps these pixels without copying them, so `decoded` must outlive `picture` and any
  // copy that shares its data. Each row is exactly width times 4 bytes.
  const QImage picture(decoded.rgba.data(), static_cast<int>(decoded.width), static_cast<int>(decoded.height),
                       static_cast<qsizetype>(decoded.width) * 4, QImage::Format_RGBA8888);
  QImage sized = picture;
  const std::uint32_t longer = std::max(decoded.width, decoded.height);
  // Pictures are only made smaller, never larger.
  if (max_side > 0 && longer > static_cast<std::uint32_t>(max_side)) {
    const auto fit = [&](std::uint32_t side) {
      // With a limit of 4096, a picture of 8000 by 3000 becomes 4096 by 1536. One of 10000 by 1
      // would round down to a height of 0, which the lower bound of 1 prevents.
      return std::max(1, static_cast<int>(std::floor(double(side) * max_side / longer)));
    };
    // Both sides are already in proportion, so Qt is told not to adjust them again.
    sized = picture.scaled(fit(decoded.width), fit(decoded.height), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  // A null image covers a wrap or scaling that failed, and is tested before saving.
  if (sized.isNull() || !sized.save(&buffer, "PNG")) return std::nullopt;
  return "data:image/png;base64," + platform::base64_encode(std::string_view(png.constData(), png.size()));
}

WexoSkiaEngine* WexoVectorTraceRoads::engine() const {
  // The same gate serves the menu rows, the dialogs and the posted steps: a vector document and no
  // raster document.
  return manager_.has_vector_document() && !manager_.has_raster_document() ? &manager_.vector().native_engine()
                                                                           : nullptr;
}

bool WexoVectorTraceRoads::imageSelected() const {
  if (!engine()) return false;
  // Reads the info panel's description of the selection, not the master document that the trace
  // itself uses.
  const std::optional<SVGSelectedPanel>& panel = manager_.palettes().svg_info_panel_sui_vm()->svg_panel();
  if (!panel || !panel->has_selection) return false;
  if (panel->tagName == "image") return true;
  // In a multiple selection one image is enough, even among other shapes.
  return std::any_of(panel->svgMultiElements.begin(), panel->svgMultiElements.end(),
                     [](const SVGElement& element) { return element.tag == "image"; });
}

void WexoVectorTraceRoads::presentDialog(WexoImageTraceDialog dialog) {
  // Copied out first because `dialog` is moved from when the view is built.
  const std::string title = dialog.heading;
  // The window has one auxiliary slot. If it is in use, the new dialog is dropped together with
  // its callbacks, so a second request cannot replace settings being edited.
  if (manager_.dialogs().aux_dialog() && !manager_.dialogs().aux_dialog()->didClose()) {
    // The open dialog, whatever it is, is brought forward and kept.
    manager_.dialogs().present_aux_dialog(nullptr, title);
    return;
  }
  manager_.dialogs().present_aux_dialog(new WexoImageTraceDialogView(std::move(dialog)), title);
}

void WexoVectorTraceRoads::show_convert_to_vector_dialog() {
  if (!applies()) return;
  // The dialog may outlast the window, so its callbacks hold the session weakly and do nothing
  // once it is gone.
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  presentDialog(WexoImageTraceDialog::convertToVector(
      [weak] {
        if (auto held = weak.lock()) held->dialogs().close_aux_dialog();
      },
      [weak](const TraceValues& values) {
        if (auto held = weak.lock()) WexoVectorTraceRoads(*held).convert_to_vector_trace(values);
      }));
}

void WexoVectorTraceRoads::convert_to_vector_trace(const TraceValues& values) {
  // The values are copied into the task because the reference may belong to the dialog closed on
  // the next step.
  post_trace_task(manager_, [values](WexoWindowSession& m) { WexoVectorTraceRoads(m).run_selection_trace(values); });
  manager_.dialogs().close_aux_dialog();
}

// Traces the current selection, read when the posted step runs and not when the dialog opened.
void WexoVectorTraceRoads::run_selection_trace(const TraceValues& values) {
  WexoSkiaEngine* e = engine();
  if (!e) return;
  // One attempt is made to recover a missing master; the second test gives up quietly if that did
  // not help.
  if (!e->native_model->hasMaster()) e->recoverMasterIfMissing();
  if (!e->native_model->hasMaster()) return;
  const std::vector<std::string> selection = e->native_model->masterSelectionNids();
  if (selection.empty()) return;
  skiabridge::VectorImageTrace& trace = e->native_model->imageTrace();
  const std::vector<std::string> made =
      trace.traceSelectedImage(selection, trace_request_of(values), manager_.document().document_folder());
  // An empty list of ids is the failure signal, and the reason must be read from the same tracer
  // object. Returning here leaves the page unmirrored.
  if (made.empty()) {
    manager_.dialogs().present_error(
        trace_failure_text(utilities::localized("Convert to Vector"), trace.lastFailure()));
    return;
  }
  // The trace worked on the master, so the page has to be brought in line with it, using the ids
  // just made.
  e->mirrorMasterToPage(made);
  e->refreshLinksPalette();
}

void WexoVectorTraceRoads::runTraceImagePanel() {
  // Only the opening is guarded here; the dialog step checks again, since the panel answers later.
  if (!applies()) return;
  auto* panel = new QFileDialog();
  panel->setWindowTitle(QObject::tr("Trace Image"));
  panel->setToolTip(QString::fromStdString(utilities::localized("Choose an image to trace into vector paths")));
  panel->setFileMode(QFileDialog::ExistingFile);
  panel->setAcceptMode(QFileDialog::AcceptOpen);
  panel->setNameFilters({QObject::tr("Images (%1)").arg(QString::fromLatin1(kTracePictures))});
  // The panel has no parent and may disappear before it answers, hence the guarded pointer. The
  // callback releases it on cancel as well.
  QPointer<QFileDialog> weak(panel);
  std::weak_ptr<WexoWindowSession> controller = manager_.weak_session();
  WexoPaletteHost::shared().runFilePanel(
      panel, manager_.document().current_vc().data(), [weak, controller](int result) {
        if (!weak) return;
        const QStringList files = weak->selectedFiles();
        weak->deleteLater();
        const std::shared_ptr<WexoWindowSession> manager = controller.lock();
        if (result != QDialog::Accepted || files.isEmpty() || !manager) return;
        WexoVectorTraceRoads(*manager).show_trace_image_dialog(std::filesystem::path(files.front().toStdString()));
      });
}

void WexoVectorTraceRoads::show_trace_image_dialog(const std::filesystem::path& file) {
  if (!applies()) return;
  // The picture is read before the dialog opens, so an unreadable file shows no dialog. The trace
  // later uses this copy, whatever happens to the file meanwhile.
  const std::optional<std::string> url = trace_image_data_url(file);
  if (!url) return;
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  presentDialog(WexoImageTraceDialog::traceImage(
      [weak] {
        if (auto held = weak.lock()) held->dialogs().close_aux_dialog();
      },
      [weak, url = *url](const TraceValues& values) {
        if (auto held = weak.lock()) WexoVectorTraceRoads(*held).trace_image_file(values, url);
      }));
}

void WexoVectorTraceRoads::trace_image_file(const TraceValues& values, const std::string& data_url) {
  // Both arguments are copied into the task, because closing the dialog may destroy the callback
  // that owns the URL.
  post_trace_task(manager_,
                  [values, data_url](WexoWindowSession& m) { WexoVectorTraceRoads(m).run_image_trace(values, data_url); });
  manager_.dialogs().close_aux_dialog();
}

void WexoVectorTraceRoads::run_image_trace(const TraceValues& values, const std::string& data_url) {
  WexoSkiaEngine* e = engine();
  if (!e) return;
  if (!e->native_model->hasMaster()) e->recoverMasterIfMissing();
  if (!e->native_model->hasMaster()) return;
  // The page size gives the centre for the new shapes: a page of 800 by 600 centres them at 400,
  // 300.
  const auto [width, height] = e->masterDocumentSize();
  skiabridge::VectorImageTrace& trace = e->native_model->imageTrace();
  const std::vector<std::string> made =
      trace.traceImage(data_url, trace_request_of(values), svgscene::Point{width / 2, height / 2});
  if (made.empty()) {
    manager_.dialogs().present_error(trace_failure_text(utilities::localized("Trace Image"), trace.lastFailure()));
    return;
  }
  // The page is updated before the new ids go to the selection callback, so the shapes are there
  // to be selected. The callback is optional.
  e->mirrorMasterAndSelectionToPage("commit");
  if (e->onApplySelectionNids) e->onApplySelectionNids(made);
}

// Both rows are claimed in the same windows but enabled by different tests: converting also needs
// a selected image, while tracing a file needs only the vector document.
WexoMenuRowCommands WexoVectorTraceRoads::menuCommands() {
  WexoMenuRowCommands t;
  const auto applies = [](QWidget* w) {
    WexoWindowSession* c = document_controller(w);
    return c && WexoVectorTraceRoads(*c).applies();
  };
  WexoMenuRowCommand convert;
  convert.perform = [](WexoMenuBuilder&, const WexoMenuBarItem&, QWidget* w) {
    if (WexoWindowSession* c = document_controller(w)) WexoVectorTraceRoads(*c).show_convert_to_vector_dialog();
  };
  // Stricter than the claim below, so the row can belong to this window and still be disabled. The
  // tip then tells the user what to select.
  convert.validate = [](const WexoMenuBarItem&, QWidget* w) {
    WexoWindowSession* c = document_controller(w);
    return c && WexoVectorTraceRoads(*c).imageSelected();
  };
  convert.unavailableTip = [](QWidget*) -> std::optional<std::string> {
    return std::string("Select a placed image to trace it into vector paths.");
  };
  convert.claims = applies;
  t["x_convert_to_vector"] = std::move(convert);
  WexoMenuRowCommand trace;
  trace.perform = [](WexoMenuBuilder&, const WexoMenuBarItem&, QWidget* w) {
    if (WexoWindowSession* c = document_controller(w)) WexoVectorTraceRoads(*c).runTraceImagePanel();
  };
  // Enabled wherever it is claimed, so it needs no tip of its own.
  trace.validate = [applies](const WexoMenuBarItem&, QWidget* w) { return applies(w); };
  trace.claims = applies;
  t["x_trace_image"] = std::move(trace);
  return t;
}

}  // namespace brenlow
