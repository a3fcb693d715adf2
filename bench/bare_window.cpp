// The yardstick of the start-up benchmark: a bare Qt program that shows one
// widget of the main window's client size with the main window's caption.

#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setFixedSize(421, 471);
    window.setWindowTitle(QString::fromUtf8("Турагенство \"ОРВЕНТО\" представляет"));
    window.show();
    return application.exec();
}
