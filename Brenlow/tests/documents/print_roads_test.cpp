// A raster window's print run: the page it makes (checked from outside with
// poppler and Ghostscript), the run from the stored settings through a file
// catcher in place of the printing service, and a private printing service
// with a PDF queue when one is installed.
#include <gtest/gtest.h>

#include <cups/cups.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/dialogs/WexoErrorWindow.h"
#include "Brenlow/doc-manager/WexoPrintRoads.h"
#include "Brenlow/dialogs/print/WexoPrintSettingsDialogWidget.h"
#include "Brenlow/doc-manager/cups_print_queue.h"
#include "Brenlow/models/dialogs/WexoPrintSettingsDialog.h"
#include "Brenlow/models/settings/print_settings.h"
#include "Brenlow/tests/private_print_service.h"
#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/print_composites.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"

namespace brenlow {

namespace {

using korvi::testing::program_on_path;
using korvi::testing::run_program;
using korvi::testing::run_program_output;

// A picture of w × h with a different value in every sample.
skiabridge::WexoPrintImage pattern(skiabridge::WexoPrintImage::Kind kind, int w, int h) {
  // Both kinds share one layout of four bytes a sample, row by row from the top, so the CMYK test
  // can compare this buffer directly with extracted plates.
  skiabridge::WexoPrintImage image;
  image.kind = kind;
  image.width = w;
  image.height = h;
  // The cast comes before the multiplication, so the size is worked out in std::size_t and not in
  // int.
  image.pixels.resize(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* px = image.pixels.data() + (static_cast<std::size_t>(y) * w + x) * 4;
      // The casts keep the low eight bits. In the 60 × 40 picture the sums reach (59 + 39) * 3 =
      // 294, which is stored as 38, so expected values are best taken from samples below the wrap.
      px[0] = static_cast<std::uint8_t>(x * 4);
      px[1] = static_cast<std::uint8_t>(y * 6);
      px[2] = static_cast<std::uint8_t>((x + y) * 3);
      // In a CMYK picture the fourth byte is the black plate, for instance 49 * 29 = 1421, stored
      // as 141. In an RGBA picture it is alpha, held at 255 so that no blending with the paper
      // changes the colours the page test reads.
      px[3] = kind == skiabridge::WexoPrintImage::Kind::cmyk ? static_cast<std::uint8_t>(x * y % 256) : 255;
    }
  return image;
}

// The printable area leaves 36 points on each side of a 612 × 792 sheet: 36 + 540 + 36 = 612 and
// 36 + 720 + 36 = 792. The paper size itself stays at the defaults of WexoPrintInfo, and no
// printer is named.
WexoPrintInfo letter() {
  WexoPrintInfo info;
  info.imageable = {36, 36, 540, 720};
  return info;
}

// Raw samples of an image file, through PIL.
bool image_bytes(const std::filesystem::path& file, std::string* mode, std::string* bytes, std::string* error) {
  std::string out;
  // The header line goes through Python's buffered text stream and the samples through the byte
  // stream beneath it. Without the flush between them the samples could come out ahead of the
  // header.
  const std::string script =
      "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
      "sys.stdout.write(im.mode + ' ' + str(im.size[0]) + ' ' + str(im.size[1]) + '\\n')\n"
      "sys.stdout.flush()\nsys.stdout.buffer.write(im.tobytes())\n";
  if (!run_program_output({"/usr/bin/python3", "-c", script, file.string()}, &out, {}, error)) return false;
  // Only the first newline separates header from samples; later ones are sample bytes that happen
  // to equal 10. The header holds mode, width and height together, so callers check all three with
  // one comparison such as "RGB 1224 1584".
  const std::size_t line = out.find('\n');
  *mode = out.substr(0, line);
  *bytes = out.substr(line + 1);
  return true;
}

// Each test gets a fresh document controller and a temporary folder. The job sender and the stored
// settings are shared by the whole process, so SetUp and TearDown have to bring them back to a
// known state.
class PrintRoads : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qt_test_application();
    // Work left on the main queue by an earlier test runs here, before this test's controller
    // exists.
    platform::drain_main_queue();
    WexoInputEvent::end();
    controller_ = std::make_shared<WexoDocManager>();
    controller_->view().set_settings_source([] { return utilities::CRSettings{}; });
    // The print settings live in the shared user defaults, where values stored by one test would
    // reach the next. With the keys removed, a test starts from the defaults and sets what it
    // needs.
    for (const char* key : {kPrintCMYKKey, kPrintCopiesKey, kPrintCenterKey, kPrintFitKey, kPrintScaleKey,
                            kPrintMarkCropKey, kPrintMarkRegistrationKey, kPrintMarkBarsKey, kPrintMarkLabelKey})
      platform::UserDefaults::shared().remove(key);
  }
  // The senders that tests install capture their local variables by reference, so none may stay
  // installed once the test body has ended. The controller is released before the queue is
  // drained, which lets work queued up to that point run within this test.
  void TearDown() override {
    WexoPrintRoads::setJobSender(nullptr);
    WexoInputEvent::end();
    controller_.reset();
    platform::drain_main_queue();
  }
  // Makes the 30 × 20 document that later shows up as a 30 × 20 image in the printed PDF. A failed
  // ASSERT here leaves this helper but not the calling test, which goes on to its next line.
  void make_raster_document(int mode = 3) {
    std::string error;
    ASSERT_TRUE(
        controller_->raster().ensure_divuz_model().files().newDocumentWithWidth(30, 20, 72, mode, 0, 0x3366CC, &error))
        << error;
  }
  // Stops at the first program that is not on the path, so a test that needs several tools is
  // skipped as soon as one is absent.
  static bool have(std::initializer_list<const char*> programs) {
    for (const char* p : programs)
      if (!program_on_path(p)) return false;
    return true;
  }

