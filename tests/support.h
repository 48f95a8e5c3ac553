// Helpers shared by the window's tests.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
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
//
// A failed check inside `answer` only returns from it, and the modal's own
// event loop would then wait for a press that never comes. So once the test
// has failed, this modal and any that follow it are closed for as long as
// this object lives; a modal the answer leaves open fails the test after
// the wait.
class ModalAnswer {
 public:
  explicit ModalAnswer(std::function<void(QWidget*)> answer, QString name = {}, int waitMs = 5000)
      : timer_(std::make_unique<QTimer>()) {
    QTimer* timer = timer_.get();
    timer->setInterval(5);
    clock_.start();
    QObject::connect(timer, &QTimer::timeout, timer, [this, timer, answer = std::move(answer), name, waitMs] {
      QWidget* modal = QApplication::activeModalWidget();
      if (answered_) {  // watching what the answer left behind
        const bool leftOpen = modal && modal == answeredModal_;
        if (leftOpen && !QTest::currentTestFailed() && clock_.elapsed() > waitMs)
          QTest::qFail("the answer left its modal open", __FILE__, __LINE__);
        if (QTest::currentTestFailed()) {
          if (modal) Dismiss(modal);
        } else if (!leftOpen) {
          timer->stop();
        }
        return;
      }
      if (modal && modal->isVisible() && (name.isEmpty() || modal->objectName() == name)) {
        timer->stop();  // the answer may run event loops of its own
        answered_ = true;
        answeredModal_ = modal;
        answer(modal);
        // Watch on: to see the modal close, or to close it after a failure.
        clock_.start();
        timer->start();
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
  static void Dismiss(QWidget* modal) {
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else
      modal->close();
  }

  std::unique_ptr<QTimer> timer_;
  QElapsedTimer clock_;
  QPointer<QWidget> answeredModal_;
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
