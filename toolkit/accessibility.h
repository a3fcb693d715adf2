#pragma once

namespace vcl {

// Lets screen readers present our controls: labels as static text,
// flat buttons as push buttons (caption, enabled state, press), pictures
// as graphics, panels as panes. Installed once by setUpToolkit().
void installAccessibility();

} // namespace vcl
