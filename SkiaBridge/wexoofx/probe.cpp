/*
 * Parses the probe's arguments, reads and shrinks one real picture, runs the plug-in scan and then
 * renders that picture once through each registered plug-in that is neither skipped nor under a
 * verdict. Refused and registered plug-ins alike become rows, which take their stage, status and
 * lacking features from the trace logs that the scan and the renders fill. A render that returns
 * the picture unchanged is tried again with altered parameters. registry_mutex is held from the
 * scan until the last row is built; the table, the feature ranking and the totals are then printed
 * from the rows alone.
 */
#include "SkiaBridge/wexoofx/probe.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>

#include "SkiaBridge/wexoofx/param_records.h"
#include "SkiaBridge/wexoofx/plugin_scan.h"
#include "SkiaBridge/wexoofx/property_set.h"
#include "SkiaBridge/wexoofx/registry.h"
#include "SkiaBridge/wexoofx/render_driver.h"
#include "SkiaBridge/wexoofx/section_mix.h"
#include "SkiaBridge/wexoofx/trace.h"
#include "platform/paths.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-formats/import/import_dispatcher.h"

namespace wexoofx {

namespace {

namespace fs = std::filesystem;

const char* const kUsage =
    "usage: Korvi --ofx-probe [--image <file>] [--max <px>] [--dump <dir>] [--skip <name>] [--no-skip] "
    "[--no-trace] [--nudge <n>] [--as-before-the-widening]\n";

// `name` is the key looked up in action_status_log, `shown` the text for the STAGE column.
struct Action {
  const char* name;
  const char* shown;
};
// The order is that of a plug-in's life, and stage_and_status relies on it: it takes the first n
// entries and stops at the first one not logged. A count of 3 therefore covers the scan's part, up
// to DescribeInContext, and 5 adds the instance and the render.
constexpr Action kActions[] = {{"OfxActionLoad", "Load"},
                               {"OfxActionDescribe", "Describe"},
                               {"OfxImageEffectActionDescribeInContext", "DescribeInContext"},
                               {"OfxActionCreateInstance", "CreateInstance"},
                               {"OfxImageEffectActionRender", "Render"}};

// One report entry, for a refused or a registered plug-in. It owns copies of all its text, so it
// can be printed after the registry lock is released.
struct Row {
  // "—" stands for nothing recorded. For `status` it is also tested: run_probe fills
  // `refused_inside` only once the status has become something else.
  std::string identifier, version, label, bundle, stage = "—", status = "—", render = "—", digest, dump, nudge,
      refused_inside;
  double ms = 0;
  std::vector<std::string> missing;
};

// `rgba` holds width × height × 4 floats without row padding; channel c of pixel (x, y) is at (y *
// width + x) * 4 + c, with y = 0 the bottom row.
struct Picture {
  int width = 0, height = 0;
  std::vector<float> rgba;
};

// 64-bit FNV-1a over the raw bytes of the floats, four per value. It tells bit patterns apart, so
// 0.0 and -0.0 give different digests although they compare equal.
std::uint64_t fnv(const std::vector<float>& pixels) {
  std::uint64_t h = 14695981039346656037ull;
  const auto* bytes = reinterpret_cast<const unsigned char*>(pixels.data());
  for (std::size_t i = 0; i < pixels.size() * 4; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  return h;
}

// The integer the text begins with (after blanks); 0 when none.
int integer_of(const std::string& text) {
  std::size_t i = text.find_first_not_of(" \t");
  if (i == std::string::npos) return 0;
  // from_chars does not accept a leading plus, so it is stepped over here.
  if (text[i] == '+') ++i;
  long long value = 0;
  // Parsing stops at the first character that is no digit, so "512px" gives 512. Text without a
  // number, or one too large for long long, leaves the 0 in place.
  std::from_chars(text.data() + i, text.data() + text.size(), value);
  // The clamp keeps the narrowing to int in range: "2000000" gives 1000000.
  return static_cast<int>(std::clamp<long long>(value, -1000000, 1000000));
}

// The picture's first pixel layer, reduced by area averaging so its longest
// side is at most `max_side`, as float RGBA rows bottom-up with A = 1.
bool read_picture(const std::string& path, int max_side, Picture& picture, std::string& error) {
  std::string why;
  std::unique_ptr<photodoc::DivuzDocument> doc = photodoc::open_file(path, &why);
  if (!doc) return error = "the import decoders cannot open " + path + (why.empty() ? "" : " (" + why + ")"), false;
  photodoc::PixelLayer* layer = doc->active_pixel_layer();
  if (!layer) layer = doc->background_layer();
  // One plane is grey and three are RGB; other plane counts are turned down, because the loop
  // below indexes plane 0 alone or planes 0 to 2.
  if (!layer || layer->bounds.empty() || (layer->planes.size() != 1 && layer->planes.size() != 3))
    return error = "decoded no RGB or grey pixels from " + path, false;
  const int w = layer->bounds.width(), h = layer->bounds.height();
  // Source pixels per output pixel. It is never below 1, so a small picture keeps its size; a
  // `max_side` of 0 or less counts as 1. For 1000 × 500 and 512 the step is 1.953125 and the
  // result 512 × 256.
  const double step = std::max(1.0, static_cast<double>(std::max(w, h)) / std::max(1, max_side));
  picture.width = std::max(1, static_cast<int>(std::floor(w / step)));
  picture.height = std::max(1, static_cast<int>(std::floor(h / step)));
  // Filling with 1 sets the alpha for good, as the loops below write only the three colour
  // channels.
  picture.rgba.assign(static_cast<std::size_t>(picture.width) * picture.height * 4, 1.0f);
  const std::size_t planes = layer->planes.size();
  for (int y = 0; y < picture.height; ++y) {
    // The source rows averaged into output row y, at least one so that the division below never
    // meets a zero area. With a step of 1.953125, row 0 takes source row 0 and row 1 takes rows 1
    // and 2. The columns work the same way.
    const int r0 = static_cast<int>(y * step), r1 = std::max(r0 + 1, std::min(h, static_cast<int>((y + 1) * step)));
    // Source rows run top-down and the buffer bottom-up, so output row 0 of 256 is written at row
    // 255.
    float* row = picture.rgba.data() + static_cast<std::size_t>(picture.height - 1 - y) * picture.width * 4;
    for (int x = 0; x < picture.width; ++x) {
      const int c0 = static_cast<int>(x * step), c1 = std::max(c0 + 1, std::min(w, static_cast<int>((x + 1) * step)));
      for (int k = 0; k < 3; ++k) {
        // A grey picture has its single plane read for all three channels.
        const photodoc::Plane8& plane = layer->planes[planes == 3 ? k : 0];
        std::uint64_t sum = 0;
        for (int r = r0; r < r1; ++r)
          for (int c = c0; c < c1; ++c) sum += plane.row(r)[c];
        const double mean = static_cast<double>(sum) / ((r1 - r0) * (c1 - c0));
        // The mean is rounded to a whole 8-bit level first, so each colour value is one of the 256
        // levels n / 255.
        row[x * 4 + k] = static_cast<float>(std::round(mean)) / 255.0f;
      }
    }
  }
  return true;
}

// The render's defined part of the picture, rows bottom-up.
void write_dump(const fs::path& path, const Picture& picture, const std::vector<float>& pixels, const PixelRect& defined) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return;
  out.write("OFXF", 4);
  // Writes the bytes lowest first, so the file is little-endian whatever the machine's own order.
  auto put32 = [&](std::uint32_t v) {
    unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    out.write(reinterpret_cast<const char*>(b), 4);
  };
  put32(static_cast<std::uint32_t>(defined.width()));
  put32(static_cast<std::uint32_t>(defined.height()));
  for (int y = defined.y1; y < defined.y2; ++y)
    for (int x = defined.x1; x < defined.x2; ++x)
      for (int c = 0; c < 4; ++c) {
        // The float's bits are copied unchanged, so the dump keeps the exact value, NaN included.
        std::uint32_t bits;
        std::memcpy(&bits, &pixels[(static_cast<std::size_t>(y) * picture.width + x) * 4 + c], 4);
        put32(bits);
      }
}

// Walks the first `actions` entries of kActions through the log of `key` and leaves in `row` the
// last stage logged before a gap or a failure. With `stop_at_failure_only` the status is written
// for a failure alone, so a plug-in refused for another reason keeps "—"; otherwise it is the
// status of the last action reached. With no log for `key` the row stays as the caller preset it.
void stage_and_status(Row& row, const std::string& key, int actions, bool stop_at_failure_only) {
  std::lock_guard lock(trace_mutex);
  auto log = action_status_log.find(key);
  if (log == action_status_log.end()) return;
  for (int i = 0; i < actions; ++i) {
    auto entry = log->second.find(kActions[i].name);
    if (entry == log->second.end()) return;
    row.stage = kActions[i].shown;
    // ReplyDefault counts as success: it is how an OFX plug-in says that it leaves an action to
    // the host's default behaviour.
    const bool ok = entry->second == "OK" || entry->second == "ReplyDefault";
    if (!stop_at_failure_only) row.status = entry->second;
    if (!ok) {
      row.status = entry->second;
      return;
    }
  }
}

std::string printf_g(const char* format, double a, double b) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, format, a, b);
  return buffer;
}

