/*
 * Writes a small picture and an SVG that refers to it into temporary directories, opens the SVG as
 * a real document and points the links model at it. The static handlers of WexoLinkDesktop are
 * replaced by lambdas that record what they are given in the fixture's vectors and take file
 * choices from a queue, so no dialog waits for a user. A test queues its answers first, then runs
 * a command through links(), then compares the recorded calls, the rows and the scene. The
 * handlers hold the fixture's address, so teardown has to reset them.
 */
#pragma once

// A vector window holding four placed images (embedded, linked to a file,
// linked to a file that is gone, linked to a remote address) bound to its
// Links model, with the panels, alerts and desktop of the links commands
// answered by the test; and helpers that make and measure pictures.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Brenlow/doc-manager/WexoLinksVM.h"
#include "Brenlow/tests/open_document.h"
#include "Brenlow/tests/palette_fixture.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "platform/atomic_file.h"
#include "platform/base64.h"
#include "platform/user_defaults.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/scene/scene.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"

namespace brenlow {

// Paints one flat colour, translucent (alpha 120 of 255) when alpha is set, and encodes it in
// memory. A format that cannot be written fails the test but still returns whatever reached the
// buffer.
inline std::string image_bytes(int w, int h, const char* format, bool alpha = false) {
  QImage image(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  image.fill(alpha ? QColor(200, 40, 40, 120) : QColor(40, 90, 200));
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format));
  return out.toStdString();
}

inline std::string data_uri(const char* type, const std::string& bytes) {
  return std::string("data:") + type + ";base64," + platform::base64_encode(bytes);
}

// Borrows the string's storage, so the string must outlive the span; a span kept from a temporary
// would dangle.
inline std::span<const std::uint8_t> span_of(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The pixel size of a data: URI's picture.
inline QSize uri_size(const std::string& uri) {
  std::string bytes;
  // The payload starts after the first comma. With no comma, npos + 1 wraps to 0 and the whole
  // string goes to the decoder.
  EXPECT_TRUE(platform::base64_decode_strict(std::string_view(uri).substr(uri.find(',') + 1), &bytes));
  QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  // Asks the reader for the size rather than decoding the picture; data it cannot recognise gives
  // an invalid QSize.
  return QImageReader(&buffer).size();
}

class LinksModel : public PaletteFixture {
 protected:
  void SetUp() override {
    PaletteFixture::SetUp();
    // Answers are used first in, first out, and done runs before this handler returns. An empty
    // queue yields nullopt, the same as a queued nullopt.
    WexoLinkDesktop::choose = [this](const WexoLinkPanelRequest& request, QWidget*, WexoLinkDesktop::Chosen done) {
      panels_.push_back(request);
      std::optional<std::filesystem::path> answer;
      if (!answers_.empty()) {
        answer = answers_.front();
        answers_.erase(answers_.begin());
      }
      done(answer);
    };
    WexoLinkDesktop::alert = [this](const std::string& title, const std::string& message) {
      alerts_.push_back(title + ": " + message);
    };
    WexoLinkDesktop::open = [this](const std::filesystem::path& file) {
      opened_.push_back(file);
      return true;
    };
    // Reports share alerts_ with the alerts but carry no "title: " prefix.
    WexoLinkDesktop::report = [this](const std::string& line) { alerts_.push_back(line); };
    // These defaults are shared by the whole process, so entries left by an earlier test would
    // otherwise leak into this one.
    platform::UserDefaults::shared().remove("WexoLinkSnapshots");
    platform::UserDefaults::shared().remove("WexoLinkBookmarks");
    photo_ = files_ / "photo.png";
    ASSERT_TRUE(platform::write_file_atomically(photo_, image_bytes(100, 80, "PNG")));
    delegate_ = quiet_test_delegate();
    // Each image covers one kind of row: e1 has no link attributes, l1 points at photo.png with a
    // fractional width of 100.7, m1 names a file that is never written, and r1 has its scheme in
    // capitals. The "AAAA" payload decodes to three zero bytes, which is no picture.
    const std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" xmlns:se=\"" +
        std::string(svgscene::kEditorNamespaceUri) +
        "\" width=\"300\" height=\"200\"><g id=\"L1\"><title>Layer 1</title>"
        "<image id=\"e1\" x=\"0\" y=\"0\" width=\"10\" height=\"8\" xlink:href=\"" +
        data_uri("image/png", image_bytes(10, 8, "PNG")) +
        "\"/>"
        "<image id=\"l1\" x=\"20\" y=\"0\" width=\"100.7\" height=\"80\" se:link-name=\"photo.png\" se:link-href=\"" +
        photo_.string() + "\" xlink:href=\"" + data_uri("image/png", image_bytes(100, 80, "PNG")) +
        "\"/>"
        "<image id=\"m1\" x=\"0\" y=\"100\" width=\"10\" height=\"10\" se:link-href=\"" + (files_ / "gone.png").string() +
        "\" xlink:href=\"data:image/png;base64,AAAA\"/>"
        "<image id=\"r1\" x=\"50\" y=\"100\" width=\"10\" height=\"10\" se:link-href=\"HTTPS://example.invalid/a.png\""
        " xlink:href=\"data:image/png;base64,AAAA\"/>"
        "</g></svg>";
    ASSERT_TRUE(platform::write_file_atomically(dir_ / "links.svg", svg));
    document_ = open_booted_document(delegate_->doc_controller, dir_ / "links.svg");
    ASSERT_TRUE(document_);
    docs_.emplace_back(document_);
    manager_->setActiveDoc(document_->doc_gui);
    links().setDoc(document_->doc_gui);
  }
  // The handlers go first because they capture this. The delegate goes last, since the document
  // was opened through its doc_controller and the base teardown still runs in between.
  void TearDown() override {
    WexoLinkDesktop::reset();
    PaletteFixture::TearDown();
    delegate_.reset();
  }

  // This and the accessors below go through document_, so they work only once SetUp has opened the
  // document.
  WexoLinksVM& links() { return *document_->doc_gui->palettes().svg_links_vm(); }
  skiabridge::WexoSkiaModel& master() { return *document_->doc_gui->vector().skia_model(); }
  const svgscene::Node* element(const std::string& id) {
    return svgscene::find_element_by_id(master().masterScene()->root, id);
  }
  const WexoLinkItem& row(const std::string& id) {
    const WexoLinkItem* item = links().item(id);
    EXPECT_TRUE(item) << id;
    // Static, so the returned reference stays valid when the id is unknown; the test is marked
    // failed but goes on with a default item.
    static WexoLinkItem none;
    return item ? *item : none;
  }

  korvi::testing::TempDir files_;
  std::filesystem::path photo_;
  std::unique_ptr<AppDelegate> delegate_;
  Document* document_ = nullptr;
  std::vector<WexoLinkPanelRequest> panels_;
  std::vector<std::optional<std::filesystem::path>> answers_;
  std::vector<std::string> alerts_;
  std::vector<std::filesystem::path> opened_;
};

}  // namespace brenlow
