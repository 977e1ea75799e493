/*
 * Turns the image server's JSON into plain value structs and back, and gives callers one exception
 * type for whatever goes wrong on the way. A response body goes through parseNuvraJSON, and the
 * resulting tree goes to the fromJSON of the expected record, which hands back an empty optional
 * when the tree does not fit. Larger records contain smaller ones, so a job carries its timings,
 * outputs, cost and error body with it. Requests travel the other way through toJSON, with the
 * path functions supplying the resource address. The records are independent values with public
 * fields, so checks on their contents beyond the JSON shape belong to the code using them.
 */
#pragma once

// The AI image server's wire records, the client's one error type and the
// small pure services over them (resource paths, costs, job summaries).
// Every record reads and writes its JSON by the same rules: optional fields
// are written only when present, a missing or null optional field reads as
// absent, a missing required field or a value of the wrong JSON type makes
// the record unreadable, unknown keys are ignored.

#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace brenlow::nuvra {

// The constructor is private, so new errors are built through the static factories, which pair a
// kind with the data that belongs to it. Branch on kind() before reading status() or code(), since
// only the api factory accepts values for them.
class WexoNuvraError : public std::exception {
 public:
  // Being a scoped enum, its enumerators can share their names with the static factories:
  // Kind::api is the value and api(...) is the function.
  enum class Kind { api, transport, decoding, gpuStarting, document, notConfigured, notSignedIn, cancelled };

  static WexoNuvraError api(long status, std::string code, std::string message);
  static WexoNuvraError transport(std::string text);
  // Expects a record's type name, the form in which the kName constants hold it.
  static WexoNuvraError decoding(std::string typeName);
  // Fits the text that WexoNvrJob::gpuStartingMessage() returns, so a failed job can be reported
  // under its own kind instead of as a general api error.
  static WexoNuvraError gpuStarting(std::string message);
  static WexoNuvraError document(std::string text);
  static WexoNuvraError notConfigured();
  static WexoNuvraError notSignedIn();
  static WexoNuvraError cancelled();

  Kind kind() const { return kind_; }
  long status() const { return status_; }
  const std::string& code() const { return code_; }
  // The api case's message, or the text payload of the other cases.
  const std::string& message() const { return message_; }
  // The user sentence.
  const std::string& description() const { return description_; }
  // Returns a pointer into the stored sentence, so nothing is allocated in this noexcept call. The
  // pointer is valid only while this error object lives; copy the text to keep it longer.
  const char* what() const noexcept override { return description_.c_str(); }

 private:
  WexoNuvraError(Kind kind, long status, std::string code, std::string message);
  Kind kind_;
  long status_ = 0;
  std::string code_;
  std::string message_;
  std::string description_;
};

// One JSON value of any kind, for job parameters.
struct WexoNvrJSONValue {
  using Array = std::vector<WexoNvrJSONValue>;
  using Object = std::map<std::string, WexoNvrJSONValue>;
  // Has no data, so two nulls compare equal. The comparison must exist because std::variant can be
  // compared only if its alternatives can.
  struct Null {
    bool operator==(const Null&) const = default;
  };
  // Starts as Null; without the initializer a fresh value would hold the first alternative, a
  // string. Whole numbers and fractions are separate alternatives: a value holding the
  // std::int64_t 5 makes std::get<double> throw, so check for both when reading a number.
  std::variant<std::string, double, std::int64_t, bool, Array, Object, Null> value = Null{};

  // Returns a plain value, unlike the records' fromJSON, so there is no empty result to test for.
  static WexoNvrJSONValue fromJSON(const nlohmann::json& json);
  // Throws std::domain_error for a number that is not finite.
  nlohmann::json toJSON() const;
  bool operator==(const WexoNvrJSONValue& other) const;
};

// Used both inside the error envelope and as a job's own error. With both fields optional, an
// empty object is still a readable body, so neither text may be assumed.
struct WexoNvrErrorBody {
  std::optional<std::string> code;
  std::optional<std::string> message;
  static constexpr const char* kName = "WexoNvrErrorBody";
  static std::optional<WexoNvrErrorBody> fromJSON(const nlohmann::json& json);
  nlohmann::json toJSON() const;
};

