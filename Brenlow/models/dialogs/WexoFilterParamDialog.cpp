/*
 * Holds one filter's parameter values while they are edited and converts them to and from stored
 * JSON, preset payloads and kernel files. values_ is the accepted state; kernelTexts_ mirrors its
 * kernel as cell text and may also hold a refused entry, with validationMessage_ saying why.
 * Accepted edits change values_ and then preview, save for commitNumber(), which leaves that to
 * its caller. Code that replaces the whole kernel must call rebuildKernelTexts() afterwards, or
 * the grid shows old cells.
 */
#include "Brenlow/models/dialogs/WexoFilterParamDialog.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "Brenlow/models/dialogs/kernel_file.h"
#include "platform/atomic_file.h"
#include "platform/numbers.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

using photodoc::filters::FilterParam;
using photodoc::filters::FilterSpec;

constexpr std::size_t kKernelReadLimit = 1 << 20;  // a kernel file is a few lines

int kind_of(const FilterParam& param) { return static_cast<int>(param.kind); }

bool carries_number(const FilterParam& param) {
  int kind = kind_of(param);
  return kind != WexoFilterParamDialog::kKindKernel3 && kind != WexoFilterParamDialog::kKindKernel5;
}

// With a range of 0 to 10, -3 gives 0 and 12 gives 10.
double clamp_to(double value, const FilterParam& param) {
  if (value <= param.min) value = param.min;
  if (param.max < value) value = param.max;
  return value;
}

// Casting a double beyond the range of long long, about 9.22e18, is undefined, so the value is
// clamped to 9.0e18 first. Infinity and NaN take the other formatter. Halves round away from zero:
// 2.5 gives "3".
std::string whole_text(double value) {
  double rounded = std::round(value);
  if (!std::isfinite(rounded)) return platform::format_shortest(value);
  return std::to_string(static_cast<long long>(std::clamp(rounded, -9.0e18, 9.0e18)));
}

std::string limit_text(double value, const FilterParam& param) {
  return kind_of(param) == WexoFilterParamDialog::kKindReal ? platform::format_fixed(value, 1) : whole_text(value);
}

// A preset value as a number: numbers as they are, texts parsed whole.
std::optional<double> preset_number(const WexoPresetValue& value) {
  if (value.is_number()) return value.number();
  double parsed = 0;
  if (platform::parse_double(value.text(), &parsed)) return parsed;
  return std::nullopt;
}

// An empty kernel still yields 25 texts, so setKernelCellText() accepts indexes 0 to 24 even when
// the values hold no kernel.
std::vector<std::string> texts_of(const std::vector<std::int32_t>& kernel) {
  if (kernel.empty()) return std::vector<std::string>(25, "0");
  std::vector<std::string> texts;
  for (std::int32_t cell : kernel) texts.push_back(std::to_string(cell));
  return texts;
}

// A cell's text: a whole decimal number from -999 to 999 with an optional
// sign, spaces and tabs around it allowed.
std::optional<std::int32_t> kernel_entry(const std::string& text) {
  std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::nullopt;
  // For " -12 " first is 1 and the last non-blank sits at 3, so the view covers the 3 characters
  // "-12". One sign is dropped below; a second one fails the digit test.
  std::string_view number(text.data() + first, text.find_last_not_of(" \t") - first + 1);
  bool negative = number[0] == '-';
  if (number[0] == '+' || number[0] == '-') number.remove_prefix(1);
  if (number.empty()) return std::nullopt;
  std::int32_t value = 0;
  for (char c : number) {
    if (c < '0' || c > '9') return std::nullopt;
    // The cap at 1000 keeps a long run of digits from overflowing yet still marks it as too large:
    // "12345" goes 1, 12, 123, 1000, 1000 and is refused.
    value = std::min(value * 10 + (c - '0'), 1000);
  }
  if (value > 999) return std::nullopt;
  return negative ? -value : value;
}

}  // namespace

WexoFilterParamDialog::WexoFilterParamDialog(Config config, platform::UserDefaults& defaults,
                                             std::optional<WexoFilterParamValues> initial)
    : config_(std::move(config)), defaults_(defaults) {
  // The parameter config has been moved from, so config_ is read here. An initial set is taken as
  // given, without clamping. The defaults are held by reference and must outlive the dialog.
  values_ = initial ? *initial : storedValues(config_.spec, defaults_);
  rebuildKernelTexts();
}

std::string WexoFilterParamDialog::storeKey(const FilterSpec& spec) { return "WexoFilterParams." + spec.id; }

