#pragma once
// Three small controls of the control library:
//
// Checkbox: a check box with an optional third (mixed) state, a rich
// tooltip with a help link and data exchange helpers. A click never leaves
// a box mixed: checked and mixed go to unchecked, unchecked to checked.
//
// ColorWindow: a clickable colour swatch inside the skin's swatch frame,
// with a hover highlight.
//
// CameraWindow: a small live 3-D picture of the design (or of one model)
// seen from its own camera, rendered off-screen on every paint.
//
// Each tells its owner of a click through its command sink with its control
// id, at once (the parent handles it before the control goes on).

#include <QAbstractButton>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "core/resource.h"
#include "geometry/point.h"
#include "render/rendercamera.h"
#include "ui/controlsink.h"
#include "ui/skincolours.h"

class Model;
class QTimer;
class ToolTip;

// ---- Checkbox.

class Checkbox : public QAbstractButton {
 public:
  // The state codes of every operation.
  static constexpr int kChecked = 0;
  static constexpr int kUnchecked = 1;
  static constexpr int kIndeterminate = 2;

  explicit Checkbox(bool triState = false);
  ~Checkbox() override;

  // Makes the box a visible child of the parent in the rectangle (parent
  // coordinates) with the control id, the UI font and the caption. False
  // without a parent.
  bool Create(QWidget* parent, const QRect& rect, int id, const QString& caption);
  // Takes over a box placed by a form: the UI font.
  void TakeOver();

  int GetId() const { return id_; }
  bool IsTriState() const { return triState_; }

  int GetState() const { return state_; }
  // Sets the state and repaints, only when the code differs from the
  // current one. Codes other than the three are ignored.
  void SetState(int state);

  // Data exchange between a box and a flag: saving stores whether the box
  // is checked (mixed counts as unchecked; no box stores false), loading
  // checks it for true and clears it for false.
  static void DDX(bool saving, Checkbox* box, bool& value);
  // The same with the state code; without a box nothing changes.
  static void DDXState(bool saving, Checkbox* box, int& state);

  // The command's rich tooltip from the tooltip table: its help id is kept
  // for the help link; with a non-empty body the tooltip is made on first
  // use and gets one tool over the box, which always shows the help link.
  void SetCommandToolTip(int commandId);
  ToolTip* GetToolTip() const;
  int GetHelpId() const { return helpId_; }

  void SetCommandSink(ControlCommandSink sink) { sink_ = std::move(sink); }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override;

 private:
  void OnClicked();

  QPointer<ToolTip> tooltip_;
  ControlCommandSink sink_;
  int helpId_ = 0;
  int id_ = 0;
  int state_ = kUnchecked;
  bool triState_ = false;
};

// ---- ColorWindow.

class ColorWindow : public QWidget {
 public:
  // The size of the swatch frame picture; the face is composed at this size
  // and stretched over the window.
  static constexpr int kFaceWidth = 123;
  static constexpr int kFaceHeight = 28;
  static constexpr int kFramePicture = 2023;
  static constexpr int kHoverInterval = 100;  // ms
  // The swatch's outline and hover frame, as the skin gives them.
  static constexpr QRgb kOutlineColour = SkinRgb(SkinColour::kSwatchOutline);
  static constexpr QRgb kHoverColour = SkinRgb(SkinColour::kSwatchHover);

  // With alwaysShow the colour is drawn even for colour 0 and while the
  // swatch is disabled.
  explicit ColorWindow(bool alwaysShow = false);
  ~ColorWindow() override;

  // Makes the swatch a visible child of the parent in the rectangle with
  // the colour and control id, and starts the hover timer. False without a
  // parent.
  bool Create(QWidget* parent, const QRect& rect, uint32_t colour, int id);
  // Puts the swatch in the place of a placeholder widget of a form: a
  // child of the placeholder's parent with its geometry and the given id;
  // the placeholder is hidden. False without a placeholder or its parent.
  bool CreateFromPlaceholder(QWidget* placeholder, int id, uint32_t colour);

  // The colour as 0xRRGGBB (an alpha byte above is ignored); 0 = no colour.
  void SetColor(uint32_t colour);
  uint32_t GetColor() const { return colour_; }
  int GetId() const { return id_; }
  bool IsHover() const { return hover_; }
  bool IsAlwaysShow() const { return alwaysShow_; }

  // The hover rule, run by the timer: hover while the pointer is inside,
  // nobody holds the mouse, the program is the active application, no
  // modal window other than the swatch's own is up and the swatch is
  // enabled. A change repaints.
  void UpdateHover();

  // The 123 x 28 face as drawn before it is stretched over the window.
  QImage ComposeFace() const;

  void SetCommandSink(ControlCommandSink sink) { sink_ = std::move(sink); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void StartTimer();

  ControlCommandSink sink_;
  QTimer* timer_ = nullptr;
  uint32_t colour_ = 0;
  int id_ = 0;
  bool alwaysShow_ = false;
  bool hover_ = false;
};

// ---- CameraWindow.

class CameraWindow : public QWidget {
 public:
  // The near and far planes of a model preview (a design preview takes the
  // main view's perspective planes).
  static constexpr float kModelNear = 1.0f;
  static constexpr float kModelFar = 6000.0f;
  // The target handed to the view history lies this far along the viewing
  // direction.
  static constexpr float kTargetDistance = 10.0f;

  CameraWindow();
  ~CameraWindow() override;

  // Makes the window a visible child of the parent in the rectangle with
  // the control id. False without a parent.
  bool Create(QWidget* parent, const QRect& rect, int id);

  // The preview camera; each marks the camera set and repaints.
  void SetCamera(const Point3& eye, const Point3& target, const Point3& up);
  // An orbit about the point by the two angles (radians).
  void SetOrbit(const Point3& point, float firstAngle, float secondAngle);
  bool HasCamera() const { return hasCamera_; }
  // Shows no view again (the skin background); repaints.
  void ClearCamera();
  const Camera& GetCamera() const { return camera_; }

  // Only this model is rendered (null: the whole design). The window holds
  // a counted reference to it until it is replaced or the window goes.
  void SetModel(Model* model);
  Model* GetModel() const { return model_.Get(); }

  int GetId() const { return id_; }
  void SetCommandSink(ControlCommandSink sink) { sink_ = std::move(sink); }

  // The size rendered: the client size, at least 1 x 1.
  QSize RenderSize() const;
  // The picture of one paint: the skin background without a camera, else
  // the rendered preview (the background where the device renders
  // nothing), with the sunken frame around it.
  QImage ComposePicture();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  // Renders the preview into the picture (its size); false when the device
  // gave nothing.
  bool RenderPreview(QImage& picture);

  ControlCommandSink sink_;
  Camera camera_;
  ResRef<Model> model_;
  int id_ = 0;
  bool hasCamera_ = false;
};
