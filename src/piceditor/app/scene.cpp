/*
 * Holds the open document and carries it through its life: new or opened, edited with one tool at
 * a time, saved, and replaced. Input is passed to the current tool, which is looked up through a
 * control reference at each event. The selection exists twice, as mask pixels and as the outline
 * derived from them, and UpdateSelectionOutline brings the second in step with the first. New and
 * Open prepare the new pictures completely before ClearDocument drops the old ones, then Init
 * names the document and sets the tool. Saving runs from the questions in Save to WritePicture,
 * which clears the modified flag only on success.
 */
#include "piceditor/app/scene.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>

#include "piceditor/app/app.h"
#include "piceditor/app/classids.h"
#include "piceditor/app/cmd.h"
#include "piceditor/app/editorsettings.h"
#include "piceditor/app/editorui.h"
#include "piceditor/app/strings.h"
#include "piceditor/app/toolbase.h"
#include "piceditor/app/view.h"
#include "piceditor/image/image.h"
#include "piceditor/image/picturefile.h"
#include "piceditor/image/streams.h"
#include "platform/fileio.h"
#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "util/paths.h"

namespace dantrel {
namespace {

constexpr int kSceneNewSide = 500;

// Case is ignored, so "Art.tga" and "art.tga" count as one path in the document's comparisons.
bool SceneSamePath(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The path with its file name's extension replaced.
QString SceneWithExtension(const QString& path, const QString& extension) {
  // The new extension brings its own dot, so the length cut off has to cover the old dot as well:
  // "photo.jpg" must lose four characters to become "photo.tga".
  const QString current = FileExtensionOf(path);
  return path.left(path.size() - current.size()) + extension;
}

// True when both pictures (either may be null or empty) have one size.
bool SceneSameSize(const Image* a, const Image* b) {
  const bool hasA = a && !a->IsNull();
  const bool hasB = b && !b->IsNull();
  // Two absent pictures count as equal; one absent and one present count as a change of size.
  if (!hasA || !hasB) return hasA == hasB;
  return a->SameSize(*b);
}

}  // namespace

Scene::Scene(int id, int serial) : Control(id, serial) {}

Scene::~Scene() {
  // The tool lives in the control table; while the program runs it goes
  // with the document.
  App* app = App::Instance();
  if (app && !app->IsShuttingDown()) app->DestroyControl(app->ResolveControlRef(toolRef_));
}

int Scene::GetClassId() const { return classids::Scene; }

bool Scene::IsKindOf(int classId) const {
  return CreatorRegistry::Instance().IsKindOf(classids::Scene, classId);
}

ToolBase* Scene::CurrentTool() const {
  App* app = App::Instance();
  // The cast relies on SetTool, which stores a reference only to a control that has passed the
  // tool check. The result is null before the first tool is set.
  return app ? static_cast<ToolBase*>(app->ResolveControlRef(toolRef_)) : nullptr;
}

// ---- Input ---------------------------------------------------------------------

bool Scene::OnLButtonDown(const QPoint& p) {
  // This and the handlers below answer false without a tool, which tells the caller that the input
  // was not handled. The tool is fetched anew each time, because an earlier event may have
  // replaced it.
  ToolBase* tool = CurrentTool();
  return tool && tool->OnLButtonDown(p);
}
bool Scene::OnLButtonUp(const QPoint& p) {
  ToolBase* tool = CurrentTool();
  return tool && tool->OnLButtonUp(p);
}
bool Scene::OnLButtonDblClk(const QPoint& p) {
  ToolBase* tool = CurrentTool();
  return tool && tool->OnLButtonDblClk(p);
}
bool Scene::OnMButtonDown(const QPoint& p) {
  ToolBase* tool = CurrentTool();
  return tool && tool->OnMButtonDown(p);
}
bool Scene::OnMButtonUp(const QPoint& p) {
  ToolBase* tool = CurrentTool();
  return tool && tool->OnMButtonUp(p);
}
bool Scene::OnRButtonDown(const QPoint& p) {
  ToolBase* tool = CurrentTool();
  return tool && tool->OnRButtonDown(p);
}
bool Scene::OnRButtonUp(const QPoint& p) {
  ToolBase* tool = CurrentTool();
  return tool && tool->OnRButtonUp(p);
}
bool Scene::OnMouseWheel(int lines) {
  ToolBase* tool = CurrentTool();
  return tool && tool->OnMouseWheel(lines);
}
bool Scene::OnMouseMove(const QPoint& p) {
  ToolBase* tool = CurrentTool();
  return tool && tool->OnMouseMove(p);
}
bool Scene::OnKeyDown(int key) {
  ToolBase* tool = CurrentTool();
  return tool && tool->OnKeyDown(key);
}
bool Scene::OnKeyUp(int key) {
  ToolBase* tool = CurrentTool();
  return tool && tool->OnKeyUp(key);
}
bool Scene::OnActivate() {
  ToolBase* tool = CurrentTool();
  return tool && tool->OnActivate();
}
bool Scene::OnDeactivate() {
  ToolBase* tool = CurrentTool();
  return tool && tool->OnDeactivate();
}

void Scene::OnPostedEvent(const PostedEvent& event) {
  // Events of another kind are ignored. The value is not checked here; SetTool deals with a class
  // that makes no tool.
  if (event.kind == kSwitchToolEvent) SetTool(event.value);
}

// ---- Tools ------------------------------------------------------------------------

ToolBase* Scene::SetTool(int classId) {
  App* app = App::Instance();
  if (!app) return nullptr;
  ToolBase* current = CurrentTool();
  // Choosing the current tool again keeps its state and leaves previousToolClass_ as it was, so
  // the way back to the tool before is not lost.
  if (current && current->GetClassId() == classId) {
    current->UpdateCursor();
    return current;
  }
  // The class is noted while the old tool still exists; only its number is kept, since the object
  // is destroyed two steps later.
  previousToolClass_ = current ? current->GetClassId() : 0;
  // The reference is emptied before the tool is destroyed, so that CurrentTool answers null to
  // anything that asks during the destruction.
  toolRef_ = ControlRef();
  app->DestroyControl(current);
  Control* made = app->CreateControl(classId);
  ToolBase* tool = nullptr;
  // An id of 0 for the tool class is never accepted as a match, so the cast below is reached only
  // for a real tool class.
  if (made && made->IsKindOf(classids::Tool) && classids::Tool != 0) {
    tool = static_cast<ToolBase*>(made);
  } else if (made) {
    app->DestroyControl(made);  // not a tool: the document keeps none
  }
  // Set before Activate, so that code run by the activation already finds the new tool through
  // CurrentTool. When no tool was made the reference is empty and input goes unhandled.
  toolRef_ = ControlRef::Set(tool);
  if (tool) tool->Activate();
  RepaintCanvas();
  RefreshTitleAndMenus();
  return tool;
}

// ---- Picture and selection -----------------------------------------------------------

void Scene::SetPicture(std::unique_ptr<Image> picture) {
  // The sizes must be compared before the move, which destroys the old picture. The mask and the
  // modified flag are not touched here: a caller that changes the size also has to supply a
  // fitting mask.
  const bool resized = !SceneSameSize(picture_.get(), picture.get());
  picture_ = std::move(picture);
  if (resized) {
    FollowPictureSize();
  } else {
    RepaintCanvas();
  }
}

void Scene::SetMask(std::unique_ptr<Image> mask) {
  // A null mask is accepted and means that nothing is selected.
  mask_ = std::move(mask);
  UpdateSelectionOutline();
}

void Scene::ClearMask() {
  // The mask keeps its memory and size and only its pixels are zeroed, so it still fits the
  // picture afterwards.
  if (mask_) mask_->Fill(0);
  UpdateSelectionOutline();
}

// Has to run after every change to the mask's pixels: HasSelection and the drawn outline both come
// from the result and would otherwise describe the old mask.
void Scene::UpdateSelectionOutline() {
  outline_.clear();
  if (mask_ && !mask_->IsNull()) BuildOutlineSegments(*mask_, &outline_);
  noSelection_ = outline_.empty();
  if (App* app = App::Instance()) {
    // The view's cached outline has to go before the repaint, or the old one could be drawn again.
    if (View* view = app->CanvasView()) view->DropOutlineCache();
  }
  RepaintCanvas();
}

bool Scene::IsInSelection(const QPoint& point) const {
  if (!mask_ || mask_->IsNull()) return false;
  if (point.x() < 0 || point.y() < 0 || point.x() >= mask_->Width() ||
      point.y() >= mask_->Height())
    return false;
  // The top byte is ignored. A partly selected pixel such as 0x00808080 is not inside by this
  // test, although GetSelectionBounds counts it.
  return (mask_->Pixel(point.x(), point.y()) & 0x00FFFFFFu) == 0x00FFFFFFu;
}

PixelRect Scene::GetSelectionBounds() const {
  if (!picture_ || picture_->IsNull()) return {};
  // A mask of another size than the picture cannot describe it, so the whole picture is the answer
  // then too.
  if (noSelection_ || !mask_ || !mask_->SameSize(*picture_))
    return {0, 0, picture_->Width(), picture_->Height()};
  // Starts inside out, so the first selected pixel sets all four sides. Pixels at (3,2) and (7,5)
  // give left 3, top 2, right 8 and bottom 6.
  PixelRect bounds{mask_->Width(), mask_->Height(), 0, 0};
  for (int y = 0; y < mask_->Height(); ++y) {
    const uint32_t* row = mask_->Row(y);
    for (int x = 0; x < mask_->Width(); ++x) {
      if ((row[x] & 0x00FFFFFFu) == 0) continue;
      bounds.left = std::min(bounds.left, x);
      bounds.right = std::max(bounds.right, x + 1);
      bounds.top = std::min(bounds.top, y);
      bounds.bottom = std::max(bounds.bottom, y + 1);
    }
  }
  // Right is still 0 when no mask pixel was set; the inside-out start values must not reach the
  // caller.
  if (bounds.right <= bounds.left) return {};
  return bounds;
}

// ---- Document -------------------------------------------------------------------------

void Scene::SetPath(const QString& path) {
  if (SceneSamePath(path, path_)) return;
  path_ = path;
  modified_ = true;
  RefreshTitleAndMenus();
}

bool Scene::IsUntitled() const {
  const QString untitled = platform::LoadString(strings::kUntitled);
  if (SceneSamePath(path_, untitled)) return true;
  // A new document of the hand-off is named in the caller's folder, but the
  // user has not named it either: saving it asks for a name as well.
  const App* app = App::Instance();
  // Folder and name are joined without a separator, so the target folder's text has to end with
  // one.
  return app && app->IsHandOff() && SceneSamePath(path_, app->TargetFolder() + untitled);
}

void Scene::CommandDone(bool changesDocument) {
  // The flag is only raised here: a command that leaves the document alone does not clear an
  // earlier change.
  if (changesDocument) modified_ = true;
  RefreshTitleAndMenus();
  RepaintCanvas(true);
}

bool Scene::ClipboardHasBitmap() {
  // The clipboard belongs to the GUI application object; in a program running without one the
  // answer is simply no.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  const QClipboard* clipboard = QGuiApplication::clipboard();
  const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
  return data && data->hasImage();
}

void Scene::ShowContextHelp() {
  App* app = App::Instance();
  if (!app) return;
  const ToolBase* tool = CurrentTool();
  const int topic = tool && tool->GetHelpId() != 0 ? tool->GetHelpId() : strings::kDefaultHelpTopic;
  app->Ui().ShowHelpTopic(topic);
}

void Scene::Init() {
  App* app = App::Instance();
  if (!app) return;
  app->Log("Scene::Init");
  WaitCursor wait(&app->Ui());
  const QString untitled = platform::LoadString(strings::kUntitled);
  // The path comes before SetTool, which refreshes the title and would otherwise show the old
  // name.
  path_ = app->IsHandOff() ? app->TargetFolder() + untitled : untitled;
  SetTool(classids::SelectRectTool);
  // SetTool returns early when the rectangle tool is already current, so the repaint is asked for
  // here as well.
  RepaintCanvas();
}

void Scene::ClearDocument() {
  App* app = App::Instance();
  if (app) {
    app->Settings().Reset();
    // The undo steps belong to the picture being dropped and must not be run on the next one.
    app->ClearHistory();
  }
  picture_.reset();
  mask_.reset();
  // With the mask gone this empties the outline, so HasSelection turns false.
  UpdateSelectionOutline();
}

bool Scene::NewDocument() {
  App* app = App::Instance();
  if (!app) return false;
  WaitCursor wait(&app->Ui());
  app->Log("New document");
  // Both pictures are made first: when memory runs out the document stays.
  auto picture = std::make_unique<Image>();
  auto mask = std::make_unique<Image>();
  if (!picture->CreateBlank(kSceneNewSide, kSceneNewSide) ||
      !mask->CreateBlank(kSceneNewSide, kSceneNewSide)) {
    ReportOutOfMemory();
    return false;
  }
  picture->Fill(0x00FFFFFF);
  // From here on the old document is gone; every step that can fail has to stay above this line.
  ClearDocument();
  picture_ = std::move(picture);
  mask_ = std::move(mask);
  UpdateSelectionOutline();
  FollowPictureSize();
  Init();
  app->Ui().ShowBars(true);
  RefreshTitleAndMenus();
  // Set last, after the steps that build the document. In hand-off mode a new picture counts as
  // modified from the start, so QuerySaveChanges asks about it even when nothing was drawn.
  modified_ = app->IsHandOff();
  return true;
}

bool Scene::Open(const QString& path) {
  App* app = App::Instance();
  if (!app) return false;
  const QString absolute = MakeAbsolutePath(path);
  app->Log("Opening %s", absolute.toUtf8().constData());
  WaitCursor wait(&app->Ui());
  auto picture = std::make_unique<Image>();
  if (!picture->LoadFile(absolute)) {
    app->ErrorMessage(strings::kErrorOpening, absolute);
    return false;
  }
  auto mask = std::make_unique<Image>();
  // The mask takes the size of the loaded picture, as GetSelectionBounds and the outline expect.
  if (!mask->CreateBlank(picture->Width(), picture->Height())) {
    ReportOutOfMemory();
    return false;
  }
  ClearDocument();
  picture_ = std::move(picture);
  mask_ = std::move(mask);
  UpdateSelectionOutline();
  Init();
  // Has to follow Init, which has just named the document "Untitled", and precede the title
  // refresh.
  path_ = absolute;
  app->Ui().ShowBars(true);
  RefreshTitleAndMenus();
  if (View* view = app->CanvasView()) view->SetZoom(0.75f);
  if (app->IsHandOff()) {
    // A picture opened in hand-off mode counts as unsaved at once and stays out of the recent-file
    // list.
    modified_ = true;
  } else {
    app->Ui().AddToRecentFileList(absolute);
    modified_ = false;
  }
  return true;
}

// In hand-off mode the picture belongs in the target folder or one of its
// sub-folders: another folder only when the user insists; otherwise the
// save dialog opens in the target folder. False when the user cancelled.
bool Scene::ApplyHandOffFolderRule(QString* path) {
  App* app = App::Instance();
  const QString target = app->TargetFolder();
  // Repeats because the folder picked in the dialog may lie outside the target again. The loop
  // ends with an accepted folder, a Yes to keeping the other folder, or a cancelled dialog. Save
  // has already checked that the app exists.
  for (;;) {
    const QString folder = FolderOfPath(*path);
    if (SceneSamePath(folder, target) || IsFolderInside(target, folder)) return true;
    if (app->MessageBoxId(strings::kUseTargetFolder, target,
                          platform::kMbYesNo | platform::kMbIconQuestion) == platform::kIdYes)
      return true;
    // With the target "/jobs/", "/home/a.png" is proposed as "/jobs/a.png". The document takes
    // that path before the dialog opens and keeps it when the dialog is cancelled.
    const QString moved = target + GetFileName(*path);
    if (!SceneSamePath(moved, path_)) SetPath(moved);
    const QString chosen = app->Ui().PromptSavePicture(moved);
    if (chosen.isEmpty()) return false;
    *path = MakeAbsolutePath(chosen);
  }
}

bool Scene::WritePicture(const QString& path) {
  App* app = App::Instance();
  app->Log("Saving %s", path.toUtf8().constData());
  // The starting value is what gets reported when there is no picture, since SaveFile is not
  // called then.
  platform::FileErrorCause cause = platform::FileErrorCause::kWriteFailed;
  if (picture_ && !picture_->IsNull() && picture_->SaveFile(path, &cause)) {
    if (!SceneSamePath(path, path_)) {
      app->Ui().AddToRecentFileList(path);
      // Assigned directly, because SetPath would mark the document modified. A path differing only
      // in case keeps the old spelling and adds nothing to the recent list.
      path_ = path;
    }
    modified_ = false;
    RefreshTitleAndMenus();
    app->Log("%s saved successfully", path.toUtf8().constData());
    return true;
  }
  // The message names what the system said of the write: a full disk, a
  // read-only file or file system, no permission, a missing folder.
  app->ErrorMessage(platform::WriteErrorMessageId(cause), path);
  return false;
}

bool Scene::Save(const QString& givenPath) {
  App* app = App::Instance();
  if (!app) return false;
  QString path = MakeAbsolutePath(givenPath);
  WaitCursor wait(&app->Ui());
  // Runs before the format questions, since it may change the path and with it the format.
  if (app->IsHandOff() && !ApplyHandOffFolderRule(&path)) return false;
  // JPEG loses quality and transparency; BMP (the encoder of every name
  // that is not TGA, PNG or JPEG) keeps no transparency, so a picture with
  // transparent parts is saved there only when the user agrees.
  const bool jpeg = path.contains(QLatin1String(".jpg"), Qt::CaseInsensitive);
  // The search for transparent pixels comes last, so it is made only for an existing picture that
  // would go to the BMP encoder.
  const bool bmp = !jpeg && qstrcmp(PictureSaveFormat(path), "bmp") == 0 && picture_ &&
                   picture_->HasTransparentPixels();
  if (jpeg || bmp) {
    const int answer = app->MessageBoxId(jpeg ? strings::kJpgCaution : strings::kBmpCaution,
                                         QString(),
                                         platform::kMbYesNo | platform::kMbIconQuestion);
    if (answer != platform::kIdYes) {
      // Any answer but Yes proposes the same name as TGA; an empty choice ends the save with
      // nothing written.
      const QString chosen = app->Ui().PromptSavePicture(SceneWithExtension(path, ".tga"));
      if (chosen.isEmpty()) return false;
      path = MakeAbsolutePath(chosen);
    }
  }
  return WritePicture(path);
}

bool Scene::QuerySaveChanges(int messageId) {
  if (!modified_) return true;
  App* app = App::Instance();
  if (!app) return false;
  const int answer = app->MessageBoxId(messageId, QString(),
                                       platform::kMbYesNoCancel | platform::kMbIconQuestion);
  // No lets the caller go on but leaves the document marked as modified.
  if (answer == platform::kIdNo) return true;
  if (answer != platform::kIdYes) return false;
  QString path = path_;
  if (IsUntitled()) {
    path = app->Ui().PromptSavePicture(path);
    if (path.isEmpty()) return false;
  }
  // A failed save opens the dialog again on the path that failed. The loop ends only when a save
  // succeeds or the dialog gives no name.
  while (!Save(path)) {
    path = app->Ui().PromptSavePicture(path);
    if (path.isEmpty()) return false;
  }
  return true;
}

// ---- Helpers ------------------------------------------------------------------------------

void Scene::ReportOutOfMemory() {
  if (App* app = App::Instance()) app->ErrorMessage(strings::kOutOfMemory, QString());
}

void Scene::RepaintCanvas(bool erase) {
  App* app = App::Instance();
  if (!app) return;
  // Without a canvas view the request is dropped, so the document can also be used with no canvas.
  if (View* view = app->CanvasView()) view->Host().Repaint(erase);
}

// The zoom stays; the pan limits and the scroll bars follow the new size
// (a pan that the old picture allowed could leave the new one out of view).
void Scene::FollowPictureSize() {
  App* app = App::Instance();
  if (!app) return;
  if (View* view = app->CanvasView()) view->UpdateScrollBars();
}

void Scene::RefreshTitleAndMenus() {
  if (App* app = App::Instance()) app->Ui().UpdateTitleAndMenus();
}

void Scene::ZoomToFit() {
  App* app = App::Instance();
  if (!app) return;
  // The factor is fixed; nothing is calculated here from the picture's size.
  if (View* view = app->CanvasView()) view->SetZoom(1.0f);
}

// ---- Creator ----------------------------------------------------------------------------

CreatorScene::CreatorScene()
    : SimpleCreator<Scene>("Scene", &classids::Scene, CreatorControl::Get()) {}

CreatorScene* CreatorScene::Get() {
  // Built on the first call and kept from then on. Its constructor asks for the parent class's
  // creator, so that one exists first.
  static CreatorScene creator;
  return &creator;
}

}  // namespace dantrel