bool WexoFilterParamDialog::hasKernel(const FilterSpec& spec) {
  return std::any_of(spec.params.begin(), spec.params.end(),
                     [](const FilterParam& param) { return kind_of(param) == kKindKernel5; });
}

// The kernel stays empty unless the filter has a 5 x 5 parameter; storedValues() and applyPreset()
// look at its size before they accept any cells.
WexoFilterParamValues WexoFilterParamDialog::defaultValues(const FilterSpec& spec) {
  WexoFilterParamValues values;
  for (const FilterParam& param : spec.params)
    if (carries_number(param)) values.numbers[param.key] = param.def;
  if (hasKernel(spec)) {
    const std::int32_t* cells = photodoc::filters::default_kernel();
    values.kernel.assign(cells, cells + 25);
  }
  return values;
}

WexoFilterParamValues WexoFilterParamDialog::storedValues(const FilterSpec& spec,
                                                          const platform::UserDefaults& defaults) {
  // Starting from the defaults means a missing or mistyped entry costs only itself, and stored
  // numbers whose key the spec lacks are ignored.
  WexoFilterParamValues values = defaultValues(spec);
  nlohmann::json stored = defaults.get_json(storeKey(spec));
  if (!stored.is_object()) return values;
  for (const FilterParam& param : spec.params) {
    if (!carries_number(param)) continue;
    auto found = stored.find(param.key);
    if (found == stored.end()) continue;
    if (found->is_number()) values.numbers[param.key] = clamp_to(found->get<double>(), param);
    else if (found->is_boolean()) values.numbers[param.key] = clamp_to(found->get<bool>() ? 1 : 0, param);
  }
  auto kernel = stored.find("kernel");
  // The kernel is taken whole or not at all: the first cell that is no 32-bit integer ends the
  // loop, fewer than 25 cells are collected, and the default kernel stays.
  if (!values.kernel.empty() && kernel != stored.end() && kernel->is_array() && kernel->size() == 25) {
    std::vector<std::int32_t> cells;
    for (const nlohmann::json& cell : *kernel) {
      if (!cell.is_number_integer() || cell.get<std::int64_t>() < INT32_MIN || cell.get<std::int64_t>() > INT32_MAX)
        break;
      cells.push_back(static_cast<std::int32_t>(cell.get<std::int64_t>()));
    }
    if (cells.size() == 25) values.kernel = std::move(cells);
  }
  auto channel = stored.find("__depth_channel");
  if (channel != stored.end() && channel->is_string()) values.depthChannel = channel->get<std::string>();
  auto inverse = stored.find("__depth_inverse");
  if (inverse != stored.end()) {
    if (inverse->is_boolean()) values.depthInverse = inverse->get<bool>();
    else if (inverse->is_number()) values.depthInverse = inverse->get<double>() != 0;
  }
  return values;
}

void WexoFilterParamDialog::storeValues(const WexoFilterParamValues& values, const FilterSpec& spec,
                                        platform::UserDefaults& defaults) {
  nlohmann::json stored = nlohmann::json::object();
  for (const auto& [key, value] : values.numbers) stored[key] = value;
  if (values.kernel.size() == 25) stored["kernel"] = values.kernel;
  if (!values.depthChannel.empty()) {
    stored["__depth_channel"] = values.depthChannel;
    stored["__depth_inverse"] = values.depthInverse;
  }
  defaults.set(storeKey(spec), std::move(stored));
}

// Unlike storeValues(), this writes the mask keys even without a channel, so applying the payload
// also clears a mask. Cells run row by row: "kernel.7" is row 1, column 2, counted from 0.
WexoPresetValues WexoFilterParamDialog::presetPayload(const WexoFilterParamValues& values) {
  WexoPresetValues payload;
  for (const auto& [key, value] : values.numbers) payload.insert_or_assign(key, WexoPresetValue(value));
  if (values.kernel.size() == 25)
    for (std::size_t i = 0; i < 25; ++i)
      payload.insert_or_assign("kernel." + std::to_string(i), WexoPresetValue(static_cast<double>(values.kernel[i])));
  payload.insert_or_assign("__depth_channel", WexoPresetValue(values.depthChannel));
  payload.insert_or_assign("__depth_inverse", WexoPresetValue(values.depthInverse ? 1.0 : 0.0));
  return payload;
}

std::string WexoFilterParamDialog::valueText(double value, const FilterParam& param) {
  return kind_of(param) == kKindReal ? platform::format_fixed(value, 1) : whole_text(value);
}

