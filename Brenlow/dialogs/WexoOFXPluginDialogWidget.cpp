/*
 * Builds the plug-in dialog's widgets from a shared model and keeps them in step with it. User
 * actions go to the model as setter calls. The model answers through its changed callback: a
 * structural change queues a rebuild of everything inside content_, any other change runs
 * refresh(). While building rows, the build methods append closures to refreshers_, and refresh()
 * runs these to copy model values into the widgets. Those closures hold raw widget pointers, so
 * the list and the rows must be replaced together. The mix row and the footer lie outside content_
 * and survive a rebuild.
 */
#include "Brenlow/dialogs/WexoOFXPluginDialogWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>

#include "Brenlow/controls/WexoAppColorWell.h"
#include "Brenlow/dialogs/kit/WexoStdNumberFieldWidget.h"
#include "Brenlow/dialogs/kit/WexoStdSliderWidget.h"
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "Brenlow/dialogs/kit/WexoAdjustDialogFooterWidget.h"
#include "Brenlow/dialogs/kit/WexoOFXMessageListWidget.h"
#include "Brenlow/dialogs/kit/WexoOptionKeyTracker.h"
#include "Brenlow/dialogs/kit/dialog_styles.h"
#include "platform/notification_center.h"
#include "platform/numbers.h"

