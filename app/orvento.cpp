#include "toolkit/application.h"
#include "app/startup.h"

int main(int argc, char **argv)
{
    vcl::TApplication application(argc, argv);
    return runStartUp(application, createBrochureWindows);
}
