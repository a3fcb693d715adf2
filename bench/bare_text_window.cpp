// A second yardstick of the start-up benchmark: the bare Qt window of
// bare_window.cpp that also draws the main window's texts, in the faces
// and sizes the main window uses (Tahoma at 11 px, bold at 11, 15 and
// 19 px, from the same font files), with Qt's own word wrap. What any Qt
// program pays for that text on its first frame, beside what the bare
// window pays for none.

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QPainter>
#include <QWidget>

namespace {

QFont tahoma(int pixels, bool bold)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

class TextWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setFont(tahoma(19, true));
        painter.drawText(4, 30, QString::fromUtf8("Поездки по \"ОРВЕНТО\" России"));
        painter.setFont(tahoma(15, true));
        painter.drawText(69, 125, QString::fromUtf8("МОСКВА"));
        painter.setFont(tahoma(11, true));
        painter.drawText(40, 225, QString::fromUtf8("СВЕРНУТЬ        ПОКАЗАТЬ КАРТУ        ВЫХОД"));
        painter.setFont(tahoma(11, false));
        painter.drawText(QRect(4, 240, 412, 110), Qt::TextWordWrap,
            QString::fromUtf8("         Орвенто России - цепочка городов, значение которых велико: это гордость "
                              "всей Российской Федерации, это её клад. Именно поэтому наше турагенство "
                              "предлагает Вам экскурсии по некоторым городам Орвенто. Это Ярославль, Кострома, "
                              "Александров, Суздаль, Калязин, Переславль-Залесский, Гусь-Хрустальный, Рыбинск, "
                              "Учлич, Сергиев Посад, Юрьев Польской и  Ростов Великий. В этих городах очень много "
                              "достопримечательностей, поэтому ваша поездка будет интересной и незабываемой. "
                              "Города вы можете выбрать сами, на ваших условиях будет сорганизована вся поездка."));
        painter.drawText(29, 375, QString::fromUtf8("Начальная точка экскурсий - Москва."));
        painter.drawText(QRect(48, 440, 338, 30), Qt::TextWordWrap,
            QString::fromUtf8("По всем вопросам обращайтесь по телефону: (495) 000-00-00 "
                              "Работу выполнил коллектив разработчиков брошюры"));
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"));
    QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/tahomabd.ttf"));
    TextWindow window;
    window.setFixedSize(421, 471);
    window.setWindowTitle(QString::fromUtf8("Турагенство \"ОРВЕНТО\" представляет"));
    window.show();
    return application.exec();
}