// Looks for a parameter that makes an unchanged render change. It gathers up to `count`
// single-parameter changes, numeric parameters first and booleans with what is left of the count,
// then renders each on a fresh copy of the picture. The first refusal or change ends the search;
// otherwise the row keeps the text of the last try. Without a suitable parameter `row.nudge` stays
// empty and is not printed.
void nudge(Row& row, const FoundPlugin& found, const Picture& picture, int count) {
  std::vector<std::pair<nlohmann::json, std::string>> nudges;
  const auto records = param_records(found.descriptor->param_set.params, false);
  for (const auto& p : records) {
    if (static_cast<int>(nudges.size()) >= count) break;
    if (p.secret || !p.enabled) continue;
    if (p.type != "OfxParamTypeDouble" && p.type != "OfxParamTypeDouble2D" && p.type != "OfxParamTypeDouble3D" &&
        p.type != "OfxParamTypeInteger")
      continue;
    // Only a finite, non-empty range gives a midpoint to aim at, so parameters with open or absent
    // limits are left out.
    if (!p.minValues || !p.maxValues || p.minValues->empty() || p.maxValues->empty()) continue;
    const double lo = (*p.minValues)[0], hi = (*p.maxValues)[0];
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(lo < hi)) continue;
    const double d = !p.defaultValues.empty() && p.defaultValues[0].is_number() ? p.defaultValues[0].get<double>() : lo;
    // Aims at the limit farther from the default and goes half the way. In the range 0 to 10 a
    // default of 0 gives 5, and a default of 8 gives 4.
    const double target = (hi - d) >= (d - lo) ? hi : lo;
    const double value = d + (target - d) / 2;
    if (std::fabs(value - d) < 0.000000001) continue;
    nlohmann::json values = nlohmann::json::array();
    // Each component gets the same value, worked out from the first component's default and
    // limits.
    for (std::size_t i = 0; i < std::max<std::size_t>(1, p.defaultValues.size()); ++i) values.push_back(value);
    nudges.emplace_back(nlohmann::json{{p.name, values}}, p.name + printf_g(" %.4g → %.4g", d, value));
  }
  for (const auto& p : records) {
    if (static_cast<int>(nudges.size()) >= count) break;
    if (p.secret || !p.enabled || p.type != "OfxParamTypeBoolean") continue;
    const int d = !p.defaultValues.empty() && p.defaultValues[0].is_number() ? p.defaultValues[0].get<int>() : 0;
    nudges.emplace_back(nlohmann::json{{p.name, {d ? 0 : 1}}},
                        p.name + " " + std::to_string(d) + " → " + std::to_string(d ? 0 : 1));
  }
  for (const auto& [params, text] : nudges) {
    std::vector<float> pixels = picture.rgba;
    std::string error;
    render_mixed(error, found, pixels.data(), picture.width, picture.height, false, params, std::nullopt);
    if (!error.empty()) {
      row.nudge = text + " → refused: " + error;
      return;
    }
    if (pixels != picture.rgba) {
      row.nudge = text + " → changed (the NO-OP at defaults is honest)";
      return;
    }
    row.nudge = text + " → still NO-OP";
  }
}

