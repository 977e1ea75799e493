/*
 * Builds the gallery's controls and keeps them showing what the model and the renderer hold.
 * Controls pass clicks to the model; observers on the model and the renderer then queue one
 * refresh() for the next event loop turn, which reads the state afresh. It rebuilds the effect
 * rows, keeps the parameter editor while its effect stays selected, and redraws thumbnails that
 * differ. create() joins the two through callbacks that hold the renderer weakly, while the widget
 * shares ownership of both.
 */
#include "Brenlow/dialogs/WexoFilterGalleryDialogWidget.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "Brenlow/dialogs/WexoFilterGalleryEffectRow.h"
#include "Brenlow/dialogs/WexoFilterGalleryParamEditorWidget.h"
#include "Brenlow/dialogs/WexoFilterGalleryTile.h"
#include "Brenlow/dialogs/kit/WexoAdjustDialogFooterWidget.h"
#include "Brenlow/dialogs/kit/WexoAdjustValidationText.h"
#include "Brenlow/dialogs/kit/WexoOptionKeyTracker.h"
#include "Brenlow/dialogs/kit/dialog_styles.h"
#include "Brenlow/models/window-controller/WexoFilterGalleryCommand.h"

namespace brenlow {

namespace {

// The preview's 460, the gap of 14 and the column's 300 need 774, which fits in 780; the
// constructor adds 40 for the left and right margins, giving 820.
constexpr int kContentMinWidth = 780;
constexpr int kPreviewMinWidth = 460;
constexpr int kPreviewMinHeight = 420;
constexpr double kPreviewCornerRadius = 6;
constexpr int kColumnWidth = 300;
constexpr int kTilesHeight = 168;
constexpr int kTileColumns = 3;
constexpr int kTileGap = 8;
constexpr int kRowsMinHeight = 60;
constexpr int kRowsMaxHeight = 132;
constexpr int kRowGap = 2;

QLabel* heading(const QString& text, QWidget* parent) { return secondaryLabel(text, 9, true, parent); }

}  // namespace

WexoFilterGalleryDialogWidget::WexoFilterGalleryDialogWidget(std::shared_ptr<WexoFilterGalleryDialog> model,
                                                             std::shared_ptr<WexoFilterGalleryRenderer> renderer,
                                                             QWidget* parent)
    : QWidget(parent), model_(std::move(model)), renderer_(std::move(renderer)) {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(20, 20, 20, 20);
  root->setSpacing(12);
  setMinimumWidth(kContentMinWidth + 40);

  auto* mainRow = new QHBoxLayout();
  mainRow->setSpacing(14);
  preview_ = new WexoFilterGalleryPreviewView(this);
  preview_->setMinimumSize(kPreviewMinWidth, kPreviewMinHeight);
  preview_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  preview_->setCheckerboard(model_->config().hasAlpha);
  preview_->setCornerRadius(kPreviewCornerRadius);
  mainRow->addWidget(preview_, 1);

  auto* columnHolder = new QWidget(this);
  columnHolder->setFixedWidth(kColumnWidth);
  auto* column = new QVBoxLayout(columnHolder);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);

  // Filters: a grid of tiles in catalogue order.
  column->addWidget(heading("Filters", columnHolder));
  auto* tilesArea = new QScrollArea(columnHolder);
  tilesArea->setFixedHeight(kTilesHeight);
  tilesArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tilesArea->setFrameShape(QFrame::NoFrame);
  tilesArea->setWidgetResizable(true);
  auto* tilesHolder = new QWidget(tilesArea);
  auto* grid = new QGridLayout(tilesHolder);
  grid->setContentsMargins(2, 2, 2, 2);
  grid->setHorizontalSpacing(kTileGap);
  grid->setVerticalSpacing(kTileGap);
  grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Counts tiles placed, not catalogue entries, so a null entry leaves no hole in the grid.
  // Position 4 lands in row 1, column 1, both counted from zero.
  int position = 0;
  for (const photodoc::filters::FilterSpec* spec : model_->config().catalog) {
    if (!spec) continue;
    auto* tile = new WexoFilterGalleryTile(spec->id, spec->label, tilesHolder);
    QObject::connect(tile, &QAbstractButton::clicked, this, [this, id = spec->id] { model_->addEffect(id); });
    grid->addWidget(tile, position / kTileColumns, position % kTileColumns);
    tiles_[spec->id] = tile;
    ++position;
  }
  tilesArea->setWidget(tilesHolder);
  column->addWidget(tilesArea);
  column->addWidget(dialogDivider(columnHolder));

