/*
 * Each menu row finds the window's session and calls a public export method, which hands a run
 * method to start; on a later turn of the main queue that method asks for a file name, settles the
 * format and calls a writer of the model. A failed write ends in one error message, a successful
 * one in a log line. Where a method changes the extension the panel returned, it checks the new
 * name against existing files before writing. The delay, loop count and quality reach the writers
 * through shared settings, so they are read only after the panel has closed.
 */
#include "Brenlow/doc-manager/WexoRasterExportRoads.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"
#include "Brenlow/doc-manager/WexoWindowDialogs.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/doc-manager/WexoSaveRoadUI.h"
#include "Brenlow/doc-manager/WexoDivuzQualityAccessory.h"
#include "Brenlow/doc-manager/WexoExportPanelSync.h"
#include "Brenlow/doc-manager/WexoExportRoads.h"
#include "Brenlow/doc-manager/WexoHistoricalFormatDesc.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/WexoDivuzSaveFormat.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/divuz_save_options.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"
#include "platform/user_defaults.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"

namespace brenlow {

namespace {

using skiabridge::RasterSession;
using skiabridge::WexoDivuzSaveFormat;

// Holds the uti of the last format Export As wrote; runExportAs sets it after a successful write
// and initialExportAsFormat reads it back.
constexpr const char* kExportAsKey = "WexoDivuzExportAsFormat";

// The cast to unsigned char is required, because tolower is undefined for negative values and the
// bytes of a non-ASCII file name can be negative as plain char.
std::string lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Width comes first: 800 columns and 600 rows give 800×600 px.
std::string size_text(const RasterSession& model) {
  return std::to_string(model.cols()) + "\u00D7" + std::to_string(model.rows()) + " px";
}

// The panel of an export road; none when cancelled or the document is gone.
std::optional<std::filesystem::path> export_panel(WexoWindowSession& manager, WexoSavePanelRequest request) {
  // The request may carry a pointer to an accessory and a hook that refers to the caller's locals,
  // so callers declare those before this call and keep them until it has returned.
  return WexoExportRoads::exportPanel(manager, std::move(request));
}

// The panel asked about overwriting the name it returned; a name the road
// changed afterwards must not replace a file nobody was asked about.
bool renamed_over_a_file(WexoWindowSession& manager, const std::filesystem::path& chosen,
                         const std::filesystem::path& written) {
  // With an error code, exists reports a failed query as false instead of throwing, so such a name
  // counts as not taken.
  std::error_code ec;
  // If the panel returned logo and the road made it logo.icns, an existing logo.icns stops the
  // export. If logo.icns itself was chosen, the two paths are equal and the panel's own question
  // was enough.
  if (chosen == written || !std::filesystem::exists(written, ec)) return false;
  manager.dialogs().present_error(
      "\u201C" + written.filename().string() +
      "\u201D already exists. Choose the name with its extension in the panel to replace it.");
  // True means the message has already been shown, and the caller must return without writing.
  return true;
}

}  // namespace

// Both the menu rows and start ask this, so a command that arrives without a raster document does
// nothing.
bool WexoRasterExportRoads::canExport() const { return manager_.has_raster_document(); }

// Used for the log lines of the PNG, TIFF and Export As roads.
std::string WexoRasterExportRoads::dpiText(double dpi) {
  std::string text = platform::format_shortest(dpi);
  // 300 comes out as 300 and gets .0, while 72.5 already has its point. The e spares exponent
  // forms and the n spares nan and inf, where a trailing .0 would make no sense.
  if (text.find_first_of(".en") == std::string::npos) text += ".0";
  return text;
}

// The common entry of the export commands: it checks for a document, captures the model and puts
// off the road itself.
void WexoRasterExportRoads::start(Road road) {
  if (!canExport()) return;
  // The session is held weakly, so a queued export does not keep a closed window alive. The model
  // is held strongly, so the road works on the image that was current when the command was chosen.
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  std::shared_ptr<RasterSession> model = manager_.raster().divuz_model();
  platform::main_queue_post([weak, model, road] {
    const std::shared_ptr<WexoWindowSession> self = weak.lock();
    if (!self) return;
    // The export object is fetched again from the locked session instead of capturing this, which
    // may be gone by now. The lock lasts until the road returns, so manager_ stays valid while the
    // panel is open.
    road(self->roads().raster_export_roads(), model);
  });
}

// Road is a plain function pointer, so its lambda cannot capture png; the flag picks one of two
// lambdas instead. The explicit Road conversion gives both arms of the conditional the same type.
void WexoRasterExportRoads::exportImage(bool png) {
  start(png ? Road([](WexoRasterExportRoads& r, const std::shared_ptr<RasterSession>& m) { r.runExportImage(m, true); })
            : Road([](WexoRasterExportRoads& r, const std::shared_ptr<RasterSession>& m) {
                r.runExportImage(m, false);
              }));
}

void WexoRasterExportRoads::exportPsd() {
  start([](WexoRasterExportRoads& r, const std::shared_ptr<RasterSession>& m) { r.runExportPsd(m); });
}

void WexoRasterExportRoads::exportAs() {
  start([](WexoRasterExportRoads& r, const std::shared_ptr<RasterSession>& m) { r.runExportAs(m); });
}

void WexoRasterExportRoads::exportIcon() {
  start([](WexoRasterExportRoads& r, const std::shared_ptr<RasterSession>& m) { r.runExportIcon(m); });
}

void WexoRasterExportRoads::exportHeics() {
  start([](WexoRasterExportRoads& r, const std::shared_ptr<RasterSession>& m) { r.runExportHeics(m); });
}

void WexoRasterExportRoads::exportAnimation() {
  start([](WexoRasterExportRoads& r, const std::shared_ptr<RasterSession>& m) { r.runExportAnimation(m); });
}

// Takes the extension without its dot and in either case. An empty or unknown one gives 0, so
// callers that need a known format must check the name first.
int WexoRasterExportRoads::animationFormatForExtension(const std::string& extension) {
  const std::string low = lowered(extension);
  if (low == "webp") return 1;
  if (low == "png" || low == "apng") return 2;
  return 0;
}

void WexoRasterExportRoads::runExportIcon(const std::shared_ptr<RasterSession>& model) {
  if (!model) return;
  // The format row: a name without an icon extension takes the chosen one.
  QWidget accessory;
  // The layout belongs to accessory and gives it the label and the pop-up as children, so they are
  // freed with it when the road returns.
  auto* line = new QHBoxLayout(&accessory);
  line->setSpacing(8);
  line->setContentsMargins(16, 10, 16, 10);
  line->addWidget(new QLabel("Format:"));
  auto* popup = new QComboBox;
  popup->addItems({"macOS Icon (.icns)", "Windows Icon (.ico)"});
  line->addWidget(popup);
  line->addStretch();
  // Made without a panel, which does not exist yet; bindPanel attaches it later. The hook holds it
  // by reference, so it must stay declared outside the request.
  WexoIconExportPanelSync sync(nullptr);
  WexoSavePanelRequest request;
  request.name = manager_.document().document_base_name() + ".icns";
  request.message = "Export an icon with all the standard sizes";
  request.filter = "Icon (*.icns *.ico)";
  request.accessory = &accessory;
  request.bindPanel = [&sync, popup](QFileDialog& panel) { sync.attach(&panel, popup); };
  std::optional<std::filesystem::path> url = export_panel(manager_, request);
  if (!url) return;
  const std::filesystem::path chosen = *url;
  const std::string extension = lowered(url->extension().string());
  // The extension is added, not replaced, so a name with a dot in it survives: logo.v2 becomes
  // logo.v2.icns. Index 1 is the .ico row, so this test depends on the order of the pop-up's
  // items.
  if (extension != ".ico" && extension != ".icns") *url += popup->currentIndex() == 1 ? ".ico" : ".icns";
  if (renamed_over_a_file(manager_, chosen, *url)) return;
  // The name decides, whatever the pop-up says.
  const bool icns = lowered(url->extension().string()) != ".ico";
  std::string error;
  if (!model->files().writeIconToURL(*url, icns, &error)) {
    manager_.dialogs().present_error(error);
    return;
  }
  utilities::QiroLogger::shared().debug(std::string("NE-2312: exported ") + (icns ? "ICNS" : "ICO") + " (" +
                                        std::to_string(model->cols()) + "\u00d7" + std::to_string(model->rows()) +
                                        " px) \u2192 " + url->filename().string());
}

void WexoRasterExportRoads::runExportAnimation(const std::shared_ptr<RasterSession>& model) {
  if (!model) return;
  // The accessory keeps format, delay, loop, lossless and quality in the
  // user defaults; the name's extension, when it names a format, decides.
  WexoAnimationExportPanelSync options(nullptr, manager_.document().document_base_name());
  // The index before the panel opens serves only the suggested name; the pop-up is read again
  // afterwards.
  const int stored = options.formatPopup->currentIndex();
  // The order must match the pop-up's rows and the writer's format numbers: 0 GIF, 1 WebP, 2 APNG,
  // which is suggested as .png.
  static constexpr const char* kExtensions[] = {".gif", ".webp", ".png"};
  WexoSavePanelRequest request;
  // A combo box without a selection reports -1, which the clamp turns into the first extension.
  request.name = manager_.document().document_base_name() + kExtensions[std::clamp(stored, 0, 2)];
  request.message = "Export an animation \u2014 one frame per visible layer";
  request.filter = "Animation (*.gif *.webp *.png *.apng)";
  request.accessory = options.view.data();
  request.bindPanel = [&options](QFileDialog& panel) { options.attach(&panel); };
  std::optional<std::filesystem::path> url = export_panel(manager_, request);
  if (!url) return;
  const std::filesystem::path asked = *url;
  // This has to come before the loop count and the delay are read below, because the writer gets
  // them from the shared settings and not from the option view.
  options.timing_changed();
  const int chosen = std::clamp(options.formatPopup->currentIndex(), 0, 2);
  std::string extension = lowered(url->extension().string());
  // With WebP chosen, clip.mov becomes clip.mov.webp. The local extension is updated along with
  // the path, since the format is worked out from it below.
  if (extension != ".gif" && extension != ".webp" && extension != ".png" && extension != ".apng") {
    *url += kExtensions[chosen];
    extension = kExtensions[chosen];
  }
  if (renamed_over_a_file(manager_, asked, *url)) return;
  // The extension is one of the four known ones here, so it has a dot to cut off and the result is
  // 0 to 2, a valid index for kNames. A typed .apng gives 2 even when the pop-up says GIF.
  const int format = animationFormatForExtension(extension.substr(1));
  const std::int64_t loops = platform::UserDefaults::shared().get_int("WexoDivuzAnimationLoopCount", 0);
  const bool lossless = options.losslessBox->isChecked();
  std::string error;
  // The loop count is held to 0 to 65535, the range of the 16-bit loop field in GIF and WebP
  // files: a stored -3 is written as 0.
  if (!model->files().writeAnimationToURL(*url, format, skiabridge::divuz_animation_delay_ms(),
                                  static_cast<int>(std::clamp<std::int64_t>(loops, 0, 65535)),
                                  skiabridge::divuz_jpeg_quality(), lossless, &error)) {
    manager_.dialogs().present_error(error);
    return;
  }
  static constexpr const char* kNames[] = {"gif", "webp", "png"};
  const std::int64_t loopsAfter =
      std::max<std::int64_t>(platform::UserDefaults::shared().get_int("WexoDivuzAnimationLoopCount", 0), 0);
  utilities::QiroLogger::shared().debug(std::string("NE-2318: exported animation ") + kNames[format] + " (" +
                                        std::to_string(model->cols()) + "\u00d7" + std::to_string(model->rows()) +
                                        " px, " + std::to_string(model->files().animationFrameCount()) + " frames, " +
                                        std::to_string(skiabridge::divuz_animation_delay_ms()) + " ms, loop " +
                                        std::to_string(loopsAfter) + ") \u2192 " + url->filename().string());
}

void WexoRasterExportRoads::runExportHeics(const std::shared_ptr<RasterSession>& model) {
  if (!model) return;
  WexoHEICSExportPanelSync options;
  WexoSavePanelRequest request;
  request.name = manager_.document().document_base_name() + ".heics";
  request.types = {"public.heics"};
  request.message = "Export a HEIF sequence \u2014 one image per visible layer";
  request.filter = "HEIF sequence (*.heics *.heic)";
  // The request only points to the view, so options must live until the panel has closed. No panel
  // hook is needed, as the road takes just the quality from the shared setting.
  request.accessory = options.view.data();
  std::optional<std::filesystem::path> url = export_panel(manager_, request);
  if (!url) return;
  const std::filesystem::path chosen = *url;
  const std::string extension = lowered(url->extension().string());
  // Both spellings are kept as typed, so trip.heic stays; trip alone becomes trip.heics and then
  // goes through the check for an existing file.
  if (extension != ".heics" && extension != ".heic") *url += ".heics";
  if (renamed_over_a_file(manager_, chosen, *url)) return;
  // Read now, so that the slider's last position applies to this export.
  const double quality = skiabridge::divuz_jpeg_quality();
  std::string error;
  if (!model->files().writeHEIFSequenceToURL(*url, quality, &error)) {
    manager_.dialogs().present_error(error);
    return;
  }
  utilities::QiroLogger::shared().debug("NE-2313: exported HEIF sequence (" + std::to_string(model->cols()) +
                                        "\u00d7" + std::to_string(model->rows()) + " px, " +
                                        std::to_string(model->layerCount()) + " layers) \u2192 " +
                                        url->filename().string());
}

void WexoRasterExportRoads::exportHistorical() {
  start([](WexoRasterExportRoads& r, const std::shared_ptr<RasterSession>& m) { r.runExportHistorical(m); });
}

void WexoRasterExportRoads::runExportHistorical(const std::shared_ptr<RasterSession>& model) {
  // The document is checked again because the road runs a turn after start and the model may have
  // lost it by then.
  if (!model || !model->hasDocument()) return;
  const std::vector<WexoHistoricalFormatDesc>& list = export_historical_formats();
  QWidget accessory;
  auto* line = new QHBoxLayout(&accessory);
  line->addWidget(new QLabel("Format:"));
  auto* popup = new QComboBox;
  // Rows are added in the order of the list, so the pop-up's index is also the index of the
  // format.
  for (const WexoHistoricalFormatDesc& entry : list) popup->addItem(QString::fromStdString(entry.title));
  line->addWidget(popup);
  line->addStretch();
  // Optional because its constructor needs the panel; bindPanel fills it once the panel exists. It
  // is declared before the request and outlives the panel call.
  std::optional<WexoHistoricalExportPanelSync> sync;
  WexoSavePanelRequest request;
  request.name = manager_.document().document_base_name() + "." + list.front().ext;
  request.message = "Export the flattened image in a historical format";
  request.filter = "Historical formats (*.tga *.raw *.pcx *.ras *.xbm *.xpm *.wbmp)";
  request.accessory = &accessory;
  request.bindPanel = [&sync, popup, &list](QFileDialog& panel) { sync.emplace(&panel, popup, list); };
  std::optional<std::filesystem::path> url = export_panel(manager_, request);
  if (!url) return;
  // The pop-up decides the format here, not the name as in the icon and animation roads. The clamp
  // turns an index of -1 into the first entry.
  const WexoHistoricalFormatDesc& entry =
      list[static_cast<std::size_t>(std::clamp(popup->currentIndex(), 0, static_cast<int>(list.size()) - 1))];
  const std::filesystem::path chosen = *url;
  // The extension is replaced, not added: photo.png with a tga entry chosen becomes photo.tga. The
  // comparison ignores case, so PHOTO.TGA is left as it is.
  if (lowered(url->extension().string()) != "." + entry.ext) url->replace_extension(entry.ext);
  if (renamed_over_a_file(manager_, chosen, *url)) return;
  std::string error;
  // An entry that carries a retro value goes to the retro writer with that value; the others go to
  // the historical writer with their format.
  const bool ok = entry.retro ? model->files().writeRetroToURL(*url, *entry.retro, &error)
                              : model->files().writeHistoricalToURL(*url, entry.format, &error);
  if (!ok) {
    manager_.dialogs().present_error(error);
    return;
  }
  utilities::QiroLogger::shared().debug("NE-1666: exported historical " + entry.title + " \u2192 " +
                                        url->filename().string());
}

void WexoRasterExportRoads::runExportImage(const std::shared_ptr<RasterSession>& model, bool png) {
  if (!model) return;
  WexoSavePanelRequest request;
  request.name = manager_.document().document_base_name() + (png ? ".png" : ".tiff");
  request.types = {png ? "public.png" : "public.tiff"};
  request.initialType = request.types.front();
  request.message = png ? "Export a PNG of the image" : "Export a TIFF of the image";
  const std::optional<std::filesystem::path> url = export_panel(manager_, request);
  if (!url) return;
  std::string error;
  bool ok = false;
  if (png) {
    const WexoDivuzSaveFormat* format = WexoDivuzSaveFormat::lookup("public.png");
    std::optional<skiabridge::WexoDivuzProofBake::Active> proof;
    // The active proof is looked up only if baking is enabled for PNG; without one the bake is
    // switched off explicitly, so no earlier setting affects this file.
    if (format && skiabridge::divuz_bake_enabled(*format)) proof = skiabridge::WexoDivuzProofBake::active(*model);
    if (proof)
      skiabridge::FileRoad::setExportBakeEnabled(true, proof->profile, proof->lookPath);
    else
      skiabridge::FileRoad::setExportBakeEnabled(false, {}, {});
    // The bake setting is static and not tied to this model, so it is set just before the write
    // and cleared right after it. The result waits in ok so that the clearing also happens when
    // the write fails.
    ok = model->files().writeImageToURL(*url, "public.png", 1.0, false, false, &error);
    skiabridge::FileRoad::setExportBakeEnabled(false, {}, {});
  } else {
    // The TIFF writer is called without touching the bake setting.
    ok = model->files().writeTIFFToURL(*url, &error);
  }
  if (!ok) {
    manager_.dialogs().present_error(error);
    return;
  }
  utilities::QiroLogger::shared().debug(std::string("NE-1675: exported the RASTER document as ") +
                                        (png ? "PNG" : "TIFF") + " (" + size_text(*model) + " @ " +
                                        dpiText(model->dpi()) + " dpi) \u2192 " + url->filename().string());
}

void WexoRasterExportRoads::runExportPsd(const std::shared_ptr<RasterSession>& model) {
  if (!model) return;
  WexoSavePanelRequest request;
  request.name = manager_.document().document_base_name() + ".psd";
  request.types = {"com.adobe.photoshop-image"};
  request.initialType = request.types.front();
  request.message = "Export a layered PSD file";
  const std::optional<std::filesystem::path> url = export_panel(manager_, request);
  if (!url) return;
  std::string error;
  // The path is written exactly as the panel returned it, so there is no changed name to check for
  // an existing file.
  if (!model->files().writePSDToURL(*url, false, &error)) {
    manager_.dialogs().present_error(error);
    return;
  }
  utilities::QiroLogger::shared().debug("x_export_psd: native PSD written \u2192 " + url->filename().string());
}

// The result points into the list of available formats and is null only when that list is empty.
const WexoDivuzSaveFormat* WexoRasterExportRoads::initialExportAsFormat() {
  const std::vector<WexoDivuzSaveFormat>& available = WexoDivuzSaveFormat::available();
  if (available.empty()) return nullptr;
  platform::UserDefaults& defaults = platform::UserDefaults::shared();
  if (defaults.contains(kExportAsKey)) {
    // A remembered uti that is not in the list falls through to PNG, and without PNG to the first
    // row.
    const std::string remembered = lowered(defaults.get_string(kExportAsKey, ""));
    for (const WexoDivuzSaveFormat& row : available) {
      if (lowered(row.uti) == remembered) return &row;
    }
  }
  for (const WexoDivuzSaveFormat& row : available) {
    if (row.uti == "public.png") return &row;
  }
  return &available.front();
}

// The extension comes without its dot. The first matching row wins, and null means that the name
// does not settle the format.
const WexoDivuzSaveFormat* WexoRasterExportRoads::formatForExtension(const std::string& extension) {
  if (extension.empty()) return nullptr;
  const std::string low = lowered(extension);
  for (const WexoDivuzSaveFormat& row : WexoDivuzSaveFormat::available()) {
    if (lowered(row.ext) == low) return &row;
    // The alternative extensions are compared as they are stored, so they must be in lower case to
    // match.
    if (std::find(row.altExts.begin(), row.altExts.end(), low) != row.altExts.end()) return &row;
  }
  return nullptr;
}

void WexoRasterExportRoads::runExportAs(const std::shared_ptr<RasterSession>& model) {
  if (!model) return;
  const WexoDivuzSaveFormat* first = initialExportAsFormat();
  if (!first) return;
  // The format can depend on the model, so the suggested name, the panel's first type and the
  // fallback below all use this copy and not the row it came from.
  const WexoDivuzSaveFormat initial = skiabridge::psd_or_psb(*first, model.get());
  WexoSavePanelRequest request;
  request.name = manager_.document().document_base_name() + "." + initial.ext;
  for (const WexoDivuzSaveFormat& row : WexoDivuzSaveFormat::available()) request.types.push_back(row.uti);
  request.initialType = initial.uti;
  request.message = "Export a copy of the image in the format of your choice";
  std::filesystem::path file;
  // The path stays empty when the window has no document object.
  if (manager_.document().xdoc()) file = manager_.document().xdoc()->fileURL();
  // The accessory must outlive the panel, because its current format is read after the panel has
  // closed.
  WexoDivuzQualityAccessory accessory(WexoDivuzSaveFormat::available(), initial.uti, model, file, nullptr);
  request.accessory = accessory.view();
  const std::optional<std::filesystem::path> url = export_panel(manager_, request);
  if (!url) return;
  std::string extension = url->extension().string();
  // The path's extension includes the dot, which formatForExtension does not expect: .JPG is
  // looked up as JPG.
  if (!extension.empty()) extension.erase(0, 1);
  // The typed extension comes first, then the accessory's format, then the initial one. The name
  // is not changed in any of these cases, so this road has no check for a renamed file.
  WexoDivuzSaveFormat format = initial;
  if (const WexoDivuzSaveFormat* typed = formatForExtension(extension))
    format = *typed;
  else if (accessory.currentFormat())
    format = *accessory.currentFormat();
  // Asked only once the format is settled, since a typed extension can turn the export into a
  // TIFF. Declining returns before anything is written or remembered.
  if (format.writer.kind == skiabridge::WexoDivuzWriterKind::nativeTIFF && manager_.document().xdoc() &&
      !manager_.document().xdoc()->ask_tiff_options())
    return;
  std::string error;
  // This call writes the file; a failure leaves the remembered format as it was.
  if (!skiabridge::divuz_save_options(*model, *url, format, std::nullopt, &error)) {
    manager_.dialogs().present_error(error);
    return;
  }
  // Stores the format actually written, so a typed extension also decides what the next Export As
  // offers first.
  platform::UserDefaults::shared().set(kExportAsKey, format.uti);
  utilities::QiroLogger::shared().debug("report 3243: Export As wrote " + format.title + " (" + size_text(*model) +
                                        " @ " + dpiText(model->dpi()) + " dpi) \u2192 " + url->filename().string() +
                                        " \u2014 the document keeps its own file and its unsaved changes");
}

WexoMenuRowCommands WexoRasterExportRoads::menuCommands() {
  WexoMenuRowCommands t;
  // A raster window's copies; a vector window's artwork exports answer the
  // same rows.
  const auto exports = [](QWidget* w) {
    // The session can be null, so it is tested before its roads are used.
    WexoWindowSession* c = document_controller(w);
    return c && c->roads().raster_export_roads().canExport();
  };
  // The entries are plain function pointers, so their lambdas must not capture anything.
  static constexpr std::pair<const char*, void (*)(WexoRasterExportRoads&)> kImageExports[] = {
      {"x_export_png", [](WexoRasterExportRoads& r) { r.exportImage(true); }},
      {"x_export_tiff", [](WexoRasterExportRoads& r) { r.exportImage(false); }},
      {"x_export_psd", [](WexoRasterExportRoads& r) { r.exportPsd(); }},
      {"x_export_as", [](WexoRasterExportRoads& r) { r.exportAs(); }},
      {"x_export_icon", [](WexoRasterExportRoads& r) { r.exportIcon(); }},
      {"x_export_animation", [](WexoRasterExportRoads& r) { r.exportAnimation(); }},
      {"x_export_heics", [](WexoRasterExportRoads& r) { r.exportHeics(); }},
  };
  for (const auto& [action, run] : kImageExports) {
    // The pointer is copied to an ordinary local because C++17 does not let a lambda capture a
    // structured binding.
    auto* export_one = run;
    t[action] = {[export_one](WexoMenuBuilder&, const auto&, QWidget* w) {
                   if (WexoWindowSession* c = document_controller(w)) export_one(c->roads().raster_export_roads());
                 },
                 menu_row_always, nullptr, exports};
  }
  // Here the canExport test takes the place that menu_row_always has in the rows above, and there
  // is no separate exports entry.
  t["x_export_historical"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                                if (WexoWindowSession* c = document_controller(w))
                                  c->roads().raster_export_roads().exportHistorical();
                              },
                              [](const auto&, QWidget* w) {
                                WexoWindowSession* c = document_controller(w);
                                return c && c->roads().raster_export_roads().canExport();
                              }};
  return t;
}

}  // namespace brenlow
