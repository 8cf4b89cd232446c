// The real message boxes of the program belong to the window that raised them: parented to it,
// modal to it alone and centred over it, with the operator's answer reaching the window's
// behaviour. The program runs as the operator starts it, through the frame and the start-up
// dialog, on a pseudo-terminal that plays the instrument; the test finds each box while it is open
// and answers it.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <string>

#include "platform/qt/qt_message_boxes.h"
#include "tests/ui/support/main_window_rig.h"
#include "ui/application.h"
#include "ui/form_binder.h"
#include "ui/main_window_widget.h"

using namespace vevedo;
using vevedo::testing::kWait;
using vevedo::testing::TestPty;

namespace {

constexpr int kPort = 8;
constexpr int kMissingPort = 9;

// Everything about a message box that the test checks, taken while the box is open.
struct SeenBox {
  bool found = false;
  QString text;
  QString caption;
  QWidget* parent = nullptr;
  Qt::WindowModality modality = Qt::NonModal;
  bool activeModal = false;
  QPoint centre;
};

// Looks for the open message box from the event loop the box's own exec() runs, records it and
// presses the given button. Gives up after the test's wait, so a box that never opens fails the
// test rather than hanging it.
class Answerer : public QObject {
 public:
  void Expect(QMessageBox::StandardButton button) {
    button_ = button;
    seen = {};
    waited_.start();
    QTimer::singleShot(0, this, [this] { Look(); });
  }
  SeenBox seen;

 private:
  void Look() {
    QMessageBox* box = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* found = qobject_cast<QMessageBox*>(window);
          found != nullptr && found->isVisible()) {
        box = found;
      }
    }
    if (box == nullptr) {
      if (!waited_.hasExpired(kWait)) QTimer::singleShot(10, this, [this] { Look(); });
      return;
    }
    seen = {true,
            box->text(),
            box->windowTitle(),
            box->parentWidget(),
            box->windowModality(),
            QApplication::activeModalWidget() == box,
            box->geometry().center()};
    if (QAbstractButton* button = box->button(button_)) {
      button->click();
    } else {
      box->reject();
    }
  }

  QMessageBox::StandardButton button_ = QMessageBox::NoButton;
  QElapsedTimer waited_;
};

// The program with the real message boxes; the other seams are the usual stand-ins.
struct Rig {
  Rig() : pty(folder, kPort) { folder.Missing(kMissingPort); }

  testing::PortsFolder folder;
  platform::QtMessageBoxes boxes;
  testing::RecordingLauncher launcher;
  testing::FixedScreen screen;
  TestPty pty;
  ui::Application app{ui::Application::Seams{boxes, launcher, screen}};
  Answerer answerer;
};

}  // namespace

class MessageBoxOwnerTest : public QObject {
  Q_OBJECT

 private slots:
  void mainWindowBoxesBelongToIt_data();
  void mainWindowBoxesBelongToIt();
  void textIsUtf8OrElseLatin1_data();
  void textIsUtf8OrElseLatin1();
};

void MessageBoxOwnerTest::mainWindowBoxesBelongToIt_data() {
  QTest::addColumn<QString>("raise");  // what the operator does
  QTest::addColumn<int>("button");     // the answer
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("sent");  // the command the answer lets through; empty for none
  QTest::newRow("port that is not there, OK")
      << "port" << int(QMessageBox::Ok) << QString("Port%1 not active").arg(kMissingPort) << "";
  QTest::newRow("new password, Yes")
      << "password" << int(QMessageBox::Yes) << "Confirm Password 1234"
      << "Xwrd1234";
  QTest::newRow("new password, No") << "password" << int(QMessageBox::No) << "Confirm Password 1234"
                                    << "";
}

void MessageBoxOwnerTest::mainWindowBoxesBelongToIt() {
  QFETCH(QString, raise);
  QFETCH(int, button);
  QFETCH(QString, text);
  QFETCH(QString, sent);
  Rig rig;
  ui::MainWindowWidget* window = testing::LoadThroughStartup(rig.app, kPort);
  QVERIFY(window != nullptr);
  QVERIFY(QTest::qWaitForWindowExposed(window));
  window->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(window));
  window->Timer2().stop();
  window->Core().link.commQueue.clear();

  rig.answerer.Expect(static_cast<QMessageBox::StandardButton>(button));
  if (raise == "port") {
    window->Binder().Action("SerialPort" + std::to_string(kMissingPort))->trigger();
  } else {
    auto* password = qobject_cast<QLineEdit*>(window->Binder().Widget("PasswordBox"));
    password->setFocus();
    QTest::keyClicks(password, "4817");
    QTest::keyClick(password, Qt::Key_Return);
    auto* change = qobject_cast<QLineEdit*>(window->Binder().Widget("ChangePasswordBox"));
    QVERIFY(change->isEnabled());
    change->setFocus();
    change->selectAll();
    QTest::keyClicks(change, "1234");
    QTest::keyClick(change, Qt::Key_Return);
  }

  const SeenBox& seen = rig.answerer.seen;
  QVERIFY(seen.found);
  QCOMPARE(seen.text, text);
  QCOMPARE(seen.caption, QString(text.startsWith("Confirm") ? "Password Confirmation" : "Vevedo"));
  QCOMPARE(seen.parent, window);
  QCOMPARE(seen.modality, Qt::WindowModal);
  QVERIFY(seen.activeModal);
  const QPoint offset = seen.centre - window->geometry().center();
  QVERIFY2(
      offset.manhattanLength() <= 16,
      qPrintable(QString("box centre off the window's by %1, %2").arg(offset.x()).arg(offset.y())));
  // The answer closed the box.
  QVERIFY(QApplication::activeModalWidget() == nullptr);

  QCOMPARE(testing::TakeQueued(*window), sent.isEmpty() ? QStringList{} : QStringList{sent});
}

void MessageBoxOwnerTest::textIsUtf8OrElseLatin1_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("shown");
  QTest::newRow("ascii") << QByteArray("Port9 not active") << QString("Port9 not active");
  QTest::newRow("utf-8 file name")
      << QByteArray("Recording to /tmp/M\xC3\xBCller.csv stopped")
      << QString::fromUtf8("Recording to /tmp/M\u00FCller.csv stopped");
  QTest::newRow("latin-1 byte") << QByteArray("Gas 5\xB0") << QString::fromUtf8("Gas 5\u00B0");
}

void MessageBoxOwnerTest::textIsUtf8OrElseLatin1() {
  QFETCH(QByteArray, bytes);
  QFETCH(QString, shown);
  Answerer answerer;
  platform::QtMessageBoxes boxes;
  answerer.Expect(QMessageBox::Ok);
  const std::string text = bytes.toStdString();
  QCOMPARE(boxes.Show(text, text, platform::MsgButtons::Ok), platform::MsgAnswer::Ok);
  QVERIFY(answerer.seen.found);
  QCOMPARE(answerer.seen.text, shown);
  QCOMPARE(answerer.seen.caption, shown);
}

QTEST_MAIN(MessageBoxOwnerTest)
#include "message_box_owner_test.moc"