namespace brenlow {

namespace {

using Param = WexoOFXPluginDialog::Param;
using Kind = WexoOFXPluginDialog::PanelItem::Kind;

const QString kRevertGlyph = QString::fromUtf8("\u21BA");

QString qs(const std::string& text) { return QString::fromStdString(text); }

// A parameter without a hint falls back to its label, so the tooltip still gives the full name
// when the row cuts it short.
QString tip_of(const Param& param) { return qs(param.hint.empty() ? param.label : param.hint); }

// The label is at most 168 pixels wide, which leaves room for the value and the revert button. The
// secondary colour is chosen once, at build time, so a parameter whose enabled state changes needs
// a rebuild to look right.
QLabel* row_label(const std::string& text, const Param& param, QWidget* parent) {
  auto* label = new QLabel(qs(text), parent);
  QFont font = label->font();
  font.setPointSizeF(9.5);
  label->setFont(font);
  label->setMaximumWidth(168);
  label->setToolTip(tip_of(param));
  if (!param.enabled) setSecondaryColour(label);
  return label;
}

// Unlike vbox, this returns a layout with no owner; the caller must install it on a widget or add
// it to another layout. Widgets added before then are given their parent when that happens.
QHBoxLayout* hbox(int spacing) {
  auto* layout = new QHBoxLayout();
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

QVBoxLayout* vbox(QWidget* owner, int spacing) {
  auto* layout = new QVBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

// Adds the fading effect but never takes one away. A section that is no longer bypassed becomes
// solid because the rebuild creates a fresh, undimmed body.
void set_dimmed(QWidget* widget, bool dimmed) {
  if (!dimmed) return;
  auto* effect = new QGraphicsOpacityEffect(widget);
  effect->setOpacity(0.45);
  widget->setGraphicsEffect(effect);
}

}  // namespace

// The fixed parts are created first and rebuild() runs last, because it ends in refresh(), which
// touches the mix row, the reset button and the footer without testing them for null.
WexoOFXPluginDialogWidget::WexoOFXPluginDialogWidget(std::shared_ptr<WexoOFXPluginDialog> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  setObjectName("wexo.ofx.dialog");
  auto* root = new QVBoxLayout(this);
  root->setSpacing(10);
  dialogSurface(this, root, 320, 12);

  // content_ holds everything that rebuild() replaces. It takes the stretch, so spare height goes
  // to the parameter rows and not to the mix row or footer.
  content_ = new QWidget(this);
  dynamic_ = vbox(content_, 10);
  root->addWidget(content_, 1);

  // The mix row.
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Sunken);
  root->addWidget(divider);
  auto* mixRow = hbox(8);
  spinner_ = new QLabel(QString::fromUtf8("\u25CC"), this);
  spinner_->setFixedSize(12, 12);
  spinner_->setToolTip("The plug-in is rendering");
  mixRow->addStretch(1);
  mixRow->addWidget(spinner_);
  auto* mixLabel = new QLabel("Mix", this);
  mixRow->addWidget(mixLabel);
  mix_ = new QSlider(Qt::Horizontal, this);
  mix_->setObjectName("wexo.ofx.mix");
  mix_->setRange(0, 100);
  mix_->setMinimumWidth(140);
  mix_->setToolTip("How much of the plug-in's result is mixed with the original layer");
  // The handler writes straight to the model. refresh() therefore has to block this signal when it
  // moves the slider, or showing a value would write it back.
  connect(mix_, &QSlider::valueChanged, this, [this](int value) { model_->setMix(value); });
  mixRow->addWidget(mix_);
  mixValue_ = new QLabel(this);
  mixValue_->setFixedWidth(44);
  mixValue_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  mixRow->addWidget(mixValue_);
  mixReset_ = new QPushButton(kRevertGlyph, this);
  mixReset_->setFlat(true);
  mixReset_->setFixedSize(20, 18);
  mixReset_->setToolTip("Back to 100 %");
  connect(mixReset_, &QPushButton::clicked, this, [this] { model_->resetMix(); });
  mixRow->addWidget(mixReset_);
  mixRow->addStretch(1);
  root->addLayout(mixRow);

  // The footer with Reset and Scan Again beside Cancel.
  auto* extra = new QWidget(this);
  auto* extraRow = hbox(10);
  extra->setLayout(extraRow);
  reset_ = new QPushButton("Reset", extra);
  reset_->setObjectName("wexo.ofx.reset");
  dialogButtonStyle(reset_, 68);
  reset_->setToolTip("Revert every parameter to its default");
  connect(reset_, &QPushButton::clicked, this, [this] { model_->revertAll(); });
  extraRow->addWidget(reset_);
  // A dialog tied to one plug-in offers no new scan, so scanAgain_ stays without a button and
  // refresh() tests the pointer before using it.
  if (!model_->config().lockedToPlugin) {
    scanAgain_ = new QPushButton("Scan Again", extra);
    dialogButtonStyle(scanAgain_, 68);
    connect(scanAgain_, &QPushButton::clicked, this, [this] { model_->scanAgain(); });
    extraRow->addWidget(scanAgain_);
  }
  WexoAdjustDialogFooter::Config footer;
  // The preview box is bound by a getter and a setter, so the model holds the state and the footer
  // keeps no copy that could drift.
  footer.previewEnabled = {[this] { return model_->previewOn(); }, [this](bool on) { model_->setPreviewOn(on); }};
  footer.onOK = [this] { model_->apply(); };
  footer.onCancelOrReset = [this] { model_->cancelOrRevert(); };
  footer.okTitle = "Apply";
  footer.okDisabled = model_->applyDisabled();
  footer.controlSize = WexoControlSize::small;
  footer_ = new WexoAdjustDialogFooterWidget(footer, extra, this);
  root->addWidget(footer_);

  // The Option state goes to two places: the model, where the section mix sliders read it, and the
  // footer, which gets its own copy.
  new WexoOptionKeyTracker(this, [this](bool held) {
    model_->setOptionHeld(held);
    footer_->setOptionHeld(held);
  });

  // The callbacks below are stored outside this widget, in the model and in the notification
  // centre, and could be called late. They hold a weak reference and return before touching the
  // widget once the flag has been released.
  std::weak_ptr<bool> alive = alive_;
  // The argument tells whether rows come or go. A plain value change takes the cheaper refresh(),
  // which keeps the existing widgets and with them the keyboard focus and the scroll position.
  model_->changed = [this, alive](bool structure) {
    if (alive.expired()) return;
    if (structure) queueRebuild();
    else refresh();
  };
  // A message the plug-in posts or clears shows at once.
  messagesObserver_ = platform::NotificationCenter::shared().add_observer("WexoOFXMessagesDidChange", [this, alive](const auto&) {
    if (alive.expired()) return;
    // The old list is copied before the model reloads it. Comparing the two avoids rebuilding
    // every row for a notification that leaves this plug-in's messages as they were.
    const std::vector<WexoOFXMessage> before = model_->messages();
    model_->refreshMessages();
    if (model_->messages() != before) queueRebuild();
  });
  rebuild();
}

// Merges requests: three structural changes within one event give a single rebuild, because the
// second and third find the flag set.
void WexoOFXPluginDialogWidget::queueRebuild() {
  if (rebuildQueued_) return;
  rebuildQueued_ = true;
  // Rows may be in the middle of their own signal: rebuild once it returns.
  QTimer::singleShot(0, this, [this] {
    // Cleared before rebuild() runs, so a change reported during the rebuild queues another one
    // and is not lost.
    rebuildQueued_ = false;
    rebuild();
  });
}

// The model is shared and may live on after the widget, so its callback, which captures this
// widget, must be removed here.
WexoOFXPluginDialogWidget::~WexoOFXPluginDialogWidget() {
  *alive_ = false;
  model_->changed = nullptr;
}

QPushButton* WexoOFXPluginDialogWidget::applyButton() const { return footer_->okButton(); }

// Keeps the suggested width at 320 or more even when the present rows are narrow, for instance
// while a single line of text is shown.
QSize WexoOFXPluginDialogWidget::sizeHint() const {
  QSize hint = QWidget::sizeHint();
  return {std::max(hint.width(), 320), hint.height()};
}

// Tells the model once that the dialog has appeared. Hiding and showing the window again does not
// repeat it, and the zero timer lets the show event finish before the model starts its work.
void WexoOFXPluginDialogWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_) return;
  shown_ = true;
  QTimer::singleShot(0, this, [this] { model_->appeared(); });
}

