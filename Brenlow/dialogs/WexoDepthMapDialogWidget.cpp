/*
 * Builds the form that makes a depth map channel and keeps it in step with a shared model. The
 * option controls write straight into the model and then call notify; the model's changed
 * callback, set at the end of the constructor, runs refresh, which writes the model's state back
 * into the controls. Refresh blocks the signals of the check boxes and percentile fields
 * meanwhile, so the two directions do not feed each other. Choices and progress live in the model,
 * while the widget keeps pointers to its controls and the last server title shown. The destructor
 * takes the callback off again.
 */
#include "Brenlow/dialogs/WexoDepthMapDialogWidget.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "Brenlow/dialogs/image/image_dialog_parts.h"
#include "Brenlow/dialogs/kit/WexoAdjustDialogFooterWidget.h"
#include "Brenlow/dialogs/kit/WexoStdRadioRow.h"

namespace brenlow {
namespace {

// Returns the frame for the outer layout and hands its inner column back through `inside`, which
// the caller fills. The style is bound to the object name, so the border does not spread to the
// labels and rows placed in the card.
QFrame* card(QWidget* parent, int spacing, QVBoxLayout** inside) {
  auto* frame = new QFrame(parent);
  frame->setObjectName("depthCard");
  frame->setStyleSheet(
      "#depthCard { background: palette(base); border: 1px solid palette(mid); border-radius: 6px; }");
  auto* column = new QVBoxLayout(frame);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(spacing);
  *inside = column;
  return frame;
}

QLabel* headline(const char* text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

// A wrapped caption in the secondary style. Its width is fixed: inside a
// card the layout asks a free-width label for the height of one line.
QLabel* caption(QWidget* parent, int width) {
  QLabel* label = secondaryLabel(QString(), parent);
  QFont font = label->font();
  font.setPointSizeF(font.pointSizeF() * 0.9);
  label->setFont(font);
  label->setWordWrap(true);
  label->setFixedWidth(width);
  return label;
}

QDoubleSpinBox* percent_field(double value, QWidget* parent) {
  auto* field = new QDoubleSpinBox(parent);
  field->setButtonSymbols(QAbstractSpinBox::NoButtons);
  field->setAlignment(Qt::AlignRight);
  // Set before the value, because the spin box rounds what it is given to its decimals: 99.04
  // would be held as 99.0.
  field->setDecimals(1);
  // Values outside 0…100 are typed as they are; OK stays off for them.
  field->setRange(-1000, 1000);
  field->setValue(value);
  field->setFixedWidth(56);
  return field;
}

}  // namespace

WexoDepthMapDialogWidget::WexoDepthMapDialogWidget(std::shared_ptr<WexoDepthMapVM> vm, QWidget* parent)
    : QWidget(parent), vm_(std::move(vm)) {
  // The handlers below capture this plain pointer; `vm_` keeps the model alive for as long as the
  // widget lives.
  WexoDepthMapVM* m = vm_.get();
  // 480 of content plus the 20 margin on either side. A card's own margins of 12 leave about 456
  // inside, which the 420 wide captions fit.
  setFixedWidth(480 + 40);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(20, 20, 20, 20);
  root->setSpacing(14);
  QLabel* explanation = secondaryLabel(
      "A depth map of the picture \u2014 near is white, far is black \u2014 becomes a channel you can load as a "
      "selection, use as a layer mask, or hand to Lens Blur.",
      this);
  explanation->setWordWrap(true);
  explanation->setMaximumWidth(440);
  root->addWidget(explanation);

  QVBoxLayout* source = nullptr;
  root->addWidget(card(this, 8, &source));
  source->addWidget(headline("Source", this));
  sources_ = source;
  for (const WexoDepthSourceInfo& info : depthSources()) {
    // The kind's numeric value is the index into the three source arrays, here and in refresh, so
    // it must stay within 0 to 2. Another source needs larger arrays.
    const auto i = static_cast<std::size_t>(info.kind);
    auto* entry = new QWidget(this);
    auto* column = new QVBoxLayout(entry);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    sourceRows_[i] = sourceRow(info.kind);
    column->addWidget(sourceRows_[i]);
    sourceReasons_[i] = caption(entry, 420);
    // Indents the reason under its row; the text wraps in the 398 left of the 420.
    sourceReasons_[i]->setContentsMargins(22, 0, 0, 0);
    column->addWidget(sourceReasons_[i]);
    sourceEntries_[i] = entry;
    source->addWidget(entry);
  }

  QVBoxLayout* options = nullptr;
  root->addWidget(card(this, 10, &options));
  invert_ = new QCheckBox("Invert (far is white)", this);
  connect(invert_, &QCheckBox::toggled, this, [m](bool on) {
    m->invert = on;
    m->notify();
  });
  options->addWidget(invert_);
  auto* clamp = new QHBoxLayout();
  clamp->setSpacing(10);
  clamp->addWidget(new QLabel("Clamp to percentiles:", this));
  // Both fields get their values before they are connected, so filling them does not write to the
  // model.
  low_ = percent_field(m->lowPercentile, this);
  high_ = percent_field(m->highPercentile, this);
  connect(low_, &QDoubleSpinBox::valueChanged, this, [m](double v) {
    m->lowPercentile = v;
    m->notify();
  });
  connect(high_, &QDoubleSpinBox::valueChanged, this, [m](double v) {
    m->highPercentile = v;
    m->notify();
  });
  clamp->addWidget(low_);
  clamp->addWidget(secondaryLabel("\u2013", this));
  clamp->addWidget(high_);
  clamp->addWidget(secondaryLabel("%", this));
  clamp->addStretch(1);
  options->addLayout(clamp);
  QLabel* note = caption(this, 420);
  note->setText("The 1 % nearest and farthest samples are clipped, so one outlier cannot flatten the whole map.");
  // This text never changes, so its wrapped height at 420 can be reserved once.
  note->setMinimumHeight(note->heightForWidth(420));
  options->addWidget(note);
  refine_ = new QCheckBox("Refine edges with the picture (guided upsample)", this);
  connect(refine_, &QCheckBox::toggled, this, [m](bool on) {
    m->refineEdges = on;
    m->notify();
  });
  options->addWidget(refine_);

  QVBoxLayout* output = nullptr;
  root->addWidget(card(this, 8, &output));
  output->addWidget(headline("Output", this));
  // Rows are stored in table order, and refresh walks the same table by the same index.
  // `outputRows_` has room for four.
  for (std::size_t i = 0; i < std::size(depthOutputs()); ++i) {
    const WexoDepthOutputInfo& info = depthOutputs()[i];
    const std::int32_t code = info.code;
    outputRows_[i] = new WexoStdRadioRow(info.title, m->output == code, true, [m, code] {
      m->output = code;
      m->notify();
    }, this);
    // Only the output with code 0 takes a name, so its row shares a line with the name field. The
    // table must contain that code: refresh uses `channelName_` without a null check.
    if (code != 0) {
      output->addWidget(outputRows_[i]);
      continue;
    }
    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    row->addWidget(outputRows_[i]);
    channelName_ = new QLineEdit(QString::fromStdString(m->channelName), this);
    channelName_->setFixedWidth(120);
    // `textEdited` fires for the user's typing only. Refresh enables or disables this field but
    // does not write its text.
    connect(channelName_, &QLineEdit::textEdited, this, [m](const QString& text) {
      m->channelName = text.toStdString();
      m->notify();
    });
    row->addWidget(channelName_);
    row->addStretch(1);
    output->addLayout(row);
  }

  statusBlock_ = new QWidget(this);
  auto* block = new QVBoxLayout(statusBlock_);
  block->setContentsMargins(0, 0, 0, 0);
  block->setSpacing(6);
  auto* progress = new QHBoxLayout();
  progress->setSpacing(8);
  spinner_ = new QProgressBar(statusBlock_);
  // An empty range makes the bar a busy indicator, with no amount done.
  spinner_->setRange(0, 0);
  spinner_->setFixedWidth(60);
  spinner_->setTextVisible(false);
  progress->addWidget(spinner_);
  status_ = secondaryLabel(QString(), statusBlock_);
  progress->addWidget(status_, 1);
  block->addLayout(progress);
  failure_ = caption(statusBlock_, 440);
  failure_->setStyleSheet("color: #d0302a;");
  block->addWidget(failure_);
  root->addWidget(statusBlock_);

  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Sunken);
  root->addWidget(divider);

