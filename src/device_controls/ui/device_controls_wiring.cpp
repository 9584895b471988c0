#include "device_controls/ui/device_controls_wiring.h"
