/*
 * Asks a yes/no question in a modal message box and installs that as the question hook of wexoofx.
 */
#include "Brenlow/dialogs/ofx_question_alert.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "SkiaBridge/wexoofx/message_store.h"

namespace brenlow {

bool ask_ofx_question(const std::string& text, const std::string& detail,
                      const std::function<void(QMessageBox&)>& shown) {
  QMessageBox alert(QApplication::activeWindow());
  alert.setIcon(QMessageBox::Information);
  alert.setText(QString::fromStdString(text));
  if (!detail.empty()) alert.setInformativeText(QString::fromStdString(detail));
  QPushButton* yes = alert.addButton(QObject::tr("Yes"), QMessageBox::YesRole);
  alert.addButton(QObject::tr("No"), QMessageBox::NoRole);
  alert.setDefaultButton(yes);
  // Queued before exec blocks and fired once its event loop runs, so the callback sees the alert
  // already open. With the alert as context, the timer cannot fire after it is destroyed.
  if (shown) QTimer::singleShot(0, &alert, [&alert, shown] { shown(alert); });
  alert.exec();
  // Dismissing the box without pressing Yes counts as No.
  return alert.clickedButton() == yes;
}

void install_ofx_question_alert() {
  wexoofx::set_question_hook(
      [](const std::string& text, const std::string& detail) { return ask_ofx_question(text, detail); });
}

}  // namespace brenlow
