#pragma once
// Hands the mouse and key events of the view windows (the 3-D view and the
// walkthrough window) to the controls of the application's update list.
// Each dispatcher walks the list in order, skips null entries, stops at the
// first control that handles the event and answers whether one did. While
// the application shuts down a mouse move is swallowed: it answers handled
// and reaches no control. The 3-D view feeds no key-up events; only the
// walkthrough window does.

class ControlList;
class QPoint;

class InputDispatcher {
 public:
  // The list is not owned; with none every event goes unhandled.
  explicit InputDispatcher(const ControlList* updateList = nullptr) : list_(updateList) {}

  void SetUpdateList(const ControlList* updateList) { list_ = updateList; }
  const ControlList* GetUpdateList() const { return list_; }

  // Points are client coordinates of the window that received the event.
  bool DispatchLButtonDown(const QPoint& point) const;
  bool DispatchLButtonUp(const QPoint& point) const;
  bool DispatchMButtonDown(const QPoint& point) const;
  bool DispatchMButtonUp(const QPoint& point) const;
  bool DispatchRButtonDown(const QPoint& point) const;
  bool DispatchRButtonUp(const QPoint& point) const;
  bool DispatchMouseWheel(int delta) const;
  bool DispatchMouseMove(const QPoint& point) const;
  bool DispatchKeyDown(int virtualKey) const;
  bool DispatchKeyUp(int virtualKey) const;

 private:
  const ControlList* list_;
};