  korvi::testing::TempDir dir;
  std::shared_ptr<WexoDocManager> controller_;
};

// Calls makePrintPage directly, without settings store or queue, then reads the PDF in three ways:
// pdfinfo for the sheet, pdfimages for the embedded picture, and pdftoppm for where the picture
// and its marks land.
TEST_F(PrintRoads, the_page_holds_one_image_at_the_printable_origin_plus_offset_with_its_marks) {
  if (!have({"pdfinfo", "pdfimages", "pdftoppm"})) GTEST_SKIP() << "poppler-utils is not installed";
  const skiabridge::WexoPrintImage image = pattern(skiabridge::WexoPrintImage::Kind::rgba, 60, 40);
  WexoStoredPrintSettings settings;
  // Centring is off so that the offsets decide the position. They are in inches: 1 becomes 72
  // points from the left and 0.5 becomes 36 points from the top, both counted from the printable
  // area's corner.
  settings.centered = false;
  settings.leftInches = 1;
  settings.topInches = 0.5;
  settings.marks.crop = true;
  std::string pdf, error;
  ASSERT_TRUE(WexoPrintRoads::makePrintPage(letter(), image, 60, 40, 72, settings, "photo", &pdf, &error)) << error;
  const std::filesystem::path file = dir / "page.pdf";
  ASSERT_TRUE(platform::write_file_atomically(file, pdf));

  std::string info;
  ASSERT_TRUE(run_program_output({"pdfinfo", file.string()}, &info, {}, &error)) << error;
  EXPECT_TRUE(std::regex_search(info, std::regex("Pages:\\s+1\\n"))) << info;
  EXPECT_TRUE(std::regex_search(info, std::regex("Page size:\\s+612 x 792 pts"))) << info;
  std::string list;
  ASSERT_TRUE(run_program_output({"pdfimages", "-list", file.string()}, &list, {}, &error)) << error;
  // The row reads page 1, image 0, 60 × 40, three components of 8 bits. Finding the source's own
  // size shows that the picture was embedded sample for sample and not scaled beforehand.
  EXPECT_TRUE(std::regex_search(list, std::regex("\\n\\s+1\\s+0 image\\s+60\\s+40\\s+rgb\\s+3\\s+8 "))) << list;
  EXPECT_FALSE(std::regex_search(list, std::regex("\\n\\s+1\\s+1 image"))) << "one image only:\n" << list;

  // At 144 dpi a point is two pixels: the image starts at the printable
  // area's corner (36, 36 from the top) plus the offset (72, 36).
  ASSERT_TRUE(run_program({"pdftoppm", "-r", "144", "-singlefile", file.string(), (dir / "page").string()}, {}, &error))
      << error;
  std::string mode, bytes;
  ASSERT_TRUE(image_bytes(dir / "page.ppm", &mode, &bytes, &error)) << error;
  // The sheet at two pixels a point: 612 * 2 = 1224 and 792 * 2 = 1584. The pixel lookup below
  // relies on this width as its row length, so a mismatch has to end the test here.
  ASSERT_EQ(mode, "RGB 1224 1584");
  // Three bytes make a pixel. The cast to unsigned char matters because plain char may be signed,
  // and a sample of 255 would then read as -1.
  const auto pixel = [&](int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * 1224 + x) * 3;
    return std::array<int, 3>{static_cast<unsigned char>(bytes[at]), static_cast<unsigned char>(bytes[at + 1]),
                              static_cast<unsigned char>(bytes[at + 2])};
  };
  // In pixels the corner is at (108 * 2, 72 * 2) = (216, 144).
  const int left = (36 + 72) * 2, top = (36 + 36) * 2;
  // The image's first column and row, within a point of where they belong.
  int first_x = -1, first_y = -1;
  // Looks for the first pixel that is not paper, from four pixels before the expected edge to
  // three past it. The scan runs 20 pixels in from the corner, away from the crop marks, which
  // follow the lines of the edges. There the picture's green is 10 * 6 = 60, well apart from 255.
  // If nothing is found, -1 remains and the check below fails.
  for (int x = left - 4; x < left + 4 && first_x < 0; ++x)
    if (pixel(x, top + 20)[1] != 255) first_x = x;
  // The same search downwards in column left + 20, which is sample column 10 with red 10 * 4 = 40.
  for (int y = top - 4; y < top + 4 && first_y < 0; ++y)
    if (pixel(left + 20, y)[0] != 255) first_y = y;
  EXPECT_NEAR(first_x, left, 2);
  EXPECT_NEAR(first_y, top, 2);
  // At 72 dpi a sample is one point, so two pixels wide and high. Sample (30, 20) covers pixels
  // 276 to 277 across and 184 to 185 down, and this reads the last of them, (277, 185).
  const std::array<int, 3> sample = pixel(left + 2 * 30 + 1, top + 2 * 20 + 1);
  // From the formulas in pattern: 30 * 4 = 120, 20 * 6 = 120 and (30 + 20) * 3 = 150.
  const std::array<int, 3> expected = {120, 120, 150};
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(sample[c], expected[c], 1) << "pattern sample (30, 20), channel " << c;
  // Crop marks run 6 to 22 points out of the corner along the edges.
  const auto dark = [&](int x, int y) { return pixel(x, y)[0] < 160; };
  bool mark_inside = false, gap_clear = true, past_end_clear = true;
  // The line may fall on either side of the exact edge row, so three rows are read. One dark row
  // is enough to prove the mark, while the gap and the stretch past the end must be clear in all
  // three.
  for (int dy = -1; dy <= 1; ++dy) {
    // 14 points out is the middle of the 6 to 22 point mark, 3 points lies in the gap at the
    // corner and 25 points lies beyond the end. In pixels these are columns 188, 210 and 166.
    mark_inside |= dark(left - 14 * 2, top + dy);
    gap_clear &= !dark(left - 3 * 2, top + dy);
    past_end_clear &= !dark(left - 25 * 2, top + dy);
  }
  EXPECT_TRUE(mark_inside);
  EXPECT_TRUE(gap_clear) << "6 points stay free at the corner";
  EXPECT_TRUE(past_end_clear);
}

