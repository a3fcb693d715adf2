#pragma once

namespace vcl {

// Makes the toolkit look the same on every platform: the Fusion style, the
// classic system colours, and the fonts the layouts name registered from
// their installed files. Call once after the QApplication exists.
void setUpToolkit();

} // namespace vcl
