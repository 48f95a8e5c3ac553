// How the window shows the lesson's roles: each has one colour and one
// description that a screen reader speaks. This is the only place either is
// chosen.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include "lesson.h"

struct Look {
  QColor color;
  QString description;
};

Look CellLook(Role role);
Look LineLook(bool lit);

// Colours the control and tells a screen reader what the colour means. Qt
// announces each description change, so only real changes are passed on.
void Show(QWidget* control, const Look& look);
