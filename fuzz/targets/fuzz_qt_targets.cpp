#include "fuzz/targets/fuzz_qt_targets.h"

#include "rtl/exceptions.h"
#include "toolkit/graphics.h"
#include "toolkit/metafile.h"
#include "toolkit/rich_edit.h"
#include "toolkit/toolkit_setup.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>
#include <memory>

namespace fuzz {

namespace {

// The town window's description box: its size, font and colours.
vcl::TRichEdit &box()
{
    static vcl::TRichEdit *edit = [] {
        auto *made = new vcl::TRichEdit(nullptr);
        made->resize(378, 349);
        made->SetColor(QColor(0, 0, 128));
        vcl::TFont font;
        font.name = QStringLiteral("Tahoma");
        font.height = 11;
        font.color = QColor(128, 255, 255);
        made->SetFont(font);
        made->show();
        return made;
    }();
    return *edit;
}

} // namespace

void startQt()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = { name, nullptr };
    // Never destroyed: at exit it would outlive Qt's thread storage.
    static QApplication *app = new QApplication(argc, argv);
    (void)app;
    vcl::setUpToolkit();
}

// As the town window does: the description loaded into the box, which
// paints what it shows; then the rest laid out, as the box does in steps
// while it is up, and the end painted, as a reader scrolling down sees it.
std::string runLayout(Bytes bytes)
{
    return guarded<vcl::EOutOfResources>([&] {
        vcl::TRichEdit &edit = box();
        edit.Lines().loadFromBytes(bytes);
        (void)edit.grab();
        QCoreApplication::processEvents(); // what the box lays out after its first paint
        QTextDocument *doc = edit.editor()->document();
        (void)doc->documentLayout()->documentSize();
        edit.editor()->verticalScrollBar()->setValue(edit.editor()->verticalScrollBar()->maximum());
        (void)edit.grab();
        if (doc->isEmpty() && !edit.Lines().Text().empty())
            broken("the box shows text its document does not hold");
    });
}

// A metafile loaded as a picture and drawn stretched into the arms and the
// photo control, as a picture control paints it.
std::string runMetafileStretched(Bytes bytes)
{
    return guarded<vcl::Exception>([&] {
        vcl::TMetafile picture(bytes);
        for (const auto [width, height] : kFrames) {
            const QImage &drawn = picture.scaled(QSize(width, height));
            if (!drawn.isNull() && (drawn.width() != width || drawn.height() != height))
                broken("stretched metafile has the wrong size");
        }
    });
}

} // namespace fuzz
