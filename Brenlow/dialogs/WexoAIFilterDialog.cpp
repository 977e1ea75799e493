/*
 * Builds the dialog's widgets once for the model's kind, then keeps them in step with the model
 * and the client. Controls write into the model through its update call; the model and the client
 * tell their observers, which call scheduleRefresh, and that runs one refresh on a later turn of
 * the event loop. refresh copies the state into the widgets kept in members, runs the radio
 * refreshers and, in the choosing stage, refreshChoices. It does not write back into spin boxes,
 * text fields or check boxes, which take their value when they are built.
 */
#include "Brenlow/dialogs/WexoAIFilterDialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

#include "Brenlow/dialogs/kit/WexoAdjustDialogFooterWidget.h"
#include "Brenlow/dialogs/kit/WexoStdRadioRow.h"
#include "Brenlow/dialogs/kit/WexoStdSliderRow.h"
#include "Brenlow/models/nuvra/WexoAIFilterKind.h"
#include "Brenlow/models/nuvra/WexoNuvraClient.h"
#include "platform/thread_group.h"

namespace brenlow {

namespace {

using nuvra::WexoAIFilterKind;
using nuvra::WexoAIFilterVM;

// Given to the slider rows as well as used by row, so that both kinds of title can share one
// column width.
constexpr int kAILabelWidth = 128;

// The dialog is 470 wide with margins of 20 on each side, which leaves 430, so a label of at most
// 420 fits; inside a card the layout narrows it further. A null style keeps the default look.
QLabel* wrapped(const std::string& text, const char* style = nullptr) {
  auto* label = new QLabel(QString::fromStdString(text));
  label->setWordWrap(true);
  label->setMaximumWidth(420);
  if (style) label->setStyleSheet(style);
  return label;
}

// With stretch the items keep their size at the left; a text field is passed without it, so that
// it can fill the rest of the line. The layout makes the items children of the returned widget,
// which then owns them.
QWidget* row(const char* title, const std::vector<QWidget*>& items, bool stretch = true) {
  auto* w = new QWidget;
  auto* h = new QHBoxLayout(w);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(10);
  auto* label = new QLabel(title);
  label->setFixedWidth(kAILabelWidth);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  h->addWidget(label);
  for (QWidget* item : items) h->addWidget(item);
  if (stretch) h->addStretch(1);
  return w;
}

// The handler keeps a reference to value, so value must still exist whenever the box reports an
// edit; the callers pass fields of the model that vm_ holds. The start value is set before the
// connection, so building the box writes nothing. A value outside the range is shown at the nearer
// end: with 1 to 3, a 5 shows as 3.
QSpinBox* stepper(std::int64_t& value, int lower, int upper, WexoAIFilterVM& vm, const char* suffix = "") {
  auto* box = new QSpinBox;
  box->setRange(lower, upper);
  box->setValue(static_cast<int>(value));
  box->setSuffix(suffix);
  QObject::connect(box, qOverload<int>(&QSpinBox::valueChanged), box,
                   [&value, &vm](int v) { vm.update([&](WexoAIFilterVM&) { value = v; }); });
  return box;
}

// Writes on each change of the text instead of waiting for Return or loss of focus, so the model
// is already current when a footer button is pressed. value is kept by reference, under the same
// rule as in stepper.
QLineEdit* textField(std::string& value, const std::string& placeholder, WexoAIFilterVM& vm) {
  auto* field = new QLineEdit(QString::fromStdString(value));
  field->setPlaceholderText(QString::fromStdString(placeholder));
  QObject::connect(field, &QLineEdit::textChanged, field,
                   [&value, &vm](const QString& t) { vm.update([&](WexoAIFilterVM&) { value = t.toStdString(); }); });
  return field;
}

// Needs a value that outlives the box's signals, as stepper does, and sets the state before
// connecting so that the model is not told of its own value.
QCheckBox* checkBox(const char* title, bool& value, WexoAIFilterVM& vm) {
  auto* box = new QCheckBox(title);
  box->setChecked(value);
  QObject::connect(box, &QCheckBox::toggled, box,
                   [&value, &vm](bool on) { vm.update([&](WexoAIFilterVM&) { value = on; }); });
  return box;
}

// An engine without a label goes by its id, and the cost follows only if the engine carries a
// hint.
std::string engineLabel(const nuvra::WexoNvrEngine& engine) {
  std::string text = engine.label.value_or(engine.id);
  if (engine.costHintUsd) text += "  ·  " + nuvra::formatNuvraCost(*engine.costHintUsd);
  return text;
}

// The radio rows of one group and what each selects.
struct RadioGroup {
  // Each row is paired with a question to the model instead of a stored answer. The pointers do
  // not own the rows; the layouts they are added to do.
  std::vector<std::pair<WexoStdRadioRow*, std::function<bool()>>> rows;
  // Goes through the whole group, because a click on one row must also clear the row that was
  // selected before.
  void refresh() const {
    for (const auto& [radio, selected] : rows) radio->setSelected(selected());
  }
};

}  // namespace

// build has to run first, since refresh writes through the widget pointers it sets. The closing
// refresh shows the present state without waiting for a first change.
WexoAIFilterDialog::WexoAIFilterDialog(std::shared_ptr<nuvra::WexoAIFilterVM> vm, nuvra::WexoNuvraClient& client,
                                       QWidget* parent)
    : QWidget(parent), vm_(std::move(vm)), client_(client) {
  build();
  // Becomes null once the dialog is destroyed, so a late notice finds nothing to refresh.
  QPointer<WexoAIFilterDialog> self(this);
  vmObserver_ = vm_->add_observer([self] {
    if (self) self->scheduleRefresh();
  });
  // The client tells its observers from the thread of its request.
  clientObserver_ = client_.addObserver([self] {
    // Posted to the application object so that self is tested and used on its thread; testing it
    // on the request's thread could race with the dialog's destruction. The dialog itself is no
    // fit target, as it may be gone by then.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [self] {
          if (self) self->scheduleRefresh();
        },
        Qt::QueuedConnection);
  });
  refresh();
}

