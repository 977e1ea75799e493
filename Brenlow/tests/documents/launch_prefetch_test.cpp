// Files named at launch are read and decoded ahead; the open road takes the
// result and shows the same document it would have decoded itself.
#include "Brenlow/doc-manager/launch_prefetch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/doc-manager/WexoNewDocumentController.h"
#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "platform/atomic_file.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-formats/encode/png_encoder.h"
#include "raster-formats/krita/kra_reader.h"
#include "raster-formats/zip/zip_writer.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

// A photo as cameras and PIL write it: 4:2:0 JPEG at PIL's default quality.
bool write_photo(const std::filesystem::path& path, std::string* why) {
  // Red, green and blue follow different formulas, so a shifted row or swapped channel changes the
  // pixels: at x 40, y 60 they are 280 % 256 = 24, 300 % 256 = 44 and 100. Both sides are odd, so
  // the halved chroma of 4:2:0 does not divide evenly at the right and bottom edges.
  const std::string script =
      "import sys\nfrom PIL import Image\n"
      "im = Image.new('RGB', (301, 203))\n"
      "im.putdata([((x * 7) % 256, (y * 5) % 256, (x + y) % 256) for y in range(203) for x in range(301)])\n"
      "im.save(sys.argv[1])\n";
  // The path goes in as an argument of its own, which the script reads as sys.argv[1], so spaces
  // or quotes in the folder name cannot break the Python text.
  return korvi::testing::run_program({"/usr/bin/python3", "-c", script, path.string()}, {}, why);
}

// Gives null unless the document has a raster model with exactly one root and that root is a pixel
// layer. The is_pixel test has to come before the static_cast, which checks nothing itself. The
// pointer is borrowed from the document, so it must not be used after close().
const photodoc::PixelLayer* only_layer(Document* document) {
  if (!document || !document->doc_gui || !document->doc_gui->raster().divuz_model()) return nullptr;
  const photodoc::DivuzDocument* doc = document->doc_gui->raster().divuz_model()->document();
  if (!doc || doc->layers.roots.size() != 1 || !doc->layers.roots[0]->is_pixel()) return nullptr;
  return static_cast<const photodoc::PixelLayer*>(doc->layers.roots[0].get());
}

TEST(LaunchPrefetch, a_launch_photo_opens_from_the_decode_made_ahead_with_the_same_pixels) {
  ensure_qt_test_application();
  korvi::testing::TempDir dir;
  const auto photo = dir / "photo.jpg", copy = dir / "copy.jpg";
  std::string why;
  if (!write_photo(photo, &why)) GTEST_SKIP() << "PIL could not write the JPEG fixture: " << why;
  std::filesystem::copy_file(photo, copy);

  // Just the photo is named here. The copy has the same bytes under another path, so its open has
  // nothing made ahead and serves as the reference.
  LaunchPrefetch::shared().start({photo});
  WexoNewDocumentController ahead, plain;
  Document* opened = nullptr;
  // The callback writes to a local that is read below without running any events, so the open has
  // to report its document before it returns.
  ahead.openDocumentWithContentsOfURL(photo, false, [&](Document* d, bool, const std::string&) { opened = d; });
  // A file is handed out once: the open above already took the entry, so a second take of the same
  // path comes back empty.
  EXPECT_FALSE(LaunchPrefetch::shared().take(photo)) << "the open took what was read ahead";
  Document* reference = nullptr;
  plain.openDocumentWithContentsOfURL(copy, false, [&](Document* d, bool, const std::string&) { reference = d; });

  const photodoc::PixelLayer* layer = only_layer(opened);
  const photodoc::PixelLayer* expected = only_layer(reference);
  ASSERT_NE(layer, nullptr);
  ASSERT_NE(expected, nullptr);
  EXPECT_TRUE(layer->background) << "opened as the Background, as a plain open does";
  // The plane counts must agree before the loop, which uses one index for both layers.
  ASSERT_EQ(layer->planes.size(), expected->planes.size());
  for (std::size_t c = 0; c < layer->planes.size(); ++c) {
    for (std::int32_t y = 0; y < expected->planes[c].rows; ++y) {
      // Each row is reached through row(y) and compared over its cols bytes, so the check does not
      // depend on how the rows lie in memory.
      ASSERT_EQ(0, std::memcmp(layer->planes[c].row(y), expected->planes[c].row(y),
                               static_cast<std::size_t>(expected->planes[c].cols)))
          << "plane " << c << " row " << y;
    }
  }
  // The layers compared above belong to these documents, so closing comes last. The short event
  // run then lets work queued by the close happen while the temporary folder still exists.
  for (Document* d : {opened, reference}) d->close();
  run_events_for(20ms);
}

