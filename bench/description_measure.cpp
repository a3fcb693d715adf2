// usage: description_measure FILE...
// Loads each description file into a rich-text box of the town window's
// size, offscreen, as the town window does, and paints it once; prints the
// time of the load and of the first paint, the blocks and the peak memory.
#include "rtl/exceptions.h"
#include "toolkit/graphics.h"
#include "toolkit/rich_edit.h"
#include "toolkit/toolkit_setup.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPixmap>
#include <QTextDocument>
#include <QTextEdit>
#include <cstdio>
#include <sys/resource.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vcl::setUpToolkit();
    QStringList paths;
    for (int i = 1; i < argc; ++i)
        paths.append(QFileInfo(QString::fromLocal8Bit(argv[i])).absoluteFilePath());
    for (int i = 1; i < argc; ++i) {
        const QFileInfo file(paths[i - 1]);
        QDir::setCurrent(file.absolutePath());
        vcl::TRichEdit box(nullptr);
        box.resize(378, 349);
        vcl::TFont font;
        font.name = QStringLiteral("Tahoma");
        font.height = 11;
        font.color = QColor(128, 255, 255);
        box.SetFont(font);
        box.show();
        QElapsedTimer clock;
        clock.start();
        std::string failure = "ok";
        try {
            box.Lines().LoadFromFile(file.fileName().toStdString());
        } catch (const vcl::Exception &e) {
            failure = e.Message();
        }
        const qint64 loaded = clock.elapsed();
        const QPixmap shot = box.grab();
        const qint64 painted = clock.elapsed();
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%s\t%s\tload %lld ms\tfirst paint %lld ms\t%d blocks\tpeak %ld MB\n", argv[i], failure.c_str(),
            loaded, painted - loaded, box.editor()->document()->blockCount(), usage.ru_maxrss / 1024);
    }
}