// Stops further notices. One from the client may already be queued at this point, and the QPointer
// test in the constructor's lambda drops it.
WexoAIFilterDialog::~WexoAIFilterDialog() {
  vm_->remove_observer(vmObserver_);
  client_.removeObserver(clientObserver_);
}

// The first match wins, so the order matters: a uid counts as connected even while the client is
// busy, and an old error is hidden while a new attempt runs.
std::string WexoAIFilterDialog::connectionLine(const nuvra::WexoNuvraClient& client) {
  if (!client.isConfigured()) return "Nuvra is not set up on this computer yet.";
  if (client.uid()) return "Connected to Nuvra.";
  if (client.busy()) return "Connecting to Nuvra…";
  if (client.lastError()) return *client.lastError();
  return "Not connected to Nuvra.";
}

// Without a uid the GPU state is not looked at. With one, a missing report reads as still
// checking, and a state other than "ready" or "starting" reads as off.
std::string WexoAIFilterDialog::gpuLine(const nuvra::WexoNuvraClient& client) {
  if (!client.uid()) return "A temporary id is created for this computer automatically.";
  if (!client.gpu()) return "Checking the graphics processor…";
  if (client.gpu()->state == "ready") return "GPU ready.";
  if (client.gpu()->state == "starting") return "Turning on the GPU (about 3 minutes)…";
  return "GPU off — it starts itself when a picture is sent.";
}

// The style names the frame by its id, so the border and background stay off the widgets inside
// it. The frame becomes the parent of content and must be the one shown or hidden, or an empty box
// would be left behind.
QWidget* WexoAIFilterDialog::card(QWidget* content) {
  auto* frame = new QFrame;
  frame->setObjectName("aiCard");
  frame->setStyleSheet("#aiCard { border: 1px solid palette(mid); border-radius: 6px; background: palette(base); }");
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(12, 12, 12, 12);
  layout->addWidget(content);
  return frame;
}

