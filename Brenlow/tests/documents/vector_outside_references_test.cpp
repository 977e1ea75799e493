// Artwork from outside a vector document (an SVG file placed with File ▸
// Place, SVG text another program put on the clipboard) brings in only what
// it carries itself and the pictures inside the placed file's own folder:
// absolute paths, "file://" addresses, "../" and links leading out are
// neither read nor kept. The window's own copied artwork keeps its
// references.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/AppDelegate.h"
#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoArtworkPasteRoad.h"
#include "Brenlow/doc-manager/WexoAutoRecovery.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoQuitReview.h"
#include "Brenlow/doc-manager/WexoVectorEditRoads.h"
#include "Brenlow/doc-manager/WexoVectorPlaceRoads.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/tests/open_document.h"
#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/windowing/WexoSystemPasteboard.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "platform/atomic_file.h"
#include "platform/base64.h"
#include "testing/temp_dir.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/scene/scene.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

// Pasting gives elements fresh ids: the cases are told apart by their class.
std::string image(const std::string& name, const std::string& href) {
  return "<image class=\"" + name + "\" width=\"4\" height=\"4\" xlink:href=\"" + href + "\"/>";
}

std::string artwork(const std::string& body) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">"
         "<rect id=\"shape\" width=\"31\" height=\"11\"/>" +
         body + "</svg>";
}

std::string read_all(const std::filesystem::path& path) {
  std::string bytes;
  platform::read_file(path, &bytes);
  return bytes;
}

class OutsideReferences : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qt_test_application();
    WexoQuitReview::reset();
    delegate_ = quiet_test_delegate();
    installed_ = skiabridge::SelectionJob::generalPasteboard();
    skiabridge::SelectionJob::setGeneralPasteboard(std::make_shared<WexoSystemPasteboard>());
    // The host document's folder, the placed file's folder beside it, and a
    // picture outside both.
    std::filesystem::create_directories(dir_ / "doc");
    std::filesystem::create_directories(dir_ / "art" / "sub");
    for (const char* name : {"outside.png", "doc/beside.png", "art/beside.png", "art/sub/deep.png"}) {
      QImage picture(3, 2, QImage::Format_RGB32);
      picture.fill(QColor(20, 160, 40));
      ASSERT_TRUE(picture.save(QString::fromStdString((dir_ / name).string()), "PNG")) << name;
    }
    std::filesystem::create_symlink(dir_ / "outside.png", dir_ / "art" / "link.png");
    ASSERT_TRUE(platform::write_file_atomically(dir_ / "art" / "notes.txt", "words, not a picture"));
  }
  void TearDown() override {
    skiabridge::SelectionJob::setGeneralPasteboard(installed_);
    WexoAutoRecovery::shared().reset();
    delegate_.reset();
    run_events_for(20ms);
    WexoQuitReview::reset();
  }

  Document* open(const std::string& body = "") {
    const std::filesystem::path path = dir_ / "doc" / "page.svg";
    EXPECT_TRUE(platform::write_file_atomically(
        path, "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"200\" "
              "height=\"100\"><g id=\"L1\"><title>Layer 1</title>" +
                  body + "</g></svg>"));
    return open_booted_document(delegate_->doc_controller, path);
  }
  static void put(QMimeData* data) {
    QGuiApplication::clipboard()->setMimeData(data);
    run_events_for(20ms);
  }
  // The hrefs of the master's elements of that class, in document order.
  static std::vector<std::string> hrefs_of(Document* document, const std::string& name) {
    std::vector<std::string> found;
    std::vector<const svgscene::Node*> stack{&document->doc_gui->skia_model->masterScene()->root};
    while (!stack.empty()) {
      const svgscene::Node* node = stack.back();
      stack.pop_back();
      if (node->type == svgscene::NodeType::element && node->attr("class") == name) found.push_back(node->href());
      for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) stack.push_back(&*child);
    }
    return found;
  }
  // The href of the one element of that class; none when there is not one.
  static std::optional<std::string> href_of(Document* document, const std::string& name) {
    const std::vector<std::string> found = hrefs_of(document, name);
    return found.size() == 1 ? std::optional<std::string>(found.front()) : std::nullopt;
  }
  // The picture a data URL carries; empty for any other reference.
  static std::string carried(const std::string& href) {
    const std::string prefix = "data:image/png;base64,";
    return href.rfind(prefix, 0) == 0 ? platform::base64_decode(std::string_view(href).substr(prefix.size())) : "";
  }
  std::string outside() const { return (dir_ / "outside.png").string(); }

  korvi::testing::TempDir dir_;
  std::unique_ptr<AppDelegate> delegate_;
  std::shared_ptr<skiabridge::WexoPasteboard> installed_;
};

