/*
 * Lays out the align and distribute buttons from the model's tables and keeps them in step with
 * the active window. The model is a short-lived object that model() builds on each use out of
 * callbacks into the followed session. The palette manager and the followed window's info panel
 * are both observed; either one requests a deferred refresh(), which first follows the current
 * window and then updates every cell. A click passes on the to-page state that was in force when
 * the cell was last refreshed.
 */
#include "Brenlow/palettes/WexoAlignPaletteView.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/doc-manager/WexoWindowTools.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/palettes/align_symbol_icon.h"
#include "Brenlow/windowing/painted_frame.h"
#include "Brenlow/windowing/system_symbol_icons.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"

namespace brenlow {
namespace {

// The to-page choice is stored under this one user-defaults key and not in the window, so all
// windows share it.
constexpr const char* kToPageKey = "WexoAlignToPage";
// Three cells and two gaps plus the two 8-pixel margins give the palette's minimum width: 3 * 30 +
// 2 * 4 + 16 = 114.
constexpr int kAlignCell = 30;
constexpr int kAlignSpacing = 4;

// A 30 × 30 cell: control background, separator outline, the symbol; drawn
// at half opacity while disabled.
class AlignCell : public QToolButton {
 public:
  explicit AlignCell(const char* symbol, QWidget* parent) : QToolButton(parent), icon_(align_symbol_icon(symbol, 15)) {
    setFixedSize(kAlignCell, kAlignCell);
    // Clicking a cell leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    frame_.paint(*this, {isEnabled() ? 1.0 : 0.0}, [this](QPainter& p) {
      p.setRenderHint(QPainter::Antialiasing);
      p.setOpacity(isEnabled() ? 1.0 : 0.5);
      // The half-pixel inset centres the 1-pixel pen on whole pixels, so the outline stays sharp
      // and is not clipped at the widget's edge.
      const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
      p.setBrush(palette().color(QPalette::Button));
      p.setPen(QPen(palette().color(QPalette::Mid), 1));
      p.drawRoundedRect(box, 4, 4);
      const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
      // Integer division puts the 15-pixel symbol at (30 - 15) / 2 = 7, leaving 7 pixels on the
      // left and top and 8 on the right and bottom.
      icon_.paint(&p, QRect((kAlignCell - 15) / 2, (kAlignCell - 15) / 2, 15, 15), Qt::AlignCenter, mode);
    });
  }

 private:
  QIcon icon_;
  WexoPaintedFrame frame_;
};

QLabel* align_section_header(const char* title, QWidget* parent) {
  auto* label = new QLabel(title, parent);
  QFont font = label->font();
  font.setPointSizeF(11);
  font.setWeight(QFont::DemiBold);
  label->setFont(font);
  return label;
}

}  // namespace

WexoAlignPaletteRoot::WexoAlignPaletteRoot(WexoPaletteManager& manager, QWidget* parent)
    : QWidget(parent), manager_(manager) {
  setObjectName("wexo.align");
  // At least the grid's width; wider when the header's texts need it.
  setMinimumWidth(3 * kAlignCell + 2 * kAlignSpacing + 16);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(8);

  auto* header = new QHBoxLayout();
  header->setSpacing(6);
  header->addWidget(align_section_header("Align", this));
  header->addStretch(1);
  auto* caption = new QLabel("To Page", this);
  QFont small = caption->font();
  small.setPointSizeF(10);
  caption->setFont(small);
  caption->setForegroundRole(QPalette::PlaceholderText);
  header->addWidget(caption);
  to_page_ = new QCheckBox(this);
  to_page_->setObjectName("wexo.align.toPage");
  to_page_->setToolTip("Align to page (artboard) instead of to the selection");
  to_page_->setAccessibleName("Align to page");
  // Uses clicked and not toggled: the setChecked() call in refresh() would raise toggled, and a
  // mere redraw would then write the preference and refresh again.
  QObject::connect(to_page_, &QCheckBox::clicked, this, [this](bool on) {
    model().setAlignToPage(on);
    refresh();
  });
  header->addWidget(to_page_);
  column->addLayout(header);

  // Keeps pointers to the specs and no copies, so the lists passed in must outlive this view and
  // must not be reallocated.
  const auto grid = [&](const std::vector<WexoAlignButtonSpec>& specs) {
    auto* cells = new QGridLayout();
    cells->setSpacing(kAlignSpacing);
    for (std::size_t i = 0; i < specs.size(); ++i) {
      const WexoAlignButtonSpec* spec = &specs[i];
      auto* cell = new AlignCell(spec->symbol, this);
      cell->setObjectName(QString("wexo.align.") + spec->code);
      // Counts across both grids, while i restarts at 0 for each. It is the common index into
      // buttons_, specs_ and drawn_to_page_, which must therefore grow together. Cell i = 4 of a
      // grid lands in row 1, column 1.
      const std::size_t index = buttons_.size();
      QObject::connect(cell, &QToolButton::clicked, this, [this, index] {
        if (index < specs_.size()) model().press(*specs_[index], drawn_to_page_[index]);
      });
      buttons_.push_back(cell);
      specs_.push_back(spec);
      drawn_to_page_.push_back(false);
      cells->addWidget(cell, static_cast<int>(i / 3), static_cast<int>(i % 3));
    }
    column->addLayout(cells);
  };
  grid(WexoAlignPaletteModel::alignButtons());
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  line->setForegroundRole(QPalette::Mid);
  column->addSpacing(2);
  column->addWidget(line);
  column->addSpacing(2);
  column->addWidget(align_section_header("Distribute", this));
  grid(WexoAlignPaletteModel::distributeButtons());
  column->addStretch(1);

  // The weak token lets a late notification end quietly instead of reaching a destroyed view.
  std::weak_ptr<bool> alive = alive_;
  manager_observer_ = manager_.add_observer([this, alive] {
    if (alive.lock()) refresh_soon_.request();
  });
  refresh();
}

