#pragma once

#include <string>

namespace datacheck {

// Loads the picture file `fileName` as the brochure does when it shows it
// (the kind from the name's extension, the file read with the
// case-insensitive fallback) and decodes it in full, as its first paint
// does. Throws the failure the brochure would report.
void loadPictureFully(const std::string &fileName);

} // namespace datacheck
