/*
 * Converts server messages between JSON and typed records, and builds the errors, job parameters,
 * request paths and display texts that go with them. A record lists its fields once in a macro
 * that produces both directions: reading runs through Fields and readValue, writing through Writer
 * and writeValue, and nested records and lists recurse through the same templates. Reading reports
 * bad input as nullopt for the whole record, while writing throws on a number that is not finite.
 * Free-form values take a separate path through WexoNvrJSONValue, which carries its own type tag.
 */
#include "Brenlow/models/nuvra/nuvra_records.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <type_traits>

#include "packages/utilities/foundation/extensions.h"
#include "platform/numbers.h"

namespace brenlow::nuvra {

namespace {

using nlohmann::json;

// Used only to stop the build with a clear message when a field has a type that readValue has no
// branch for.
template <class T>
concept Record = requires(const json& j) {
  { T::fromJSON(j) };
};

// Sends lists to the element-by-element branches of readValue and writeValue.
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

// One value of a field; false for a wrong JSON type.
template <class T>
bool readValue(const json& j, T& out) {
  // Types must match without conversion: the text "5" is not an integer and 1 is not a boolean.
  if constexpr (std::is_same_v<T, std::string>) {
    if (!j.is_string()) return false;
    out = j.get<std::string>();
    return true;
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!j.is_boolean()) return false;
    out = j.get<bool>();
    return true;
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    // The library counts unsigned numbers as integers too, and parses non-negative literals as
    // unsigned, so the signed case is split off first.
    if (j.is_number_integer() && !j.is_number_unsigned()) {
      out = j.get<std::int64_t>();
      return true;
    }
    if (j.is_number_unsigned()) {
      const auto u = j.get<std::uint64_t>();
      // Refused, because the cast would turn it into a negative number.
      if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
      out = static_cast<std::int64_t>(u);
      return true;
    }
    if (j.is_number_float()) {
      // A number written with a point but no fraction still counts whole.
      const double d = j.get<double>();
      // 5.0 is read as 5 while 5.5 fails. The lower bound -2^63 is a valid integer and passes;
      // 2^63 is one too many, hence the >=.
      if (!std::isfinite(d) || std::trunc(d) != d || d < -9.2233720368547758e18 || d >= 9.2233720368547758e18)
        return false;
      out = static_cast<std::int64_t>(d);
      return true;
    }
    return false;
  } else if constexpr (std::is_same_v<T, double>) {
    // Whole numbers are accepted here as well, so 3 is read as 3.0.
    if (!j.is_number()) return false;
    out = j.get<double>();
    return true;
  } else if constexpr (std::is_same_v<T, std::map<std::string, std::string>>) {
    if (!j.is_object()) return false;
    out.clear();
    for (auto it = j.begin(); it != j.end(); ++it) {
      // One value that is not text fails the map. Entries read before it stay in `out`, which is
      // harmless only because the caller drops the record.
      if (!it.value().is_string()) return false;
      out[it.key()] = it.value().get<std::string>();
    }
    return true;
  } else if constexpr (IsVector<T>::value) {
    if (!j.is_array()) return false;
    out.clear();
    out.reserve(j.size());
    for (const json& element : j) {
      typename T::value_type value{};
      // One bad element refuses the whole list; skipping it would shift the positions of those
      // after it.
      if (!readValue(element, value)) return false;
      out.push_back(std::move(value));
    }
    return true;
  } else {
    static_assert(Record<T>);
    // Recursion into a nested record: its failure becomes a failure of this field and so of the
    // outer record.
    auto record = T::fromJSON(j);
    if (!record) return false;
    out = std::move(*record);
    return true;
  }
}

template <class T>
json writeValue(const T& value) {
  if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, bool> || std::is_same_v<T, std::int64_t> ||
                std::is_same_v<T, std::map<std::string, std::string>>) {
    return json(value);
  } else if constexpr (std::is_same_v<T, double>) {
    // The library would write such a number as null without a word, and the receiver would take it
    // for a missing value. Callers of toJSON must expect this exception.
    if (!std::isfinite(value)) throw std::domain_error("a number that is not finite cannot be written as JSON");
    return json(value);
  } else if constexpr (IsVector<T>::value) {
    json out = json::array();
    // Each element goes back through writeValue, so lists of records and the check for finite
    // numbers work at any nesting.
    for (const auto& v : value) out.push_back(writeValue(v));
    return out;
  } else {
    return value.toJSON();
  }
}

