// The facade's shared file-level functions and its starting state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/divuz_file_functions.h"
#include "platform/main_queue.h"
#include "raster-engine/document/group_layer.h"
#include "SkiaBridge/raster-facade/camera_raw_documents.h"

namespace skiabridge {
namespace {

// Leading blanks, the XML declaration, comments and a doctype are stepped over, and what follows
// must be an svg element, with or without the `svg:` prefix. Markers left open, and the short
// forms `<!-->` and `<?>`, do not count as closed, so the text after them is not accepted.
TEST(DivuzFileFunctions, svg_text_is_recognised_after_prologue_and_nowhere_else) {
  struct Case {
    std::string text;
    bool svg;
  };
  // The last two rows fix how far the search reaches: 4092 blanks plus the four characters of
  // `<svg` end exactly at 4096 and pass, while one more blank pushes the name past that point and
  // fails.
  const Case cases[] = {
      {"  <?xml version=\"1.0\"?>\n<!-- made by hand -->\n<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
       "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>",
       true},
      {"  \n<?xml version='1.0'?><!DOCTYPE svg><!-- x --><svg xmlns='a'>", true},
      {"<svg></svg>", true},
      {"<svg/>", true},
      {"<svg", true},
      {"<svg:svg xmlns:svg=\"http://www.w3.org/2000/svg\"/>", true},
      {"<svgx/>", false},
      {"<svg:svg>", true},
      {"<html><svg/></html>", false},
      {"<!-- never closed <svg/>", false},
      {"<!--><svg/>", false},
      {"<?><svg/>", false},
      {"<?xml version=\"1.0\"", false},
      {"", false},
      {std::string(4093, ' ') + "<svg/>", false},
      {std::string(4092, ' ') + "<svg", true},
  };
  for (const Case& c : cases) EXPECT_EQ(is_svg_text(c.text), c.svg) << c.text.substr(0, 60);
}

// The extension must follow a dot in the last path component, so a bare `nef` and a folder called
// `raw.nef` are both refused. The size check makes a change to the extension table show up here.
TEST(DivuzFileFunctions, camera_raw_names_are_known_by_extension_in_any_case) {
  EXPECT_EQ(wexo_camera_raw_extensions().size(), 30u);
  EXPECT_TRUE(CameraRawDocuments::isCameraRawFilename("/photos/IMG_0001.CR2"));
  EXPECT_TRUE(CameraRawDocuments::isCameraRawFilename("scan.dng"));
  EXPECT_FALSE(CameraRawDocuments::isCameraRawFilename("photo.jpg"));
  EXPECT_FALSE(CameraRawDocuments::isCameraRawFilename("nef"));
  EXPECT_FALSE(CameraRawDocuments::isCameraRawFilename("raw.nef/readme"));
}

// The thread is marked as main first because the model's change notices go through the main queue,
// which this test drains by hand.
TEST(DivuzFileFunctions, a_fresh_facade_has_nothing_and_change_callbacks_are_posted) {
  platform::mark_main_thread();
  std::shared_ptr<WexoDivuzModel> model = WexoDivuzModel::create();
  EXPECT_EQ(model->divuzDocumentPtr(), nullptr);
  EXPECT_EQ(model->document(), nullptr);
  int calls = 0;
  model->setDocumentDidChange([&calls] { ++calls; });
  std::string error;
  // With contents 1 the colour argument fills the page, which is why 0x336699 is expected back
  // below as 0x33, 0x66, 0x99 with full alpha.
  ASSERT_TRUE(model->files().newDocumentWithWidth(8, 6, 72, 3, 1, 0x336699, &error)) << error;
  EXPECT_EQ(model->document(), model->divuzDocumentPtr());
  ASSERT_NE(model->document(), nullptr);
  EXPECT_EQ(calls, 0) << "never inside the command";
  platform::drain_main_queue();
  // The exact number of notices is left open; it is enough that at least one was posted.
  EXPECT_GT(calls, 0);

  // The composite as straight RGBA, also as animation frames; the first
  // pixel layer is the Background.
  std::vector<std::uint8_t> frame;
  ASSERT_TRUE(wexo_animation_frames(*model->document())(&frame));
  ASSERT_EQ(frame.size(), 8u * 6u * 4u);
  EXPECT_EQ((std::vector<int>{frame[0], frame[1], frame[2], frame[3]}), (std::vector<int>{0x33, 0x66, 0x99, 255}));
  photodoc::PixelLayer* first = wexo_clip_from_document(*model->document());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, model->document()->layers.roots.front().get());

  // Encoded through the writers' table.
  photodoc::FlatImage image;
  image.width = 8;
  image.height = 6;
  image.channels = 4;
  // The image points into `frame`, so that vector must stay alive and unresized until encoding is
  // done.
  image.samples = frame.data();
  std::optional<std::vector<std::uint8_t>> png = wexo_encode_image(image, "public.png");
  ASSERT_TRUE(png);
  EXPECT_EQ(std::string(png->begin(), png->begin() + 4), "\x89PNG");
  EXPECT_FALSE(wexo_encode_image(image, "com.example.nothing"));
  // Runs whatever is still queued while `calls`, which the callback holds by reference, still
  // exists.
  platform::drain_main_queue();
}

// The layers that `create` supplies are cleared and a lone empty group takes their place, so the
// lookup meets a root that is not a pixel layer and must give null rather than the group.
TEST(DivuzFileFunctions, a_document_without_pixel_layers_gives_no_clip_layer) {
  auto doc = photodoc::DivuzDocument::create(photodoc::Mode::RGB, 2, 2, false);
  doc->layers.roots.clear();
  doc->layers.insert(std::make_unique<photodoc::GroupLayer>(), 0, -1);
  EXPECT_EQ(wexo_clip_from_document(*doc), nullptr);
}

}  // namespace
}  // namespace skiabridge
