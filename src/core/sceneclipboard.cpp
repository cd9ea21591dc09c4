// The scene's copied selections: Copy, Cut, Paste, the mirror tool's
// duplicate, copied-selection files, and the clipboard's offers.

#include "core/sceneclipboard.h"

#include <QByteArray>
#include <QStringList>
#include <cmath>
#include <memory>

#include "core/classes.h"
#include "core/clipboard.h"
#include "core/cmd.h"
#include "core/commandhistory.h"
#include "core/controltable.h"
#include "core/datastream.h"
#include "core/designfile.h"
#include "core/object.h"
#include "core/objectcmds.h"
#include "core/ordercmds.h"
#include "core/persist.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "core/sceneobjectlist.h"
#include "core/scenequeries.h"
#include "platform/cformat.h"
#include "platform/fileio.h"
#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "util/appservices.h"
#include "util/edition.h"
#include "util/paths.h"

namespace {

constexpr int kPasteErrorCaptionId = 6056;  // "Error"

// Render-priority groups and command ids of the fix-ups after a paste.
constexpr uint32_t kRegionRenderGroup = 0x3000000;
constexpr uint32_t kCadRenderGroup = 0x14000000;
constexpr uint32_t kAccentRenderGroup = 0x4000000;
constexpr uint32_t kSculptUpdateGroup = 0x4000000;
// The photo edition's groups that pasted objects always come to the front
// of.
constexpr uint32_t kPhotoRenderGroupA = 0x13000000;
constexpr uint32_t kPhotoRenderGroupB = 0x14000000;

bool IsProperPasteBox(const BoundingBox& box) {
  return box.min.x <= box.max.x && box.min.y <= box.max.y && box.min.z <= box.max.z &&
         std::isfinite(box.min.x) && std::isfinite(box.min.z) && std::isfinite(box.max.x) &&
         std::isfinite(box.max.z);
}

void ShowPasteError(const QString& message) {
  if (GetAppServices()->IsShuttingDown()) return;
  AppLog("%s", message.toUtf8().constData());
  platform::ShowMessageBox(message, platform::LoadString(kPasteErrorCaptionId),
                           platform::kMbOk | platform::kMbIconError);
}

void DestroyPastedObjects(const std::vector<Object*>& objects) {
  ControlTable* table = ControlTable::Current();
  for (Object* object : objects) {
    if (table) {
      table->DestroyControl(object);
    } else {
      delete object;
    }
  }
}

// The selected objects of the scene (system objects left out) as a
// copied-selection text.
bool WriteSceneSelection(Scene& scene, QByteArray& out) {
  std::vector<Object*> selected;
  scene.CollectSelected(selected, false);
  return WriteSelectionText(selected, out);
}

// Runs a priority fix-up at once without entering it into the history.
void RunPasteFixup(Cmd&& cmd) { cmd.Do(); }

// Reads a copied-selection text and pastes its objects; `name` names the
// source in the message for a text of another version.
void PasteSelectionText(Scene& scene, const QByteArray& bytes, const QString& name, bool withOffset,
                        const Matrix4* matrix) {
  if (bytes.isEmpty()) return;
  if (static_cast<uint64_t>(bytes.size()) >= kSelectionByteLimit) {
    AppLog("Ignoring a copied selection of %lld bytes", static_cast<long long>(bytes.size()));
    return;
  }
  MemStream memory;
  if (!memory.LoadBytes(bytes.constData(), static_cast<uint32_t>(bytes.size()), kOpenRead,
                        kTextUtf16)) {
    return;
  }
  std::vector<Object*> loaded;
  {
    PersistStream reader(&memory, true, false);
    if (reader.ReadFileVersion() != CurrentDesignFileVersion()) {
      ShowPasteError(platform::FormatWithArg(platform::LoadString(kInvalidSelectionFileId), name));
      return;
    }
    SceneObjectList list;
    list.Load(reader);
    // A copied path into an archive's scene custom data makes this design
    // carry the custom data from now on.
    if (reader.IsEmbedding()) scene.Document().SetArchive(true);
    if (!list.UnreadBlocks().empty()) {
      AppLog("Pasting leaves out %d object blocks of classes this program cannot make",
             static_cast<int>(list.UnreadBlocks().size()));
    }
    loaded = list.UpdateOrder();
    const BoundingBox box = GetObjectsBounds(loaded);
    if (loaded.empty() || !IsProperPasteBox(box)) {
      for (Object* object : loaded) list.Remove(object);
      DestroyPastedObjects(loaded);
      return;
    }
    if (withOffset) { list.MoveAll(ComputePasteOffset(box.Center())); }
    for (Object* object : loaded) list.Remove(object);
  }

  std::vector<Object*> before;
  scene.CollectSelected(before, true);
  ExecuteCmd(
      std::make_unique<PasteCmd>(before, loaded, matrix, matrix ? kMirrorNameId : kPasteNameId));

  // The pasted objects come to the front of their drawing groups, so that
  // a copy is never hidden under its source. The fix-ups are not undo
  // steps of their own.
  if (IsPhotoEdition()) {
    RunPasteFixup(ChangeRenderPriorityCmd(kPhotoRenderGroupA, kCmdBringToFront));
    RunPasteFixup(ChangeRenderPriorityCmd(kPhotoRenderGroupB, kCmdBringToFront));
    return;
  }
  bool region = false, cad = false, accent = false, sculpt = false;
  for (Object* object : loaded) {
    region = region || object->IsKindOf(kClassRegion);
    cad = cad || object->IsKindOf(kClassCadObject);
    accent = accent || object->IsKindOf(kClassAccentObject);
    sculpt = sculpt || object->GetUpdatePriorityGroup() == kSculptUpdateGroup;
  }
  if (region) RunPasteFixup(ChangeRenderPriorityCmd(kRegionRenderGroup, kCmdBringToFront));
  if (cad) RunPasteFixup(ChangeRenderPriorityCmd(kCadRenderGroup, kCmdBringToFront));
  if (accent) RunPasteFixup(ChangeRenderPriorityCmd(kAccentRenderGroup, kCmdBringToFront));
  if (sculpt) RunPasteFixup(ChangeTopologyPriorityCmd(kCmdTopologyToFront));
}

// The kind number after the first '*' of a texture key when it is 0, 1 or
// 2; otherwise, and without a '*', 2.
int TextureKindOfName(const QString& key) {
  const qsizetype star = key.indexOf(QLatin1Char('*'));
  if (star < 0) return 2;
  qsizetype end = star + 1;
  while (end < key.size() && key[end].isDigit()) ++end;
  bool ok = false;
  const int kind = key.mid(star + 1, end - star - 1).toInt(&ok);
  return ok && kind >= 0 && kind <= 2 ? kind : 2;
}

// The texture key of a copied material: the value of its "Material" line,
// or the whole text when it has none.
QString MaterialKeyOf(const QString& text) {
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (const QString& line : lines) {
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(QLatin1String("Material="), Qt::CaseInsensitive)) {
      return trimmed.mid(9);
    }
  }
  return text.trimmed();
}

}  // namespace

