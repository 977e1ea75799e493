// Link marks of placed images: embedding drops the link, an update keeps
// the first full-resolution source while a proxy stands in, and extracting
// records the written file; each is one named step or nothing at all.
#include "SkiaBridge/vector-facade/image_links.h"

#include <gtest/gtest.h>

#include <string>

#include "SkiaBridge/tests/skia_model_support.h"

namespace skiabridge {
namespace {

using korvi::testing::in_layer;
using korvi::testing::ModelFixture;

// Runs the link commands on a drawing with one image, named by its id "im", and reads its source,
// link marks and kept original back as attributes. The calls within a test build on each other:
// what an update does to the kept original depends on what an earlier one left, so their order
// matters. The undo cursor shows how many calls really made a step, since calls that name no image
// or change nothing must return false.
const char* const kLinked =
    "<image id=\"im\" width=\"10\" height=\"10\" xlink:href=\"data:image/png;base64,AAAA\" "
    "se:link-href=\"/tmp/pic.png\" se:link-name=\"pic.png\"/>";

TEST(VectorImageLinks, embedding_drops_the_link_but_keeps_the_picture) {
  ModelFixture f(in_layer(kLinked));
  VectorImageLinks links(f.model);
  EXPECT_FALSE(links.embedImage(""));
  EXPECT_FALSE(links.embedImage("nobody"));
  ASSERT_TRUE(links.embedImage("im"));
  EXPECT_EQ(f.model.undoLabel(), "Embed Image");
  // Attributes are looked up by local name, without the se: or xlink: prefix they have in the
  // markup.
  EXPECT_FALSE(f.has("im", "link-href"));
  EXPECT_FALSE(f.has("im", "link-name"));
  EXPECT_EQ(f.attr("im", "href"), "data:image/png;base64,AAAA");
  EXPECT_FALSE(links.embedImage("im")) << "nothing left to change";
  // One step in all: the two refused calls before it and the repeated one after it left none.
  EXPECT_EQ(f.model.undoCursor(), 1);
}

TEST(VectorImageLinks, an_update_keeps_the_first_original_and_applies_its_marks) {
  ModelFixture f(in_layer(kLinked));
  VectorImageLinks links(f.model);
  VectorImageLinks::Update proxy;
  proxy.href = "proxy1.png";
  proxy.proxy = true;
  ASSERT_TRUE(links.updateImage("im", proxy));
  EXPECT_EQ(f.model.undoLabel(), "Update Link");
  // The source shown before the first proxy is moved here, so the full picture can still be found
  // once href names the proxy.
  EXPECT_EQ(f.attr("im", "orig-href"), "data:image/png;base64,AAAA");
  proxy.href = "proxy2.png";
  ASSERT_TRUE(links.updateImage("im", proxy));
  // Had the second proxy saved the source it replaced, this would now be "proxy1.png" and the real
  // picture would be lost.
  EXPECT_EQ(f.attr("im", "orig-href"), "data:image/png;base64,AAAA") << "the first original is kept";
  EXPECT_EQ(f.attr("im", "href"), "proxy2.png");

  // Marks stay put unless asked: no preview leaves it, an empty orig adds nothing.
  VectorImageLinks::Update marks;
  marks.href = "proxy2.png";
  marks.link = "/tmp/new.png";
  marks.name = "new.png";
  // Set but empty, which differs from unset: it must not overwrite the original already kept.
  marks.orig = std::string();
  marks.preview = true;
  ASSERT_TRUE(links.updateImage("im", marks));
  EXPECT_EQ(f.attr("im", "preview-scaled"), "1");
  EXPECT_EQ(f.attr("im", "link-href"), "/tmp/new.png");
  EXPECT_EQ(f.attr("im", "link-name"), "new.png");
  EXPECT_EQ(f.attr("im", "orig-href"), "data:image/png;base64,AAAA");
  VectorImageLinks::Update same;
  same.href = "proxy2.png";
  EXPECT_FALSE(links.updateImage("im", same)) << "no change, no step";
  // The update left preview unset, and unset means the mark stays. Only an explicit false takes it
  // away, as in the restore below.
  EXPECT_EQ(f.attr("im", "preview-scaled"), "1");

  VectorImageLinks::Update restore;
  restore.href = "full.png";
  restore.restore = true;
  restore.preview = false;
  ASSERT_TRUE(links.updateImage("im", restore));
  EXPECT_FALSE(f.has("im", "orig-href"));
  EXPECT_FALSE(f.has("im", "preview-scaled"));
  EXPECT_EQ(f.attr("im", "href"), "full.png");

  // An update without a source is refused even though the image exists.
  EXPECT_FALSE(links.updateImage("im", VectorImageLinks::Update{}));
  EXPECT_FALSE(links.updateImage("nobody", proxy));
  // The four steps are the two proxies, the marks and the restore.
  EXPECT_EQ(f.model.undoCursor(), 4);
}

TEST(VectorImageLinks, a_proxy_over_an_image_without_source_keeps_no_empty_original) {
  ModelFixture f(in_layer("<image id=\"im\" width=\"10\" height=\"10\" se:orig-href=\"\"/>"));
  VectorImageLinks links(f.model);
  VectorImageLinks::Update proxy;
  proxy.href = "proxy.png";
  proxy.proxy = true;
  ASSERT_TRUE(links.updateImage("im", proxy));
  // There was no source to save, so the proxy must not be recorded as its own original.
  EXPECT_EQ(f.attr("im", "orig-href"), "");
  EXPECT_EQ(f.attr("im", "href"), "proxy.png");
  // An original kept empty counts as none: the next proxy keeps the source.
  proxy.href = "proxy2.png";
  ASSERT_TRUE(links.updateImage("im", proxy));
  EXPECT_EQ(f.attr("im", "orig-href"), "proxy.png");
}

TEST(VectorImageLinks, extracting_records_the_written_file) {
  ModelFixture f(in_layer("<image id=\"im\" width=\"10\" height=\"10\" xlink:href=\"data:image/png;base64,AAAA\"/>"));
  VectorImageLinks links(f.model);
  // A path is required, while an empty name is accepted below and simply writes no name mark.
  EXPECT_FALSE(links.extractImage("im", "", "x.png"));
  EXPECT_FALSE(links.extractImage("nobody", "/tmp/x.png", ""));
  ASSERT_TRUE(links.extractImage("im", "/tmp/x.png", ""));
  EXPECT_EQ(f.model.undoLabel(), "Extract Image");
  EXPECT_EQ(f.attr("im", "link-href"), "/tmp/x.png");
  EXPECT_FALSE(f.has("im", "link-name"));
  ASSERT_TRUE(links.extractImage("im", "/tmp/y.png", "y.png"));
  EXPECT_EQ(f.attr("im", "link-name"), "y.png");
  // Extracting only records where the file went; the picture data stays in the document.
  EXPECT_EQ(f.attr("im", "href"), "data:image/png;base64,AAAA");
}

}  // namespace
}  // namespace skiabridge