// Reads the fields of one object; `ok` turns false at the first field that
// breaks the rules.
class Fields {
 public:
  // Anything but an object fails at once, and the later calls then do nothing. The JSON is held by
  // reference and must outlive this reader.
  explicit Fields(const json& j) : json_(j), ok_(j.is_object()) {}
  template <class T>
  Fields& req(const char* key, T& out) {
    if (!ok_) return *this;
    auto it = json_.find(key);
    // Missing, null and wrongly typed are all the same failure for a required field.
    if (it == json_.end() || it->is_null() || !readValue(*it, out)) ok_ = false;
    return *this;
  }
  template <class T>
  Fields& opt(const char* key, std::optional<T>& out) {
    if (!ok_) return *this;
    auto it = json_.find(key);
    // Missing and null both mean no value. A value of the wrong type is still an error: a number
    // under "jobId" refuses the whole job instead of leaving the id empty.
    if (it == json_.end() || it->is_null()) {
      out.reset();
      return *this;
    }
    // Read into a local first, so that `out` is left alone when the value is bad.
    T value{};
    if (!readValue(*it, value)) {
      ok_ = false;
      return *this;
    }
    out = std::move(value);
    return *this;
  }
  bool ok() const { return ok_; }

 private:
  const json& json_;
  // Once false it stays false, so a chain of calls needs only one check at its end.
  bool ok_;
};

// The writing twin of Fields. Its req and opt take the same arguments in the same order, because
// the record macro pastes one chain of calls onto both.
class Writer {
 public:
  template <class T>
  Writer& req(const char* key, const T& value) {
    json_[key] = writeValue(value);
    return *this;
  }
  template <class T>
  Writer& opt(const char* key, const std::optional<T>& value) {
    // An empty field leaves its key out instead of writing null; Fields::opt reads both the same
    // way, so a round trip keeps the meaning.
    if (value) json_[key] = writeValue(*value);
    return *this;
  }
  // Moves the object out, so the writer is spent after this call.
  json done() { return std::move(json_); }

 private:
  json json_ = json::object();
};

// Gives the record only when every field passed, so callers never see a half-filled one. Keys that
// no field asked for are ignored, and are therefore lost when the record is written again.
template <class R>
std::optional<R> finish(const Fields& f, R record) {
  if (!f.ok()) return std::nullopt;
  return record;
}

constexpr int kMaxDepth = 64;

WexoNvrJSONValue readJSONValue(const json& j, int depth) {
  WexoNvrJSONValue v;
  // The outermost value has depth 0, so 65 levels are kept and whatever lies deeper turns into
  // null without an error. This bounds the recursion for input of any nesting.
  if (j.is_null() || depth > kMaxDepth) {
    v.value = WexoNvrJSONValue::Null{};
  } else if (j.is_boolean()) {
    v.value = j.get<bool>();
  } else if (j.is_number_integer() && !j.is_number_unsigned()) {
    v.value = j.get<std::int64_t>();
  } else if (j.is_number_unsigned()) {
    const auto u = j.get<std::uint64_t>();
    // Beyond the signed range the value is kept as a double and loses digits: 18446744073709551615
    // becomes about 1.8446744073709552e19.
    if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      v.value = static_cast<std::int64_t>(u);
    else
      v.value = static_cast<double>(u);
  } else if (j.is_number()) {
    // Both integer cases were taken above, so only floating-point numbers arrive here.
    v.value = j.get<double>();
  } else if (j.is_string()) {
    v.value = j.get<std::string>();
  } else if (j.is_array()) {
    WexoNvrJSONValue::Array a;
    for (const json& e : j) a.push_back(readJSONValue(e, depth + 1));
    v.value = std::move(a);
  } else if (j.is_object()) {
    WexoNvrJSONValue::Object o;
    for (auto it = j.begin(); it != j.end(); ++it) o[it.key()] = readJSONValue(it.value(), depth + 1);
    v.value = std::move(o);
  }
  return v;
}

