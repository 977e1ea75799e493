/*
 * Feeds the feedback composer files, pictures, recordings, drops, downloads and clipboard
 * contents, and checks which attachments and notices result. The fixture supplies codecs with
 * predictable sizes, a transcoder the test finishes by hand, a fetch that answers at once and a
 * drop folder of its own. Files are taken in asynchronously, so tests run the main queue until
 * nothing is in flight before they look at the pending list. The limits that recur are six
 * attachments per message, 5,242,880 bytes per picture and 31,457,280 bytes per clip.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "Brenlow/models/feedback/WexoFeedbackComposerVM.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Codecs whose sizes the test controls: "PIC:WxH" decodes to a W × H picture;
// a PNG takes 4 bytes a pixel and a JPEG half a byte.
WexoFeedbackCodecs sized_codecs(double png_per_pixel = 4, double jpeg_per_pixel = 0.5) {
  WexoFeedbackCodecs c;
  // Only the 24 bytes after the mark are looked at, so a test can pad the file to several
  // megabytes without changing the picture. Anything without the mark fails to decode.
  c.decode = [](std::string_view bytes, std::string_view) -> FeedbackPictureRef {
    if (!bytes.starts_with("PIC:")) return nullptr;
    int w = 0, h = 0;
    if (std::sscanf(std::string(bytes.substr(4, 24)).c_str(), "%dx%d", &w, &h) != 2) return nullptr;
    auto p = std::make_shared<FeedbackPicture>();
    p->width = w;
    p->height = h;
    p->rgba.assign(static_cast<std::size_t>(w) * h * 4, 200);
    return p;
  };
  c.encode_png = [png_per_pixel](const FeedbackPicture& p) {
    return std::optional<std::string>(std::string(static_cast<std::size_t>(p.width * png_per_pixel * p.height), 'P'));
  };
  c.encode_jpeg = [jpeg_per_pixel](const FeedbackPicture& p, double quality) {
    // The check sits inside the codec, so each JPEG encoding in these tests also confirms the
    // quality asked for.
    EXPECT_EQ(quality, 0.8);
    return std::optional<std::string>(std::string(static_cast<std::size_t>(p.width * jpeg_per_pixel * p.height), 'J'));
  };
  return c;
}

FeedbackPictureRef picture(int w, int h) {
  auto p = std::make_shared<FeedbackPicture>();
  p->width = w;
  p->height = h;
  p->rgba.assign(static_cast<std::size_t>(w) * h * 4, 9);
  return p;
}

WexoFeedbackAttachment filler(int i) {
  WexoFeedbackAttachment a;
  a.id = std::to_string(i);
  a.name = "f" + std::to_string(i) + ".png";
  a.mime = "image/png";
  a.data = "x";
  return a;
}

// A transcoder the test finishes by hand.
class ManualTranscoder : public WexoFeedbackTranscoding {
 public:
  void transcode(const std::string& source, Progress progress, Completion completion) override {
    this->source = source;
    this->progress = std::move(progress);
    this->completion = std::move(completion);
  }
  // Cancelling only sets the flag. The stored callbacks stay usable, so a test can deliver a
  // result that comes too late.
  void cancel() override { cancelled = true; }
  std::string source;
  Progress progress;
  Completion completion;
  bool cancelled = false;
};

class Composer : public ::testing::Test {
 protected:
  Composer() {
    platform::mark_main_thread();
    // The folder's initial mode depends on the process's umask, so it is set to 0700 explicitly
    // right after.
    fs::create_directory(drops_, ec_);
    ::chmod(drops_.c_str(), 0700);
  }
  std::unique_ptr<WexoFeedbackComposerVM> make(int pending = 0) {
    WexoFeedbackComposerVM::Environment env;
    env.codecs = sized_codecs();
    // Each transcoder is remembered as it is made, and the test drives it by its index.
    env.make_transcoder = [this] {
      transcoders_.push_back(std::make_shared<ManualTranscoder>());
      return transcoders_.back();
    };
    env.fetch = [this](platform::HttpRequest r, std::function<void(platform::HttpResponse)> done) {
      fetched_.push_back(r);
      platform::HttpResponse response;
      response.status = 200;
      response.body = "PIC:3x3";
      // The content type carries a parameter on purpose; the intake has to recognise image/png in
      // front of it.
      response.headers = {{"content-type", "image/png; charset=binary"}};
      done(std::move(response));
    };
    env.drop_folder = [this]() -> std::optional<fs::path> { return drops_; };
    auto vm = std::make_unique<WexoFeedbackComposerVM>(std::move(env));
    std::vector<WexoFeedbackAttachment> list;
    for (int i = 0; i < pending; ++i) list.push_back(filler(i));
    // The slots are filled with artwork, which needs no decoding; only the names come from the
    // filler attachments.
    for (auto& a : list) vm->addArtwork("<svg/>", a.name);
    return vm;
  }
  fs::path file(const std::string& name, const std::string& bytes) {
    fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  // A failed ASSERT leaves only this helper, not the test that called it. After a time-out the
  // test goes on but is marked as failed.
  static void settle(WexoFeedbackComposerVM& vm) {
    ASSERT_TRUE(platform::run_main_queue_until([&] { return vm.intakeInFlight() == 0; }, 20s));
  }

  korvi::testing::TempDir dir_;
  std::error_code ec_;
  fs::path drops_ = dir_ / "drops";
  std::vector<std::shared_ptr<ManualTranscoder>> transcoders_;
  std::vector<platform::HttpRequest> fetched_;
};

// The padding follows the head, so the decoder still finds its mark and size at the start.
std::string padded(std::string head, std::size_t size) {
  head.resize(size, ' ');
  return head;
}

TEST_F(Composer, files_take_their_form_and_their_slots) {
  const std::uint64_t limit = 5242880;
  const std::string L = platform::format_byte_count(limit);
  // The re-encoded case works because 1000 x 1000 pixels at 4 bytes make a PNG of 4,000,000 bytes,
  // under the limit. The PDF takes two slots: with four pending it just fits, with five it is
  // refused as a whole instead of sending one half.
  struct Case {
    const char* label;
    int pending;
    std::string name;
    std::string bytes;
    std::vector<std::pair<std::string, std::string>> added;  // name, MIME type
    std::optional<std::string> notice;
  } cases[] = {
      {"a PNG at the limit goes as it is", 0, "shot.png", padded("PIC:4x4", limit), {{"shot.png", "image/png"}},
       std::nullopt},
      {"one byte more is re-encoded", 0, "shot.png", padded("PIC:1000x1000", limit + 1), {{"shot.png", "image/png"}},
       "\u201Cshot.png\u201D: recompressed to fit " + L + "."},
      {"SVG over the limit", 0, "art.svg", padded("<svg>", limit + 1), {},
       "\u201Cart.svg\u201D: SVG is " + platform::format_byte_count(limit + 1) + ", over the " + L +
           " per-file limit."},
      {"HEIC is converted", 0, "photo.HEIC", "PIC:8x8", {{"photo.png", "image/png"}},
       "\u201Cphoto.HEIC\u201D: converted from .heic to PNG."},
      {"a convertible file that does not decode", 0, "x.tiff", "garbage", {},
       "\u201Cx.tiff\u201D: \u201C.tiff\u201D is not an image format we can send \u2014 attach a PNG, JPEG or SVG "
       "(or paste a screenshot)."},
      {"an empty file", 0, "empty.png", "", {}, "\u201Cempty.png\u201D: could not be read."},
      {"a PDF gives a preview and the zipped original", 4, "doc.pdf", padded("PIC:10x10", 5000),
       {{"doc.png", "image/png"}, {"doc.pdf.zip", "application/zip"}}, std::nullopt},
      {"a PDF needs two slots", 5, "doc.pdf", padded("PIC:10x10", 5000), {},
       "\u201Cdoc.pdf\u201D needs 2 attachment slots and only 1 are left \u2014 send it in a separate message."},
      {"a file that is no picture is only zipped", 0, "notes.sketch", "hello sketch", {{"notes.sketch.zip", "application/zip"}},
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto vm = make(c.pending);
    vm->addFiles({file(c.name, c.bytes)});
    settle(*vm);
    // A wrong count stops the test here, since the loop below indexes into the list.
    ASSERT_EQ(vm->pending().size(), c.pending + c.added.size());
    for (std::size_t i = 0; i < c.added.size(); ++i) {
      EXPECT_EQ(vm->pending()[c.pending + i].name, c.added[i].first);
      EXPECT_EQ(vm->pending()[c.pending + i].mime, c.added[i].second);
    }
    // A case without a notice of its own is judged by what it added: two attachments mean the PDF
    // pair, whose notice is matched in part; a lone zip must be marked as an archive; anything
    // else must leave no notice.
    if (c.notice)
      EXPECT_EQ(vm->attachNotice(), c.notice);
    else if (c.added.size() == 2)
      EXPECT_NE(vm->attachNotice()->find("preview rasterized to PNG; original sent zipped as"), std::string::npos);
    else if (c.added.size() == 1 && c.added[0].second == "application/zip")
      EXPECT_TRUE(vm->pending().back().isArchive);
    else
      EXPECT_FALSE(vm->attachNotice().has_value());
  }
}

// A file past the intake's limit is refused by its size, before a byte of it
// is read (the file here is sparse: reading it would take 257 MiB).
TEST_F(Composer, huge_files_are_refused_unread) {
  for (const char* name : {"huge.pdf", "huge.png"}) {
    const fs::path big = dir_ / name;
    std::ofstream(big).put('x');
    // One MiB past the limit. The stream is a temporary and is closed by the end of its statement,
    // so the file can be resized here.
    fs::resize_file(big, WexoFeedbackComposerVM::kMaxIntakeFileBytes + (1 << 20));
    auto vm = make();
    vm->addFiles({big});
    settle(*vm);
    EXPECT_TRUE(vm->pending().empty());
    EXPECT_EQ(vm->attachNotice(), std::string("\u201C") + name + "\u201D: is " +
                                      platform::format_byte_count(fs::file_size(big)) + ", too large to attach.");
  }
}

TEST_F(Composer, a_full_composer_adds_nothing_more) {
  auto vm = make(6);
  vm->addFiles({file("a.png", "PIC:2x2"), file("b.png", "PIC:2x2")});
  settle(*vm);
  EXPECT_EQ(vm->pending().size(), 6u);
  // Two files were refused, but the notice names only the first.
  EXPECT_EQ(vm->attachNotice(), "Only 6 attachments per message \u2014 \u201Ca.png\u201D was not added.");

  auto five = make(5);
  // One slot is free, so the first picture is taken and the other two are dropped. Its name
  // carries the number of the slot it fills, 6.
  five->addImages({picture(2, 2), picture(3, 3), picture(4, 4)});
  EXPECT_EQ(five->pending().size(), 6u);
  EXPECT_EQ(five->pending()[5].name, "screenshot-6.png");
  EXPECT_EQ(five->attachNotice(), "Only 6 attachments per message \u2014 extra images were not added.");
  EXPECT_FALSE(five->addArtwork("<svg/>", "more.svg"));
}

TEST_F(Composer, pictures_are_encoded_to_fit) {
  const std::string L = platform::format_byte_count(5242880);
  struct Case {
    int w, h;
    double png_cost, jpeg_cost;  // bytes a pixel
    std::optional<std::string> mime, note;
  } cases[] = {
      {100, 100, 4, 0.5, "image/png", std::nullopt},
      {1280, 1024, 4, 0.5, "image/png", std::nullopt},  // a PNG of exactly 5,242,880 bytes
      {1280, 1025, 4, 0.5, "image/jpeg", "recompressed to JPEG to fit " + L},
      {1280, 1025, 4, 5, "image/jpeg", "scaled to 75% JPEG to fit " + L},
      {1280, 1025, 4, 50, "image/jpeg", "scaled to 25% JPEG to fit " + L},
      {1280, 1025, 4, 150, "image/jpeg", "scaled to 15% JPEG to fit " + L},
      {1280, 1025, 4, 400, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    // 1280 x 1025 pixels at 4 bytes give 5,248,000 bytes, just too many for a PNG. A JPEG at 5
    // bytes a pixel is too large at full size but fits at 75 percent: 960 x 769 x 5 = 3,691,200.
    // At 150 bytes it takes 15 percent: 192 x 154 x 150 = 4,435,200. At 400 bytes even that size
    // is over the limit, so nothing is returned.
    std::optional<WexoEncodedUpload> out = encodeImageForUpload(*picture(c.w, c.h), sized_codecs(c.png_cost, c.jpeg_cost));
    ASSERT_EQ(out.has_value(), c.mime.has_value()) << c.jpeg_cost;
    if (!out) continue;
    EXPECT_EQ(out->mime, *c.mime) << c.jpeg_cost;
    EXPECT_EQ(out->note, c.note) << c.jpeg_cost;
    EXPECT_LE(out->data.size(), 5242880u);
  }
}

TEST_F(Composer, bitmaps_scale_with_halves_rounded_away_from_zero) {
  struct Case {
    int w, h;
    double scale;
    int out_w, out_h;
  } cases[] = {{3, 5, 0.5, 2, 3}, {0, 0, 1.0, 1, 1}, {1, 1, 0.15, 1, 1}, {100, 40, 0.35, 35, 14}};
  for (const Case& c : cases) {
    FeedbackPictureRef out = renderBitmap(*picture(c.w, c.h), c.scale);
    EXPECT_EQ(out->width, c.out_w);
    EXPECT_EQ(out->height, c.out_h);
    EXPECT_EQ(out->rgba.size(), static_cast<std::size_t>(c.out_w) * c.out_h * 4);
  }
  // A half-transparent edge does not darken the average.
  auto p = std::make_shared<FeedbackPicture>();
  p->width = 2;
  p->height = 1;
  // One opaque white pixel beside a transparent black one. Colour is weighted by alpha and stays
  // 255, while alpha averages to 127.5 and rounds to 128; a plain average would turn the colour
  // grey.
  p->rgba = {255, 255, 255, 255, 0, 0, 0, 0};
  FeedbackPictureRef half = renderBitmap(*p, 0.5);
  EXPECT_EQ(half->rgba, (std::vector<std::uint8_t>{255, 255, 255, 128}));
}

TEST_F(Composer, one_recording_compresses_at_a_time) {
  struct Case {
    int pending;
    std::optional<std::string> reason;
  } cases[] = {
      {4, std::nullopt},
      {5, "a video needs 2 of the 6 attachment slots (the clip and its poster frame) and only 1 is left \u2014 "
          "remove an attachment or send it in a separate message"},
      {6, "a video needs 2 of the 6 attachment slots (the clip and its poster frame) and only 0 are left \u2014 "
          "remove an attachment or send it in a separate message"},
  };
  for (const Case& c : cases) {
    auto vm = make(c.pending);
    EXPECT_EQ(vm->attachVideo("/clips/a.mov"), c.reason) << c.pending;
  }
  // The accepted case above made a transcoder of its own; without this, index 0 would still mean
  // that one.
  transcoders_.clear();
  auto vm = make();
  ASSERT_FALSE(vm->attachVideo("/clips/first.mov").has_value());
  EXPECT_EQ(vm->attachVideo("/clips/second.mp4"),
            "one video at a time \u2014 wait for \u201Cfirst.mov\u201D to finish compressing");
  ASSERT_EQ(transcoders_.size(), 1u);

  // Progress shows; after Cancel neither progress nor the result lands.
  std::shared_ptr<ManualTranscoder> first = transcoders_[0];
  first->progress(0.5, 2);
  // Callbacks reach the composer through the main queue, so it has to run before their effect can
  // be seen.
  platform::run_main_queue_for(5ms);
  EXPECT_EQ(vm->videoJob()->pass, 2);
  vm->cancelVideo();
  EXPECT_TRUE(first->cancelled);
  ASSERT_FALSE(vm->attachVideo("/clips/second.mp4").has_value());
  WexoFeedbackVideoResult stale;
  stale.name = "first.mp4";
  stale.data = "mp4";
  // The cancelled recording reports while the second one is running. Neither its progress nor its
  // clip may be credited to the new job.
  first->progress(0.9, 3);
  first->completion(stale);
  platform::run_main_queue_for(5ms);
  EXPECT_TRUE(vm->pending().empty());
  EXPECT_EQ(vm->videoJob()->name, "second.mp4");
  EXPECT_EQ(vm->videoJob()->progress, 0);

  // The second finishes: clip and poster, then no second recording.
  WexoFeedbackVideoResult done;
  done.name = "second.mp4";
  // Exactly the largest clip allowed, 30 MiB; one byte is added at the end of the test.
  done.data = std::string(31457280, 'v');
  done.posterName = "second-poster.png";
  done.posterMime = "image/png";
  done.posterPNG = "png";
  done.note = "recompressed to 15 fps H.264";
  done.width = 640;
  done.height = 360;
  transcoders_[1]->completion(done);
  platform::run_main_queue_for(5ms);
  ASSERT_EQ(vm->pending().size(), 2u);
  EXPECT_TRUE(vm->pending()[0].isVideo);
  EXPECT_TRUE(vm->pending()[1].isVideoPoster);
  EXPECT_EQ(vm->attachNotice(), "\u201Csecond.mp4\u201D: recompressed to 15 fps H.264.");
  EXPECT_FALSE(vm->videoJob().has_value());
  EXPECT_EQ(vm->attachVideo("/clips/third.mov"), "only one video per message \u2014 send this one separately");
  // The clip and its poster go together, which frees both slots.
  vm->removeVideoAttachments();
  EXPECT_TRUE(vm->pending().empty());

  // A JPEG poster keeps its own name and type in the report.
  WexoFeedbackVideoResult jpeg_poster = done;
  jpeg_poster.posterName = "second-poster.jpg";
  jpeg_poster.posterMime = "image/jpeg";
  // The field's name says PNG, but the bytes may be of another type; posterMime decides what is
  // reported.
  jpeg_poster.posterPNG = "\xFF\xD8\xFFjpeg";
  vm->addVideoResult(jpeg_poster, "second.mov");
  ASSERT_EQ(vm->pending().size(), 2u);
  EXPECT_EQ(vm->pending()[1].name, "second-poster.jpg");
  EXPECT_EQ(vm->pending()[1].mime, "image/jpeg");
  vm->removeVideoAttachments();

  // One byte over the cap is refused.
  done.data.push_back('v');
  vm->addVideoResult(done, "big.mov");
  EXPECT_TRUE(vm->pending().empty());
  EXPECT_EQ(vm->attachNotice()->rfind("\u201Cbig.mov\u201D is too long to send (max ", 0), 0u);
}

TEST_F(Composer, dropped_data_waits_in_a_private_folder_until_its_intake) {
  auto vm = make();
  // Only the last part of the given name is kept, and the extension comes from the MIME type.
  vm->addDroppedData("../../etc/passwd-art", std::string("image/png"), "PIC:5x5");
  settle(*vm);
  ASSERT_EQ(vm->pending().size(), 1u);
  EXPECT_EQ(vm->pending()[0].name, "passwd-art.png");
  EXPECT_TRUE(fs::is_empty(drops_));
  struct stat st{};
  ASSERT_EQ(::stat(drops_.c_str(), &st), 0);
  // The mask strips the file type bits, leaving the permissions: the owner alone may enter the
  // folder.
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A dropped movie is copied there and removed once its compression ends.
  fs::path movie = file("screen.mov", "not really a movie");
  EXPECT_TRUE(vm->acceptDrop({{WexoFeedbackDropItem::Kind::movie, "", movie.string(), nullptr, ""}}));
  settle(*vm);
  ASSERT_EQ(transcoders_.size(), 1u);
  // The copy lies one level down, in a subfolder of the drop folder. Both must be gone after the
  // compression ends, even when it ends in an error.
  EXPECT_EQ(fs::path(transcoders_[0]->source).parent_path().parent_path(), drops_);
  EXPECT_TRUE(fs::exists(transcoders_[0]->source));
  transcoders_[0]->completion(WexoAttachError{"has no video track we can read"});
  platform::run_main_queue_for(5ms);
  EXPECT_EQ(vm->attachNotice(), "\u201Cscreen.mov\u201D: has no video track we can read.");
  EXPECT_TRUE(fs::is_empty(drops_));
}

TEST_F(Composer, pictures_are_downloaded_over_https_only) {
  auto vm = make();
  vm->downloadImage("http://example.test/a.png");
  EXPECT_TRUE(fetched_.empty());
  // The address ends in a slash and so offers no file name; a stock name is used, with the
  // extension taken from the answer's content type.
  vm->downloadImage("https://example.test/pictures/");
  ASSERT_EQ(fetched_.size(), 1u);
  EXPECT_EQ(fetched_[0].max_response_bytes, WexoFeedbackComposerVM::kMaxDownloadBytes);
  EXPECT_EQ(fetched_[0].timeout, std::chrono::milliseconds(30000));
  platform::run_main_queue_for(5ms);
  settle(*vm);
  ASSERT_EQ(vm->pending().size(), 1u);
  EXPECT_EQ(vm->pending()[0].name, "dropped-image.png");
}

TEST_F(Composer, pasting_reports_what_it_found) {
  auto vm = make();
  EXPECT_FALSE(vm->pasteFromClipboard({}));
  EXPECT_EQ(vm->attachNotice(), "Nothing to attach: the clipboard holds no image.");

  WexoFeedbackPasteboard web;
  web.types = {"text/uri-list"};
  web.urls = {"https://example.test/shots/a.PNG?x=1"};
  EXPECT_TRUE(WexoFeedbackComposerVM::canPaste(web));
  EXPECT_TRUE(vm->pasteFromClipboard(web));
  // The fake fetch has already answered, but the result lands only when the main queue runs, so
  // the notice still speaks of the download. The name is taken without the query.
  EXPECT_EQ(vm->attachNotice(), "Downloading a.PNG\u2026");

  WexoFeedbackPasteboard text;
  text.types = {"text/plain"};
  text.data = {{"text/plain", "hello"}};
  EXPECT_FALSE(WexoFeedbackComposerVM::canPaste(text));

  // Raw data: PNG is preferred over TIFF whatever the listing order.
  WexoFeedbackPasteboard raw;
  raw.types = {"image/tiff", "image/png"};
  raw.data = {{"image/tiff", "PIC:7x7"}, {"image/png", "PIC:9x4"}};
  auto clean = make();
  EXPECT_TRUE(clean->pasteFromClipboard(raw));
  // The size tells which format was used: 9 x 4 is the PNG, while the TIFF listed first would give
  // 7 x 7.
  EXPECT_EQ(clean->attachNotice(), "Attached 1 image from the clipboard (9\u00D74 px).");

  WexoFeedbackPasteboard svg;
  svg.types = {"image/svg+xml"};
  svg.data = {{"image/svg+xml", "<svg/>"}};
  EXPECT_TRUE(clean->pasteFromClipboard(svg));
  // The number is the attachment's place in the message, here the second after the pasted picture.
  EXPECT_EQ(clean->pending().back().name, "selection-2.svg");
}

TEST(ClipDuration, texts) {
  struct Case {
    double seconds;
    const char* text;
  } cases[] = {{-1, "0:00"},         {INFINITY, "0:00"}, {NAN, "0:00"},       {59.5, "1:00"},
               {3599.4, "59:59"},    {3600, "1:00:00"},  {3725, "1:02:05"},   {0.4, "0:00"}};
  // Seconds are rounded before they are split, so 59.5 becomes a full minute. 3725 is 1 hour, 2
  // minutes and 5 seconds; negative, infinite and NaN lengths all read as zero.
  for (const Case& c : cases) EXPECT_EQ(clipDurationText(c.seconds), c.text) << c.seconds;
  // The count is fixed here, so adding or removing an extension means changing this number too.
  EXPECT_EQ(videoExtensions().size(), 16u);
}

}  // namespace

}  // namespace brenlow
