/*
 * Holds the caller until done() answers true, while still pumping events so that the application
 * keeps drawing. If the wait reaches kShowAfter, a modal window with a busy bar and a Cancel
 * button appears. Cancelling just passes the request on: the loop goes on until done() agrees, and
 * the window is destroyed on return.
 */
#include "Brenlow/dialogs/WexoOFXApplyProgress.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <chrono>
#include <memory>

namespace brenlow {

namespace {

// Short applies finish before any window shows.
constexpr std::chrono::milliseconds kShowAfter{400};

}  // namespace

void waitForOFXApply(QWidget* parent, const std::function<bool()>& done, const std::function<void()>& cancel) {
  const auto start = std::chrono::steady_clock::now();
  std::unique_ptr<QDialog> window;
  QLabel* label = nullptr;
  while (!done()) {
    if (!window && std::chrono::steady_clock::now() - start >= kShowAfter) {
      window = std::make_unique<QDialog>(parent ? parent->window() : nullptr);
      window->setObjectName("wexo.ofx.progress");
      window->setWindowTitle("OpenFX");
      window->setWindowModality(Qt::ApplicationModal);
      auto* layout = new QVBoxLayout(window.get());
      layout->setContentsMargins(20, 16, 20, 16);
      layout->setSpacing(10);
      label = new QLabel(QString::fromUtf8("Applying the OpenFX plug-in\u2026"), window.get());
      layout->addWidget(label);
      auto* bar = new QProgressBar(window.get());
      // A range of 0 to 0 makes the bar show activity without a percentage.
      bar->setRange(0, 0);
      bar->setMinimumWidth(260);
      layout->addWidget(bar);
      auto* button = new QPushButton("Cancel", window.get());
      button->setObjectName("wexo.ofx.progress.cancel");
      QObject::connect(button, &QPushButton::clicked, window.get(), [button, label, cancel] {
        // Disabled first, so the request is sent once; the Escape handler below checks the same
        // state.
        button->setEnabled(false);
        label->setText(QString::fromUtf8("Cancelling\u2026"));
        if (cancel) cancel();
      });
      layout->addWidget(button, 0, Qt::AlignRight);
      // Escape cancels as the button does.
      QObject::connect(window.get(), &QDialog::rejected, window.get(), [button] {
        if (button->isEnabled()) button->click();
      });
      window->show();
    }
    // Until the window shows, typing and clicks wait in the queue.
    QCoreApplication::processEvents(window ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents, 10);
    // processEvents returns at once when nothing is pending, so this pause keeps the loop from
    // taking a whole core.
    QThread::msleep(5);
  }
}

}  // namespace brenlow