  // Effects: the header with the count, then the chain list.
  auto* header = new QHBoxLayout();
  header->addWidget(heading("Effects", columnHolder));
  header->addStretch();
  count_ = new QLabel(columnHolder);
  QFont small = count_->font();
  small.setPointSize(8);
  count_->setFont(small);
  header->addWidget(count_);
  column->addLayout(header);
  emptyText_ = secondaryLabel("Click a filter above to add it. Effects apply top to bottom.", 9, false, columnHolder);
  emptyText_->setWordWrap(true);
  emptyText_->setAlignment(Qt::AlignCenter);
  emptyText_->setMinimumHeight(kRowsMinHeight);
  column->addWidget(emptyText_);
  rowsArea_ = new QScrollArea(columnHolder);
  rowsArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  rowsArea_->setFrameShape(QFrame::NoFrame);
  rowsArea_->setWidgetResizable(true);
  rowsHolder_ = new QWidget(rowsArea_);
  rowsLayout_ = new QVBoxLayout(rowsHolder_);
  rowsLayout_->setContentsMargins(0, 0, 0, 0);
  rowsLayout_->setSpacing(kRowGap);
  // The stretch stays the last item: rebuildRows() inserts rows by index in front of it, so a
  // short chain is packed at the top.
  rowsLayout_->addStretch();
  rowsArea_->setWidget(rowsHolder_);
  column->addWidget(rowsArea_);
  column->addWidget(dialogDivider(columnHolder));

  editorSlot_ = new QVBoxLayout();
  editorSlot_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(editorSlot_);
  column->addStretch(1);
  mainRow->addWidget(columnHolder, 0, Qt::AlignTop);
  root->addLayout(mainRow, 1);

  message_ = new WexoAdjustValidationText(this);
  root->addWidget(message_);
  root->addWidget(dialogDivider(this));

  smart_ = new QPushButton("As Smart Filters", this);
  smart_->setMinimumWidth(120);
  smart_->setToolTip("Write the chain into the layer's fx panel as re-editable smart filters");
  QObject::connect(smart_, &QPushButton::clicked, this, [this] { model_->applyAsSmartFilters(); });
  WexoAdjustDialogFooter::Config footer;
  footer.onOK = [this] { model_->confirm(); };
  footer.onCancelOrReset = [this] { model_->cancelOrReset(); };
  footer_ = new WexoAdjustDialogFooterWidget(footer, smart_, this);
  root->addWidget(footer_);

  altTracker_ = new WexoOptionKeyTracker(this, [this](bool held) { model_->setOptionHeld(held); });
  // Observers hear of a change before it happens: refresh on the next turn.
  auto queueRefresh = [this] {
    // Several notices in one turn end in a single refresh. With this widget as the timer's
    // context, the call is dropped if the widget is destroyed first.
    if (refreshQueued_) return;
    refreshQueued_ = true;
    QTimer::singleShot(0, this, [this] { refresh(); });
  };
  observer_ = model_->add_observer(queueRefresh);
  if (renderer_) rendererObserver_ = renderer_->add_observer(queueRefresh);
  refresh();
}

// Both observers capture this widget, and the shared model and renderer may outlive it; left
// registered, they would call into a destroyed object.
WexoFilterGalleryDialogWidget::~WexoFilterGalleryDialogWidget() {
  model_->remove_observer(observer_);
  if (renderer_) renderer_->remove_observer(rendererObserver_);
}

