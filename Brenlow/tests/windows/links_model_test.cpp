// The Links model over a real vector window: the rows it reads from the
// engine's image list, missing and changed files (stamps 0.4 s and 0.6 s
// apart), the automatic re-embed on returning to the front, the debounced
// refresh on an injected clock, and the linked-image commands (relink,
// embed, extract, Extract All, Update All, Edit Original) with the panels
// and the desktop answered by the test; and the linked-file functions.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/doc-manager/WexoLinksVM.h"
#include "Brenlow/doc-manager/WexoVectorEditRoads.h"
#include "SkiaBridge/vector-facade/visibility.h"
#include "Brenlow/doc-manager/linked_files.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/engine/selected_panel_report.h"
#include "Brenlow/tests/links_fixture.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "platform/atomic_file.h"
#include "platform/base64.h"
#include "platform/timer.h"
#include "platform/user_defaults.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/scene/scene.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

// Sets the access and modification times to the same moment, given in seconds with a fraction. The
// ASSERT returns only from this helper: a failed call is recorded as a failure, but the calling
// test runs on with the old stamp.
void set_mtime(const std::filesystem::path& file, double seconds) {
  timespec times[2];
  times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(seconds);
  // The whole seconds go to tv_sec and the rest to nanoseconds, so 12.5 becomes 12 s and 500000000
  // ns. A present-day time held in a double is exact only to a fraction of a microsecond, so
  // callers must not count on single nanoseconds.
  times[0].tv_nsec = times[1].tv_nsec = static_cast<long>((seconds - std::floor(seconds)) * 1e9);
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

TEST(LinkItem, records_read_with_their_defaults) {
  const WexoLinkItem empty = WexoLinkItem::fromRecord(nlohmann::json::object());
  EXPECT_EQ(empty, WexoLinkItem{});
  EXPECT_EQ(empty.name, "image");
  const WexoLinkItem item = WexoLinkItem::fromRecord(
      {{"id", "a"}, {"href", "data:x"}, {"w", 120.9}, {"h", "40"}, {"linked", 1}, {"preview", true}});
  // The record has no "orig", so the reader takes the href as the source.
  EXPECT_EQ(item.orig, "data:x");
  // The fraction is cut off, not rounded: 120.9 gives 120, not 121.
  EXPECT_EQ(item.w, 120);
  EXPECT_EQ(item.h, 0);  // a text is no number
  EXPECT_FALSE(item.linked);  // nor is a number a flag
  EXPECT_TRUE(item.preview);
  // 1e300 does not fit an int, and converting it directly would be undefined behaviour, so the
  // reader must check the range first and fall back to 0.
  EXPECT_EQ(WexoLinkItem::fromRecord({{"w", 1e300}}).w, 0);
}

TEST(LinkedFiles, names_types_and_temporary_places) {
  // The media type is compared without regard to case, and "jpeg" becomes the shorter "jpg".
  EXPECT_EQ(dataURIExtension("data:image/JPEG;base64,AA"), "jpg");
  // A type outside the known ones falls back to "png", as SVG does here.
  EXPECT_EQ(dataURIExtension("data:image/svg+xml;base64,AA"), "png");
  // Only the media type of a data URI counts. A plain file name has none, so even one ending in
  // .jpg gets the fallback.
  EXPECT_EQ(dataURIExtension("photo.jpg"), "png");
  // Without ";base64" the type ends at the comma.
  EXPECT_EQ(dataURIExtension("data:image/webp,AA"), "webp");
  // The stem is kept and the extension replaced by that of the data. With an empty name the second
  // argument serves as the stem, and with both empty the word "image" does.
  EXPECT_EQ(suggestedFileName("divuz.jpeg", "x", "jpg"), "divuz.jpg");
  EXPECT_EQ(suggestedFileName("", "img3", "jpg"), "img3.jpg");
  EXPECT_EQ(suggestedFileName("", "", "jpg"), "image.jpg");
  EXPECT_FALSE(isTemporaryLocation(""));
  EXPECT_TRUE(isTemporaryLocation("/private/var/folders/xy/T/a.png"));
  EXPECT_TRUE(isTemporaryLocation("/tmp/../tmp/a.png"));
  // The path is normalised before its start is compared: this one resolves to
  // /home/me/Pictures/a.png, so its leading /tmp does not count, while /tmp/../tmp above still
  // ends in /tmp.
  EXPECT_FALSE(isTemporaryLocation("/tmp/../home/me/Pictures/a.png"));
  // XDG_CACHE_HOME has to be set before this test runs, since building a std::string from a null
  // pointer is undefined.
  EXPECT_TRUE(isTemporaryLocation(std::string(std::getenv("XDG_CACHE_HOME")) + "/thumbs/a.png"));
  EXPECT_FALSE(isTemporaryLocation("/home/me/Pictures/a.png"));

  korvi::testing::TempDir dir;
  ASSERT_TRUE(platform::write_file_atomically(dir / "image.png", "x"));
  ASSERT_TRUE(platform::write_file_atomically(dir / "image 2.png", "x"));
  // The number goes before the extension and counts up from 2 until a name is free: "image.png"
  // and "image 2.png" are taken, so 3 is next.
  EXPECT_EQ(uniqueFileURL(dir.path(), "image.png"), dir / "image 3.png");
  EXPECT_EQ(uniqueFileURL(dir.path(), "other"), dir / "other");
}

TEST(LinkedFiles, a_damaged_store_entry_drops_only_itself) {
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults(dir / "defaults.json");
  // One valid pair among two damaged entries, an array of the wrong length and a text. Reading
  // must skip the damaged ones without losing the pair.
  defaults.set("WexoLinkSnapshots",
               {{"/a", {1.0, 2.0}}, {"/three", {1.0, 2.0, 3.0}}, {"/text", "x"}});
  EXPECT_EQ(linkSnapshot(defaults, "/a"), (WexoFileStamp{1, 2}));
  EXPECT_FALSE(linkSnapshot(defaults, "/three"));
  storeLinkSnapshot(defaults, "/b", {5, 6});
  const nlohmann::json stored = defaults.get_json("WexoLinkSnapshots");
  // Storing writes back the entries that could be read plus the new one, so "/a" and "/b" remain
  // and the two damaged entries are gone.
  EXPECT_EQ(stored.size(), 2u);
  EXPECT_EQ(linkSnapshot(defaults, "/a"), (WexoFileStamp{1, 2}));
  EXPECT_EQ(linkSnapshot(defaults, "/b"), (WexoFileStamp{5, 6}));
  defaults.set("WexoLinkBookmarks", {{"/p", "/p"}, {"/bad", 3}});
  EXPECT_EQ(resolveLinkBookmark(defaults, "/p"), "/p");
  saveLinkBookmark(defaults, "/q");
  EXPECT_EQ(resolveLinkBookmark(defaults, "/p"), "/p");
  EXPECT_EQ(resolveLinkBookmark(defaults, "/q"), "/q");
  // Saving "/q" rewrote the store from its readable entries, which is when the number under "/bad"
  // was dropped.
  EXPECT_FALSE(defaults.get_json("WexoLinkBookmarks").contains("/bad"));
}

TEST(LinkedFiles, embedding_keeps_the_source_and_marks_every_scaled_copy) {
  const std::string small_png = image_bytes(100, 80, "PNG");
  const std::string jpeg = image_bytes(300, 200, "JPEG");
  const std::string big_alpha = image_bytes(2000, 1000, "PNG", true);
  const std::string bmp = image_bytes(100, 100, "BMP");
  for (const char* quality : {"fast", "high"}) {
    const auto small = embeddedImageURIs(span_of(small_png), "png", quality);
    ASSERT_TRUE(small);
    // A 100 x 80 PNG is under the limit at both qualities, so its bytes are embedded unchanged and
    // href and orig are the same string.
    EXPECT_EQ(small->href, data_uri("image/png", small_png));
    EXPECT_EQ(small->orig, small->href);
    EXPECT_FALSE(small->preview);
  }
  const auto mid = embeddedImageURIs(span_of(jpeg), "jpg", "high");
  ASSERT_TRUE(mid);
  EXPECT_TRUE(mid->href.starts_with("data:image/jpeg;base64,"));
  // The longer side is brought to 256 and the other follows in proportion: 200 * 256 / 300 =
  // 170.67, rounded to 171.
  EXPECT_EQ(uri_size(mid->href), QSize(256, 171));
  EXPECT_EQ(mid->orig, data_uri("image/jpeg", jpeg));
  EXPECT_TRUE(mid->preview);
  struct Case {
    const char* quality;
    QSize href;
  };
  // Transparency keeps the scaled copy a PNG. Here "high" allows 512 on the longer side, though
  // the 300 x 200 JPEG above came down to 256 at the same quality: the limit depends on the source
  // as well as on the quality.
  for (const Case& c : {Case{"high", {512, 256}}, Case{"fast", {256, 128}}}) {
    const auto big = embeddedImageURIs(span_of(big_alpha), "png", c.quality);
    ASSERT_TRUE(big);
    EXPECT_TRUE(big->href.starts_with("data:image/png;base64,")) << c.quality;
    EXPECT_EQ(uri_size(big->href), c.href) << c.quality;
    EXPECT_EQ(big->orig, data_uri("image/png", big_alpha));
    EXPECT_TRUE(big->preview);
  }
  // A small picture of another type is drawn at its own size.
  const auto other = embeddedImageURIs(span_of(bmp), "bmp", "high");
  ASSERT_TRUE(other);
  EXPECT_TRUE(other->href.starts_with("data:image/jpeg;base64,"));
  EXPECT_EQ(uri_size(other->href), QSize(100, 100));
  EXPECT_EQ(other->orig, data_uri("image/bmp", bmp));
  // The preview flag marks a copy with fewer pixels, not a re-encoded one. This href is a JPEG
  // made from the BMP at full size, so the flag stays off.
  EXPECT_FALSE(other->preview);
  // Bytes that do not decode are refused, whatever their name.
  EXPECT_FALSE(embeddedImageURIs(span_of("not an image at all"), "png", "high"));
  EXPECT_FALSE(embeddedImageURIs(span_of("not an image at all"), "tiff", "high"));
}

TEST_F(LinksModel, rows_show_each_image_with_its_marks) {
  ASSERT_EQ(links().links().size(), 4u);
  EXPECT_FALSE(row("e1").linked);
  EXPECT_EQ(row("e1").name, "image");
  EXPECT_TRUE(row("l1").linked);
  EXPECT_EQ(row("l1").name, "photo.png");
  EXPECT_EQ(row("l1").w, 100);
  EXPECT_FALSE(row("l1").missing);
  EXPECT_TRUE(row("m1").missing);
  // A remote link in capitals is never missing.
  EXPECT_FALSE(row("r1").missing);
  EXPECT_EQ(links().missingCount(), 1);
  // Seen for the first time: its stamp is recorded, nothing is changed.
  EXPECT_FALSE(row("l1").modified);
  EXPECT_TRUE(linkSnapshot(platform::UserDefaults::shared(), photo_.string()));
  // The same list again publishes nothing.
  int changes = 0;
  const std::uint64_t id = links().add_observer([&] { ++changes; });
  document_->doc_gui->vector().native_engine().refreshLinksPalette();
  EXPECT_EQ(changes, 0);
  // The observer holds a reference to the local counter, so it has to go before the counter does.
  links().remove_observer(id);
}

TEST_F(LinksModel, changed_files_are_marked_by_stamp_and_embedded_again_on_return) {
  // The stamp exists because the first listing recorded it; without that, this dereference would
  // be of an empty optional.
  const WexoFileStamp first = *linkSnapshot(platform::UserDefaults::shared(), photo_.string());
  set_mtime(photo_, first.modified + 0.4);
  links().refreshModified();
  EXPECT_FALSE(row("l1").modified);
  // Measured from the recorded stamp, not from the last look: had the refresh at 0.4 s stored its
  // stamp, the difference now would be only 0.2 s and no mark would appear.
  set_mtime(photo_, first.modified + 0.6);
  links().refreshModified();
  EXPECT_TRUE(row("l1").modified);
  // A new list with the same ids keeps the mark.
  document_->doc_gui->vector().native_engine().refreshLinksPalette();
  EXPECT_TRUE(row("l1").modified);

  ASSERT_TRUE(platform::write_file_atomically(photo_, image_bytes(40, 30, "PNG")));
  links().refreshModified();
  ASSERT_TRUE(row("l1").modified);
  // The update hangs on the change from inactive to active, so the app has to leave the front
  // first.
  WexoAppActivation::shared().set_active_for_testing(false);
  WexoAppActivation::shared().set_active_for_testing(true);
  EXPECT_FALSE(row("l1").modified);
  EXPECT_EQ(master().undoLabel(), "Update Link");
  EXPECT_EQ(uri_size(element("l1")->href()), QSize(40, 30));
  // The update also records the new stamp. With the old one kept, the next check would mark the
  // file again and each return to the front would embed it anew.
  EXPECT_EQ(linkSnapshot(platform::UserDefaults::shared(), photo_.string()), fileStampOf(photo_.string()));
  EXPECT_FALSE(links().auto_updating());
}

// Counts the calls that arrive through the virtual refresh() and passes each on, so the timing is
// tested with the real work done.
class CountingLinks : public WexoLinksVM {
 public:
  using WexoLinksVM::WexoLinksVM;
  int refreshes = 0;

 protected:
  void refresh() override {
    ++refreshes;
    WexoLinksVM::refresh();
  }
};

TEST_F(LinksModel, a_burst_of_changes_refreshes_once_after_the_last) {
  // Time moves only through advance(). Declared before the model, the clock is destroyed after it,
  // so it outlives the model's timer.
  platform::ManualTimerClock clock;
  CountingLinks counting(defaults_.get());
  counting.doc = document_->doc_gui;
  // Each change restarts the wait. The loop covers 500 ms, so a wait counted from the first change
  // would already have ended.
  for (int i = 0; i < 10; ++i) {
    counting.documentChanged();
    clock.advance(50ms);
  }
  EXPECT_EQ(counting.refreshes, 0);
  // The loop left 50 ms after the last change. With 149 more that makes 199, and the next
  // millisecond completes the 200 ms wait.
  clock.advance(149ms);
  EXPECT_EQ(counting.refreshes, 0);
  clock.advance(1ms);
  EXPECT_EQ(counting.refreshes, 1);
  clock.advance(1000ms);
  // The timer fires once for a burst and does not repeat.
  EXPECT_EQ(counting.refreshes, 1);
}

TEST_F(LinksModel, relink_and_update_all_embed_the_file_and_link_it) {
  const std::filesystem::path other = files_ / "other.jpg";
  ASSERT_TRUE(platform::write_file_atomically(other, image_bytes(300, 200, "JPEG")));
  // Each panel takes one answer from this list. Once it is used up, the next panel counts as
  // cancelled, which the second relink below relies on.
  answers_ = {other};
  links().relink(row("m1"), nullptr);
  ASSERT_EQ(panels_.size(), 1u);
  EXPECT_EQ(panels_[0].message, "Relink image");
  EXPECT_EQ(master().undoLabel(), "Update Link");
  const WexoLinkItem& relinked = row("m1");
  EXPECT_EQ(relinked.link, other.string());
  EXPECT_EQ(relinked.name, "other.jpg");
  EXPECT_FALSE(relinked.missing);
  EXPECT_TRUE(relinked.preview);
  // The row shows the scaled copy, while orig keeps the file's full 300 x 200 pixels.
  EXPECT_EQ(uri_size(relinked.href), QSize(256, 171));
  EXPECT_EQ(uri_size(relinked.orig), QSize(300, 200));
  EXPECT_EQ(links().missingCount(), 0);
  // Cancel changes nothing.
  const auto steps = master().undoCursor();
  links().relink(row("l1"), nullptr);
  EXPECT_EQ(master().undoCursor(), steps);

  // Update All re-reads the two local files (the unchanged one makes no
  // step) and skips the remote link.
  ASSERT_TRUE(platform::write_file_atomically(photo_, image_bytes(20, 10, "PNG")));
  links().updateAllLinks();
  EXPECT_EQ(master().undoCursor(), steps + 1);
  EXPECT_EQ(uri_size(row("l1").href), QSize(20, 10));
  EXPECT_EQ(row("r1").href, "data:image/png;base64,AAAA");
}

TEST_F(LinksModel, embedding_a_preview_keeps_the_full_source) {
  const std::filesystem::path big = files_ / "big.png";
  ASSERT_TRUE(platform::write_file_atomically(big, image_bytes(1200, 600, "PNG")));
  // At 1200 x 600 the file is over the size limit, so the image becomes a preview, which is the
  // state this test needs.
  ASSERT_TRUE(links().relinkImage("l1", big, "big.png"));
  ASSERT_TRUE(row("l1").preview);
  links().embedLinkedImage("l1");
  EXPECT_EQ(master().undoLabel(), "Embed Image");
  const WexoLinkItem& embedded = row("l1");
  EXPECT_FALSE(embedded.linked);
  EXPECT_FALSE(embedded.preview);
  // Embedding gives up the link, so the full source has to take the place of the scaled copy;
  // otherwise the document would be left with the reduced pixels.
  EXPECT_EQ(uri_size(embedded.href), QSize(1200, 600));
}

TEST_F(LinksModel, extract_writes_pixels_beside_the_others_and_links_them) {
  const std::filesystem::path folder = files_ / "out";
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(platform::write_file_atomically(folder / "image.png", "x"));
  ASSERT_TRUE(platform::write_file_atomically(folder / "image 2.png", "x"));
  answers_ = {folder};
  links().extractAllEmbedded(nullptr);
  ASSERT_EQ(panels_.size(), 1u);
  // Of the four images only "e1" is embedded, hence the count of 1 and the singular "image".
  EXPECT_EQ(panels_[0].message, "Choose a folder to extract 1 embedded image");
  EXPECT_TRUE(std::filesystem::exists(folder / "image 3.png"));
  EXPECT_TRUE(row("e1").linked);
  EXPECT_EQ(row("e1").link, (folder / "image 3.png").string());
  EXPECT_TRUE(alerts_.empty());
  // Nothing embedded is left: no panel.
  links().extractAllEmbedded(nullptr);
  EXPECT_EQ(panels_.size(), 1u);

  // A link outside temporary places is left alone, without a panel.
  WexoLinkItem outside = row("l1");
  // Only the copy is changed, so the command must judge by the item it is given and not by the row
  // in the list.
  outside.link = "/home/someone/Pictures/photo.png";
  links().extractImage(outside, nullptr);
  EXPECT_EQ(panels_.size(), 1u);
  // One in a temporary place is copied out and relinked.
  answers_ = {folder / "kept.png"};
  links().extractImage(row("l1"), nullptr);
  ASSERT_EQ(panels_.size(), 2u);
  EXPECT_EQ(panels_[1].suggested_name, "photo.png");
  EXPECT_EQ(row("l1").link, (folder / "kept.png").string());
  // An embedded image whose data is no Base64 cannot be extracted.
  WexoLinkItem broken;
  broken.href = "data:image/png;base64,@@@";
  // A default item is not linked, so this takes the embedded path. "@" is outside the Base64
  // alphabet, and the failure is reported as an alert.
  links().extractImage(broken, nullptr);
  ASSERT_EQ(alerts_.size(), 1u);
  EXPECT_EQ(alerts_[0], "Extract Failed: The embedded image data could not be read.");
}

TEST_F(LinksModel, edit_original_opens_only_pictures_that_exist) {
  links().editOriginal(photo_.string());
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0], photo_);
  const std::filesystem::path script = files_ / "run.desktop";
  // The file exists, so the refusal below can only come from its type. Handing a desktop entry to
  // the desktop could run its Exec command instead of opening a picture.
  ASSERT_TRUE(platform::write_file_atomically(script, "[Desktop Entry]\nExec=sh -c true\n"));
  links().editOriginal(script.string());
  EXPECT_EQ(opened_.size(), 1u);
  ASSERT_EQ(alerts_.size(), 1u);
  EXPECT_TRUE(alerts_[0].starts_with("Edit Original: The linked file is not a picture"));
  std::filesystem::remove(photo_);
  links().editOriginal(photo_.string());
  EXPECT_EQ(opened_.size(), 1u);
  ASSERT_EQ(alerts_.size(), 2u);
  EXPECT_EQ(alerts_[1], "Edit Original: The original file could not be found:\n" + photo_.string() +
                            "\n\nUse Relink in the Links palette to point the image at its current location.");
  // A file that went is missing on the next return to the front.
  EXPECT_TRUE(links().refreshMissing());
  EXPECT_TRUE(row("l1").missing);
  // The return value tells whether a mark changed, not whether files are missing: the second call
  // finds the same state and gives false.
  EXPECT_FALSE(links().refreshMissing());
}