// The error key is required: {"error":{}} reads as an envelope with an empty body, while {} does
// not read at all.
struct WexoNvrErrorEnvelope {
  WexoNvrErrorBody error;
  static constexpr const char* kName = "WexoNvrErrorEnvelope";
  static std::optional<WexoNvrErrorEnvelope> fromJSON(const nlohmann::json& json);
  nlohmann::json toJSON() const;
};

struct WexoNvrOrgRef {
  std::optional<std::string> orgId, name, planId;
  static std::optional<WexoNvrOrgRef> fromJSON(const nlohmann::json& json);
  nlohmann::json toJSON() const;
};

struct WexoNvrPlan {
  std::optional<std::string> name;
  std::optional<std::int64_t> dailyGenerativeJobs, dailyUploadBytes, concurrentJobs;
  // Test presence and value separately: an optional holding false is itself true in a condition,
  // so "if (plan.contentFilter)" asks only whether the server sent the field.
  std::optional<bool> contentFilter;
  // An absent list and an empty one are different states; absent means the server sent none.
  std::optional<std::vector<std::string>> engines;
  std::optional<bool> gpuControl;
  static std::optional<WexoNvrPlan> fromJSON(const nlohmann::json& json);
  nlohmann::json toJSON() const;
};

struct WexoNvrUsage {
  std::optional<std::int64_t> generativeJobs, uploadBytes;
  std::optional<double> gpuSeconds;
  std::optional<std::int64_t> vertexImages;
  static std::optional<WexoNvrUsage> fromJSON(const nlohmann::json& json);
  nlohmann::json toJSON() const;
};

// Nested records follow the same type rule, so an org sent as a string instead of an object makes
// the whole record unreadable, not just that field.
struct WexoNvrMe {
  std::optional<std::string> uid, email;
  std::optional<WexoNvrOrgRef> org;
  std::optional<WexoNvrPlan> plan;
  std::optional<WexoNvrUsage> usageToday;
  static constexpr const char* kName = "WexoNvrMe";
  static std::optional<WexoNvrMe> fromJSON(const nlohmann::json& json);
  nlohmann::json toJSON() const;
};

// Only state is required, and it stays free text, so a state unknown to this client still reads.
// Times are likewise kept as received and need parsing before any arithmetic.
struct WexoNvrGpuStatus {
  struct Change {
    std::optional<std::string> action, at, by;
    static std::optional<Change> fromJSON(const nlohmann::json& json);
    nlohmann::json toJSON() const;
  };
  std::string state;
  std::optional<std::int64_t> targetSize, instances;
  std::optional<std::string> lastUsedAt, idleOffAt;
  std::optional<std::int64_t> idleMinutes;
  std::optional<Change> lastChange;
  static constexpr const char* kName = "WexoNvrGpuStatus";
  static std::optional<WexoNvrGpuStatus> fromJSON(const nlohmann::json& json);
  nlohmann::json toJSON() const;
};

struct WexoNvrEngine {
  std::string id;
  std::optional<std::string> label, kind;
  std::optional<std::vector<std::string>> jobTypes;
  std::optional<std::string> service;
  std::optional<double> costHintUsd;
  std::optional<bool> isDefault;
  // Compares every field, label and cost hint included, so two entries with the same id can still
  // be unequal. Compare id alone to find an engine.
  bool operator==(const WexoNvrEngine&) const = default;
  static std::optional<WexoNvrEngine> fromJSON(const nlohmann::json& json);
  nlohmann::json toJSON() const;
};

// The list itself is required: {"engines":[]} gives an empty list, {} gives no record.
struct WexoNvrEnginesResponse {
  std::vector<WexoNvrEngine> engines;
  static constexpr const char* kName = "WexoNvrEnginesResponse";
  static std::optional<WexoNvrEnginesResponse> fromJSON(const nlohmann::json& json);
  nlohmann::json toJSON() const;
};

