#include "tracetable.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QShortcut>

#include <stdexcept>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "accessibility.h"
#include "guard.h"
#include "look.h"
#include "trace.h"
#include "worksheet.h"

namespace {
QString Q(const std::string& text) { return QString::fromStdString(text); }

enum Column { StepColumn, LineColumn, StatementColumn, GColumn, MColumn, FColumn, ScreenColumn, kColumns };

QTableWidgetItem* Item(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  // Not selectable: nothing is, and a screen reader would say "not selected" of each.
  item->setFlags(Qt::ItemIsEnabled);
  return item;
}
}  // namespace

QString CellWords(const Cell& cell) {
  const QString description = CellLook(cell.role).description;
  const QString text = Q(Trimmed(cell.text));
  return description.isEmpty() ? text : text + QStringLiteral(", ") + description;
}

TraceTable::TraceTable(QWidget* lessonWindow, ListingLine line)
    : QWidget(lessonWindow, Qt::Window), table_(new QTableWidget(0, kColumns, this)), line_(std::move(line)) {
  setObjectName(QStringLiteral("TraceTable"));
  setWindowTitle(QStringLiteral("Трасувальна таблиця"));
  QFont font = this->font();
  font.setFamily(QStringLiteral("Arial"));
  font.setPixelSize(18);
  setFont(font);

  table_->setObjectName(QStringLiteral("TraceRows"));
  table_->setAccessibleName(windowTitle());
  table_->horizontalHeader()->setFont(font);
  table_->setHorizontalHeaderLabels({QStringLiteral("Крок"), QStringLiteral("Рядок"), QStringLiteral("Оператор"),
                                     QStringLiteral("g"), QStringLiteral("m"), QStringLiteral("F"),
                                     QStringLiteral("Екран")});
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  table_->horizontalHeader()->setStretchLastSection(true);
  // No selection: its highlight would hide the colours of the values. The
  // current row is where the arrow keys are; Enter chooses it.
  table_->setSelectionMode(QAbstractItemView::NoSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setWordWrap(true);
  connect(table_, &QTableWidget::clicked, this, [this](const QModelIndex& index) { emit rowChosen(index.row()); });
  connect(table_, &QTableWidget::activated, this, [this](const QModelIndex& index) { emit rowChosen(index.row()); });

  auto* close = new QPushButton(QStringLiteral("Закрити"), this);
  close->setObjectName(QStringLiteral("CloseTrace"));
  close->setToolTip(Q("Закрити таблицю: " + KeyNames(Command::Trace)));
  close->setAccessibleDescription(close->toolTip());
  close->setFocusPolicy(Qt::TabFocus);
  connect(close, &QPushButton::clicked, this, &TraceTable::closeRequested);

  blank_ = new QCheckBox(QStringLiteral("Порожні значення (домашнє завдання)"), this);
  blank_->setObjectName(QStringLiteral("BlankWorksheet"));
  save_ = new QPushButton(QStringLiteral("Робочий аркуш (PDF)…"), this);
  save_->setObjectName(QStringLiteral("SaveWorksheet"));
  save_->setToolTip(QStringLiteral("Зберегти таблицю як робочий аркуш: Ctrl+S"));
  save_->setAccessibleDescription(save_->toolTip());
  connect(save_, &QPushButton::clicked, this, [this] { RunGuarded([this] { SaveWorksheet(); }); });
  auto* saveKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
  connect(saveKey, &QShortcut::activated, save_, &QPushButton::click);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(blank_);
  buttons->addWidget(save_);
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table_);
  layout->addLayout(buttons);
  announcer_ = new Announcer(this);
  table_->setFocus();  // where the focus goes when the window is activated
  resize(720, 494);
}

void TraceTable::closeEvent(QCloseEvent* event) {
  // The lesson's window decides: it hides this one when the table is closed.
  event->ignore();
  emit closeRequested();
}

void TraceTable::Render(const Lesson& lesson) {
  const std::vector<TraceRow> rows = TraceRows(lesson);
  table_->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const TraceRow& row = rows[r];
    const LessonState& after = row.after;
    table_->setItem(r, StepColumn, Item(QString::number(after.StepNo)));
    table_->setItem(r, LineColumn, Item(after.litLine ? QString::number(after.litLine) : QString()));
    QString statement = Q(TraceStatement(row, line_));
    if (!row.error.empty()) statement += QStringLiteral("\nПомилка: ") + Q(row.error);
    table_->setItem(r, StatementColumn, Item(statement));
    for (int i = 0; i < 3; ++i) {
      const Cell& cell = after.cells[i];
      QTableWidgetItem* item = Item(Q(Trimmed(cell.text)));
      const Look look = CellLook(cell.role);
      item->setBackground(look.color);
      item->setForeground(QColor(Qt::black));
      // The words once: as a description too, a screen reader would say them twice.
      item->setData(Qt::AccessibleTextRole, CellWords(cell));
      table_->setItem(r, GColumn + i, item);
    }
    QStringList screen;
    for (const std::string& printed : after.screen) screen << Q(printed);
    table_->setItem(r, ScreenColumn, Item(screen.join(u'\n')));
  }
  save_->setEnabled(!rows.empty());
  if (!rows.empty()) {
    table_->setCurrentCell(static_cast<int>(rows.size()) - 1, StepColumn);
    table_->scrollToBottom();
  }
}

void TraceTable::SaveWorksheet() {
  if (!save_->isEnabled()) return;
  const bool blank = blank_->isChecked();
  const QString file = QFileDialog::getSaveFileName(
      this, QStringLiteral("Зберегти робочий аркуш"),
      blank ? QStringLiteral("домашнє-завдання.pdf") : QStringLiteral("робочий-аркуш.pdf"), QStringLiteral("PDF (*.pdf)"));
  if (file.isEmpty()) return;
  // The task names the mass once the run has read it.
  const std::string m = Trimmed(TheLesson.cells[Lesson::M].text);
  const QString mass = m == "?!" ? QString() : Q(m);
  const QString error = WriteWorksheet(file, TheLesson, mass, blank);
  if (!error.isEmpty()) throw std::runtime_error(error.toStdString());  // the error box says it
}
