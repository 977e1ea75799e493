#pragma once

// A vector window's roads for bringing files in: File ▸ Place (images and
// SVG files) and Place Image… (images only, linked). An image becomes one
// image element holding its pixels and the file's path and name, so the
// Links palette knows it as linked; an SVG file's markup is imported as it
// is. Each is one undo step. Main thread only.

#include <filesystem>
#include <optional>
#include <string>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/doc-manager/WexoMenuRowCommand.h"

namespace brenlow {

class WexoWindowSession;

class WexoVectorPlaceRoads {
 public:
  // The menu rows this job answers, by action.
  static WexoMenuRowCommands menuCommands();

  // A file's pixels as the image element holds them and its displayed size:
  // 0.32 document units per pixel.
  struct LinkedImage {
    std::string dataURL;
    double width = 0, height = 0;
  };
  // The image's bytes as they are for PNG, GIF and JPEG files, other images
  // decoded and written as PNG; none when the file is not a readable image.
  static std::optional<LinkedImage> linkedImage(const std::filesystem::path& file);

  explicit WexoVectorPlaceRoads(WexoWindowSession& manager) : manager_(manager) {}
  WexoVectorPlaceRoads(const WexoVectorPlaceRoads&) = delete;
  WexoVectorPlaceRoads& operator=(const WexoVectorPlaceRoads&) = delete;

  // The window shows a vector document.
  bool applies() const;
  // The chooser of images and SVG files, as a sheet of the window.
  void runPlacePanel();
  // The chooser of images only.
  void runPlaceLinkedPanel();
  // An ".svg" file is imported, any other file placed as a linked image at
  // the page's centre.
  void placeChosenFile(const std::filesystem::path& file);
  // Centred on the page, or on `centre` when given; a file that is not a
  // readable image places nothing.
  void placeLinkedImage(const std::filesystem::path& file, std::optional<WexoSkiaEngine::DocumentPoint> centre);
  // A file that cannot be read or holds no "<svg" is reported.
  void importSVGFile(const std::filesystem::path& file);

 private:
  WexoSkiaEngine* engine() const;
  void runPanel(bool withSVG);

  WexoWindowSession& manager_;
};

}  // namespace brenlow