// The lifetime in expiresIn is text, not a number, so it must be converted before computing an
// expiry. A JSON number in its place makes the record unreadable.
struct WexoNvrSignInResponse {
  std::string idToken, refreshToken, expiresIn, localId;
  std::optional<std::string> email;
  static constexpr const char* kName = "WexoNvrSignInResponse";
  static std::optional<WexoNvrSignInResponse> fromJSON(const nlohmann::json& json);
  nlohmann::json toJSON() const;
};

// Separate from the sign-in record because its field names are spelled differently; it has no
// email, and all four strings are required.
struct WexoNvrRefreshResponse {
  std::string id_token, refresh_token, expires_in, user_id;
  static constexpr const char* kName = "WexoNvrRefreshResponse";
  static std::optional<WexoNvrRefreshResponse> fromJSON(const nlohmann::json& json);
  nlohmann::json toJSON() const;
};

// Assets, masks and segmentation.
struct WexoNvrCreateAssetRequest {
  std::string sha256, filename, mime;
  // Needs 64 bits, as a 32-bit signed count would stop just under 2 GiB.
  std::int64_t bytes = 0;
  static std::optional<WexoNvrCreateAssetRequest> fromJSON(const nlohmann::json& json);
  nlohmann::json toJSON() const;
};

// Only url is certain to be there, so the uploader has to cope with an absent method or headers.
// The map holds one value per header name and treats names differing in case as distinct.
struct WexoNvrUploadTicket {
  std::string url;
  std::optional<std::string> method;
  std::optional<std::map<std::string, std::string>> headers;
  static std::optional<WexoNvrUploadTicket> fromJSON(const nlohmann::json& json);
  nlohmann::json toJSON() const;
};

struct WexoNvrCreateAssetResponse {
  std::string assetId;
  std::optional<std::string> status;
  // May be absent even though assetId is set, so check it before starting an upload.
  std::optional<WexoNvrUploadTicket> upload;
  static constexpr const char* kName = "WexoNvrCreateAssetResponse";
  static std::optional<WexoNvrCreateAssetResponse> fromJSON(const nlohmann::json& json);
  nlohmann::json toJSON() const;
};

struct WexoNvrProxyInfo {
  std::optional<std::int64_t> width, height;
  std::optional<double> scale;
  static std::optional<WexoNvrProxyInfo> fromJSON(const nlohmann::json& json);
  nlohmann::json toJSON() const;
};

struct WexoNvrAssetURLs {
  std::optional<std::string> orig, proxy, thumb;
  static std::optional<WexoNvrAssetURLs> fromJSON(const nlohmann::json& json);
  nlohmann::json toJSON() const;
};

// Even assetId is optional, so an empty object reads as an asset; check the fields you rely on.
// Here error is a plain string, whereas a job's error is a code and message pair.
struct WexoNvrAsset {
  std::optional<std::string> assetId, orgId, filename, mime;
  std::optional<std::int64_t> bytes, width, height, bands, depth;
  std::optional<std::string> colorspace, iccName;
  std::optional<bool> hasAlpha;
  std::optional<std::string> status, error;
  std::optional<WexoNvrProxyInfo> proxy;
  std::optional<WexoNvrAssetURLs> urls;
  static constexpr const char* kName = "WexoNvrAsset";
  static std::optional<WexoNvrAsset> fromJSON(const nlohmann::json& json);
  nlohmann::json toJSON() const;
};

struct WexoNvrWarmupRequest {
  std::optional<std::string> engine;
  static std::optional<WexoNvrWarmupRequest> fromJSON(const nlohmann::json& json);
  nlohmann::json toJSON() const;
};

struct WexoNvrMaskResponse {
  std::string maskId;
  std::optional<std::string> url;
  // The vector's length is not fixed by the type, so check its size before indexing.
  std::optional<std::vector<std::int64_t>> bbox;
  static constexpr const char* kName = "WexoNvrMaskResponse";
  static std::optional<WexoNvrMaskResponse> fromJSON(const nlohmann::json& json);
  nlohmann::json toJSON() const;
};

struct WexoNvrMask {
  std::optional<std::string> maskId, orgId, assetId, path;
  std::optional<std::vector<std::int64_t>> bbox;
  std::optional<std::string> source;
  std::optional<double> score;
  std::optional<std::string> url;
  static constexpr const char* kName = "WexoNvrMask";
  static std::optional<WexoNvrMask> fromJSON(const nlohmann::json& json);
  nlohmann::json toJSON() const;
};

