#include "tracetable.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

#include "accessibility.h"
#include "guard.h"
#include "look.h"
#include "trace.h"
#include "worksheet.h"

namespace {
QString Q(const std::string& text) { return QString::fromStdString(text); }

enum Column { StepColumn, LineColumn, StatementColumn, GColumn, MColumn, FColumn, ScreenColumn, kColumns };

// The widest line and the widest word of a column's texts.
struct TextWidths {
  int line = 0, word = 0;
};
TextWidths WidthsOf(const QTableWidget& table, int column) {
  TextWidths widths;
  const QFontMetrics metrics(table.font());
  for (int r = 0; r < table.rowCount(); ++r) {
    const QTableWidgetItem* item = table.item(r, column);
    if (!item) continue;
    for (const QString& line : item->text().split(u'\n')) {
      widths.line = std::max(widths.line, metrics.horizontalAdvance(line));
      for (const QString& word : line.split(u' ', Qt::SkipEmptyParts))
        widths.word = std::max(widths.word, metrics.horizontalAdvance(word));
    }
  }
  return widths;
}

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
  font.setPixelSize(kTextHeight);
  setFont(font);

  table_->setObjectName(QStringLiteral("TraceRows"));
  table_->setAccessibleName(windowTitle());
  table_->horizontalHeader()->setFont(font);
  table_->setHorizontalHeaderLabels({QStringLiteral("Крок"), QStringLiteral("Рядок"), QStringLiteral("Оператор"),
                                     QStringLiteral("g"), QStringLiteral("m"), QStringLiteral("F"),
                                     QStringLiteral("Екран")});
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // The statement and the screen take what the other columns leave (FitColumns).
  for (const int column : {StatementColumn, ScreenColumn})
    table_->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Fixed);
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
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

  buttons_ = new QGridLayout;
  buttons_->addWidget(save_, 1, 1);
  buttons_->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding), 1, 2);
  buttons_->addWidget(close_ = close, 1, 3);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table_);
  layout->addLayout(buttons_);
  // Narrower than the box and the buttons in one row, the box goes above them.
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  setMinimumSize(kCompact);
  table_->viewport()->installEventFilter(this);
  announcer_ = new Announcer(this);
  table_->setFocus();  // where the focus goes when the window is activated
  resize(kPreferred);
  ArrangeButtons();
}

void TraceTable::ArrangeButtons() {
  const QMargins margins = layout()->contentsMargins();
  const int oneRow = margins.left() + blank_->sizeHint().width() + save_->sizeHint().width() +
                     close_->sizeHint().width() + 3 * buttons_->horizontalSpacing() + margins.right();
  const bool wide = width() >= oneRow;
  if (buttons_->indexOf(blank_) >= 0 && wide == (buttons_->itemAtPosition(1, 0) != nullptr)) return;
  buttons_->removeWidget(blank_);
  if (wide)
    buttons_->addWidget(blank_, 1, 0);
  else
    buttons_->addWidget(blank_, 0, 0, 1, 4);
  layout()->activate();  // now, not once the resize is over
}

bool TraceTable::eventFilter(QObject* watched, QEvent* event) {
  if (watched == table_->viewport() && event->type() == QEvent::Resize) FitColumns();
  return QWidget::eventFilter(watched, event);
}

void TraceTable::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  SizeText();
  ArrangeButtons();
}

void TraceTable::SizeText() {
  const bool narrow = width() < kNarrow;
  const int pixels = narrow ? kNarrowTextHeight : kTextHeight;
  if (font().pixelSize() == pixels) return;
  QFont font = this->font();
  font.setPixelSize(pixels);
  setFont(font);
  table_->horizontalHeader()->setFont(font);
  // Narrow, the margins give their room to the columns.
  const int margin = narrow ? 4 : style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
  layout()->setContentsMargins(margin, margin, margin, margin);
  FitColumns();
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
  FitColumns();
  save_->setEnabled(!rows.empty());
  if (!rows.empty()) {
    table_->setCurrentCell(static_cast<int>(rows.size()) - 1, StepColumn);
    table_->scrollToBottom();
  }
}

void TraceTable::FitColumns() {
  const QHeaderView* header = table_->horizontalHeader();
  // A column's width unwrapped, as its header sizes it to its contents.
  const QAbstractItemView* view = table_;  // where the view's measure is public
  const auto whole = [&](int column) { return std::max(view->sizeHintForColumn(column), header->sectionSizeHint(column)); };
  int left = table_->viewport()->width();
  for (const int column : {StepColumn, LineColumn, GColumn, MColumn, FColumn}) left -= whole(column);
  // The statement and the screen unwrapped where there is room, the screen
  // taking what is over; else they wrap, each down to its widest word and
  // its header, and share what there is in the measure of what they give up.
  const int columns[] = {StatementColumn, ScreenColumn};
  int natural[2], least[2];
  for (int i = 0; i < 2; ++i) {
    natural[i] = whole(columns[i]);
    const TextWidths text = WidthsOf(*table_, columns[i]);
    least[i] = std::max(header->sectionSizeHint(columns[i]), std::min(natural[i], natural[i] - text.line + text.word));
  }
  int statement = natural[0];
  if (left < natural[0] + natural[1]) {
    const int spare = std::max(0, left - least[0] - least[1]);
    const int given = natural[0] - least[0] + natural[1] - least[1];
    statement = least[0] + (given > 0 ? spare * (natural[0] - least[0]) / given : 0);
  }
  table_->horizontalHeader()->resizeSection(StatementColumn, statement);
  table_->horizontalHeader()->resizeSection(ScreenColumn, std::max(least[1], left - statement));
}

void TraceTable::SaveWorksheet() {
  if (!save_->isEnabled()) return;
  const bool blank = blank_->isChecked();
  const QString file = QFileDialog::getSaveFileName(
      this, QStringLiteral("Зберегти робочий аркуш"),
      blank ? QStringLiteral("домашнє-завдання.pdf") : QStringLiteral("робочий-аркуш.pdf"), QStringLiteral("PDF (*.pdf)"));
  if (file.isEmpty()) return;
  const QString error = WriteWorksheet(file, TheLesson, blank);
  if (!error.isEmpty()) throw std::runtime_error(error.toStdString());  // the error box says it
}