std::string fixed(double value, int decimals) {
  // Locale-free: a point whatever LC_NUMERIC says.
  return platform::format_fixed(value, decimals);
}

}  // namespace

// ---- error

WexoNuvraError::WexoNuvraError(Kind kind, long status, std::string code, std::string message)
    : kind_(kind), status_(status), code_(std::move(code)), message_(std::move(message)) {
  // The text shown to the user is fixed once, at construction. Kinds that reach the default branch
  // show their message unchanged, so their factories must be given a complete sentence.
  switch (kind_) {
    case Kind::api:
      description_ = "Nuvra (" + std::to_string(status_) + " " + code_ + "): " + message_;
      break;
    case Kind::decoding:
      // For this kind the message holds the name of the type that could not be read.
      description_ = "Nuvra sent an answer this build cannot read: " + message_;
      break;
    case Kind::notConfigured:
      description_ = "Nuvra is not set up yet — open Settings ▸ Nuvra and enter the server address and key.";
      break;
    case Kind::notSignedIn:
      description_ = "Not signed in to Nuvra — open Settings ▸ Nuvra and sign in.";
      break;
    case Kind::cancelled:
      description_ = "Cancelled.";
      break;
    default:
      description_ = message_;
  }
}

// The one factory that takes a status and a code; the others leave them at 0 and empty.
WexoNuvraError WexoNuvraError::api(long status, std::string code, std::string message) {
  return {Kind::api, status, std::move(code), std::move(message)};
}
WexoNuvraError WexoNuvraError::transport(std::string text) { return {Kind::transport, 0, {}, std::move(text)}; }
WexoNuvraError WexoNuvraError::decoding(std::string typeName) { return {Kind::decoding, 0, {}, std::move(typeName)}; }
WexoNuvraError WexoNuvraError::gpuStarting(std::string message) {
  return {Kind::gpuStarting, 0, {}, std::move(message)};
}
WexoNuvraError WexoNuvraError::document(std::string text) { return {Kind::document, 0, {}, std::move(text)}; }
// This kind and the next two carry no message, since the constructor supplies a fixed sentence for
// them.
WexoNuvraError WexoNuvraError::notConfigured() { return {Kind::notConfigured, 0, {}, {}}; }
WexoNuvraError WexoNuvraError::notSignedIn() { return {Kind::notSignedIn, 0, {}, {}}; }
WexoNuvraError WexoNuvraError::cancelled() { return {Kind::cancelled, 0, {}, {}}; }

// ---- JSON value

WexoNvrJSONValue WexoNvrJSONValue::fromJSON(const json& j) { return readJSONValue(j, 0); }

// The opposite of readJSONValue, with one branch per kind of value held. It has no depth limit of
// its own: values that were read are already bounded, those built by hand are not.
json WexoNvrJSONValue::toJSON() const {
  return std::visit(
      [](const auto& v) -> json {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, Null>) {
          return nullptr;
        } else if constexpr (std::is_same_v<T, double>) {
          // Through writeValue rather than straight to JSON, for its check on finite numbers.
          return writeValue(v);
        } else if constexpr (std::is_same_v<T, Array>) {
          json out = json::array();
          for (const auto& e : v) out.push_back(e.toJSON());
          return out;
        } else if constexpr (std::is_same_v<T, Object>) {
          json out = json::object();
          for (const auto& [k, e] : v) out[k] = e.toJSON();
          return out;
        } else {
          return json(v);
        }
      },
      value);
}

