#include "Brenlow/settings/WexoAIPane.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "Brenlow/models/ai/WexoAIPaneModel.h"
#include "Brenlow/windowing/system_symbol_icons.h"

namespace brenlow {

namespace {

using Provider = ai::WexoAIPrefs::Provider;
using TestKind = ai::WexoAIPaneModel::TestState::Kind;

QString qs(const std::string& s) { return QString::fromStdString(s); }

QLabel* caption(const QString& text) {
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  label->setMaximumWidth(320);
  QFont f = label->font();
  f.setPointSizeF(f.pointSizeF() * 0.85);
  label->setFont(f);
  return label;
}

const char* placeholderFor(Provider p) {
  switch (p) {
    case Provider::gemini: return "AIza\u2026";
    case Provider::openai: return "sk-\u2026";
    default: return "sk-ant-\u2026";
  }
}

}  // namespace

WexoAIPane::WexoAIPane(QWidget* parent) : QWidget(parent), model_(std::make_unique<ai::WexoAIPaneModel>()) {
  setObjectName("AI");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 18, 20, 18);
  layout->setSpacing(8);
  auto* title = new QLabel("AI");
  QFont font = title->font();
  font.setPixelSize(17);
  font.setWeight(QFont::DemiBold);
  title->setFont(font);
  layout->addWidget(title);

  auto* engine = new QGroupBox("Engine");
  auto* engineLayout = new QVBoxLayout(engine);
  engines_ = new QButtonGroup(this);
  auto* radios = new QHBoxLayout();
  for (Provider p : ai::WexoAIPaneModel::offeredProviders()) {
    auto* radio = new QRadioButton(qs(ai::WexoAIPrefs::title(p)));
    radio->setAccessibleName("AI engine");
    engines_->addButton(radio, static_cast<int>(p));
    radios->addWidget(radio);
  }
  radios->addStretch(1);
  engineLayout->addLayout(radios);

  auto* keyLine = new QHBoxLayout();
  keyLabel_ = new QLabel();
  key_ = new QLineEdit();
  key_->setEchoMode(QLineEdit::Password);
  test_ = new QPushButton("Test");
  mark_ = new QLabel();
  mark_->setFixedWidth(18);
  keyLine->addWidget(keyLabel_);
  keyLine->addWidget(key_, 1);
  keyLine->addWidget(test_);
  keyLine->addWidget(mark_);
  engineLayout->addLayout(keyLine);
  keyNote_ = caption(QString());
  engineLayout->addWidget(keyNote_);

  modelRow_ = new QWidget();
  auto* modelLayout = new QVBoxLayout(modelRow_);
  modelLayout->setContentsMargins(0, 0, 0, 0);
  modelLayout->setSpacing(3);
  auto* modelLine = new QHBoxLayout();
  modelLine->setSpacing(6);
  modelLine->addWidget(new QLabel("Model"));
  models_ = new QComboBox();
  models_->setToolTip(
      "Automatic uses the provider's most capable model and follows it as new ones ship. The list is read from the "
      "provider.");
  refresh_ = new QToolButton();
  refresh_->setIcon(system_symbol_icon("arrow.clockwise"));
  if (refresh_->icon().isNull()) refresh_->setText("\u21bb");
  refresh_->setAutoRaise(true);
  refresh_->setToolTip("Read the model list from the provider again");
  refresh_->setAccessibleName("Refresh model list");
  modelLine->addWidget(models_, 1);
  modelLine->addWidget(refresh_);
  modelLayout->addLayout(modelLine);
  modelNote_ = caption("The model list could not be read \u2014 check the key and the connection.");
  modelNote_->setStyleSheet("color: #c62828");
  modelLayout->addWidget(modelNote_);
  engineLayout->addWidget(modelRow_);
  engineLayout->addWidget(caption(
      "Native uses the app's AI server; Claude, OpenAI and Gemini use your own key \u2014 no daily limit, your "
      "tokens."));
  layout->addWidget(engine);

  auto* system = new QGroupBox("System Prompt");
  auto* systemLayout = new QVBoxLayout(system);
  useSystem_ = new QCheckBox("Use system prompt");
  useSystemNote_ = caption(QString());
  systemLayout->addWidget(useSystem_);
  systemLayout->addWidget(useSystemNote_);
  systemLayout->addWidget(new QLabel("Base prompt"));
  prompt_ = new QPlainTextEdit();
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPointSize(11);
  prompt_->setFont(mono);
  prompt_->setMinimumHeight(160);
  systemLayout->addWidget(prompt_);
  auto* promptLine = new QHBoxLayout();
  count_ = caption(QString());
  loadDefault_ = new QPushButton("Load default");
  clear_ = new QPushButton("Clear");
  promptLine->addWidget(count_);
  promptLine->addStretch(1);
  promptLine->addWidget(loadDefault_);
  promptLine->addWidget(clear_);
  systemLayout->addLayout(promptLine);
  systemLayout->addWidget(caption(
      "The active system prompt for every engine \u2014 leave empty for the app's built-in prompt. Applying a preset "
      "from the AI console's Prompts menu fills this in; \"Load default\" gives you that prompt to customize."));
  layout->addWidget(system);
  layout->addStretch(1);

