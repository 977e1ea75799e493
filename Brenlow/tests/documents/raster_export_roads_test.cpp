// File ▸ Export of a raster window (PNG, TIFF and PSD copies, Export As)
// and File ▸ Quick Save, headless: fake panels answer, the files written are
// read back by Korvi and, where installed, by other programs.
#include "Brenlow/doc-manager/WexoRasterExportRoads.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/AppDelegate.h"
#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoAutoRecovery.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/WexoMenuBuilder.h"
#include "Brenlow/doc-manager/WexoQuitReview.h"
#include "Brenlow/doc-manager/WexoSaveRoadUI.h"
#include "Brenlow/doc-manager/WexoDivuzQualityAccessory.h"
#include "Brenlow/doc-manager/WexoMCPToolRoads.h"
#include "Brenlow/doc-manager/WexoQuickSaveRoad.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"
#include "Brenlow/models/settings/quick_save_settings.h"
#include "Brenlow/tests/open_document.h"
#include "Brenlow/tests/desktop_stubs.h"
#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/views/WexoQuickSaveToast.h"
#include "packages/utilities/tests/log_capture.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/print_composites.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/WexoDivuzSaveFormat.h"
#include "raster-engine/document/divuz_document.h"
#include "platform/atomic_file.h"
#include "platform/user_defaults.h"
#include "raster-formats/encode/png_encoder.h"
#include "testing/file_size_limit.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"

namespace brenlow {

namespace {

using namespace std::chrono_literals;
using korvi::testing::program_on_path;
using skiabridge::WexoDivuzSaveFormat;
using korvi::testing::run_program_output;

// Opens a real picture and runs the export roads, Save As and Quick Save on it, with the panels
// and questions answered by the fixture. A test first sets its replies in answers_, tiff_answer_
// or folder_answer_, then starts a road, and afterwards looks at the recorded requests, the
// message boxes and the bytes on disk. Replies must be in place before the road starts, since it
// asks during the call. Settings live in user defaults shared by the program, so their keys are
// forgotten around each test. Checks by other programs run where those are installed.
platform::UserDefaults& defaults() { return platform::UserDefaults::shared(); }

// The result of the read is dropped, so a failed read has to show in the comparison the caller
// makes.
std::string read_all(const std::filesystem::path& path) {
  std::string bytes;
  platform::read_file(path, &bytes);
  return bytes;
}

// The prefixes take in the Quick Save settings, the remembered Export As format, the choice to
// bake the look and other stored choices whose keys begin this way.
void forget_keys() {
  for (const char* prefix : {"WexoQuickSave", "WexoDivuz", "WexoTiff"}) {
    for (const std::string& key : defaults().keys_with_prefix(prefix)) defaults().remove(key);
  }
}

// Collects the text of the visible message boxes and closes them as it goes. A second call
// therefore tells just what appeared since the first, and a test can check separate steps in turn.
std::vector<std::string> shown_messages() {
  std::vector<std::string> found;
  for (QWidget* w : QApplication::allWidgets()) {
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
      found.push_back(box->text().toStdString());
      box->close();
    }
  }
  return found;
}

// File ▸ Quick Save, waiting for the picture to reach its file and for
// what follows on the main thread.
void quick_save(WexoDocManager& controller) {
  controller.roads().quick_save_road().run(controller.raster().divuz_model());
  // The road's own writing flag is the signal to wait for. When a cancelled panel started no
  // write, the flag is already down and the wait ends at once.
  EXPECT_TRUE(run_events_until([&] { return !controller.roads().quick_save_road().writing(); }, 20s));
}

// A 64 × 48 picture at 300 dpi whose left quarter is fully transparent.
std::string rgba_png() {
  std::vector<std::uint8_t> pixels(64 * 48 * 4);
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = 200;
    pixels[i + 1] = 40;
    pixels[i + 2] = 10;
    // Dividing by 4 gives the pixel's number, and the remainder by 64 its column. Pixel 70 is in
    // column 6 and becomes transparent, while pixel 80 is in column 16 and stays opaque. The
    // transparent pixels keep their red, so losing the alpha would be visible.
    pixels[i + 3] = (i / 4) % 64 < 16 ? 0 : 255;
  }
  photodoc::PngOptions options;
  // The resolution gives the file something besides pixels to carry along, and the Quick Save test
  // looks for it in the PNG it wrote.
  options.resolution = 300;
  std::vector<std::uint8_t> encoded;
  // The height comes before the width, and 256 is the length of a row: 64 pixels of 4 bytes.
  EXPECT_TRUE(photodoc::encode_png(pixels.data(), 48, 64, 4, 256, options, &encoded));
  return std::string(encoded.begin(), encoded.end());
}

class RasterExports : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qt_test_application();
    WexoQuitReview::reset();
    // The keys go before the delegate is made, so nothing it reads while starting comes from an
    // earlier test.
    forget_keys();
    delegate_ = quiet_test_delegate();
    answer_save_panels(panels_, answers_);
    // The questions are counted as well as answered, so a test can tell that a PNG save asked
    // none.
    WexoSaveRoadUI::ask_tiff_options = [this](Document&, bool, bool) {
      ++tiff_questions_;
      return tiff_answer_;
    };
    // The message and the starting folder are recorded because both depend on why the panel was
    // opened.
    WexoQuickSaveRoad::folder_panel = [this](const std::string& message, const std::filesystem::path& start) {
      folder_panels_.push_back({message, start});
      return folder_answer_;
    };
    // The toast is recorded, not shown. Its own tests call present_quick_save_toast() directly and
    // so go round this function.
    WexoQuickSaveRoad::present_toast = [this](const std::filesystem::path& file, QWidget*) { toasts_.push_back(file); };
    // A folder inside the temporary directory takes the place of the user's pictures folder, so no
    // Quick Save of these tests can land there.
    WexoQuickSaveRoad::pictures_folder = [this] { return std::optional(dir_.path() / "Pictures"); };
    std::filesystem::create_directories(dir_.path() / "Pictures");
  }

  void TearDown() override {
    // This closes message boxes a test left open before the documents behind them go away.
    shown_messages();
    WexoAutoRecovery::shared().reset();
    delegate_.reset();
    run_events_for(20ms);
    // The functions set in SetUp capture the fixture, so they must be gone before it is destroyed.
    // They stay until the delegate is released and its last events have run, since closing may
    // still call them.
    WexoSaveRoadUI::reset();
    WexoQuickSaveRoad::reset();
    WexoQuitReview::reset();
    forget_keys();
  }

  // Writes the bytes to disk first and opens the file from there, so the document has a real place
  // and name. Missing parent folders are made.
  Document* open(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    EXPECT_TRUE(platform::write_file_atomically(path, bytes));
    return open_booted_document(delegate_->doc_controller, path);
  }

  // The name matters: panels propose names made from Beach, and the docs folder is where Quick
  // Save writes when no other folder is set.
  Document* open_picture() { return open(dir_.path() / "docs" / "Beach.png", rgba_png()); }

  korvi::testing::TempDir dir_;
  std::unique_ptr<AppDelegate> delegate_;
  std::vector<WexoSavePanelRequest> panels_;
  // One answer serves one panel, in the order given. A panel that finds none left is treated as
  // cancelled.
  std::vector<WexoSavePanelChoice> answers_;
  int tiff_questions_ = 0;
  // Default options mean the dialog was accepted as it stood, and an empty value means it was
  // cancelled.
  std::optional<WexoTIFFOptions> tiff_answer_ = WexoTIFFOptions{};
  std::vector<std::pair<std::string, std::filesystem::path>> folder_panels_;
  // An empty value stands for a cancelled folder panel.
  std::optional<std::filesystem::path> folder_answer_;
  std::vector<std::filesystem::path> toasts_;
};