WexoFilterGalleryDialogWidget* WexoFilterGalleryDialogWidget::create(WexoFilterGallerySetup setup,
                                                                     platform::UserDefaults& defaults,
                                                                     QWidget* parent) {
  WexoFilterGalleryDialog::Config config;
  config.catalog = std::move(setup.catalog);
  config.hasAlpha = setup.hasAlpha;
  config.chain = std::move(setup.chain);
  config.onOK = std::move(setup.onOK);
  config.onSmart = std::move(setup.onSmart);
  config.onCancel = std::move(setup.onCancel);
  // Taken before setup.renderer is moved into the widget below; after the move it would point at
  // nothing. Being weak, it keeps the model's callbacks from prolonging the renderer's life.
  std::weak_ptr<WexoFilterGalleryRenderer> weak = setup.renderer;
  config.submitChain = [weak](const nlohmann::json& chain) {
    if (auto renderer = weak.lock()) {
      // The chain must be stored before drain() is called, and it overwrites whatever was pending.
      // Once the renderer is gone, the chain is dropped silently.
      renderer->pending = chain;
      renderer->drain();
    }
  };
  config.requestThumbnails = [weak](const WexoFilterGalleryDialog::Catalog& catalog) {
    if (auto renderer = weak.lock()) renderer->requestThumbnails(catalog);
  };
  auto model = std::make_shared<WexoFilterGalleryDialog>(std::move(config), defaults);
  return new WexoFilterGalleryDialogWidget(std::move(model), std::move(setup.renderer), parent);
}

void WexoFilterGalleryDialogWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Show events come again when a hidden window is reshown; the flag lets appeared() be scheduled
  // once. The timer puts that call after the show event has been handled.
  if (shown_) return;
  shown_ = true;
  QTimer::singleShot(0, this, [this] { model_->appeared(); });
}

void WexoFilterGalleryDialogWidget::showRenderer() {
  if (!renderer_) {
    WexoFilterGalleryPreviewHost::update(*preview_, host_, std::nullopt, model_->config().hasAlpha, false);
    return;
  }
  WexoFilterGalleryPreviewHost::update(*preview_, host_, renderer_->picture(), model_->config().hasAlpha,
                                       renderer_->busy());
  for (const auto& [filterId, picture] : renderer_->thumbnails()) {
    auto tile = tiles_.find(filterId);
    if (tile == tiles_.end()) continue;
    auto shown = thumbnailsShown_.find(filterId);
    // A thumbnail equal to the one last put on its tile is skipped, so a refresh with another
    // cause does not copy the images again.
    if (shown != thumbnailsShown_.end() && shown->second == picture) continue;
    // QImage wraps the picture's bytes without copying; four bytes a pixel and no row padding make
    // a line of 64 pixels 256 bytes long. copy() gives the tile pixels of its own, which stay
    // valid when the renderer's buffer goes away.
    QImage image(picture.rgba.data(), picture.width, picture.height, picture.width * 4, QImage::Format_RGBA8888);
    tile->second->setThumbnail(image.copy());
    thumbnailsShown_[filterId] = picture;
  }
}

void WexoFilterGalleryDialogWidget::refresh() {
  // Cleared before the work, so a change reported during this pass queues another one instead of
  // being lost.
  refreshQueued_ = false;
  count_->setText(QString::fromStdString(model_->countText()));
  rebuildRows();
  rebuildEditorIfNeeded();
  showRenderer();
  std::optional<std::string> lastError = renderer_ ? renderer_->lastError() : std::nullopt;
  // The model's validation message wins over the renderer's error; with neither, an empty optional
  // is passed on.
  message_->setMessage(model_->validationMessage() ? model_->validationMessage() : lastError);
  // Starts from the footer's present config, so the OK and Cancel callbacks set in the constructor
  // survive.
  WexoAdjustDialogFooter::Config footer = footer_->model().config();
  footer.optionHeld = model_->optionHeld();
  footer.okDisabled = !model_->canConfirm();
  footer_->update(footer);
  smart_->setEnabled(model_->canConfirm());
}

