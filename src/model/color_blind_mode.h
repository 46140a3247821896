#pragma once
// The model stores the canvas's colour-vision mode; the enumeration itself is plain C++
// and needs nothing linked from the canvas library.
#include "canvas/color_blind_mode.h"
