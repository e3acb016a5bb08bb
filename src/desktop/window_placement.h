// Where the program's own windows open: over the window they belong to, never past a screen edge.
#pragma once

class QWidget;

namespace zv {

// Before a window's first show: centres it over owner and moves (or shrinks) it so that it lies
// inside the available area of owner's screen, its frame included.
void placeOverOwner(QWidget* window, const QWidget* owner);

}  // namespace zv