double WexoFilterParamDialog::contentWidth(const FilterSpec& spec) { return hasKernel(spec) ? 420 : 400; }

double WexoFilterParamDialog::number(const FilterParam& param) const {
  auto found = values_.numbers.find(param.key);
  return found == values_.numbers.end() ? param.def : found->second;
}

void WexoFilterParamDialog::commitNumber(double value, const FilterParam& param) {
  // The negated test also refuses NaN, for which both comparisons are false. With a whole-number
  // range of 1 to 100, entering 250 keeps the old number and reports "between 1 and 100".
  if (!(value >= param.min && value <= param.max)) {
    validationMessage_ = param.label + " must be between " + limit_text(param.min, param) + " and " +
                         limit_text(param.max, param) + ".";
    return;
  }
  validationMessage_.reset();
  auto found = values_.numbers.find(param.key);
  if (found == values_.numbers.end() || found->second != value) values_.numbers[param.key] = value;
}

void WexoFilterParamDialog::setNumber(double value, const FilterParam& param) {
  value = clamp_to(value, param);
  auto found = values_.numbers.find(param.key);
  // An unchanged number starts no new preview. The comparison follows the clamping, so 150 on a
  // parameter already at its maximum of 100 counts as no change.
  if (found != values_.numbers.end() && found->second == value) return;
  values_.numbers[param.key] = value;
  validationMessage_.reset();
  previewIfEnabled();
}

void WexoFilterParamDialog::previewIfEnabled() {
  if (previewEnabled_ && config_.spec.has_preview && config_.onPreview) config_.onPreview(values_);
}

void WexoFilterParamDialog::setPreviewEnabled(bool enabled) {
  previewEnabled_ = enabled;
  if (!enabled) {
    if (config_.onResetPreview) config_.onResetPreview();
  } else if (config_.onPreview) {
    config_.onPreview(values_);
  }
}

// A refused number or cell never reached values_, so the last accepted values are stored and
// applied. The store is written before onApply runs.
void WexoFilterParamDialog::confirm() {
  storeValues(values_, config_.spec, defaults_);
  if (config_.onApply) config_.onApply(values_);
}

void WexoFilterParamDialog::cancelOrReset() {
  // Cancel resets the preview before onCancel runs. Reset calls neither onCancel nor the store:
  // the defaults become the filter's stored values only if confirm() follows.
  if (!optionHeld_) {
    if (config_.onResetPreview) config_.onResetPreview();
    if (config_.onCancel) config_.onCancel();
    return;
  }
  values_ = defaultValues(config_.spec);
  rebuildKernelTexts();
  validationMessage_.reset();
  previewIfEnabled();
}

std::vector<WexoPresetEntry> WexoFilterParamDialog::builtInPresets() const {
  WexoPresetValues base = presetPayload(defaultValues(config_.spec));
  std::vector<WexoPresetEntry> entries{{"Default", base}};
  for (const photodoc::filters::FilterPreset& preset : config_.spec.presets) {
    // Each preset starts as a full copy of the defaults and overwrites the keys it names, so
    // applying it returns the other parameters to their defaults.
    WexoPresetEntry entry{preset.name, base};
    for (const auto& [key, value] : preset.values) entry.params.insert_or_assign(key, WexoPresetValue(value));
    entries.push_back(std::move(entry));
  }
  return entries;
}

void WexoFilterParamDialog::applyPreset(const WexoPresetValues& payload) {
  // Changes gather in a copy that replaces values_ at the end. Keys missing from the payload and
  // texts that are no number leave the current value in place.
  WexoFilterParamValues next = values_;
  for (const FilterParam& param : config_.spec.params) {
    if (!carries_number(param)) continue;
    auto found = payload.find(param.key);
    if (found == payload.end()) continue;
    if (std::optional<double> value = preset_number(found->second)) next.numbers[param.key] = clamp_to(*value, param);
  }
  if (next.kernel.size() == 25) {
    for (std::size_t i = 0; i < 25; ++i) {
      auto found = payload.find("kernel." + std::to_string(i));
      if (found == payload.end()) continue;
      std::optional<double> value = preset_number(found->second);
      if (!value || !std::isfinite(*value)) continue;
      // Clamping first keeps the cast within 32 bits, outside which it would be undefined. A cell
      // of -2.5 becomes -3.
      next.kernel[i] = static_cast<std::int32_t>(std::clamp(std::round(*value), -2147483648.0, 2147483647.0));
    }
  }
  auto channel = payload.find("__depth_channel");
  // A number under the channel key is ignored and the mask stays as it was. A text sets the flag
  // as well, and a missing or unreadable flag counts as not inverse.
  if (channel != payload.end() && !channel->second.is_number()) {
    next.depthChannel = channel->second.text();
    auto inverse = payload.find("__depth_inverse");
    std::optional<double> flag = inverse == payload.end() ? std::nullopt : preset_number(inverse->second);
    next.depthInverse = flag.value_or(0) != 0;
  }
  values_ = std::move(next);
  rebuildKernelTexts();
  validationMessage_.reset();
  previewIfEnabled();
}