TEST_F(RasterExports, png_tiff_and_psd_copies_leave_the_document_as_it_was) {
  Document* document = open_picture();
  ASSERT_NE(document, nullptr);
  WexoDocManager& controller = *document->doc_gui;
  for (const char* action : {"x_export_png", "x_export_tiff", "x_export_psd", "x_export_as", "x_quick_save"}) {
    WexoMenuBarItem row;
    row.action = action;
    EXPECT_TRUE(WexoMenuBuilder::validate_item(row, document->windowController())) << action;
  }
  const std::filesystem::path file = document->fileURL();
  std::string error;
  // A new layer's number is returned, and zero means it could not be made.
  ASSERT_NE(controller.raster().divuz_model()->layers().newLayer("Sky", "norm", 255, &error), 0u) << error;
  // The document is marked as edited on purpose. A copy that wrongly counted as a save would clear
  // the mark, which is checked after the exports.
  document->updateChangeCount(WexoChangeKind::done);
  ASSERT_TRUE(document->isDocumentEdited());
  const auto out = dir_.path() / "out";
  std::filesystem::create_directories(out);
  answers_ = {{out / "copy.png", "public.png"}, {out / "copy.tiff", "public.tiff"}, {out / "copy.psd", ""}};
  // The flag picks the format: true writes a PNG, false a TIFF.
  controller.roads().raster_export_roads().runExportImage(controller.raster().divuz_model(), true);
  // Compression code 0 is set before the TIFF copy, because the loop further down uses that file
  // as its uncompressed example.
  controller.raster().divuz_model()->files().setTiffSaveCompression(0, true, false);
  controller.roads().raster_export_roads().runExportImage(controller.raster().divuz_model(), false);
  controller.roads().raster_export_roads().runExportPsd(controller.raster().divuz_model());
  ASSERT_EQ(panels_.size(), 3u);
  EXPECT_EQ(panels_[0].name, "Beach.png");
  EXPECT_EQ(panels_[0].message, "Export a PNG of the image");
  EXPECT_EQ(panels_[1].name, "Beach.tiff");
  EXPECT_EQ(panels_[1].message, "Export a TIFF of the image");
  EXPECT_EQ(panels_[2].name, "Beach.psd");
  EXPECT_EQ(panels_[2].message, "Export a layered PSD file");
  EXPECT_EQ(panels_[0].accessory, nullptr);
  // A PNG begins with one byte that is not text, followed by the letters PNG, so the comparison
  // starts at position 1.
  EXPECT_EQ(read_all(out / "copy.png").substr(1, 3), "PNG");
  EXPECT_EQ(read_all(out / "copy.psd").substr(0, 4), "8BPS");
  // psd-tools finds both layers of the copy, by name, at the document's size.
  if (korvi::testing::run_program({"/usr/bin/python3", "-c", "import psd_tools"})) {
    std::string layers;
    ASSERT_TRUE(run_program_output({"/usr/bin/python3", "-c",
                                    "import sys\nfrom psd_tools import PSDImage\n"
                                    "p = PSDImage.open(sys.argv[1])\n"
                                    "print(p.width, p.height, len(list(p)), ' '.join(l.name for l in p))",
                                    (out / "copy.psd").string()},
                                   &layers, {}, &error))
        << error;
    // The eight characters include the space after the 2, so a count such as 20 would not pass.
    EXPECT_EQ(layers.substr(0, 8), "64 48 2 ") << layers;
    EXPECT_NE(layers.find("Sky"), std::string::npos) << layers;
  }
  EXPECT_EQ(document->fileURL(), file);
  EXPECT_TRUE(document->isDocumentEdited());
  EXPECT_TRUE(shown_messages().empty());
  // The TIFF copy follows the document's own TIFF options, and reads back.
  const std::pair<int, const char*> schemes[] = {{0, "None"}, {1, "LZW"}, {2, "AdobeDeflate"}};
  for (const auto& [code, scheme] : schemes) {
    const std::filesystem::path tiff = out / ("scheme-" + std::to_string(code) + ".tiff");
    // The file for code 0 was already written above and is just copied. The other two codes are
    // set on the document and exported anew.
    if (code > 0) {
      answers_ = {{tiff, "public.tiff"}};
      controller.raster().divuz_model()->files().setTiffSaveCompression(code, true, false);
      controller.roads().raster_export_roads().runExportImage(controller.raster().divuz_model(), false);
    } else {
      std::filesystem::copy_file(out / "copy.tiff", tiff);
    }
    // A separate model reads the file, so the size comes from the TIFF and not from the open
    // document.
    auto reread = skiabridge::WexoDivuzModel::create();
    std::string error;
    EXPECT_TRUE(reread->files().openTIFFAtPath(tiff.string(), &error)) << scheme << ": " << error;
    EXPECT_EQ(reread->cols(), 64) << scheme;
    if (program_on_path("tiffinfo")) {
      std::string info;
      ASSERT_TRUE(run_program_output({"tiffinfo", tiff.string()}, &info, {}, &error)) << error;
      EXPECT_NE(info.find(std::string("Compression Scheme: ") + scheme), std::string::npos) << info;
    }
    if (program_on_path("vips")) {
      std::string width;
      EXPECT_TRUE(run_program_output({"vipsheader", "-f", "width", tiff.string()}, &width, {}, &error)) << error;
      EXPECT_EQ(width, "64\n") << scheme;
    }
  }
  if (program_on_path("pngcheck")) {
    std::string report;
    std::string error;
    EXPECT_TRUE(run_program_output({"pngcheck", "-v", (out / "copy.png").string()}, &report, {}, &error))
        << error << report;
  }
  // GIMP opens each compression too.
  if (program_on_path("gimp")) {
    const std::filesystem::path widths = out / "gimp-widths.txt";
    std::string files;
    for (const auto& [code, scheme] : schemes) files += " \"" + (out / ("scheme-" + std::to_string(code) + ".tiff")).string() + "\"";
    // The script loads the three files in turn and writes one width per line, so GIMP's reading
    // can be checked from a text file once it has quit.
    const std::string body = "(let ((port (open-output-file \"" + widths.string() +
                             "\"))) (for-each (lambda (f) (display (car (gimp-image-width (car (gimp-file-load "
                             "RUN-NONINTERACTIVE f f)))) port) (newline port)) (list" + files +
                             ")) (close-output-port port))";
    std::string error;
    EXPECT_TRUE(korvi::testing::run_program({"gimp", "-i", "-b", body, "-b", "(gimp-quit 0)"}, {}, &error)) << error;
    EXPECT_EQ(read_all(widths), "64\n64\n64\n");
  }
  // A cancelled panel writes and shows nothing.
  controller.roads().raster_export_roads().runExportPsd(controller.raster().divuz_model());
  // No answer is left for this last panel, so it counts as cancelled, and a cancel must not be
  // reported as a failure.
  EXPECT_TRUE(shown_messages().empty());
}

