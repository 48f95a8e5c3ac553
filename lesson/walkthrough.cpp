// The walk-through of the sample program: Start loads g, each Next executes
// one statement of lines 5 to 8 and a fifth ends the program, Stop resets.
// Errors are not caught here: they end the step where they arise, and what
// was done before stays done. Each Start and Next press first remembers
// what the lesson looked like, so a step back restores it without replaying.
#include <array>

#include "form1.h"
#include "numbers.h"
#include "prompt.h"
#include "ui_form1.h"
#include "walkthrough.h"
#include "widgets.h"

int StepNo = 0;
double Mass = 0;
double Force = 0;

namespace {
// The number library speaks UTF-16 strings; the window speaks QString.
QString Format(const char16_t* pattern, double value) {
  return QString::fromStdU16String(FormatByPattern(pattern, value));
}

double ReadMass(const QString& text) { return StoreDouble(TextToNumber(text.toStdU16String())); }

// The text labels of the lines that light up, lines 5 to 8.
std::array<QWidget*, 4> Lines(const Ui::TForm1& ui) { return {ui.Label11, ui.Label12, ui.Label14, ui.Label16}; }
std::array<MemoryCell*, 3> Cells(const Ui::TForm1& ui) { return {ui.Edit1, ui.Edit2, ui.Edit3}; }
}  // namespace

void TForm1::Remember() {
  Snapshot s{StepNo, Mass, Force, {}, {}, {}, ui->Memo1->lines(), ui->SpeedButton1->isEnabled(),
             ui->SpeedButton2->isEnabled()};
  for (size_t i = 0; i < s.lines.size(); ++i) s.lines[i] = Color(Lines(*ui)[i]);
  for (size_t i = 0; i < s.cellTexts.size(); ++i) {
    s.cellTexts[i] = Cells(*ui)[i]->text();
    s.cellColors[i] = Color(Cells(*ui)[i]);
  }
  history_.push_back(std::move(s));
}

void TForm1::Restore(const Snapshot& s) {
  StepNo = s.stepNo;
  Mass = s.mass;
  Force = s.force;
  for (size_t i = 0; i < s.lines.size(); ++i) SetColor(Lines(*ui)[i], s.lines[i]);
  for (size_t i = 0; i < s.cellTexts.size(); ++i) {
    Cells(*ui)[i]->setText(s.cellTexts[i]);
    SetColor(Cells(*ui)[i], s.cellColors[i]);
  }
  ui->Memo1->clear();
  for (const QString& line : s.screen) ui->Memo1->appendLine(line);
  ui->SpeedButton1->setEnabled(s.start);
  ui->SpeedButton2->setEnabled(s.next);
}

void TForm1::StepBack(QObject*) {
  if (history_.empty()) return;
  const Snapshot last = std::move(history_.back());
  history_.pop_back();
  Restore(last);
}

void TForm1::SpeedButton1Click(QObject*) {
  Remember();
  StepNo = 0;
  ui->SpeedButton1->setEnabled(false);
  ui->SpeedButton2->setEnabled(true);
  ui->Edit1->setText(QStringLiteral("9,81"));
  SetColor(ui->Edit1, clYellow());
}

void TForm1::SpeedButton2Click(QObject*) {
  Remember();
  StepNo = StepNo + 1;
  if (StepNo == 1) {
    SetColor(ui->Label11, clYellow());
    SetColor(ui->Edit1, clInfoBk());
    ui->Memo1->appendLine(QStringLiteral("Введіть масу: "));
  }
  if (StepNo == 2) {
    SetColor(ui->Label11, clBtnFace());
    SetColor(ui->Label12, clYellow());
    Mass = ReadMass(PromptText(QStringLiteral("Введіть число"), QStringLiteral("Введіть масу"), QString()));
    ui->Edit2->setText(Format(u"0.###", Mass));
    SetColor(ui->Edit2, clYellow());
    ui->Memo1->clear();
    ui->Memo1->appendLine(QStringLiteral("Введіть масу: ") + ui->Edit2->text());
  }
  if (StepNo == 3) {
    SetColor(ui->Label12, clBtnFace());
    SetColor(ui->Label14, clYellow());
    SetColor(ui->Edit2, clLime());
    Force = StoreDouble(GravityConst * Extended(Mass));
    ui->Edit3->setText(Format(u"0.#####", Force));
    SetColor(ui->Edit1, clLightOrange());
    SetColor(ui->Edit2, clLightOrange());
    SetColor(ui->Edit3, clYellow());
  }
  if (StepNo == 4) {
    SetColor(ui->Label14, clBtnFace());
    SetColor(ui->Label16, clYellow());
    ui->Memo1->appendLine(QStringLiteral("Сила тяжіння: ") + Format(u"#.#####", Force));
    SetColor(ui->Edit1, clInfoBk());
    SetColor(ui->Edit2, clInfoBk());
    SetColor(ui->Edit3, clLightOrange());
  }
  if (StepNo == 5) {
    SetColor(ui->Label16, clBtnFace());
    ui->SpeedButton2->setEnabled(false);
    SetColor(ui->Edit1, clInfoBk());
    SetColor(ui->Edit2, clInfoBk());
    SetColor(ui->Edit3, clInfoBk());
  }
}

void TForm1::SpeedButton3Click(QObject*) {
  history_.clear();
  StepNo = 0;
  ui->SpeedButton1->setEnabled(true);
  ui->SpeedButton2->setEnabled(false);
  for (QWidget* line : Lines(*ui)) SetColor(line, clBtnFace());
  ui->Edit1->setText(QStringLiteral("   ?!"));
  ui->Edit2->setText(QStringLiteral("   ?!"));
  ui->Edit3->setText(QStringLiteral("        ?!"));
  for (QWidget* cell : Cells(*ui)) SetColor(cell, clInfoBk());
  ui->Memo1->clear();
  FocusSink();
}
