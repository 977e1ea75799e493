/*
 * Reads and changes prepress settings kept in the user defaults, which are the only state here. A
 * request is dispatched on its action; the branch checks the values, stores them under their keys
 * and notes the names of what it took in "applied". A successful reply is then built by reading
 * the defaults again, so it shows the settings as stored, after clamping and rounding, and not as
 * they were sent. Out-of-range numbers are refused for some settings and clamped for others, so
 * each branch states its own rule.
 */
#include "Brenlow/models/mcp/mcp_separation_tool.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/dialogs/WexoHalftoneScreenDialog.h"
#include "Brenlow/models/dialogs/WexoTransferDialog.h"
#include "Brenlow/models/mcp/mcp_arguments.h"
#include "Brenlow/models/mcp/mcp_tool_common.h"
#include "Brenlow/models/settings/print_settings.h"
#include "Brenlow/models/settings/separation_settings.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

using json = nlohmann::json;

// An absent key counts as true, so the printer's own screens apply until someone stores false.
constexpr const char* kUsePrinterScreensKey = "wexo_ht_default";

// The marks: argument and report name, stored key.
struct MarkRow {
  const char* name;
  const char* key;
};
// Both the report and the "marks" action walk this table, so a row added here is reported and can
// be set without further code.
constexpr MarkRow kMarks[] = {{"crop", kPrintMarkCropKey},
                              {"registration", kPrintMarkRegistrationKey},
                              {"color_bars", kPrintMarkBarsKey},
                              {"label", kPrintMarkLabelKey}};