// build calls this once, for the kinds other than isolateBackground. The signal handlers run long
// after it returns, so they may capture vm, which refers to the model held by vm_, but must not
// capture locals of this function by reference.
QWidget* WexoAIFilterDialog::optionsCard() {
  WexoAIFilterVM& vm = *vm_;
  auto* content = new QWidget;
  auto* v = new QVBoxLayout(content);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(10);
  const nuvra::WexoAIFilterKindInfo& kind = nuvra::info(vm.kind);
  // Makes a new field at each call, so kinds without a prompt never create one.
  const auto promptRow = [&] {
    QWidget* r = row("Prompt:", {textField(vm.prompt, kind.promptPlaceholder, vm)}, false);
    return r;
  };
  // The menu is returned empty; refresh finds it by its object name and fills it from vm.engines,
  // with each engine's id as the item data read here.
  const auto engineRow = [&] {
    auto* menu = new QComboBox;
    menu->setMaximumWidth(260);
    menu->setObjectName("aiEngineMenu");
    // activated is sent for the user's choice only, so clearing and filling the menu in refresh
    // does not overwrite engineId.
    QObject::connect(menu, qOverload<int>(&QComboBox::activated), menu, [menu, &vm](int index) {
      vm.update([&](WexoAIFilterVM& m) { m.engineId = menu->itemData(index).toString().toStdString(); });
    });
    return row("Engine:", {menu});
  };
  switch (vm.kind) {
    case WexoAIFilterKind::selectSubject: {
      v->addWidget(checkBox("Use the current selection as a hint instead of a description", vm.useSelectionBox, vm));
      QWidget* prompt = promptRow();
      // Kept so that refresh can disable the row while the selection serves as the hint; the typed
      // text stays in the model.
      promptBound_.push_back(prompt);
      v->addWidget(prompt);
      v->addWidget(row("Candidates:", {stepper(vm.maxCandidates, 1, 3, vm)}));
      v->addWidget(checkBox("Also add it as a layer mask on the active layer", vm.asLayerMask, vm));
      break;
    }
    case WexoAIFilterKind::removeBackground: break;
    case WexoAIFilterKind::removeObject: {
      // The slider gets a getter and a setter in place of a reference to the field; both go
      // through vm, so its edits notify observers like those of the other controls.
      WexoStdSliderRow::Config expand{"Expand selection:",
                                      {[&vm] { return vm.removeExpand; },
                                       [&vm](std::int64_t x) { vm.update([&](WexoAIFilterVM& m) { m.removeExpand = x; }); }},
                                      0, 50, false, kAILabelWidth, nullptr};
      WexoStdSliderRow::Config feather{"Feather:",
                                       {[&vm] { return vm.removeFeather; },
                                        [&vm](std::int64_t x) { vm.update([&](WexoAIFilterVM& m) { m.removeFeather = x; }); }},
                                       0, 20, false, kAILabelWidth, nullptr};
      v->addWidget(new WexoStdSliderRow(expand));
      v->addWidget(new WexoStdSliderRow(feather));
      v->addWidget(wrapped("Expand grows the area sent to the model by that many pixels; Feather softens the edge of "
                           "the patch by that many pixels. Both in pixels of the picture.",
                           "color: palette(dark); font-size: small;"));
      break;
    }
    case WexoAIFilterKind::decompose: {
      v->addWidget(row("Most layers:", {stepper(vm.maxLayers, 1, 16, vm)}));
      auto* area = new QDoubleSpinBox;
      area->setRange(0, 100);
      area->setDecimals(1);
      area->setValue(vm.minAreaPct);
      area->setFixedWidth(70);
      // Connected after the setup, because the box rounds to one decimal and would otherwise write
      // the rounded start value into the model while being built.
      QObject::connect(area, qOverload<double>(&QDoubleSpinBox::valueChanged), area,
                       [&vm](double x) { vm.update([&](WexoAIFilterVM& m) { m.minAreaPct = x; }); });
      v->addWidget(row("Smallest object:", {area, new QLabel("% of the picture")}));
      break;
    }
    case WexoAIFilterKind::upscale: {
      auto* two = new QPushButton("2 ×");
      auto* four = new QPushButton("4 ×");
      for (QPushButton* b : {two, four}) b->setCheckable(true);
      // A factor other than 4 shows as 2 ×, so exactly one button is lit from the start.
      two->setChecked(vm.factor != 4);
      four->setChecked(vm.factor == 4);
      // A checkable button flips at every click, so pressing the lit one would switch it off. Both
      // states are therefore set again: with 2 × lit, a second click unchecks it and the handler
      // checks it once more.
      QObject::connect(two, &QPushButton::clicked, two, [&vm, two, four] {
        vm.update([](WexoAIFilterVM& m) { m.factor = 2; });
        two->setChecked(true);
        four->setChecked(false);
      });
      QObject::connect(four, &QPushButton::clicked, four, [&vm, two, four] {
        vm.update([](WexoAIFilterVM& m) { m.factor = 4; });
        two->setChecked(false);
        four->setChecked(true);
      });
      v->addWidget(row("Size:", {two, four}));
      // Shared, because the group is still needed after this function returns; the refresher
      // stored in radioRefreshers_ keeps it alive.
      auto group = std::make_shared<RadioGroup>();
      auto* newDoc = new WexoStdRadioRow("Open as a new document", vm.upscaleToNewDocument, true, [&vm] {
        vm.update([](WexoAIFilterVM& m) { m.upscaleToNewDocument = true; });
      });
      auto* here = new WexoStdRadioRow("Enlarge this document and add the result as a layer",
                                       !vm.upscaleToNewDocument, true, [&vm] {
                                         vm.update([](WexoAIFilterVM& m) { m.upscaleToNewDocument = false; });
                                       });
      group->rows = {{newDoc, [&vm] { return vm.upscaleToNewDocument; }},
                     {here, [&vm] { return !vm.upscaleToNewDocument; }}};
      radioRefreshers_.push_back([group] { group->refresh(); });
      v->addWidget(newDoc);
      v->addWidget(here);
      break;
    }
    // These three kinds share the prompt, engine and variant rows. Outpaint swaps the Avoid field
    // for the four margins.
    case WexoAIFilterKind::generativeFill:
    case WexoAIFilterKind::editWithPrompt:
    case WexoAIFilterKind::outpaint: {
      v->addWidget(promptRow());
      if (vm.kind != WexoAIFilterKind::outpaint)
        v->addWidget(row("Avoid:", {textField(vm.negative, "what must not appear (optional)", vm)}, false));
      if (vm.kind == WexoAIFilterKind::outpaint) {
        // The parameter must be a reference to the model's own field, since stepper's handler
        // keeps it for later edits; a copy would be gone when this lambda returns.
        const auto margin = [&](std::int64_t& value) {
          QSpinBox* box = stepper(value, 0, 30000, vm);
          box->setFixedWidth(64);
          return box;
        };
        v->addWidget(row("Left / Right:", {margin(vm.outpaintLeft), margin(vm.outpaintRight), new QLabel("px")}));
        v->addWidget(row("Top / Bottom:", {margin(vm.outpaintTop), margin(vm.outpaintBottom), new QLabel("px")}));
      }
      v->addWidget(engineRow());
      v->addWidget(row("Variants:", {stepper(vm.variants, 1, 12, vm)}));
      break;
    }
    case WexoAIFilterKind::isolateBackground: break;
  }
  return card(content);
}