void WexoFilterGalleryDialogWidget::rebuildRows() {
  // effectRows() returns a separate list, so taking rows out of the layout does not upset this
  // loop. deleteLater() keeps a row alive until control is back in the event loop, in case its own
  // handler is still running; hide() takes it off the screen meanwhile.
  for (WexoFilterGalleryEffectRow* row : effectRows()) {
    rowsLayout_->removeWidget(row);
    row->hide();
    row->deleteLater();
  }
  const auto& chain = model_->chain();
  const std::optional<std::size_t> selected = model_->selectedIndex();
  int height = 0;
  for (std::size_t i = 0; i < chain.size(); ++i) {
    const WexoFilterGalleryEffect& effect = chain[i];
    WexoFilterGalleryEffectRow::Actions actions;
    actions.select = [this, id = effect.id] { model_->select(id); };
    // Selection goes by id, the other actions by position. The positions match the chain as read
    // in this pass; the next refresh makes rows with new ones.
    actions.toggle = [this, i] { model_->toggleEffect(i); };
    actions.moveUp = [this, i] { model_->moveEffect(i, -1); };
    actions.moveDown = [this, i] { model_->moveEffect(i, 1); };
    actions.remove = [this, i] { model_->deleteEffect(i); };
    auto* row = new WexoFilterGalleryEffectRow(WexoFilterGalleryDialog::effectTitle(effect), effect.enabled,
                                               selected == i, i == 0, i + 1 == chain.size(), std::move(actions),
                                               rowsHolder_);
    rowsLayout_->insertWidget(static_cast<int>(i), row);
    height += row->sizeHint().height() + kRowGap;
  }
  emptyText_->setVisible(chain.empty());
  rowsArea_->setVisible(!chain.empty());
  // For rows 28 high, three give 3 * (28 + 2) = 90, used as it is; one gives 30 and is raised to
  // 60; five give 150, are cut to 132 and scroll.
  rowsArea_->setFixedHeight(std::clamp(height, kRowsMinHeight, kRowsMaxHeight));
}

// Keeps the present editor where it can, because a new one would lose keyboard focus or a slider
// drag in progress.
void WexoFilterGalleryDialogWidget::rebuildEditorIfNeeded() {
  std::optional<std::size_t> selected = model_->selectedIndex();
  const std::string id = selected ? model_->chain()[*selected].id : std::string();
  const std::string filter = selected ? model_->chain()[*selected].filterId : std::string();
  // An empty id means no selection, so there is no filter to compare. Otherwise the filter must
  // match too, since the controls were built from its parameters.
  if (editor_ && editor_->effectId() == id && (id.empty() || editor_->filterId() == filter)) {
    editor_->refresh();
    return;
  }
  if (editor_) {
    editorSlot_->removeWidget(editor_);
    editor_->hide();
    editor_->deleteLater();
  }
  editor_ = new WexoFilterGalleryParamEditorWidget(model_, this);
  editorSlot_->addWidget(editor_);
}

std::vector<WexoFilterGalleryEffectRow*> WexoFilterGalleryDialogWidget::effectRows() const {
  std::vector<WexoFilterGalleryEffectRow*> rows;
  // The closing stretch is an item without a widget, so the cast yields null and it is left out;
  // rows come in chain order.
  for (int i = 0; i < rowsLayout_->count(); ++i)
    if (auto* row = dynamic_cast<WexoFilterGalleryEffectRow*>(rowsLayout_->itemAt(i)->widget())) rows.push_back(row);
  return rows;
}

QPushButton* WexoFilterGalleryDialogWidget::okButton() const { return footer_->okButton(); }
QPushButton* WexoFilterGalleryDialogWidget::secondButton() const { return footer_->secondButton(); }
QString WexoFilterGalleryDialogWidget::messageText() const { return message_->text(); }

}  // namespace brenlow
