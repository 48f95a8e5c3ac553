// What a screen reader needs beyond what Qt tells it of the window's own
// widgets: roles that keep its focus tracking inside the window, and one
// way to say a sentence whatever has the focus.
#pragma once

#include <QString>
#include <QWidget>

// What Qt does not give: the window as a window and the bevelled panels as
// named groups (Qt shows a QFrame with a window-like role, and a screen
// reader that takes such a panel for the window drops every focus change
// inside it), the cells' text in one run of attributes, and the announcer
// as a notification. Installed once, before the first control is created.
void InstallAccessibleRoles();

// Speaks one message to a screen reader, whatever has the focus. Where Qt
// has announcement events (6.8) it sends one; before that it shows itself
// anew as a notification whose name is the message, which a screen reader
// speaks from anywhere. It has no size, so nothing of it is ever seen.
// While its window is not active (a dialog has just closed over it) the
// message waits for the window's activation, so that the screen reader's
// own words on the window coming back do not cut it short.
class Announcer : public QWidget {
  Q_OBJECT

 public:
  explicit Announcer(QWidget* parent);
  void Announce(const QString& message);
  // The last message, for the notification's name.
  QString message() const { return message_; }

 signals:
  // Each message as it goes out.
  void announced(const QString& message);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Speak();

  QString message_;
  bool pending_ = false;
};