// Replaces all the rows. The order matters: drop the old refreshers, dispose of the old widgets,
// build the new ones, then fill them through refresh(), since the build methods leave most values
// unset.
void WexoOFXPluginDialogWidget::rebuild() {
  // These closures point at widgets that are about to go; running one after the widgets are
  // deleted would use freed memory.
  refreshers_.clear();
  while (QLayoutItem* item = dynamic_->takeAt(0)) {
    // takeAt() hands over the layout item but leaves the widget under its parent, so both need
    // disposal. deleteLater() waits for the event loop, which spares a widget that still has a
    // handler running.
    if (QWidget* widget = item->widget()) widget->deleteLater();
    delete item;
  }
  // The old panel is on its way out. Clearing the pointer makes revertButton() fall back to
  // content_ as parent until a new panel exists.
  panel_ = nullptr;
  scroll_ = nullptr;
  // A null result means there is nothing to show above the parameters, as in a locked dialog that
  // has finished scanning.
  if (QWidget* plugins = buildPluginArea()) dynamic_->addWidget(plugins);
  dynamic_->addWidget(buildParameterArea(), 1);
  if (!model_->messages().empty()) {
    auto* divider = new QFrame(content_);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    dynamic_->addWidget(divider);
    dynamic_->addWidget(new WexoOFXMessageListWidget(model_->messages(), 110, content_));
  }
  refresh();
  updateGeometry();
  // The window fits the new rows once they are laid out.
  QTimer::singleShot(0, this, [this] {
    // The minimum is raised before the notification is posted, so whoever refits the window in
    // answer to it already meets the new limit.
    keepWindowAroundContent();
    platform::NotificationCenter::shared().post("WexoAuxDialogRefitToContent");
  });
}

// Raises the host window's minimum size to what its layout needs and never lowers it. With a
// minimum of 320 by 200 and a layout needing 300 by 260, the result is 320 by 260. When this
// widget is itself the window there is no host layout to measure and nothing happens.
void WexoOFXPluginDialogWidget::keepWindowAroundContent() {
  // A window fitted before a message came, or one the user made small, keeps
  // the least size it was given; the rows and the message below them then
  // need more than it has and would be laid over each other.
  QWidget* host = window();
  QLayout* layout = host != this ? host->layout() : nullptr;
  if (!layout) return;
  // Makes the layout take in the new rows now; otherwise the minimum size read next could still
  // describe the old ones.
  layout->activate();
  const QSize least = host->minimumSize().expandedTo(layout->totalMinimumSize());
  if (least != host->minimumSize()) host->setMinimumSize(least);
}

// Copies model state into the existing widgets without creating or removing any. It may run after
// every value change, so writes to controls that report their changes are done with signals
// blocked.
void WexoOFXPluginDialogWidget::refresh() {
  for (const auto& refresher : refreshers_) refresher();
  {
    QSignalBlocker quiet(mix_);
    // The slider holds whole numbers, so a mix of 99.6 shows as 99 here and in the text beside it.
    // The reset button compares the exact value and stays enabled.
    mix_->setValue(static_cast<int>(model_->mix()));
  }
  mixValue_->setText(QString::number(static_cast<int>(std::trunc(model_->mix()))) + " %");
  mixReset_->setEnabled(model_->mix() != 100);
  // The spinner stays visible and has its text emptied when idle. Hiding it would free its 12
  // pixels and make the centred mix row jump whenever a render starts or ends.
  spinner_->setVisible(true);
  spinner_->setText(model_->renderingCount() >= 1 ? QString::fromUtf8("\u25CC") : QString());
  reset_->setEnabled(model_->isModified());
  if (scanAgain_) scanAgain_->setEnabled(!model_->scanning());
  footer_->setOkDisabled(model_->applyDisabled());
}

