#include "guard.h"

#include <cstdio>
#include <exception>

#include "numbers.h"

namespace {
ErrorReporter& Reporter() {
  static ErrorReporter reporter = [](const QString& message) {
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
  };
  return reporter;
}

void ReportError(const QString& message) { Reporter()(message); }
}  // namespace

void SetErrorReporter(ErrorReporter reporter) { Reporter() = std::move(reporter); }

void ReportCurrentException() noexcept {
  // The reporter itself may fail (a box that cannot be shown); that must not
  // escape into Qt either.
  try {
    try {
      throw;
    } catch (const NumberError& error) {
      // Whole, U+0000 included: what() would end there, inside a typed text.
      const std::string& message = error.Message();
      ReportError(QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size())));
    } catch (const std::exception& error) {
      ReportError(QString::fromUtf8(error.what()));
    } catch (...) {
      ReportError(QStringLiteral("Unknown error"));
    }
  } catch (...) {
    std::fputs("An error could not be reported\n", stderr);
  }
}