TEST_F(LinksModel, edit_original_of_the_edit_menu_takes_the_one_selected_linked_image) {
  WexoVectorEditRoads& roads = document_->doc_gui->roads().vector_edit_roads();
  // The menu reads the selection record the engine reports for the window.
  auto select = [&](const std::vector<std::string>& ids) {
    svgscene::Scene& scene = *master().masterScene();
    // The selection is kept as master node ids, so the element ids are translated in two steps: to
    // nids, then to master ids.
    scene.selection = master().masterNodeIdsForNids(master().visibility().nidsForElementIds(ids));
    document_->doc_gui->palettes().svg_info_panel_sui_vm()->set_svg_panel(
        selected_panel_of(scene, scene.selection, false));
  };
  select({"e1"});
  EXPECT_FALSE(roads.hasLinkedImageSelected());
  select({"l1", "m1"});
  // Both images are linked, yet the command stays off because it needs exactly one.
  EXPECT_FALSE(roads.hasLinkedImageSelected());
  select({"l1"});
  ASSERT_TRUE(roads.hasLinkedImageSelected());
  roads.editOriginal();
  EXPECT_EQ(opened_, std::vector<std::filesystem::path>{photo_});
}

TEST_F(LinksModel, a_window_without_a_raster_document_has_no_smart_objects) {
  EXPECT_TRUE(links().smartObjects().empty());
  // This model is given no document, and reloading must then leave the list empty.
  WexoLinksVM unbound(defaults_.get());
  unbound.reloadSmartObjects();
  EXPECT_TRUE(unbound.smartObjects().empty());
}

}  // namespace
}  // namespace brenlow