// Compares the kind held as well as the content, at every level: integer 1 and double 1.0 are
// different.
bool WexoNvrJSONValue::operator==(const WexoNvrJSONValue& other) const { return value == other.value; }

// ---- records

// One record's fields: fromJSON reads them in this order, toJSON writes
// them in the same order.
#define NVR_RECORD(Type, body)                        \
  std::optional<Type> Type::fromJSON(const json& j) { \
    Type r;                                           \
    Fields f(j);                                      \
    f body;                                           \
    return finish(f, std::move(r));                   \
  }                                                   \
  json Type::toJSON() const {                         \
    const Type& r = *this;                            \
    Writer w;                                         \
    w body;                                           \
    return w.done();                                  \
  }

// The chain in each entry is pasted after both the reader and the writer, so adding a field here
// changes both directions at once. The member's type selects the conversion, and only the quoted
// key reaches the server, which lets gpu_s fill gpuSeconds. Turning opt into req makes every
// answer without that key unreadable. The order of calls does not show in the JSON, as the
// library's default object sorts its keys.
NVR_RECORD(WexoNvrErrorBody, .opt("code", r.code).opt("message", r.message))
NVR_RECORD(WexoNvrErrorEnvelope, .req("error", r.error))
NVR_RECORD(WexoNvrOrgRef, .opt("orgId", r.orgId).opt("name", r.name).opt("planId", r.planId))
NVR_RECORD(WexoNvrPlan, .opt("name", r.name)
                            .opt("dailyGenerativeJobs", r.dailyGenerativeJobs)
                            .opt("dailyUploadBytes", r.dailyUploadBytes)
                            .opt("concurrentJobs", r.concurrentJobs)
                            .opt("contentFilter", r.contentFilter)
                            .opt("engines", r.engines)
                            .opt("gpuControl", r.gpuControl))
NVR_RECORD(WexoNvrUsage, .opt("generativeJobs", r.generativeJobs)
                             .opt("uploadBytes", r.uploadBytes)
                             .opt("gpu_s", r.gpuSeconds)
                             .opt("vertex_images", r.vertexImages))
NVR_RECORD(WexoNvrMe, .opt("uid", r.uid).opt("email", r.email).opt("org", r.org).opt("plan", r.plan).opt("usageToday",
                                                                                                       r.usageToday))
NVR_RECORD(WexoNvrGpuStatus::Change, .opt("action", r.action).opt("at", r.at).opt("by", r.by))
NVR_RECORD(WexoNvrGpuStatus, .req("state", r.state)
                                 .opt("targetSize", r.targetSize)
                                 .opt("instances", r.instances)
                                 .opt("lastUsedAt", r.lastUsedAt)
                                 .opt("idleOffAt", r.idleOffAt)
                                 .opt("idleMinutes", r.idleMinutes)
                                 .opt("lastChange", r.lastChange))
NVR_RECORD(WexoNvrEngine, .req("id", r.id)
                              .opt("label", r.label)
                              .opt("kind", r.kind)
                              .opt("jobTypes", r.jobTypes)
                              .opt("service", r.service)
                              .opt("costHintUsd", r.costHintUsd)
                              .opt("default", r.isDefault))
NVR_RECORD(WexoNvrEnginesResponse, .req("engines", r.engines))
NVR_RECORD(WexoNvrSignInResponse, .req("idToken", r.idToken)
                                      .req("refreshToken", r.refreshToken)
                                      .req("expiresIn", r.expiresIn)
                                      .req("localId", r.localId)
                                      .opt("email", r.email))
NVR_RECORD(WexoNvrRefreshResponse, .req("id_token", r.id_token)
                                       .req("refresh_token", r.refresh_token)
                                       .req("expires_in", r.expires_in)
                                       .req("user_id", r.user_id))
