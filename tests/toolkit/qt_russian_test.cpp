// Qt's own texts follow the interface's language: once the application is
// initialised (the test main does it as the program does), the standard
// texts read Qt's Russian translation whatever the process's locale (the
// tests run in C.UTF-8).

#include "toolkit/rich_edit.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QLibraryInfo>
#include <QMenu>
#include <QMessageBox>
#include <QTextEdit>
#include <gtest/gtest.h>
#include <memory>

namespace {

class QtRussian : public testing::Test {
protected:
    void SetUp() override
    {
        const QString translations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        ASSERT_TRUE(QDir(translations).exists(QStringLiteral("qtbase_ru.qm")))
            << "Qt's Russian translation is missing from " << translations.toStdString()
            << " (Debian package qt6-translations-l10n)";
    }
};

TEST_F(QtRussian, MessageBoxButtonsReadQtsRussian)
{
    QMessageBox box(
        QMessageBox::Critical, QStringLiteral("title"), QStringLiteral("text"), QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QString::fromUtf8("Отмена"));
    // Qt's Russian keeps "OK" in Latin letters, as Russian desktops show it.
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QStringLiteral("OK"));
}

TEST_F(QtRussian, DescriptionBoxContextMenuIsRussian)
{
    vcl::TRichEdit description(nullptr);
    QTextEdit *editor = description.editor(); // made on first ask
    ASSERT_NE(editor, nullptr);
    const std::unique_ptr<QMenu> menu(editor->createStandardContextMenu());
    QStringList texts;
    for (const QAction *action : menu->actions())
        if (!action->isSeparator())
            texts << action->text().section(QLatin1Char('\t'), 0, 0);
    EXPECT_TRUE(texts.contains(QString::fromUtf8("&Копировать"))) << texts.join(", ").toStdString();
    EXPECT_TRUE(texts.contains(QString::fromUtf8("Выделить всё"))) << texts.join(", ").toStdString();
}

} // namespace