// File ▸ Place of an SVG: pictures inside its folder come in as data, every
// other reference goes; the elements themselves stay.
TEST_F(OutsideReferences, a_placed_svg_brings_its_own_folders_pictures_and_no_others) {
  Document* document = open();
  ASSERT_NE(document, nullptr);
  const std::string beside = (dir_ / "art" / "beside.png").string();
  const struct {
    const char* id;
    std::string href;
    const char* carries;  // the file its picture comes from; null: no reference
  } cases[] = {
      {"beside", "beside.png", "art/beside.png"},
      {"deep", " sub/deep.png ", "art/sub/deep.png"},
      {"up", "../outside.png", nullptr},
      {"back-in", "sub/../../art/beside.png", "art/beside.png"},
      {"absolute", outside(), nullptr},
      {"absolute-inside", beside, nullptr},
      {"file", "file://" + outside(), nullptr},
      {"link", "link.png", nullptr},
      {"words", "notes.txt", nullptr},
      {"web", "https://example.com/a.png", nullptr},
  };
  std::string body = "<a class=\"hyperlink\" xlink:href=\"https://example.com/\"><circle r=\"2\"/></a>";
  for (const auto& c : cases) body += image(c.id, c.href);
  ASSERT_TRUE(platform::write_file_atomically(dir_ / "art" / "art.svg", artwork(body)));

  document->doc_gui->vector_place_roads().importSVGFile(dir_ / "art" / "art.svg");
  EXPECT_EQ(document->doc_gui->skia_model->undoStackLabels(), std::vector<std::string>{"Import SVG"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const std::optional<std::string> href = href_of(document, c.id);
    ASSERT_TRUE(href.has_value()) << "the element stays";
    if (c.carries) {
      EXPECT_EQ(carried(*href), read_all(dir_ / c.carries));
    } else {
      EXPECT_EQ(*href, "");
    }
  }
  EXPECT_EQ(href_of(document, "hyperlink"), "https://example.com/") << "a hyperlink is never loaded";
  const std::string text = document->doc_gui->native_engine().js_get_svg_string_a().value_or("");
  EXPECT_EQ(text.find("outside.png"), std::string::npos);
  EXPECT_EQ(text.find("link.png"), std::string::npos);
}

// SVG text from another program, by every road that pastes it: no file is
// named, not even one beside the host document; data and the window's own
// copies stay as they are.
TEST_F(OutsideReferences, pasted_svg_text_keeps_no_file_references_on_any_paste_road) {
  // The document's own link, to a file of its own name, beside the others.
  const std::string own_link = (dir_ / "own.png").string();
  std::filesystem::copy_file(dir_ / "outside.png", own_link);
  Document* document =
      open("<image id=\"own\" class=\"own\" width=\"4\" height=\"4\" xlink:href=\"" + own_link + "\"/>");
  ASSERT_NE(document, nullptr);
  const std::string beside = read_all(dir_ / "doc" / "beside.png");
  const std::string data_png = "data:image/png;base64," + platform::base64_encode(beside);
  // A picture drawn as a document: its own references are judged alike.
  const std::string nested = "data:image/svg+xml;base64," +
                             platform::base64_encode(artwork(image("inner", "file://" + outside())));
  const std::string text = artwork(image("rel", "beside.png") + image("abs", outside()) +
                                   image("file", "file://" + outside()) + image("data", data_png) +
                                   image("nested", nested));
  WexoSkiaEngine& engine = document->doc_gui->native_engine();
  const struct {
    const char* road;
    const char* type;  // the clipboard type the text is put under
    std::function<void()> paste;
  } roads[] = {
      {"Paste Artwork", "text/plain", [&] { document->doc_gui->artwork_paste().pasteArtwork(); }},
      {"Paste", "text/plain", [&] { document->doc_gui->vector_edit_roads().paste(); }},
      {"Paste", "image/svg+xml", [&] { document->doc_gui->vector_edit_roads().paste(); }},
      {"Paste in Front", "image/svg+xml", [&] { document->doc_gui->vector_edit_roads().pasteInFront(); }},
  };
  for (const auto& r : roads) {
    SCOPED_TRACE(std::string(r.road) + " of " + r.type);
    auto* data = new QMimeData();
    data->setData(r.type, QByteArray::fromStdString(text));
    put(data);
    const std::int64_t before = document->doc_gui->skia_model->undoCursor();
    r.paste();
    ASSERT_EQ(document->doc_gui->skia_model->undoCursor(), before + 1);
    for (const char* id : {"rel", "abs", "file"}) EXPECT_EQ(href_of(document, id), "") << id;
    EXPECT_EQ(href_of(document, "data"), data_png);
    const std::optional<std::string> inner = href_of(document, "nested");
    ASSERT_TRUE(inner.has_value());
    const std::string prefix = "data:image/svg+xml;base64,";
    ASSERT_EQ(inner->rfind(prefix, 0), 0u) << inner->substr(0, 60);
    const std::string drawing = platform::base64_decode(std::string_view(*inner).substr(prefix.size()));
    EXPECT_NE(drawing.find("class=\"inner\""), std::string::npos);
    EXPECT_EQ(drawing.find(outside()), std::string::npos) << drawing;
    EXPECT_EQ(href_of(document, "own"), own_link) << "the document's own link is left alone";
    document->doc_gui->skia_model->undo();
  }

  // Copied and pasted in the window, its own element keeps its link.
  skiabridge::WexoSkiaModel& master = *document->doc_gui->skia_model;
  master.masterScene()->selection = {svgscene::find_element_by_id(master.masterScene()->root, "own")->id};
  engine.js_copy_a();
  engine.js_paste_a(std::nullopt);
  EXPECT_EQ(hrefs_of(document, "own"), (std::vector<std::string>{own_link, own_link}));
}

}  // namespace
}  // namespace brenlow