// Builds the upper area in one of three states: scanning, nothing installed, or the list of
// plug-ins. A locked dialog skips the list and shows a loading line during a scan, and otherwise
// gets null, which rebuild() accepts.
QWidget* WexoOFXPluginDialogWidget::buildPluginArea() {
  const bool locked = model_->config().lockedToPlugin;
  auto loading = [this](const QString& text) {
    auto* row = new QWidget(content_);
    auto* layout = hbox(10);
    row->setLayout(layout);
    layout->addStretch(1);
    layout->addWidget(new QLabel(QString::fromUtf8("\u25CC"), row));
    layout->addWidget(secondaryLabel(text, 11, false, row));
    layout->addStretch(1);
    return row;
  };
  if (locked) return model_->scanning() ? loading(QString::fromUtf8("Loading parameters\u2026")) : nullptr;
  auto* area = new QWidget(content_);
  auto* layout = vbox(area, 6);
  if (model_->scanning()) {
    QWidget* row = loading(QString::fromUtf8("Looking for OpenFX plug-ins\u2026"));
    // The scanning row and the empty state share a least height of 150, so the window need not
    // shrink between the two.
    row->setMinimumHeight(150);
    layout->addWidget(row);
  } else if (model_->plugins().empty()) {
    auto* title = new QLabel("No OpenFX plug-in is installed.", area);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);
    auto* hint = secondaryLabel(
        "OpenFX plug-ins are .ofx bundles. Install them in one of these folders and scan again:", 11, false, area);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    auto* folders = new QLabel("/usr/OFX/Plugins\n~/.local/share/OFX/Plugins", area);
    folders->setTextInteractionFlags(Qt::TextSelectableByMouse);
    folders->setFont(QFont("monospace"));
    layout->addWidget(folders);
    layout->addStretch(1);
    area->setMinimumHeight(150);
  } else {
    layout->addWidget(new QLabel("Plug-in:", area));
    auto* list = new QListWidget(area);
    list->setObjectName("wexo.ofx.plugins");
    for (const auto& plugin : model_->plugins()) {
      // The second line of an item joins grouping, identifier and version. With the grouping Blur,
      // identifier a.b and version 1.2 it reads \"Blur · a.b · v1.2\"; without a grouping it
      // starts at the identifier.
      std::string caption = plugin.grouping.empty() ? std::string() : plugin.grouping + "  \u00B7  ";
      caption += plugin.identifier + "  \u00B7  v" + plugin.version;
      auto* item = new QListWidgetItem(qs(plugin.label.empty() ? plugin.identifier : plugin.label) + "\n" + qs(caption));
      // The identifier travels with the item because the visible text is made for reading and two
      // plug-ins may share a label.
      item->setData(Qt::UserRole, qs(plugin.identifier));
      list->addItem(item);
      // Selection works only on an item that already belongs to a list, so this has to follow
      // addItem().
      if (model_->selected() == plugin.identifier) item->setSelected(true);
    }
    const int count = static_cast<int>(model_->plugins().size());
    // Allows 40 pixels for each plug-in plus 10: one gives 50, three give 130, and four would give
    // 170 but are held at 150, after which the list scrolls.
    list->setFixedHeight(std::clamp(40 * count + 10, 46, 150));
    // itemClicked comes from the user's click and not from setSelected(), so marking the current
    // plug-in above does not select it in the model again.
    connect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
      model_->select(item->data(Qt::UserRole).toString().toStdString());
    });
    layout->addWidget(list);
    auto* divider = new QFrame(area);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);
  }
  return area;
}

// Picks the first state that applies: locked plug-in gone, parameters loading, the scrolling
// panel, a plug-in without visible parameters, or no plug-in chosen. It never returns null, which
// rebuild() relies on. The order matters, as the loading test must come before the text that says
// there are no parameters.
QWidget* WexoOFXPluginDialogWidget::buildParameterArea() {
  auto message = [this](const QString& text) {
    QLabel* label = secondaryLabel(text, 11, false, content_);
    label->setWordWrap(true);
    label->setMinimumHeight(40);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
  };
  const auto& selected = model_->selected();
  if (!selected && model_->config().lockedToPlugin && !model_->scanning())
    return message(QString::fromUtf8("This plug-in is no longer available. Use Scan Again in Settings \u25B8 Plug-ins."));
  // The loading line appears only while there are no parameters yet. If some are already known, a
  // reload leaves their rows on screen.
  if (selected && model_->loadingParams() && model_->params().empty()) {
    auto* row = new QWidget(content_);
    auto* layout = hbox(10);
    row->setLayout(layout);
    row->setMinimumHeight(40);
    layout->addWidget(new QLabel(QString::fromUtf8("\u25CC"), row));
    layout->addWidget(secondaryLabel(QString::fromUtf8("Loading parameters\u2026"), 11, false, row));
    layout->addStretch(1);
    return row;
  }
  if (selected && !model_->visibleParams().empty()) {
    scroll_ = new QScrollArea(content_);
    scroll_->setObjectName("wexo.ofx.panel");
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Set before any section is built, because the row builders and revertButton() use panel_ as
    // parent. The scroll area takes ownership of it in setWidget().
    panel_ = new QWidget();
    auto* list = vbox(panel_, 0);
    list->setContentsMargins(0, 0, 2, 0);
    for (const auto& section : model_->sections()) {
      // A section numbered 0 gets no line above it; the later ones are set apart by a divider.
      if (section.id >= 1) {
        list->addSpacing(6);
        auto* divider = new QFrame(panel_);
        divider->setFrameShape(QFrame::HLine);
        divider->setFrameShadow(QFrame::Sunken);
        list->addWidget(divider);
        list->addSpacing(4);
      }
      list->addWidget(buildSection(section));
    }
    list->addStretch(1);
    scroll_->setWidget(panel_);
    const int height = static_cast<int>(model_->estimatedListHeight().first);
    // The estimate is kept between 120 and 560: 90 becomes 120, 300 stays, and 900 becomes 560
    // with the rest reached by scrolling.
    scroll_->setMinimumHeight(std::min(std::max(120, height), 560));
    return scroll_;
  }
  if (selected) return message(QString::fromUtf8("This plug-in declares no editable parameters \u2014 Apply renders it as it is."));
  // With no plug-ins the area above already explains the situation, so a blank text merely holds
  // the space.
  return message(model_->plugins().empty() ? " " : "Choose a plug-in to see its parameters.");
}

