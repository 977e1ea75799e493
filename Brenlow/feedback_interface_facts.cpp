/*
 * Asks Qt for the input method's locale and the primary screen, and adds a key only for what it
 * gets.
 */
#include "Brenlow/feedback_interface_facts.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QScreen>

namespace brenlow {

nlohmann::json feedback_interface_facts() {
  nlohmann::json facts = nlohmann::json::object();
  if (QInputMethod* input = QGuiApplication::inputMethod()) {
    QString name = input->locale().name();
    if (!name.isEmpty()) facts["keyboard"] = name.toStdString();
  }
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = screen->geometry();
    // The geometry is in device-independent pixels: a panel 3024 pixels wide at ratio 2 is written
    // as 1512.
    facts["screen"] = std::to_string(frame.width()) + "x" + std::to_string(frame.height()) + "@" +
                      std::to_string(static_cast<int>(screen->devicePixelRatio())) + "x";
  }
  return facts;
}

}  // namespace brenlow
