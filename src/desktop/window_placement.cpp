#include "desktop/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace zv {

void placeOverOwner(QWidget* window, const QWidget* owner) {
  QScreen* screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect available = screen->availableGeometry();
  if (!window->testAttribute(Qt::WA_Resized)) window->adjustSize();
  // A window not yet shown has no frame: take the owner's decoration as its own.
  const QSize frame = owner->frameGeometry().size() - owner->geometry().size();
  const QSize inner = window->size().boundedTo(available.size() - frame).expandedTo(window->minimumSize());
  window->resize(inner);
  QRect outer(QPoint(0, 0), inner + frame);
  outer.moveCenter(owner->frameGeometry().center());
  const int x =
      std::clamp(outer.left(), available.left(), std::max(available.left(), available.right() + 1 - outer.width()));
  const int y =
      std::clamp(outer.top(), available.top(), std::max(available.top(), available.bottom() + 1 - outer.height()));
  window->move(x, y);  // a top-level window's position is its frame's
}

}  // namespace zv
