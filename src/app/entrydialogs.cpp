/*
 * Connects the transform and drawing tools to the dialogs that ask for their values. Two handler
 * objects are registered, and a tool's request builds a modal dialog on the stack, runs it and
 * copies the answer out after OK. On Cancel the value requests return false and leave the caller's
 * variables untouched. Installing remembers the handlers registered before, and uninstalling puts
 * them back.
 */
#include "app/entrydialogs.h"

#include <QApplication>
#include <QDialog>

#include "app/app.h"
#include "app/view.h"
#include "geometry/angles.h"
#include "tools/tooldialogs.h"
#include "tools/transformtool.h"
#include "ui/entrydlgs.h"
#include "ui/textdlg.h"

namespace {

// The angle is passed on unconverted, in degrees, whereas AskAngle below hands out radians.
bool AskAngleDistanceHeading(float& inches, float& degrees) {
  AngleDistDlg dialog(EntryDialogParent());
  if (dialog.exec() != QDialog::Accepted) return false;
  inches = dialog.GetDistance();
  degrees = dialog.GetAngle();
  return true;
}

class TransformDialogs final : public TransformEntryDialogs {
 public:
  bool AskMove(bool allowVertical, MoveEntry& entry) override {
    TranslateDlg dialog(EntryDialogParent(), allowVertical);
    if (dialog.exec() != QDialog::Accepted) return false;
    // Clears what the caller left in the entry, so the coordinates of the mode not chosen keep
    // MoveEntry's defaults: an elevation move fills z only, a plan move x and y only.
    entry = MoveEntry();
    entry.vertical = dialog.GetMode() == TranslateDlg::kModeElevation;
    if (entry.vertical) {
      entry.z = dialog.GetZ();
    } else {
      dialog.GetXY(entry.x, entry.y);
    }
    return true;
  }
  bool AskAngle(float& radians) override {
    RotateDlg dialog(EntryDialogParent());
    if (dialog.exec() != QDialog::Accepted) return false;
    radians = dialog.GetAngle();
    return true;
  }
  bool AskScale(float& factor) override {
    ScaleDlg dialog(EntryDialogParent());
    if (dialog.exec() != QDialog::Accepted) return false;
    factor = dialog.GetScale();
    return true;
  }
  bool AskDistance(float& inches) override {
    OffsetDlg dialog(EntryDialogParent());
    if (dialog.exec() != QDialog::Accepted) return false;
    inches = dialog.GetDistance();
    return true;
  }
};

class ToolDialogs final : public ToolEntryDialogs {
 public:
  bool AskAngleDistance(float& inches, float& degrees) override {
    return AskAngleDistanceHeading(inches, degrees);
  }
  bool AskFilletDistance(bool bevel, float& inches) override {
    if (bevel) {
      ChamferDlg dialog(EntryDialogParent());
      if (dialog.exec() != QDialog::Accepted) return false;
      inches = dialog.GetDistance();
    } else {
      FilletDlg dialog(EntryDialogParent());
      if (dialog.exec() != QDialog::Accepted) return false;
      inches = dialog.GetDistance();
    }
    return true;
  }
  bool AskOverlayDistance(float measured, float& inches) override {
    ResizeOverlayDlg dialog(EntryDialogParent(), measured);
    if (dialog.exec() != QDialog::Accepted) return false;
    inches = dialog.GetDistance();
    return true;
  }
  // The result says whether there was a view to edit, not how the dialog was closed, so Cancel
  // also gives true.
  bool EditViewpoints() override {
    View* view = GetView();
    if (!view) return false;
    EditViewsDlg dialog(view, EntryDialogParent());
    dialog.exec();
    return true;
  }
  // The text goes both ways: it fills the dialog at the start and is replaced only after OK.
  bool AskText(QString& text) override {
    TextDlg dialog(EntryDialogParent(), text);
    if (dialog.exec() != QDialog::Accepted) return false;
    text = dialog.GetText();
    return true;
  }
};

struct Registration {
  TransformDialogs transform;
  ToolDialogs tool;
  TransformEntryDialogs* previousTransform = nullptr;
  ToolEntryDialogs* previousTool = nullptr;
};

// Not null exactly while the handlers are installed.
Registration* gRegistration = nullptr;

}  // namespace

QWidget* EntryDialogParent() {
  if (App* app = App::Get()) {
    if (QWidget* window = app->MainWindow()) return window;
  }
  // Used before the main window exists or without an App; it can be null too, and the dialog then
  // has no parent.
  return QApplication::activeWindow();
}

void InstallEntryDialogs() {
  // Installing twice would record our own handlers as the previous ones and lose the first
  // Registration.
  if (gRegistration) return;
  gRegistration = new Registration;
  gRegistration->previousTransform = SetTransformEntryDialogs(&gRegistration->transform);
  gRegistration->previousTool = SetToolEntryDialogs(&gRegistration->tool);
}

void UninstallEntryDialogs() {
  if (!gRegistration) return;
  // Both handlers are members of the Registration, so the previous ones must be back in place
  // before it is deleted, or the tools would be left with dangling pointers.
  SetTransformEntryDialogs(gRegistration->previousTransform);
  SetToolEntryDialogs(gRegistration->previousTool);
  delete gRegistration;
  gRegistration = nullptr;
}
