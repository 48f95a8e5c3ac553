/*
 * Turns a cell's role, or whether a line is lit, into a colour and a description, and puts both on
 * a widget; the resting looks have an empty description.
 */
#include "look.h"

#include "widgets.h"

Look CellLook(Role role) {
  switch (role) {
    case Role::Rest: return {clInfoBk(), QString()};
    case Role::Written: return {clYellow(), QStringLiteral("запис")};
    case Role::Read: return {clLightOrange(), QStringLiteral("читання")};
    // Described in the same word as Read; only the colour differs.
    case Role::Operand: return {clLime(), QStringLiteral("читання")};
  }
  return {clInfoBk(), QString()};
}

Look LineLook(bool lit) {
  return lit ? Look{clYellow(), QStringLiteral("виконується")} : Look{clBtnFace(), QString()};
}

void Show(QWidget* control, const Look& look) {
  SetColor(control, look.color);
  if (control->accessibleDescription() != look.description) control->setAccessibleDescription(look.description);
}