std::string bundle_name(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The cut text is width − 1 bytes and one visible character, so "abcdef" at width 4 becomes
// "abc…". `width` must be at least 1, as width − 1 would wrap round at 0.
std::string fit_column(const std::string& text, std::size_t width) {
  if (text.size() <= width) return text + std::string(width - text.size(), ' ');
  return text.substr(0, width - 1) + "…";
}

int run_probe(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  std::string image, dump;
  int max_side = 512, nudges = 4;
  bool trace_on = true;
  std::vector<std::string> skips;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument, whatever it looks like, and moves `i` past it so the loop does not
    // read it as an option. At the end of the list it gives an empty string, which --image and
    // --dump ignore and --max and --nudge read as 0.
    auto value = [&]() -> std::string { return i + 1 < args.size() ? args[++i] : std::string(); };
    if (a == "--ofx-probe") continue;
    if (a == "--image") {
      std::string v = value();
      if (!v.empty()) image = v;
    } else if (a == "--max") {
      max_side = integer_of(value());
    } else if (a == "--dump") {
      std::string v = value();
      if (!v.empty()) dump = v;
    } else if (a == "--skip") {
      std::string v = value();
      // Lower-cased here because the bundle name is lower-cased before the search, which makes
      // --skip blind to case.
      std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      skips.push_back(v);
    } else if (a == "--no-skip") {
      // Drops only the names given so far; a --skip that comes later still counts.
      skips.clear();
    } else if (a == "--no-trace") {
      trace_on = false;
    } else if (a == "--nudge") {
      nudges = integer_of(value());
    } else if (a == "--as-before-the-widening") {
      pre_widening_mode = true;
    } else {
      std::fprintf(err, "Korvi --ofx-probe: unknown argument '%s'\n%s", a.empty() ? "?" : a.c_str(), kUsage);
      return 2;
    }
  }
  // Comes before the scan, since the stages and lacking features of the scan's own actions are
  // read back from the trace records.
  if (trace_on) set_trace_enabled(true);
  std::error_code ec;
  if (image.empty() || !fs::is_regular_file(image, ec)) {
    std::fprintf(err,
                 "Korvi --ofx-probe: no real image to render — pass --image <file> (there is no default picture; "
                 "this probe never synthesises pixels)\n");
    return 1;
  }
  fs::path dump_folder;
  if (dump.empty()) {
    std::string why;
    if (!platform::make_private_temp_dir("korvi-ofx-probe", &dump_folder, &why)) {
      std::fprintf(err, "Korvi --ofx-probe: %s\n", why.c_str());
      return 1;
    }
    // The renders go into a subfolder of the fresh private folder, while a folder given with
    // --dump is used directly.
    dump_folder /= "renders";
  } else {
    dump_folder = dump;
  }
  fs::create_directories(dump_folder, ec);
  Picture picture;
  std::string why;
  if (!read_picture(image, max_side, picture, why)) {
    std::fprintf(err, "Korvi --ofx-probe: %s\n", why.c_str());
    return 1;
  }
  char date[64];
  const std::time_t now = std::time(nullptr);
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S %z", std::localtime(&now));
  std::fprintf(out, "KORVI OFX PROBE — %s\n", date);
  std::fprintf(out, "host      wexoofx (SkiaBridge/WexoDivuzModel) — the host Korvi's own menus render through%s\n",
               pre_widening_mode ? ", AS IT WAS BEFORE THE WIDENING of 21/09/2026" : "");
  std::fprintf(out, "image     %s  →  %d × %d RGBA float (real pixels, the import decoders)\n", image.c_str(),
               picture.width, picture.height);
  if (trace_on) std::fprintf(out, "trace     ON — %s\n", trace_folder().c_str());
  else std::fprintf(out, "trace     off (--no-trace: no stage, status or feature column)\n");
  std::fprintf(out, "dumps     %s  (one .f32 per successful render, digest under each row)\n", dump_folder.c_str());
  std::fprintf(out, "roots     OFX_PLUGIN_PATH + /usr/OFX/Plugins + $XDG_DATA_HOME/OFX/Plugins\n");
  std::fprintf(out, "⛔ never instantiated: a plug-in with a recorded verdict, and any bundle the scan itself skips\n\n");
  // Puts the header out before the scan starts to load plug-in code into this process.
  std::fflush(out);

  std::vector<Row> rows;
  // Held until the last row is built, because found_plugins and scan_failures are read by
  // reference all through the loops. scan_plugins takes the same mutex, so this nesting needs it
  // to be recursive.
  std::unique_lock registry(registry_mutex);
  const auto scan_start = std::chrono::steady_clock::now();
  scan_plugins();
  const double scan_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - scan_start).count();
  std::fprintf(out, "scan      %zu plug-in(s) renderable, %zu refused, %.0f ms\n\n", found_plugins.size(),
               scan_failures.size(), scan_ms);
  // Copies the features recorded for `key` into the row. With `inside` it also names the first one
  // that was noted during an action, provided a failure status is present, so stage_and_status
  // must have run on the row before.
  auto features = [](Row& row, const std::string& key, bool inside) {
    for (const auto& [feature, action] : missing_features(key)) {
      row.missing.push_back(feature);
      if (inside && row.refused_inside.empty() && !action.empty() && row.status != "—")
        row.refused_inside = feature + " (inside " + action + ")";
    }
  };
  for (const ScanFailure& failure : scan_failures) {
    Row row;
    row.identifier = failure.name;
    row.bundle = bundle_name(failure.bundle_path);
    row.render = "never rendered — " + failure.reason;
    // Limited to the three actions that come before any instance, since a refused plug-in gets no
    // further.
    stage_and_status(row, failure.name, 3, true);
    features(row, failure.name, true);
    rows.push_back(std::move(row));
  }
  // Rows below this index are refusals; the tally at the end counts a row as "changed" only from
  // here on.
  const std::size_t refused_rows = rows.size();
  for (const FoundPlugin& found : found_plugins) {
    Row row;
    row.identifier = found.identifier;
    row.label = found.label;
    row.version = found.version;
    row.bundle = bundle_name(found.bundle_path);
    // A preset for when the trace is off; stage_and_status replaces it when the log holds this
    // plug-in's actions.
    row.stage = "DescribeInContext";
    std::string lower = row.bundle;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    bool has_verdict = false;
    const std::string reason = unusable_reason(found.identifier, found.fingerprint, &has_verdict);
    // An explicit --skip comes before the verdicts, so a plug-in with both is reported as skipped.
    // Empty names are passed over because find("") matches any bundle.
    if (std::any_of(skips.begin(), skips.end(), [&](const std::string& s) { return !s.empty() && lower.find(s) != std::string::npos; })) {
      // The wording of `render` also sorts the rows: the tally at the end tests for "changed" and
      // for the prefixes NO-OP, HIDDEN, SKIPPED and NOT INSTANTIATED.
      row.render = "SKIPPED (--skip)";
    } else if (!reason.empty() || has_verdict) {
      row.render = reason.empty() ? "NOT INSTANTIATED (a stale verdict is recorded for it)" : "HIDDEN — " + reason;
    } else {
      // A copy, because the render works in this buffer and picture.rgba must stay as the
      // reference for the comparison and for the next plug-in.
      std::vector<float> pixels = picture.rgba;
      std::string error;
      const auto start = std::chrono::steady_clock::now();
      // Starts as the whole picture, so the dump covers everything unless the render call narrows
      // it.
      PixelRect defined{0, 0, picture.width, picture.height};
      render_mixed(error, found, pixels.data(), picture.width, picture.height, false, nlohmann::json::object(),
                   std::nullopt, &defined);
      row.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      if (!error.empty()) {
        row.render = "FAILED — " + error;
      } else {
        char digest[20];
        // The digest covers the whole buffer, while the dump holds only the `defined` part.
        std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(fnv(pixels)));
        row.digest = digest;
        std::string name = found.identifier.empty() ? "plugin" : found.identifier;
        // Turns separators into "_" so that the identifier stays one file name: "a:b/c" becomes
        // "a_b_c.f32".
        for (char& c : name)
          if (c == '/' || c == ':' || c == '\\') c = '_';
        row.dump = (dump_folder / (name + ".f32")).string();
        write_dump(row.dump, picture, pixels, defined);
        // Compares float values, not bits: a NaN in the output counts as changed, and -0.0 for 0.0
        // does not.
        row.render = pixels != picture.rgba ? "changed" : "NO-OP (the picture came back identical)";
        if (pixels == picture.rgba && nudges > 0) nudge(row, found, picture, nudges);
      }
    }
    // Runs after the render so that CreateInstance and Render are already in the log.
    stage_and_status(row, found.identifier, 5, false);
    features(row, found.identifier, false);
    std::fprintf(out, "  … %-40s %s\n", row.identifier.c_str(), row.render.c_str());
    std::fflush(out);
    rows.push_back(std::move(row));
  }
  // From here on only `rows` is read, so the registry need not stay locked while the table is
  // printed.
  registry.unlock();

  const std::string rule(160, '='), thin(160, '-');
  std::fprintf(out, "\n%s\n", rule.c_str());
  std::fprintf(out, "%-38s %-7s %-18s %-22s %-38s %8s\n%s\n", "PLUG-IN IDENTIFIER", "VERSION", "STAGE REACHED",
               "STATUS", "RENDER", "ms", thin.c_str());
  // Sets of identifiers, so a plug-in found in two bundles counts once for a feature.
  std::map<std::string, std::set<std::string>> by_feature;
  int changed = 0, no_op = 0, untouched = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    std::fprintf(out, "%s %s %s %s %s %8.1f\n", fit_column(row.identifier, 38).c_str(), fit_column(row.version, 7).c_str(),
                 fit_column(row.stage, 18).c_str(), fit_column(row.status, 22).c_str(), fit_column(row.render, 38).c_str(),
                 row.ms);
    if (!row.bundle.empty() || !row.label.empty())
      std::fprintf(out, "      (%s%s%s)\n", row.bundle.c_str(), row.label.empty() ? "" : " — ", row.label.c_str());
    if (!row.digest.empty())
      std::fprintf(out, "      ⟶ render digest %s  →  %s\n", row.digest.c_str(), row.dump.c_str());
    if (!row.nudge.empty()) std::fprintf(out, "      ⟳ nudge %s\n", row.nudge.c_str());
    if (!row.refused_inside.empty())
      std::fprintf(out, "      ↳ refused INSIDE the stage that stopped it: %s\n", row.refused_inside.c_str());
    for (const std::string& feature : row.missing) {
      std::fprintf(out, "      · %s\n", feature.c_str());
      by_feature[feature].insert(row.identifier);
    }
    // FAILED rows and refusals match no branch and make up the remainder in the closing line. Of
    // 10 rows with 4 changed, 2 NO-OP and 1 untouched, 3 are given as never rendered.
    if (i >= refused_rows && row.render == "changed") ++changed;
    else if (row.render.rfind("NO-OP", 0) == 0) ++no_op;
    else if (row.render.rfind("HIDDEN", 0) == 0 || row.render.rfind("SKIPPED", 0) == 0 ||
             row.render.rfind("NOT INSTANTIATED", 0) == 0)
      ++untouched;
  }
  std::fprintf(out, "%s\n\n", rule.c_str());
  std::fprintf(out, "HOST FEATURE THE PLUG-INS REACHED FOR AND DID NOT FIND — by number of plug-ins\n%s\n", thin.c_str());
  std::vector<std::pair<std::string, std::size_t>> ranked;
  for (const auto& [feature, ids] : by_feature) ranked.emplace_back(feature, ids.size());
  // The stable sort keeps features with equal counts in the map's alphabetical order.
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  if (ranked.empty())
    std::fprintf(out, "      (none recorded — the trace was off, or every plug-in got everything it asked for)\n");
  for (const auto& [feature, n] : ranked) std::fprintf(out, "%4zu  %s\n", n, feature.c_str());
  std::fprintf(out, "%s\n", rule.c_str());
  const int total = static_cast<int>(rows.size());
  std::fprintf(out, "%d plug-ins: %d render and change the picture, %d render a NO-OP, %d never rendered, %d never touched.\n",
               total, changed, no_op, total - changed - no_op - untouched, untouched);
  std::fflush(out);
  return 0;
}

}  // namespace wexoofx
