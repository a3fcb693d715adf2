#include "app/platform.h"
#include "toolkit/application.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Widget tests run without a display unless told otherwise.
    usePlatform(Platform::OffscreenUnlessNamed);
    testing::InitGoogleTest(&argc, argv);
    // Tests give the application object forms of their own; the window
    // tests start the brochure on it (tests/ui/brochure_fixture.h).
    vcl::TApplication application(argc, argv);
    application.Initialize();
    return RUN_ALL_TESTS();
}
