// Helpers shared by the window's tests.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// Runs `answer` on the next modal widget once it is shown, so a test can
// drive a dialog that a click opens with exec(). If none appears within the
// wait, answered() stays false.
class ModalAnswer {
 public:
  explicit ModalAnswer(std::function<void(QWidget*)> answer, int waitMs = 5000)
      : state_(std::make_shared<State>()) {
    auto state = state_;
    auto fn = std::move(answer);
    state->clock.start();
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, state, fn, waitMs] {
      if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
        timer->stop();
        timer->deleteLater();
        state->answered = true;
        fn(modal);
      } else if (state->clock.elapsed() > waitMs) {
        timer->stop();
        timer->deleteLater();
      }
    });
    timer->start();
  }
  bool answered() const { return state_->answered; }

 private:
  struct State {
    bool answered = false;
    QElapsedTimer clock;
  };
  std::shared_ptr<State> state_;
};
