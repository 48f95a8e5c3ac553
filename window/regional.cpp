#include "regional.h"

#ifdef Q_OS_WIN
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include <windows.h>
#else
#include <QLocale>
#endif

#include "numbers.h"

char16_t DecimalMarkFrom(const QString& decimalPoint) {
  return decimalPoint.size() == 1 ? decimalPoint.front().unicode() : u'.';
}

#ifdef Q_OS_WIN
namespace {
// Asked by name, not through the thread's locale id that QLocale::system()
// keeps from start-up, so that a new Region format counts as much as a new
// separator within the old one.
int UserSeparator(wchar_t* data, int size) {
  return GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, data, size);
}
SeparatorCall separatorCall = UserSeparator;
}  // namespace

void SetSeparatorCall(SeparatorCall call) { separatorCall = call ? call : UserSeparator; }

char16_t SystemDecimalMark() {
  wchar_t item[LOCALE_NAME_MAX_LENGTH];
  const int length = separatorCall(item, LOCALE_NAME_MAX_LENGTH);
  // A failed call may leave the buffer as it found it, or half written.
  if (length <= 0 || length > LOCALE_NAME_MAX_LENGTH) return DecimalMark();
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
    return false;  // Qt's own handlers still see it
  }

 private:
  UINT taskbarCreated_;
};
}  // namespace

void FollowRegionalChanges() {
  // Outlives every application object. Installing it again moves it to the front.
  static RegionalChanges filter;
  QCoreApplication::instance()->installNativeEventFilter(&filter);
}
#else
char16_t SystemDecimalMark() { return DecimalMarkFrom(QLocale::system().decimalPoint()); }

void FollowRegionalChanges() {}
#endif
