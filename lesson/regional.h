// Where the decimal separator comes from on this platform: Qt's view of the
// user's regional settings (on Linux LC_ALL, then LC_NUMERIC, then LANG).
#pragma once

#include <QString>

// The separator for a locale's decimal point: that character when it is a
// single UTF-16 unit, "." otherwise.
char16_t DecimalMarkFrom(const QString& decimalPoint);

// The separator of the user's regional settings.
char16_t SystemDecimalMark();
