// Where the decimal separator comes from on this platform: on Windows the
// user's Region settings, read again whenever the system announces a change;
// elsewhere Qt's view of the environment (LC_ALL, then LC_NUMERIC, then LANG),
// which cannot change while the program runs.
#pragma once

#include <QString>

// The separator for a locale's decimal point: that character when it is a
// single UTF-16 unit, "." otherwise.
char16_t DecimalMarkFrom(const QString& decimalPoint);

// The separator of the user's regional settings.
char16_t SystemDecimalMark();

// From now on, every announcement of changed settings sets DecimalMark to
// SystemDecimalMark() again; on Windows that is WM_SETTINGCHANGE and the
// "TaskbarCreated" message. Needs the application object; elsewhere a no-op.
void FollowRegionalChanges();