NVR_RECORD(WexoNvrCreateAssetRequest, .req("sha256", r.sha256)
                                          .req("filename", r.filename)
                                          .req("mime", r.mime)
                                          .req("bytes", r.bytes))
NVR_RECORD(WexoNvrUploadTicket, .req("url", r.url).opt("method", r.method).opt("headers", r.headers))
NVR_RECORD(WexoNvrCreateAssetResponse, .req("assetId", r.assetId).opt("status", r.status).opt("upload", r.upload))
NVR_RECORD(WexoNvrProxyInfo, .opt("width", r.width).opt("height", r.height).opt("scale", r.scale))
NVR_RECORD(WexoNvrAssetURLs, .opt("orig", r.orig).opt("proxy", r.proxy).opt("thumb", r.thumb))
NVR_RECORD(WexoNvrAsset, .opt("assetId", r.assetId)
                             .opt("orgId", r.orgId)
                             .opt("filename", r.filename)
                             .opt("mime", r.mime)
                             .opt("bytes", r.bytes)
                             .opt("width", r.width)
                             .opt("height", r.height)
                             .opt("bands", r.bands)
                             .opt("depth", r.depth)
                             .opt("colorspace", r.colorspace)
                             .opt("iccName", r.iccName)
                             .opt("hasAlpha", r.hasAlpha)
                             .opt("status", r.status)
                             .opt("error", r.error)
                             .opt("proxy", r.proxy)
                             .opt("urls", r.urls))
NVR_RECORD(WexoNvrWarmupRequest, .opt("engine", r.engine))
NVR_RECORD(WexoNvrMaskResponse, .req("maskId", r.maskId).opt("url", r.url).opt("bbox", r.bbox))
NVR_RECORD(WexoNvrMask, .opt("maskId", r.maskId)
                            .opt("orgId", r.orgId)
                            .opt("assetId", r.assetId)
                            .opt("path", r.path)
                            .opt("bbox", r.bbox)
                            .opt("source", r.source)
                            .opt("score", r.score)
                            .opt("url", r.url))
NVR_RECORD(WexoNvrSegPoint, .req("x", r.x).req("y", r.y).req("label", r.label))
NVR_RECORD(WexoNvrSegmentRequest, .opt("points", r.points)
                                      .opt("box", r.box)
                                      .opt("text", r.text)
                                      .opt("maxCandidates", r.maxCandidates)
                                      .opt("materialize", r.materialize))
NVR_RECORD(WexoNvrMaskCandidate, .opt("maskId", r.maskId)
                                     .opt("url", r.url)
                                     .opt("candidateToken", r.candidateToken)
                                     .opt("maskPng", r.maskPng)
                                     .opt("bbox", r.bbox)
                                     .opt("score", r.score)
                                     .opt("area", r.area))
NVR_RECORD(WexoNvrSegmentResponse, .req("candidates", r.candidates))
NVR_RECORD(WexoNvrMaterializeRequest, .req("assetId", r.assetId).req("candidateToken", r.candidateToken))
NVR_RECORD(WexoNvrJobRequest, .req("type", r.type)
                                  .req("assetId", r.assetId)
                                  .req("params", r.params)
                                  .opt("engine", r.engine)
                                  .opt("variants", r.variants)
                                  .opt("seeds", r.seeds)
                                  .opt("idempotencyKey", r.idempotencyKey)
                                  .opt("sessionId", r.sessionId))
NVR_RECORD(WexoNvrFileRef, .opt("path", r.path).opt("format", r.format).opt("url", r.url))
NVR_RECORD(WexoNvrJobOutput, .opt("seed", r.seed)
                                 .opt("layer", r.layer)
                                 .opt("mask", r.mask)
                                 .opt("preview", r.preview)
                                 .opt("bbox", r.bbox))
