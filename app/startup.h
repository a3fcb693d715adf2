#pragma once

#include <functional>

namespace vcl {
class TApplication;
}

// The program's start-up after the application object exists: title,
// icon, the windows created by `createWindows` (the first becomes the main
// window), then the event loop until the main window closes. Any failure on
// the way is shown in the error box, as one in an event handler is, and the
// program still ends with 0.
int runStartUp(vcl::TApplication &application, const std::function<void()> &createWindows);

// Creates Form1, Form2 and Form3, in that order.
void createBrochureWindows();