// Builds one group: a header line with chevron, title, mix, optional switch and revert button,
// then the rows if the group is open. A section without a title gets its rows alone, so it cannot
// be collapsed, mixed or bypassed here.
QWidget* WexoOFXPluginDialogWidget::buildSection(const WexoOFXPluginDialog::ParamSection& section) {
  auto* box = new QWidget(panel_);
  auto* layout = vbox(box, 0);
  // If the group has a parameter that acts as its switch, it moves into the header line. The rows
  // are then built without it, so it is not shown twice.
  const auto header = WexoOFXPluginDialog::groupToggle(section.title, section.params);
  // Captures the section by reference, which is fine because it runs only within this call. The
  // signal handlers below outlive the call and copy what they need.
  auto rows = [this, &section](const std::optional<Param>& excluding, QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* items = vbox(holder, 4);
    for (const auto& item : WexoOFXPluginDialog::panelItems(section.params, excluding)) items->addWidget(buildItem(item));
    return holder;
  };
  if (section.title.empty()) {
    layout->addWidget(rows(std::nullopt, box));
    return box;
  }
  const std::string key = section.key;
  const bool expanded = !model_->collapsedGroups().count(key);
  auto* line = new QWidget(box);
  line->setObjectName(qs("wexo.ofx.section." + key));
  auto* head = hbox(4);
  line->setLayout(head);
  auto* chevron = new QToolButton(line);
  chevron->setAutoRaise(true);
  chevron->setText(expanded ? QString::fromUtf8("\u25BE") : QString::fromUtf8("\u25B8"));
  chevron->setAccessibleName(expanded ? "Collapse group" : "Expand group");
  chevron->setFixedSize(14, 16);
  // The handler keeps the state the chevron was drawn with and asks for the opposite. With Alt
  // held the same target goes to all groups, so Alt-clicking an open group closes every one.
  connect(chevron, &QToolButton::clicked, this, [this, key, expanded] {
    if (QGuiApplication::keyboardModifiers() & Qt::AltModifier) model_->setAllGroups(!expanded);
    else model_->setExpanded(key, !expanded);
  });
  head->addWidget(chevron);
  auto* title = new QLabel(qs(section.title), line);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  title->setToolTip(qs(section.title));
  head->addWidget(title);
  head->addSpacing(6);
  head->addStretch(1);

  // The section's mix: usable only while its switch (if any) is on.
  auto* mixBox = new QWidget(line);
  auto* mixRow = hbox(3);
  mixBox->setLayout(mixRow);
  auto* mixWord = secondaryLabel("Mix", 8, false, mixBox);
  mixWord->setFixedWidth(20);
  mixRow->addWidget(mixWord);
  auto* slider = new QSlider(Qt::Horizontal, mixBox);
  slider->setRange(0, 100);
  slider->setFixedWidth(54);
  slider->setAccessibleName("Mix");
  connect(slider, &QSlider::valueChanged, this, [this, key](int value) {
    // With Option held, any movement of the slider writes 100 whatever its position, which gives a
    // quick way back to full effect.
    model_->setSectionMix(key, model_->optionHeld() ? 100 : value);
  });
  mixRow->addWidget(slider);
  auto* value = new QLabel(mixBox);
  value->setFixedWidth(20);
  value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  mixRow->addWidget(value);
  head->addWidget(mixBox);
  QCheckBox* switchBox = nullptr;
  if (header) {
    switchBox = new QCheckBox(line);
    switchBox->setEnabled(header->enabled);
    switchBox->setToolTip(tip_of(*header));
    switchBox->setAccessibleName(qs(header->label));
    const Param toggle = *header;
    connect(switchBox, &QCheckBox::toggled, this, [this, toggle](bool on) { model_->setToggle(toggle, on); });
    head->addWidget(switchBox);
  }
  // The whole parameter list is copied, header switch included, so the group's revert button also
  // notices and resets the switch.
  const std::vector<Param> params = section.params;
  head->addWidget(revertButton("Revert this group to its defaults", [this, params] { return model_->differsFromBaseline(params); },
                               [this, key, params] { model_->revertSection(key, params); }));
  line->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(line, &QWidget::customContextMenuRequested, this, [this, line, key](const QPoint& at) {
    QMenu menu;
    QAction* bypass = menu.addAction("Bypass Section");
    bypass->setCheckable(true);
    bypass->setChecked(model_->bypassedGroups().count(key) != 0);
    // exec() returns null when the menu is dismissed, which leaves the bypass state alone. When
    // the entry is chosen Qt has already flipped its check mark, so isChecked() is the new state.
    QAction* chosen = menu.exec(line->mapToGlobal(at));
    if (chosen == bypass) model_->setBypassed(key, bypass->isChecked());
  });
  line->setToolTip("Right-click to bypass the section");
  const std::optional<Param> headerCopy = header;
  // The header switch governs the mix: with the switch off, the slider and number are disabled and
  // the tooltip says why. A group without a switch counts as on. Both controls are set with
  // signals blocked, so showing the state does not write it back.
  refreshers_.push_back([this, key, headerCopy, slider, value, mixBox, switchBox] {
    const double m = model_->sectionMix(key);
    {
      QSignalBlocker quiet(slider);
      slider->setValue(static_cast<int>(m));
    }
    value->setText(QString::number(static_cast<int>(std::trunc(m))));
    const bool off = headerCopy && !model_->toggleOn(*headerCopy);
    mixBox->setEnabled(!off);
    mixBox->setToolTip(off ? QString::fromUtf8("Mix \u2014 turn this section on to dose its effect")
                           : QString::fromUtf8("Mix \u2014 how much of this section's effect is blended in (\u2325-click for 100 %)"));
    if (switchBox) {
      QSignalBlocker quiet(switchBox);
      switchBox->setChecked(!off);
    }
  });
  layout->addWidget(line);
  if (expanded) {
    // A collapsed group gets no rows at all, so opening it takes a rebuild and its refreshers do
    // not exist meanwhile.
    QWidget* body = rows(header, box);
    body->setContentsMargins(0, 4, 0, 0);
    set_dimmed(body, model_->bypassedGroups().count(key) != 0);
    layout->addWidget(body);
  }
  return box;
}

