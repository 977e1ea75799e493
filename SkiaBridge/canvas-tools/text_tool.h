#pragma once

// The Type tools of the vector canvas ("text", "textparagraph",
// "textparagraphskia", "textpath"): a click makes point text, a drag (or an
// area tool's click) a frame, the path tool writes along a path; a press on
// text opens it for editing. The tool owns the edit session and its press
// state: clicks place the caret, double and triple clicks select a word and
// a paragraph, drags select. Main thread only.

#include <string>
#include <string_view>
#include <vector>

#include "SkiaBridge/canvas-tools/area_thread_ports.h"
#include "SkiaBridge/canvas-tools/canvas_tool.h"
#include "SkiaBridge/canvas-tools/text_edit_session.h"

namespace skiabridge {

class TextTool : public CanvasTool {
 public:
  TextTool(ToolRoles canvas, std::string_view name);
  ~TextTool() override;

  bool pointerDown(const ToolPointer& pointer) override;
  void pointerDragged(const ToolPointer& pointer) override;
  void pointerUp(const ToolPointer& pointer) override;
  bool cancel() override;
  bool carriesOverTo(std::string_view tool) const override;
  void carriedOverTo(std::string_view tool) override;
  bool keyDown(const VectorKeyEvent& event) override;
  bool takesKey(const VectorKeyEvent& event) const override;
  void sceneMutated() override {
    session_.followScene();
    session_.resync();
  }
  bool readsKeyboard() const override { return session_.active(); }
  bool consumeUndo(bool redo) override;
  void drawOverlay(cairo_t* cr, const cairo_matrix_t& camera) override;
  std::string_view cursor() const override;

  // Opens a text for editing at a world point (a double click of the
  // selection tools lands here); false when no editable text is there.
  bool editTextAt(WexoPoint world);
  // Reopens the raster image's type layer under a world point and edits it
  // there; false when there is none.
  bool reopenTypeLayerAt(WexoPoint world);
  // The session, dropped first when the canvas shows another scene.
  TextEditSession& session() {
    session_.followScene();
    return session_;
  }
  const TextEditSession& session() const { return session_; }
  // The selected frames' ports, drawn but not pressed.
  AreaThreadPorts& threadPorts() { return ports_; }

 private:
  bool areaTool() const { return name_ == "textparagraph" || name_ == "textparagraphskia"; }
  void typeOnPathClick(WexoPoint world);
  void createPoint(WexoPoint world);
  void createArea(WexoPoint from, WexoPoint to);
  // Keys typed while a press waits for its release to make the text: the
  // text is theirs once it is made.
  bool holdsEarlyKey(const VectorKeyEvent& event) const { return armed_ && !event.command && !event.control; }
  void typeEarlyKeys();

  std::string name_;
  TextEditSession session_;
  AreaThreadPorts ports_{canvas_};
  // A press waiting for its release to make new text.
  bool armed_ = false;
  bool moved_ = false;
  WexoPoint startView_;
  WexoPoint start_;
  WexoPoint current_;
  // A press inside the edited text drags a selection.
  bool selecting_ = false;
  std::vector<VectorKeyEvent> earlyKeys_;
};

}  // namespace skiabridge
