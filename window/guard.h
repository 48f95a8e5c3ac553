// The boundary between Qt's event dispatch and the lesson's handlers.
// Qt does not support exceptions unwinding through its frames, so every
// handler runs inside RunGuarded, which hands what escapes to the reporter
// the shell has installed.
#pragma once

#include <QString>

#include <functional>
#include <utility>

using ErrorReporter = std::function<void(const QString& message)>;

// Replaces the reporter; the default writes the message to standard error.
void SetErrorReporter(ErrorReporter reporter);

// Reports the exception being handled; called only from a catch block.
void ReportCurrentException() noexcept;

// Runs the handler; an exception that escapes it ends it there and is reported.
// The handler is taken as it is, not wrapped: every event of the process
// passes through here, and a wrapper would allocate for each.
template <class Handler>
void RunGuarded(Handler&& handler) noexcept {
  try {
    std::forward<Handler>(handler)();
  } catch (...) {
    ReportCurrentException();
  }
}
