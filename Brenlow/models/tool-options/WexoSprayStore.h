#pragma once

// The vector Spray tool's settings, one store for the whole process: the
// disc's diameter, how many stamps a drag lays down, each stamp's radius,
// shape, rotation and opacity, how they scatter, and the scatter's seed.
// Each assignment is written to user defaults at once ("WexoSpraySize",
// "WexoSpray.<name>"); values are held as assigned and limited where they
// are used (`spray_params`). A new size also goes to the engine of the
// active document window, through `push_size`. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Brenlow/models/observable/WexoObservableObject.h"
#include "SkiaBridge/vector-facade/strokes.h"

namespace platform {
class UserDefaults;
}

namespace brenlow {

class WexoSprayStore : public WexoObservableObject {
 public:
  using Option = std::pair<std::string, std::string>;  // value, title

  static WexoSprayStore& shared();
  // Tests hand in their own defaults and random source (1 … 999999 is taken
  // from its draws modulo 999999, plus 1).
  explicit WexoSprayStore(platform::UserDefaults& defaults, std::function<std::uint32_t()> random = nullptr);

  static const std::vector<Option>& shapes();
  static const std::vector<Option>& origins();
  static const std::vector<Option>& directions();
  static const std::vector<Option>& rotations();
  // Degrees, y pointing down; -1 (all around) for "all" and any other text.
  static double direction_degrees(std::string_view value);

  double size() const { return size_; }
  double density() const { return density_; }
  double dot_size() const { return dot_size_; }
  double dot_variance() const { return dot_variance_; }
  double opacity() const { return opacity_; }
  double opacity_var() const { return opacity_var_; }
  double edge_fade() const { return edge_fade_; }
  double spread() const { return spread_; }
  const std::string& shape() const { return shape_; }
  const std::string& origin() const { return origin_; }
  const std::string& direction() const { return direction_; }
  const std::string& rotate() const { return rotate_; }
  std::int64_t seed() const { return seed_; }

  void set_size(double value);
  void set_density(double value);
  void set_dot_size(double value);
  void set_dot_variance(double value);
  void set_opacity(double value);
  void set_opacity_var(double value);
  void set_edge_fade(double value);
  void set_spread(double value);
  void set_shape(std::string value);
  void set_origin(std::string value);
  void set_direction(std::string value);
  void set_rotate(std::string value);
  void set_seed(std::int64_t value);

  // The parameters of one stroke `width` wide, limited as the stroke reads them.
  skiabridge::SprayOptions spray_params(double width) const;
  // Back to the plain spray; size and seed stay.
  void reset_to_plain();
  void reseed();
  // An option that shapes the scatter differs from the plain spray.
  bool has_custom_options() const;
  // Adopts a size written to "WexoSpraySize" by someone else.
  void sync_size_from_defaults();

  // Hands max(size, 1), rounded, to the active window's engine; none: no window.
  std::function<void(std::int64_t width)> push_size;

 private:
  void store_number(const char* key, double* field, double value);
  void store_text(const char* key, std::string* field, std::string value);
  std::int64_t fresh_seed();

  platform::UserDefaults& defaults_;
  std::function<std::uint32_t()> random_;
  double size_ = 15, density_ = 20, dot_size_ = 1, dot_variance_ = 1, opacity_ = 1, opacity_var_ = 0, edge_fade_ = 0,
         spread_ = 90;
  std::string shape_ = "circle", origin_ = "even", direction_ = "all", rotate_ = "off";
  std::int64_t seed_ = 1;
};

}  // namespace brenlow
