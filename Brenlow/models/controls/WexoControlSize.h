#pragma once

namespace brenlow {

// The size class of a small control.
enum class WexoControlSize { mini, small, regular, large };

}  // namespace brenlow
