#pragma once

// The link marks of image elements in the vector facade's master: embedding
// a linked image, updating its source and link (with the proxy kept while a
// scaled preview stands in), and recording that an embedded image was
// written out to a file. Images are named by their "id". Each change is one
// undo step; a refusal changes nothing and answers false. Main thread only.

#include <optional>
#include <string>
#include <string_view>

namespace svgscene {
class Scene;
}

namespace skiabridge {

class VectorSession;

class VectorImageLinks {
 public:
  struct Update {
    std::string href, link, name;
    bool proxy = false, restore = false;
    std::optional<std::string> orig;
    std::optional<bool> preview;
  };

  explicit VectorImageLinks(VectorSession& session) : session_(session) {}
  VectorImageLinks(const VectorImageLinks&) = delete;
  VectorImageLinks& operator=(const VectorImageLinks&) = delete;

  // The link marks go, the image data stays: "Embed Image". A scaled
  // preview gives way to the kept full-quality source.
  bool embedImage(std::string_view element_id);
  // "Update Link": with proxy the current source is kept as the original
  // unless a non-empty one is kept already; with restore the kept original
  // goes; a non-empty orig is kept; the href becomes the source; a non-empty link and
  // name are recorded; a given preview sets or clears the preview mark.
  bool updateImage(std::string_view element_id, const Update& update);
  // The link (and a non-empty name) recorded: "Extract Image".
  bool extractImage(std::string_view element_id, std::string_view link, std::string_view name);

 private:
  svgscene::Scene* master() const;
  VectorSession& session_;
};

}  // namespace skiabridge