NVR_RECORD(WexoNvrJobTimings, .opt("queuedAt", r.queuedAt)
                                  .opt("startedAt", r.startedAt)
                                  .opt("finishedAt", r.finishedAt)
                                  .opt("model_ms", r.modelMs)
                                  .opt("composite_ms", r.compositeMs)
                                  .opt("io_ms", r.ioMs))
NVR_RECORD(WexoNvrJobCost, .opt("gpu_s", r.gpuSeconds).opt("vertex_images", r.vertexImages).opt("usd_est",
                                                                                               r.usdEstimate))
NVR_RECORD(WexoNvrJob, .opt("jobId", r.jobId)
                           .opt("id", r.id)
                           .opt("orgId", r.orgId)
                           .opt("assetId", r.assetId)
                           .opt("sessionId", r.sessionId)
                           .opt("type", r.type)
                           .opt("engine", r.engine)
                           .opt("variants", r.variants)
                           .opt("seeds", r.seeds)
                           .opt("status", r.status)
                           .opt("cancelRequested", r.cancelRequested)
                           .opt("attempt", r.attempt)
                           .opt("worker", r.worker)
                           .opt("heartbeatAt", r.heartbeatAt)
                           .opt("timings", r.timings)
                           .opt("outputs", r.outputs)
                           .opt("cost", r.cost)
                           .opt("error", r.error))

#undef NVR_RECORD

std::string WexoNvrMaskCandidate::id() const {
  // The mask id wins over the token. Candidates with neither all share the empty id, so it cannot
  // tell those apart.
  if (maskId) return *maskId;
  if (candidateToken) return *candidateToken;
  return {};
}

// ---- job types and parameters

namespace {
// The position of a text is the numeric value of its enum member, and both functions below depend
// on that. A new or moved type has to change here and in the enum together.
constexpr std::string_view kJobTypeTexts[] = {"prepare",     "segment", "remove_background", "erase",
                                              "decompose",   "adjust",  "geometry",          "inpaint",
                                              "edit_global", "outpaint", "upscale",          "depth"};
}

// The index is not checked, so the value must be one of the twelve types in the table.
std::string_view jobTypeText(WexoNvrJobType type) { return kJobTypeTexts[static_cast<int>(type)]; }

std::optional<WexoNvrJobType> jobTypeFromText(std::string_view text) {
  // The bound repeats the length of the table; a thirteenth entry would never be found unless it
  // grows too. The comparison is exact, including case.
  for (int i = 0; i < 12; ++i)
    if (kJobTypeTexts[i] == text) return static_cast<WexoNvrJobType>(i);
  return std::nullopt;
}

// Built at first use and then shared by all callers, so a reference to it stays valid until the
// process's statics are destroyed.
const WexoNvrJobParams& WexoNvrJobParams::empty() {
  static const WexoNvrJobParams params;
  return params;
}

// Collects the values under the server's key names. The mask id and prompt are written even when
// empty; only the negative prompt may be absent.
WexoNvrJobParams WexoNvrJobParams::inpaint(const std::string& maskId, const std::string& prompt,
                                           const std::optional<std::string>& negative) {
  WexoNvrJobParams p;
  p.values["maskId"].value = maskId;
  p.values["prompt"].value = prompt;
  // An empty text counts as none, so the key is left out rather than sent with nothing in it.
  if (negative && !negative->empty()) p.values["negative"].value = *negative;
  return p;
}

// Follows the same rules as inpaint, without a mask id.
WexoNvrJobParams WexoNvrJobParams::editGlobal(const std::string& prompt, const std::optional<std::string>& negative) {
  WexoNvrJobParams p;
  p.values["prompt"].value = prompt;
  if (negative && !negative->empty()) p.values["negative"].value = *negative;
  return p;
}

// Never fails: anything that is not an object gives empty parameters. As a required field, a
// missing or null entry is still refused by Fields::req before it gets here.
std::optional<WexoNvrJobParams> WexoNvrJobParams::fromJSON(const json& j) {
  WexoNvrJobParams p;
  if (j.is_object())
    for (auto it = j.begin(); it != j.end(); ++it) p.values[it.key()] = WexoNvrJSONValue::fromJSON(it.value());
  return p;
}

