#pragma once

// Helpers the Quick Action tests share: small images built in memory,
// reading a file back, and outside programs that make or inspect files.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "quick-action/codecs/codec.h"
#include "quick-action/pixels/bitmap.h"

namespace quickaction::testing {

// A bitmap of `space`'s model filled from `samples` (one pixel's samples,
// repeated), or given whole when `samples` holds every pixel.
Bitmap make_bitmap(int width, int height, ColorSpaceRef space, bool alpha, int bits,
                   const std::vector<std::uint32_t>& samples);

// One pixel's samples.
std::vector<std::uint32_t> pixel(const Bitmap& image, int x, int y);

std::vector<std::uint8_t> file_bytes(const std::filesystem::path& file);
void write_bytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);

// Decodes a file with the Quick Action's own readers; `type` receives its
// type identifier.
DecodedFrame read_back(const std::filesystem::path& file, std::string* type = nullptr);

// Runs a tool and keeps its standard output; empty when it failed.
std::string tool_output(const std::vector<std::string>& argv);

// ImageMagick's real binary (not a wrapper some PATH may put first).
inline const char* kConvert = "/usr/bin/convert";

}  // namespace quickaction::testing
