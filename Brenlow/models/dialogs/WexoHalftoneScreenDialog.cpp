/*
 * Edits the frequency, angle and shape of one ink at a time, kept in the user defaults under a
 * separate key for each ink and quantity. loadChannel fills the editing fields from the stored
 * values, the setters change those fields in memory, and commit parses both texts before it
 * writes. The choice of the printer's own screens has one key shared by the four inks, written by
 * each successful commit.
 */
#include "Brenlow/models/dialogs/WexoHalftoneScreenDialog.h"

#include <cmath>
#include <limits>

#include "Brenlow/models/dialogs/mode_dialog_text.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

constexpr const char* kDefaultKey = "wexo_ht_default";
// Indexed by ink in the order of inkNames, so Cyan gets 108.4 and Black 45.
constexpr double kDefaultAngles[4] = {108.4, 161.6, 90, 45};

std::string key(const char* prefix, std::int64_t ink) { return prefix + std::to_string(ink); }

// Maps an ink outside 0 to 3 to 3 (Black): both -1 and 7 give 3. The result may index
// kDefaultAngles without a further check.
std::int64_t ink_index(std::int64_t ink) { return ink >= 0 && ink <= 3 ? ink : 3; }

// Frequencies the two-decimal field can show and read back.
constexpr double kLargestFrequency = 1e15;

}  // namespace

const std::array<const char*, 4>& WexoHalftoneScreenDialog::inkNames() {
  static const std::array<const char*, 4> names = {"Cyan", "Magenta", "Yellow", "Black"};
  return names;
}

const std::array<const char*, 5>& WexoHalftoneScreenDialog::shapeNames() {
  static const std::array<const char*, 5> names = {"Round", "Ellipse", "Line", "Square", "Cross"};
  return names;
}

double WexoHalftoneScreenDialog::storedFrequency(const platform::UserDefaults& defaults, std::int64_t ink) {
  const std::string k = key("wexo_ht_freq_", ink_index(ink));
  return defaults.contains(k) ? defaults.get_double_reading(k, 53) : 53;
}

double WexoHalftoneScreenDialog::storedAngle(const platform::UserDefaults& defaults, std::int64_t ink) {
  const std::int64_t i = ink_index(ink);
  const std::string k = key("wexo_ht_angle_", i);
  return defaults.contains(k) ? defaults.get_double_reading(k, kDefaultAngles[i]) : kDefaultAngles[i];
}

// Stored numbers are checked on reading because storeShape writes what it is given: a stored 9
// reads as 0, the first of shapeNames.
std::int64_t WexoHalftoneScreenDialog::storedShape(const platform::UserDefaults& defaults, std::int64_t ink) {
  const std::int64_t shape = defaults.get_int(key("wexo_ht_shape_", ink_index(ink)), 0);
  return shape >= 0 && shape <= 4 ? shape : 0;
}

void WexoHalftoneScreenDialog::storeFrequency(platform::UserDefaults& defaults, std::int64_t ink, double value) {
  defaults.set(key("wexo_ht_freq_", ink_index(ink)), value);
}

void WexoHalftoneScreenDialog::storeAngle(platform::UserDefaults& defaults, std::int64_t ink, double value) {
  defaults.set(key("wexo_ht_angle_", ink_index(ink)), value);
}

void WexoHalftoneScreenDialog::storeShape(platform::UserDefaults& defaults, std::int64_t ink, std::int64_t shape) {
  defaults.set(key("wexo_ht_shape_", ink_index(ink)), shape);
}

WexoHalftoneScreenDialog::WexoHalftoneScreenDialog(platform::UserDefaults& defaults, std::function<void()> onDone)
    : WexoDefaultsDialog(defaults, std::move(onDone)) {
  use_printer_ = defaults_.contains(kDefaultKey) ? defaults_.get_bool_reading(kDefaultKey, true) : true;
  loadChannel();
}

// Relies on channel_ being set already, and overwrites whatever the two text fields held.
void WexoHalftoneScreenDialog::loadChannel() {
  freq_text_ = formatNumber2(storedFrequency(defaults_, channel_));
  angle_text_ = formatNumber2(storedAngle(defaults_, channel_));
  shape_ = storedShape(defaults_, channel_);
}

void WexoHalftoneScreenDialog::setUsePrinter(bool on) {
  use_printer_ = on;
  notify();
}

void WexoHalftoneScreenDialog::setChannel(std::int64_t ink) {
  channel_ = ink_index(ink);
  loadChannel();
  notify();
}

void WexoHalftoneScreenDialog::setShape(std::int64_t shape) { shape_ = shape >= 0 && shape <= 4 ? shape : 0; }

void WexoHalftoneScreenDialog::commit() {
  if (!use_printer_) {
    // With the printer's screens chosen this block is skipped: the texts are not even read, and
    // the ink's stored numbers stay as they were.
    const std::optional<double> frequency = readModeDialogNumber(freq_text_);
    // Written as a negated comparison so that NaN is refused too.
    if (!frequency || !(*frequency > 0) || *frequency > kLargestFrequency) {
      validation_ = "Frequency must be a positive number.";
      return notify();
    }
    // Both fields are read before the first store, so a refused angle leaves the stored frequency
    // unchanged as well.
    const std::optional<double> angle = readModeDialogNumber(angle_text_);
    if (!angle || std::fabs(*angle) > 180) {
      validation_ = "Angle must be between -180 and 180.";
      return notify();
    }
    storeFrequency(defaults_, channel_, *frequency);
    storeAngle(defaults_, channel_, *angle);
    storeShape(defaults_, channel_, shape_);
  }
  validation_.reset();
  defaults_.set(kDefaultKey, use_printer_);
  notify();
  // Comes last because the callback closes the dialog; the refusals above return before it, which
  // keeps the dialog open with its message.
  if (on_done_) on_done_();
}

}  // namespace brenlow
