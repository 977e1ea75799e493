/*
 * Checks the report builder without sending anything: which attachments it accepts, what it puts
 * in the body, and what it keeps out. Two helpers make attachments of an exact size, and
 * buildFeedbackPayload turns a message, those attachments and a source name into a JSON body, or
 * into nothing when one of them is refused. The tests then read fields straight from that body.
 * The last one writes body, schema and raw bytes to a folder and lets a Python process compare
 * them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "packages/utilities/app-support/feedback_payload.h"
#include "platform/base64.h"
#include "platform/main_queue.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace utilities {

namespace {

// The contents are one repeated byte, since the tests that use it look at size and declared type
// and not at a real picture. isVideo keeps its default here; recording() is what sets it.
WexoFeedbackAttachment attachment(std::string name, std::string mime, std::size_t bytes, char fill = 'a') {
  WexoFeedbackAttachment a;
  a.name = std::move(name);
  a.mime = std::move(mime);
  a.data.assign(bytes, fill);
  return a;
}

// Duration and dimensions are optional so that a clip whose properties could not be read can be
// built as well.
WexoFeedbackAttachment recording(std::size_t bytes, std::optional<double> duration, std::optional<int> w,
                                 std::optional<int> h) {
  WexoFeedbackAttachment a = attachment("clip.mp4", "video/mp4", bytes, 'v');
  a.isVideo = true;
  a.duration = duration;
  a.pixelWidth = w;
  a.pixelHeight = h;
  return a;
}

class FeedbackPayload : public ::testing::Test {
 protected:
  // Runs before the test body, so the thread is already marked as the main one when the builder is
  // called.
  FeedbackPayload() { platform::mark_main_thread(); }
};

TEST_F(FeedbackPayload, attachments_are_checked_all_or_nothing) {
  // 5 × 1024 × 1024 bytes, the limit for pictures and zipped originals. Recordings get 30 × 1024 ×
  // 1024. Both limits are inclusive: the exact size is built and one byte more is refused.
  const std::size_t limit = 5242880;
  const std::size_t video_limit = 31457280;
  struct Case {
    const char* label;
    std::vector<WexoFeedbackAttachment> attachments;
    bool built;
  } cases[] = {
      {"no attachments", {}, true},
      {"PNG at the limit", {attachment("a.png", "image/png", limit)}, true},
      {"PNG one byte over", {attachment("a.png", "image/png", limit + 1)}, false},
      {"one bad attachment refuses the others too",
       {attachment("a.png", "image/png", 10), attachment("b.jpg", "image/jpeg", limit + 1)},
       false},
      {"MIME types compare exactly", {attachment("a.png", "IMAGE/PNG", 10)}, false},
      {"unknown type", {attachment("a.txt", "text/plain", 10)}, false},
      {"zipped original", {attachment("a.pdf.zip", "application/zip", limit)}, true},
      {"zipped original over the limit", {attachment("a.pdf.zip", "application/zip", limit + 1)}, false},
      {"every picture type",
       {attachment("a.gif", "image/gif", 1), attachment("a.webp", "image/webp", 1),
        attachment("a.svg", "image/svg+xml", 1)},
       true},
      {"recording at its limit", {recording(video_limit, 2, 2, 2)}, true},
      {"recording one byte over", {recording(video_limit + 1, 2, 2, 2)}, false},
      {"a picture may not use the recording's limit", {attachment("a.png", "image/png", limit + 2)}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::optional<nlohmann::json> body = buildFeedbackPayload("hello", c.attachments, "palette");
    // Stops the test on a mismatch, so the continue below is reached just by cases that were meant
    // to be refused.
    ASSERT_EQ(body.has_value(), c.built);
    if (!body) continue;
    // Images keep the number and the order of the attachments, which is what allows the comparison
    // by index.
    ASSERT_EQ((*body)["images"].size(), c.attachments.size());
    for (std::size_t i = 0; i < c.attachments.size(); ++i) {
      const nlohmann::json& image = (*body)["images"][i];
      EXPECT_EQ(image["name"], c.attachments[i].name);
      EXPECT_EQ(image["mime"], c.attachments[i].mime);
      std::string decoded;
      ASSERT_TRUE(platform::base64_decode_strict(image["dataB64"].get<std::string>(), &decoded));
      // Compared inside EXPECT_TRUE because EXPECT_EQ would print both strings on failure, and
      // these run to 30 MB.
      EXPECT_TRUE(decoded == c.attachments[i].data);
    }
  }
}

// Duration is rounded to whole seconds with halves going up: 12.5 gives 13 and 2.4 gives 2.
// Unknown values become 0 and are not left out, and fps is 15 throughout. With two recordings, the
// entry describes the first and ignores the second.
TEST_F(FeedbackPayload, the_first_recording_is_described_in_the_context) {
  struct Case {
    std::vector<WexoFeedbackAttachment> attachments;
    nlohmann::json video;  // null: no entry
  } cases[] = {
      {{}, nullptr},
      {{attachment("a.png", "image/png", 3)}, nullptr},
      {{recording(100, 12.5, 1280, 720)},
       {{"name", "clip.mp4"}, {"bytes", 100}, {"duration", 13}, {"fps", 15}, {"width", 1280}, {"height", 720}}},
      {{recording(7, std::nullopt, std::nullopt, std::nullopt)},
       {{"name", "clip.mp4"}, {"bytes", 7}, {"duration", 0}, {"fps", 15}, {"width", 0}, {"height", 0}}},
      {{recording(100, 2.4, 4, 2), recording(50, 9, 8, 8)},
       {{"name", "clip.mp4"}, {"bytes", 100}, {"duration", 2}, {"fps", 15}, {"width", 4}, {"height", 2}}},
  };
  for (const Case& c : cases) {
    std::optional<nlohmann::json> body = buildFeedbackPayload("m", c.attachments, "window");
    ASSERT_TRUE(body.has_value());
    const nlohmann::json& context = (*body)["context"];
    EXPECT_EQ(context["source"], "window");
    // Without a recording the key itself must be missing; a null entry would fail here.
    if (c.video.is_null())
      EXPECT_FALSE(context.contains("video"));
    else
      EXPECT_EQ(context["video"], c.video);
  }
}

// The home folder is shortened where it ends at a path separator. With HOME as /home/u,
// "/home/u/Pictures/a.png" becomes "~/Pictures/a.png", while "/home/ux/b" is a different folder
// that merely starts the same way and stays as written.
TEST_F(FeedbackPayload, the_body_names_no_computer_and_no_home_folder) {
  const char* home = std::getenv("HOME");
  ASSERT_NE(home, nullptr);
  const std::string text = std::string("crash in ") + home + "/Pictures/a.png and " + home + "x/b";
  std::optional<nlohmann::json> body = buildFeedbackPayload(text, {}, "palette");
  ASSERT_TRUE(body.has_value());
  EXPECT_EQ((*body)["message"], std::string("crash in ~/Pictures/a.png and ") + home + "x/b");
  EXPECT_FALSE((*body)["context"].contains("host"));
  for (const char* key : {"type", "app", "bundle", "version", "os", "message", "ts", "build_type", "repo", "context",
                          "images"})
    EXPECT_TRUE(body->contains(key)) << key;
  // The loop above proves that the eleven keys are there, and the size proves that there is no
  // twelfth. A new top-level key has to be added in both places.
  EXPECT_EQ(body->size(), 11u);
  EXPECT_EQ((*body)["type"], "feedback");
  EXPECT_EQ((*body)["app"], "Korvi");
  EXPECT_EQ((*body)["context"]["appName"], "Korvi");
  EXPECT_TRUE((*body)["ts"].is_number_integer());
}

// Upper case is accepted here, although the payload builder refuses "IMAGE/PNG". Several types can
// share an extension, as image/jpg and image/jpeg do, and an unknown or absent type gives no
// extension.
TEST_F(FeedbackPayload, mime_types_map_to_extensions) {
  struct Case {
    std::optional<std::string_view> mime;
    std::optional<std::string> extension;
  } cases[] = {
      {"image/png", "png"},       {"IMAGE/JPG", "jpg"},           {"image/jpeg", "jpg"},
      {"image/heif", "heic"},     {"image/svg+xml", "svg"},       {"application/postscript", "eps"},
      {"application/vnd.adobe.illustrator", "ai"}, {"text/plain", std::nullopt}, {std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(fileExtensionForMime(c.mime), c.extension) << c.mime.value_or("(none)");
}

// The top level, the images and the video entry are closed to extra keys. The context is open,
// except that the "not" clause rejects one containing "host". doc and video may be absent, but
// must have their listed keys when they appear. The dataB64 pattern checks the alphabet and the
// trailing padding, not the length, so the script's own decoding covers the rest.
constexpr const char* kFeedbackSchema = R"JSON({
  "$schema": "https://json-schema.org/draft/2020-12/schema",
  "type": "object",
  "required": ["type", "app", "bundle", "version", "os", "message", "ts", "build_type", "repo", "context", "images"],
  "additionalProperties": false,
  "properties": {
    "type": {"const": "feedback"}, "app": {"const": "Korvi"}, "bundle": {"type": "string"},
    "version": {"type": "string"}, "os": {"type": "string"}, "message": {"type": "string"},
    "ts": {"type": "integer"}, "build_type": {"enum": ["beta", "dev", "release"]}, "repo": {"type": "string"},
    "context": {
      "type": "object",
      "required": ["source", "repo", "appName", "bundle", "version", "engine", "locale"],
      "not": {"required": ["host"]},
      "properties": {
        "source": {"enum": ["palette", "window"]}, "appName": {"const": "Korvi"}, "engine": {"const": "skia"},
        "log_tail": {"type": "string"}, "screen": {"type": "string"},
        "doc": {"type": "object", "required": ["tool", "zoom", "color_mode"]},
        "video": {
          "type": "object", "additionalProperties": false,
          "required": ["name", "bytes", "duration", "fps", "width", "height"],
          "properties": {"name": {"type": "string"}, "bytes": {"type": "integer"}, "duration": {"type": "integer"},
                         "fps": {"const": 15}, "width": {"type": "integer"}, "height": {"type": "integer"}}
        }
      }
    },
    "images": {
      "type": "array", "maxItems": 6,
      "items": {
        "type": "object", "additionalProperties": false, "required": ["name", "mime", "dataB64"],
        "properties": {
          "name": {"type": "string"},
          "mime": {"enum": ["image/png", "image/jpeg", "image/gif", "image/webp", "image/svg+xml", "application/zip", "video/mp4"]},
          "dataB64": {"type": "string", "pattern": "^[A-Za-z0-9+/]*={0,2}$"}
        }
      }
    }
  }
})JSON";

// An outside validator reads the body against a schema of the report's
// tables, and every dataB64 decodes to the attachment's own bytes.
TEST_F(FeedbackPayload, bodies_validate_against_the_report_schema) {
  // A non-zero status covers both a missing interpreter and a missing module, and either one skips
  // the test.
  if (std::system("python3 -c 'import jsonschema' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3-jsonschema is not installed";
  korvi::testing::TempDir dir;
  // The sizes leave remainders of 2, 2 and 1 when divided by 3, so the encoded texts end in one,
  // one and two padding characters.
  std::vector<WexoFeedbackAttachment> attachments = {attachment("shot.png", "image/png", 1001, 'p'),
                                                     attachment("art.ai.zip", "application/zip", 77, 'z'),
                                                     recording(4099, 3.5, 640, 360)};
  // A byte that cannot occur in UTF-8 text, placed in the recording to show that the data travels
  // as bytes and not as characters.
  attachments[2].data[5] = '\xFF';
  std::optional<nlohmann::json> body = buildFeedbackPayload("hi", attachments, "palette");
  ASSERT_TRUE(body.has_value());
  std::ofstream(dir / "schema.json") << kFeedbackSchema;
  std::ofstream(dir / "body.json") << body->dump();
  // The index in the file name is how the script pairs a file with an image, so the names must
  // match its "/data-%d" and the images must keep the attachments' order.
  for (std::size_t i = 0; i < attachments.size(); ++i)
    std::ofstream(dir / ("data-" + std::to_string(i)), std::ios::binary) << attachments[i].data;
  // The script sits in single quotes for the shell, so its own strings use double quotes; a single
  // quote inside would end it early. check_schema runs first, so a malformed schema is reported as
  // such and not as a bad body. validate=True makes the decoder reject characters outside the
  // base64 alphabet, which it would otherwise skip.
  const std::string check =
      "python3 -c 'import base64, json, sys, jsonschema\n"
      "folder = sys.argv[1]\n"
      "schema = json.load(open(folder + \"/schema.json\"))\n"
      "jsonschema.Draft202012Validator.check_schema(schema)\n"
      "body = json.load(open(folder + \"/body.json\"))\n"
      "jsonschema.validate(body, schema, cls=jsonschema.Draft202012Validator)\n"
      "for i, image in enumerate(body[\"images\"]):\n"
      "    assert base64.b64decode(image[\"dataB64\"], validate=True) == open(folder + \"/data-%d\" % i, \"rb\").read()\n"
      "' '" +
      dir.path().string() + "'";
  // A failed validation or assert ends Python with a non-zero status, so this one comparison
  // covers the schema and the bytes.
  EXPECT_EQ(std::system(check.c_str()), 0);
}

}  // namespace

}  // namespace utilities
