/*
 * Asks Qt for the system locale's decimal point and narrows it to one UTF-16 unit, keeping nothing
 * between calls.
 */
#include "regional.h"

#include <QLocale>

char16_t DecimalMarkFrom(const QString& decimalPoint) {
  return decimalPoint.size() == 1 ? decimalPoint.front().unicode() : u'.';
}

char16_t SystemDecimalMark() { return DecimalMarkFrom(QLocale::system().decimalPoint()); }
