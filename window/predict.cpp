/*
 * Builds a panel with three alternative answer rows (line buttons, tick boxes, a text field) and
 * shows the row that fits the current question. ShowAnswers drives it: it offers a fresh question,
 * measures the panel, grows the window by that height and sets the focus. Input leaves as signals,
 * and chosen roles come back through ShowChosen. Line questions also take digit keys, caught by a
 * filter on the whole application.
 */
#include "predict.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "prompt.h"

namespace {
constexpr int kPixelSize = 24;  // the listing's

QFont Big(int pixels) {
  QFont font(QStringLiteral("Arial"));
  font.setStyleStrategy(QFont::NoFontMerging);
  font.setPixelSize(pixels);
  font.setBold(true);
  return font;
}

QLabel* Label(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  return label;
}

QPushButton* Button(const QString& text, const QString& name, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setAutoDefault(false);
  return button;
}
}  // namespace

AnswerPanel::AnswerPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("AnswerPanel"));
  setAccessibleName(QStringLiteral("Відповідь"));
  setToolTip(QStringLiteral("Передбач: F6 вмикає й вимикає; Page Down показує крок"));
  setFont(Big(kPixelSize));
  // Ticks as large as their letters, to hit on a whiteboard.
  setStyleSheet(QStringLiteral("QCheckBox::indicator { width: 24px; height: 24px; }"));
  setAutoFillBackground(true);
  auto* rows = new QVBoxLayout(this);
  rows->setContentsMargins(12, 4, 12, 4);

  lines_ = new QWidget(this);
  auto* lineRow = new QHBoxLayout(lines_);
  lineRow->setContentsMargins(0, 0, 0, 0);
  lineRow->addWidget(Label(QStringLiteral("Рядок:"), lines_));
  for (int line = 1; line <= 9; ++line) {
    QPushButton* button = Button(QString::number(line), QStringLiteral("Line%1").arg(line), lines_);
    button->setAccessibleName(QStringLiteral("Рядок %1").arg(line));
    button->setFixedWidth(56);
    connect(button, &QPushButton::clicked, this, [this, line] { emit answered(Answer(line)); });
    lineRow->addWidget(button);
  }
  lineRow->addStretch();
  rows->addWidget(lines_);

  cells_ = new QWidget(this);
  auto* cellRow = new QHBoxLayout(cells_);
  cellRow->setContentsMargins(0, 0, 0, 0);
  const char* const names[] = {"g", "m", "F"};
  const QString verbs[] = {QStringLiteral("читає"), QStringLiteral("записує")};
  for (int verb = 0; verb < 2; ++verb) {
    cellRow->addWidget(Label(verbs[verb] + u':', cells_));
    for (std::size_t cell = 0; cell < 3; ++cell) {
      auto* box = new QCheckBox(QString::fromLatin1(names[cell]), cells_);
      box->setObjectName(QStringLiteral("%1%2").arg(QString::fromLatin1(names[cell]), verb ? u"Written" : u"Read"));
      box->setAccessibleName(QString::fromLatin1(names[cell]) + u' ' + verbs[verb]);
      parts_[cell][verb] = box;
      // By the learner only: ShowChosen's ticks are the engine's own.
      connect(box, &QCheckBox::clicked, this, [this, cell] {
        // The click arrives after the box has changed, so both boxes are read afresh: ticking
        // written on F while read is ticked emits chose(2, Role::Operand), and unticking read then
        // emits Role::Written.
        const bool read = parts_[cell][0]->isChecked(), written = parts_[cell][1]->isChecked();
        emit chose(cell, read && written ? Role::Operand : written ? Role::Written : read ? Role::Read : Role::Rest);
      });
      cellRow->addWidget(box);
    }
    cellRow->addSpacing(16);
  }
  QPushButton* cellsAnswer = Button(QStringLiteral("Відповісти"), QStringLiteral("CellsAnswer"), cells_);
  cellRow->addWidget(cellsAnswer);
  cellRow->addStretch();
  connect(cellsAnswer, &QPushButton::clicked, this, &AnswerPanel::cellsAnswered);
  rows->addWidget(cells_);

  value_ = new QWidget(this);
  auto* valueRow = new QHBoxLayout(value_);
  valueRow->setContentsMargins(0, 0, 0, 0);
  valueName_ = Label(QString(), value_);
  field_ = new QLineEdit(value_);
  field_->setObjectName(QStringLiteral("ValueAnswer"));
  field_->setMaxLength(255);
  KeepOnOneLine(field_);
  QPushButton* valueAnswer = Button(QStringLiteral("Відповісти"), QStringLiteral("ValueAnswerButton"), value_);
  const auto answer = [this] { emit answered(Answer(field_->text().toStdString())); };
  // QLineEdit sends returnPressed only while its validator accepts the text; the one from
  // KeepOnOneLine accepts everything, so Enter answers even with an empty field.
  connect(field_, &QLineEdit::returnPressed, this, answer);
  connect(valueAnswer, &QPushButton::clicked, this, answer);
  valueRow->addWidget(valueName_);
  valueRow->addWidget(field_, 1);
  valueRow->addWidget(valueAnswer);
  rows->addWidget(value_);

  QApplication::instance()->installEventFilter(this);
  hide();
}

