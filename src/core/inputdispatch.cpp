/*
 * Forwards each mouse and key event to the update list held by the dispatcher and returns the
 * list's answer, or false when there is no list. The list pointer is the only state, so the walk
 * over the controls is left to the list itself. Mouse moves take one extra step: they are tested
 * against shutdown before they go on.
 */
#include "core/inputdispatch.h"

#include <QPoint>

#include "core/control.h"
#include "util/appservices.h"

bool InputDispatcher::DispatchLButtonDown(const QPoint& point) const {
  return list_ && list_->DispatchLButtonDown(point);
}

bool InputDispatcher::DispatchLButtonUp(const QPoint& point) const {
  return list_ && list_->DispatchLButtonUp(point);
}

bool InputDispatcher::DispatchMButtonDown(const QPoint& point) const {
  return list_ && list_->DispatchMButtonDown(point);
}

bool InputDispatcher::DispatchMButtonUp(const QPoint& point) const {
  return list_ && list_->DispatchMButtonUp(point);
}

bool InputDispatcher::DispatchRButtonDown(const QPoint& point) const {
  return list_ && list_->DispatchRButtonDown(point);
}

bool InputDispatcher::DispatchRButtonUp(const QPoint& point) const {
  return list_ && list_->DispatchRButtonUp(point);
}

bool InputDispatcher::DispatchMouseWheel(int delta) const {
  return list_ && list_->DispatchMouseWheel(delta);
}

bool InputDispatcher::DispatchMouseMove(const QPoint& point) const {
  // Moves that arrive while the windows are torn down must not reach
  // controls that are being deleted.
  const AppServices* services = GetAppServices();
  // This comes before the list is looked at, so even a dispatcher without a list answers true
  // here.
  if (services && services->IsShuttingDown()) return true;
  return list_ && list_->DispatchMouseMove(point);
}

bool InputDispatcher::DispatchKeyDown(int virtualKey) const {
  return list_ && list_->DispatchKeyDown(virtualKey);
}

bool InputDispatcher::DispatchKeyUp(int virtualKey) const {
  return list_ && list_->DispatchKeyUp(virtualKey);
}
