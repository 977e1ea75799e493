/*
 * Checks how a screen recording becomes a small H.264 clip with a poster picture, from the
 * arithmetic behind bit rate, frame rate and size up to the finished report. The sizing and poster
 * tests need no outside program. The others make their sources with ffmpeg, run a real job and
 * pump the main queue until the callbacks have brought a result or an error, so mark_main_thread
 * has to come before a job starts. They skip themselves where ffmpeg is not on the path.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include "Brenlow/models/feedback/WexoFeedbackComposerVM.h"
#include "Brenlow/models/feedback/WexoFeedbackVideoTranscoder.h"
#include "packages/utilities/app-support/feedback_payload.h"
#include "platform/main_queue.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using T = WexoFeedbackVideoTranscoder;

// The rates fit a budget of nine tenths of 31457280 bytes, in bits, divided by the seconds and cut
// to a whole number: 226492416 / 60 gives 3774873. At 20 seconds that would pass 11 million, so
// the ceiling of 9000000 applies. 1415 seconds still gives 160065, but 1416 would give 159952,
// below the floor of 160000, and there is no value.
TEST(TranscoderSizing, bit_rates_frame_rates_and_ladder_steps) {
  EXPECT_EQ(T::firstBitRate(20), 9000000);
  EXPECT_EQ(T::firstBitRate(1415), 160065);
  EXPECT_FALSE(T::firstBitRate(1416).has_value());
  EXPECT_EQ(T::firstBitRate(60), 3774873);
  EXPECT_EQ(T::firstBitRate(600), 377487);

  // Rates round to the nearest whole number within 1 to 15, so 12.5 gives 13 and 0.4 gives 1. A
  // nominal rate of 0 gives 15, not the minimum.
  struct Rate {
    double nominal;
    int fps;
  } rates[] = {{30, 15}, {60, 15}, {0, 15}, {12.4, 12}, {12.5, 13}, {0.4, 1}, {15, 15}};
  for (const Rate& r : rates) EXPECT_EQ(T::passFrameRate(r.nominal), r.fps) << r.nominal;

  // A step limits the longer side: step 0 takes 2880 down to 1920, step 3 down to 720. A picture
  // within the limit keeps its size, except that both sides become even, as 4:2:0 video needs:
  // 1001 becomes 1002, and 1 becomes 2 rather than 0.
  struct Ladder {
    long long bit_rate;
    double w, h;
    int step, out_w, out_h;
  } ladders[] = {
      {3774873, 2880, 1800, 0, 1920, 1200},
      {377487, 2880, 1800, 3, 720, 450},
      {9000000, 640, 360, 0, 640, 360},  // never enlarged
      {9000000, 1001, 563, 0, 1002, 564},
      {9000000, 563, 1001, 0, 564, 1002},
      {9000000, 1, 1, 0, 2, 2},
  };
  for (const Ladder& l : ladders) {
    const int step = T::firstLadderStep(l.bit_rate, 15, std::max(l.w, l.h));
    EXPECT_EQ(step, l.step) << l.w;
    EXPECT_EQ(T::outputSize(l.w, l.h, step), std::make_pair(l.out_w, l.out_h)) << l.w;
  }
  // A longer side of 540 scales 360 to 303.75, and the nearest even number is 304.
  EXPECT_EQ(T::outputSize(640, 360, 4), std::make_pair(540, 304));

  // The old rate is scaled by cap over actual size, then cut to 85 percent: 9000000 * 31457280 /
  // 40000000 is 7077888, which gives 6016204. A size of 0 gives 595000 out of 1000000, a tiny size
  // still lowers the rate by a tenth, and 170000 stops at the floor of 160000.
  EXPECT_EQ(T::shrunkBitRate(9000000, 40000000), 6016204);
  EXPECT_EQ(T::shrunkBitRate(1000000, 32000000), 835584);
  EXPECT_EQ(T::shrunkBitRate(1000000, 0), 595000);
  EXPECT_EQ(T::shrunkBitRate(1000000, 1000), 900000);
  EXPECT_EQ(T::shrunkBitRate(170000, 0), 160000);
}

// A poster whose PNG is over the attachment limit goes as JPEG, named and
// typed as one; a plain poster stays PNG.
TEST(TranscoderPoster, the_format_that_fits_names_and_types_the_poster) {
  // The noise uses the top byte of a linear congruential generator, whose low bits repeat soonest,
  // and the fixed seed keeps runs identical. The plain picture is a ramp across the columns, so
  // column 640 gives 128 and column 1279 gives 255. The ramp compresses well as PNG, the noise
  // hardly at all.
  auto picture = [](bool noisy) {
    auto p = std::make_shared<utilities::FeedbackPicture>();
    p->width = 1280;
    p->height = 1280;
    p->rgba.resize(std::size_t(1280) * 1280 * 4);
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < p->rgba.size(); ++i) {
      seed = seed * 1664525u + 1013904223u;
      p->rgba[i] = noisy ? static_cast<std::uint8_t>(seed >> 24) : static_cast<std::uint8_t>(i / 4 % 1280 / 5);
    }
    return p;
  };
  struct Case {
    bool noisy;
    const char* name;
    const char* mime;
    std::string magic;
  } cases[] = {
      {false, "clip-poster.png", "image/png", "\x89PNG"},
      {true, "clip-poster.jpg", "image/jpeg", "\xFF\xD8\xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WexoFeedbackVideoResult result;
    auto poster = picture(c.noisy);
    T::attachPoster(poster, "clip", &result);
    EXPECT_EQ(result.posterName, c.name);
    EXPECT_EQ(result.posterMime, c.mime);
    ASSERT_TRUE(result.posterPNG.has_value());
    EXPECT_EQ(result.posterPNG->substr(0, c.magic.size()), c.magic);
    EXPECT_LE(result.posterPNG->size(), utilities::kFeedbackMaxAttachmentBytes);
    // This compares pointers: the result shares the caller's picture instead of copying it.
    EXPECT_EQ(result.poster, poster);
  }
  // The noise really is too big as PNG: the choice above was forced.
  EXPECT_GT(std::size_t(1280) * 1280 * 4, utilities::kFeedbackMaxAttachmentBytes);

  WexoFeedbackVideoResult without;
  T::attachPoster(nullptr, "clip", &without);
  EXPECT_FALSE(without.posterPNG.has_value());
  EXPECT_FALSE(without.poster);
}

struct TranscodeRun {
  std::optional<WexoFeedbackVideoOutcome> outcome;
  std::vector<std::pair<double, int>> progress;
};

// Runs one job and returns what its callbacks recorded. If 120 seconds pass first, outcome is
// empty, so callers check it before reading.
TranscodeRun transcode(const fs::path& source, T::Clock clock = nullptr) {
  platform::mark_main_thread();
  auto transcoder = T::make(std::move(clock));
  // Both callbacks share ownership of the record, so one that arrives after a timed-out wait still
  // writes to live memory.
  auto run = std::make_shared<TranscodeRun>();
  transcoder->transcode(
      source.string(), [run](double f, int pass) { run->progress.emplace_back(f, pass); },
      [run](WexoFeedbackVideoOutcome o) { run->outcome = std::move(o); });
  platform::run_main_queue_until([&] { return run->outcome.has_value(); }, 120s);
  return *run;
}

// args holds the inputs and output options but not the output file, which ffmpeg expects last. A
// failure is recorded with ffmpeg's message and also returned, so the caller decides whether to
// stop.
bool make_clip(const fs::path& out, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"ffmpeg", "-v", "error", "-y"};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.push_back(out.string());
  std::string error;
  const bool ok = korvi::testing::run_program(argv, {}, &error);
  EXPECT_TRUE(ok) << error;
  return ok;
}

// Returns bare values, one to a line, because nw=1 drops the section wrappers and nk=1 the keys.
// Trailing line ends are cut so that the text compares directly with literals.
std::string probe(const fs::path& file, const std::string& entries, const std::string& streams = "v:0") {
  std::string out, error;
  EXPECT_TRUE(korvi::testing::run_program_output({"ffprobe", "-v", "error", "-select_streams", streams,
                                                  "-show_entries", entries, "-of", "default=nw=1:nk=1", file.string()},
                                                 &out, {}, &error))
      << error;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// Clips that FFmpeg's own test source makes, compressed and read back by
// ffprobe: H.264 High, at most 15 fps, the sized picture, no sound, the
// index before the media data, within the cap; and a poster frame.
TEST(Transcoder, clips_from_a_peer_pass_its_probe) {
  if (!korvi::testing::program_on_path("ffmpeg") || !korvi::testing::program_on_path("ffprobe"))
    GTEST_SKIP() << "ffmpeg is not installed";
  korvi::testing::TempDir dir;
  // Width and height are text because they are matched against ffprobe's output and the note. The
  // first source is generated at an even size and then cropped to 1001 by 563 in yuv444p, which
  // allows odd sides because its colour planes are not halved.
  struct Case {
    const char* label;
    std::vector<std::string> make;
    std::string width, height;
    int fps;
  } cases[] = {
      {"odd size at 60 fps with sound",
       {"-f", "lavfi", "-i", "testsrc2=size=1002x564:rate=60:duration=1.5,format=yuv444p,crop=1001:563:0:0", "-f",
        "lavfi", "-i", "sine=frequency=440:duration=1.5", "-c:v", "libx264", "-pix_fmt", "yuv444p", "-c:a", "aac",
        "-shortest"},
       "1002", "564", 15},
      {"portrait by rotation", {"-i", "@upright", "-c", "copy", "-metadata:s:v:0", "rotate=90"}, "360", "640", 15},
      {"slow frame rate, large picture",
       {"-f", "lavfi", "-i", "testsrc2=size=2880x1800:rate=10:duration=1", "-c:v", "mpeg4", "-q:v", "5"},
       "1920", "1200", 10},
  };
  // The rotated clip is an upright one whose display matrix turns it.
  const fs::path upright = dir / "upright.mp4";
  ASSERT_TRUE(make_clip(upright, {"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=30:duration=2", "-c:v", "libx264",
                                  "-pix_fmt", "yuv420p"}));
  int i = 0;
  for (Case& c : cases) {
    SCOPED_TRACE(c.label);
    ++i;
    const fs::path source = dir / ("source" + std::to_string(i) + (i == 3 ? ".avi" : i == 2 ? ".mp4" : ".mov"));
    // The table is built before the upright clip's path is known, so the placeholder is replaced
    // here, which is why c is not const.
    for (std::string& arg : c.make)
      if (arg == "@upright") arg = upright.string();
    if (!make_clip(source, c.make)) continue;
    TranscodeRun run = transcode(source);
    ASSERT_TRUE(run.outcome.has_value());
    // An error ends the test with its own text, before std::get would throw on it.
    if (auto* e = std::get_if<WexoAttachError>(&*run.outcome)) FAIL() << e->description;
    const auto& result = std::get<WexoFeedbackVideoResult>(*run.outcome);
    EXPECT_LE(result.data.size(), 31457280u);
    EXPECT_EQ(result.name, source.stem().string() + ".mp4");
    EXPECT_EQ(std::to_string(result.width), c.width);
    EXPECT_EQ(std::to_string(result.height), c.height);
    EXPECT_EQ(result.fps, c.fps);
    EXPECT_NE(result.note.find("fps H.264, " + c.width + "\u00D7" + c.height), std::string::npos) << result.note;
    ASSERT_TRUE(result.posterPNG.has_value());
    EXPECT_EQ(result.posterMime, "image/png");
    EXPECT_EQ(result.posterPNG->substr(1, 3), "PNG");
    ASSERT_TRUE(result.poster);
    // The poster fits a square of 1280 and is not enlarged: 1920 by 1200 becomes 1280 by 800,
    // while 360 by 640 stays as it is.
    const double fit = std::min({1.0, 1280.0 / result.width, 1280.0 / result.height});
    EXPECT_EQ(result.poster->width, std::lround(result.width * fit));
    EXPECT_EQ(result.poster->height, std::lround(result.height * fit));
    ASSERT_FALSE(run.progress.empty());
    EXPECT_EQ(run.progress.back(), std::make_pair(1.0, 1));

    // The number after the name keeps the clip from overwriting its source, since the result for
    // source2.mp4 is itself named source2.mp4.
    const fs::path clip = dir / (result.name + std::to_string(i));
    // The stream is a temporary that closes at the end of this statement, so the bytes are written
    // out before ffprobe opens the file.
    std::ofstream(clip, std::ios::binary) << result.data;
    EXPECT_EQ(probe(clip, "stream=codec_name,profile,width,height"), "h264\nHigh\n" + c.width + "\n" + c.height);
    const std::string rate = probe(clip, "stream=avg_frame_rate");
    const auto slash = rate.find('/');
    ASSERT_NE(slash, std::string::npos);
    // The rate arrives as a fraction such as 15/1, and the small margin absorbs rounding in the
    // division.
    EXPECT_LE(std::stod(rate.substr(0, slash)) / std::stod(rate.substr(slash + 1)), 15.0 + 1e-9) << rate;
    EXPECT_EQ(probe(clip, "stream=codec_type", "a"), "");
    // With moov ahead of mdat, a player can start before it has the whole file.
    const std::size_t moov = result.data.find("moov"), mdat = result.data.find("mdat");
    ASSERT_NE(moov, std::string::npos);
    EXPECT_LT(moov, mdat);
  }
  // Nothing is left behind in the private work folders.
  for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
    EXPECT_FALSE(entry.path().filename().string().starts_with("wexo-feedback-") &&
                 fs::is_directory(entry.path()) && !fs::is_empty(entry.path()))
        << entry.path();
}

TEST(Transcoder, unusable_sources_fail_with_a_sentence) {
  if (!korvi::testing::program_on_path("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
  korvi::testing::TempDir dir;
  const fs::path sound = dir / "sound.m4a";
  ASSERT_TRUE(make_clip(sound, {"-f", "lavfi", "-i", "sine=duration=1", "-c:a", "aac"}));
  const fs::path text = dir / "notes.mov";
  std::ofstream(text) << "this is not a movie";
  const fs::path blink = dir / "blink.mp4";
  ASSERT_TRUE(make_clip(blink, {"-f", "lavfi", "-i", "testsrc2=size=64x64:rate=25", "-frames:v", "1", "-c:v",
                                "libx264"}));
  // The sources are sound without a picture, text under a movie name, a file that is never
  // created, and a single frame at 25 fps. Only the start of each sentence is compared, so details
  // after the dash may vary.
  struct Case {
    fs::path source;
    std::string starts;
  } cases[] = {
      {sound, "has no video track we can read"},
      {text, "could not be read \u2014 "},
      {dir / "missing.mov", "could not be read \u2014 "},
      {blink, "is empty or its duration could not be read"},
  };
  for (const Case& c : cases) {
    TranscodeRun run = transcode(c.source);
    ASSERT_TRUE(run.outcome.has_value()) << c.source;
    auto* e = std::get_if<WexoAttachError>(&*run.outcome);
    ASSERT_NE(e, nullptr) << c.source;
    EXPECT_TRUE(e->description.starts_with(c.starts)) << e->description;
  }
}

// A pass that runs past four times the clip plus a minute has hung: it fails
// as timed out and leaves no files. The clock jumps ten minutes a reading.
TEST(Transcoder, a_pass_past_its_time_limit_fails_as_timed_out) {
  if (!korvi::testing::program_on_path("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
  korvi::testing::TempDir dir;
  const fs::path source = dir / "slow.mov";
  ASSERT_TRUE(make_clip(source, {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30:duration=1.5", "-c:v",
                                 "libx264", "-pix_fmt", "yuv420p"}));
  // For this clip of 1.5 seconds the limit is 4 * 1.5 + 60 = 66 seconds. The first reading returns
  // origin and the second is 600 seconds later, so the first check after the start is already past
  // the limit. The counter is atomic so that the clock may be read from another thread.
  auto readings = std::make_shared<std::atomic<int>>(0);
  const auto origin = std::chrono::steady_clock::now();
  TranscodeRun run = transcode(source, [readings, origin] { return origin + std::chrono::minutes(10) * (*readings)++; });
  ASSERT_TRUE(run.outcome.has_value());
  auto* e = std::get_if<WexoAttachError>(&*run.outcome);
  ASSERT_NE(e, nullptr) << "the pass was not stopped";
  EXPECT_EQ(e->description, "could not be re-encoded \u2014 timed out");
  EXPECT_EQ(readings->load(), 2) << "stopped at its first look at the clock";

  // A clock that stands still lets the same clip through.
  TranscodeRun steady = transcode(source, [origin] { return origin; });
  ASSERT_TRUE(steady.outcome.has_value());
  EXPECT_TRUE(std::holds_alternative<WexoFeedbackVideoResult>(*steady.outcome));
}

TEST(Transcoder, a_cancelled_job_delivers_nothing_and_leaves_no_files) {
  if (!korvi::testing::program_on_path("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
  platform::mark_main_thread();
  korvi::testing::TempDir dir;
  const fs::path source = dir / "long.mov";
  // Eight seconds of video leave enough work for the job to be still running when its first
  // progress report arrives.
  ASSERT_TRUE(make_clip(source, {"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30:duration=8", "-c:v",
                                 "libx264", "-preset", "ultrafast"}));
  auto transcoder = T::make();
  bool completed = false;
  int reports = 0;
  // The callbacks hold references to locals, so the test should not return while the job can still
  // call them; waiting for weak to expire serves that too.
  transcoder->transcode(source.string(), [&](double, int) { ++reports; }, [&](WexoFeedbackVideoOutcome) { completed = true; });
  ASSERT_TRUE(platform::run_main_queue_until([&] { return reports > 0; }, 60s));
  transcoder->cancel();
  std::weak_ptr<T> weak = transcoder;
  transcoder.reset();
  // The job lets go of the transcoder once it has noticed.
  ASSERT_TRUE(platform::run_main_queue_until([&] { return weak.expired(); }, 60s));
  // A completion already posted to the main queue gets 50 ms to show itself before the check.
  platform::run_main_queue_for(50ms);
  EXPECT_FALSE(completed);
}

// The composer's road with the real transcoder: the clip and its poster are
// attached and the report that carries them is accepted.
TEST(Transcoder, a_recording_reaches_the_report_as_clip_and_poster) {
  if (!korvi::testing::program_on_path("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
  platform::mark_main_thread();
  korvi::testing::TempDir dir;
  const fs::path source = dir / "screen.mov";
  ASSERT_TRUE(make_clip(source, {"-f", "lavfi", "-i", "testsrc2=size=800x500:rate=30:duration=1.5", "-c:v",
                                 "libx264", "-pix_fmt", "yuv420p"}));
  WexoFeedbackComposerVM::Environment env;
  env.make_transcoder = [] { return T::make(); };
  WexoFeedbackComposerVM vm(std::move(env));
  vm.addFiles({source});
  ASSERT_TRUE(platform::run_main_queue_until([&] { return vm.pending().size() == 2; }, 120s)) << vm.attachNotice().value_or("");
  EXPECT_TRUE(vm.pending()[0].isVideo);
  EXPECT_EQ(vm.pending()[0].name, "screen.mp4");
  EXPECT_EQ(vm.pending()[0].pixelWidth, 800);
  EXPECT_TRUE(vm.pending()[1].isVideoPoster);
  EXPECT_EQ(vm.pending()[1].name, "screen-poster.png");
  // rfind at position 0 tests for a prefix only, so the text after the last comma is left open.
  EXPECT_EQ(vm.attachNotice()->rfind("\u201Cscreen.mov\u201D: recompressed to 15 fps H.264, 800\u00D7500, ", 0), 0u)
      << *vm.attachNotice();
  std::optional<nlohmann::json> body = utilities::buildFeedbackPayload("clip", vm.pending(), "palette");
  ASSERT_TRUE(body.has_value());
  // The clip lasts 1.5 seconds, and the payload carries it as 2 whole seconds.
  EXPECT_EQ((*body)["context"]["video"]["duration"], 2);
  EXPECT_EQ((*body)["context"]["video"]["width"], 800);
}

}  // namespace

}  // namespace brenlow
