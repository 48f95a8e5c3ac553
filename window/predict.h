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
  // The question last offered.
  const Question& Offered() const { return offered_; }
  // Ticks the cells' parts as they are chosen (Operand: both).
  void ShowChosen(const std::array<Role, 3>& chosen);
  // The focus to the first answer to type or tick: the value's field, the
  // first of the cells' ticks.
  void FocusAnswer();

 signals:
  // A line or a typed value.
  void answered(const Answer& answer);
  // A cell's part ticked or unticked, and the cells' answer given.
  void chose(std::size_t cell, Role role);
  void cellsAnswered();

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
  Question offered_;
};

// Shows the panel under what the window shows now, growing the window by
// its height, with the question's answers, offered afresh for a question
// other than the one it shows (its first answer then takes the focus); or
// hides it.
void ShowAnswers(QWidget* window, AnswerPanel* panel, const Question* question);