// Turns one panel item into a row. The item must hold at least one parameter, as the first is read
// before the kind is looked at. Handlers and refreshers copy the parameter, because the item lives
// in a temporary list that is gone once the section is built.
QWidget* WexoOFXPluginDialogWidget::buildItem(const WexoOFXPluginDialog::PanelItem& item) {
  const Param& param = item.params.front();
  switch (item.kind) {
    case Kind::numeric: return buildNumeric(param, item.toggle);
    case Kind::popups: return buildPopups(item.params);
    case Kind::color: return buildColour(param);
    case Kind::check: {
      auto* row = new QWidget(panel_);
      auto* layout = hbox(5);
      row->setLayout(layout);
      auto* box = new QCheckBox(qs(param.label), row);
      box->setMaximumWidth(212);
      box->setObjectName(qs("wexo.ofx.param." + param.name));
      connect(box, &QCheckBox::toggled, this, [this, param](bool on) { model_->setToggle(param, on); });
      refreshers_.push_back([this, box, param] {
        QSignalBlocker quiet(box);
        box->setChecked(model_->toggleOn(param));
      });
      layout->addWidget(box);
      layout->addStretch(1);
      layout->addWidget(revertButton("Revert to default", [this, param] { return model_->paramDiffers(param); },
                                     [this, param] { model_->revertParam(param); }));
      row->setEnabled(param.enabled);
      row->setToolTip(qs(param.hint));
      return row;
    }
    case Kind::text: {
      auto* row = new QWidget(panel_);
      auto* layout = hbox(5);
      row->setLayout(layout);
      layout->addWidget(row_label(param.label, param, row));
      auto* field = new QLineEdit(row);
      field->setObjectName(qs("wexo.ofx.param." + param.name));
      field->setMinimumWidth(60);
      // textEdited reports typing and not setText(), so the refresher cannot set off a write to
      // the model.
      connect(field, &QLineEdit::textEdited, this, [this, param](const QString& text) {
        model_->setText(param, text.toStdString());
      });
      refreshers_.push_back([this, field, param] {
        const QString text = qs(model_->textOf(param));
        // Setting equal text would still move the cursor to the end. While the user types in the
        // middle of a word the model already holds the same text, so the field is left alone.
        if (field->text() != text) {
          QSignalBlocker quiet(field);
          field->setText(text);
        }
      });
      layout->addWidget(field, 1);
      layout->addWidget(revertButton("Revert to default", [this, param] { return model_->paramDiffers(param); },
                                     [this, param] { model_->revertParam(param); }));
      row->setEnabled(param.enabled);
      row->setToolTip(qs(param.hint));
      return row;
    }
  }
  // Reached only by a kind outside the cases above. An empty widget keeps the caller working,
  // since it adds the result to a layout untested.
  return new QWidget(panel_);
}

