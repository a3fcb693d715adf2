#pragma once

// The brochure's start-up, one path for the program, its tests, its
// benchmark and orvento-check, in this order:
//  1. usePlatform: the Qt platform, before the application object exists;
//  2. the application object, made by the caller, who keeps it;
//  3. startBrochure: the toolkit set up (Initialize), the title, the icon
//     and the desktop entry, which every window takes as it is made; then
//     the windows (the first becomes the main window).
// The program then runs the event loop; runStartUp does 3 and the loop
// inside the same error boundary as every event handler.

#include "app/platform.h"

#include <functional>

namespace vcl {
class TApplication;
}

// Creates Form1, Form2 and Form3, in that order.
void createBrochureWindows();

// Step 3 on `application`: its set-up and identity, then `createWindows`.
// A failure propagates.
void startBrochure(vcl::TApplication &application, const std::function<void()> &createWindows = createBrochureWindows);

// The program's start-up after the application object exists: startBrochure,
// then the event loop until the main window closes. Any failure on the way
// is shown in the error box, as one in an event handler is, and the program
// still ends with 0.
int runStartUp(vcl::TApplication &application, const std::function<void()> &createWindows);