// Checks the plates twice: as the image data stored in the PDF, which must match byte for byte,
// and as Ghostscript's separations, which show that no colour conversion happens when the page is
// rendered.
TEST_F(PrintRoads, cmyk_plates_reach_the_page_unchanged) {
  if (!have({"pdfimages", "gs"}) || !std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "poppler-utils, Ghostscript or Python is not installed";
  const skiabridge::WexoPrintImage image = pattern(skiabridge::WexoPrintImage::Kind::cmyk, 50, 30);
  WexoStoredPrintSettings settings;
  // With centring off and no offset set, the image's corner is the printable corner. The
  // separation loop counts on this when it adds 36 to both coordinates.
  settings.centered = false;
  std::string pdf, error;
  ASSERT_TRUE(WexoPrintRoads::makePrintPage(letter(), image, 50, 30, 72, settings, "", &pdf, &error)) << error;
  const std::filesystem::path file = dir / "cmyk.pdf";
  ASSERT_TRUE(platform::write_file_atomically(file, pdf));
  std::string list;
  ASSERT_TRUE(run_program_output({"pdfimages", "-list", file.string()}, &list, {}, &error)) << error;
  EXPECT_TRUE(std::regex_search(list, std::regex("\\s+50\\s+30\\s+cmyk\\s+4\\s+8 "))) << list;

  // pdfimages adds a running number from 000 to the given prefix, so the single image ends up in
  // extracted-000.tif.
  ASSERT_TRUE(run_program({"pdfimages", "-tiff", file.string(), (dir / "extracted").string()}, {}, &error)) << error;
  std::string mode, bytes;
  ASSERT_TRUE(image_bytes(dir / "extracted-000.tif", &mode, &bytes, &error)) << error;
  ASSERT_EQ(mode, "CMYK 50 30");
  // All 50 * 30 * 4 = 6000 bytes must agree. A conversion to RGB and back, or lossy compression,
  // would show up here.
  EXPECT_EQ(bytes, std::string(image.pixels.begin(), image.pixels.end())) << "the channels pdfimages extracts";

  // Ghostscript's separations at one pixel a point: the image sits at the
  // printable corner (36, 36 from the top).
  ASSERT_TRUE(run_program({"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=tiffsep", "-r72",
                           "-dInterpolateControl=0", "-sOutputFile=" + (dir / "sep.tif").string(), file.string()},
                          {}, &error))
      << error;
  // The order is that of the four bytes of a sample, so the index picks the channel in the source
  // while the name picks the file that tiffsep wrote, such as sep(Cyan).tif.
  const char* const plates[4] = {"Cyan", "Magenta", "Yellow", "Black"};
  for (int plate = 0; plate < 4; ++plate) {
    std::string plate_mode, plate_bytes;
    ASSERT_TRUE(image_bytes(dir / ("sep(" + std::string(plates[plate]) + ").tif"), &plate_mode, &plate_bytes, &error))
        << error;
    ASSERT_EQ(plate_mode, "L 612 792") << plates[plate];
    // Keeps the largest difference on the plate, so a bad plate gives one failure with its name
    // and not up to 1500 of them.
    int worst = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 50; ++x) {
        const int ours = image.pixels[(static_cast<std::size_t>(y) * 50 + x) * 4 + plate];
        // tiffsep writes each plate as its ink's tint: 255 is paper.
        const int theirs = 255 - static_cast<unsigned char>(plate_bytes[(static_cast<std::size_t>(36 + y)) * 612 + 36 + x]);
        worst = std::max(worst, std::abs(ours - theirs));
      }
    // One step of 255 is allowed for rounding in the renderer.
    EXPECT_LE(worst, 1) << plates[plate];
  }
}

