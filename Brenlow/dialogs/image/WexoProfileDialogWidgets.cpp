/*
 * Builds the Assign Profile and Convert to Profile dialogs over their models. Names and profile
 * lists are read once during construction, and user choices go to the model's setters. No changed
 * callback is installed: Assign Profile calls its own refresh() after each choice, while Convert
 * to Profile lets its menus keep their own selection. On the first show each dialog calls the
 * model's appeared(), once per widget.
 */
#include "Brenlow/dialogs/image/WexoProfileDialogWidgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

#include "Brenlow/dialogs/kit/WexoAdjustDialogFooterWidget.h"
#include "Brenlow/models/menus/menu_localisation.h"

namespace brenlow {

// Named apart: the folder's files are compiled together.
namespace {

// Looks fixed interface text up in the menu translations. Profile names coming from the model are
// shown as they are and do not pass through here.
QString profile_tr(const char* text) { return QString::fromStdString(localized_menu_title(text)); }

// The placeholder palette role gives a muted colour that follows the current theme, where a fixed
// colour would not.
QLabel* profile_heading(const char* text, QWidget* parent) {
  auto* label = new QLabel(profile_tr(text), parent);
  QFont font = label->font();
  font.setPointSize(11);
  font.setWeight(QFont::DemiBold);
  label->setFont(font);
  label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

// Scales the inherited font instead of fixing a size: a 10 point font gives 8.5. Word wrap lets a
// long translation grow downwards within the dialog's fixed width.
QLabel* profile_caption(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setPointSizeF(font.pointSizeF() * 0.85);
  label->setFont(font);
  label->setForegroundRole(QPalette::PlaceholderText);
  label->setWordWrap(true);
  return label;
}

QFrame* profile_divider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  return line;
}

// The row has no parent yet; the caller must add it to another layout, which then takes ownership.
QHBoxLayout* profile_row_layout() {
  auto* row = new QHBoxLayout();
  row->setSpacing(6);
  row->setContentsMargins(0, 0, 0, 0);
  return row;
}

// width is the full dialog width, with the margins inside it: 480 leaves 480 - 32 = 448 for
// content.
QVBoxLayout* profile_dialog_column(QWidget* dialog, int width) {
  dialog->setFixedWidth(width);
  auto* column = new QVBoxLayout(dialog);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(14);
  return column;
}

// The footer: Preview, a space, Cancel and OK.
WexoAdjustDialogFooterWidget* profile_footer(QWidget* dialog, std::function<bool()> preview, std::function<void(bool)> setPreview,
                                     std::function<void()> ok, std::function<void()> cancel, const char* okId,
                                     const char* previewId) {
  WexoAdjustDialogFooter::Config config;
  // The preview state is a getter and setter pair, so the footer reads it from the model and
  // writes it back there.
  config.previewEnabled = {std::move(preview), std::move(setPreview)};
  config.onOK = std::move(ok);
  config.onCancelOrReset = std::move(cancel);
  auto* widget = new WexoAdjustDialogFooterWidget(config, nullptr, dialog);
  // The same identifier serves as object name and accessible name of the OK button.
  widget->okButton()->setObjectName(okId);
  widget->okButton()->setAccessibleName(okId);
  // The footer can be without a preview box, hence the check before naming it.
  if (widget->previewBox()) widget->previewBox()->setObjectName(previewId);
  return widget;
}

}  // namespace

// ---- Assign Profile ----

WexoAssignProfileDialogWidget::WexoAssignProfileDialogWidget(std::shared_ptr<WexoAssignProfileDialog> model,
                                                             QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  // The lambdas below use this raw pointer; model_ holds the reference behind it.
  WexoAssignProfileDialog* m = model_.get();
  QVBoxLayout* column = profile_dialog_column(this, 480);
  auto* upper = new QVBoxLayout();
  upper->setSpacing(10);
  upper->addWidget(profile_heading("Assign Profile:", this));
  dontManage_ = new QRadioButton(profile_tr("Don't Color Manage This Document"), this);
  dontManage_->setObjectName("wexo.assignprofile.dontmanage");
  working_ = new QRadioButton(profile_tr("Working RGB: ") + QString::fromStdString(m->workingName()), this);
  working_->setObjectName("wexo.assignprofile.working");
  profile_ = new QRadioButton(profile_tr("Profile:"), this);
  profile_->setObjectName("wexo.assignprofile.profileradio");
  // An exclusive group: checking one button unchecks the other two. refresh() relies on this.
  auto* group = new QButtonGroup(this);
  group->addButton(dontManage_);
  group->addButton(working_);
  group->addButton(profile_);
  menu_ = new QComboBox(this);
  menu_->setObjectName("wexo.assignprofile.profile");
  menu_->setFixedWidth(230);
  // The name is what the user sees, and the path in the item data is what identifies the profile,
  // so two profiles with the same name remain distinct.
  for (const WexoProfileDialogEntry& entry : m->profiles())
    menu_->addItem(QString::fromStdString(entry.name), QString::fromStdString(entry.path));
  // With no profiles the menu is disabled, and a caption below the row gives the reason.
  menu_->setEnabled(!m->profiles().empty());
  upper->addWidget(dontManage_);
  upper->addWidget(working_);
  QHBoxLayout* profileRow = profile_row_layout();
  profileRow->addWidget(profile_);
  profileRow->addWidget(menu_);
  profileRow->addStretch(1);
  upper->addLayout(profileRow);
  if (m->profiles().empty()) upper->addWidget(profile_caption(profile_tr("No RGB profiles found in the ICC profile folders."), this));
  column->addLayout(upper);
  column->addWidget(profile_divider(this));
  column->addWidget(profile_footer(
      this, [m] { return m->preview(); }, [m](bool on) { m->setPreview(on); }, [m] { m->ok(); },
      [m] { m->cancel(); }, "wexo.assignprofile.ok", "wexo.assignprofile.preview"));
  // Shows the model's initial choice. The signals connected below, clicked and activated, react to
  // the user and not to setChecked() or setCurrentIndex(), so refresh() needs no signal blockers
  // here.
  refresh();
  // Clicks, also on the button that is on already.
  connect(dontManage_, &QRadioButton::clicked, this, [this, m] {
    m->chooseRadio(WexoAssignProfileDialog::Choice::dontManage);
    refresh();
  });
  connect(working_, &QRadioButton::clicked, this, [this, m] {
    m->chooseRadio(WexoAssignProfileDialog::Choice::working);
    refresh();
  });
  connect(profile_, &QRadioButton::clicked, this, [this, m] {
    m->chooseRadio(WexoAssignProfileDialog::Choice::profile);
    refresh();
  });
  // Passes the path of the picked entry, not its index. The refresh afterwards sets the radio
  // buttons to whatever choice the model now holds.
  connect(menu_, &QComboBox::activated, this, [this, m](int index) {
    m->chooseProfilePath(menu_->itemData(index).toString().toStdString());
    refresh();
  });
}

void WexoAssignProfileDialogWidget::refresh() {
  using Choice = WexoAssignProfileDialog::Choice;
  // An exclusive group ignores setChecked(false) on its checked button, so the change happens when
  // the newly chosen button is set to true. The order of these three calls therefore does not
  // matter.
  dontManage_->setChecked(model_->choice() == Choice::dontManage);
  working_->setChecked(model_->choice() == Choice::working);
  profile_->setChecked(model_->choice() == Choice::profile);
  // findData() returns -1 when the model's path is not in the menu; the menu then keeps the entry
  // it was showing.
  const int index = menu_->findData(QString::fromStdString(model_->profilePath()));
  if (index >= 0) menu_->setCurrentIndex(index);
}

// Qt sends a show event each time the dialog becomes visible again, so appeared_ limits the model
// call to the first. The flag is set before the call, so a show event arriving during appeared()
// does not start it twice.
void WexoAssignProfileDialogWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (appeared_) return;
  appeared_ = true;
  model_->appeared();
}

