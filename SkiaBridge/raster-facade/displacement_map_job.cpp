/*
 * Turns a picture file into the process-wide map the Displace filter reads, and remembers its name
 * and size beside it. A load checks the announced size, decodes, converts each pixel into one
 * horizontal and one vertical byte, and installs the finished map through the kernel's
 * set_displacement_map; name and size are written last. The map lives with the kernel and the
 * facts live here, so the queries ask the kernel first and use the facts only while it holds a
 * usable map. Clearing drops both.
 */
#include "SkiaBridge/raster-facade/displacement_map_job.h"

#include <memory>
#include <vector>

#include "platform/set_error.h"
#include "raster-engine/kernels/displacement_map.h"
#include "raster-decode/image_drawing.h"
#include "raster-decode/image_source.h"

namespace skiabridge {

namespace {

// 67108864 pixels. The test against it is strict, so a picture of 8192 by 8192 still passes.
constexpr std::int64_t kMapPixelLimit = std::int64_t(64) * 1048576;

struct MapFacts {
  std::string name;
  double width = 0;
  double height = 0;
};

// One record for the process, made on first use. It means something only while the kernel holds a
// usable map.
MapFacts& map_facts() {
  static MapFacts facts;
  return facts;
}

// "/maps/wave.png" gives "wave.png"; a path without a slash comes back whole.
std::string last_component(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool DisplacementMapJob::loadDisplacementMap(const std::string& path, std::string* error) {
  if (path.empty()) return platform::refuse(error, "Displace: no file was chosen.");
  const std::string name = last_component(path);
  std::unique_ptr<photodoc::ImageSource> source = photodoc::ImageSource::from_path(path);
  if (!source || source->format() == nullptr)
    return platform::refuse(error, "Displace: \u201c" + name + "\u201d could not be opened as a picture.");
  photodoc::ImageProperties facts;
  if (source->image_count() < 1 || !source->properties(0, &facts))
    return platform::refuse(error, "Displace: \u201c" + name + "\u201d holds no image.");
  if (facts.pixel_width <= 0 || facts.pixel_height <= 0)
    return platform::refuse(error, "Displace: the displacement map is empty.");
  // Checked before anything the size of the picture is allocated.
  if (facts.pixel_width * facts.pixel_height > kMapPixelLimit)
    return platform::refuse(error, "Displace: the displacement map is " + std::to_string(facts.pixel_width) +
                                       " \u00d7 " + std::to_string(facts.pixel_height) +
                                       " px \u2014 the limit is 64 megapixels.");
  photodoc::DecodedImage image;
  std::string why;
  // The limit was tested on the announced size, so a decode that yields other dimensions is
  // refused before the planes are sized from it.
  if (!source->decode(0, &image, &why) || image.width != facts.pixel_width || image.height != facts.pixel_height)
    return platform::refuse(error, "Displace: the displacement map could not be decoded.");
  auto map = std::make_shared<photodoc::filters::DisplacementMap>();
  map->width = image.width;
  map->height = image.height;
  const std::size_t count = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  map->horizontal.resize(count);
  map->vertical.resize(count);
  const photodoc::RgbaRowDrawer drawer(image, false);
  // One row of RGBA, reused for each line, so no second full-size copy of the picture is made.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(image.width) * 4);
  for (int y = 0; y < image.height; ++y) {
    drawer.draw_row(image, y, rgba.data());
    const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width);
    for (int x = 0; x < image.width; ++x) {
      // Straight colour over the zero-filled bitmap of the design: what is
      // transparent carries nothing, what is partly so is weighted by alpha.
      const std::uint32_t a = rgba[4 * static_cast<std::size_t>(x) + 3];
      // Adding 127 rounds to the nearest byte: red 200 at alpha 128 gives (25600 + 127) / 255 =
      // 100, and alpha 0 gives 0.
      map->horizontal[row + static_cast<std::size_t>(x)] =
          static_cast<std::uint8_t>((rgba[4 * static_cast<std::size_t>(x)] * a + 127) / 255);
      map->vertical[row + static_cast<std::size_t>(x)] =
          static_cast<std::uint8_t>((rgba[4 * static_cast<std::size_t>(x) + 1] * a + 127) / 255);
    }
  }
  // Reached only with both planes filled, so the filter is never handed a half-built map.
  photodoc::filters::set_displacement_map(std::move(map));
  map_facts() = {name, static_cast<double>(image.width), static_cast<double>(image.height)};
  return true;
}

void DisplacementMapJob::clearDisplacementMap() {
  photodoc::filters::set_displacement_map(nullptr);
  map_facts() = {};
}

bool DisplacementMapJob::hasDisplacementMap() {
  const std::shared_ptr<photodoc::filters::DisplacementMap> map = photodoc::filters::displacement_map();
  return map && map->usable();
}

std::string DisplacementMapJob::displacementMapName() {
  return hasDisplacementMap() ? map_facts().name : std::string();
}

std::pair<double, double> DisplacementMapJob::displacementMapSize() {
  return hasDisplacementMap() ? std::pair{map_facts().width, map_facts().height} : std::pair{0.0, 0.0};
}

}  // namespace skiabridge