// Gives each component its own line with label, value, revert button and, where it has a range, a
// slider. Field and slider share one binding, so both read and write the same model value. The
// value is a flat button until its key is the one being edited, when a rebuild puts a number field
// in its place.
QWidget* WexoOFXPluginDialogWidget::buildNumeric(const Param& param, const std::optional<Param>& toggle) {
  auto* box = new QWidget(panel_);
  auto* lines = vbox(box, 4);
  // At least one line is built even if the type reports no components.
  const int count = std::max(WexoOFXPluginDialog::componentCount(param.type), 1);
  const bool integer = WexoOFXPluginDialog::isIntegerType(param.type);
  for (int index = 0; index < count; ++index) {
    auto* lineBox = new QWidget(box);
    auto* line = vbox(lineBox, 2);
    auto* labelLine = hbox(5);
    // The switch belongs to the whole parameter, so it stands on the first line and is not
    // repeated for further components.
    if (index == 0 && toggle) {
      auto* enable = new QCheckBox(lineBox);
      enable->setEnabled(toggle->enabled);
      enable->setToolTip(tip_of(*toggle));
      enable->setAccessibleName(qs(toggle->label));
      const Param t = *toggle;
      connect(enable, &QCheckBox::toggled, this, [this, t](bool on) { model_->setToggle(t, on); });
      refreshers_.push_back([this, enable, t] {
        QSignalBlocker quiet(enable);
        enable->setChecked(model_->toggleOn(t));
      });
      labelLine->addWidget(enable);
    }
    labelLine->addWidget(row_label(WexoOFXPluginDialog::componentLabel(param, index), param, lineBox));
    labelLine->addStretch(1);
    // Identifies one component within the dialog: the second component of a parameter named size
    // is \"size#1\". The model's editing key and the object names use the same form.
    const std::string key = param.name + "#" + std::to_string(index);
    // The component binding: its number (0 when missing or text); a write
    // rounds an integer parameter's value and goes through setComponent.
    const WexoBinding<double> component{[this, param, index] { return model_->componentNumber(param, index); },
                                        [this, param, index](double v) { model_->setComponentNumber(param, index, v); }};
    if (model_->editingKey() == key) {
      const auto range = WexoOFXPluginDialog::fieldRange(param, index);
      auto* field = new WexoStdNumberFieldWidget(
          {.value = component,
           .lower = range.first,
           .upper = range.second,
           .decimals = integer ? 0 : 2,
           .isSigned = false,
           .width = 44,
           .title = param.label,
           .focusOnAppear = true,
           .onFocusChange = [this, key](bool focused) {
             // Losing focus ends editing for this key by name, so the model can tell a late report
             // from an old field apart from the field now being edited.
             if (!focused) model_->endEditing(key);
           },
           .onCommit = [] {}},
          lineBox);
      field->setObjectName(qs("wexo.ofx.field." + key));
      field->setEnabled(param.enabled);
      // Leaves the field alone while the user types and refreshes it only after a revert. The
      // closure remembers the last revert count it saw, starting with the one at build time, so
      // each new count causes one update.
      refreshers_.push_back([this, field, epoch = model_->revertEpoch()]() mutable {
        if (model_->revertEpoch() == epoch) return;
        epoch = model_->revertEpoch();
        field->externalEdit();
      });
      labelLine->addWidget(field);
    } else {
      auto* text = new QPushButton(lineBox);
      text->setObjectName(qs("wexo.ofx.value." + key));
      text->setFlat(true);
      text->setFixedWidth(44);
      QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
      digits.setPointSizeF(8.5);
      text->setFont(digits);
      text->setStyleSheet("text-align: right; padding: 0 2px;");
      text->setToolTip("Click to type a value");
      text->setAccessibleName(qs(param.label));
      text->setEnabled(param.enabled);
      connect(text, &QPushButton::clicked, this, [this, key] { model_->setEditingKey(key); });
      refreshers_.push_back([this, text, param, index] { text->setText(qs(model_->componentText(param, index))); });
      labelLine->addWidget(text);
    }
    const std::optional<Param> t = toggle;
    labelLine->addWidget(revertButton(
        "Revert to default",
        [this, param, index, t] { return model_->componentDiffers(param, index) || (index == 0 && t && model_->paramDiffers(*t)); },
        [this, param, index, t] { model_->revertComponent(param, index, t); }));
    line->addLayout(labelLine);
    // A component without a slider range gets the typed value alone.
    if (const auto range = WexoOFXPluginDialog::sliderRange(param, index)) {
      const double lo = range->first, hi = range->second;
      auto* slider = new WexoStdSliderWidget({.value = component,
                                              .lower = lo,
                                              .upper = hi,
                                              .step = integer ? 1 : (hi - lo) / 500,
                                              .width = 200,
                                              .flexibleWidth = true,
                                              .compact = true,
                                              .onChange = [] {}},
                                             lineBox);
      slider->setObjectName(qs("wexo.ofx.slider." + key));
      slider->setEnabled(param.enabled);
      refreshers_.push_back([slider] { slider->refresh(); });
      line->addWidget(slider);
    }
    lines->addWidget(lineBox);
  }
  return box;
}

// Sets pop-up menus side by side. One fills a single column; two or more fill two columns row by
// row, so the third, with k = 2, lands in row 1, column 0.
QWidget* WexoOFXPluginDialogWidget::buildPopups(const std::vector<Param>& params) {
  auto* box = new QWidget(panel_);
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(4);
  const int columns = params.size() >= 2 ? 2 : 1;
  for (std::size_t k = 0; k < params.size(); ++k) {
    const Param param = params[k];
    auto* cell = new QWidget(box);
    auto* layout = vbox(cell, 2);
    auto* labelLine = hbox(2);
    QLabel* label = secondaryLabel(qs(param.label), 8, false, cell);
    label->setToolTip(tip_of(param));
    labelLine->addWidget(label);
    labelLine->addStretch(1);
    labelLine->addWidget(revertButton("Revert to default", [this, param] { return model_->paramDiffers(param); },
                                      [this, param] { model_->revertParam(param); }));
    layout->addLayout(labelLine);
    auto* combo = new QComboBox(cell);
    combo->setObjectName(qs("wexo.ofx.param." + param.name));
    combo->setMaximumWidth(140);
    combo->setEnabled(param.enabled);
    combo->setToolTip(qs(param.hint));
    for (const std::string& option : param.options) combo->addItem(qs(option));
    // activated fires when the user picks an entry and not when the index is set by code.
    connect(combo, &QComboBox::activated, this, [this, param](int index) { model_->setChoiceIndex(param, index); });
    refreshers_.push_back([this, combo, param] {
      QSignalBlocker quiet(combo);
      // Keeps the model's index within the list: with three options, -1 shows the first and 7 the
      // last. The inner max keeps the upper bound from falling below 0 when there are no options,
      // as clamp needs ordered bounds.
      combo->setCurrentIndex(std::clamp(model_->choiceIndex(param), 0, std::max(combo->count() - 1, 0)));
    });
    layout->addWidget(combo);
    grid->addWidget(cell, static_cast<int>(k) / columns, static_cast<int>(k) % columns);
  }
  return box;
}