// Runs the whole path from the stored settings to the job sender. The sender is replaced twice:
// first by one that records the job, then by one that refuses it.
TEST_F(PrintRoads, the_run_prints_what_is_stored_and_reports_what_it_cannot) {
  struct Job {
    std::string printer, title, pdf;
    int copies = 0;
  };
  std::vector<Job> jobs;
  // Reads the PDF during the call, so the checks further down work on their own copy of the bytes
  // and do not depend on how long the file stays on disk.
  WexoPrintRoads::setJobSender([&](const std::string& printer, const std::filesystem::path& pdf,
                                   const std::string& title, int copies, const WexoPrintSheet&, std::string*) {
    std::ifstream in(pdf, std::ios::binary);
    jobs.push_back({printer, title, std::string(std::istreambuf_iterator<char>(in), {}), copies});
    return true;
  });
  const WexoErrorLog& log = WexoErrorWindow::shared().log();
  // Two runs that must fail before a job is made: one with the controller's model as it is before
  // any document exists, and one with a newly created model that holds no document.
  EXPECT_FALSE(controller_->roads().print_roads().runPrintOperation(controller_->raster().divuz_model(), letter()));
  EXPECT_FALSE(controller_->roads().print_roads().runPrintOperation(
      std::shared_ptr<skiabridge::WexoDivuzModel>(skiabridge::WexoDivuzModel::create()), letter()));
  EXPECT_NE(log.last_entry().find("Print: The image could not be prepared for printing."), std::string::npos)
      << log.last_entry();
  // Neither refusal may have reached the sender; a failed preparation has to stop the run before
  // anything is handed to a queue.
  EXPECT_TRUE(jobs.empty());

  make_raster_document();
  // Copies and CMYK are passed through the user defaults alone, while the printer's name comes in
  // the print info. The recorded job must combine both sources.
  platform::UserDefaults::shared().set(kPrintCopiesKey, 3);
  platform::UserDefaults::shared().set(kPrintCMYKKey, true);
  WexoPrintInfo info = letter();
  info.printerName = "KorviPDF";
  ASSERT_TRUE(controller_->roads().print_roads().runPrintOperation(controller_->raster().divuz_model(), info));
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].copies, 3);
  EXPECT_EQ(jobs[0].printer, "KorviPDF");
  // rfind with position 0 can match only at the start, so a result of 0 means that the text begins
  // with the PDF signature.
  EXPECT_EQ(jobs[0].pdf.rfind("%PDF-", 0), 0u);
  if (have({"pdfimages"})) {
    ASSERT_TRUE(platform::write_file_atomically(dir / "run.pdf", jobs[0].pdf));
    std::string list, error;
    ASSERT_TRUE(run_program_output({"pdfimages", "-list", (dir / "run.pdf").string()}, &list, {}, &error)) << error;
    // The document's own 30 × 20 pixels in four components show that the stored CMYK switch took
    // effect.
    EXPECT_TRUE(std::regex_search(list, std::regex("\\s+30\\s+20\\s+cmyk\\s+4\\s+8 "))) << list;
  }
  // A queue that refuses the job leaves one line and the settings as they were.
  WexoPrintRoads::setJobSender([](const std::string&, const std::filesystem::path&, const std::string&, int,
                                  const WexoPrintSheet&, std::string* error) {
    *error = "The printer \u201cKorviPDF\u201d is stopped; nothing was printed.";
    return false;
  });
  // The sender's message must turn up in the log behind the prefix "Print: ", and the run must
  // return false although the page itself was made.
  EXPECT_FALSE(controller_->roads().print_roads().runPrintOperation(controller_->raster().divuz_model(), info));
  EXPECT_NE(log.last_entry().find("Print: The printer \u201cKorviPDF\u201d is stopped"), std::string::npos)
      << log.last_entry();
  EXPECT_EQ(platform::UserDefaults::shared().get_int(kPrintCopiesKey, 0), 3);
}

