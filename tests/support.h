// Helpers shared by the window's tests.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// Runs `answer` on the next modal widget once it is shown, so a test can
// drive a dialog that a click opens with exec(). With a name, only a modal
// of that objectName is answered, so one click can meet two dialogs in turn.
// If none appears within the wait, answered() stays false. The answer is
// withdrawn when this object goes, so it never runs on a later dialog.
class ModalAnswer {
 public:
  explicit ModalAnswer(std::function<void(QWidget*)> answer, QString name = {}, int waitMs = 5000)
      : state_(std::make_shared<State>()) {
    auto state = state_;
    auto fn = std::move(answer);
    state->clock.start();
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, state, fn, name, waitMs] {
      if (state->withdrawn) {
        timer->stop();
        timer->deleteLater();
        return;
      }
      QWidget* modal = QApplication::activeModalWidget();
      if (modal && modal->isVisible() && (name.isEmpty() || modal->objectName() == name)) {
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
  ~ModalAnswer() { state_->withdrawn = true; }
  ModalAnswer(const ModalAnswer&) = delete;
  ModalAnswer& operator=(const ModalAnswer&) = delete;

  bool answered() const { return state_->answered; }

 private:
  struct State {
    bool answered = false;
    bool withdrawn = false;
    QElapsedTimer clock;
  };
  std::shared_ptr<State> state_;
};
