#pragma once
// Dantrel's document: one picture, its selection mask and the selection
// outline derived from it, the document path, the modified flag and the
// current tool. The scene is a control after the canvas view in the
// update list: input reaches the current tool through it.
//
// The picture and the selection change only through undo commands
// (piceditor/app/cmd.h); the whole-picture and selection commands of the
// Edit menu are here too.

#include <QPoint>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "piceditor/app/control.h"
#include "piceditor/ui/canvasdraw.h"
#include "util/pixelpass.h"

namespace dantrel {

class Cmd;
class Image;
class ToolBase;

// True when a clipboard picture of that size may be pasted: a size the
// editor makes, whose pixels fit the memory the undo history may keep.
bool IsPasteSizeAllowed(int64_t width, int64_t height);

class Scene : public Control {
 public:
  Scene(int id, int serial);
  ~Scene() override;

  // Input goes to the current tool; unhandled without one.
  bool OnLButtonDown(const QPoint& point) override;
  bool OnLButtonUp(const QPoint& point) override;
  bool OnLButtonDblClk(const QPoint& point) override;
  bool OnMButtonDown(const QPoint& point) override;
  bool OnMButtonUp(const QPoint& point) override;
  bool OnRButtonDown(const QPoint& point) override;
  bool OnRButtonUp(const QPoint& point) override;
  bool OnMouseWheel(int lines) override;
  bool OnMouseMove(const QPoint& point) override;
  bool OnKeyDown(int key) override;
  bool OnKeyUp(int key) override;
  // Event kind kSwitchToolEvent switches to the tool class given as value.
  void OnPostedEvent(const PostedEvent& event) override;
  bool OnActivate() override;
  bool OnDeactivate() override;
  bool IsKindOf(int classId) const override;
  int GetClassId() const;
  QString GetClassName() const { return QStringLiteral("Scene"); }

  static constexpr int kSwitchToolEvent = 0;

  // ---- Tools -------------------------------------------------------------
  // Makes a tool of that class current. When the current tool is of that
  // class it only refreshes its cursor; otherwise the current tool is
  // destroyed, the new one created and activated, the canvas repainted and
  // the title and menus refreshed. The current tool afterwards (null when
  // the class makes no tool).
  ToolBase* SetTool(int classId);
  ToolBase* CurrentTool() const;
  // The class of the tool current before the last switch; 0 when none.
  int PreviousToolClass() const { return previousToolClass_; }

  // ---- Picture and selection ---------------------------------------------
  Image* Picture() const { return picture_.get(); }
  Image* Mask() const { return mask_.get(); }
  // Takes the picture and repaints the canvas; a picture of another size
  // also brings the canvas's pan and scroll bars in step.
  void SetPicture(std::unique_ptr<Image> picture);
  // Takes the mask and rebuilds the selection outline.
  void SetMask(std::unique_ptr<Image> mask);
  // Every mask pixel becomes 0; the outline is rebuilt.
  void ClearMask();
  // Rebuilds the outline from the mask and repaints the canvas.
  void UpdateSelectionOutline();
  const OutlineSegments& SelectionOutline() const { return outline_; }
  bool HasSelection() const { return !noSelection_; }
  // True when the mask pixel there is 0xFFFFFF (fully selected).
  bool IsInSelection(const QPoint& point) const;
  // In picture pixels, right and bottom exclusive: the whole picture
  // without a selection, else the smallest rectangle of non-zero mask pixels.
  PixelRect GetSelectionBounds() const;

  // ---- Document ---------------------------------------------------------
  const QString& Path() const { return path_; }
  // Takes a path that differs (ignoring case) from the document's: the
  // document becomes modified and the title follows.
  void SetPath(const QString& path);
  bool IsModified() const { return modified_; }
  void SetModified(bool modified) { modified_ = modified; }
  // True when the document has never been saved under a name of its own
  // (its path is "Untitled", or in hand-off mode the target folder's
  // "Untitled").
  bool IsUntitled() const;
  // After a command ran: a change of the picture marks the document
  // modified; the title, the menus and the canvas follow.
  void CommandDone(bool changesDocument);
  static bool ClipboardHasBitmap();
  // Opens the help topic of the current tool (1210 when it has none).
  void ShowContextHelp();

  // Names the document, switches to the default tool.
  void Init();
  // Resets the tool options, empties the history and drops the picture and mask.
  void ClearDocument();
  // A white 500 x 500 picture. False, keeping the document, when memory
  // runs out.
  bool NewDocument();
  // Reads the picture file; false (with a message, the document kept) when
  // it cannot be read.
  bool Open(const QString& path);
  // Writes the picture to the path: in hand-off mode only inside the target
  // folder unless the user agrees; JPEG only after a warning. False when
  // the user cancelled or writing failed (with a message naming the file).
  bool Save(const QString& path);
  // When modified, asks the message (Yes, No, Cancel): Yes saves (asking a
  // name when needed, again after a failed save), No goes on, Cancel stops.
  // True when the caller may go on.
  bool QuerySaveChanges(int messageId);

  // ---- Edit menu commands (each one undo step) ------------------------------
  // Copies the selection (the whole picture without one) to the clipboard,
  // pixels outside the selection's shape as the key colour.
  void CopySelection();
  // Makes the selected pixels transparent and clears the selection; the
  // undo step is named by the string.
  void DeleteSelection(int nameId);
  // Copy, then delete (string 57635).
  void CutSelection();
  // Switches to the paste tool when the clipboard offers a picture that
  // may be pasted; back to the tool before when the paste tool holds none.
  void Paste();
  // Selects everything (all) or nothing.
  void SelectAll(bool all);
  void InvertSelection();
  // Quarter turn of the picture and the selection.
  void Rotate(bool counterClockwise);
  void Flip(bool horizontal);
  // The picture becomes its selection's bounding rectangle; the selection
  // is cleared.
  void CropToSelection();
  // Asks a size and resamples the picture to it.
  void ResizePicture();
  // The same with the size given (the dialog's answer).
  void ResizePictureTo(int width, int height);

 private:
  bool ExecuteOrDrop(std::unique_ptr<Cmd> command);
  // Turns or mirrors the picture and the mask alike as one undo step
  // (nothing when it changes neither); the transform answers false when
  // memory runs out.
  void TransformWhole(const std::function<bool(Image*)>& transform, int nameId);
  void ReportOutOfMemory();
  void RepaintCanvas(bool erase = false);
  void RefreshTitleAndMenus();
  void ZoomToFit();
  void FollowPictureSize();
  bool ApplyHandOffFolderRule(QString* path);
  bool WritePicture(const QString& path);

  QString path_;
  ControlRef toolRef_;  // the tool lives in the App's control table
  int previousToolClass_ = 0;
  bool modified_ = false;
  OutlineSegments outline_;
  bool noSelection_ = true;
  std::unique_ptr<Image> picture_;
  std::unique_ptr<Image> mask_;
};

class CreatorScene : public SimpleCreator<Scene> {
 public:
  static CreatorScene* Get();

 private:
  CreatorScene();
};

}  // namespace dantrel