// A file whose decode leaves a note (a Krita document of several layers,
// opened as its merged image) opens with the note, as it does when opened
// later: the note is not lost with the decode made ahead.
TEST(LaunchPrefetch, a_launch_file_opened_with_a_note_keeps_the_note) {
  ensure_qt_test_application();
  korvi::testing::TempDir dir;
  // The merged image is 4 pixels wide and 3 high with 3 channels: 36 bytes, 12 to a row. The
  // encoder takes the height before the width.
  std::vector<std::uint8_t> rows(4 * 3 * 3, 90), png, kra;
  ASSERT_TRUE(photodoc::encode_png(rows.data(), 3, 4, 3, 12, {}, &png));
  // Two layer elements are what make the reader leave a note, and their number is the 2 in the
  // sentence expected below.
  const std::string maindoc = "<DOC><IMAGE><layers><layer name=\"A\"/><layer name=\"B\"/></layers></IMAGE></DOC>";
  photodoc::ZipWriter zip;
  const std::string mime(photodoc::kKraMimetype);
  // A Krita file is a zip whose mimetype entry comes first and uncompressed, so this entry is
  // stored and the others deflated.
  ASSERT_TRUE(zip.add_stored("mimetype", reinterpret_cast<const std::uint8_t*>(mime.data()), mime.size()));
  ASSERT_TRUE(zip.add_deflated("maindoc.xml", reinterpret_cast<const std::uint8_t*>(maindoc.data()), maindoc.size()));
  ASSERT_TRUE(zip.add_deflated("mergedimage.png", png.data(), png.size()));
  ASSERT_TRUE(zip.finish(&kra));
  const auto path = dir / "layers.kra";
  ASSERT_TRUE(platform::write_file_atomically(path, std::string(kra.begin(), kra.end())));

  LaunchPrefetch::shared().start({path});
  WexoNewDocumentController controller;
  Document* opened = nullptr;
  controller.openDocumentWithContentsOfURL(path, false, [&](Document* d, bool, const std::string&) { opened = d; });
  ASSERT_NE(opened, nullptr);
  // The note is read from the opened window, so it has to travel from the decode through the open
  // to get here.
  EXPECT_EQ(opened->doc_gui->open_note(),
            "Krita layers are not read: the 2 layers open flattened, as the document's merged image");
  opened->close();
  run_events_for(20ms);
}

// Only what the system decoder opens is decoded ahead; a missing file is
// left to the open road, which says why; what nobody took is dropped.
TEST(LaunchPrefetch, only_images_are_decoded_ahead_and_unread_files_are_left_to_the_open) {
  korvi::testing::TempDir dir;
  const auto notes = dir / "notes.txt", missing = dir / "missing.png", unused = dir / "unused.txt";
  ASSERT_TRUE(platform::write_file_atomically(notes, std::string("plain words")));
  ASSERT_TRUE(platform::write_file_atomically(unused, std::string("never opened")));
  // The three names stand for three outcomes: a readable file that is no image, a file that cannot
  // be read, and a file nobody asks for before the discard.
  LaunchPrefetch::shared().start({notes, missing, unused});

  // Text still comes back with its bytes read, but with a null document, so whoever takes an entry
  // must be ready to decode it.
  std::optional<PrefetchedFile> text = LaunchPrefetch::shared().take(notes);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->bytes, "plain words");
  EXPECT_EQ(text->document, nullptr);
  // A named file that could not be read and a file that was never named look the same to the
  // caller: both give nothing.
  EXPECT_FALSE(LaunchPrefetch::shared().take(missing));
  EXPECT_FALSE(LaunchPrefetch::shared().take(dir / "never-named.png"));
  LaunchPrefetch::shared().discard();
  // This file must not be taken before the discard, because a take removes the entry and the empty
  // result would then prove nothing.
  EXPECT_FALSE(LaunchPrefetch::shared().take(unused));
}

}  // namespace
}  // namespace brenlow
