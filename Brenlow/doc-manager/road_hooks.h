#pragma once

// What the document manager's roads hand the commands they make, reaching
// the manager through a weak pointer: a command may outlive its window, and
// then each answers as for a window without a document. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

class WexoWindowSession;

// The document's raster model; null once the manager is gone.
std::shared_ptr<skiabridge::RasterSession> divuz_model_of(const std::weak_ptr<WexoWindowSession>& weak);

// The foreground (fill) and background (stroke) colours as 0xRRGGBB; black
// and white once the manager is gone.
std::uint32_t foreground_rgb_of(const std::weak_ptr<WexoWindowSession>& weak);
std::uint32_t background_rgb_of(const std::weak_ptr<WexoWindowSession>& weak);

// The part of the image the canvas shows, {x, y, width, height} in image
// pixels; nothing without a canvas or when less than a pixel of it shows.
std::optional<std::array<double, 4>> visible_image_rect_of(const std::weak_ptr<WexoWindowSession>& weak);

// A command began or ended its work on the document: the manager marks it
// busy or idle and forgets the document state it remembered.
void note_processing(const std::weak_ptr<WexoWindowSession>& weak, bool processing);

// Shows `widget` as the controller's floating dialog; false (the widget
// dropped, the open dialog brought forward) when one is open already.
bool present_floating_dialog(const std::weak_ptr<WexoWindowSession>& weak, QWidget* widget, const std::string& title,
                             std::function<void()> closed);

}  // namespace brenlow
