#pragma once

// The stage a render has reached, which names a failure in words. The render
// child publishes it in memory its parent reads, so that the stage a plug-in
// crashed in is known however the child ended.

#include <atomic>
#include <cstdint>
#include <string>

namespace wexoofx {

enum class RenderStage : std::uint32_t { none, load, describe, instance, render };

// Where the stages are published from now on; null stops publishing. Any thread.
void publish_render_stages(std::atomic<std::uint32_t>* slot);
// Publishes `stage` where publish_render_stages points; nothing otherwise.
void enter_render_stage(RenderStage stage);

// The stage a published value names; a value no stage has reads as render.
RenderStage render_stage_from(std::uint32_t value);
// The words a sentence gives the stage, after "while": "it was loaded",
// "it described itself", "it made its instance", "it rendered".
std::string render_stage_words(RenderStage stage);

}  // namespace wexoofx
