// The window's font catalogue: names now, axes from the background.

#include "Brenlow/models/window-state/WexoFontCatalogLoader.h"

#include <algorithm>
#include <utility>

#include <nlohmann/json.hpp>

#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "SkiaBridge/vector-facade/font_families.h"
#include "platform/main_queue.h"
#include "platform/serial_queue.h"
#include "platform/uuid.h"

namespace brenlow {

namespace {

// One queue serves all loaders in the process, so the axis reads of overlapping loads run one
// after another.
platform::SerialQueue& catalogue_queue() {
  // Never destroyed: a load may still run at exit.
  static platform::SerialQueue* queue = new platform::SerialQueue("korvi.fonts.catalogue");
  return *queue;
}

}  // namespace

WexoFontCatalogLoader::WexoFontCatalogLoader(std::weak_ptr<SVGInfoPanelVM> panel, FamilySource families,
                                             AxesReader axes)
    : panel_(std::move(panel)), families_(std::move(families)), axes_(std::move(axes)) {
  // A null function selects the default here, so load_fonts can call both without testing them.
  if (!families_) families_ = [] { return skiabridge::installed_font_families(); };
  if (!axes_) axes_ = [](const std::string& family) { return SVGFontCollection::axesForFamily(family); };
}

void WexoFontCatalogLoader::load_fonts() {
  std::vector<std::string> names = families_();
  // Code-point order: upper case before lower case.
  std::sort(names.begin(), names.end());
  // std::unique drops only neighbouring repeats, so it relies on the sort above.
  names.erase(std::unique(names.begin(), names.end()), names.end());

  nlohmann::json quick = nlohmann::json::object();
  // An empty axes object for each name lets the list be published before any axes are read.
  for (const std::string& name : names) quick[name] = {{"axes", nlohmann::json::object()}};
  if (std::shared_ptr<SVGInfoPanelVM> panel = panel_.lock())
    panel->svg_font_collection.set(SVGFontCollection{SVGFontCollection::fontsFromDictionary(quick)});

  // With loads 1 and 2 overlapping, the counter stands at 2 when load 1 finishes, so load 1
  // publishes nothing.
  const std::uint64_t number = ++*latest_;
  // The task captures its own names and reader and only weak references to the counter and panel,
  // so it keeps neither alive.
  catalogue_queue().async([names = std::move(names), axes = axes_, panel = panel_,
                           latest = std::weak_ptr<std::uint64_t>(latest_), number]() mutable {
    std::vector<SVGFont> fonts;
    fonts.reserve(names.size());
    for (std::string& name : names) {
      SVGFont font;
      font.id = platform::random_uuid_text();
      // The axes are read before the name is moved into the font on the next line.
      font.axes = axes(name);
      font.font_name = std::move(name);
      fonts.push_back(std::move(font));
    }
    platform::main_queue_post([fonts = std::move(fonts), panel, latest, number]() mutable {
      // An expired counter means the loader is gone; its result is then dropped even if the panel
      // still lives.
      const std::shared_ptr<std::uint64_t> current = latest.lock();
      std::shared_ptr<SVGInfoPanelVM> target = panel.lock();
      if (!current || !target || *current != number) return;
      target->svg_font_collection.set(SVGFontCollection{std::move(fonts)});
    });
  });
}

}  // namespace brenlow