// Drives the real widget through clicks. The model asks for pictures through the previewImage
// hook, so the recorded pairs of CMYK switch and plate number show what each click requested.
TEST_F(PrintRoads, the_dialog_on_screen_previews_a_plate_and_stores_on_done) {
  std::vector<std::pair<bool, std::int64_t>> asked;
  int closed = 0;
  WexoPrintSettingsDialog::Hooks hooks;
  hooks.onClose = [&] { ++closed; };
  // Any small picture will do as an answer, since the test looks at the requests and not at the
  // pixels shown.
  hooks.previewImage = [&](bool cmyk, std::int64_t plate, std::string*) {
    asked.emplace_back(cmyk, plate);
    return std::make_shared<const skiabridge::WexoPrintImage>(pattern(skiabridge::WexoPrintImage::Kind::rgba, 8, 8));
  };
  auto model = std::make_shared<WexoPrintSettingsDialog>(platform::UserDefaults::shared(),
                                                         WexoPrintSettingsDialog::Inputs{}, letter(), hooks);
  WexoPrintSettingsDialogWidget widget(model);
  widget.show();
  ASSERT_EQ(asked.size(), 1u) << "the preview is made when the dialog first shows";
  // Matches the accessible name as well as the visible text, because a button may carry only one
  // of them. It returns null when nothing matches.
  const auto button = [&](const QString& name) -> QAbstractButton* {
    for (QAbstractButton* b : widget.findChildren<QAbstractButton*>())
      if (b->accessibleName() == name || b->text() == name) return b;
    return nullptr;
  };
  ASSERT_TRUE(button("Convert to CMYK"));
  button("Convert to CMYK")->click();
  QAbstractButton* magenta = button("Magenta plate");
  ASSERT_TRUE(magenta);
  EXPECT_TRUE(magenta->isVisible());
  magenta->click();
  // Plates are numbered in the order of the CMYK channels from 0, so magenta is 1, and -1 stands
  // for the full image.
  EXPECT_EQ(model->previewPlate(), 1);
  EXPECT_TRUE(magenta->isChecked());
  ASSERT_EQ(asked.back(), (std::pair<bool, std::int64_t>{true, 1}));
  magenta->click();
  EXPECT_EQ(model->previewPlate(), -1) << "a second click shows the full image";
  EXPECT_FALSE(magenta->isChecked());
  button("Done")->click();
  EXPECT_EQ(closed, 1);
  // SetUp removed the key and the fallback here is false, so true must have been stored by this
  // dialog.
  EXPECT_TRUE(platform::UserDefaults::shared().get_bool(kPrintCMYKKey, false));
}