// The multi-image exports of a two-layer picture, read back by other
// programs: icotool lists the icon's six sizes, heif-info the sequence's
// one image per shown layer, ffprobe the animation's frames.
TEST_F(RasterExports, icon_heif_sequence_and_animation_files_read_in_other_programs) {
  Document* document = open_picture();
  ASSERT_NE(document, nullptr);
  WexoDocManager& controller = *document->doc_gui;
  std::string error;
  ASSERT_NE(controller.raster().divuz_model()->layers().newLayer("Top", "normal", 255, &error), 0u) << error;
  ASSERT_EQ(controller.raster().divuz_model()->layerCount(), 2);
  const auto out = dir_.path() / "outside";
  std::filesystem::create_directories(out);
  // The second name has no extension, and the road has to add .heics to it.
  answers_ = {{out / "mark.ico", ""}, {out / "layers", ""}, {out / "moving.gif", ""}};
  controller.roads().raster_export_roads().runExportIcon(controller.raster().divuz_model());
  controller.roads().raster_export_roads().runExportHeics(controller.raster().divuz_model());
  controller.roads().raster_export_roads().runExportAnimation(controller.raster().divuz_model());
  EXPECT_TRUE(shown_messages().empty());
  ASSERT_EQ(panels_.size(), 3u);
  EXPECT_EQ(panels_[0].name, "Beach.icns");
  EXPECT_EQ(panels_[0].message, "Export an icon with all the standard sizes");
  EXPECT_EQ(panels_[1].name, "Beach.heics");
  EXPECT_EQ(panels_[1].message, "Export a HEIF sequence \u2014 one image per visible layer");
  EXPECT_EQ(panels_[2].message, "Export an animation \u2014 one frame per visible layer");
  ASSERT_TRUE(std::filesystem::exists(out / "layers.heics"));

  std::string why;
  if (program_on_path("icotool")) {
    std::string listing;
    ASSERT_TRUE(run_program_output({"icotool", "-l", (out / "mark.ico").string()}, &listing, {}, &why)) << why;
    // The space after each number keeps 16 from being found in a longer one such as 160.
    for (const char* size : {"--width=16 ", "--width=24 ", "--width=32 ", "--width=48 ", "--width=64 ", "--width=256 "})
      EXPECT_NE(listing.find(size), std::string::npos) << size << "\n" << listing;
  }
  if (program_on_path("heif-info")) {
    std::string info;
    ASSERT_TRUE(run_program_output({"heif-info", (out / "layers.heics").string()}, &info, {}, &why)) << why;
    std::size_t images = 0;
    // Each search begins one character past the last hit, so every matching line of the listing is
    // counted once.
    for (std::size_t at = info.find("image: 64x48"); at != std::string::npos; at = info.find("image: 64x48", at + 1))
      ++images;
    EXPECT_EQ(images, 2u) << info;
    EXPECT_NE(info.find("primary"), std::string::npos) << info;
  }
  if (program_on_path("ffprobe")) {
    std::string frames;
    ASSERT_TRUE(run_program_output({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                                    "stream=nb_read_frames,width,height", "-of", "csv=p=0",
                                    (out / "moving.gif").string()},
                                   &frames, {}, &why))
        << why;
    // Line ends are cut off before comparing. What is left is the width, the height and the number
    // of frames, here one for each of the two layers.
    EXPECT_EQ(frames.substr(0, frames.find_last_not_of("\n") + 1), "64,48,2") << frames;
  }
}

TEST_F(RasterExports, icon_animation_and_historical_exports_write_the_chosen_files) {
  Document* document = open_picture();
  ASSERT_NE(document, nullptr);
  WexoDocManager& controller = *document->doc_gui;
  for (const char* action : {"x_export_icon", "x_export_heics", "x_export_animation", "x_export_historical"}) {
    WexoMenuBarItem row;
    row.action = action;
    EXPECT_TRUE(WexoMenuBuilder::validate_item(row, document->windowController())) << action;
  }
  const auto out = dir_.path() / "out";
  std::filesystem::create_directories(out);
  // The name decides: .icns, an animated WebP, and a historical name whose
  // extension the chosen format (the pop-up's first row, Targa) replaces.
  answers_ = {{out / "mark.icns", ""}, {out / "moving.webp", ""}, {out / "old.bmp", ""}};
  controller.roads().raster_export_roads().runExportIcon(controller.raster().divuz_model());
  controller.roads().raster_export_roads().runExportAnimation(controller.raster().divuz_model());
  controller.roads().raster_export_roads().runExportHistorical(controller.raster().divuz_model());
  EXPECT_TRUE(shown_messages().empty());
  EXPECT_EQ(read_all(out / "mark.icns").substr(0, 4), "icns");
  // A WebP file is a RIFF container: four letters and a four-byte size come first, so its own mark
  // stands at position 8.
  EXPECT_EQ(read_all(out / "moving.webp").substr(8, 4), "WEBP");
  const std::string tga = read_all(out / "old.tga");
  // An 18-byte header and a 26-byte footer make 44 bytes, so a larger file has something between
  // them.
  ASSERT_GT(tga.size(), 44u);
  // The footer ends with the 16-letter signature, a full stop and a zero byte, so the signature
  // starts 18 bytes before the end.
  EXPECT_EQ(tga.substr(tga.size() - 18, 16), "TRUEVISION-XFILE");
  EXPECT_FALSE(std::filesystem::exists(out / "old.bmp"));

  // The panel asked about old.bmp only: the existing old.tga is not replaced.
  ASSERT_TRUE(platform::write_file_atomically(out / "old.tga", std::string("keep")));
  answers_ = {{out / "old.bmp", ""}};
  controller.roads().raster_export_roads().runExportHistorical(controller.raster().divuz_model());
  // The name was changed after the panel closed, so nobody agreed to replace this file. The export
  // must leave it and name it in one message.
  EXPECT_EQ(read_all(out / "old.tga"), "keep");
  const std::vector<std::string> messages = shown_messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("old.tga"), std::string::npos) << messages[0];
}

