// The boundary between Qt's event dispatch and the lesson's handlers.
// Qt does not support exceptions unwinding through its frames, so every
// handler runs inside RunGuarded, which hands what escapes to the reporter
// the shell has installed.
#pragma once

#include <QString>

#include <functional>

using ErrorReporter = std::function<void(const QString& message)>;

// Replaces the reporter; the default writes the message to standard error.
void SetErrorReporter(ErrorReporter reporter);
void ReportError(const QString& message);

// Runs the handler; an exception that escapes it ends it there and is reported.
void RunGuarded(const std::function<void()>& handler) noexcept;
