#!/bin/bash
# Runs the window-manager hint test on an Xvfb display of its own, with no
# window manager: the test plays that part itself.
# usage: x11_window_test.sh TEST_BINARY [GTEST_ARGS...]
set -euo pipefail
. "$(dirname "$0")/../support/xsession.sh"
trap xsession_end EXIT
ORVENTO_WM=none xsession_start
QT_QPA_PLATFORM=xcb "$@"
