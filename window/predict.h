// The learner's answers to predict mode's question, under the caption
// strip while a question waits for one: a button for each line of the
// listing, the cells' parts to tick, or a field for the value.
#pragma once

#include <QWidget>

#include "prediction.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class AnswerPanel : public QWidget {
  Q_OBJECT

 public:
  explicit AnswerPanel(QWidget* parent);
  // Offers the answers of the question's kind, empty for a new question.
  void Offer(const Question& question);

 signals:
  void answered(const Answer& answer);

 protected:
  // The digit keys 1 to 9 choose a line, wherever the focus is in the window.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* lines_;
  QWidget* cells_;
  QWidget* value_;
  QLabel* valueName_;
  QLineEdit* field_;
  QCheckBox* parts_[3][2];  // [g, m, F][read, written]
};

// Shows the panel under what the window shows now, growing the window by
// its height, with the question's answers (a value's field takes the
// focus); or hides it.
void ShowAnswers(QWidget* window, AnswerPanel* panel, const Question* question);
