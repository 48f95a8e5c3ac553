#include "form1.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QIcon>

#include "accessibility.h"
#include "guard.h"
#include "ui_form1.h"
#include "regional.h"
#include "numbers.h"
#include "pictures.h"
#include "widgets.h"

void RegisterFontSubstitutes() {
  QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
  QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
  QFont::insertSubstitution(QStringLiteral("Georgia"), QStringLiteral("PT Serif"));
}

namespace {
// Designer fonts carry only point sizes; the layout gives character heights
// in pixels, so form1.ui names them in a "fontPixelSize" property. Each is
// applied the moment setupUi sets it, right after the control's own font and
// before its children exist: an edit box lays its text out on every font
// change, and every size it passes through would load a font of its own.
class PixelSizes : public QObject {
 public:
  PixelSizes() { qApp->installEventFilter(this); }
  ~PixelSizes() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::DynamicPropertyChange || !watched->isWidgetType()) return false;
    const QByteArray name = static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName();
    if (name != "fontPixelSize") return false;
    auto* widget = static_cast<QWidget*>(watched);
    QFont font = widget->font();
    font.setPixelSize(widget->property(name).toInt());
    widget->setFont(font);
    return false;
  }
};

template <class Control, class Signal>
void Handle(TForm1* form, Control* control, Signal signal, void (TForm1::*handler)(QObject*)) {
  QObject::connect(control, signal, form, [form, control, handler] {
    RunGuarded([&] { (form->*handler)(control); });
  });
}
}  // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TForm1>()),
      decimalMarkReader_(SystemDecimalMark) {
  // Before any control exists, so that a screen reader meets each with its role.
  InstallAccessibleRoles();
  {
    const PixelSizes pixelSizes;
    ui->setupUi(this);
  }
  move(192, 114);
  setWindowIcon(QIcon(QPixmap::fromImage(AppIconImage())));

  Handle(this, ui->Edit1, &MemoryCell::clicked, &TForm1::Edit1Click);
  Handle(this, ui->Edit2, &MemoryCell::clicked, &TForm1::Edit2Click);
  Handle(this, ui->Edit3, &MemoryCell::clicked, &TForm1::Edit3Click);
  Handle(this, ui->Memo1, &Memo::clicked, &TForm1::Memo1Click);
  Handle(this, ui->SpeedButton1, &QAbstractButton::clicked, &TForm1::SpeedButton1Click);
  Handle(this, ui->SpeedButton2, &QAbstractButton::clicked, &TForm1::SpeedButton2Click);
  Handle(this, ui->SpeedButton3, &QAbstractButton::clicked, &TForm1::SpeedButton3Click);
  QApplication::instance()->installEventFilter(this);

  // A screen reader hears the keys of a button, and the lesson's name where
  // the focus rests, not an empty edit field.
  for (QWidget* button : {ui->SpeedButton1, ui->SpeedButton2, ui->SpeedButton3})
    button->setAccessibleDescription(button->toolTip());
  ui->Edit4->setAccessibleName(windowTitle());
  // The arrow keys read the screen and the program text line by line.
  // After setupUi: setReadOnly resets the flags.
  for (Memo* memo : {ui->Memo1, ui->Memo2})
    memo->setTextInteractionFlags(memo->textInteractionFlags() | Qt::TextSelectableByKeyboard);
  announcer_ = new Announcer(this);
  Render();  // the lesson as it stands, when it is not at its start
}

TForm1::~TForm1() = default;

void TForm1::SetDecimalMarkReader(std::function<char16_t()> reader) { decimalMarkReader_ = std::move(reader); }

bool TForm1::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  switch (event->type()) {
    case QEvent::WindowActivate:
      // Only the first activation; later ones return the focus to where it was.
      if (!activated_) {
        activated_ = true;
        RunGuarded([this] { FormActivate(this); });
      }
      break;
    case QEvent::LocaleChange:
      RunGuarded([this] { SetDecimalMark(decimalMarkReader_()); });
      break;
    default:
      break;
  }
  return handled;
}

void TForm1::FocusSink() { ui->Edit4->setFocus(Qt::OtherFocusReason); }

void TForm1::FormActivate(QObject*) { FocusSink(); }
void TForm1::Edit1Click(QObject*) { FocusSink(); }
void TForm1::Edit2Click(QObject*) { FocusSink(); }
void TForm1::Edit3Click(QObject*) { FocusSink(); }
void TForm1::Memo1Click(QObject*) { FocusSink(); }
