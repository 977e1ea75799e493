/*
 * Checks which JSON the Nuvra records accept, what JSON they write back, and the sentences, paths
 * and file names built from them. The reading tests pass literal text through json::parse into a
 * record's fromJSON, which answers an empty optional when a rule is broken, and then compare
 * fields or toJSON with a literal. JSON is compared as parsed values, so key order and spacing in
 * the literals do not count. The tests share no objects; the one process-wide state they touch is
 * the numeric locale, which its test puts back.
 */
#include <clocale>
#include <cmath>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Brenlow/models/nuvra/nuvra_records.h"

namespace brenlow::nuvra {
namespace {

using nlohmann::json;

// The text must be well-formed JSON: json::parse throws on a syntax error, so false here means
// that the record itself refused the value.
template <class R>
bool readable(const char* text) {
  return R::fromJSON(json::parse(text)).has_value();
}

TEST(NuvraRecords, ReadsByTheRulesAndRefusesWrongTypes) {
  struct Case {
    const char* what;
    bool ok;
    bool result;
  };
  // The readers run while this table is built, before the loop compares anything, so a reader that
  // throws ends the test without naming its row. The integer 9223372036854775808 is 2^63, one more
  // than a signed 64-bit integer holds; the parser still takes it as unsigned, which leaves the
  // range check to the record.
  const Case cases[] = {
      {"gpu with only state", true, readable<WexoNvrGpuStatus>(R"({"state":"ready"})")},
      {"gpu without state", false, readable<WexoNvrGpuStatus>(R"({"instances":2})")},
      {"gpu state null", false, readable<WexoNvrGpuStatus>(R"({"state":null})")},
      {"optional null is absent", true, readable<WexoNvrGpuStatus>(R"({"state":"x","targetSize":null})")},
      {"fractional integer", false, readable<WexoNvrGpuStatus>(R"({"state":"x","targetSize":1.5})")},
      {"string for integer", false, readable<WexoNvrGpuStatus>(R"({"state":"x","instances":"2"})")},
      {"integer beyond 64 bits", false, readable<WexoNvrGpuStatus>(R"({"state":"x","instances":9223372036854775808})")},
      {"unknown keys ignored", true, readable<WexoNvrGpuStatus>(R"({"state":"x","whatever":[1,{}]})")},
      {"object for a list", false, readable<WexoNvrPlan>(R"({"engines":{}})")},
      {"envelope without error", false, readable<WexoNvrErrorEnvelope>(R"({})")},
      {"envelope with empty error", true, readable<WexoNvrErrorEnvelope>(R"({"error":{}})")},
      {"sign-up expiresIn as number", false,
       readable<WexoNvrSignInResponse>(R"({"idToken":"a","refreshToken":"b","expiresIn":3600,"localId":"u"})")},
      {"creation without upload", true, readable<WexoNvrCreateAssetResponse>(R"({"assetId":"a"})")},
      {"creation without assetId", false, readable<WexoNvrCreateAssetResponse>(R"({"upload":{"url":"x"}})")},
      {"ticket without url", false, readable<WexoNvrUploadTicket>(R"({"method":"PUT"})")},
      {"ticket header that is no text", false, readable<WexoNvrUploadTicket>(R"({"url":"u","headers":{"a":1}})")},
      {"segment reply without candidates", false, readable<WexoNvrSegmentResponse>(R"({})")},
      {"fractional point", false, readable<WexoNvrSegmentRequest>(R"({"points":[{"x":1.5,"y":2,"label":1}]})")},
      {"not an object", false, readable<WexoNvrJob>(R"([1,2])")},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.ok) << c.what;

  // Optional parts that are not in the JSON stay empty, while a required list may be present with
  // no elements. The ASSERT lines stop the test before an empty optional is dereferenced.
  const auto ticket = WexoNvrUploadTicket::fromJSON(json::parse(R"({"url":"https://h/x"})"));
  ASSERT_TRUE(ticket);
  EXPECT_FALSE(ticket->method);
  EXPECT_FALSE(ticket->headers);
  const auto segments = WexoNvrSegmentResponse::fromJSON(json::parse(R"({"candidates":[]})"));
  ASSERT_TRUE(segments);
  EXPECT_TRUE(segments->candidates.empty());
}

TEST(NuvraRecords, KeysThatDifferFromFieldNames) {
  // The JSON key is `default`, a reserved word in C++, so the field needs another name. The
  // field's own name is an unknown key to the reader: it is ignored and the flag stays unset.
  const auto engine = WexoNvrEngine::fromJSON(json::parse(R"({"id":"e","default":true})"));
  ASSERT_TRUE(engine);
  EXPECT_EQ(engine->isDefault, true);
  EXPECT_FALSE(WexoNvrEngine::fromJSON(json::parse(R"({"id":"e","isDefault":true})"))->isDefault);
  EXPECT_EQ(engine->toJSON(), json::parse(R"({"id":"e","default":true})"));

  // Both spellings are given with different numbers, so the result shows which key was read: 12.5
  // and 3 come from the snake_case keys, 1 would come from the others.
  const auto usage = WexoNvrUsage::fromJSON(
      json::parse(R"({"gpu_s":12.5,"vertex_images":3,"gpuSeconds":1,"vertexImages":1})"));
  ASSERT_TRUE(usage);
  EXPECT_EQ(usage->gpuSeconds, 12.5);
  EXPECT_EQ(usage->vertexImages, 3);

  const auto job = WexoNvrJob::fromJSON(json::parse(R"({"timings":{"model_ms":1234.9,"modelMs":1}})"));
  ASSERT_TRUE(job);
  EXPECT_EQ(job->timings->modelMs, 1234.9);
}

TEST(NuvraRecords, WritesOnlyPresentFields) {
  WexoNvrJobRequest request;
  request.type = "inpaint";
  request.assetId = "a";
  // `params` is written as an empty object even when nothing was set, unlike optional fields,
  // which are left out.
  EXPECT_EQ(request.toJSON(), json::parse(R"({"type":"inpaint","assetId":"a","params":{}})"));
  // An empty third text counts as not given and adds no key, whereas "dog" makes a third entry
  // beside the mask and the prompt.
  request.params = WexoNvrJobParams::inpaint("m1", "a cat", std::string());
  EXPECT_EQ(request.toJSON()["params"], json::parse(R"({"maskId":"m1","prompt":"a cat"})"));
  EXPECT_EQ(WexoNvrJobParams::inpaint("m1", "p", std::string("dog")).values.size(), 3u);
  EXPECT_EQ(WexoNvrJobParams::editGlobal("p", std::nullopt).toJSON(), json::parse(R"({"prompt":"p"})"));
  // Params of the wrong kind are read as an empty set and do not refuse the whole request, unlike
  // the typed fields in the first test. The arrow relies on that, since it dereferences the
  // optional unchecked.
  for (const char* other : {"[1]", "\"x\"", "null", "3"})
    EXPECT_TRUE(WexoNvrJobRequest::fromJSON(json::parse(std::string(R"({"type":"t","assetId":"a","params":)") + other +
                                                        "}"))
                    ->params.values.empty())
        << other;

  EXPECT_EQ(WexoNvrWarmupRequest{}.toJSON(), json::object());
  EXPECT_EQ(WexoNvrWarmupRequest{"e1"}.toJSON(), json::parse(R"({"engine":"e1"})"));
  WexoNvrSegmentRequest segment;
  segment.text = "cat";
  segment.maxCandidates = 3;
  EXPECT_EQ(segment.toJSON(), json::parse(R"({"text":"cat","maxCandidates":3})"));
  EXPECT_EQ(WexoNvrSegmentRequest{}.toJSON(), json::object());

  // JSON has no NaN, and the library would print one as null when dumping. The record throws
  // instead, so a broken number cannot leave as a null.
  WexoNvrJobParams bad;
  bad.values["x"].value = std::nan("");
  EXPECT_THROW(bad.toJSON(), std::domain_error);
}

TEST(NuvraRecords, JSONValueCasesAndEquality) {
  const auto read = [](const char* text) { return WexoNvrJSONValue::fromJSON(json::parse(text)); };
  EXPECT_TRUE(std::holds_alternative<bool>(read("true").value));
  // std::get throws when the variant holds another alternative, so these lines check the chosen
  // type as well as the value: 7 is an integer, 7.5 a double.
  EXPECT_EQ(std::get<std::int64_t>(read("7").value), 7);
  EXPECT_EQ(std::get<double>(read("7.5").value), 7.5);
  EXPECT_EQ(std::get<std::string>(read("\"7\"").value), "7");
  EXPECT_TRUE(std::holds_alternative<WexoNvrJSONValue::Null>(read("null").value));
  // Equality compares the kind first, so the integer 2 differs from the double 2.0. Two doubles
  // follow floating-point rules, where 0.0 equals -0.0. Object key order is ignored, list order
  // counts.
  EXPECT_NE(read("2"), read("2.0"));
  EXPECT_EQ(read("0.0"), read("-0.0"));
  EXPECT_EQ(read(R"({"a":[1,"b"],"c":null})"), read(R"({"c":null,"a":[1,"b"]})"));
  EXPECT_NE(read("[1,2]"), read("[2,1]"));
  EXPECT_EQ(read(R"({"a":[1,2.5,"x",true,null]})").toJSON(), json::parse(R"({"a":[1,2.5,"x",true,null]})"));
}

TEST(NuvraRecords, CostsAreLocaleFree) {
  // With a null name setlocale only asks. The answer may be overwritten by the next call, hence
  // the copy into a string before the locale is changed.
  const char* saved = std::setlocale(LC_NUMERIC, nullptr);
  const std::string restore = saved ? saved : "C";
  // German writes a decimal comma, so locale-bound formatting would turn $2.50 into $2,50. Where
  // this locale is not installed the call returns null, changes nothing, and the same rows run
  // under the current locale.
  const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  struct Case {
    double usd;
    const char* text;
  };
  // Zero and below are free, under a cent two decimals are kept (0.004 is 0.40¢), and under a
  // dollar whole cents are shown. The branch is picked before rounding: 0.999 is 99.9 cents and
  // becomes 100¢, not $1.00.
  for (const Case& c : {Case{0, "free"}, Case{-1, "free"}, Case{0.004, "0.40¢"}, Case{0.37, "37¢"}, Case{0.999, "100¢"},
                        Case{1, "$1.00"}, Case{2.5, "$2.50"}})
    EXPECT_EQ(formatNuvraCost(c.usd), c.text) << c.usd << (german ? " under de_DE" : "");
  // The locale belongs to the whole process, so later tests would inherit it. The loop uses
  // EXPECT, which does not return early, so a failed row still reaches this line.
  std::setlocale(LC_NUMERIC, restore.c_str());
}

TEST(NuvraRecords, ErrorSentences) {
  // Only the api sentence carries a status and code; a transport text is passed through without a
  // prefix.
  EXPECT_EQ(WexoNuvraError::api(404, "not_found", "gone").description(), "Nuvra (404 not_found): gone");
  EXPECT_EQ(WexoNuvraError::decoding("WexoNvrJob").description(),
            "Nuvra sent an answer this build cannot read: WexoNvrJob");
  EXPECT_EQ(WexoNuvraError::notConfigured().description(),
            "Nuvra is not set up yet — open Settings ▸ Nuvra and enter the server address and key.");
  EXPECT_EQ(WexoNuvraError::notSignedIn().description(), "Not signed in to Nuvra — open Settings ▸ Nuvra and sign in.");
  EXPECT_EQ(WexoNuvraError::cancelled().description(), "Cancelled.");
  EXPECT_EQ(WexoNuvraError::transport("t").description(), "t");
}

TEST(NuvraRecords, IdsAreOnePathSegment) {
  struct Case {
    const char* id;
    const char* path;
  };
  // A slash in an id becomes %2F, so the id cannot add path segments. The id ".." has its dots
  // escaped too, since a bare ".." segment means the parent; in "../jobs/x" the escaped slashes
  // already prevent that. "é" is escaped byte by byte from its UTF-8 form, C3 A9.
  for (const Case& c : {Case{"a b?c", "/v1/assets/a%20b%3Fc/warmup"}, Case{"../jobs/x", "/v1/assets/..%2Fjobs%2Fx/warmup"},
                        Case{"..", "/v1/assets/%2E%2E/warmup"}, Case{"é", "/v1/assets/%C3%A9/warmup"},
                        Case{"ok-1_~.:@", "/v1/assets/ok-1_~.:@/warmup"}})
    EXPECT_EQ(warmupPath(c.id), c.path) << c.id;
  EXPECT_EQ(cancelPath("j/1"), "/v1/jobs/j%2F1/cancel");
  EXPECT_EQ(completePath("a"), "/v1/assets/a/complete");
  EXPECT_EQ(segmentPath("a"), "/v1/assets/a/segment");
}

TEST(NuvraRecords, JobSummariesNamesAndRectangles) {
  // Dereferences the optional unchecked, so the texts below must all be readable as a job.
  const auto job = [](const char* text) { return *WexoNvrJob::fromJSON(json::parse(text)); };
  struct Case {
    const char* json;
    const char* summary;
  };
  // A part appears only when its JSON object is there, and an empty cost still prints its dashes.
  // Milliseconds are cut, not rounded: 1234.9 gives 1234 and 2.7 gives 2. Composite comes before
  // io whatever the key order.
  for (const Case& c : {
           Case{R"({"jobId":"j1","engine":"e","timings":{"model_ms":1234.9},"cost":{"gpu_s":1.5,"usd_est":0.02}})",
                "id j1 · engine e · model 1234 ms · gpu 1.50 s · images 0 · 2¢"},
           Case{R"({"id":"j2"})", "id j2"},
           Case{R"({})", "id "},
           Case{R"({"id":"j","cost":{}})", "id j · gpu — s · images 0 · —"},
           Case{R"({"id":"j","error":{"message":"m"}})", "id j ·  m"},
           Case{R"({"id":"j","error":{}})", "id j"},
           Case{R"({"id":"j","timings":{"io_ms":3,"composite_ms":2.7}})", "id j · composite 2 ms · io 3 ms"},
       })
    EXPECT_EQ(job(c.json).summary(), c.summary) << c.json;

  struct Name {
    const char* json;
    std::int64_t variant;
    std::optional<std::int64_t> seed;
    const char* name;
  };
  // The variant counts from zero and the name from one, so variant 1 prints #2. An empty engine is
  // left out like an absent one. Types are matched by exact case: "Erase" is not known as "erase"
  // and stands as written.
  for (const Name& n : {Name{R"({"type":"erase","engine":"e1"})", 1, 7, "Remove Object — e1 #2 (seed 7).png"},
                        Name{R"({"type":"remove_background"})", 0, std::nullopt, "Remove Background #1.png"},
                        Name{R"({"type":"segment"})", 0, std::nullopt, "segment #1.png"},
                        Name{R"({"type":"Erase"})", 0, std::nullopt, "Erase #1.png"},
                        Name{R"({})", 2, std::nullopt, "Nuvra #3.png"},
                        Name{R"({"type":"depth","engine":""})", 0, std::nullopt, "Depth Map #1.png"}})
    EXPECT_EQ(job(n.json).resultFileName(n.variant, n.seed), n.name) << n.json;

  EXPECT_EQ(jobTypeFromText("remove_background"), WexoNvrJobType::remove_background);
  EXPECT_FALSE(jobTypeFromText("Remove_Background"));

  WexoNvrJobOutput output;
  // A rectangle needs four numbers; with three or none there is no rectangle, and no gap is filled
  // with zeros.
  output.bbox = std::vector<std::int64_t>{10, 20, 300, 400};
  EXPECT_EQ(output.bboxRect(), (WexoNvrRect{10, 20, 300, 400}));
  output.bbox = std::vector<std::int64_t>{10, 20, 300};
  EXPECT_FALSE(output.bboxRect());
  output.bbox = std::vector<std::int64_t>{};
  EXPECT_FALSE(output.bboxRect());

  WexoNvrMaskCandidate candidate;
  // The mask id wins over the candidate token, and with neither set the id is an empty string.
  EXPECT_EQ(candidate.id(), "");
  candidate.candidateToken = "t";
  EXPECT_EQ(candidate.id(), "t");
  candidate.maskId = "m";
  EXPECT_EQ(candidate.id(), "m");
}

}  // namespace
}  // namespace brenlow::nuvra
