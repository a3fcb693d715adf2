// Start-up: a failure while the windows are made is shown in the error box
// and the program still ends with 0.

#include "app/startup.h"
#include "tests/support/test_util.h"
#include "toolkit/application.h"
#include "toolkit/form.h"
#include "toolkit/rtl/exceptions.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(closer.boxes[0].title.toStdString(), "Турагентсво \"ОРВЕНТО\"");
    EXPECT_EQ(broken, nullptr);
}

} // namespace
