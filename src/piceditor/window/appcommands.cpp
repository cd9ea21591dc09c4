/*
 * Routes a command id to the code that carries it out. Execute checks the id, passes a close
 * request straight to the host, and does nothing more unless the App has a current scene. After
 * that the tool commands, the recent-file entries and the remaining commands branch off in that
 * order. The private handlers fetch the scene again without testing it, so they must run only
 * behind that check. Picture work goes to the scene, dialogs and window work to the host.
 */
#include "piceditor/window/appcommands.h"

#include "piceditor/app/app.h"
#include "piceditor/app/classids.h"
#include "piceditor/app/scene.h"
#include "piceditor/app/strings.h"
#include "piceditor/app/view.h"
#include "platform/messagebox.h"

namespace dantrel {

namespace {

// The tool that each tool command makes current (read at the call: the
// class ids are given when the classes are registered).
int AppCommandsToolClass(int id) {
  // Must list the same ids as AppCommandsIsToolCommand. An id known there but not here gives -1,
  // which SwitchTool ignores while Execute still reports the command as handled.
  switch (id) {
    case commands::kSelectRect: return classids::SelectRectTool;
    case commands::kSelectEllipse: return classids::SelectEllipseTool;
    case commands::kSelectPolygon: return classids::SelectPolyTool;
    case commands::kSelectFreehand: return classids::SelectFreehandTool;
    case commands::kMagicWand: return classids::MagicWandTool;
    case commands::kPan: return classids::PanTool;
    case commands::kZoom: return classids::ZoomTool;
    case commands::kZoomRect: return classids::ZoomRectTool;
    case commands::kDraw: return classids::DrawTool;
    case commands::kFill: return classids::FillTool;
    case commands::kErase: return classids::EraseTool;
    case commands::kClone: return classids::CloneTool;
    default: return -1;
  }
}

// Looks at the id alone and reads no class ids, so IsCommand can answer before the classes are
// registered.
bool AppCommandsIsToolCommand(int id) {
  switch (id) {
    case commands::kSelectRect:
    case commands::kSelectEllipse:
    case commands::kSelectPolygon:
    case commands::kSelectFreehand:
    case commands::kMagicWand:
    case commands::kPan:
    case commands::kZoom:
    case commands::kZoomRect:
    case commands::kDraw:
    case commands::kFill:
    case commands::kErase:
    case commands::kClone:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Both are kept as references, so the App and the host must outlive this object.
AppCommands::AppCommands(App& app, CommandHost& host) : app_(app), host_(host) {}

bool AppCommands::IsCommand(int id) {
  if (AppCommandsIsToolCommand(id)) return true;
  // The range is half open: with four entries from 57616, the ids 57616 to 57619 pass and 57620
  // does not.
  if (id >= commands::kRecentFile1 && id < commands::kRecentFile1 + commands::kRecentFileCount)
    return true;
  // Execute asks this function first, so a new command has to be listed here as well as handled
  // there; otherwise Execute returns false before reaching its handler.
  switch (id) {
    case commands::kNew:
    case commands::kOpen:
    case commands::kSave:
    case commands::kSaveAs:
    case commands::kExit:
    case commands::kUndo:
    case commands::kRedo:
    case commands::kCut:
    case commands::kCopy:
    case commands::kPaste:
    case commands::kDelete:
    case commands::kSelectAll:
    case commands::kSelectNone:
    case commands::kInvertSelection:
    case commands::kRotateLeft:
    case commands::kRotateRight:
    case commands::kFlipHorizontal:
    case commands::kFlipVertical:
    case commands::kCrop:
    case commands::kFitOnScreen:
    case commands::kBlur:
    case commands::kSharpen:
    case commands::kReplaceColor:
    case commands::kColorBrightness:
    case commands::kResize:
    case commands::kProgramSettings:
    case commands::kToggleOptions:
    case commands::kContextHelp:
    case commands::kHelpContents:
    case commands::kHelpIndex:
    case commands::kHelpSearch:
    case commands::kSupport:
    case commands::kWebsite:
    case commands::kAbout:
      return true;
    default:
      return false;
  }
}

bool AppCommands::Execute(int id) {
  if (!IsCommand(id)) return false;
  // Closing the window needs no document; everything else waits for it.
  if (id == commands::kExit) {
    host_.RequestClose();
    return true;
  }
  Scene* scene = app_.CurrentScene();
  // The id is still one of ours, so the answer is true although nothing ran.
  if (!scene) return true;

  if (AppCommandsIsToolCommand(id)) {
    SwitchTool(AppCommandsToolClass(id));
    return true;
  }
  if (id >= commands::kRecentFile1 && id < commands::kRecentFile1 + commands::kRecentFileCount) {
    // The id's offset is the list index: 57618 - 57616 = 2, the third entry. An empty path means
    // the slot has no file, and nothing is opened.
    const QString path = host_.RecentFile(id - commands::kRecentFile1);
    if (!path.isEmpty()) OpenDocumentFile(path);
    return true;
  }

  // Exit, the tools and the recent entries have already returned above, so the default is reached
  // only by an id that IsCommand accepts and this switch lacks.
  switch (id) {
    case commands::kNew: New(); break;
    case commands::kOpen: Open(); break;
    case commands::kSave: Save(); break;
    case commands::kSaveAs: SaveAs(); break;
    case commands::kUndo: app_.Undo(); break;
    case commands::kRedo: app_.Redo(); break;
    case commands::kCut: scene->CutSelection(); break;
    case commands::kCopy: scene->CopySelection(); break;
    case commands::kPaste: scene->Paste(); break;
    case commands::kDelete: scene->DeleteSelection(strings::kCmdDelete); break;
    // From here several pairs of commands share one scene call and differ only in its flag: true
    // selects all, rotates left or flips horizontally.
    case commands::kSelectAll: scene->SelectAll(true); break;
    case commands::kSelectNone: scene->SelectAll(false); break;
    case commands::kInvertSelection: scene->InvertSelection(); break;
    case commands::kRotateLeft: scene->Rotate(true); break;
    case commands::kRotateRight: scene->Rotate(false); break;
    case commands::kFlipHorizontal: scene->Flip(true); break;
    case commands::kFlipVertical: scene->Flip(false); break;
    case commands::kCrop: scene->CropToSelection(); break;
    case commands::kFitOnScreen: FitOnScreen(); break;
    case commands::kBlur:
      // The dialog is modal, so the refresh runs after it has closed and shows its result. It also
      // runs when the dialog was cancelled.
      host_.ShowBlurDialog();
      host_.UpdateTitleAndMenus();
      break;
    case commands::kSharpen:
      host_.ShowSharpenDialog();
      host_.UpdateTitleAndMenus();
      break;
    case commands::kReplaceColor:
      host_.ShowReplaceColorDialog();
      host_.UpdateTitleAndMenus();
      break;
    case commands::kColorBrightness:
      host_.ShowColorBrightnessDialog();
      host_.UpdateTitleAndMenus();
      break;
    case commands::kResize: scene->ResizePicture(); break;
    case commands::kProgramSettings: host_.ShowProgramSettingsDialog(); break;
    case commands::kToggleOptions: host_.ToggleOptionsPanel(); break;
    case commands::kContextHelp: scene->ShowContextHelp(); break;
    case commands::kHelpContents: host_.ShowHelp(CommandHost::HelpView::Contents); break;
    case commands::kHelpIndex: host_.ShowHelp(CommandHost::HelpView::Index); break;
    case commands::kHelpSearch: host_.ShowHelp(CommandHost::HelpView::Search); break;
    case commands::kSupport:
      app_.MessageBoxId(commands::kSupportTextId, QString(), platform::kMbIconInformation);
      break;
    case commands::kWebsite:
      host_.MinimizeWindow();
      host_.OpenUrl(QUrl(QString::fromLatin1(commands::kMakerWebAddress)));
      break;
    case commands::kAbout: host_.ShowAboutBox(); break;
    default: break;
  }
  return true;
}

bool AppCommands::OpenDocumentFile(const QString& path) { return app_.OpenDocumentFile(path); }

bool AppCommands::HelpRequest(bool onMenuItem) {
  // The result of Execute is dropped: the request counts as handled even when there is no scene
  // and no help was shown.
  Execute(onMenuItem ? commands::kHelpContents : commands::kContextHelp);
  return true;
}

void AppCommands::New() {
  Scene* scene = app_.CurrentScene();
  // A false answer to the save question keeps the current document.
  if (scene->QuerySaveChanges(strings::kSaveChanges)) scene->NewDocument();
}

void AppCommands::Open() {
  Scene* scene = app_.CurrentScene();
  // The question comes before the file dialog, so a refusal ends the command without asking for a
  // file.
  if (!scene->QuerySaveChanges(strings::kSaveChanges)) return;
  const QString path = host_.PromptOpenPicture();
  if (!path.isEmpty()) scene->Open(path);
}

void AppCommands::Save() {
  Scene* scene = app_.CurrentScene();
  // An untitled document has no file of its own to write to, so the user is asked for a path
  // first.
  if (scene->IsUntitled()) {
    SaveAs();
    return;
  }
  scene->Save(scene->Path());
}

void AppCommands::SaveAs() {
  Scene* scene = app_.CurrentScene();
  const QString path = host_.PromptSavePicture(scene->Path());
  // An empty path means the dialog was cancelled; the document is then left as it was.
  if (!path.isEmpty()) scene->Save(path);
}

void AppCommands::SwitchTool(int classId) {
  // Keeps the -1 of an unmapped command, and zero, from reaching the scene as a class id.
  if (classId > 0) app_.CurrentScene()->SetTool(classId);
}

void AppCommands::FitOnScreen() {
  // Without a canvas view only the zoom is skipped; the title and menus are refreshed either way.
  if (View* view = app_.CanvasView()) view->SetZoom(1.0f);
  host_.UpdateTitleAndMenus();
}

}  // namespace dantrel
