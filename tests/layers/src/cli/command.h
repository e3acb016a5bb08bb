// A command file reaching the desktop: the layer check refuses it.
#pragma once
#include "desktop/qpainter_surface_qt.h"
