#pragma once
// The document view of the main window: the rulers and the ruler origin
// around the 3-D viewport, the plan scroll bars, and all camera state of the
// design program. Three camera slots (0 Plan, 1 Top-Down, 2 Perspective),
// the view history of temporarily replaced cameras, the user's saved views,
// the picking and projection services the tools use, the navigation drags,
// and the pictures rendered from the current camera.
//
// The full edition shows its plan in slot 1 and never makes slot 0 active.
// The photo edition shows its plan (the view of the photograph, which is
// drawn only in slot 0) in slot 0 and never makes slot 1 active; it has no
// rulers, lets the camera come closer, always uses the environment map in
// the plan, and renders its pictures relative to the photograph.
//
// The sources are split by theme:
//   view.cpp          construction, keys, the global pointer, the main view
//                     source the geometry tests read
//   view_cameras.cpp  slots, transforms, history, fitting, constraints,
//                     picking and the design file's view block
//   view_navigate.cpp pan, dolly, raise, orbit, zoom, auto-scroll, drag
//                     planes
//   view_window.cpp   children, layout, scroll bars, focus, dropped files
//   view_output.cpp   high-resolution pictures, screenshots, thumbnails,
//                     printing
//   view_panorama.cpp the six cube faces of a panorama

#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/box.h"
#include "geometry/clipflags.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "platform/virtualkeys.h"
#include "render/rendercamera.h"

class Device;
class InputDispatcher;
class PersistStream;
class ProgressDlg;
class QScrollBar;
class RenderContext;
class RulerBar;
class RulerOrigin;
class Viewport;
struct Plane;

// One camera slot: eye, target and up.
struct CameraSlot {
  Point3 eye{0.0f, 0.0f, 0.0f};
  Point3 target{0.0f, 0.0f, 1.0f};
  Point3 up{0.0f, 1.0f, 0.0f};
};

// A named camera of the user.
struct SavedView {
  int32_t view = 0;  // the slot the camera belongs to
  Point3 eye{0.0f, 0.0f, 0.0f};
  Point3 at{0.0f, 0.0f, 0.0f};
  QString name;
};

// One temporarily replaced camera.
struct ViewHistoryEntry {
  int32_t previousSlot = 0;
  Point3 previousEye;
  Point3 previousTarget;
  Point3 changedEye;     // the changed slot's camera before the change
  Point3 changedTarget;
  bool hidden = false;
  int32_t tag = 0;       // the caller's identifier, kept and not used
};

// What was last computed from the active slot. The viewport rectangle is
// left, top, right, bottom.
struct ViewState {
  ScreenRect viewport;
  Matrix4 view;
  Matrix4 projection;
  Matrix4 viewProjection;
};

class View : public QWidget, public MainViewSource {
 public:
  // The slots and the view commands (5100 + slot).
  static constexpr int kSlotPlan = 0;
  static constexpr int kSlotTopDown = 1;
  static constexpr int kSlotPerspective = 2;
  static constexpr int kViewCommandBase = 5100;

  // The camera limits.
  static constexpr float kOrthoNear = -28800.0f;
  static constexpr float kOrthoFar = 28800.0f;
  static constexpr float kPerspNear = 6.0f;
  static constexpr float kPerspFar = 48000.0f;
  static constexpr float kMaxPerspDistance = 9600.0f;
  static constexpr float kMaxOrthoHeight = 26400.0f;
  static constexpr float kMinDistance = 12.0f;
  // The photo edition's smallest camera distance: the perspective near
  // plane.
  static constexpr float kPhotoMinDistance = 6.0f;
  static constexpr int kMaxHistory = 100;

  // Sets the global view pointer when none is set; reads "EnvMapInPlan".
  // The rulers, ruler origin, scroll bars and viewport are made here
  // (view_window.cpp); the device is made later by CreateDevice, once the
  // frame has its size.
  explicit View(QWidget* parent = nullptr);
  ~View() override;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // ---- The viewport and its device.

