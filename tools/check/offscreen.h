#pragma once

#include <memory>

namespace vcl {
class TApplication;
}

namespace datacheck {

// The application object and the brochure's three windows, started as the
// brochure starts them but on Qt's offscreen platform: never on a screen,
// no display needed. Qt's own notes on the session (no runtime folder, and
// such) are kept out of the output.
std::unique_ptr<vcl::TApplication> openBrochureOffscreen(int &argc, char **argv);

} // namespace datacheck