// With no printer the dialog says so, and its button writes the page to a
// PDF file: the very page a queue would have printed.
TEST_F(PrintRoads, without_a_printer_the_dialog_says_so_and_saves_the_page_as_pdf) {
  int saves = 0, prints = 0;
  WexoPrintSettingsDialog::Hooks hooks;
  // An empty list is how the hook reports that no printer is installed; the service on the machine
  // running the test does not come into it.
  hooks.printerNames = [] { return std::vector<std::string>{}; };
  hooks.onSaveAsPDF = [&] { ++saves; };
  hooks.onPrint = [&] { ++prints; };
  auto model = std::make_shared<WexoPrintSettingsDialog>(platform::UserDefaults::shared(),
                                                         WexoPrintSettingsDialog::Inputs{}, letter(), hooks);
  WexoPrintSettingsDialogWidget widget(model);
  widget.show();
  QLabel* note = widget.findChild<QLabel*>("noPrinterNote");
  ASSERT_TRUE(note);
  EXPECT_TRUE(note->isVisible());
  EXPECT_EQ(note->text().toStdString().rfind("No printer is installed.", 0), 0u) << note->text().toStdString();
  QPushButton* save = nullptr;
  for (QPushButton* b : widget.findChildren<QPushButton*>()) {
    // Every push button is checked, not just the first match, so a Print button beside the save
    // button would also fail the test.
    EXPECT_NE(b->text(), "Print") << "there is nothing to print to";
    if (b->text() == "Save as PDF\u2026") save = b;
  }
  ASSERT_TRUE(save);
  save->click();
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(prints, 0);

  // The second half leaves the dialog and compares the two ways out of WexoPrintRoads with the
  // same model and print info: one through the job sender, the other straight to a file.
  make_raster_document();
  std::vector<std::string> sent;
  WexoPrintRoads::setJobSender([&](const std::string&, const std::filesystem::path& pdf, const std::string&, int,
                                   const WexoPrintSheet&, std::string*) {
    std::ifstream in(pdf, std::ios::binary);
    sent.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
  });
  ASSERT_TRUE(controller_->roads().print_roads().runPrintOperation(controller_->raster().divuz_model(), letter()));
  const std::filesystem::path file = dir / "page.pdf";
  ASSERT_TRUE(controller_->roads().print_roads().savePrintPDF(controller_->raster().divuz_model(), letter(), file));
  std::ifstream in(file, std::ios::binary);
  const std::string written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(written.rfind("%PDF-", 0), 0u);
  // Equality of all bytes also demands that two runs make the same file, so a creation time or
  // random identifier added to the page would break this check.
  EXPECT_EQ(written, sent[0]) << "the printed page, saved";
  const WexoErrorLog& log = WexoErrorWindow::shared().log();
  // The folders above the file do not exist. The save must report this in the log and return
  // false.
  EXPECT_FALSE(controller_->roads().print_roads().savePrintPDF(controller_->raster().divuz_model(), letter(),
                                                               dir / "no" / "such" / "a.pdf"));
  EXPECT_NE(log.last_entry().find("Print: The PDF file could not be written"), std::string::npos) << log.last_entry();
}

// Points the CUPS library at a socket that nobody listens on, which gives the same result whether
// or not the machine has printers of its own.
TEST_F(PrintRoads, without_a_printing_service_there_is_no_printer_and_no_paper) {
  const std::string nowhere = (dir / "no-service.sock").string();
  // CUPS takes a server name that begins with a slash as the path of a local socket. The setting
  // outlasts this test unless it is undone, so the checks below are EXPECTs, which do not return
  // early and skip the reset on the last line.
  cupsSetServer(nowhere.c_str());
  EXPECT_FALSE(defaultPrinter());
  EXPECT_TRUE(installedPrinterNames().empty());
  // An empty queue name asks for the default queue, and here there is none.
  const WexoPrinterPaper paper = printerPaper("");
  EXPECT_FALSE(paper.name);
  EXPECT_EQ(paper.width, 0);
  std::string error;
  // The file none.pdf was not written either, yet the error has to name the absent printer, since
  // that is what the user can act on.
  EXPECT_FALSE(sendPrintJob("", dir / "none.pdf", "t", 1, {612, 792}, &error));
  EXPECT_EQ(error, "No printer is installed.");
  const WexoPrintInfo fallback = WexoPrintRoads::sharedPrintInfo();
  EXPECT_EQ(fallback.paperWidth, 612) << "US Letter when no queue names a paper";
  cupsSetServer(nullptr);
}

