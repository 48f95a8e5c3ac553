// Where the decimal separator comes from on this platform: on Windows the
// user's Region settings, read again whenever the system announces a change;
// elsewhere Qt's view of the environment (LC_ALL, then LC_NUMERIC, then LANG),
// which cannot change while the program runs.
#pragma once

#include <QString>

// The separator for a locale's decimal point: that character when it is a
// single UTF-16 unit, "." otherwise.
char16_t DecimalMarkFrom(const QString& decimalPoint);

// The separator of the user's regional settings; the one in use when they
// cannot be read.
char16_t SystemDecimalMark();

// From now on, every announcement of changed settings sets DecimalMark to
// SystemDecimalMark() again; on Windows that is WM_SETTINGCHANGE and the
// "TaskbarCreated" message, which then go on to Qt's own handlers (theme,
// fonts, screens). Needs the application object; elsewhere a no-op. Called
// again, it puts its filter before any installed since.
void FollowRegionalChanges();

#ifdef Q_OS_WIN
// How the separator is read: GetLocaleInfoEx for the user's default locale
// and LOCALE_SDECIMAL, returning what it returns (0 on failure). A test puts
// a failing one in.
using SeparatorCall = int (*)(wchar_t* data, int size);
void SetSeparatorCall(SeparatorCall call);
#endif