std::string WexoFilterParamDialog::kernelCellText(std::size_t index) const {
  return index < kernelTexts_.size() ? kernelTexts_[index] : "0";
}

void WexoFilterParamDialog::setKernelCellText(const std::string& text, std::size_t index) {
  if (index >= kernelTexts_.size()) return;
  // The text is kept even when refused, so the field shows what was typed while values_.kernel
  // holds the last accepted number. Accepted text isn't rewritten either: "+5" stays beside the
  // value 5.
  kernelTexts_[index] = text;
  std::optional<std::int32_t> value = kernel_entry(text);
  if (!value) {
    validationMessage_ = "Kernel values must be whole numbers from \u2212999 to 999.";
    return;
  }
  validationMessage_.reset();
  // Storing, presets and the argument dictionary take a kernel only with 25 cells, so the first
  // accepted cell creates the others as 0.
  if (values_.kernel.size() != 25) values_.kernel.assign(25, 0);
  values_.kernel[index] = *value;
  previewIfEnabled();
}

void WexoFilterParamDialog::loadKernelFile(const std::filesystem::path& path) {
  std::string text;
  if (!platform::read_file(path, &text, nullptr, kKernelReadLimit)) return;
  KernelFileContents read = readKernelFileText(text);
  if (read.scale) values_.numbers["scale"] = *read.scale;
  if (read.offset) values_.numbers["offset"] = *read.offset;
  if (!read.holdsKernel()) {
    validationMessage_ = "That file does not hold a 5 \u00D7 5 kernel.";
    return;
  }
  values_.kernel.assign(read.numbers.begin(), read.numbers.begin() + 25);
  rebuildKernelTexts();
  validationMessage_.reset();
  previewIfEnabled();
}

void WexoFilterParamDialog::saveKernelFile(const std::filesystem::path& path) const {
  auto scale = values_.numbers.find("scale");
  auto offset = values_.numbers.find("offset");
  // Values without these two numbers are written with scale 1 and offset 0.
  std::string text = kernelFileText(values_.kernel, scale == values_.numbers.end() ? 1 : scale->second,
                                    offset == values_.numbers.end() ? 0 : offset->second);
  platform::write_file_atomically(path, text, nullptr, platform::kUserFileMode);
}

// Channels "A" and "B" give None at 0, A at 1, A (Inverse) at 2, B at 3 and B (Inverse) at 4. An
// empty name is skipped because an empty channel already means None.
std::vector<WexoFilterParamDialog::MaskOption> WexoFilterParamDialog::maskOptions() const {
  std::vector<MaskOption> options{{"None", "", false}};
  for (const std::string& name : config_.depthChannels) {
    if (name.empty()) continue;
    options.push_back({name, name, false});
    options.push_back({name + " (Inverse)", name, true});
  }
  return options;
}

// Channel and flag must both match a row. Without a match the answer is row 0, and values_ is left
// alone.
int WexoFilterParamDialog::maskSelection() const {
  std::vector<MaskOption> options = maskOptions();
  for (std::size_t i = 0; i < options.size(); ++i)
    if (options[i].channel == values_.depthChannel && options[i].inverse == values_.depthInverse)
      return static_cast<int>(i);
  return 0;
}

void WexoFilterParamDialog::setMaskSelection(int index) {
  std::vector<MaskOption> options = maskOptions();
  if (index < 0 || static_cast<std::size_t>(index) >= options.size()) return;
  values_.depthChannel = options[static_cast<std::size_t>(index)].channel;
  values_.depthInverse = options[static_cast<std::size_t>(index)].inverse;
  previewIfEnabled();
}

void WexoFilterParamDialog::rebuildKernelTexts() { kernelTexts_ = texts_of(values_.kernel); }

}  // namespace brenlow
