#pragma once

#include "device/home/home_connection_hooks.h"

class QWidget;

namespace korvex {

// Fills the hooks that this folder's dialogs answer (troubleshooting, Wi-Fi set-up, notices and
// the orange warnings in the window's message bar), opened over the given widget. The widget must
// outlive the hooks' use.
void installConnectionDialogs(HomeConnectionHooks& hooks, QWidget* parent);

}  // namespace korvex