  WexoAdjustDialogFooter::Config config;
  config.onOK = [m] { m->onOK(); };
  config.onCancelOrReset = [m] { m->onCancel(); };
  footer_ = new WexoAdjustDialogFooterWidget(config, nullptr, this);
  root->addWidget(footer_);

  // Set last, because refresh touches every control made above. The direct call then fills in what
  // the constructor left open, such as the reasons, the status block and the state of OK.
  vm_->changed = [this] { refresh(); };
  refresh();
}

// The model is shared and may outlive the widget; a callback left behind would call refresh on a
// destroyed object.
WexoDepthMapDialogWidget::~WexoDepthMapDialogWidget() { vm_->changed = nullptr; }

// Makes a row from the model's present title, choice and availability. Refresh updates the last
// two in place but makes a new row for a new title.
WexoStdRadioRow* WexoDepthMapDialogWidget::sourceRow(WexoDepthSourceKind kind) {
  WexoDepthMapVM* m = vm_.get();
  return new WexoStdRadioRow(m->sourceTitle(kind), m->source == kind, m->isAvailable(kind), [m, kind] {
    m->source = kind;
    m->notify();
  }, this);
}

// Copies the whole model state into the controls. It keeps no record of what changed, so it can be
// run again at any time once the constructor has made the controls.
void WexoDepthMapDialogWidget::refresh() {
  WexoDepthMapVM& m = *vm_;
  for (const WexoDepthSourceInfo& info : depthSources()) {
    const auto i = static_cast<std::size_t>(info.kind);
    if (info.kind == WexoDepthSourceKind::nuvra && m.sourceTitle(info.kind) != serverTitle_) {
      // The engine's name is part of the title: the row is made again.
      serverTitle_ = m.sourceTitle(info.kind);
      auto* fresh = sourceRow(info.kind);
      // The layout hands back the old row's item, which is ours to delete.
      delete sourceEntries_[i]->layout()->replaceWidget(sourceRows_[i], fresh);
      // Deleted later, not at once: a click on this very row calls notify, and its handler may
      // still be running when refresh gets here.
      sourceRows_[i]->deleteLater();
      sourceRows_[i] = fresh;
    }
    sourceRows_[i]->setSelected(m.source == info.kind);
    sourceRows_[i]->setEnabled(m.isAvailable(info.kind));
    const std::optional<std::string>& reason = m.reason(info.kind);
    sourceReasons_[i]->setText(reason ? QString::fromStdString(*reason) : QString());
    sourceReasons_[i]->setVisible(reason && !reason->empty());
    sourceEntries_[i]->setVisible(info.kind != WexoDepthSourceKind::nuvra || m.nuvraVisible);
  }
  {
    // Without the blockers each setter could fire its handler, which calls notify and would start
    // another refresh from within this one.
    const QSignalBlocker a(invert_), b(refine_), c(low_), d(high_);
    invert_->setChecked(m.invert);
    refine_->setChecked(m.refineEdges);
    // An equal value is not set again, because setValue rewrites the text: typing 5 gives 5.0, and
    // setting that back would turn the text into "5.0" under the cursor.
    if (low_->value() != m.lowPercentile) low_->setValue(m.lowPercentile);
    if (high_->value() != m.highPercentile) high_->setValue(m.highPercentile);
  }
  for (std::size_t i = 0; i < std::size(depthOutputs()); ++i) outputRows_[i]->setSelected(m.output == depthOutputs()[i].code);
  channelName_->setEnabled(m.output == 0);
  // A failure with an empty text gets no red line.
  const bool failed = m.failure && !m.failure->empty();
  statusBlock_->setVisible(m.isRunning || !m.status.empty() || m.failure.has_value());
  spinner_->setVisible(m.isRunning);
  status_->setText(QString::fromStdString(m.status));
  // While work is running the line stays beside the spinner even when the status is empty.
  status_->setVisible(m.isRunning || !m.status.empty());
  failure_->setText(failed ? QString::fromStdString(*m.failure) : QString());
  failure_->setVisible(failed);
  // Starts from the footer's present configuration, so the OK and Cancel actions given in the
  // constructor are kept and only the title and the disabled flag change.
  WexoAdjustDialogFooter::Config config = footer_->model().config();
  config.okTitle = m.isRunning ? "Working\u2026" : "OK";
  config.okDisabled = !m.canRun();
  footer_->update(config);
}

}  // namespace brenlow
