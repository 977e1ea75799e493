// The image client's owner hooks set at launch: an upload is named after
// the window's file (from the main thread or a command's task thread), a
// session no window holds goes up as Untitled, and a placed result marks
// its window's document edited.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Brenlow/AppDelegate.h"
#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/models/nuvra/WexoNuvraDocument.h"
#include "Brenlow/tests/open_document.h"
#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "platform/atomic_file.h"
#include "raster-formats/encode/png_encoder.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;
using nuvra::WexoNuvraDocument;

// Gives a PNG of one opaque colour: every byte starts at 255 and only the second of each four,
// green, is lowered to 90, so alpha stays full. The width is widened to size_t before it is
// multiplied, which keeps the product out of int arithmetic.
std::string opaque_png(int width, int height) {
  std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4, 255);
  for (std::size_t i = 0; i < pixels.size(); i += 4) pixels[i + 1] = 90;
  std::vector<std::uint8_t> encoded;
  EXPECT_TRUE(photodoc::encode_png(pixels.data(), height, width, 4, std::uint32_t(width) * 4, photodoc::PngOptions{}, &encoded));
  return std::string(encoded.begin(), encoded.end());
}

class NuvraOwner : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qt_test_application();
    delegate_ = quiet_test_delegate();
  }
  void TearDown() override {
    // The delegate is destroyed first, and the events it leaves queued run before the next test
    // begins.
    delegate_.reset();
    run_events_for(20ms);
  }

  // Writes a small picture under the given name and opens it in a window that has finished
  // booting. The name matters, because the upload takes its own from it. Callers check for null
  // before using the document.
  Document* open(const std::string& name) {
    const std::filesystem::path path = dir_.path() / "docs" / name;
    std::filesystem::create_directories(path.parent_path());
    EXPECT_TRUE(platform::write_file_atomically(path, opaque_png(32, 24)));
    return open_booted_document(delegate_->doc_controller, path);
  }

  korvi::testing::TempDir dir_;
  std::unique_ptr<AppDelegate> delegate_;
};

TEST_F(NuvraOwner, uploads_carry_the_owning_windows_file_name) {
  Document* document = open("Beach walk.png");
  ASSERT_NE(document, nullptr);
  skiabridge::RasterSession& model = *document->doc_gui->raster().divuz_model();
  EXPECT_EQ(WexoNuvraDocument::prepareUpload(model, std::nullopt).filename, "Beach walk.png");
  // A name given by the caller wins over the window's file. The slash cannot stay in a file name
  // and becomes a hyphen, and the extension is added, so a/b turns into a-b.png.
  EXPECT_EQ(WexoNuvraDocument::prepareUpload(model, std::string("a/b")).filename, "a-b.png");

  // From a command's task thread the name is read on the main thread.
  std::optional<std::string> fromTask;
  std::atomic<bool> done{false};
  std::thread task([&] {
    fromTask = WexoNuvraDocument::prepareUpload(model, std::nullopt).filename;
    done = true;
  });
  // The main thread has to keep running events while the task asks it for the name. Joining
  // straight away would block both threads, each waiting for the other.
  run_events_until([&] { return done.load(); }, 5000ms);
  // After the join the task's write to fromTask is complete and can be read without a lock.
  task.join();
  EXPECT_EQ(fromTask, "Beach walk.png");

  // A session that no window holds has no owner.
  auto loose = skiabridge::WexoDivuzModel::create();
  std::string error;
  ASSERT_TRUE(loose->files().newDocumentWithWidth(8, 8, 72, 3, 1, 0xffffff, &error)) << error;
  EXPECT_EQ(WexoNuvraDocument::prepareUpload(*loose, std::nullopt).filename, "Untitled.png");
}

TEST_F(NuvraOwner, a_placed_result_refreshes_its_window) {
  Document* document = open("Harbour.png");
  ASSERT_NE(document, nullptr);
  // Events left over from opening run first, so the edited mark seen later comes from the placed
  // result.
  run_events_for(20ms);
  ASSERT_FALSE(document->isDocumentEdited());
  skiabridge::RasterSession& model = *document->doc_gui->raster().divuz_model();
  const std::int64_t layers = model.layerCount();
  // A nonzero return means the result was placed; the layer count, taken beforehand, then has to
  // grow by exactly one.
  EXPECT_NE(WexoNuvraDocument::applyNuvraResultToDocument(opaque_png(32, 24), std::nullopt, "Remove Object #1.png",
                                                          model, 0),
            0u);
  EXPECT_EQ(model.layerCount(), layers + 1);
  // The mark reaches the window through the event loop, not within the call. The wait also ends on
  // its time limit, so the condition is checked again below.
  run_events_until([&] { return document->isDocumentEdited(); }, 2000ms);
  EXPECT_TRUE(document->isDocumentEdited()) << "the window was not told of the new layer";
}

}  // namespace
}  // namespace brenlow
