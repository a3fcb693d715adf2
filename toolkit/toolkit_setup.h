#pragma once

namespace vcl {

// Makes the toolkit look the same on every platform: the Fusion style, the
// classic system colours, and the fonts the layouts name registered from
// their installed files. Call once after the QApplication exists.
void setUpToolkit();

// Starts fontconfig's initialisation (its configuration files and caches:
// several milliseconds) on a thread of its own, for it to run while the
// QApplication is made; setUpToolkit waits for it before it registers the
// fonts. Call before the QApplication exists. Does nothing on Windows.
void startFontConfiguration();

} // namespace vcl