WexoAlignPaletteRoot::~WexoAlignPaletteRoot() {
  *alive_ = false;
  // The manager may already be gone at shutdown, so it is touched only if it is still the existing
  // one. The info panel model needs no such test, because vm_ shares its ownership.
  if (WexoPaletteManager::existing() == &manager_) manager_.remove_observer(manager_observer_);
  if (vm_) vm_->remove_observer(vm_observer_);
}

// Moves the observer from the former window's info panel to the new one. The early return for an
// unchanged panel keeps repeated refreshes from stacking up observers; a null session ends with
// nothing observed.
void WexoAlignPaletteRoot::follow(const std::shared_ptr<WexoWindowSession>& doc) {
  std::shared_ptr<SVGInfoPanelVM> vm = doc ? doc->palettes().svg_info_panel_sui_vm() : nullptr;
  if (vm == vm_) return;
  if (vm_) vm_->remove_observer(vm_observer_);
  vm_ = vm;
  doc_ = doc;
  // The old id belonged to the former panel and means nothing to the next one.
  vm_observer_ = 0;
  if (!vm_) return;
  std::weak_ptr<bool> alive = alive_;
  vm_observer_ = vm_->add_observer([this, alive] {
    if (alive.lock()) refresh_soon_.request();
  });
}

// With no followed session, the model gets only the two preference callbacks, so the to-page
// choice can still be read.
WexoAlignPaletteModel WexoAlignPaletteRoot::model() const {
  WexoAlignPaletteModel::Window w;
  w.loadToPage = [] { return platform::UserDefaults::shared().get_bool(kToPageKey, false); };
  w.storeToPage = [](bool on) { platform::UserDefaults::shared().set(kToPageKey, on); };
  std::shared_ptr<WexoWindowSession> doc = doc_.lock();
  if (!doc) return WexoAlignPaletteModel(std::move(w));
  // Weak references keep these callbacks from holding a closed window alive. Once it is gone, the
  // count is 0 and the delegate null.
  std::weak_ptr<WexoWindowSession> weak = doc;
  w.selectionCount = [weak] {
    std::shared_ptr<WexoWindowSession> d = weak.lock();
    return d ? d->tools().vector_selection_count() : 0LL;
  };
  w.delegate = [weak]() -> std::shared_ptr<SVGInfoPanelVMProtocol> {
    std::shared_ptr<WexoWindowSession> d = weak.lock();
    return d ? d->palettes().svg_info_panel_sui_vm()->svg_info_delegatex.lock() : nullptr;
  };
  // alignPage stays unset when the window has no engine.
  if (doc->vector().skia_engine()) {
    std::weak_ptr<WexoSkiaEngine> engine = doc->vector().skia_engine();
    w.alignPage = [engine](const std::string& code) {
      // A task of its own; nothing waits for it.
      platform::main_queue_post([engine, code] {
        // The engine is looked up again when the task runs and may have gone by then, in which
        // case the request is dropped. The code string is captured by value because the caller's
        // reference may not last that long.
        if (std::shared_ptr<WexoSkiaEngine> e = engine.lock()) e->js_align_page_a(code);
      });
    };
  }
  return WexoAlignPaletteModel(std::move(w));
}

void WexoAlignPaletteRoot::refresh() {
  refresh_soon_.cancel();
  std::shared_ptr<WexoWindowSession> doc = window_session(manager_.activeDoc());
  // Must come before model(), which reads the session that follow() stores.
  follow(doc);
  const WexoAlignPaletteModel m = model();
  const bool to_page = m.alignToPage();
  to_page_->setChecked(to_page);
  to_page_->setEnabled(doc != nullptr);
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    const WexoAlignPaletteModel::ButtonState s = m.state(*specs_[i]);
    buttons_[i]->setEnabled(doc && s.enabled);
    buttons_[i]->setToolTip(QString::fromStdString(s.tooltip));
    buttons_[i]->setAccessibleName(QString::fromStdString(s.title));
    // Remembered for the click handler, so a press uses the mode this refresh displayed even if
    // the preference has changed since.
    drawn_to_page_[i] = to_page;
    buttons_[i]->update();
  }
}

}  // namespace brenlow
