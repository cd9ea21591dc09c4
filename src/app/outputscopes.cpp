/*
 * Scopes that change the program's state for a picture or print job and undo it in their
 * destructors, so an early return restores it too. The view and scene scopes first check that
 * their object is still the current one. RenderScope saves nothing and returns to fixed screen
 * values, so two must not nest on one device.
 */
#include "app/outputscopes.h"

#include <QGuiApplication>

#include "app/appwin.h"
#include "app/view.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "render/device.h"

namespace outputscopes {

WaitCursor::WaitCursor() : frame_(AppWin::Get()) {
  if (frame_) {
    frame_->BeginWait();
  } else if (QGuiApplication::instance()) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  }
}

WaitCursor::~WaitCursor() {
  if (frame_) {
    frame_->EndWait();
  } else if (QGuiApplication::instance()) {
    QGuiApplication::restoreOverrideCursor();
  }
}

CameraScope::CameraScope(View* view, int slot, int tag) : view_(view), tag_(tag) {
  if (!view_) return;
  // A full history takes no entry: then nothing is popped either.
  const int before = view_->GetHistoryDepth();
  view_->PushSlotToHistory(slot, true, tag_);
  pushed_ = view_->GetHistoryDepth() > before;
}

CameraScope::~CameraScope() {
  if (pushed_ && view_ == GetView()) view_->PopViewHistory(tag_);
}

void ObjectsPrinting::Begin() {
  if (scene_) return;
  if (Scene* scene = GetScene()) {
    scene->GetObjectList().BeginPrintAll();
    scene_ = scene;
  }
}

void ObjectsPrinting::End() {
  // Clearing the pointer below makes a second End, such as the destructor's, do nothing.
  if (scene_ && scene_ == GetScene()) scene_->GetObjectList().EndPrintAll();
  scene_ = nullptr;
}

RenderScope::RenderScope(Device& device, int lineResolution) : device_(device) {
  device_.SetPictureOutput(true);
  device_.SetTextResolution(lineResolution);
}

RenderScope::~RenderScope() {
  device_.SetPictureOutput(false);
  device_.SetTextResolution(kScreenLineResolution);
}

QString FormatNumbers(QString format, std::initializer_list<int> numbers) {
  qsizetype from = 0;
  for (int value : numbers) {
    const qsizetype at = format.indexOf(QLatin1String("%d"), from);
    if (at < 0) break;
    const QString text = QString::number(value);
    format.replace(at, 2, text);
    // The search resumes after the inserted digits: "%d of %d" with 3 and 12 continues at 1, finds
    // the next at 5 and gives "3 of 12".
    from = at + text.size();
  }
  return format;
}

}  // namespace outputscopes