// ---- Convert to Profile ----

WexoConvertProfileDialogWidget::WexoConvertProfileDialogWidget(std::shared_ptr<WexoConvertProfileDialog> model,
                                                               QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  // The two menus are local variables, not members, because no refresh() has to find them later;
  // as children of this widget they live as long as it does.
  WexoConvertProfileDialog* m = model_.get();
  QVBoxLayout* column = profile_dialog_column(this, 500);
  auto* upper = new QVBoxLayout();
  upper->setSpacing(14);
  // Starts a titled section and returns its column without a parent. The caller fills it and adds
  // it to upper, which takes ownership.
  auto group = [this](const char* title) {
    auto* box = new QVBoxLayout();
    box->setSpacing(8);
    box->addWidget(profile_heading(title, this));
    return box;
  };
  auto label = [this](const char* text) {
    auto* l = new QLabel(profile_tr(text), this);
    l->setForegroundRole(QPalette::PlaceholderText);
    return l;
  };

  QVBoxLayout* source = group("Source Space");
  QHBoxLayout* sourceRow = profile_row_layout();
  sourceRow->addWidget(label("Profile:"));
  sourceRow->addWidget(new QLabel(QString::fromStdString(m->sourceText()), this));
  sourceRow->addStretch(1);
  source->addLayout(sourceRow);
  upper->addLayout(source);
  upper->addWidget(profile_divider(this));

  QVBoxLayout* dest = group("Destination Space");
  QHBoxLayout* destRow = profile_row_layout();
  destRow->addWidget(label("Profile:"));
  auto* destMenu = new QComboBox(this);
  destMenu->setObjectName("wexo.convertprofile.dest");
  destMenu->setFixedWidth(250);
  // The working space comes first and carries an empty path as its data, which is what
  // setDestPath() receives when the user picks it.
  destMenu->addItem(profile_tr("Working RGB: ") + QString::fromStdString(m->workingName()), QString());
  for (const WexoProfileDialogEntry& entry : m->profiles())
    destMenu->addItem(QString::fromStdString(entry.name), QString::fromStdString(entry.path));
  // A path that is not listed makes findData() return -1, and max(0, -1) = 0 then selects the
  // working space entry.
  destMenu->setCurrentIndex(std::max(0, destMenu->findData(QString::fromStdString(m->destPath()))));
  destRow->addWidget(destMenu);
  destRow->addStretch(1);
  dest->addLayout(destRow);
  upper->addLayout(dest);
  upper->addWidget(profile_divider(this));

  QVBoxLayout* options = group("Conversion Options");
  QHBoxLayout* engineRow = profile_row_layout();
  engineRow->addWidget(label("Engine:"));
  // Fixed text: it neither comes from the model nor goes through the translation lookup.
  engineRow->addWidget(new QLabel(QStringLiteral("Korvi (Little CMS)"), this));
  engineRow->addStretch(1);
  options->addLayout(engineRow);
  QHBoxLayout* intentRow = profile_row_layout();
  intentRow->addWidget(label("Intent:"));
  auto* intentMenu = new QComboBox(this);
  intentMenu->setObjectName("wexo.convertprofile.intent");
  intentMenu->setFixedWidth(200);
  // Each intent is a value and title pair. The value is stored as qlonglong, and the search below
  // casts to the same type so that the two compare equal.
  for (const auto& [value, title] : WexoConvertProfileDialog::intents())
    intentMenu->addItem(profile_tr(title.c_str()), static_cast<qlonglong>(value));
  // An intent missing from the list falls back to the first entry, as in the destination menu.
  intentMenu->setCurrentIndex(std::max(0, intentMenu->findData(static_cast<qlonglong>(m->intent()))));
  intentRow->addWidget(intentMenu);
  intentRow->addStretch(1);
  options->addLayout(intentRow);
  options->addWidget(profile_caption(profile_tr("16-bit documents convert at full precision."), this));
  upper->addLayout(options);

  column->addLayout(upper);
  column->addWidget(profile_divider(this));
  column->addWidget(profile_footer(
      this, [m] { return m->preview(); }, [m](bool on) { m->setPreview(on); }, [m] { m->ok(); },
      [m] { m->cancel(); }, "wexo.convertprofile.ok", "wexo.convertprofile.preview"));
  // Both menus are connected after their starting entries are set. The lambdas capture the menu
  // that sends the signal, so the pointer is valid whenever they run.
  connect(destMenu, &QComboBox::activated, this,
          [m, destMenu](int index) { m->setDestPath(destMenu->itemData(index).toString().toStdString()); });
  connect(intentMenu, &QComboBox::activated, this,
          [m, intentMenu](int index) { m->setIntent(intentMenu->itemData(index).toLongLong()); });
}

// Follows the same once-only rule as Assign Profile, with a flag of its own.
void WexoConvertProfileDialogWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (appeared_) return;
  appeared_ = true;
  model_->appeared();
}

}  // namespace brenlow