// The icon's format row names a bare name; a typed icon extension decides
// over the row; each export logs what it wrote.
TEST_F(RasterExports, the_icon_format_row_names_a_bare_name_and_a_typed_extension_decides) {
  Document* document = open_picture();
  ASSERT_NE(document, nullptr);
  WexoDocManager& controller = *document->doc_gui;
  const auto out = dir_.path() / "icons";
  std::filesystem::create_directories(out);
  struct Case {
    const char* typed;
    int row;  // 0 macOS, 1 Windows
    const char* written;
    // This is a string object because the Windows mark contains zero bytes. It is built with an
    // explicit length of 4, as a plain literal would end at its first zero.
    std::string magic;
    const char* logged;
  };
  const Case cases[] = {
      {"bare", 0, "bare.icns", "icns", "NE-2312: exported ICNS (64\u00d748 px) \u2192 bare.icns"},
      {"win", 1, "win.ico", std::string("\0\0\1\0", 4), "NE-2312: exported ICO (64\u00d748 px) \u2192 win.ico"},
      {"typed.ico", 0, "typed.ico", std::string("\0\0\1\0", 4), "NE-2312: exported ICO (64\u00d748 px) \u2192 typed.ico"},
      {"typed.ICNS", 1, "typed.ICNS", "icns", "NE-2312: exported ICNS (64\u00d748 px) \u2192 typed.ICNS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The capture lasts for one case, so a line logged by an earlier case cannot satisfy this one.
    korvi::testing::LogCapture log;
    // The level is lowered so that the export's line is not filtered out before it is captured.
    platform::set_min_log_level(platform::LogLevel::Debug);
    std::vector<std::string> rows;
    WexoSaveRoadUI::run_save_panel = [&](Document&, const WexoSavePanelRequest& request) {
      auto* popup = request.accessory ? request.accessory->findChild<QComboBox*>() : nullptr;
      EXPECT_NE(popup, nullptr);
      if (popup) {
        for (int i = 0; i < popup->count(); ++i) rows.push_back(popup->itemText(i).toStdString());
        // The row is chosen while the panel is open, since the road looks at it after the answer.
        // For typed.ico the row says macOS, yet the typed ending wins and an ICO is written.
        popup->setCurrentIndex(c.row);
      }
      return std::optional(WexoSavePanelChoice{out / c.typed, ""});
    };
    controller.roads().raster_export_roads().runExportIcon(controller.raster().divuz_model());
    EXPECT_TRUE(shown_messages().empty());
    EXPECT_EQ(rows, (std::vector<std::string>{"macOS Icon (.icns)", "Windows Icon (.ico)"}));
    EXPECT_EQ(read_all(out / c.written).substr(0, 4), c.magic);
    bool found = false;
    for (const std::string& line : log.lines()) found = found || line.find(c.logged) != std::string::npos;
    EXPECT_TRUE(found) << c.logged;
  }
  // The bare name gets its ending before the write, so no file without one may be left beside it.
  EXPECT_FALSE(std::filesystem::exists(out / "bare"));
}

TEST_F(RasterExports, a_png_copy_carries_the_active_color_proof_only_while_it_is_on) {
  const std::filesystem::path profile = "/usr/share/color/icc/CineonLog_M.icc";
  if (!std::filesystem::exists(profile)) GTEST_SKIP() << "no proof profile installed";
  Document* document = open_picture();
  ASSERT_NE(document, nullptr);
  WexoDocManager& controller = *document->doc_gui;
  // This refers to the document inside the open model, so the proof settings changed through it
  // apply to the next export.
  photodoc::DivuzDocument& image = *controller.raster().divuz_model()->divuzDocument();
  image.proof_enabled = true;
  image.proof_profile_path = profile.string();
  defaults().set("WexoDivuzBakeLUTPreview", true);
  // The save panel offers the bake for flat formats only.
  WexoDivuzQualityAccessory accessory(WexoDivuzSaveFormat::available(), std::string("public.tiff"),
                                      controller.raster().divuz_model(), {}, nullptr);
  // For TIFF the row stays visible but cannot be used, and the note gives the reason.
  EXPECT_FALSE(accessory.bakeRow->isHidden());
  EXPECT_FALSE(accessory.bakeCheck->isEnabled());
  EXPECT_EQ(accessory.bakeNote->text().toStdString(),
            "TIFF keeps the layers and the document's own profile, so the look is not baked in.");
  accessory.formatPopup->setCurrentIndex(accessory.formatPopup->findData(QString("public.png")));
  // The handler is called directly after the row changes, so the test does not depend on a signal
  // reaching it.
  accessory.format_changed();
  EXPECT_TRUE(accessory.bakeCheck->isEnabled());
  EXPECT_TRUE(accessory.bakeCheck->isChecked());

  answers_ = {{dir_.path() / "baked.png", "public.png"}, {dir_.path() / "plain.png", "public.png"}};
  controller.roads().raster_export_roads().runExportImage(controller.raster().divuz_model(), true);
  // The bake switch is shared by the program. It must be off again once the export is over, or a
  // later one would be baked too.
  EXPECT_FALSE(skiabridge::FileRoad::exportBakeEnabled());
  image.proof_enabled = false;
  controller.roads().raster_export_roads().runExportImage(controller.raster().divuz_model(), true);
  auto pixels_of = [](const std::filesystem::path& png) {
    auto model = skiabridge::WexoDivuzModel::create();
    std::string error;
    EXPECT_TRUE(model->files().openImageAtPath(png.string(), &error)) << error;
    std::int32_t w = 0;
    std::int32_t h = 0;
    // The longer side of the picture is 64, so this limit gives its pixels without scaling.
    return model->printing().compositeRGBAWithMaxDim(64, &w, &h);
  };
  const std::vector<std::uint8_t> baked = pixels_of(dir_.path() / "baked.png");
  const std::vector<std::uint8_t> plain = pixels_of(dir_.path() / "plain.png");
  const std::vector<std::uint8_t> source = pixels_of(document->fileURL());
  // Two failed reads would give two empty lists that compare as equal, so emptiness is ruled out
  // first.
  ASSERT_FALSE(plain.empty());
  EXPECT_EQ(plain, source);
  // Both files come from the same document, and just the proof flag differed between the two
  // exports.
  EXPECT_NE(baked, plain);
}

TEST_F(RasterExports, a_failed_copy_says_why_once) {
  Document* document = open_picture();
  ASSERT_NE(document, nullptr);
  WexoDocManager& controller = *document->doc_gui;
  answers_ = {{dir_.path() / "no such folder" / "copy.png", "public.png"}};
  controller.roads().raster_export_roads().runExportImage(controller.raster().divuz_model(), true);
  // There must be exactly one message: none would hide the failure, and two would mean that two
  // layers of the code both reported it.
  EXPECT_EQ(shown_messages().size(), 1u);
  // The bake switch has to be off after a failed export as well as after a good one.
  EXPECT_FALSE(skiabridge::FileRoad::exportBakeEnabled());
}

TEST_F(RasterExports, dpi_is_written_with_a_fraction) {
  const std::pair<double, const char*> cases[] = {{300, "300.0"}, {72.5, "72.5"}, {1, "1.0"}};
  // At least one decimal is written, so 300 becomes 300.0, while 72.5 stays as it is.
  for (const auto& [dpi, text] : cases) EXPECT_EQ(WexoRasterExportRoads::dpiText(dpi), text);
}

TEST_F(RasterExports, export_as_picks_its_format_from_the_memory_the_name_and_the_menu) {
  Document* document = open_picture();
  ASSERT_NE(document, nullptr);
  WexoDocManager& controller = *document->doc_gui;
  const std::filesystem::path file = document->fileURL();
  // The answer names no type, so the road must work out the format from the name's ending or from
  // the format of the menu.
  auto export_as = [&](const std::string& name) {
    answers_ = {{dir_.path() / name, ""}};
    controller.roads().raster_export_roads().runExportAs(controller.raster().divuz_model());
  };
  export_as("one.zzz");
  ASSERT_EQ(panels_.size(), 1u);
  EXPECT_EQ(panels_[0].name, "Beach.png");
  EXPECT_EQ(panels_[0].initialType, "public.png");
  EXPECT_EQ(panels_[0].message, "Export a copy of the image in the format of your choice");
  EXPECT_NE(panels_[0].accessory, nullptr);
  // An extension no format lists: the menu's format (PNG) is written.
  EXPECT_EQ(read_all(dir_.path() / "one.zzz").substr(1, 3), "PNG");
  // The format that was written is remembered, and the next panel starts from it.
  EXPECT_EQ(defaults().get_string("WexoDivuzExportAsFormat", ""), "public.png");

  // The stored format is in capitals to show that case does not matter: the panel proposes
  // Beach.jpg.
  defaults().set("WexoDivuzExportAsFormat", "PUBLIC.JPEG");
  export_as("two.jpg");
  EXPECT_EQ(panels_.back().name, "Beach.jpg");
  const std::string jpeg = read_all(dir_.path() / "two.jpg");
  ASSERT_GE(jpeg.size(), 2u);
  // The bytes are converted because a plain char may be signed, and 0xFF would then read as -1.
  EXPECT_EQ(static_cast<unsigned char>(jpeg[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(jpeg[1]), 0xD8);

  // JPEG 2000 is tried just when a format for the ending is on offer.
  if (WexoRasterExportRoads::formatForExtension("j2k")) {
    export_as("three.j2k");
    // Reading the messages also closes their boxes, but the text after a check is built only when
    // the check fails.
    EXPECT_TRUE(std::filesystem::exists(dir_.path() / "three.j2k")) << testing::PrintToString(shown_messages());
    EXPECT_EQ(defaults().get_string("WexoDivuzExportAsFormat", ""), "public.jpeg-2000");
  }

  // TIFF asks for its options first; a cancel writes nothing and keeps the memory.
  const std::string remembered = defaults().get_string("WexoDivuzExportAsFormat", "");
  tiff_answer_.reset();
  export_as("four.tiff");
  EXPECT_EQ(tiff_questions_, 1);
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "four.tiff"));
  EXPECT_EQ(defaults().get_string("WexoDivuzExportAsFormat", ""), remembered);
  WexoTIFFOptions discard;
  discard.compression = WexoTIFFOptions::Compression::none;
  discard.layerCompression = WexoTIFFOptions::LayerCompression::discard;
  tiff_answer_ = discard;
  export_as("five.tif");
  EXPECT_EQ(tiff_questions_, 2);
  // MM marks a TIFF whose numbers have their high byte first, which is the order written when the
  // options do not ask for another.
  EXPECT_EQ(read_all(dir_.path() / "five.tif").substr(0, 2), "MM");
  EXPECT_EQ(defaults().get_string("WexoDivuzExportAsFormat", ""), "public.tiff");
  EXPECT_EQ(document->fileURL(), file);
  // None of the exports may count as a save: the document keeps its file and stays unedited.
  EXPECT_FALSE(document->isDocumentEdited());
  EXPECT_TRUE(shown_messages().empty());
}

TEST_F(RasterExports, save_as_tiff_asks_for_the_tiff_options_and_a_cancel_writes_nothing) {
  Document* document = open_picture();
  ASSERT_NE(document, nullptr);
  const std::filesystem::path target = dir_.path() / "saved.tiff";
  tiff_answer_.reset();
  answers_ = {{target, "public.tiff"}};
  document->saveDocumentAs();
  EXPECT_EQ(tiff_questions_, 1);
  // The name was already chosen in the save panel, but cancelling the TIFF questions still has to
  // stop the write.
  EXPECT_FALSE(std::filesystem::exists(target));
  ASSERT_EQ(panels_.size(), 1u);
  EXPECT_NE(panels_[0].accessory, nullptr);
  WexoTIFFOptions zip;
  zip.compression = WexoTIFFOptions::Compression::zip;
  zip.pixelOrder = WexoTIFFOptions::PixelOrder::perChannel;
  tiff_answer_ = zip;
  answers_ = {{target, "public.tiff"}};
  document->saveDocumentAs();
  EXPECT_EQ(tiff_questions_, 2);
  // Unlike an export, Save As moves the document to the new file.
  EXPECT_EQ(document->fileURL(), target);
  if (program_on_path("tiffinfo")) {
    std::string info;
    std::string error;
    ASSERT_TRUE(run_program_output({"tiffinfo", target.string()}, &info, {}, &error)) << error;
    EXPECT_NE(info.find("Compression Scheme: AdobeDeflate"), std::string::npos) << info;
    EXPECT_NE(info.find("Planar Configuration: separate image planes"), std::string::npos) << info;
  }
  // The per-channel file reads back with the document's pixels.
  auto reread = skiabridge::WexoDivuzModel::create();
  std::string error;
  ASSERT_TRUE(reread->files().openTIFFAtPath(target.string(), &error)) << error;
  std::int32_t w = 0;
  std::int32_t h = 0;
  // Pixels are compared because planes stored separately could be read back in the wrong order
  // while the size stays right.
  EXPECT_EQ(reread->printing().compositeRGBAWithMaxDim(64, &w, &h),
            document->doc_gui->raster().divuz_model()->printing().compositeRGBAWithMaxDim(64, &w, &h));
  if (program_on_path("vips")) {
    std::string bands;
    EXPECT_TRUE(run_program_output({"vipsheader", "-f", "bands", target.string()}, &bands, {}, &error)) << error;
    // Red, green, blue and alpha make four bands, so the transparency was written too.
    EXPECT_EQ(bands, "4\n");
  }
  // Every other choice of the dialog reaches the file too.
  WexoTIFFOptions rest;
  // These options differ from the ZIP save in compression, byte order and plane layout, so a value
  // left over from that save would show.
  rest.compression = WexoTIFFOptions::Compression::jpeg;
  rest.jpegQuality = 4;
  rest.byteOrder = WexoTIFFOptions::ByteOrder::ibmPC;
  rest.imagePyramid = true;
  rest.layerCompression = WexoTIFFOptions::LayerCompression::zip;
  tiff_answer_ = rest;
  const std::filesystem::path jpeg = dir_.path() / "jpeg.tiff";
  answers_ = {{jpeg, "public.tiff"}};
  document->saveDocumentAs();
  EXPECT_EQ(tiff_questions_, 3);
  // II marks the order with the low byte first, asked for through ibmPC.
  EXPECT_EQ(read_all(jpeg).substr(0, 2), "II");
  if (program_on_path("tiffinfo")) {
    std::string info;
    ASSERT_TRUE(run_program_output({"tiffinfo", jpeg.string()}, &info, {}, &error)) << error;
    EXPECT_NE(info.find("Compression Scheme: JPEG"), std::string::npos) << info;
    EXPECT_NE(info.find("Planar Configuration: single image plane"), std::string::npos) << info;
    // 64 x 48 is halved once, to 32 x 24.
    EXPECT_NE(info.find("SubIFD Offsets:"), std::string::npos) << info;
  }
  auto again = skiabridge::WexoDivuzModel::create();
  ASSERT_TRUE(again->files().openTIFFAtPath(jpeg.string(), &error)) << error;
  EXPECT_EQ(again->cols(), 64);
  // A PNG save asks nothing of TIFF.
  answers_ = {{dir_.path() / "saved.png", "public.png"}};
  document->saveDocumentAs();
  // The count stays at 3, so the PNG save did not ask.
  EXPECT_EQ(tiff_questions_, 3);
}

// ---- Quick Save ----

TEST_F(RasterExports, quick_save_settings_read_as_the_user_left_them) {
  // The stored word must match exactly: jpeg in small letters selects JPEG, while capitals, an
  // unknown word and an empty one fall back to PNG.
  const std::pair<const char*, WexoQuickSaveFormat> formats[] = {{"gif", WexoQuickSaveFormat::png},
                                                                 {"JPEG", WexoQuickSaveFormat::png},
                                                                 {"", WexoQuickSaveFormat::png},
                                                                 {"jpeg", WexoQuickSaveFormat::jpeg}};
  for (const auto& [stored, format] : formats) {
    defaults().set("WexoQuickSaveFormat", stored);
    EXPECT_EQ(quick_save_format(), format) << stored;
  }
  // No quality is stored yet, so this is the default.
  EXPECT_EQ(quick_save_jpeg_quality(), 85);
  // Values outside 0 to 100 are brought to the nearer end when read, so -5 gives 0 and 250 gives
  // 100.
  const std::pair<int, int> qualities[] = {{-5, 0}, {250, 100}, {40, 40}};
  for (const auto& [stored, read] : qualities) {
    defaults().set("WexoQuickSaveJPEGQuality", stored);
    EXPECT_EQ(quick_save_jpeg_quality(), read) << stored;
  }
  EXPECT_EQ(quick_save_file_extension(WexoQuickSaveFormat::jpeg), "jpg");
}

TEST_F(RasterExports, quick_save_chord_keeps_only_the_four_modifier_bits) {
  struct Case {
    // No value means the key was never stored, which gives the default chord. An empty string is
    // different: it means the shortcut was removed.
    std::optional<const char*> key;
    std::optional<std::int64_t> modifiers;
    const char* label;
    std::uint32_t bits;
  };
  // In the first case the stored modifiers are ignored because no key goes with them. In the
  // third, 0x140001 loses its lowest bit and reads as 0x140000. The negative number in the last
  // counts as no modifiers at all.
  const Case cases[] = {
      {std::nullopt, 0x40000, "Ctrl+Alt+Shift+S", kQuickSaveDefaultModifiers},
      {"", 0x100000, "None", 0x100000},
      {"k", 0x40000 | 0x100000 | 0x1, "Ctrl+Meta+K", 0x140000},
      {"q", -7, "Q", 0},
  };
  for (const Case& c : cases) {
    // The cases share one store, so a key from the case before would hide the missing one.
    forget_keys();
    if (c.key) defaults().set("WexoQuickSaveShortcutKey", *c.key);
    if (c.modifiers) defaults().set("WexoQuickSaveShortcutModifiers", *c.modifiers);
    EXPECT_EQ(quick_save_chord_label(), c.label);
    EXPECT_EQ(quick_save_chord().second, c.bits) << c.label;
  }
  // Storing tidies the chord as well: the letter becomes small, and the bit 0x800 is dropped from
  // the modifiers.
  set_quick_save_chord("K", 0x40000 | 0x100000 | 0x800);
  EXPECT_EQ(defaults().get_string("WexoQuickSaveShortcutKey", ""), "k");
  EXPECT_EQ(defaults().get_int("WexoQuickSaveShortcutModifiers", 0), 0x140000);
  // Clearing and resetting differ: the first leaves no shortcut, the second brings back the
  // default one.
  clear_quick_save_chord();
  EXPECT_EQ(quick_save_chord_label(), "None");
  reset_quick_save_chord();
  EXPECT_EQ(quick_save_chord_label(), "Ctrl+Alt+Shift+S");
}

TEST_F(RasterExports, quick_save_names_never_take_a_file_that_exists) {
  const std::pair<const char*, const char*> bases[] = {
      {"Beach", "Beach"}, {"a:b", "a-b"}, {"x/y", "x-y"}, {"   ", "Untitled"}, {"", "Untitled"}, {" Sea \n", "Sea"}};
  // Colons and slashes become hyphens, blanks at the ends are cut, and a name with nothing left
  // becomes Untitled.
  for (const auto& [base, clean] : bases) EXPECT_EQ(quick_save_clean_base(base), clean) << base;
  // The first try carries no number, and later tries add theirs after a hyphen.
  EXPECT_EQ(quick_save_candidate_name("Beach", "png", 0), "Beach.png");
  EXPECT_EQ(quick_save_candidate_name("Beach", "png", 2), "Beach-2.png");
  EXPECT_NE(quick_save_candidate_name("Beach", "jpg", kQuickSaveLastTry).find("Beach-1"), std::string::npos);

  Document* document = open_picture();
  ASSERT_NE(document, nullptr);
  WexoDocManager& controller = *document->doc_gui;
  const auto fixed = dir_.path() / "fixed";
  std::filesystem::create_directories(fixed);
  store_quick_save_folder(fixed, kQuickSaveFixedFolder);
  std::vector<std::pair<std::filesystem::path, std::string>> kept;
  // These take the names of tries 0 to 3, so the first free one is try 4, Beach-4.png.
  for (const char* name : {"Beach.png", "Beach-1.png", "Beach-2.png", "Beach-3.png"}) {
    const std::string bytes = std::string("earlier ") + name;
    ASSERT_TRUE(platform::write_file_atomically(fixed / name, bytes));
    kept.emplace_back(fixed / name, bytes);
  }
  quick_save(controller);
  // Each earlier file holds its own text, so a replaced or swapped file would show here.
  for (const auto& [path, bytes] : kept) EXPECT_EQ(read_all(path), bytes) << path;
  ASSERT_EQ(toasts_.size(), 1u);
  EXPECT_EQ(toasts_[0], fixed / "Beach-4.png");
  EXPECT_EQ(read_all(fixed / "Beach-4.png").substr(1, 3), "PNG");
  // A new picture is readable like every other file we save, not private as its staging file.
  EXPECT_EQ(std::filesystem::status(fixed / "Beach-4.png").permissions(),
            std::filesystem::perms(0644));
  EXPECT_TRUE(folder_panels_.empty());
  // Nothing else is left in the folder: no staging file.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(fixed)) ++files;
  // The four earlier files and the new picture make five.
  EXPECT_EQ(files, 5);
}

TEST_F(RasterExports, quick_save_goes_beside_the_document_and_asks_only_when_it_must) {
  Document* document = open_picture();
  ASSERT_NE(document, nullptr);
  WexoDocManager& controller = *document->doc_gui;
  // No fixed folder: beside the document, no panel.
  quick_save(controller);
  ASSERT_EQ(toasts_.size(), 1u);
  // The document itself is Beach.png in this folder, so the copy takes the next name and leaves
  // the original alone.
  EXPECT_EQ(toasts_.back(), dir_.path() / "docs" / "Beach-1.png");

  // A fixed folder that was deleted: the panel names it, and the folder
  // chosen there becomes the fixed folder.
  const auto gone = dir_.path() / "gone";
  // The path is stored but the folder is not made, as after a deletion.
  store_quick_save_folder(gone, kQuickSaveFixedFolder);
  const auto chosen = dir_.path() / "chosen";
  std::filesystem::create_directories(chosen);
  folder_answer_ = chosen;
  quick_save(controller);
  ASSERT_EQ(folder_panels_.size(), 1u);
  EXPECT_EQ(folder_panels_[0].first,
            "Korvi cannot write to " + gone.string() + ". Choose a folder for Quick Save.");
  EXPECT_EQ(toasts_.back(), chosen / "Beach.png");
  EXPECT_EQ(quick_save_fixed_folder_path(), chosen.string());
  // The chosen folder is also remembered as the last one, which is kept apart from the fixed one.
  EXPECT_EQ(resolve_quick_save_folder(kQuickSaveLastFolder), chosen);

  // A fixed folder path naming a file is not usable either; a cancelled
  // panel writes nothing and says nothing.
  store_quick_save_folder(dir_.path() / "docs" / "Beach.png", kQuickSaveFixedFolder);
  folder_answer_.reset();
  quick_save(controller);
  EXPECT_EQ(folder_panels_.size(), 2u);
  // The count is still 2 from the two saves that worked, so the cancelled one gave no toast.
  EXPECT_EQ(toasts_.size(), 2u);
  EXPECT_TRUE(shown_messages().empty());

  // Ask-for-folder: the panel starts in the last folder; the fixed folder stays.
  defaults().set("WexoQuickSaveAskForFolder", true);
  const auto other = dir_.path() / "other";
  std::filesystem::create_directories(other);
  folder_answer_ = other;
  quick_save(controller);
  ASSERT_EQ(folder_panels_.size(), 3u);
  EXPECT_EQ(folder_panels_[2].first, "Choose where Quick Save should write this picture.");
  // The panel starts in the last folder used, not at the unusable fixed path still in the
  // settings.
  EXPECT_EQ(folder_panels_[2].second, chosen);
  EXPECT_EQ(toasts_.back(), other / "Beach.png");
  EXPECT_EQ(resolve_quick_save_folder(kQuickSaveLastFolder), other);
  // A folder given because the user wants to be asked counts for that save, so the fixed path is
  // unchanged.
  EXPECT_EQ(quick_save_fixed_folder_path(), (dir_.path() / "docs" / "Beach.png").string());
}

TEST_F(RasterExports, a_refused_quick_save_keeps_every_file_and_says_why_when_no_folder_is_given) {
  Document* document = open_picture();
  ASSERT_NE(document, nullptr);
  WexoDocManager& controller = *document->doc_gui;
  const auto beside = dir_.path() / "docs";
  const std::string before = read_all(beside / "Beach.png");
  {
    // The limit stops files at 64 bytes, less than the picture needs, so the write fails partway.
    // The block also holds the wait in quick_save(), so the write ends before the limit is lifted.
    korvi::testing::FileSizeLimit limit(64);
    quick_save(controller);
  }
  ASSERT_EQ(folder_panels_.size(), 1u);
  EXPECT_EQ(folder_panels_[0].first,
            "Korvi cannot write to " + beside.string() + ". Choose a folder for Quick Save.");
  EXPECT_TRUE(toasts_.empty());
  // The folder panel was cancelled after a real write had failed, so this time the user is told.
  // Cancelling over an unusable folder, in the test before, stays silent.
  EXPECT_EQ(shown_messages().size(), 1u);
  EXPECT_EQ(read_all(beside / "Beach.png"), before);
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(beside)) ++files;
  // Just the document's own file remains, so the unfinished picture was removed.
  EXPECT_EQ(files, 1);
}

