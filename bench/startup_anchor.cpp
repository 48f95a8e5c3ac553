// The floor the program's start-up is measured against: a window of the
// lesson window's size holding one label, in the font the lesson uses most.
#include <QApplication>
#include <QFont>
#include <QLabel>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QLabel label(QStringLiteral("Лінійний алгоритм. Сила тяжіння."));
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(24);
  font.setBold(true);
  label.setFont(font);
  label.setFixedSize(800, 494);
  label.show();
  return QApplication::exec();
}
