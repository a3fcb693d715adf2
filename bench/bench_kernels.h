#pragma once

namespace bench {

// Takes `--kernels=NAME` (portable, sse41, avx2) out of the arguments and
// forces that kernel set of the scaler for the rest of the run; exits when
// the set is unknown or does not run here. Returns the name of the set in
// use.
const char *forcedKernels(int &argc, char **argv);

} // namespace bench
