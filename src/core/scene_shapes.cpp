// The scene's shape-file commands: Save Shape, Load Shape and the two
// tests that enable them.

#include <QDir>
#include <QFileInfo>
#include <memory>

#include "core/commandhistory.h"
#include "core/object.h"
#include "core/scene.h"
#include "core/sceneclipboard.h"
#include "core/shapecmds.h"
#include "core/shapefile.h"
#include "geometry/shape.h"
#include "platform/cformat.h"
#include "platform/fileio.h"
#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "util/appservices.h"
#include "util/paths.h"

namespace {

constexpr int kErrorCaptionId = 6056;  // "Error"

// App::ErrorMessage: logged (unless the caller already logged it) and
// shown in an error box.
void ShowError(const QString& message, bool log = true) {
  // During shutdown the message is neither logged nor shown.
  if (GetAppServices()->IsShuttingDown()) return;
  if (log) AppLog("%s", message.toUtf8().constData());
  platform::ShowMessageBox(message, platform::LoadString(kErrorCaptionId),
                           platform::kMbOk | platform::kMbIconError);
}

// The user's Custom Data folder followed by "Shape/", as a clean real path
// ending in '/'.
QString ShapeRootFolder() {
  const QString customData = GetAppServices()->GetFolderPath(kFolderCustomData);
  if (customData.isEmpty()) return QString();
  // cleanPath drops a trailing slash, so one is added back. IsInShapeFolder compares prefixes and
  // needs it: without the slash, ".../Shapes/a" would pass as lying inside ".../Shape".
  return QDir::cleanPath(customData + QStringLiteral("/Shape")) + u'/';
}

// The chosen path lies inside the shape root (compared without regard to
// case, after "." and ".." were resolved, so that no path climbs out).
bool IsInShapeFolder(const QString& path, const QString& root) {
  if (root.isEmpty() || path.isEmpty()) return false;
  const QString real = NormalizeDataPath(path);
  if (real.isEmpty()) return false;
  const QString clean = QDir::cleanPath(real);
  return clean.startsWith(root, Qt::CaseInsensitive) && clean.size() > root.size();
}

// App::WriteErrorMessage: the cause of a failed write, named.
QString WriteErrorText(const QString& path) {
  // Stays the answer when the checks below find nothing wrong with the path or the permissions.
  platform::FileErrorCause cause = platform::FileErrorCause::kInUse;
  const QString real = NormalizeDataPath(path);
  const QFileInfo file(real);
  const QFileInfo folder(file.absolutePath());
  // Tested before the permissions, because a missing folder is not writable either and would
  // otherwise be reported as read-only.
  if (real.isEmpty() || !folder.isDir() || file.isDir()) {
    cause = platform::FileErrorCause::kBadPath;
  } else if ((file.exists() && !file.isWritable()) || !folder.isWritable()) {
    cause = platform::FileErrorCause::kReadOnly;
  }
  return platform::FileErrorMessage(cause, path);
}

}  // namespace

bool SceneClipboard::CanEditSelectionShape() {
  std::vector<Object*> selected;
  scene_.CollectSelected(selected, false);
  // With nothing selected, a shape can still go to the add-shape tool if that is the current tool.
  if (selected.empty()) return AsAddShapeTool(scene_.Tools().GetTool()) != nullptr;
  const int classId = selected.front()->GetClassId();
  for (const Object* object : selected) {
    // One object that cannot be edited, or one of a second class, rules out the whole selection.
    if (!object->CanEditShape() || object->GetClassId() != classId) return false;
  }
  return true;
}

bool SceneClipboard::SingleSelectionEditable() {
  std::vector<Object*> selected;
  scene_.CollectSelected(selected, false);
  if (selected.size() != 1) return false;
  const Object* object = selected.front();
  // In sub-object mode the object is asked about its sub-objects instead of its shape as a whole.
  return scene_.IsSubObjectMode() ? object->CanEditSubObjects() : object->CanEditShape();
}

void SceneClipboard::SaveShape() {
  if (!SingleSelectionEditable()) return;
  std::vector<Object*> selected;
  scene_.CollectSelected(selected, false);
  if (selected.size() != 1) return;
  Object* object = selected.front();
  const Shape* shape = object->GetShape();
  ShapeFilePrompts* prompts = GetShapeFilePrompts();
  const QString root = ShapeRootFolder();
  if (!shape || !prompts || root.isEmpty()) return;

  const QString folder = root + QStringLiteral("Custom/");
  CreateFolderPath(folder);
  QString path = folder;
  // Asks until the user cancels, which writes nothing, or picks a path under the shape root. The
  // whole root is accepted, not just the "Custom/" folder the prompt starts from.
  for (;;) {
    if (!prompts->PromptSaveShape(path)) return;
    if (IsInShapeFolder(path, root)) break;
    const QString text =
        platform::FormatWithArg(platform::LoadString(kShapeFolderMessageId), folder);
    platform::ShowMessageBox(text, QString(), platform::kMbOk | platform::kMbIconWarning);
  }
  if (!SaveShapeToFile(*shape, path, static_cast<uint32_t>(object->GetClassId()),
                       scene_.IsSubObjectMode())) {
    ShowError(WriteErrorText(path));
  }
}

void SceneClipboard::LoadShape() {
  // CanEditSelectionShape accepts several objects of one class, so loading can change more than
  // one object, while SaveShape insists on exactly one.
  if (scene_.IsWalkthroughRunning() || !CanEditSelectionShape()) return;
  ShapeFilePrompts* prompts = GetShapeFilePrompts();
  if (!prompts) return;
  QString path;
  if (!prompts->BrowseShape(path) || path.isEmpty()) return;

  Shape shape;
  shape.SetMultiCurve(true);
  uint32_t classId = 0;
  // The file is read into a local shape, so a failed read leaves the selection and the tool as
  // they were.
  if (!LoadShapeFromFile(shape, path, classId)) {
    // The reader has logged the failure.
    ShowError(ShapeFileReadErrorMessage(path), false);
    return;
  }

  // The add-shape tool comes before the selection: when it is current the shape goes to it, even
  // if objects are selected. The tool is used before SetTool(0) replaces it.
  if (Control* tool = AsAddShapeTool(scene_.Tools().GetTool())) {
    prompts->FinishAddShape(*tool, shape, classId);
    scene_.Flags().SetSubObjectMode(false);
    scene_.SetTool(0);
    return;
  }
  std::vector<Object*> selected;
  scene_.CollectSelected(selected, false);
  // An empty selection passes the test at the top only through the add-shape tool, so without that
  // tool there is nothing to load into.
  if (selected.empty()) return;
  auto cmd = std::make_unique<LoadShapeCmd>(shape, classId, true);
  // A command that would change nothing is dropped here, so it never reaches the history.
  if (cmd->NothingToDo()) return;
  ExecuteCmd(std::move(cmd));
}
