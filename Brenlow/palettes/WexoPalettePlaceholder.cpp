/*
 * Stands in for a palette's content with a short plain-text report on the active document, above a
 * note that the palette is not available. The text is rebuilt whole from the manager's view models
 * and the shared text-editing state. Observers on the manager and on those models ask for a
 * refresh when something changes. The observations remember which document session they belong to,
 * so they can be dropped after that document has closed.
 */
#include "Brenlow/palettes/WexoPalettePlaceholder.h"

#include <QVBoxLayout>

#include "Brenlow/models/palettes/WexoTextEditState.h"
#include "Brenlow/models/window-state/SVGBottomPanelVM.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "Brenlow/models/window-state/SVGToolVM.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "platform/numbers.h"

namespace brenlow {

WexoPalettePlaceholder::WexoPalettePlaceholder(WexoPaletteManager& manager, const std::string& name)
    : manager_(manager), name_(name) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 8, 10, 10);
  layout->setSpacing(6);
  facts_ = new QLabel();
  // A document name containing markup such as <b> is shown literally.
  facts_->setTextFormat(Qt::PlainText);
  QFont font = facts_->font();
  font.setPixelSize(11);
  facts_->setFont(font);
  auto* note = new QLabel("Not available in this build yet.");
  note->setFont(font);
  note->setWordWrap(true);
  QPalette grey = note->palette();
  grey.setColor(QPalette::WindowText, QColor::fromRgbF(1, 1, 1, 0.45));
  note->setPalette(grey);
  layout->addWidget(facts_);
  // The stretch takes up the spare height, keeping the facts at the top and the note at the
  // bottom.
  layout->addStretch(1);
  layout->addWidget(note);
  setMinimumWidth(200);
  std::weak_ptr<bool> alive = alive_;
  manager_observer_ = manager_.add_observer([this, alive] {
    if (alive.lock()) refresh_soon();
  });
  observe_models();
  // Fills the label once at the start, since observers report only later changes.
  refresh();
}

WexoPalettePlaceholder::~WexoPalettePlaceholder() {
  *alive_ = false;
  drop_observations();
  // The manager is touched only while it is still the current one, because the stored reference
  // may outlive it.
  if (WexoPaletteManager::existing() == &manager_) manager_.remove_observer(manager_observer_);
}

void WexoPalettePlaceholder::drop_observations() {
  for (const Observation& o : observations_) {
    // A closed document's models went with it.
    if (o.owned_by_document && !o.owner.lock()) continue;
    // Reached for models of a session that is still alive, and for shared models, which do not
    // depend on one.
    o.model->remove_observer(o.id);
  }
  observations_.clear();
}

// Starts by dropping the previous observations, so calling it again moves to the present
// document's models without registering twice.
void WexoPalettePlaceholder::observe_models() {
  drop_observations();
  std::weak_ptr<bool> alive = alive_;
  std::shared_ptr<WexoWindowSession> doc = window_session(manager_.activeDoc());
  // A null model is skipped, which covers bottomPanelVM when no document is active.
  auto watch = [&](WexoObservableObject* model, bool owned_by_document) {
    if (!model) return;
    const std::uint64_t id = model->add_observer([this, alive] {
      if (alive.lock()) refresh_soon();
    });
    observations_.push_back({model, id, doc, owned_by_document});
  };
  // Without a session the manager hands out fallback models. They are marked as not owned by a
  // document, since an owner that is empty would otherwise make drop_observations skip them and
  // leave the observers behind.
  watch(&manager_.toolVM(), doc != nullptr);
  watch(&manager_.infoPanelVM(), doc != nullptr);
  watch(manager_.bottomPanelVM(), doc != nullptr);
  // This state is shared between documents, so its observer must be removed even after the
  // document has closed.
  watch(&sharedTextEditState(), false);
}

void WexoPalettePlaceholder::refresh_soon() { refresh_soon_.request(); }

// Produces the same eight rows in the same order whatever is active; missing values become a dash
// or "none", so the text does not jump as documents come and go.
std::vector<std::string> WexoPalettePlaceholder::lines() const {
  std::vector<std::string> out;
  std::shared_ptr<WexoWindowSession> doc = window_session(manager_.activeDoc());
  out.push_back("Document: " + (doc && doc->xdoc ? doc->xdoc->displayName() : std::string("none")));
  out.push_back("Tool: " + std::string(wexo_tool_title(manager_.toolVM().svg_current_tool())));
  if (const SVGBottomPanelVM* bottom = manager_.bottomPanelVM()) {
    out.push_back("Zoom: " + platform::format_trimmed(bottom->svg_zoom(), 1) + "%");
    out.push_back("Undo steps: " + std::to_string(bottom->svg_undo_stack()));
  } else {
    out.push_back("Zoom: \u2014");
    out.push_back("Undo steps: \u2014");
  }
  const SVGInfoPanelVM& info = manager_.infoPanelVM();
  const std::optional<SVGSelectedPanel>& panel = info.svg_panel();
  std::string selection = "none";
  if (panel && panel->has_selection) {
    // Three selected objects read "3 objects"; a single one shows its tag name, or "object" when
    // it has none.
    selection = panel->isMultiselected() ? std::to_string(panel->multiselected) + " objects"
                                         : panel->tagName.value_or(std::string("object"));
  }
  out.push_back("Selection: " + selection);
  out.push_back("Fill: " + (info.fillHex().empty() ? std::string("\u2014") : info.fillHex()) +
                "  Stroke: " + (info.strokeHex().empty() ? std::string("\u2014") : info.strokeHex()));
  out.push_back("Paint target: " + std::string(svg_color_type_raw(info.active_paint())));
  out.push_back(std::string("Text editing: ") + (sharedTextEditState().is_text_editing() ? "on" : "off"));
  return out;
}

void WexoPalettePlaceholder::refresh() {
  std::string text;
  // The break goes before each line except the first. That works because the first line is never
  // empty: it starts with "Document: ".
  for (const std::string& line : lines()) text += (text.empty() ? "" : "\n") + line;
  facts_->setText(QString::fromStdString(text));
}

}  // namespace brenlow