// The MCP tool form writes at once, shows no panel, alert or toast, and
// answers with what it wrote or why it could not.
TEST_F(RasterExports, the_quick_save_tool_answers_its_record_without_a_panel) {
  Document* document = open_picture();
  ASSERT_NE(document, nullptr);
  WexoDocManager& controller = *document->doc_gui;
  // The tool is called through the same dispatch by name that its users go through, and no events
  // are run afterwards because the answer comes when the file is written.
  const auto tool = [&](const nlohmann::json& args = nlohmann::json::object()) {
    return controller.roads().mcp_tool_roads().dispatch("bq_quick_save", args);
  };
  const auto beside = dir_.path() / "docs";
  // Beside the document; the arguments are never looked at.
  const nlohmann::json first = tool({{"folder", "/etc"}, {"format", "jpeg"}});
  // The whole record is compared, so an extra or missing field fails too. It says png although the
  // arguments asked for jpeg.
  EXPECT_EQ(first, (nlohmann::json{{"ok", true},
                                   {"path", (beside / "Beach-1.png").string()},
                                   {"format", "png"},
                                   {"folder", beside.string()},
                                   {"asked_folder", false}}));
  EXPECT_EQ(read_all(beside / "Beach-1.png").substr(1, 3), "PNG");

  // Ask-for-folder on: the last folder, with the note; JPEG names its quality.
  const auto last = dir_.path() / "last";
  std::filesystem::create_directories(last);
  store_quick_save_folder(last, kQuickSaveLastFolder);
  defaults().set("WexoQuickSaveAskForFolder", true);
  defaults().set("WexoQuickSaveFormat", "jpeg");
  const nlohmann::json asked = tool();
  // The last folder is empty, so the first name is free and needs no number.
  EXPECT_EQ(asked["path"], (last / "Beach.jpg").string()) << asked.dump();
  EXPECT_EQ(asked["quality"], 85);
  EXPECT_EQ(asked["note"], "Ask for folder is on, but MCP cannot show a panel: the last Quick Save folder was used.");

  // A folder that cannot take the file is refused by name; nothing is shown.
  defaults().set("WexoQuickSaveAskForFolder", false);
  const auto gone = dir_.path() / "gone";
  store_quick_save_folder(gone, kQuickSaveFixedFolder);
  // The refusal names the folder and tells where to change it, since the tool cannot ask for
  // another one.
  EXPECT_EQ(tool(), (nlohmann::json{{"ok", false},
                                    {"error", "bq_quick_save: Korvi cannot write to " + gone.string() +
                                                  " \u2014 choose a folder in Settings \u25B8 Quick Save."}}));
  EXPECT_TRUE(folder_panels_.empty());
  EXPECT_TRUE(toasts_.empty());
  EXPECT_TRUE(shown_messages().empty());
}