// The media and orientation the service holds for the newest job of `queue`;
// empty when it names none.
std::pair<std::string, int> newest_job_sheet(const std::string& queue) {
  // Asks for all users' jobs, finished ones included, because a PDF queue may complete the job
  // before this question arrives. With no jobs the id stays 0 and the empty pair is returned.
  cups_job_t* jobs = nullptr;
  const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
  int newest = 0;
  for (int i = 0; i < count; ++i) newest = std::max(newest, jobs[i].id);
  cupsFreeJobs(count, jobs);
  if (newest == 0) return {};
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  const std::string uri = "ipp://localhost/jobs/" + std::to_string(newest);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  // cupsDoRequest frees the request itself, so just the response is deleted below. A null response
  // leaves the sheet empty, and the caller's comparison then fails.
  ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
  std::pair<std::string, int> sheet;
  if (response != nullptr) {
    // IPP_TAG_ZERO accepts any value type, as the media may be held as a keyword or as a name.
    if (ipp_attribute_t* media = ippFindAttribute(response, "media", IPP_TAG_ZERO))
      sheet.first = ippGetString(media, 0, nullptr) ? ippGetString(media, 0, nullptr) : "";
    if (ipp_attribute_t* turn = ippFindAttribute(response, "orientation-requested", IPP_TAG_ENUM))
      sheet.second = ippGetInteger(turn, 0);
    ippDelete(response);
  }
  return sheet;
}

