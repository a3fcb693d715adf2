#pragma once

// The fuzz entries that need the window library: a description laid out
// and painted in the town window's text box, and a metafile played
// stretched into the two picture controls, on Qt's offscreen platform. As
// in fuzz_targets.h, each returns the failure text met ("" on success) and
// aborts on anything the brochure must never meet.

#include "fuzz/targets/fuzz_targets.h"

namespace fuzz {

// Makes the application object the entries need; call once first.
void startQt();

std::string runLayout(Bytes bytes);
std::string runMetafileStretched(Bytes bytes);

} // namespace fuzz
