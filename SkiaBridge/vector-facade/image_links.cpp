// Link marks of the master's image elements.

#include "SkiaBridge/vector-facade/image_links.h"

#include <cstdint>
#include <functional>
#include <optional>

#include "SkiaBridge/vector-facade/command_guard.h"
#include "SkiaBridge/vector-facade/transform.h"
#include "SkiaBridge/vector-facade/vector_session.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

namespace {

// One step on the element with the id, when `edit` recorded a change.
bool edit_element(svgscene::Scene* scene, VectorSession& session, std::string_view element_id, const char* label,
                  const std::function<void(svgscene::Transaction&, const svgscene::Node&)>& edit) {
  if (scene == nullptr || element_id.empty()) return false;
  return wexo_guarded(false, [&] {
    // Closed before the lookup, so the element found belongs to the scene as it is after the
    // preview has gone.
    session.transforms().closePreview();
    const svgscene::Node* element = svgscene::find_element_by_id(scene->root, element_id);
    // Tested before begin, so an unknown id opens no transaction.
    if (element == nullptr) return false;
    svgscene::Transaction tx = scene->begin(label);
    edit(tx, *element);
    // An edit that recorded nothing is rolled back and answers false, so the history gets no empty
    // step.
    if (tx.changes.changes.empty()) {
      tx.rollback();
      return false;
    }
    scene->commit(tx);
    return true;
  });
}

}  // namespace

svgscene::Scene* VectorImageLinks::master() const { return session_.masterScene(); }

bool VectorImageLinks::embedImage(std::string_view element_id) {
  return edit_element(master(), session_, element_id, "Embed Image",
                      [](svgscene::Transaction& tx, const svgscene::Node& image) {
                        // A nullopt value takes the attribute away. Attributes are written here
                        // with their prefix and read by the bare name, as in "se:orig-href" and
                        // "orig-href".
                        tx.set_attr(image.id, "se:link-href", std::nullopt);
                        tx.set_attr(image.id, "se:link-name", std::nullopt);
                        // Without its file the image keeps the full source,
                        // not the scaled copy that stood in for it.
                        const std::optional<std::string> orig = image.attr_opt("orig-href");
                        // All three must hold: the preview mark, a kept original, and an original
                        // that is itself a data URL. An original that names a file would leave the
                        // embedded image dependent on that file, so then the source and both marks
                        // stay as they are.
                        if (image.attr_opt("preview-scaled") && orig && orig->starts_with("data:")) {
                          tx.set_attr(image.id, "xlink:href", *orig);
                          tx.set_attr(image.id, "se:orig-href", std::nullopt);
                          tx.set_attr(image.id, "se:preview-scaled", std::nullopt);
                        }
                      });
}

bool VectorImageLinks::updateImage(std::string_view element_id, const Update& update) {
  // An empty source would leave the image with nothing to show, so it is refused before a step is
  // begun.
  if (update.href.empty()) return false;
  return edit_element(master(), session_, element_id, "Update Link",
                      [&](svgscene::Transaction& tx, const svgscene::Node& image) {
                        const std::uint64_t id = image.id;
                        // An empty kept original counts as none; an empty
                        // source is not worth keeping.
                        if (update.proxy && image.attr("orig-href").empty()) {
                          // Read before xlink:href is replaced below; afterwards the current
                          // source could no longer be kept.
                          const std::string current = image.href();
                          if (!current.empty()) tx.set_attr(id, "se:orig-href", current);
                        }
                        // The order of these edits decides which wins. With proxy and restore
                        // together the original just kept is taken away again, and a non-empty
                        // orig, written last, stands whatever the other two asked for.
                        if (update.restore) tx.set_attr(id, "se:orig-href", std::nullopt);
                        if (update.orig && !update.orig->empty()) tx.set_attr(id, "se:orig-href", *update.orig);
                        tx.set_attr(id, "xlink:href", update.href);
                        // An empty link or name leaves the recorded one in place; it does not
                        // clear it.
                        if (!update.link.empty()) tx.set_attr(id, "se:link-href", update.link);
                        if (!update.name.empty()) tx.set_attr(id, "se:link-name", update.name);
                        // Three cases: no value leaves the mark alone, true writes "1", false
                        // removes it.
                        if (update.preview) {
                          tx.set_attr(id, "se:preview-scaled",
                                      *update.preview ? std::optional<std::string_view>("1") : std::nullopt);
                        }
                      });
}

bool VectorImageLinks::extractImage(std::string_view element_id, std::string_view link, std::string_view name) {
  if (link.empty()) return false;
  // Only the link marks are written; the image's source is not touched, so the picture stays
  // embedded after it was written out.
  return edit_element(master(), session_, element_id, "Extract Image",
                      [&](svgscene::Transaction& tx, const svgscene::Node& image) {
                        tx.set_attr(image.id, "se:link-href", link);
                        if (!name.empty()) tx.set_attr(image.id, "se:link-name", name);
                      });
}

}  // namespace skiabridge
