/*
 * Turns a chosen file into artwork in a vector window. The panel hands its path to a dispatcher
 * that sends .svg files to the markup import and other files to the image road, which builds a
 * data URL and a size and passes both to the engine. Both import roads fetch the engine again when
 * they run, because the panel answers later and the window may show something else by then. Image
 * files that cannot be used are dropped silently, while SVG failures are shown to the user.
 */
#include "Brenlow/doc-manager/WexoVectorPlaceRoads.h"

#include <QFileDialog>
#include <QMainWindow>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"
#include "Brenlow/doc-manager/WexoWindowDialogs.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"
#include "Brenlow/windowing/palette_host.h"
#include "packages/utilities/foundation/extensions.h"
#include "platform/atomic_file.h"
#include "platform/base64.h"
#include "platform/reference_scope.h"
#include "platform/utf8.h"
#include "raster-decode/decoded_image.h"
#include "raster-decode/image_drawing.h"
#include "raster-decode/image_properties.h"
#include "raster-decode/image_source.h"
#include "raster-formats/encode/png_encoder.h"
#include "vector-engine/render/outside_artwork.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"

namespace brenlow {

namespace {

// Document units per pixel of a placed image.
constexpr double kUnitsPerPixel = 0.32;

// Returns the extension with its dot and with ASCII capitals folded, so "Photo.JPG" gives ".jpg"
// and a name without an extension gives an empty string. Callers compare against lower-case
// literals and rely on this folding.
std::string lower_extension(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext;
}

// The type of the data URLs that carry a file's own bytes.
const char* kept_type(const std::string& ext) {
  // The choice rests on the extension alone, not on the bytes. A null result is the signal to
  // decode the picture and write it again as PNG, which is what happens to .bmp, .tif and .heic
  // files.
  if (ext == ".png") return "image/png";
  if (ext == ".gif") return "image/gif";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  return nullptr;
}

// The first image, drawn as 8-bit RGBA and written as PNG.
std::optional<std::string> png_of(photodoc::ImageSource& source) {
  // Only image 0 is used, so further images in the same file are ignored. An empty result means
  // that decoding, the size check or encoding failed.
  photodoc::DecodedImage image;
  if (!source.decode(0, &image) || !image.has_pixels() || image.width <= 0 || image.height <= 0) return std::nullopt;
  const photodoc::RgbaRowDrawer drawer(image, false);
  // Rows are packed with no padding: a 100 by 50 image has a stride of 400 bytes and a buffer of
  // 20000. Widening to size_t before multiplying keeps the product out of int range limits.
  const std::size_t stride = static_cast<std::size_t>(image.width) * 4;
  std::vector<std::uint8_t> rows(stride * static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) drawer.draw_row(image, y, rows.data() + stride * y);
  std::vector<std::uint8_t> png;
  // The encoder takes the height before the width, then the 4 channels and the stride. Swapping
  // the two sizes would still compile.
  if (!photodoc::encode_png(rows.data(), image.height, image.width, 4, stride, {}, &png)) return std::nullopt;
  return std::string(png.begin(), png.end());
}

// Both letter cases are listed for platforms where filter patterns are case-sensitive. A
// mixed-case name such as "a.Png" can still be reached there through the All files filter.
const char* kImageFilter = "*.png *.jpg *.jpeg *.gif *.bmp *.tif *.tiff *.heic *.PNG *.JPG *.JPEG *.GIF *.BMP "
                           "*.TIF *.TIFF *.HEIC";

}  // namespace

// Reads the whole file, checks that it is an image with a positive size, then builds the data URL.
// The check comes before the split by type, so a text file renamed to .png is refused too and its
// bytes are not embedded.
std::optional<WexoVectorPlaceRoads::LinkedImage> WexoVectorPlaceRoads::linkedImage(const std::filesystem::path& file) {
  std::vector<std::uint8_t> bytes;
  if (!platform::read_file(file, &bytes)) return std::nullopt;
  const std::string ext = lower_extension(file);
  std::unique_ptr<photodoc::ImageSource> source =
      photodoc::ImageSource::from_bytes(bytes, file.filename().string());
  photodoc::ImageProperties properties;
  if (!source || source->image_count() < 1 || !source->properties(0, &properties) || properties.pixel_width <= 0 ||
      properties.pixel_height <= 0)
    return std::nullopt;
  LinkedImage image;
  if (const char* type = kept_type(ext)) {
    // One allocation: the files placed this way run to tens of MB.
    const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The 13 is the fixed text around the type: "data:" has 5 characters and ";base64," has 8.
    // Change it together with the text appended below, or the reserve falls short and the string
    // grows a second time.
    image.dataURL.reserve(std::strlen(type) + 13 + platform::base64_length(raw.size()));
    image.dataURL.append("data:").append(type).append(";base64,");
    platform::base64_append(raw, &image.dataURL);
  } else {
    // The file's own bytes are not kept on this road, so the URL always says PNG whatever the
    // extension was.
    const std::optional<std::string> png = png_of(*source);
    if (!png) return std::nullopt;
    image.dataURL = "data:image/png;base64," + platform::base64_encode(*png);
  }
  // The displayed size comes from the image properties, not from the data URL. An image of 1000 by
  // 500 pixels becomes 320 by 160 document units.
  image.width = static_cast<double>(properties.pixel_width) * kUnitsPerPixel;
  image.height = static_cast<double>(properties.pixel_height) * kUnitsPerPixel;
  return image;
}

WexoSkiaEngine* WexoVectorPlaceRoads::engine() const {
  // Null unless the window has a vector document and no raster document. The public roads use this
  // one test, so a window holding both kinds is treated as not applying.
  return manager_.has_vector_document() && !manager_.has_raster_document() ? &manager_.vector().native_engine()
                                                                           : nullptr;
}

bool WexoVectorPlaceRoads::applies() const { return engine() != nullptr; }

void WexoVectorPlaceRoads::runPlacePanel() { runPanel(true); }

void WexoVectorPlaceRoads::runPlaceLinkedPanel() { runPanel(false); }

void WexoVectorPlaceRoads::runPanel(bool withSVG) {
  // The panel is created on the heap without a parent, so the callback below has to dispose of it.
  if (!applies()) return;
  auto* panel = new QFileDialog();
  panel->setWindowTitle(withSVG ? QObject::tr("Place") : QObject::tr("Place Image"));
  panel->setLabelText(QFileDialog::FileName, QObject::tr("File:"));
  panel->setToolTip(withSVG ? QObject::tr("Choose an image or SVG to place on the canvas")
                            : QObject::tr("Choose an image to link (keeps a reference to the file)"));
  panel->setFileMode(QFileDialog::ExistingFile);
  panel->setAcceptMode(QFileDialog::AcceptOpen);
  const QString images = QString::fromLatin1(kImageFilter);
  panel->setNameFilters({withSVG ? QObject::tr("Images and SVG (*.svg *.SVG %1)").arg(images)
                                 : QObject::tr("Images (%1)").arg(images),
                         QObject::tr("All files (*)")});
  // The callback can come after the dialog or the window is gone, so it holds both weakly and
  // captures no `this`. It finds this object again through the locked session.
  QPointer<QFileDialog> weak(panel);
  std::weak_ptr<WexoWindowSession> controller = manager_.weak_session();
  WexoPaletteHost::shared().runFilePanel(panel, manager_.document().current_vc().data(),
                                         [weak, controller, withSVG](int result) {
                                           // A dialog that has already been destroyed needs no
                                           // cleanup and has no choice to read.
                                           if (!weak) return;
                                           const QStringList files = weak->selectedFiles();
                                           // Deletion is requested before the result is examined,
                                           // so a cancelled panel is released as well as an
                                           // accepted one.
                                           weak->deleteLater();
                                           const std::shared_ptr<WexoWindowSession> manager = controller.lock();
                                           if (result != QDialog::Accepted || files.isEmpty() || !manager) return;
                                           const std::filesystem::path file(files.front().toStdString());
                                           if (withSVG) {
                                             manager->roads().vector_place_roads().placeChosenFile(file);
                                           } else {
                                             manager->roads().vector_place_roads().placeLinkedImage(file, std::nullopt);
                                           }
                                         });
}

void WexoVectorPlaceRoads::placeChosenFile(const std::filesystem::path& file) {
  // The folded extension sends "LOGO.SVG" to the import too. The file's content plays no part in
  // this choice.
  if (lower_extension(file) == ".svg") {
    importSVGFile(file);
  } else {
    placeLinkedImage(file, std::nullopt);
  }
}

// The engine is checked before the file is read, so a window that does not apply costs no
// decoding.
void WexoVectorPlaceRoads::placeLinkedImage(const std::filesystem::path& file,
                                            std::optional<WexoSkiaEngine::DocumentPoint> centre) {
  WexoSkiaEngine* e = engine();
  if (!e) return;
  const std::optional<LinkedImage> image = linkedImage(file);
  if (!image) return;
  WexoSkiaEngine::PlaceRequest request;
  // `href` carries the embedded pixels, while `linkHref` carries the path they came from. Both are
  // needed: one to draw, the other to know the element as linked.
  request.href = image->dataURL;
  request.width = image->width;
  request.height = image->height;
  request.linkHref = file.string();
  request.linkName = file.filename().string();
  request.center = centre;
  e->js_place_linked_image_a(request);
}

// Reads the markup, brings it to UTF-8 and imports it once it looks like SVG. Nothing reaches the
// engine before that test.
void WexoVectorPlaceRoads::importSVGFile(const std::filesystem::path& file) {
  WexoSkiaEngine* e = engine();
  if (!e) return;
  std::string bytes;
  const bool read = platform::read_file(file, &bytes);
  std::string text;
  // Valid UTF-8 is moved over unchanged, which covers plain ASCII.
  if (read && platform::is_valid_utf8(bytes)) {
    text = std::move(bytes);
  } else if (read) {
    // Latin-1: every byte is its own code point.
    for (unsigned char c : bytes) platform::append_utf8(text, c);
  }
  // A failed read leaves `text` empty, so it ends in this same message. The search is
  // case-sensitive and looks anywhere in the text, which lets an XML declaration or comments come
  // first.
  if (text.find("<svg") == std::string::npos) {
    manager_.dialogs().present_error(utilities::localized("Could not read this SVG file."));
    return;
  }
  // The artwork's pictures come along only from its own folder.
  e->js_import_svg_a(svgscene::renderer::confine_artwork(
      text, platform::ReferenceScope::confined(file.parent_path().string())));
}

// Builds one table entry per Place row from a pair of action name and member function, so both
// rows share the same handlers.
WexoMenuRowCommands WexoVectorPlaceRoads::menuCommands() {
  WexoMenuRowCommands t;
  // Place takes images and SVG files, Place Image… images only; a raster
  // window keeps its own Place.
  for (const auto& [action, run] : {std::pair{"x_place", &WexoVectorPlaceRoads::runPlacePanel},
                                    {"x_place_linked_image", &WexoVectorPlaceRoads::runPlaceLinkedPanel}}) {
    // A structured binding cannot be captured by a lambda in C++17, so the member pointer is
    // copied into a plain local first.
    const auto place = run;
    t[action] = {[place](WexoMenuBuilder&, const WexoMenuBarItem&, QWidget* w) {
                   if (WexoWindowSession* c = document_controller(w)) (c->roads().vector_place_roads().*place)();
                 },
                 menu_row_always, nullptr,
                 [](QWidget* w) {
                   // Asked anew for the window at hand, so the answer follows the document that
                   // window currently shows.
                   WexoWindowSession* c = document_controller(w);
                   return c && c->roads().vector_place_roads().applies();
                 }};
  }
  return t;
}

}  // namespace brenlow