json WexoNvrJobParams::toJSON() const {
  json out = json::object();
  // A number that is not finite in any parameter makes this throw, by way of writeValue.
  for (const auto& [k, v] : values) out[k] = v.toJSON();
  return out;
}

std::optional<WexoNvrRect> WexoNvrJobOutput::bboxRect() const {
  // Any other count of numbers is treated as no box, not as an error, so the rest of the output
  // stays usable.
  if (!bbox || bbox->size() != 4) return std::nullopt;
  // The last two numbers are taken as width and height: [10, 20, 30, 40] is 30 wide and 40 high.
  // The array from segmentBox differs, as it ends in the far corner.
  return WexoNvrRect{static_cast<double>((*bbox)[0]), static_cast<double>((*bbox)[1]),
                     static_cast<double>((*bbox)[2]), static_cast<double>((*bbox)[3])};
}

std::string WexoNvrJob::followId() const {
  // A job can carry its id under either key; jobId is preferred, and an empty string means it had
  // neither.
  if (jobId) return *jobId;
  if (id) return *id;
  return {};
}

bool WexoNvrJob::isFinal() const {
  // A missing or unknown status counts as not final, so code that waits on this keeps waiting for
  // such a job.
  return status && (*status == "succeeded" || *status == "failed" || *status == "cancelled");
}

std::optional<std::string> WexoNvrJob::gpuStartingMessage() const {
  // Recognised only by how the message starts, with exact case; the whole message is returned, not
  // just the part after the prefix.
  if (error && error->message && error->message->starts_with("GPU starting")) return *error->message;
  return std::nullopt;
}

// One line for display, with absent parts left out. Id a1, engine x and a model time of 1520.7 ms
// give "id a1 · engine x · model 1520 ms".
std::string WexoNvrJob::summary() const {
  std::vector<std::string> parts;
  parts.push_back("id " + followId());
  if (engine) parts.push_back("engine " + *engine);
  if (timings) {
    std::vector<std::string> t;
    const auto whole = [](double ms) -> std::optional<std::string> {
      // Not finite or beyond 64 bits: left out.
      if (!std::isfinite(ms) || std::fabs(ms) >= 9.2e18) return std::nullopt;
      // Cuts the fraction off rather than rounding, so 0.9 shows as 0 ms.
      return std::to_string(static_cast<std::int64_t>(ms)) + " ms";
    };
    if (timings->modelMs)
      if (auto s = whole(*timings->modelMs)) t.push_back("model " + *s);
    if (timings->compositeMs)
      if (auto s = whole(*timings->compositeMs)) t.push_back("composite " + *s);
    if (timings->ioMs)
      if (auto s = whole(*timings->ioMs)) t.push_back("io " + *s);
    if (!t.empty()) {
      std::string joined = t[0];
      for (std::size_t i = 1; i < t.size(); ++i) joined += " · " + t[i];
      parts.push_back(joined);
    }
  }
  if (cost) {
    // Missing seconds or cost show as a dash, but a missing image count shows as 0. With 3.456
    // seconds, no count and 0.012 dollars this reads "gpu 3.46 s · images 0 · 1¢".
    parts.push_back("gpu " + (cost->gpuSeconds ? fixed(*cost->gpuSeconds, 2) : std::string("—")) + " s · images " +
                    std::to_string(cost->vertexImages.value_or(0)) + " · " +
                    (cost->usdEstimate ? formatNuvraCost(*cost->usdEstimate) : std::string("—")));
  }
  if (error && (error->code || error->message)) parts.push_back(error->code.value_or("") + " " + error->message.value_or(""));
  // The id part is added unconditionally, so the first element exists even for an empty job.
  std::string out = parts[0];
  for (std::size_t i = 1; i < parts.size(); ++i) out += " · " + parts[i];
  return out;
}