// Builds a colour row whose well writes red, green and blue only. Alpha has its own path through
// the opacity field, which is added for the RGBA type and left out for other colour types.
QWidget* WexoOFXPluginDialogWidget::buildColour(const Param& param) {
  auto* row = new QWidget(panel_);
  auto* layout = hbox(5);
  row->setLayout(layout);
  layout->addWidget(row_label(param.label, param, row));
  layout->addStretch(1);
  auto* well = new WexoAppColorWell(qs(param.label), "wexo.filterparam.colorwell", row);
  well->onColorChanged = [this, param](const WexoColorValue& c) { model_->setColour(param, c.r, c.g, c.b); };
  refreshers_.push_back([this, well, param] {
    const auto shown = model_->colourShown(param);
    well->setColor({shown[0], shown[1], shown[2]});
  });
  layout->addWidget(well);
  if (param.type == "OfxParamTypeRGBA") {
    auto* stack = new QWidget(row);
    stack->setObjectName("wexo.filterparam.opacity");
    stack->setToolTip("Opacity of the color, 0 to 100 %");
    auto* pair = hbox(2);
    stack->setLayout(pair);
    // The field types percent; the model stores alpha as its fraction.
    const WexoBinding<double> percent{[this, param] { return static_cast<double>(model_->opacityShown(param)); },
                                      [this, param](double p) { model_->setOpacity(param, p); }};
    auto* field = new WexoStdNumberFieldWidget({.value = percent,
                                                .lower = 0,
                                                .upper = 100,
                                                .decimals = 0,
                                                .isSigned = false,
                                                .width = 44,
                                                .title = "Opacity",
                                                .focusOnAppear = false,
                                                .onFocusChange = [](bool) {},
                                                .onCommit = [] {},
                                                .liveEditorText = {},
                                                .inKeyWindow = {}},
                                               stack);
    field->setObjectName("wexo.filterparam.opacity.field");
    field->setToolTip(stack->toolTip());
    // A revert of the row, its section or the panel shows at once, even
    // while the field is being typed into.
    refreshers_.push_back([this, field, epoch = model_->revertEpoch()]() mutable {
      if (model_->revertEpoch() != epoch) {
        epoch = model_->revertEpoch();
        field->externalEdit();
      } else {
        field->boundValueChanged();
      }
    });
    pair->addWidget(field);
    pair->addWidget(secondaryLabel("%", 9, false, stack));
    layout->addWidget(stack);
  }
  layout->addWidget(revertButton("Revert to default", [this, param] { return model_->paramDiffers(param); },
                                 [this, param] { model_->revertParam(param); }));
  row->setEnabled(param.enabled);
  row->setToolTip(qs(param.hint));
  return row;
}

// Makes the small revert button used by rows and sections. The enabled function is asked again at
// each refresh and the action runs on a click. Both are stored beyond this call, so they must
// capture by value.
QWidget* WexoOFXPluginDialogWidget::revertButton(const QString& tip, std::function<bool()> enabled,
                                                 std::function<void()> action) {
  // The parent is provisional: the layout the button is added to moves it to the right widget.
  auto* button = new QToolButton(panel_ ? panel_ : content_);
  button->setAutoRaise(true);
  button->setText(kRevertGlyph);
  QFont glyph = button->font();
  glyph.setPointSizeF(7.5);
  glyph.setWeight(QFont::DemiBold);
  button->setFont(glyph);
  button->setFixedSize(18, 14);
  // The accent colour says a revert would change something; greyed at
  // half strength it says there is nothing to revert.
  QPalette colours = button->palette();
  const QColor accent = colours.color(QPalette::Active, QPalette::Highlight);
  // The active and inactive palettes both get the accent, so the button keeps its colour when the
  // window loses focus.
  colours.setColor(QPalette::Active, QPalette::ButtonText, accent);
  colours.setColor(QPalette::Inactive, QPalette::ButtonText, accent);
  QColor secondary = colours.color(QPalette::Disabled, QPalette::WindowText);
  secondary.setAlphaF(0.5);
  colours.setColor(QPalette::Disabled, QPalette::ButtonText, secondary);
  button->setPalette(colours);
  button->setToolTip(tip);
  button->setAccessibleName(tip);
  connect(button, &QToolButton::clicked, this, [action] { action(); });
  // The button's state is first set by the refresh() that ends rebuild(), so it needs no initial
  // value here.
  refreshers_.push_back([button, enabled] { button->setEnabled(enabled()); });
  return button;
}

}  // namespace brenlow
