#pragma once

// Step 1 of the start-up (app/startup.h), in a file of its own: every
// widget test takes it without linking the brochure's windows.

// Where the windows show: the Qt platform.
enum class Platform {
    Desktop, // X11 (XWayland where there is one) unless the user names a platform
    OffscreenUnlessNamed, // the tests: offscreen unless the environment names a platform
    Offscreen, // orvento-check: never on a screen, whatever the environment says
};

// Chooses the Qt platform; before the application object exists.
void usePlatform(Platform platform);
