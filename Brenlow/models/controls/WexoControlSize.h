#pragma once

// The size class of a small control.
enum class WexoControlSize { mini, small, regular, large };
