#include "toolkit/application.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Widget tests run without a display unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // The application object adopts this QApplication; tests give it forms
    // of their own.
    vcl::TApplication application;
    application.Initialize();
    return RUN_ALL_TESTS();
}
