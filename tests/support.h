// Helpers shared by the window's tests.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QTest>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "form1.h"

// Runs `answer` on the next modal widget once it is shown, so a test can
// drive a dialog that a click opens with exec(). With a name, only a modal
// of that objectName is answered, so one click can meet two dialogs in turn.
// If none appears within the wait, answered() stays false. The answer is
// withdrawn when this object goes, so it never runs on a later dialog.
//
// A modal that no answer is waiting for would wait for a press that never
// comes: it fails the test at once, with its name, and is closed.
//
// A failed check inside `answer` only returns from it, and the modal's own
// event loop would then wait for a press that never comes. So once the test
// has failed, this modal and any that follow it are closed for as long as
// this object lives; a modal the answer leaves open fails the test after
// the wait.
class ModalAnswer {
 public:
  explicit ModalAnswer(std::function<void(QWidget*)> answer, QString name = {}, int waitMs = 5000)
      : timer_(std::make_unique<QTimer>()), name_(std::move(name)) {
    Live().push_back(this);
    Watch();
    QTimer* timer = timer_.get();
    timer->setInterval(5);
    clock_.start();
    QObject::connect(timer, &QTimer::timeout, timer, [this, timer, answer = std::move(answer), waitMs] {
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
      if (modal && modal->isVisible() && Waits(modal)) {
        timer->stop();  // the answer may run event loops of its own
        answered_ = true;
        answeredModal_ = modal;
        answer(modal);
        // Watch on: to see the modal close, or to close it after a failure.
        clock_.start();
        timer->start();
      } else if (clock_.elapsed() > waitMs) {
        timer->stop();
        waiting_ = false;
      }
    });
    timer->start();
  }
  ~ModalAnswer() { std::erase(Live(), this); }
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

  bool Waits(const QWidget* modal) const {
    return waiting_ && !answered_ && (name_.isEmpty() || modal->objectName() == name_);
  }

  static std::vector<ModalAnswer*>& Live() {
    static std::vector<ModalAnswer*> live;
    return live;
  }

  // One watch for the process, from the first answer or window on.
  static void Watch() {
    static QPointer<QTimer> watch;
    if (watch) return;
    watch = new QTimer(qApp);
    watch->setInterval(5);
    QObject::connect(watch, &QTimer::timeout, [] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || !modal->isVisible()) return;
      for (const ModalAnswer* live : Live())
        if (live->Waits(modal) || live->answeredModal_ == modal) return;
      const QByteArray message = "a modal no answer was waiting for: '" + modal->objectName().toUtf8() + "' (" +
                                 modal->metaObject()->className() + ", titled '" + modal->windowTitle().toUtf8() +
                                 "')";
      if (QTest::currentTestFunction() && !QTest::currentTestFailed())
        QTest::qFail(message.constData(), __FILE__, __LINE__);
      else
        qWarning("%s", message.constData());
      Dismiss(modal);
    });
    watch->start();
  }

  std::unique_ptr<QTimer> timer_;
  QString name_;
  QElapsedTimer clock_;
  QPointer<QWidget> answeredModal_;
  bool answered_ = false;
  bool waiting_ = true;

  friend class LessonWindow;
};

// A lesson window, shown and active, and its controls by name.
class LessonWindow {
 protected:
  bool Open() {
    ModalAnswer::Watch();
    form = std::make_unique<TForm1>();
    form->show();
    return QTest::qWaitForWindowActive(form.get());
  }

  // A lesson key pressed where the focus is; an input dialog it opens gets
  // `typed`, and an error box that follows is closed with OK.
  void Key(QKeyCombination key, const QString& typed = QStringLiteral("10")) {
    ModalAnswer dialog(
        [&](QWidget* modal) {
          QTest::keyClicks(modal->findChild<QLineEdit*>(QStringLiteral("Value")), typed);
          modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        },
        QStringLiteral("PromptDialog"));
    ModalAnswer error([](QWidget* modal) { qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click(); },
                      QStringLiteral("ErrorBox"));
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : form.get(), key.key(), key.keyboardModifiers());
    // The offscreen platform does not hand the activation back after a dialog.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
  }

  template <class T = QWidget>
  T* control(const char* name) const {
    auto* w = form->findChild<T*>(QString::fromLatin1(name));
    if (!w) qFatal("no control %s", name);
    return w;
  }

  std::unique_ptr<TForm1> form;
};
