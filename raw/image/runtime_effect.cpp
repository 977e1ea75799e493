/*
 * Carries a pixel program from its declaration to finished rows. An effect describes its uniforms
 * and children, a builder fills them in by name, and makeShader joins both into a shader.
 * HeskDrawShader then has the effect prepare its data once and runs the row kernel over bands of
 * rows in parallel. The kernel therefore has to treat the prepared data as read-only and write
 * just its own row.
 */
#include "raw/image/runtime_effect.h"

#include <cmath>
#include <new>

#include "platform/worker_pool.h"

namespace korvi::raw {

bool HeskMatrix::invert(HeskMatrix* out) const {
  // Worked in double so that products of floats keep their precision. Every failure leaves *out
  // untouched.
  const double det = double(sx) * sy - double(kx) * ky;
  if (!std::isfinite(det) || det == 0.0) return false;
  const double inv = 1.0 / det;
  HeskMatrix m;
  m.sx = float(sy * inv);
  m.kx = float(-kx * inv);
  m.ky = float(-ky * inv);
  m.sy = float(sx * inv);
  // The offset is turned back through the inverse: a scale of 2 with tx = 6 inverts to a scale of
  // 0.5 with tx = -3.
  m.tx = float((double(kx) * ty - double(sy) * tx) * inv);
  m.ty = float((double(ky) * tx - double(sx) * ty) * inv);
  // A finite double can still overflow when narrowed to float.
  if (!std::isfinite(m.sx) || !std::isfinite(m.kx) || !std::isfinite(m.tx) || !std::isfinite(m.ky) ||
      !std::isfinite(m.sy) || !std::isfinite(m.ty))
    return false;
  *out = m;
  return true;
}

HeskRuntimeEffect::HeskRuntimeEffect(std::vector<HeskUniformSlot> uniforms, std::vector<std::string> children,
                                     int uniform_floats, Prepare prepare, RowKernel kernel)
    : uniforms_(std::move(uniforms)), children_(std::move(children)), uniform_floats_(uniform_floats),
      prepare_(prepare), kernel_(kernel) {}

const HeskUniformSlot* HeskRuntimeEffect::find_uniform(std::string_view name) const {
  for (const HeskUniformSlot& slot : uniforms_)
    if (name == slot.name) return &slot;
  return nullptr;
}

int HeskRuntimeEffect::child_index(std::string_view name) const {
  for (std::size_t i = 0; i < children_.size(); ++i)
    if (children_[i] == name) return int(i);
  return -1;
}

HeskShaderBuilder::HeskShaderBuilder(std::shared_ptr<const HeskRuntimeEffect> effect) : effect_(std::move(effect)) {
  if (!effect_) return;
  // Uniforms that are never set reach the kernel as 0.
  uniforms_.assign(std::size_t(effect_->uniform_floats()), 0.0f);
  children_.resize(effect_->child_count());
}

bool HeskShaderBuilder::uniform(std::string_view name, const float* values, int count) {
  if (!effect_) return false;
  const HeskUniformSlot* slot = effect_->find_uniform(name);
  // The count must match the slot exactly; a refused call changes nothing.
  if (!slot || slot->count != count) return false;
  for (int i = 0; i < count; ++i) uniforms_[std::size_t(slot->offset + i)] = values[i];
  return true;
}

bool HeskShaderBuilder::child(std::string_view name, HeskChildShader child) {
  if (!effect_) return false;
  const int index = effect_->child_index(name);
  if (index < 0) return false;
  children_[std::size_t(index)] = std::move(child);
  return true;
}

HeskShaderRef HeskShaderBuilder::makeShader() const {
  if (!effect_) return nullptr;
  return std::make_shared<const HeskShader>(effect_, uniforms_, children_);
}

bool HeskDrawShader(const HeskShader& shader, int width, int height, std::uint16_t* out, std::size_t stride) {
  // An empty area counts as drawn, and prepare is not called.
  if (width < 1 || height < 1) return true;
  std::shared_ptr<const void> prepared;
  try {
    prepared = shader.effect().prepare()(shader);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!prepared) return false;
  const HeskRuntimeEffect::RowKernel kernel = shader.effect().kernel();
  platform::parallel_for(
      0, height,
      [&](int y0, int y1) {
        // The stride counts halves, not bytes, and the kernel receives the start of its row.
        for (int y = y0; y < y1; ++y) kernel(prepared.get(), y, 0, width, out + std::size_t(y) * stride);
      },
      8);
  return true;
}

}  // namespace korvi::raw