// A JSON number; any other value counts as absent.
std::optional<double> plain_number(const json& args, const char* key) {
  // For args that is no object the iterator equals end(), so the next test returns before anything
  // is dereferenced.
  const auto it = args.is_object() ? args.find(key) : args.end();
  if (it == args.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

// Tells a missing member from one of the wrong type, which plain_number and whole_in both report
// as none. A null member counts as present.
bool has_key(const json& args, const char* key) { return args.is_object() && args.contains(key); }

// A whole-valued JSON number within low…high; none for anything else.
std::optional<std::int64_t> whole_in(const json& args, const char* key, std::int64_t low, std::int64_t high) {
  const auto it = args.is_object() ? args.find(key) : args.end();
  if (it == args.end() || !it->is_number()) return std::nullopt;
  const double v = it->get<double>();
  // 2.0 passes and 2.5 does not. The bounds are compared as doubles before the cast, so a huge
  // number cannot overflow the integer.
  if (v != std::trunc(v) || v < double(low) || v > double(high)) return std::nullopt;
  return std::int64_t(v);
}

std::int64_t clamped_whole(double value, std::int64_t low, std::int64_t high) {
  // The fraction is dropped, not rounded, and the clamp comes before the cast: within 0 to 100,
  // 79.9 gives 79, -5 gives 0 and 1e30 gives 100.
  return std::int64_t(std::clamp(std::trunc(value), double(low), double(high)));
}

// A non-empty refusal is the sign of failure, and the caller must test it before using the result.
// Otherwise the result lists the arguments that were stored, in the order they are handled here.
json applied_setup(platform::UserDefaults& defaults, const json& args, std::string* refusal) {
  json applied = json::array();
  if (const std::optional<std::vector<double>> inks = mcp_arg_numbers(args, "ink_percent")) {
    if (inks->size() != 7) {
      *refusal =
          "bq_separation setup: `ink_percent` must be 7 numbers (Cyan, Magenta, Yellow, Red, Green, Blue, Gray).";
      return nullptr;
    }
    json stored = json::array();
    // The seven values are clamped one by one, so 120 is stored as 100 and does not cause a
    // refusal.
    for (double v : *inks) stored.push_back(clamped_whole(v, 0, 100));
    defaults.set(kSeparationInkKey, std::move(stored));
    applied.push_back("ink_percent");
  }
  if (const std::optional<double> gamma = plain_number(args, "gamma")) {
    // Gamma outside its range is refused, whereas the percentages and the ink maximum are clamped.
    if (!(*gamma >= 0.5 && *gamma <= 3.0)) {
      *refusal = "bq_separation setup: `gamma` must be 0.5\u20263.0.";
      return nullptr;
    }
    // Stored as whole hundredths, which the report divides by 100 again: 1.8 is kept as 180.
    // Rounding matters because 1.15 * 100 falls just below 115 in binary and truncation would
    // store 114.
    defaults.set(kSeparationGammaKey, std::lround(*gamma * 100));
    applied.push_back("gamma");
  }
  if (const std::optional<double> limit = plain_number(args, "ink_maximum")) {
    // A request for 450 stores 400, and one for 50 stores 100.
    defaults.set(kSeparationInkMaxKey, clamped_whole(*limit, 100, 400));
    applied.push_back("ink_maximum");
  }
  if (const std::optional<double> uca = plain_number(args, "uca_percent")) {
    defaults.set(kSeparationUCAKey, clamped_whole(*uca, 0, 100));
    applied.push_back("uca_percent");
  }
  // Reached with nothing applied also when the members are there but are no numbers, since those
  // count as absent.
  if (applied.empty()) *refusal = "bq_separation setup: nothing to change (ink_percent / gamma / ink_maximum / uca_percent).";
  return applied;
}

}  // namespace

// The position in inkNames() is the plate index handed to the stored-value readers, so the order
// of the names decides which plate's values appear beside them.
json mcp_halftone_settings(const platform::UserDefaults& defaults) {
  json plates = json::array();
  for (std::int64_t plate = 0; plate < std::int64_t(WexoHalftoneScreenDialog::inkNames().size()); ++plate) {
    plates.push_back({{"channel", WexoHalftoneScreenDialog::inkNames()[std::size_t(plate)]},
                      {"frequency", WexoHalftoneScreenDialog::storedFrequency(defaults, plate)},
                      {"angle", WexoHalftoneScreenDialog::storedAngle(defaults, plate)},
                      {"shape", WexoHalftoneScreenDialog::storedShape(defaults, plate)}});
  }
  // The absent key is settled here as true, in keeping with the fallback passed to the reading.
  const bool use_printer =
      defaults.contains(kUsePrinterScreensKey) ? defaults.get_bool_reading(kUsePrinterScreensKey, true) : true;
  return {{"use_printer_default", use_printer}, {"plates", std::move(plates)}};
}

// Channels are numbered by their place in channelNames(). The level names are sent once as
// "inputs", as they are shared by the curves of all channels.
json mcp_transfer_settings(const platform::UserDefaults& defaults) {
  json plates = json::array();
  for (std::int64_t channel = 0; channel < std::int64_t(WexoTransferDialog::channelNames().size()); ++channel) {
    plates.push_back({{"channel", WexoTransferDialog::channelNames()[std::size_t(channel)]},
                      {"points", WexoTransferDialog::storedPoints(defaults, channel)}});
  }
  json inputs = json::array();
  for (const char* level : WexoTransferDialog::levelNames()) inputs.push_back(level);
  return {{"inputs", std::move(inputs)}, {"plates", std::move(plates)}};
}

// Every successful action ends here. The defaults must be written before the call, because the
// whole report is read from them; extra adds what the action itself has to say, such as "applied"
// and "channel".
json mcp_prepress_result(const json& extra, const platform::UserDefaults& defaults) {
  const SeparationValues setup = storedSeparationValues(defaults);
  json inks = json::array();
  for (const SeparationInk& ink : separationInks()) inks.push_back(ink.name);
  json marks = json::object();
  // A mark that was never stored is reported as false.
  for (const MarkRow& mark : kMarks) marks[mark.name] = defaults.get_bool_reading(mark.key, false);
  return mcp_merged(
      {{"ok", true},
       {"setup",
        {{"inks", std::move(inks)},
         {"ink_percent", setup.inkPercent},
         {"gamma", double(setup.gammaX100) / 100.0},
         {"ink_maximum", setup.inkMaximum},
         {"uca_percent", setup.ucaPercent}}},
       {"halftone", mcp_halftone_settings(defaults)},
       {"transfer", mcp_transfer_settings(defaults)},
       {"marks", std::move(marks)},
       {"note", "prepress SETTINGS, persisted app-wide \u2014 never a History step. Mode \u25b8 CMYK and the print "
                "separation read the setup; the halftone / transfer specs travel to PostScript and EPS."}},
      extra);
}

// An absent action means "get", which changes nothing, and upper or lower case makes no
// difference. An unknown action is refused at the end without touching the defaults.
json mcp_bq_separation(platform::UserDefaults& defaults, const json& args) {
  const std::string action = mcp_lowered(mcp_arg_string(args, "action").value_or("get"));
  if (action == "get") return mcp_prepress_result(json::object(), defaults);
  if (action == "setup") {
    std::string refusal;
    const json applied = applied_setup(defaults, args, &refusal);
    if (!refusal.empty()) return mcp_refusal(refusal);
    return mcp_prepress_result({{"applied", applied}}, defaults);
  }
  if (action == "halftone") {
    // This switch belongs to no plate. Sent without "channel" it is a complete request and is
    // answered at once; with "channel" the code goes on to that plate's values.
    if (const std::optional<bool> use_printer = mcp_arg_bool(args, "use_printer_default")) {
      defaults.set(kUsePrinterScreensKey, *use_printer);
      if (!has_key(args, "channel")) return mcp_prepress_result({{"applied", json::array({"use_printer_default"})}}, defaults);
    }
    const std::optional<std::int64_t> plate = whole_in(args, "channel", 0, 3);
    if (!plate) {
      return mcp_refusal(
          "bq_separation halftone: `channel` is the plate index \u2014 0 Cyan, 1 Magenta, 2 Yellow, 3 Black (or pass "
          "use_printer_default alone).");
    }
    json applied = json::array();
    if (const std::optional<double> frequency = plain_number(args, "frequency")) {
      // Both ends are allowed: 1 and 400 pass, 0.5 and 401 are refused.
      if (!(*frequency >= 1 && *frequency <= 400)) {
        return mcp_refusal("bq_separation halftone: `frequency` must be 1\u2026400 lpi.");
      }
      WexoHalftoneScreenDialog::storeFrequency(defaults, *plate, *frequency);
      applied.push_back("frequency");
    }
    if (const std::optional<double> angle = plain_number(args, "angle")) {
      WexoHalftoneScreenDialog::storeAngle(defaults, *plate, *angle);
      applied.push_back("angle");
    }
    // Tested by presence so that a shape of the wrong kind, such as "round" or 2.5, is refused by
    // name. A frequency or angle that is no number is passed over as absent.
    if (has_key(args, "shape")) {
      const std::optional<std::int64_t> shape = whole_in(args, "shape", 0, 4);
      if (!shape) {
        return mcp_refusal(
            "bq_separation halftone: `shape` is 0 Round \u00b7 1 Ellipse \u00b7 2 Line \u00b7 3 Square \u00b7 4 "
            "Cross.");
      }
      WexoHalftoneScreenDialog::storeShape(defaults, *plate, *shape);
      applied.push_back("shape");
    }
    if (applied.empty()) return mcp_refusal("bq_separation halftone: nothing to change (frequency / angle / shape).");
    return mcp_prepress_result({{"applied", applied}, {"channel", *plate}}, defaults);
  }
  if (action == "transfer") {
    // The numbering differs from the halftone action's: 0 means all channels here, so Cyan is 1,
    // while Cyan is plate 0 there.
    const std::optional<std::int64_t> channel = whole_in(args, "channel", 0, 4);
    if (!channel) {
      return mcp_refusal(
          "bq_separation transfer: `channel` is 0 All \u00b7 1 Cyan \u00b7 2 Magenta \u00b7 3 Yellow \u00b7 4 Black.");
    }
    const std::optional<std::vector<double>> points = mcp_arg_numbers(args, "points");
    // The curve is replaced as a whole, so all five outputs must be given; -1 marks those left to
    // interpolation.
    if (!points || points->size() != 5) {
      return mcp_refusal(
          "bq_separation transfer: `points` must be 5 numbers \u2014 the output % at 0, 25, 50, 75 and 100 % input "
          "(\u22121 = interpolate).");
    }
    WexoTransferDialog::Curve curve{};
    // The loop runs to the size of Curve but reads points, whose length was checked against 5; the
    // two sizes must stay equal.
    for (std::size_t i = 0; i < curve.size(); ++i) {
      const double v = std::trunc((*points)[i]);
      // Any value that is negative after truncation becomes the marker -1, and values above 100
      // become 100. So -7 gives -1, 49.9 gives 49 and 130 gives 100, while -0.5 truncates to zero
      // and is stored as 0.
      curve[i] = v < 0 ? -1 : std::int64_t(std::min(v, 100.0));
    }
    WexoTransferDialog::storePoints(defaults, *channel, curve);
    return mcp_prepress_result({{"applied", json::array({"points"})}, {"channel", *channel}}, defaults);
  }
  if (action == "marks") {
    json applied = json::array();
    for (const MarkRow& mark : kMarks) {
      const auto it = args.is_object() ? args.find(mark.name) : args.end();
      // A member that is no boolean is skipped, not refused. An explicit false is a change like
      // true: it is stored and listed.
      if (it == args.end() || !it->is_boolean()) continue;
      defaults.set(mark.key, it->get<bool>());
      applied.push_back(mark.name);
    }
    if (applied.empty()) {
      return mcp_refusal("bq_separation marks: nothing to change (crop / registration / color_bars / label).");
    }
    return mcp_prepress_result({{"applied", applied}}, defaults);
  }
  if (action == "reset") {
    // The reset comes before the report is built, so the reply already shows the values that hold
    // after it.
    resetStoredSeparationSetup(defaults);
    return mcp_prepress_result({{"applied", json::array({"reset"})}}, defaults);
  }
  return mcp_refusal("bq_separation: unknown action '" + action +
                     "' \u2014 get, setup, halftone, transfer, marks or reset.");
}

}  // namespace brenlow