TEST_F(RasterExports, quick_save_jpeg_is_written_at_its_quality_on_white) {
  Document* document = open_picture();
  ASSERT_NE(document, nullptr);
  WexoDocManager& controller = *document->doc_gui;
  defaults().set("WexoQuickSaveFormat", "jpeg");
  quick_save(controller);
  ASSERT_EQ(toasts_.size(), 1u);
  const std::filesystem::path jpeg = toasts_[0];
  EXPECT_EQ(jpeg.filename(), "Beach.jpg");
  defaults().set("WexoQuickSaveFormat", "png");
  quick_save(controller);
  ASSERT_EQ(toasts_.size(), 2u);
  const std::filesystem::path png = toasts_[1];
  // The names are counted for each ending: Beach.jpg was free, but Beach.png is the document
  // itself, so the PNG becomes Beach-1.png.
  EXPECT_EQ(png.filename(), "Beach-1.png");
  std::string error;
  if (program_on_path("identify")) {
    std::string quality;
    ASSERT_TRUE(run_program_output({"identify", "-format", "%Q", jpeg.string()}, &quality, {}, &error)) << error;
    EXPECT_EQ(quality, "85");
  }
  if (program_on_path("pngcheck")) {
    std::string report;
    EXPECT_TRUE(run_program_output({"pngcheck", "-v", png.string()}, &report, {}, &error)) << error << report;
    // This part of a PNG holds the pixel density, so the picture's resolution was carried over.
    EXPECT_NE(report.find("pHYs"), std::string::npos) << report;
    EXPECT_NE(report.find("RGB+alpha"), std::string::npos) << report;
  }
  if (program_on_path("convert")) {
    std::string rgb;
    ASSERT_TRUE(run_program_output({"convert", jpeg.string(), "-depth", "8", "rgb:-"}, &rgb, {}, &error)) << error;
    ASSERT_GE(rgb.size(), 3u);
    // The transparent corner lies on white.
    for (int i = 0; i < 3; ++i) EXPECT_GE(static_cast<unsigned char>(rgb[i]), 245) << i;
    std::string ours;
    std::string theirs;
    answers_ = {{dir_.path() / "export.png", "public.png"}};
    // The same document goes through the PNG export, so the two roads can be compared.
    controller.roads().raster_export_roads().runExportImage(controller.raster().divuz_model(), true);
    ASSERT_TRUE(run_program_output({"convert", png.string(), "-depth", "8", "rgba:-"}, &ours, {}, &error)) << error;
    ASSERT_TRUE(run_program_output({"convert", (dir_.path() / "export.png").string(), "-depth", "8", "rgba:-"},
                                   &theirs, {}, &error))
        << error;
    // Decoded pixels are compared rather than the files, which may differ in how they are packed.
    EXPECT_EQ(ours, theirs);
  }
}

