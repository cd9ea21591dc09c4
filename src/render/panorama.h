#pragma once
// Panorama capture: the six square pictures of a cube around one eye point,
// rendered by the main view's off-screen renderer and saved as JPEG files.
// The panorama tool stitches them into a panorama.
//
// The view, the settings and the progress dialog live in the interface
// layer; the capture reaches them through the small interfaces below, which
// the interface layer implements.

#include <QImage>
#include <QString>
#include <QStringList>

#include "geometry/point.h"

// What the capture needs of the main view.
class PanoramaView {
 public:
  virtual ~PanoramaView();
  // Points the camera of the slot from the eye at the target, pushing the
  // previous cameras onto the view's history.
  virtual void SetSlotCamera(int slot, const Point3& eye, const Point3& target) = 0;
  // Moves the current camera's target, applied at once.
  virtual void SetCameraTarget(const Point3& target) = 0;
  // Renders a picture of the size in the mode; a null image when the view
  // cannot render one.
  virtual QImage RenderHighRes(int width, int height, int mode) = 0;
  // Restores the camera from the history.
  virtual void PopViewHistory() = 0;
  // "PerspFov" (degrees) and "LWType" of the settings.
  virtual float GetPerspFov() const = 0;
  virtual void SetPerspFov(float degrees) = 0;
  virtual int GetLwType() const = 0;
  virtual void SetLwType(int type) = 0;
};

// What the capture needs of a progress dialog.
class PanoramaProgress {
 public:
  virtual ~PanoramaProgress();
  virtual void SetRange(int low, int high) = 0;
  virtual void SetText(const QString& text) = 0;
  virtual void SetPos(int pos) = 0;
  // Handles pending window messages (the cancel button).
  virtual void PumpMessages() = 0;
  virtual bool IsCanceled() const = 0;
};

// The camera slot of the perspective view.
inline constexpr int kPerspectiveCameraSlot = 2;

// Renders and saves the six sections as "<basePath>_<i>.jpg", i = 0 … 5
// (ahead, right, behind, left, up, down), appending the name of every file
// written to `files`. A section the view cannot render, or whose file
// cannot be written, is skipped. The view's camera and the two settings are
// restored afterwards. Returns false when the user cancelled in the dialog,
// true otherwise (also without a dialog).
bool RenderPanoramaSections(const Point3& eye, QStringList& files, const QString& basePath,
                            int renderMode, int size, PanoramaView& view,
                            PanoramaProgress* progress);
