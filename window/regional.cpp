#include "regional.h"

#ifdef Q_OS_WIN
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QPointer>

#include <windows.h>
#else
#include <QLocale>
#endif

#include "numbers.h"

char16_t DecimalMarkFrom(const QString& decimalPoint) {
  return decimalPoint.size() == 1 ? decimalPoint.front().unicode() : u'.';
}

#ifdef Q_OS_WIN
// Asked by name, not through the thread's locale id that QLocale::system()
// keeps from start-up, so that a new Region format counts as much as a new
// separator within the old one.
char16_t SystemDecimalMark() {
  wchar_t item[LOCALE_NAME_MAX_LENGTH];
  const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, item, LOCALE_NAME_MAX_LENGTH);
  if (length <= 0) return u'.';
  return DecimalMarkFrom(QString::fromWCharArray(item, length - 1));
}

namespace {
class RegionalChanges final : public QAbstractNativeEventFilter {
 public:
  // Explorer broadcasts "TaskbarCreated" when it restarts, as after a new
  // sign-in; the settings may have changed meanwhile.
  RegionalChanges() : taskbarCreated_(RegisterWindowMessageW(L"TaskbarCreated")) {}

  bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override {
    const auto* msg = static_cast<const MSG*>(message);
    if (msg->message == WM_SETTINGCHANGE || (taskbarCreated_ != 0 && msg->message == taskbarCreated_))
      SetDecimalMark(SystemDecimalMark());
    return false;  // Qt still sees the message
  }

 private:
  UINT taskbarCreated_;
};
}  // namespace

void FollowRegionalChanges() {
  static RegionalChanges filter;
  // Once per application object; the filter outlives each one.
  static QPointer<QCoreApplication> installedOn;
  if (installedOn == QCoreApplication::instance()) return;
  installedOn = QCoreApplication::instance();
  installedOn->installNativeEventFilter(&filter);
}
#else
char16_t SystemDecimalMark() { return DecimalMarkFrom(QLocale::system().decimalPoint()); }

void FollowRegionalChanges() {}
#endif
