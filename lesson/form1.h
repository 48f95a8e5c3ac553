// The lesson window: the program listing, the memory cells, the screen and
// the Start, Next and Stop buttons, laid out in form1.ui.
#pragma once

#include <QColor>
#include <QKeyCombination>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace Ui {
class TForm1;
}

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // How the window learns the decimal separator when the regional settings
  // change; SystemDecimalMark unless a test puts another reading in.
  void SetDecimalMarkReader(std::function<char16_t()> reader);

  // Handlers, one per event, named after their control and event.
  void FormActivate(QObject* Sender);
  void Edit1Click(QObject* Sender);
  void Edit2Click(QObject* Sender);
  void Edit3Click(QObject* Sender);
  void Memo1Click(QObject* Sender);
  void SpeedButton1Click(QObject* Sender);
  void SpeedButton2Click(QObject* Sender);
  void SpeedButton3Click(QObject* Sender);
  // The lesson's keys, wherever the focus is in this window: each presses
  // its button as a click would. Key becomes {} when it was one of them.
  void FormKeyDown(QObject* Sender, QKeyCombination& Key);
  // The window and the walk-through as they were before the last Start or
  // Next press of this run; nothing once Stop has ended the run.
  void StepBack(QObject* Sender);

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Everything a Start or Next press can change.
  struct Snapshot {
    int stepNo;
    double mass, force;
    std::array<QColor, 4> lines;  // lines 5 to 8
    std::array<QString, 3> cellTexts;
    std::array<QColor, 3> cellColors;
    QStringList screen;
    bool start, next;
  };

  void FocusSink();
  void Remember();
  void Restore(const Snapshot& snapshot);

  std::unique_ptr<Ui::TForm1> ui;
  std::function<char16_t()> decimalMarkReader_;
  bool activated_ = false;
  std::vector<Snapshot> history_;  // one per Start or Next press of the run
};

// Fonts the window asks for by name, and the free ones that stand in for
// them where they are missing (Liberation's metric twins, PT Serif).
void RegisterFontSubstitutes();