void AnswerPanel::Offer(const Question& question) {
  offered_ = question;
  lines_->setVisible(question.kind == Question::Kind::Line);
  cells_->setVisible(question.kind == Question::Kind::Cells);
  value_->setVisible(question.kind == Question::Kind::Value);
  ShowChosen({});
  field_->clear();
  if (question.kind == Question::Kind::Value) {
    const QString name = QString::fromLatin1(question.cell == LessonState::M ? "m" : "F");
    valueName_->setText(name + QStringLiteral(" ="));
    // Named by itself, not by the label: a label's text changed while it
    // was hidden may reach a screen reader late.
    field_->setAccessibleName(QStringLiteral("Значення ") + name);
  }
}

void AnswerPanel::FocusAnswer() {
  // A line is chosen by the digit keys wherever the focus is.
  if (offered_.kind == Question::Kind::Value) field_->setFocus(Qt::OtherFocusReason);
  if (offered_.kind == Question::Kind::Cells) parts_[0][0]->setFocus(Qt::OtherFocusReason);
}

// The reverse of the mapping in the click handler: Operand ticks both boxes, Rest neither.
// setChecked does not emit clicked, so no chose signal comes back from here.
void AnswerPanel::ShowChosen(const std::array<Role, 3>& chosen) {
  for (std::size_t cell = 0; cell < chosen.size(); ++cell) {
    parts_[cell][0]->setChecked(chosen[cell] == Role::Read || chosen[cell] == Role::Operand);
    parts_[cell][1]->setChecked(chosen[cell] == Role::Written || chosen[cell] == Role::Operand);
  }
}

bool AnswerPanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !isVisible() || !lines_->isVisible()) return false;
  // A key may pass the filter first at the QWindow, which is no QWidget; it goes on from there and
  // is answered at the widget.
  auto* widget = qobject_cast<QWidget*>(watched);
  // Digits typed in another window, or while a modal dialog such as PromptText's is up, stay with
  // it.
  if (!widget || widget->window() != window() || QApplication::activeModalWidget()) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() < Qt::Key_1 || key->key() > Qt::Key_9) return false;
  // Keypad digits count; a digit with Ctrl, Alt or Shift goes on to its usual receiver.
  if (key->modifiers() & ~Qt::KeypadModifier) return false;
  emit answered(Answer(key->key() - Qt::Key_0));
  // Consumed, so the key does not also reach the focused widget or its parents and answer twice.
  return true;
}

void ShowAnswers(QWidget* window, AnswerPanel* panel, const Question* question) {
  if (!question) {
    // The window keeps its height here; shrinking it is left to the caller.
    panel->hide();
    return;
  }
  // The panel starts at the window's present bottom edge, so at each call the height must be the
  // one without the panel. With 600 pixels and a panel of 50 the window becomes 650; a second call
  // without a reset would start from 650 and make it 700.
  const int top = window->height();
  // The same question shown again keeps its ticks and typed text; one shown after a hide is
  // offered afresh.
  const bool fresh = panel->isHidden() || panel->Offered() != *question;
  if (fresh) panel->Offer(*question);
  // As high as the rows the question's kind shows.
  panel->layout()->activate();
  const int height = panel->sizeHint().height();
  panel->setGeometry(0, top, window->width(), height);
  window->setFixedSize(window->width(), top + height);
  panel->show();
  // Only for a fresh question, so a repeated call does not pull the focus away from where the
  // learner is working.
  if (fresh) panel->FocusAnswer();
}
