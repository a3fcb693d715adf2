#pragma once

// The one place where control returns from program code to the event loop.
// Every handler, click, action and paint runs through it: a failure thrown
// inside is caught here and handed to the application's error box, so no
// exception ever crosses a Qt frame.

#include <exception>
#include <functional>

namespace vcl {

// Runs `work`; reports any failure it throws. Returns false when it failed.
bool guarded(const std::function<void()> &work);

// Reports a caught failure in the error box (EAbort stays silent).
void reportFailure(std::exception_ptr failure);

// Reports the failure after the current event returns (used while
// painting, where a modal box must not open).
void reportFailureLater(std::exception_ptr failure);

} // namespace vcl