  Viewport* GetViewport() const { return viewport_; }
  // The viewport makes its device (false, with a log line, when none can
  // be made); the caller takes the fatal path.
  bool CreateDevice();
  Device* GetDevice() const;
  // Tests: the viewport takes this device instead of making one (it owns
  // it from then on).
  void AdoptDevice(std::unique_ptr<Device> device);
  // The frame loop's render decision (Viewport::ShouldRender).
  bool ShouldRender(uint32_t frameCounter);
  // Sets the viewport's redraw flag.
  void SetRedraw();
  bool IsRedrawPending() const;
  // The widget that takes the keyboard focus for the view (the frame's
  // accelerators act only while it has it).
  QWidget* FocusWidget() const;
  bool HasViewFocus() const;
  // The application's input dispatcher, which gets the viewport's mouse
  // and key events (not owned; null: events go nowhere).
  void SetInputDispatcher(InputDispatcher* dispatcher);
  // The viewport's client size in pixels, at least 8 x 8.
  QSize ClientSize() const;
  // An embedded document active in place in the view (never on Linux).
  bool IsInPlaceActive() const { return false; }
  bool HasInPlaceItem() const { return false; }

  // ---- Cameras (view_cameras.cpp).

  int GetActiveSlot() const { return activeSlot_; }
  // The active slot, as the frame's menus and title read it.
  int GetMode() const { return activeSlot_; }
  const CameraSlot& GetSlot(int slot) const { return slots_[slot]; }
  const Camera& GetCamera() const { return camera_; }
  const Matrix4& GetProjection() const { return projection_; }
  const ViewState& GetViewState() const { return viewState_; }
  int GetTransformCount() const { return transformCount_; }
  // Counts every change of the camera or projection the view draws with,
  // temporary ones included: what is cached per camera (a model's screen
  // rectangle) is stale once it moves on.
  uint32_t GetCameraChangeCount() const { return cameraChanges_; }
  int GetHiddenChangeCount() const { return hiddenChanges_; }
  int GetHistoryDepth() const { return static_cast<int>(history_.size()); }
  const std::vector<SavedView>& GetSavedViews() const { return savedViews_; }
  bool IsEnvMapInPlan() const { return envMapInPlan_; }
  // The slot the edition shows its plan in (1; the photo edition's 0).
  static int ShownPlanSlot();
  // The least eye height in the plan and the least eye-to-target distance
  // and height above the ground in perspective (12; the photo edition's 6).
  static float MinDistance();

  void UpdateTransforms();
  // Rebuilds the camera and projection when the viewport's size is no
  // longer the one they were made for (the rulers came or went with a
  // change of view, the window was resized): drawing, picking and the
  // selection's outline then agree again. Returns whether it rebuilt.
  bool FollowClientSize();
  void SetActiveSlot(int slot, bool immediate);
  void SetSlotCamera(int slot, const Point3& eye, const Point3& target, bool immediate);
  void SetCameraEye(const Point3& eye, bool apply);
  void SetCameraTarget(const Point3& target, bool apply);
  void PushViewHistory(int slot, const Point3& eye, const Point3& target, bool hidden, int tag);
  void PushSlotToHistory(int slot, bool hidden, int tag);
  void PopViewHistory(int tag);
  // The edition's plan view (slot 1; the photo edition's slot 0).
  void SelectTopDown();
  void SelectPerspective();
  void ResetCameras(const Point3& extent, bool clearSavedViews);
  // rect: the client rectangle to fit into (null: the viewport's).
  void ZoomToBox(const BoundingBox& box, bool apply, const ScreenRect* rect = nullptr);
  void ZoomToExtents(bool useTerrain);
  // Zoom to Selection: every camera slot frames the selected objects'
  // bounds with a margin all round (each corner in view, in front of the
  // eye); with nothing selected, ZoomToExtents(false).
  void ZoomToSelection();
  // The active slot looks at the box along its own direction from the
  // nearest distance that shows every corner inside the client rectangle
  // shrunk by the margin factor.
  void FrameBox(const BoundingBox& box, float margin, bool apply);
  void ClampToDrawingExtent(Point3& eye, Point3& target) const;
  void ConstrainCamera(Point3& eye, Point3& target) const;
  void ClientToRay(const ScreenPoint& point, Point3& start, Point3& end) const;
  ScreenPoint ProjectToScreen(const Point3& point) const;
  Point3 PickPoint(const ScreenPoint& point, uint32_t pickMask, int snapFlags, int pickArg);
  Point3 PlaceInView(const Point3& point, float margin);
  // Once per frame, from the frame loop.
  void Update();
  // Renders the frame through the viewport (App::Render calls it).
  void Render(RenderContext* context);
  void BindEnvironmentMap();
  SavedView GetCurrentView() const;
  void SetSavedViews(const std::vector<SavedView>& views);
  void WriteViews(PersistStream& stream);
  void ReadViews(PersistStream& stream);

