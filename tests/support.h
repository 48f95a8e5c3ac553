// Helpers shared by the window's tests.
#pragma once

#include <QApplication>
#include <QTest>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

#include "form1.h"

// Runs `answer` on the next modal widget once it is shown, so a test can
// drive a dialog that a click opens with exec(). With a name, only a modal
// of that objectName is answered, so one click can meet two dialogs in turn.
// If none appears within the wait, answered() stays false. The answer is
// withdrawn when this object goes, so it never runs on a later dialog.
class ModalAnswer {
 public:
  explicit ModalAnswer(std::function<void(QWidget*)> answer, QString name = {}, int waitMs = 5000)
      : timer_(std::make_unique<QTimer>()) {
    QTimer* timer = timer_.get();
    timer->setInterval(5);
    clock_.start();
    QObject::connect(timer, &QTimer::timeout, timer, [this, timer, answer = std::move(answer), name, waitMs] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal && modal->isVisible() && (name.isEmpty() || modal->objectName() == name)) {
        timer->stop();
        answered_ = true;
        answer(modal);
      } else if (clock_.elapsed() > waitMs) {
        timer->stop();
      }
    });
    timer->start();
  }
  ModalAnswer(const ModalAnswer&) = delete;
  ModalAnswer& operator=(const ModalAnswer&) = delete;

  bool answered() const { return answered_; }

 private:
  std::unique_ptr<QTimer> timer_;
  QElapsedTimer clock_;
  bool answered_ = false;
};

// A lesson window, shown and active, and its controls by name.
class LessonWindow {
 protected:
  bool Open() {
    form = std::make_unique<TForm1>();
    form->show();
    return QTest::qWaitForWindowActive(form.get());
  }

  template <class T = QWidget>
  T* control(const char* name) const {
    auto* w = form->findChild<T*>(QString::fromLatin1(name));
    if (!w) qFatal("no control %s", name);
    return w;
  }

  std::unique_ptr<TForm1> form;
};
