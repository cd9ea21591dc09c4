// The six cube faces of a panorama, rendered by the view's high-resolution
// renderer from one eye point: the view's side of the panorama capture
// (render/panorama.h), with the progress shown in the shared progress
// dialog.

#include <QStringList>

#include "app/progressdlg.h"
#include "app/settings.h"
#include "app/view.h"
#include "render/panorama.h"

namespace {

// The tag of the view-history entry the faces' camera is kept under.
constexpr int kPanoramaHistoryTag = 7160;

// The capture's camera and settings over the view. Every camera change goes
// through one history entry, popped at the end; when the history is full
// the camera is put back by hand instead.
class ViewFaceSource final : public PanoramaView {
 public:
  explicit ViewFaceSource(View& view) : view_(view) {}

  void SetSlotCamera(int slot, const Point3& eye, const Point3& target) override {
    if (!saved_) {
      saved_ = true;
      savedSlot_ = view_.GetActiveSlot();
      savedCamera_ = view_.GetSlot(slot);
      changedSlot_ = slot;
    }
    const int before = view_.GetHistoryDepth();
    view_.PushViewHistory(slot, eye, target, true, kPanoramaHistoryTag);
    if (view_.GetHistoryDepth() > before) {
      ++pushed_;
    } else {
      view_.SetSlotCamera(slot, eye, target, true);
    }
  }
  void SetCameraTarget(const Point3& target) override { view_.SetCameraTarget(target, true); }
  QImage RenderHighRes(int width, int height, int mode) override {
    const Settings* settings = GetSettings();
    const bool gamma = settings != nullptr && settings->gamma;
    return view_.RenderHighRes(width, height, mode, nullptr, false, gamma, 0);
  }
  void PopViewHistory() override {
    if (pushed_ > 0) {
      for (; pushed_ > 0; --pushed_) view_.PopViewHistory(kPanoramaHistoryTag);
      return;
    }
    if (!saved_) return;
    view_.SetSlotCamera(changedSlot_, savedCamera_.eye, savedCamera_.target, true);
    view_.SetActiveSlot(savedSlot_, true);
    view_.UpdateTransforms();
  }
  float GetPerspFov() const override {
    const Settings* settings = GetSettings();
    return settings != nullptr ? settings->perspFov : 60.0f;
  }
  void SetPerspFov(float degrees) override {
    if (Settings* settings = GetSettings()) settings->perspFov = degrees;
  }
  int GetLwType() const override {
    const Settings* settings = GetSettings();
    return settings != nullptr ? settings->lwType : 0;
  }
  void SetLwType(int type) override {
    if (Settings* settings = GetSettings()) settings->lwType = type;
  }

 private:
  View& view_;
  int pushed_ = 0;
  bool saved_ = false;
  int savedSlot_ = View::kSlotPerspective;
  int changedSlot_ = View::kSlotPerspective;
  CameraSlot savedCamera_;
};

// The capture's progress in the shared dialog.
class DialogFaceProgress final : public PanoramaProgress {
 public:
  explicit DialogFaceProgress(ProgressDlg& dialog) : dialog_(dialog) {}
  void SetRange(int /*low*/, int high) override { dialog_.SetRange(high); }
  void SetText(const QString& text) override { dialog_.SetMessage(text); }
  void SetPos(int pos) override { dialog_.SetPos(pos); }
  void PumpMessages() override { dialog_.PumpMessages(); }
  bool IsCanceled() const override { return dialog_.IsCanceled(); }

 private:
  ProgressDlg& dialog_;
};

}  // namespace

bool View::RenderPanoramaFaces(const Point3& eye, QStringList& files, const QString& prefix,
                               int renderMode, int faceSize, ProgressDlg* dialog) {
  ViewFaceSource source(*this);
  if (dialog == nullptr) {
    return RenderPanoramaSections(eye, files, prefix, renderMode, faceSize, source, nullptr);
  }
  DialogFaceProgress progress(*dialog);
  return RenderPanoramaSections(eye, files, prefix, renderMode, faceSize, source, &progress);
}