// Puts the three cards into one holder so that setup_ can be hidden as a whole. Rows that depend
// on another option are kept in members: refresh enables the description for the text source and
// the radius while refining is on, and shows Combine for the selection output alone.
QWidget* WexoAIFilterDialog::isolateCards() {
  WexoAIFilterVM& vm = *vm_;
  auto* holder = new QWidget;
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  const auto heading = [](const char* text) { return wrapped(text, "color: palette(dark); font-size: small;"); };

  auto* source = new QWidget;
  auto* s = new QVBoxLayout(source);
  s->setContentsMargins(0, 0, 0, 0);
  s->setSpacing(8);
  s->addWidget(heading("Source"));
  auto sources = std::make_shared<RadioGroup>();
  for (const nuvra::WexoAIIsolateSourceInfo& info : nuvra::isolateSources()) {
    // Whether a selection exists is read here, once: without one this row gets a title saying so
    // and is disabled for the life of the dialog.
    const bool isSelection = info.source == nuvra::WexoAIIsolateSource::selection;
    const std::string title = isSelection && !vm.selectionAvailable
                                  ? "From the current selection (select something first)"
                                  : info.label;
    // Copied so that the lambdas hold the value itself and not a reference to the loop's entry.
    const nuvra::WexoAIIsolateSource value = info.source;
    auto* radio = new WexoStdRadioRow(title, vm.isolateSource == value, !isSelection || vm.selectionAvailable,
                                      [&vm, value] { vm.update([&](WexoAIFilterVM& m) { m.isolateSource = value; }); });
    sources->rows.push_back({radio, [&vm, value] { return vm.isolateSource == value; }});
    s->addWidget(radio);
  }
  radioRefreshers_.push_back([sources] { sources->refresh(); });
  // Edits the same vm.prompt that the other kinds use for their prompt.
  isolateDescribe_ = row("Describe:", {textField(vm.prompt, "what to isolate — “the red bicycle”", vm)}, false);
  s->addWidget(isolateDescribe_);
  column->addWidget(card(source));

  auto* refine = new QWidget;
  auto* r = new QVBoxLayout(refine);
  r->setContentsMargins(0, 0, 0, 0);
  r->setSpacing(8);
  r->addWidget(heading("Refine"));
  r->addWidget(checkBox("Refine the edge against the picture (hair, soft borders)", vm.isolateRefine, vm));
  isolateRadius_ = row("Radius:", {stepper(vm.isolateRadius, 1, 20, vm, " px")});
  r->addWidget(isolateRadius_);
  r->addWidget(checkBox("Invert — isolate the background instead of the subject", vm.isolateInvert, vm));
  column->addWidget(card(refine));

  auto* output = new QWidget;
  auto* o = new QVBoxLayout(output);
  o->setContentsMargins(0, 0, 0, 0);
  o->setSpacing(8);
  o->addWidget(heading("Output"));
  auto outputs = std::make_shared<RadioGroup>();
  for (const nuvra::WexoAIIsolateOutputInfo& info : nuvra::isolateOutputs()) {
    // Taken by value for the same reason as the source above.
    const nuvra::WexoAIIsolateOutput value = info.output;
    auto* radio = new WexoStdRadioRow(info.label, vm.isolateOutput == value, true,
                                      [&vm, value] { vm.update([&](WexoAIFilterVM& m) { m.isolateOutput = value; }); });
    outputs->rows.push_back({radio, [&vm, value] { return vm.isolateOutput == value; }});
    o->addWidget(radio);
  }
  radioRefreshers_.push_back([outputs] { outputs->refresh(); });
  auto* combine = new QComboBox;
  combine->setMaximumWidth(220);
  // The position in this list doubles as the enum value, both when the current item is set and
  // when a choice is cast back, so divuzCombines must keep the order of WexoDivuzCombine, starting
  // at 0.
  for (const nuvra::WexoDivuzCombineInfo& info : nuvra::divuzCombines()) combine->addItem(info.label);
  combine->setCurrentIndex(static_cast<int>(vm.isolateCombine));
  QObject::connect(combine, qOverload<int>(&QComboBox::activated), combine, [&vm](int index) {
    vm.update([&](WexoAIFilterVM& m) { m.isolateCombine = static_cast<nuvra::WexoDivuzCombine>(index); });
  });
  isolateCombine_ = row("Combine:", {combine});
  o->addWidget(isolateCombine_);
  column->addWidget(card(output));
  return holder;
}

