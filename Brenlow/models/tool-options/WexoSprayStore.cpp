/*
 * Keeps the spray options in memory and mirrors every assignment to user defaults. The constructor
 * reads the saved options, with fallbacks for missing or mistyped ones; after that the fields are
 * what readers see, and a setter announces the change, updates the field and saves it.
 * WexoSprayScatter reads the raw fields, while spray_params gives a stroke limited copies. The
 * size takes its own path: it is also posted to push_size, and sync_size_from_defaults can bring
 * in a value saved elsewhere.
 */
#include "Brenlow/models/tool-options/WexoSprayStore.h"

#include <algorithm>
#include <cmath>
#include <random>

#include <nlohmann/json.hpp>

#include "platform/main_queue.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

constexpr const char* kSizeKey = "WexoSpraySize";

// NaN becomes the low limit, since std::clamp would return it unchanged.
double clamped(double v, double low, double high) { return std::isnan(v) ? low : std::clamp(v, low, high); }

}  // namespace

// Built on first use, so the saved options are read then and not at program start.
WexoSprayStore& WexoSprayStore::shared() {
  static WexoSprayStore store(platform::UserDefaults::shared());
  return store;
}

// Keeps a reference to `defaults`, which must outlive the store. Loading fills the fields directly
// and not through the setters, so it announces nothing and writes nothing.
WexoSprayStore::WexoSprayStore(platform::UserDefaults& defaults, std::function<std::uint32_t()> random)
    : defaults_(defaults), random_(std::move(random)) {
  if (!random_) {
    random_ = [] {
      static std::random_device device;
      return static_cast<std::uint32_t>(device());
    };
  }
  const double stored_size = defaults_.get_double(kSizeKey, 0);
  // A missing size reads as 0 and, like a negative one, becomes 15.
  size_ = stored_size > 0 ? stored_size : 15;
  // Checks only the type; a saved number out of range is kept as it is and limited by its users.
  auto number = [this](const char* key, double fallback) {
    const nlohmann::json value = defaults_.get_json(key);
    return value.is_number() ? value.get<double>() : fallback;
  };
  auto text = [this](const char* key, const char* fallback) {
    const nlohmann::json value = defaults_.get_json(key);
    return value.is_string() ? value.get<std::string>() : std::string(fallback);
  };
  density_ = number("WexoSpray.density", 20);
  dot_size_ = number("WexoSpray.dotSize", 1);
  dot_variance_ = number("WexoSpray.dotVar", 1);
  opacity_ = number("WexoSpray.opacity", 1);
  opacity_var_ = number("WexoSpray.opacityVar", 0);
  edge_fade_ = number("WexoSpray.edgeFade", 0);
  spread_ = number("WexoSpray.spread", 90);
  shape_ = text("WexoSpray.shape", "circle");
  origin_ = text("WexoSpray.origin", "even");
  direction_ = text("WexoSpray.direction", "all");
  rotate_ = text("WexoSpray.rotate", "off");
  // Only a number above 0 counts as a saved seed. Until set_seed runs, a store without one starts
  // from a new random seed each time it is built.
  const nlohmann::json seed = defaults_.get_json("WexoSpray.seed");
  // Not written back: it is kept the next time the seed is assigned.
  seed_ = seed.is_number() && seed.get<double>() > 0 ? static_cast<std::int64_t>(seed.get<double>()) : fresh_seed();
}

// The remainder is 0 to 999998, so adding 1 keeps the seed off 0, which the constructor would not
// accept as saved.
std::int64_t WexoSprayStore::fresh_seed() { return static_cast<std::int64_t>(random_() % 999999u) + 1; }

// The first text of each pair is what gets saved and what WexoSprayScatter::outline compares.
// Renaming one would turn choices already saved into the square drawn for unknown names.
const std::vector<WexoSprayStore::Option>& WexoSprayStore::shapes() {
  static const std::vector<Option> list = {{"circle", "Circle"}, {"square", "Square"}, {"triangle", "Triangle"},
                                           {"diamond", "Diamond"}, {"star", "Star"},   {"cross", "Cross"},
                                           {"hexagon", "Hexagon"}};
  return list;
}

const std::vector<WexoSprayStore::Option>& WexoSprayStore::origins() {
  static const std::vector<Option> list = {{"even", "Even"}, {"center", "From Center"}, {"edges", "From Edges"}};
  return list;
}

// Apart from "all", each value needs a row in direction_degrees; one without it would be read as
// all around.
const std::vector<WexoSprayStore::Option>& WexoSprayStore::directions() {
  static const std::vector<Option> list = {{"all", "All Around"},   {"up", "Up"},          {"up-right", "Up Right"},
                                           {"right", "Right"},      {"down-right", "Down Right"}, {"down", "Down"},
                                           {"down-left", "Down Left"}, {"left", "Left"},    {"up-left", "Up Left"}};
  return list;
}

const std::vector<WexoSprayStore::Option>& WexoSprayStore::rotations() {
  static const std::vector<Option> list = {{"off", "Off"}, {"random", "Random"}};
  return list;
}

// Angles grow clockwise from the right because y points down, so "down" is 90 and "up" is 270.
double WexoSprayStore::direction_degrees(std::string_view value) {
  static constexpr std::pair<std::string_view, double> table[] = {
      {"right", 0},    {"down-right", 45}, {"down", 90}, {"down-left", 135},
      {"left", 180},   {"up-left", 225},   {"up", 270},  {"up-right", 315},
  };
  for (const auto& [name, degrees] : table) {
    if (name == value) return degrees;
  }
  return -1;
}