struct WexoNvrSegPoint {
  std::int64_t x = 0, y = 0, label = 0;
  bool operator==(const WexoNvrSegPoint&) const = default;
  static std::optional<WexoNvrSegPoint> fromJSON(const nlohmann::json& json);
  nlohmann::json toJSON() const;
};

// The three prompts, points, box and text, are independent optionals; the type accepts none of
// them or several together.
struct WexoNvrSegmentRequest {
  std::optional<std::vector<WexoNvrSegPoint>> points;
  std::optional<std::vector<std::int64_t>> box;
  std::optional<std::string> text;
  std::optional<std::int64_t> maxCandidates;
  std::optional<bool> materialize;
  static std::optional<WexoNvrSegmentRequest> fromJSON(const nlohmann::json& json);
  nlohmann::json toJSON() const;
};

struct WexoNvrMaskCandidate {
  // With maskId absent and candidateToken "t1", id() gives "t1". Candidates lacking both share the
  // empty id, so id() is not a dependable unique key.
  std::optional<std::string> maskId, url, candidateToken, maskPng;
  std::optional<std::vector<std::int64_t>> bbox;
  std::optional<double> score;
  std::optional<std::int64_t> area;
  bool operator==(const WexoNvrMaskCandidate&) const = default;
  // The mask id, else the candidate token, else empty.
  std::string id() const;
  static std::optional<WexoNvrMaskCandidate> fromJSON(const nlohmann::json& json);
  nlohmann::json toJSON() const;
};

struct WexoNvrSegmentResponse {
  std::vector<WexoNvrMaskCandidate> candidates;
  static constexpr const char* kName = "WexoNvrSegmentResponse";
  static std::optional<WexoNvrSegmentResponse> fromJSON(const nlohmann::json& json);
  nlohmann::json toJSON() const;
};

struct WexoNvrMaterializeRequest {
  // Fill the token from the candidate's candidateToken, not from its id(), which prefers the mask
  // id when there is one.
  std::string assetId, candidateToken;
  static std::optional<WexoNvrMaterializeRequest> fromJSON(const nlohmann::json& json);
  nlohmann::json toJSON() const;
};

// Jobs.
enum class WexoNvrJobType {
  // Values run implicitly from 0 for prepare to 11 for depth, so inserting a name in the middle
  // renumbers those after it. A new type also has to be known to jobTypeText and jobTypeFromText.
  prepare, segment, remove_background, erase, decompose, adjust, geometry, inpaint, edit_global, outpaint, upscale,
  depth
};
std::string_view jobTypeText(WexoNvrJobType type);
// Gives none for unrecognised text, so a job whose type is new to this client can still be read
// and shown by its raw string.
std::optional<WexoNvrJobType> jobTypeFromText(std::string_view text);

struct WexoNvrJobParams {
  std::map<std::string, WexoNvrJSONValue> values;
  // Hands out a shared constant by reference; copy it before adding values.
  static const WexoNvrJobParams& empty();
  static WexoNvrJobParams inpaint(const std::string& maskId, const std::string& prompt,
                                  const std::optional<std::string>& negative);
  static WexoNvrJobParams editGlobal(const std::string& prompt, const std::optional<std::string>& negative);
  // Never fails: anything but an object gives empty parameters.
  static std::optional<WexoNvrJobParams> fromJSON(const nlohmann::json& json);
  nlohmann::json toJSON() const;
};

// The type is held as text, so convert a WexoNvrJobType with jobTypeText first. Because params is
// not optional, a job without parameters carries an empty set.
struct WexoNvrJobRequest {
  std::string type, assetId;
  WexoNvrJobParams params;
  std::optional<std::string> engine;
  std::optional<std::int64_t> variants;
  std::optional<std::vector<std::int64_t>> seeds;
  std::optional<std::string> idempotencyKey, sessionId;
  static std::optional<WexoNvrJobRequest> fromJSON(const nlohmann::json& json);
  nlohmann::json toJSON() const;
};

