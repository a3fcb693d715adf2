// Start-up: any failure while the windows are made is shown in the error box
// and the program still ends with 0.

#include "app/identity.h"
#include "app/startup.h"
#include "rtl/exceptions.h"
#include "tests/support/test_util.h"
#include "toolkit/application.h"
#include "toolkit/form.h"

#include <gtest/gtest.h>
#include <new>
#include <stdexcept>

namespace {

class BrokenForm : public vcl::TForm {
public:
    BrokenForm() { throw vcl::EFOpenError::forFile("layout"); }
};

TEST(StartUp, FailureWhileCreatingWindowsIsShownAndEndsWithZero)
{
    testutil::BoxCloser closer;
    BrokenForm *broken = nullptr;
    const int code = runStartUp(*vcl::Application, [&] { vcl::Application->CreateForm(broken); });
    EXPECT_EQ(code, 0);
    ASSERT_EQ(closer.boxes.size(), 1u);
    EXPECT_EQ(closer.boxes[0].text.toStdString(), "Cannot open file layout.");
    EXPECT_EQ(closer.boxes[0].title.toStdString(), app::kTitleUtf8);
    EXPECT_EQ(broken, nullptr);
}

// Failures that are not the window library's own take the same way.
TEST(StartUp, FailuresNotOursAreShownTooAndEndWithZero)
{
    struct Row {
        void (*fail)();
        const char *shown;
    };
    const Row rows[] = {
        { [] { throw std::bad_alloc(); }, "System Error.  Code: 12.\nCannot allocate memory." },
        { [] { throw std::runtime_error("layout table"); }, "layout table." },
    };
    for (const Row &row : rows) {
        testutil::BoxCloser closer;
        const int code = runStartUp(*vcl::Application, row.fail);
        EXPECT_EQ(code, 0);
        ASSERT_EQ(closer.boxes.size(), 1u) << row.shown;
        EXPECT_EQ(closer.boxes[0].text.toStdString(), row.shown);
    }
}

} // namespace
