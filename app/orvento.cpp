#include "app/startup.h"
#include "toolkit/application.h"

int main(int argc, char **argv)
{
    usePlatform(Platform::Desktop);
    vcl::TApplication application(argc, argv);
    return runStartUp(application, createBrochureWindows);
}