struct WexoNvrFileRef {
  std::optional<std::string> path, format, url;
  static std::optional<WexoNvrFileRef> fromJSON(const nlohmann::json& json);
  nlohmann::json toJSON() const;
};

// Has no JSON form of its own; it is the view of an output's bbox that bboxRect() gives.
struct WexoNvrRect {
  double x = 0, y = 0, width = 0, height = 0;
  bool operator==(const WexoNvrRect&) const = default;
};

struct WexoNvrJobOutput {
  std::optional<std::int64_t> seed;
  std::optional<WexoNvrFileRef> layer, mask, preview;
  // The last two numbers are a size, not a corner: [10, 20, 300, 200] gives x 10, y 20, width 300,
  // height 200, so the right edge is at 310. [10, 20, 300] gives no rectangle.
  std::optional<std::vector<std::int64_t>> bbox;
  // The bbox as x, y, width, height when it holds exactly four numbers.
  std::optional<WexoNvrRect> bboxRect() const;
  static std::optional<WexoNvrJobOutput> fromJSON(const nlohmann::json& json);
  nlohmann::json toJSON() const;
};

struct WexoNvrJobTimings {
  std::optional<std::string> queuedAt, startedAt, finishedAt;
  std::optional<double> modelMs, compositeMs, ioMs;
  static std::optional<WexoNvrJobTimings> fromJSON(const nlohmann::json& json);
  nlohmann::json toJSON() const;
};

struct WexoNvrJobCost {
  std::optional<double> gpuSeconds;
  std::optional<std::int64_t> vertexImages;
  std::optional<double> usdEstimate;
  static std::optional<WexoNvrJobCost> fromJSON(const nlohmann::json& json);
  nlohmann::json toJSON() const;
};

// Every field is optional, both identifiers included, so use followId() to address the job and
// check that it is not empty. Type and status stay as text, which lets values unknown to this
// client through.
struct WexoNvrJob {
  std::optional<std::string> jobId, id, orgId, assetId, sessionId, type, engine;
  std::optional<std::int64_t> variants;
  std::optional<std::vector<std::int64_t>> seeds;
  std::optional<std::string> status;
  std::optional<bool> cancelRequested;
  std::optional<std::int64_t> attempt;
  std::optional<std::string> worker, heartbeatAt;
  std::optional<WexoNvrJobTimings> timings;
  std::optional<std::vector<WexoNvrJobOutput>> outputs;
  std::optional<WexoNvrJobCost> cost;
  std::optional<WexoNvrErrorBody> error;
  static constexpr const char* kName = "WexoNvrJob";

  // jobId, else id, else empty.
  std::string followId() const;
  // Judges only what this record holds; a job still running on the server needs a freshly read
  // record before the answer can change.
  bool isFinal() const;
  // The error message when it begins "GPU starting".
  std::optional<std::string> gpuStartingMessage() const;
  std::string summary() const;
  // The seed is passed separately because an output's seed may be absent.
  std::string resultFileName(std::int64_t variantIndex, std::optional<std::int64_t> seed) const;
  static std::optional<WexoNvrJob> fromJSON(const nlohmann::json& json);
  nlohmann::json toJSON() const;
};

// Resource paths relative to the server's base address; ids are
// percent-encoded as one path segment.
std::string percentEncodePathSegment(std::string_view id);
// Pass the raw id, since encoding twice corrupts it: "a/b" becomes "a%2Fb", but an already encoded
// "a%2Fb" would become "a%252Fb". Both parameters are string views, so swapping them still
// compiles.
std::string assetPath(std::string_view assetId, std::string_view suffix);
std::string completePath(std::string_view assetId);
std::string warmupPath(std::string_view assetId);
std::string segmentPath(std::string_view assetId);
// Takes a job id, not an asset id. An id from followId() can be empty, which would name no job, so
// check it first.
std::string cancelPath(std::string_view jobId);

// Takes a plain number, so an absent usdEstimate has to be handled before the call.
std::string formatNuvraCost(double usd);

// A body parsed as JSON, or none (nesting is bounded).
std::optional<nlohmann::json> parseNuvraJSON(std::string_view body);

}  // namespace brenlow::nuvra