  // ---- Navigation (view_navigate.cpp). Points are client pixels; the
  // press point is moved in place by the viewport's cursor wrap.

  Point3 ScreenDeltaToGround(const ScreenPoint& point, ScreenPoint& press);
  void PanDrag(const ScreenPoint& point, ScreenPoint& press, const Point3& eye0,
               const Point3& target0);
  void DollyDrag(const ScreenPoint& point, ScreenPoint& press, const Point3& eye0);
  void RaiseDrag(const ScreenPoint& point, ScreenPoint& press, const Point3& eye0,
                 const Point3& target0);
  void OrbitDrag(const ScreenPoint& point, ScreenPoint& press, const Point3& eye0);
  void ZoomStep(bool raise);
  bool AutoScroll(const ScreenPoint& point, float speed);
  void ZoomToRect(const ScreenRect& rect);
  Point3 DragOnGround(const ScreenPoint& point, const Point3& start, Point3& offset,
                      Plane& plane, bool begin);
  float DragHeight(const ScreenPoint& point, const Point3& pivot, Point3& offset, Plane& plane,
                   bool begin);

  // ---- The window (view_window.cpp).

  void ShowView(bool show);
  void UpdateRulerVisibility();
  void UpdateScrollBars();
  void InvalidateRulers();
  void RepaintRulers();
  void StartRulerMeasure(const Point3& point);
  void UpdateRulerMeasure(const Point3& point);
  void EndRulerMeasure();
  // The scroll bar messages: the Windows scroll codes (0 line up/left, 1
  // line down/right, 2 page up/left, 3 page down/right, 4 thumb position,
  // 5 thumb track, 6 top, 7 bottom, 8 end scroll) with the thumb's
  // position.
  void OnHScroll(int code, int position);
  void OnVScroll(int code, int position);
  // Files dropped on the view: the first is opened as a design.
  void OnDropFiles(const QStringList& paths);
  RulerBar* GetHorizontalRuler() const { return hRuler_; }
  RulerBar* GetVerticalRuler() const { return vRuler_; }
  RulerOrigin* GetRulerOrigin() const { return rulerOrigin_; }
  QScrollBar* GetHorizontalScrollBar() const { return hScroll_; }
  QScrollBar* GetVerticalScrollBar() const { return vScroll_; }

  // ---- Pictures (view_output.cpp).