  connect(engines_, &QButtonGroup::idClicked, this, [this](int id) { model_->chooseProvider(static_cast<Provider>(id)); });
  connect(key_, &QLineEdit::textEdited, this, [this](const QString& text) {
    std::optional<std::string> note = model_->setKey(model_->provider(), text.toStdString());
    keyring_message_ = note.value_or("");
    refresh();
  });
  connect(test_, &QPushButton::clicked, this, [this] { model_->runTest(model_->provider()); });
  connect(models_, &QComboBox::activated, this, [this](int index) {
    model_->setModelChoice(model_->provider(), models_->itemData(index).toString().toStdString());
  });
  connect(refresh_, &QToolButton::clicked, this, [this] { model_->refresh(model_->provider(), false); });
  connect(useSystem_, &QCheckBox::toggled, this, [this](bool on) { model_->setUseSystemPrompt(on); });
  connect(prompt_, &QPlainTextEdit::textChanged, this, [this] {
    const std::string text = prompt_->toPlainText().toStdString();
    if (text != model_->basePrompt()) model_->setBasePrompt(text);
  });
  connect(loadDefault_, &QPushButton::clicked, this, [this] { model_->loadDefault(); });
  connect(clear_, &QPushButton::clicked, this, [this] { model_->clear(); });

  observer_ = model_->addObserver([this] { refresh(); });
  refresh();
  model_->rowShown(model_->provider());
}

WexoAIPane::~WexoAIPane() { model_->removeObserver(observer_); }

void WexoAIPane::refresh() {
  const Provider p = model_->provider();
  if (QAbstractButton* radio = engines_->button(static_cast<int>(p))) {
    const QSignalBlocker quiet(radio);
    radio->setChecked(true);
  }
  // Native has no key of the user's.
  const bool keyed = p != Provider::native;
  for (QWidget* w : {static_cast<QWidget*>(keyLabel_), static_cast<QWidget*>(key_), static_cast<QWidget*>(test_),
                     static_cast<QWidget*>(mark_)})
    w->setVisible(keyed);
  keyLabel_->setText(qs(ai::WexoAIPrefs::keyLabel(p)));
  key_->setPlaceholderText(placeholderFor(p));
  key_->setAccessibleName(qs(ai::WexoAIPrefs::keyLabel(p)));
  const QString stored = qs(model_->key(p));
  if (!key_->hasFocus() && key_->text() != stored) key_->setText(stored);
  test_->setEnabled(model_->canTest(p));
  const ai::WexoAIPaneModel::TestState& state = model_->testState(p);
  switch (state.kind) {
    case TestKind::idle: mark_->clear(); break;
    case TestKind::testing: mark_->setText("\u2026"); break;
    case TestKind::ok: mark_->setPixmap(system_symbol_icon("checkmark.circle.fill").pixmap(16, 16)); break;
    case TestKind::fail: mark_->setPixmap(system_symbol_icon("xmark.circle.fill").pixmap(16, 16)); break;
  }
  if (!keyring_message_.empty()) {
    keyNote_->setText(qs(keyring_message_));
    keyNote_->setStyleSheet("color: #c62828");
  } else if (state.kind == TestKind::ok) {
    keyNote_->setText("Key valid.");
    keyNote_->setStyleSheet("color: #2e7d32");
  } else if (state.kind == TestKind::fail) {
    keyNote_->setText(qs(state.message));
    keyNote_->setStyleSheet("color: #c62828");
  } else {
    keyNote_->clear();
  }
  keyNote_->setVisible(!keyNote_->text().isEmpty());

  modelRow_->setVisible(model_->showsModelRow(p));
  {
    const QSignalBlocker quiet(models_);
    models_->clear();
    const std::string choice = model_->modelChoice(p);
    const std::vector<ai::WexoAIPaneModel::ModelOption> options = model_->modelOptions(p);
    for (std::size_t i = 0; i < options.size(); ++i) {
      models_->addItem(qs(options[i].title), qs(options[i].tag));
      if (i == 0) models_->insertSeparator(1);
    }
    const int at = models_->findData(qs(choice));
    models_->setCurrentIndex(at < 0 ? 0 : at);
  }
  models_->setEnabled(!model_->loading(p));
  refresh_->setEnabled(!model_->loading(p));
  modelNote_->setVisible(model_->refreshFailed(p));

  {
    const QSignalBlocker quiet(useSystem_);
    useSystem_->setChecked(model_->useSystemPrompt());
  }
  useSystemNote_->setText(qs(model_->useSystemPromptNote()));
  const QString base = qs(model_->basePrompt());
  if (prompt_->toPlainText() != base) {
    const QSignalBlocker quiet(prompt_);
    prompt_->setPlainText(base);
  }
  count_->setText(qs(model_->basePromptCount()));
  loadDefault_->setEnabled(model_->canLoadDefault());
  clear_->setEnabled(model_->canClear());
}

}  // namespace brenlow
