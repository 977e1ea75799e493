/*
 * Passes the stage a render has reached through an atomic word that another process can read, and
 * turns such a word back into a stage and its phrase.
 */
#include "SkiaBridge/wexoofx/render_stage.h"

namespace wexoofx {

namespace {

std::atomic<std::atomic<std::uint32_t>*> stage_slot{nullptr};

}  // namespace

void publish_render_stages(std::atomic<std::uint32_t>* slot) { stage_slot.store(slot); }

void enter_render_stage(RenderStage stage) {
  // Loaded once into a local, so a concurrent publish_render_stages(nullptr) cannot null it
  // between test and store.
  if (std::atomic<std::uint32_t>* slot = stage_slot.load())
    slot->store(static_cast<std::uint32_t>(stage), std::memory_order_release);
}

RenderStage render_stage_from(std::uint32_t value) {
  // render is 4, so a word of 7 reads as render.
  return value <= static_cast<std::uint32_t>(RenderStage::render) ? static_cast<RenderStage>(value)
                                                                   : RenderStage::render;
}

std::string render_stage_words(RenderStage stage) {
  switch (stage) {
    case RenderStage::load: return "it was loaded";
    case RenderStage::describe: return "it described itself";
    case RenderStage::instance: return "it made its instance";
    case RenderStage::none:
    case RenderStage::render: break;
  }
  return "it rendered";
}

}  // namespace wexoofx