TEST_F(RasterExports, a_new_toast_takes_the_place_of_the_last) {
  present_quick_save_toast(dir_.path() / "a" / "Beach.png", nullptr);
  // This pointer turns null when the toast is deleted, so the test can see the old one go without
  // touching freed memory.
  QPointer<WexoQuickSaveToast> first = WexoQuickSaveToast::current();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->folderLine()->text().toStdString(), "Saved to a");
  EXPECT_EQ(first->fileLine()->text().toStdString(), "Beach.png");
  EXPECT_EQ(first->folderLine()->toolTip().toStdString(), (dir_.path() / "a" / "Beach.png").string());
  EXPECT_GE(first->button()->width(), 110);
  EXPECT_EQ(first->button()->text().toStdString(), "Show in Folder");
  present_quick_save_toast(dir_.path() / "b" / "Beach-1.png", nullptr);
  // Events run so that a deletion put off until later takes place before the pointer is checked.
  run_events_for(20ms);
  EXPECT_FALSE(first);
  ASSERT_NE(WexoQuickSaveToast::current(), nullptr);
  EXPECT_EQ(WexoQuickSaveToast::current()->url().filename(), "Beach-1.png");
  // For an area of 1000 by 800 the corner is at 290 across and 800 - 88 - 56 = 656 down.
  EXPECT_EQ(WexoQuickSaveToast::placement(QRect(0, 0, 1000, 800)), QPoint(290, 800 - 88 - 56));
  WexoQuickSaveToast::current()->dismiss(false);
  // The dismissed toast stops being the current one at once, and the events after this let its
  // object be cleaned up.
  EXPECT_EQ(WexoQuickSaveToast::current(), nullptr);
  run_events_for(20ms);
}