// The queue defaults to A4 and none of the cases uses A4, so a job that failed to name its sheet
// could not pass by falling back on the queue's paper.
TEST_F(PrintRoads, a_queue_whose_default_is_a4_is_asked_for_each_pages_own_sheet) {
  if (!PrivatePrintService::installed()) GTEST_SKIP() << "cupsd and cups-pdf are not installed";
  std::string error;
  PrivatePrintService service(dir / "cups");
  ASSERT_TRUE(service.addQueue(&error)) << error;
  ASSERT_TRUE(service.setDefaultMedia("iso_a4_210x297mm", &error)) << error;
  const std::optional<WexoPrinterMedia> media = printerDefaultMedia(service.queue());
  ASSERT_TRUE(media);
  ASSERT_NEAR(media->width, 595, 1) << "the queue's own paper is A4";
  make_raster_document();
  platform::UserDefaults::shared().set(kPrintCopiesKey, 1);
  struct Case {
    const char* name;
    double paper_width, paper_height;
    bool landscape;
    const char* media;  // the PWG name the job asks for
    int orientation;    // orientation-requested: 3 portrait, 4 landscape
  };
  // The sheet is named by its short and long sides, so A3 given as 1191 × 842 is still
  // iso_a3_297x420mm in portrait. Orientation 4 comes from the landscape flag and not from a width
  // larger than the height.
  const Case cases[] = {
      {"letter", 612, 792, false, "na_letter_8.5x11in", 3},
      {"letter across", 612, 792, true, "na_letter_8.5x11in", 4},
      {"legal", 612, 1008, false, "na_legal_8.5x14in", 3},
      {"a3 given across", 1191, 842, false, "iso_a3_297x420mm", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WexoPrintInfo info;
    info.printerName = service.queue();
    info.paperWidth = c.paper_width;
    info.paperHeight = c.paper_height;
    // The printable area is given for the upright sheet with 18 points free on each side. For A3
    // across that is 842 - 36 = 806 wide and 1191 - 36 = 1155 high.
    info.imageable = {18, 18, std::min(c.paper_width, c.paper_height) - 36, std::max(c.paper_width, c.paper_height) - 36};
    info.landscape = c.landscape;
    const WexoErrorLog& log = WexoErrorWindow::shared().log();
    ASSERT_TRUE(controller_->roads().print_roads().runPrintOperation(controller_->raster().divuz_model(), info))
        << log.last_entry();
    // Each pass sends one job and then asks for the highest id, so the answer belongs to this
    // case. A failed run ends the test above, before an older job could be read by mistake.
    const std::pair<std::string, int> sheet = newest_job_sheet(service.queue());
    EXPECT_EQ(sheet.first, c.media);
    EXPECT_EQ(sheet.second, c.orientation);
  }
}

// Document Setup's From Printer reads the default queue's paper: a cups-pdf
// queue set to A4 gives A4 in points.
TEST_F(PrintRoads, from_printer_reads_the_default_queues_a4_in_points) {
  if (!PrivatePrintService::installed()) GTEST_SKIP() << "cupsd and cups-pdf are not installed";
  std::string error;
  PrivatePrintService service(dir / "cups");
  ASSERT_TRUE(service.addQueue(&error)) << error;
  ASSERT_TRUE(service.setDefaultMedia("iso_a4_210x297mm", &error)) << error;
  const WexoPrinterPaper paper = printerPaper("");
  ASSERT_EQ(paper.name, service.queue()) << "the only queue is the default";
  // 210 mm / 25.4 * 72 = 595.28 and 297 mm / 25.4 * 72 = 841.89. The tolerance of 0.01 rules out a
  // size rounded to whole points, such as 595 × 842.
  EXPECT_NEAR(paper.width, 595.28, 0.01);
  EXPECT_NEAR(paper.height, 841.89, 0.01);
}

// Goes through a real cupsd with no replaced sender: the queue is looked up, one job is printed to
// a file, and then the queue is stopped to see the refusal.
TEST_F(PrintRoads, a_private_print_service_prints_the_page_and_refuses_a_stopped_queue) {
  if (!PrivatePrintService::installed()) GTEST_SKIP() << "cupsd and cups-pdf are not installed";
  std::string error;
  PrivatePrintService service(dir / "cups");
  ASSERT_TRUE(service.addQueue(&error)) << error;
  EXPECT_TRUE(printerExists(service.queue()));
  const std::vector<std::string> names = installedPrinterNames();
  EXPECT_NE(std::find(names.begin(), names.end(), service.queue()), names.end());
  const WexoPrinterPaper paper = printerPaper(service.queue());
  EXPECT_EQ(paper.name, service.queue());
  EXPECT_GT(paper.width, 0);
  EXPECT_EQ(defaultPrinter(), service.queue()) << "the only queue is the one to use";
  const std::optional<WexoPrinterMedia> media = printerDefaultMedia(service.queue());
  ASSERT_TRUE(media);
  // The bounds are loose on purpose of the paper being left at the queue's default here: both A4
  // at 595 × 842 and US Letter at 612 × 792 satisfy them.
  EXPECT_GT(media->width, 500);
  EXPECT_GT(media->height, 700);

  make_raster_document();
  platform::UserDefaults::shared().set(kPrintCopiesKey, 1);
  WexoPrintInfo info = letter();
  info.printerName = service.queue();
  const WexoErrorLog& log = WexoErrorWindow::shared().log();
  ASSERT_TRUE(controller_->roads().print_roads().runPrintOperation(controller_->raster().divuz_model(), info))
      << log.last_entry();
  // The file is complete once it ends in its end-of-file marker.
  const auto complete = [](const std::filesystem::path& file) {
    // Looks for the marker in the last 64 bytes, or in the whole text when it is shorter, so a
    // file still being written is not taken for a finished one.
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    return text.size() > 8 && text.find("%%EOF", text.size() > 64 ? text.size() - 64 : 0) != std::string::npos;
  };
  std::filesystem::path printed;
  // The run returns once the job is handed over, and the queue writes its file later. The loop
  // waits up to 300 * 100 ms, or 30 seconds, and leaves as soon as a complete PDF appears.
  for (int i = 0; i < 300; ++i) {
    // Starts each look afresh, so the path comes from the present listing and not from a file seen
    // in an earlier pass that has since gone.
    printed.clear();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(service.out()))
      if (entry.path().extension() == ".pdf") printed = entry.path();
    if (!printed.empty() && complete(printed)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_FALSE(printed.empty()) << "cups-pdf wrote nothing";
  if (program_on_path("pdfinfo")) {
    std::string info_text;
    ASSERT_TRUE(run_program_output({"pdfinfo", printed.string()}, &info_text, {}, &error)) << error;
    EXPECT_TRUE(std::regex_search(info_text, std::regex("Pages:\\s+1\\n"))) << info_text;
  }

  // The same call that succeeded above must now fail, with the stopped queue as the one difference
  // between the two runs.
  ASSERT_TRUE(service.disable(&error)) << error;
  EXPECT_FALSE(controller_->roads().print_roads().runPrintOperation(controller_->raster().divuz_model(), info));
  EXPECT_NE(log.last_entry().find("is stopped"), std::string::npos) << log.last_entry();
  EXPECT_EQ(platform::UserDefaults::shared().get_int(kPrintCopiesKey, 0), 1);
}

}  // namespace
}  // namespace brenlow
