/*
 * Holds one settings record for the whole process and hands out copies of it. Reader and writer
 * take the same mutex, so a copy never mixes two writes.
 */
#include "raster-engine/modes/dither_settings.h"

#include <mutex>

namespace photodoc::mode_ops {

namespace {

std::mutex& settings_mutex() {
  static std::mutex mutex;
  return mutex;
}

DitherSettings& stored() {
  static DitherSettings settings;
  return settings;
}

}  // namespace

DitherSettings dither_settings() {
  std::lock_guard<std::mutex> lock(settings_mutex());
  return stored();
}

void set_dither_settings(const DitherSettings& settings) {
  std::lock_guard<std::mutex> lock(settings_mutex());
  stored() = settings;
}

}  // namespace photodoc::mode_ops