TEST_F(RasterExports, show_in_folder_asks_the_file_manager_on_the_session_bus) {
  // Both the bus program and the Python module are needed, and a failed import gives a result
  // other than 0.
  if (!program_on_path("dbus-daemon") || std::system("/usr/bin/python3 -c 'import gi' 2>/dev/null") != 0)
    GTEST_SKIP() << "no dbus-daemon or no python3 gi";
  const std::filesystem::path socket = dir_.path() / "bus";
  const std::string address = "unix:path=" + socket.string();
  // The test gets a bus of its own, so its request does not reach the file manager of the person
  // running it.
  const pid_t daemon = spawn({"dbus-daemon", "--session", "--nofork", "--address=" + address});
  ASSERT_GT(daemon, 0);
  run_events_until([&] { return std::filesystem::exists(socket); }, 20s);
  const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // The old address is copied because changing the variable may invalidate the pointer. That
  // pointer later tells just whether there was a value.
  const std::string restore = saved ? saved : "";
  ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  const std::filesystem::path script = dir_.path() / "file_manager.py";
  ASSERT_TRUE(platform::write_file_atomically(script, kFakeFileManager));
  const std::filesystem::path log = dir_.path() / "shown.txt";
  const std::filesystem::path ready = dir_.path() / "ready";
  // The file manager script starts after the address is set, so it can find the test's own bus.
  const pid_t manager = spawn({"/usr/bin/python3", script.string(), log.string(), ready.string()});
  // The click has to wait until the script has made its ready file, or the request could come
  // before anything is there to answer.
  run_events_until([&] { return std::filesystem::exists(ready); }, 10000ms);
  EXPECT_TRUE(std::filesystem::exists(ready));
  const std::filesystem::path file = dir_.path() / "Beach-4.png";
  ASSERT_TRUE(platform::write_file_atomically(file, "picture"));
  present_quick_save_toast(file, nullptr);
  QPointer<WexoQuickSaveToast> toast = WexoQuickSaveToast::current();
  ASSERT_TRUE(toast);
  toast->button()->click();
  // The request travels through other processes, so the log is polled while events run.
  run_events_until([&] { return !read_all(log).empty(); }, 20s);
  EXPECT_EQ(read_all(log), "ShowItems file://" + file.string() + "\n");
  // The toast goes at once.
  EXPECT_EQ(WexoQuickSaveToast::current(), nullptr);
  run_events_for(20ms);
  // Taking the toast away and deleting it are separate steps, and the deletion is checked after
  // events have run.
  EXPECT_FALSE(toast);
  // The script is stopped before the bus it is connected to.
  stop(manager);
  stop(daemon);
  // The variable gets its old value back, or is removed if it was not set, so later tests find the
  // environment as it was.
  if (saved)
    ::setenv("DBUS_SESSION_BUS_ADDRESS", restore.c_str(), 1);
  else
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace

}  // namespace brenlow
