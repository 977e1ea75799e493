#pragma once

// The canvas's text host: new text made on the master (or, on a raster
// image, in its paths scene as a type layer's live text), area-text
// threads, a text on a path's placement, and the edit in place's notices
// and commands handed to the window through the sinks it installed on the
// canvas. It reads the canvas's scene, master and raster document as they
// are at each call. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "SkiaBridge/canvas-tools/tool_text_host.h"
#include "SkiaBridge/master_model_ref.h"

namespace photodoc {
class DivuzDocument;
}  // namespace photodoc

namespace svgscene {
class Scene;
}  // namespace svgscene

namespace skiabridge {

class CanvasSceneCommits;
class RasterToolCanvas;
class ToolSelectionHost;
class WexoDivuzModel;

// The window's sinks for the text being edited.
struct CanvasTextSinks {
  // Metric, alignment and style chords of the text being edited.
  std::function<void(const TextEditCommand& command)> onTextEditCommand;
  // An edit in place began, wrote its text back (no master) or ended.
  std::function<void(const std::string& nid, std::int64_t caret)> onNativeTextEditBegin;
  std::function<void(const std::string& nid, const std::string& text, std::int64_t caret)> onNativeTextEdit;
  std::function<void(const std::string& nid)> onNativeTextEditEnd;
  // The edited text's selection or length changed (characters).
  std::function<void(bool hasRange, std::uint64_t length, std::uint64_t start, std::uint64_t end)>
      onNativeTextEditSelChanged;
};

// What the text host reads of its canvas, each as the canvas holds it.
struct CanvasTextSources {
  svgscene::Scene* const& scene;
  const MasterModelRef& master;
  photodoc::DivuzDocument* const& divuz;
  const std::weak_ptr<WexoDivuzModel>& divuzModel;
};

class CanvasTextHost final : public ToolTextHost {
 public:
  // `commits` names the scene an edit may change; a frozen type layer's
  // refusal goes to the raster road and its end clears the selection.
  CanvasTextHost(const CanvasTextSinks& sinks, CanvasTextSources sources, CanvasSceneCommits& commits,
                 RasterToolCanvas& raster, ToolSelectionHost& selection)
      : sinks_(sinks), sources_(sources), commits_(commits), raster_(raster), selection_(selection) {}

  std::uint64_t createTextAt(WexoPoint world) override;
  std::uint64_t createAreaText(const svgscene::Rect& box, bool paragraphEngine) override;
  std::uint64_t createTextOnPath(const std::string& pathNid) override;
  bool threadLink(const std::string& from, const std::string& to) override;
  bool threadNewAreaBox(const std::string& from, double x, double y, double w, double h) override;
  void textEditCommand(const TextEditCommand& command) override;
  bool placeTextOnPath(const std::string& nid, const TextPathPlacement& placement) override;
  std::uint64_t reopenTypeLayerAt(WexoPoint world) override;
  void textEditEnded(std::uint64_t node) override;
  void textEditNotice(const TextEditNotice& notice) override;
  void textSelectionChanged(const TextSelectionReport& report) override;
  bool keepsUntypedSample() const override { return sources_.divuz != nullptr; }

 private:
  bool hasDocument() const { return sources_.divuz != nullptr; }

  const CanvasTextSinks& sinks_;
  CanvasTextSources sources_;
  CanvasSceneCommits& commits_;
  RasterToolCanvas& raster_;
  ToolSelectionHost& selection_;
};

}  // namespace skiabridge