// Builds the name from type, engine, variant and seed. Type inpaint, engine fast, index 0 and seed
// 42 give "Generative Fill — fast #1 (seed 42).png".
std::string WexoNvrJob::resultFileName(std::int64_t variantIndex, std::optional<std::int64_t> seed) const {
  std::string title;
  if (!type) {
    title = "Nuvra";
  } else {
    // The raw text stands until a known type replaces it, so a type this table lacks still gets a
    // usable name.
    title = *type;
    if (auto t = jobTypeFromText(*type)) {
      switch (*t) {
        case WexoNvrJobType::remove_background: title = "Remove Background"; break;
        case WexoNvrJobType::erase: title = "Remove Object"; break;
        case WexoNvrJobType::decompose: title = "Decompose"; break;
        case WexoNvrJobType::inpaint: title = "Generative Fill"; break;
        case WexoNvrJobType::edit_global: title = "Edit with Prompt"; break;
        case WexoNvrJobType::outpaint: title = "Outpaint"; break;
        case WexoNvrJobType::upscale: title = "Upscale"; break;
        case WexoNvrJobType::depth: title = "Depth Map"; break;
        // Types without a title of their own, such as segment and adjust, keep the server's text.
        default: break;
      }
    }
  }
  if (engine && !engine->empty()) title += " — " + *engine;
  // The index counts from 0 and the name from 1.
  title += " #" + std::to_string(variantIndex + 1);
  if (seed) title += " (seed " + std::to_string(*seed) + ")";
  // layerNameOf takes exactly this ending off again, so the two must change together.
  return title + ".png";
}

// ---- paths and costs

std::string percentEncodePathSegment(std::string_view id) {
  // One segment: "/" is encoded too, and a whole "." or ".." would be a dot
  // segment, so its points are encoded.
  if (id == ".") return "%2E";
  if (id == "..") return "%2E%2E";
  return utilities::percent_encoded(id, "!$&'()*+,:;=@");
}

std::string assetPath(std::string_view assetId, std::string_view suffix) {
  // Only the id is encoded. The suffix goes in as it is and must bring its own slash: id "a/b"
  // with "/complete" gives "/v1/assets/a%2Fb/complete".
  return "/v1/assets/" + percentEncodePathSegment(assetId) + std::string(suffix);
}
std::string completePath(std::string_view assetId) { return assetPath(assetId, "/complete"); }
std::string warmupPath(std::string_view assetId) { return assetPath(assetId, "/warmup"); }
std::string segmentPath(std::string_view assetId) { return assetPath(assetId, "/segment"); }
// Jobs have their own root, so assetPath cannot be reused, but the id needs the same encoding.
std::string cancelPath(std::string_view jobId) { return "/v1/jobs/" + percentEncodePathSegment(jobId) + "/cancel"; }

std::string formatNuvraCost(double usd) {
  const double cents = usd * 100;
  // The negated test sends zero, negative amounts and NaN alike to "free".
  if (!(cents > 0)) return "free";
  // Two decimals below one cent, as a whole number would often show 0: 0.004 dollars gives
  // "0.40¢".
  if (cents < 1) return fixed(cents, 2) + "¢";
  // Whole cents below one dollar: 0.034 gives "3¢". The test uses the unrounded amount, so 0.996
  // shows as "100¢" and not in dollars.
  if (usd < 1) return fixed(cents, 0) + "¢";
  return "$" + fixed(usd, 2);
}

std::optional<json> parseNuvraJSON(std::string_view body) {
  // The last argument switches exceptions off; malformed or empty text then comes back as a
  // discarded value, tested next.
  json out = json::parse(body.begin(), body.end(), nullptr, false);
  // The literal null is valid JSON and is returned as such, so nullopt means only that the text
  // could not be parsed.
  if (out.is_discarded()) return std::nullopt;
  return out;
}

}  // namespace brenlow::nuvra