  // A picture of the current camera of width x height (quality 0, 1, 2),
  // null when it failed or the dialog was cancelled. 32-bit ARGB; with
  // alpha, where nothing was drawn is transparent.
  QImage RenderHighRes(int width, int height, int quality, ProgressDlg* dialog, bool alpha,
                       bool gamma, int style);
  QImage RenderToTexture(int outWidth, int outHeight, int renderWidth, int renderHeight,
                         int quality, ProgressDlg* dialog);
  // Empty path: asks. True when the picture was written; false when the
  // user cancelled or it could not be written (the user has been told).
  bool TakeScreenshot(const QString& path);
  // The design file's thumbnail: the current camera's picture; the photo
  // edition frames the whole lot (the photograph) for it and puts the
  // camera back afterwards.
  void WriteThumbnail(PersistStream& stream);
  // Photo edition: the plan seen from straight above the middle of the lot,
  // as high as the lot is deep, written to the picture file at the
  // render-to-file settings (TakeScreenshot). The slot's camera comes back
  // from the view history afterwards, also when writing failed. True when
  // written.
  bool ExportPlanToFile(const QString& path, int slot);
  // Photo edition: the world size (width, 0, depth) of the photograph the
  // design is drawn over, which the anti-aliasing passes are shifted
  // against; false without one. The scene's back picture answers it; tests
  // may set their own (null restores the default). Returns the previous
  // query.
  using PictureSizeQuery = bool (*)(Point3& size);
  static PictureSizeQuery SetPictureSizeQuery(PictureSizeQuery query);
  // Prints a picture file on the default printer.
  void PrintPicture(const QString& path);
  // The plan (slot 0) or top-down view (slot 1) over the whole drawing
  // extent, written to the file (PrintToFile with its own progress and the
  // 3-D callouts refreshed); true when written.
  bool ExportToFile(const QString& path, int slot);
  // The same: 1 exports the top-down view, anything else the plan view.
  bool RenderPlanToFile(const QString& path, int pageArgument);
  // The six 90-degree cube faces around the eye, size x size pixels in the
  // render mode (the quality of RenderHighRes), written as
  // "<prefix>_<i>.jpg" (i = 0 ... 5: ahead, right, behind, left, up, down);
  // the name of every file written is appended to files, so fewer than six
  // mean cancelled or failed. The dialog (may be null) shows the progress
  // and offers cancelling. The camera, "PerspFov" and "LWType" are put
  // back afterwards (view_panorama.cpp). False when cancelled.
  bool RenderPanoramaFaces(const Point3& eye, QStringList& files, const QString& prefix,
                           int renderMode, int faceSize, ProgressDlg* dialog);
  // Scales the print picture onto a page of the given pixel size (keeping
  // its aspect, centred); the rectangle it is drawn into.
  static QRect PrintPictureRect(const QSize& picture, const QSize& page);

  // ---- MainViewSource.

  int ActiveCameraSlot() const override { return activeSlot_; }
  const ProjectionContext& Projection() const override { return projectionContext_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  // view_window.cpp
  void CreateChildren();
  void CreateRulers();
  void LayoutChildren();
  int ScrollPage() const;
  // A scroll bar message moves the Top-Down camera across the drawing.
  void Scroll(bool horizontal, int code, int position);
  // view_cameras.cpp: the camera and projection of the active slot for a
  // client size, without counting, scroll bars or rulers.
  void BuildCameraAndProjection();
  void NotifySceneSlotChanged(bool immediate);
  float PerspectiveFovRadians() const;
  float TerrainHeightAt(float x, float z) const;
  // Cameras reset before the view was first laid out were fitted to a
  // window of no real size: the first layout fits the active slot to the
  // lot again.
  void FitPendingReset();

  Viewport* viewport_ = nullptr;  // a child widget
  CameraSlot slots_[3];
  int activeSlot_ = kSlotPerspective;
  std::vector<SavedView> savedViews_;
  Camera camera_;
  Matrix4 projection_;
  QImage printPicture_;  // the picture being printed, null otherwise
  RulerBar* hRuler_ = nullptr;
  RulerBar* vRuler_ = nullptr;
  RulerOrigin* rulerOrigin_ = nullptr;
  QScrollBar* hScroll_ = nullptr;
  QScrollBar* vScroll_ = nullptr;
  ViewState viewState_;
  ProjectionContext projectionContext_;
  int transformCount_ = 1;
  uint32_t cameraChanges_ = 0;
  std::vector<ViewHistoryEntry> history_;
  int hiddenChanges_ = 0;
  bool fitPending_ = false;
  bool envMapInPlan_ = false;
  bool rulersShown_ = false;
};

// The key code the controls receive for a Qt key (platform/virtualkeys.h).
using platform::VirtualKeyFromQt;

// The program's view, or null.
View* GetView();
View* SetView(View* view);

// Pops what it pushed on the view's history when it goes out of scope.
class ViewHistoryGuard {
 public:
  ViewHistoryGuard(View* view, int slot, const Point3& eye, const Point3& target, bool hidden,
                   int tag);
  ~ViewHistoryGuard();
  ViewHistoryGuard(const ViewHistoryGuard&) = delete;
  ViewHistoryGuard& operator=(const ViewHistoryGuard&) = delete;

 private:
  View* view_;
  int tag_;
  bool pushed_;
};