// Runs once, from the constructor. The setup, choosing and done pages are all made here and stay
// in the column, and refresh shows the one for the current stage. The kind is read here to pick
// the controls, so it must not change while the dialog lives.
void WexoAIFilterDialog::build() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(14);
  // Only the width is fixed; adjustSize at the end of refresh lets the height follow the content.
  setFixedWidth(470);
  column->addWidget(wrapped(nuvra::info(vm_->kind).explanation, "color: palette(dark);"));

  auto* connection = new QWidget;
  auto* c = new QHBoxLayout(connection);
  c->setContentsMargins(0, 0, 0, 0);
  c->setSpacing(10);
  dot_ = new QLabel;
  dot_->setFixedSize(8, 8);
  c->addWidget(dot_, 0, Qt::AlignTop);
  auto* lines = new QVBoxLayout;
  lines->setSpacing(2);
  connection_ = new QLabel;
  gpu_ = new QLabel;
  gpu_->setStyleSheet("color: palette(dark); font-size: small;");
  gpu_->setWordWrap(true);
  lines->addWidget(connection_);
  lines->addWidget(gpu_);
  c->addLayout(lines, 1);
  connect_ = new QPushButton("Connect");
  // The request runs on a thread of the process group, so the click returns at once. The thread
  // gets the client's address and not the dialog's, so the dialog may close meanwhile, but the
  // client has to outlive the request. The outcome comes back through the client's observer.
  QObject::connect(connect_, &QPushButton::clicked, connect_, [this] {
    nuvra::WexoNuvraClient* client = &client_;
    platform::ThreadGroup::process().start([client] {
      nuvra::WexoNuvraTask task;
      client->restoreSessionIfNeeded(task);
    });
  });
  c->addWidget(connect_);
  column->addWidget(card(connection));

  setup_ = vm_->kind == WexoAIFilterKind::isolateBackground ? isolateCards() : optionsCard();
  column->addWidget(setup_);

  choosing_ = new QWidget;
  auto* ch = new QVBoxLayout(choosing_);
  ch->setContentsMargins(0, 0, 0, 0);
  ch->setSpacing(10);
  choosingHeading_ = wrapped(vm_->kind == WexoAIFilterKind::selectSubject ? "Pick the one you meant:"
                             : vm_->kind == WexoAIFilterKind::isolateBackground
                                 ? "Pick the mask to use (score · agreement with the selection):"
                                 : "Pick the variant to keep:",
                             "color: palette(dark);");
  ch->addWidget(choosingHeading_);
  // Tiles are 120 high and the row has margins of 2 above and below, which makes the 124 of the
  // strip. With both scroll bars off, a taller tile would need a taller strip.
  auto* strip = new QScrollArea;
  strip->setFixedHeight(124);
  strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  strip->setWidgetResizable(true);
  strip->setFrameShape(QFrame::NoFrame);
  auto* tilesHost = new QWidget;
  tiles_ = new QHBoxLayout(tilesHost);
  tiles_->setContentsMargins(0, 2, 0, 2);
  tiles_->setSpacing(10);
  // This stretch must stay the last item: it pushes the tiles to the left, and refreshChoices
  // counts on it when it clears and inserts.
  tiles_->addStretch(1);
  strip->setWidget(tilesHost);
  ch->addWidget(strip);
  everyVariant_ = checkBox("Add every variant as its own layer", vm_->addEveryVariant, *vm_);
  ch->addWidget(everyVariant_);
  // From here on the member means the frame, so hiding the page hides its border too. done_ is
  // replaced in the same way below.
  choosing_ = card(choosing_);
  column->addWidget(choosing_);

  done_ = new QWidget;
  auto* d = new QVBoxLayout(done_);
  d->setContentsMargins(0, 0, 0, 0);
  d->setSpacing(10);
  doneText_ = wrapped("");
  d->addWidget(doneText_);
  d->addWidget(wrapped("Refine runs the same erase once more on the same selection, over the picture with the patch "
                       "applied — a further layer, one more History step. Done keeps what is there.",
                       "color: palette(dark); font-size: small;"));
  auto* refineRow = new QHBoxLayout;
  refineRow->addStretch(1);
  refine_ = new QPushButton("Refine");
  QObject::connect(refine_, &QPushButton::clicked, refine_, [this] { vm_->onRefine(); });
  refineRow->addWidget(refine_);
  d->addLayout(refineRow);
  done_ = card(done_);
  column->addWidget(done_);

  activity_ = new QWidget;
  auto* a = new QVBoxLayout(activity_);
  a->setContentsMargins(0, 0, 0, 0);
  a->setSpacing(6);
  auto* statusRow = new QHBoxLayout;
  statusRow->setSpacing(8);
  spinner_ = new QProgressBar;
  // An empty range makes Qt show a moving busy bar, as the run has no known length here.
  spinner_->setRange(0, 0);
  spinner_->setFixedSize(40, 10);
  spinner_->setTextVisible(false);
  status_ = wrapped("", "color: palette(dark);");
  statusRow->addWidget(spinner_);
  statusRow->addWidget(status_, 1);
  a->addLayout(statusRow);
  waiting_ = wrapped("", "color: #d07000; font-size: small;");
  failure_ = wrapped("", "color: #c00000; font-size: small;");
  a->addWidget(waiting_);
  a->addWidget(failure_);
  column->addWidget(activity_);

  auto* divider = new QFrame;
  divider->setFrameShape(QFrame::HLine);
  column->addWidget(divider);
  WexoAdjustDialogFooter::Config footer;
  // What the two buttons do is left to the model. These actions are set once; refresh later
  // changes only the title and the disabled state.
  footer.onOK = [this] { vm_->onPrimary(); };
  footer.onCancelOrReset = [this] { vm_->onSecondary(); };
  footer.okTitle = vm_->primaryTitle();
  footer_ = new WexoAdjustDialogFooterWidget(footer);
  column->addWidget(footer_);
}

