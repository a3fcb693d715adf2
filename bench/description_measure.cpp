// usage: description_measure [--scroll] FILE...
// Loads each description file into a rich-text box of the town window's
// size, offscreen, as the town window does, and paints it once; prints the
// time of the load and of the first paint, the blocks and the peak memory.
// With --scroll the box is then scrolled to the end (Ctrl+End, Ctrl+A,
// Ctrl+Shift+End, each painted),
// given a flood of 500 Page Up and arrow keys (each painted), and left
// until it has laid out the whole text; prints the time to the end, the
// longest key, the time until the whole text was laid out, and the peak.
#include "rtl/exceptions.h"
#include "toolkit/graphics.h"
#include "toolkit/rich_edit.h"
#include "toolkit/toolkit_setup.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vcl::setUpToolkit();
    const bool scroll = argc > 1 && std::strcmp(argv[1], "--scroll") == 0;
    const int firstFile = scroll ? 2 : 1;
    QStringList paths;
    for (int i = 1; i < argc; ++i)
        paths.append(QFileInfo(QString::fromLocal8Bit(argv[i])).absoluteFilePath());
    for (int i = firstFile; i < argc; ++i) {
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
        const double loaded = clock.nsecsElapsed() / 1e6;
        const QPixmap shot = box.grab();
        const double painted = clock.nsecsElapsed() / 1e6;
        // Before the event loop runs: what the load and that paint laid out.
        int laidOutBlocks = 0;
        for (QTextBlock block = box.editor()->document()->begin(); block.isValid(); block = block.next())
            laidOutBlocks += block.layout()->lineCount() > 0;
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%s\t%s\tload %.2f ms\tfirst paint %.2f ms\t%d blocks, %d laid out\tpeak %ld MB\n", argv[i],
            failure.c_str(), loaded, painted - loaded, box.editor()->document()->blockCount(), laidOutBlocks,
            usage.ru_maxrss / 1024);
        if (!scroll)
            continue;
        QTextEdit *editor = box.editor();
        qint64 longest = 0;
        const auto step = [&](int key, Qt::KeyboardModifiers modifiers) {
            QElapsedTimer stepClock;
            stepClock.start();
            QKeyEvent press(QEvent::KeyPress, key, modifiers);
            QApplication::sendEvent(editor, &press);
            QApplication::processEvents();
            (void)box.grab();
            longest = std::max(longest, stepClock.elapsed());
            if (stepClock.elapsed() > 100)
                std::printf("\tkey %d (modifiers %x): %lld ms\n", key, unsigned(modifiers), stepClock.elapsed());
        };
        step(Qt::Key_End, Qt::ControlModifier);
        step(Qt::Key_A, Qt::ControlModifier);
        step(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
        const qint64 toTheEnd = longest;
        longest = 0;
        for (int k = 0; k < 500; ++k)
            step(k % 2 ? Qt::Key_PageUp : Qt::Key_Down, Qt::NoModifier);
        // The box lays out the rest in steps from the event loop.
        const auto laidOut = [&] {
            const QTextDocument *doc = editor->document();
            return doc->lastBlock().layout()->lineCount() > 0;
        };
        QElapsedTimer whole;
        whole.start();
        while (whole.elapsed() < 60000) {
            QApplication::processEvents(QEventLoop::AllEvents, 50);
            if (laidOut() && whole.elapsed() > 2000)
                break;
        }
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%s\tto the end %lld ms\tlongest key %lld ms\tlaid out in %lld ms\tpeak %ld MB\n", argv[i],
            toTheEnd, longest, clock.elapsed(), usage.ru_maxrss / 1024);
    }
}