// ---- What the clipboard offers.

bool SceneClipboard::HasObjects() const { return ClipboardHasFormat(ClipFormat::kObjects); }

bool SceneClipboard::HasMaterial(bool anyKind) const {
  if (!ClipboardHasFormat(ClipFormat::kMaterial)) return false;
  if (anyKind) return true;
  QString text;
  return ReadClipboardMaterial(text) && TextureKindOfName(MaterialKeyOf(text)) != 1;
}

bool SceneClipboard::HasLineStyle() const { return ClipboardHasFormat(ClipFormat::kLineStyle); }

bool SceneClipboard::HasBrightness() const { return ClipboardHasFormat(ClipFormat::kBrightness); }

bool SceneClipboard::HasShape() const { return ClipboardHasFormat(ClipFormat::kShape); }

// ---- Copied selections.

bool SceneClipboard::Copy() {
  if (scene_.IsSubObjectMode()) return false;
  QByteArray bytes;
  if (!WriteSceneSelection(scene_, bytes)) return false;
  bool copied = false;
  if (ClipboardService* clipboard = GetClipboardService()) {
    copied = clipboard->SetData(ClipboardFormatName(ClipFormat::kObjects), bytes);
  }
  GetSceneFrame().UpdateTitleAndMenus();
  return copied;
}

void SceneClipboard::Cut() {
  if (!Copy()) return;
  std::vector<Object*> selected;
  scene_.CollectSelected(selected, false);
  if (selected.empty()) return;
  ExecuteCmd(std::make_unique<DeleteObjectsCmd>(selected, kCutNameId));
}

void SceneClipboard::Paste(bool withOffset) {
  if (scene_.IsSubObjectMode()) return;
  ClipboardService* clipboard = GetClipboardService();
  const QString format = ClipboardFormatName(ClipFormat::kObjects);
  if (!clipboard || !clipboard->HasFormat(format)) return;
  QByteArray bytes;
  if (!clipboard->GetData(format, bytes)) return;
  PasteSelectionText(scene_, bytes, format, withOffset, nullptr);
}

void SceneClipboard::DuplicateSelection(const Matrix4& matrix) {
  if (scene_.IsSubObjectMode()) return;
  QByteArray bytes;
  if (!WriteSceneSelection(scene_, bytes)) return;
  PasteSelectionText(scene_, bytes, QString(), false, &matrix);
}

bool SceneClipboard::SaveSelection(const QString& path) {
  QByteArray bytes;
  if (!WriteSceneSelection(scene_, bytes)) return false;
  const QString target = NormalizeDataPath(path);
  if (target.isEmpty()) return false;
  return platform::WriteFileAtomically(target, bytes);
}

void SceneClipboard::LoadSelection(const QString& path, bool withOffset, const Matrix4* matrix) {
  const QString source = NormalizeDataPath(path);
  if (source.isEmpty()) return;
  QByteArray bytes;
  if (!platform::ReadWholeFile(source, kSelectionByteLimit - 1, &bytes)) return;
  PasteSelectionText(scene_, bytes, path, withOffset, matrix);
}
