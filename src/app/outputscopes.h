#pragma once
// What the picture and print jobs of the view hold for their length: the
// wait cursor, the view moved to the printed camera, the objects told that
// printing runs, the device's print state around each section's render,
// and the progress texts' numbers.

#include <QString>
#include <initializer_list>

class AppWin;
class Device;
class Scene;
class View;

namespace outputscopes {

// The device's line resolution while drawing for the screen.
inline constexpr int kScreenLineResolution = 96;

// The frame's wait cursor (the application's when there is no frame).
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  AppWin* frame_;
};

// The view's camera on a slot for the job (a hidden history entry under
// the tag), put back on every path.
class CameraScope {
 public:
  CameraScope(View* view, int slot, int tag);
  ~CameraScope();
  CameraScope(const CameraScope&) = delete;
  CameraScope& operator=(const CameraScope&) = delete;

 private:
  View* view_;
  int tag_;
  bool pushed_ = false;
};

// Every object of the scene between BeginPrint and EndPrint; End runs at
// the latest when the scope ends.
class ObjectsPrinting {
 public:
  ObjectsPrinting() = default;
  ~ObjectsPrinting() { End(); }
  void Begin();
  void End();
  ObjectsPrinting(const ObjectsPrinting&) = delete;
  ObjectsPrinting& operator=(const ObjectsPrinting&) = delete;

 private:
  Scene* scene_ = nullptr;
};

// The device's print flag and line resolution for one render.
class RenderScope {
 public:
  RenderScope(Device& device, int lineResolution);
  ~RenderScope();
  RenderScope(const RenderScope&) = delete;
  RenderScope& operator=(const RenderScope&) = delete;

 private:
  Device& device_;
};

// A string-table text with its "%d" replaced by the numbers, in order.
QString FormatNumbers(QString format, std::initializer_list<int> numbers);

}  // namespace outputscopes
