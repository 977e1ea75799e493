#pragma once

namespace brenlow {

// The colour mode of a vector document.

enum class WexoColorMode { cmyk = 0, rgb = 1 };

}  // namespace brenlow
