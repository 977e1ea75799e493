#pragma once

// Runtime programs evaluated per destination pixel on the CPU: an effect
// declares its uniforms and image children by name; a builder fills them for
// one draw; the shader it makes is drawn in row bands on the worker pool.
// The develop program and the lens-correction program are such effects.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "raw/image/hesk_image.h"

namespace korvi::raw {

// A 2D affine map: x' = sx·x + kx·y + tx, y' = ky·x + sy·y + ty.
struct HeskMatrix {
  float sx = 1, kx = 0, tx = 0, ky = 0, sy = 1, ty = 0;
  bool is_identity() const { return sx == 1 && kx == 0 && tx == 0 && ky == 0 && sy == 1 && ty == 0; }
  // False (and `out` untouched) when the map cannot be inverted.
  bool invert(HeskMatrix* out) const;
  HeskMatrix pre_scale(float x, float y) const { return {sx * x, kx * y, tx, ky * x, sy * y, ty}; }
};

enum class HeskTileMode { Clamp, Decal };
enum class HeskFilter { Nearest, Linear };

// How a child image is read: tiling outside the image, filtering between
// pixel centres, and the local matrix that maps image pixels into the
// shader's coordinates.
struct HeskChildShader {
  HeskImageRef image;
  HeskTileMode tiling = HeskTileMode::Clamp;
  HeskFilter filter = HeskFilter::Linear;
  HeskMatrix localMatrix;
};

struct HeskUniformSlot {
  const char* name;
  int offset;  // in floats
  int count;   // 1, 2, 3 or 4
};

class HeskShader;

class HeskRuntimeEffect {
 public:
  // Prepares what every row of one draw shares (tables, samplers).
  using Prepare = std::shared_ptr<const void> (*)(const HeskShader& shader);
  // Evaluates destination pixels x0..x1 of row y into out[x0 * 4 ...] as RGBA halves.
  using RowKernel = void (*)(const void* prepared, int y, int x0, int x1, std::uint16_t* out);

  HeskRuntimeEffect(std::vector<HeskUniformSlot> uniforms, std::vector<std::string> children, int uniform_floats,
                    Prepare prepare, RowKernel kernel);

  const HeskUniformSlot* find_uniform(std::string_view name) const;
  int child_index(std::string_view name) const;
  int uniform_floats() const { return uniform_floats_; }
  std::size_t child_count() const { return children_.size(); }
  Prepare prepare() const { return prepare_; }
  RowKernel kernel() const { return kernel_; }

 private:
  std::vector<HeskUniformSlot> uniforms_;
  std::vector<std::string> children_;
  int uniform_floats_;
  Prepare prepare_;
  RowKernel kernel_;
};

class HeskShader {
 public:
  HeskShader(std::shared_ptr<const HeskRuntimeEffect> effect, std::vector<float> uniforms,
             std::vector<HeskChildShader> children)
      : effect_(std::move(effect)), uniforms_(std::move(uniforms)), children_(std::move(children)) {}
  const HeskRuntimeEffect& effect() const { return *effect_; }
  const float* uniforms() const { return uniforms_.data(); }
  const HeskChildShader& child(std::size_t index) const { return children_[index]; }

 private:
  std::shared_ptr<const HeskRuntimeEffect> effect_;
  std::vector<float> uniforms_;
  std::vector<HeskChildShader> children_;
};
using HeskShaderRef = std::shared_ptr<const HeskShader>;

class HeskShaderBuilder {
 public:
  explicit HeskShaderBuilder(std::shared_ptr<const HeskRuntimeEffect> effect);

  const HeskRuntimeEffect* effect() const { return effect_.get(); }
  // Writes the uniform only when the effect declares it with `count` floats.
  bool uniform(std::string_view name, const float* values, int count);
  bool uniform(std::string_view name, float value) { return uniform(name, &value, 1); }
  template <std::size_t N>
  bool uniform(std::string_view name, const std::array<float, N>& v) {
    return uniform(name, v.data(), int(N));
  }
  bool child(std::string_view name, HeskChildShader child);
  // Null when the builder has no effect.
  HeskShaderRef makeShader() const;

 private:
  std::shared_ptr<const HeskRuntimeEffect> effect_;
  std::vector<float> uniforms_;
  std::vector<HeskChildShader> children_;
};

// Draws `shader` over (0, 0, width, height) into RGBA halves whose rows are
// `stride` halves apart; the drawn pixels replace the target. Rows run in
// bands on the worker pool. False when memory runs out.
bool HeskDrawShader(const HeskShader& shader, int width, int height, std::uint16_t* out, std::size_t stride);

}  // namespace korvi::raw
