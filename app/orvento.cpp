#include "app/startup.h"
#include "toolkit/application.h"

int main(int argc, char **argv)
{
    vcl::TApplication application(argc, argv);
    return runStartUp(application, createBrochureWindows);
}
