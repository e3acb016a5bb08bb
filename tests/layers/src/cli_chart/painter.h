// The chart renderer's painter: the desktop's surface and the commands are its to use.
#pragma once
#include "cli/command.h"
#include "desktop/qpainter_surface_qt.h"
