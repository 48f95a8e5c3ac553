// The modal input dialog in which the learner types a value.
#pragma once

#include <QString>

class QLineEdit;

// Shows a dialog centred on the screen with the caption as its title, the
// prompt above a one-line field holding the default text (selected, at most
// 255 characters), and OK and Cancel. Returns the field's text after OK and
// the default text after Cancel, Escape or closing the dialog.
QString PromptText(const QString& caption, const QString& prompt, const QString& defaultText);

// Keeps what is pasted or dropped into a one-line field on its line, as a
// browser's text field does: line breaks that end the inserted text go,
// the others become blanks.
void KeepOnOneLine(QLineEdit* field);