// Merges a burst of notices into one redraw: three before the timer fires give one refresh, as the
// second and third find the flag set. Call it on the dialog's thread only, because the flag has no
// lock. The timer is tied to the dialog and is dropped with it.
void WexoAIFilterDialog::scheduleRefresh() {
  if (refreshQueued_) return;
  refreshQueued_ = true;
  // Observers are told before a change; redraw once it is made.
  QTimer::singleShot(0, this, [this] {
    // Cleared before the redraw, so a change announced during refresh queues another one and is
    // not lost.
    refreshQueued_ = false;
    refresh();
  });
}

// Rebuilds the tiles only if the ids or the chosen token changed, which spares decoding every
// picture again at each new status text. The test looks at ids and not at pictures or captions, so
// a choice with new content needs a new id to be redrawn.
void WexoAIFilterDialog::refreshChoices() {
  std::vector<std::string> ids;
  for (const nuvra::WexoAIChoice& choice : vm_->choices) ids.push_back(choice.id);
  if (ids == shownChoices_ && vm_->chosen == shownChosen_) return;
  shownChoices_ = ids;
  shownChosen_ = vm_->chosen;
  // Stops at one item, the closing stretch. takeAt hands over the layout item but leaves its
  // widget alive, so both are deleted.
  while (tiles_->count() > 1) {
    QLayoutItem* item = tiles_->takeAt(0);
    delete item->widget();
    delete item;
  }
  int at = 0;
  for (const nuvra::WexoAIChoice& choice : vm_->choices) {
    auto* tile = new QPushButton;
    tile->setFlat(true);
    auto* v = new QVBoxLayout(tile);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    auto* thumb = new QLabel;
    thumb->setFixedSize(96, 96);
    thumb->setAlignment(Qt::AlignCenter);
    // The model's choice is a token, not an id; ids serve only the change test above.
    const bool picked = choice.token == vm_->chosen;
    thumb->setStyleSheet(picked ? "border: 2px solid palette(highlight); border-radius: 4px; background: palette(base);"
                                : "border: 1px solid palette(mid); border-radius: 4px; background: palette(base);");
    QImage image;
    // An empty or unreadable picture gets a placeholder, and its tile can still be picked.
    if (!choice.image.empty() &&
        image.loadFromData(reinterpret_cast<const uchar*>(choice.image.data()), static_cast<int>(choice.image.size()))) {
      // The thumbnail is 96 wide and the picked border takes 2 on each side, which leaves 92. The
      // shape is kept: 400 × 200 becomes 92 × 46.
      thumb->setPixmap(QPixmap::fromImage(image.scaled(92, 92, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    } else {
      thumb->setText("◻");
    }
    v->addWidget(thumb, 0, Qt::AlignHCenter);
    auto* caption = new QLabel(QString::fromStdString(choice.caption));
    caption->setStyleSheet("color: palette(dark); font-size: small;");
    v->addWidget(caption, 0, Qt::AlignHCenter);
    tile->setFixedSize(104, 120);
    // Copied, since the model's list may have been replaced by the time of the click.
    const std::string token = choice.token;
    // The click changes the model only. The rebuild follows later through scheduleRefresh, so the
    // tile is not deleted while its own clicked signal is being handled.
    QObject::connect(tile, &QPushButton::clicked, tile,
                     [this, token] { vm_->update([&](WexoAIFilterVM& m) { m.chosen = token; }); });
    // Inserting at a rising index keeps the model's order and leaves the stretch behind the tiles.
    tiles_->insertWidget(at++, tile);
  }
}

// Reads the model and must not change it: an update made here would notify the dialog's own
// observer and queue the next refresh, again and again.
void WexoAIFilterDialog::refresh() {
  const WexoAIFilterVM& vm = *vm_;
  const bool connected = client_.uid().has_value();
  connection_->setText(QString::fromStdString(connectionLine(client_)));
  gpu_->setText(QString::fromStdString(gpuLine(client_)));
  const char* colour = "palette(dark)";
  // A waiting text outranks the GPU state, so the dot is orange even when the GPU is ready.
  // Without a connection it keeps the neutral colour.
  if (connected) {
    if (vm.waiting) {
      colour = "#d07000";
    } else if (client_.gpu() && client_.gpu()->state == "ready") {
      colour = "#20a020";
    } else if (client_.gpu() && client_.gpu()->state == "starting") {
      colour = "#d07000";
    }
  }
  dot_->setStyleSheet(QString("border-radius: 4px; background: %1;").arg(colour));
  connect_->setVisible(!connected);
  connect_->setEnabled(!client_.busy() && client_.isConfigured());

  setup_->setVisible(vm.stage == WexoAIFilterVM::Stage::setup);
  choosing_->setVisible(vm.stage == WexoAIFilterVM::Stage::choosing);
  done_->setVisible(vm.stage == WexoAIFilterVM::Stage::done);
  for (QWidget* w : promptBound_) w->setEnabled(!vm.useSelectionBox);
  if (isolateDescribe_) isolateDescribe_->setEnabled(vm.isolateSource == nuvra::WexoAIIsolateSource::text);
  if (isolateRadius_) isolateRadius_->setEnabled(vm.isolateRefine);
  if (isolateCombine_) isolateCombine_->setVisible(vm.isolateOutput == nuvra::WexoAIIsolateOutput::selection);
  for (const auto& refreshRadios : radioRefreshers_) refreshRadios();
  // Kinds without an engine row find no menu here. Otherwise the menu is refilled only when its
  // size is off: 3 engines need 4 items, counting Automatic. Leaving it alone at other times keeps
  // the item the user picked.
  if (auto* menu = findChild<QComboBox*>("aiEngineMenu"); menu && menu->count() != int(vm.engines.size()) + 1) {
    menu->clear();
    menu->addItem("Automatic", QString());
    for (const nuvra::WexoNvrEngine& engine : vm.engines)
      menu->addItem(QString::fromStdString(engineLabel(engine)), QString::fromStdString(engine.id));
  }
  if (vm.stage == WexoAIFilterVM::Stage::choosing) refreshChoices();
  everyVariant_->setVisible(nuvra::info(vm.kind).isGenerative && vm.choices.size() >= 2);
  // The first pass is not numbered; with removePasses at 2 the line begins "✔ Pass 2 is on the new
  // layer". It is set in every stage, but done_ shows it in its own.
  doneText_->setText(QString::fromStdString(
      vm.removePasses > 1 ? "✔ Pass " + std::to_string(vm.removePasses) + " is on the new layer “" + vm.removeLastLayer + "”."
                          : "✔ The patch is on the new layer “" + vm.removeLastLayer + "”."));
  refine_->setEnabled(!vm.isRunning && connected);

  // A failure or waiting text that is present but empty counts as none, so the area disappears
  // when nothing runs and there is nothing to say.
  const bool active = vm.isRunning || !vm.status.empty() || (vm.failure && !vm.failure->empty()) ||
                      (vm.waiting && !vm.waiting->empty());
  activity_->setVisible(active);
  spinner_->setVisible(vm.isRunning);
  status_->setVisible(vm.isRunning || !vm.status.empty());
  status_->setText(QString::fromStdString(vm.status));
  waiting_->setVisible(vm.waiting && !vm.waiting->empty());
  waiting_->setText(QString::fromStdString(vm.waiting.value_or("")));
  failure_->setVisible(vm.failure && !vm.failure->empty());
  failure_->setText(QString::fromStdString(vm.failure.value_or("")));

  // Starts from the footer's present settings, so the button actions given in build are carried
  // over.
  WexoAdjustDialogFooter::Config footer = footer_->model().config();
  footer.okTitle = vm.primaryTitle();
  footer.okDisabled = !vm.canRun(connected);
  footer_->update(footer);
  // Comes last, because the height depends on the visibility and texts set above.
  adjustSize();
}

}  // namespace brenlow