// The announcement comes first, while the field still holds its old value. Setters must pass the
// key that the constructor reads, or the option is lost at the next launch.
void WexoSprayStore::store_number(const char* key, double* field, double value) {
  will_change();
  *field = value;
  defaults_.set(key, value);
}

void WexoSprayStore::store_text(const char* key, std::string* field, std::string value) {
  will_change();
  *field = std::move(value);
  // Saves from the field, as `value` has been moved from by now.
  defaults_.set(key, *field);
}

// The field keeps the value as given, while the saved and pushed sizes are at least 1:
// set_size(0.4) leaves size() at 0.4 but saves 1.
void WexoSprayStore::set_size(double value) {
  will_change();
  size_ = value;
  const double w = std::max(value, 1.0);
  defaults_.set(kSizeKey, w);
  // Without a receiver the size is still held and saved.
  if (!push_size) return;
  const auto width = static_cast<std::int64_t>(std::round(w));
  // The task carries its own copy of the callback and the width, so it needs nothing from the
  // store when it runs, and replacing push_size later does not redirect it. A size of 12.6 is
  // pushed as 13.
  std::function<void(std::int64_t)> push = push_size;
  platform::main_queue_post([push, width] { push(width); });
}

void WexoSprayStore::set_density(double value) { store_number("WexoSpray.density", &density_, value); }
void WexoSprayStore::set_dot_size(double value) { store_number("WexoSpray.dotSize", &dot_size_, value); }
void WexoSprayStore::set_dot_variance(double value) { store_number("WexoSpray.dotVar", &dot_variance_, value); }
void WexoSprayStore::set_opacity(double value) { store_number("WexoSpray.opacity", &opacity_, value); }
void WexoSprayStore::set_opacity_var(double value) { store_number("WexoSpray.opacityVar", &opacity_var_, value); }
void WexoSprayStore::set_edge_fade(double value) { store_number("WexoSpray.edgeFade", &edge_fade_, value); }
void WexoSprayStore::set_spread(double value) { store_number("WexoSpray.spread", &spread_, value); }
void WexoSprayStore::set_shape(std::string value) { store_text("WexoSpray.shape", &shape_, std::move(value)); }
void WexoSprayStore::set_origin(std::string value) { store_text("WexoSpray.origin", &origin_, std::move(value)); }
void WexoSprayStore::set_direction(std::string value) {
  store_text("WexoSpray.direction", &direction_, std::move(value));
}
void WexoSprayStore::set_rotate(std::string value) { store_text("WexoSpray.rotate", &rotate_, std::move(value)); }

void WexoSprayStore::set_seed(std::int64_t value) {
  will_change();
  seed_ = value;
  defaults_.set("WexoSpray.seed", value);
}

// Turns the raw fields into values within the stroke's limits without changing the fields. A NaN
// takes the lower limit of its option, and direction "all" goes out as -1.
skiabridge::SprayOptions WexoSprayStore::spray_params(double width) const {
  // Rounded before the limit, so 0.3 becomes 0 and then 1, and 20.5 becomes 21.
  const double density = std::isnan(density_) ? 1 : std::max(std::round(density_), 1.0);
  return {
      {"width", width},
      {"density", density},
      {"dotWidth", std::isnan(dot_size_) ? 0.25 : std::max(dot_size_, 0.25)},
      {"dotVariance", std::isnan(dot_variance_) ? 0 : std::max(dot_variance_, 0.0)},
      {"opacity", clamped(opacity_, 0.05, 1)},
      {"opacityVar", clamped(opacity_var_, 0, 1)},
      {"edgeFade", clamped(edge_fade_, 0, 1)},
      {"shape", shape_},
      {"origin", origin_},
      {"direction", direction_degrees(direction_)},
      {"spread", clamped(spread_, 1, 360)},
      {"rotate", rotate_},
      {"seed", static_cast<double>(seed_)},
  };
}

// Goes through the setters so that each option is announced and saved. The values repeat the
// constructor's fallbacks and must be changed together with them.
void WexoSprayStore::reset_to_plain() {
  set_density(20);
  set_dot_size(1);
  set_dot_variance(1);
  set_opacity(1);
  set_opacity_var(0);
  set_edge_fade(0);
  set_spread(90);
  set_shape("circle");
  set_origin("even");
  set_direction("all");
  set_rotate("off");
}

void WexoSprayStore::reseed() { set_seed(fresh_seed()); }

// Density and the dot's size and variance do not count as custom. Neither does the spread, which
// the preview uses only when the direction is not "all", and such a direction counts already.
bool WexoSprayStore::has_custom_options() const {
  return shape_ != "circle" || origin_ != "even" || direction_ != "all" || rotate_ != "off" || edge_fade_ != 0 ||
         opacity_var_ != 0 || opacity_ != 1;
}

void WexoSprayStore::sync_size_from_defaults() {
  const double x = defaults_.get_double(kSizeKey, 0);
  // The tolerance skips sizes that are already in step, so they are not announced and pushed
  // again. After set_size(0.4) the saved 1 does differ, and a sync moves the field to 1.
  if (x > 0 && std::abs(x - size_) > 0.001) set_size(x);
}

}  // namespace brenlow
