// The scene's design file (SceneDocument): saving, opening, a new design, clearing the
// scene, the prompt to save changes and the automatic backup.
//
// A design is written whole into memory and then put in place through a
// temporary file renamed over the old one, so that a failed save leaves the
// old file as it was and is reported as a failure. A design is read from a
// memory copy of the file; its version is judged before anything of the
// open design changes, so that a refused file leaves the open design, its
// custom data and its archive flag as they were. A file cut off before the
// end of its objects opens with what could be read, untitled, and the user
// is told what happened.

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "core/classes.h"
#include "core/commandhistory.h"
#include "core/controltable.h"
#include "core/customdata.h"
#include "core/datastream.h"
#include "core/designfile.h"
#include "core/filemgr.h"
#include "core/object.h"
#include "core/persist.h"
#include "core/pricelistfile.h"
#include "core/scene.h"
#include "core/scenebackpicture.h"
#include "core/scenehooks.h"
#include "platform/cformat.h"
#include "platform/fileio.h"
#include "platform/stringtable.h"
#include "util/appservices.h"
#include "util/edition.h"
#include "util/paths.h"
#include "util/timer.h"

namespace {

QByteArray Utf8(const QString& text) { return text.toUtf8(); }

QString UntitledText() {
  QString text = platform::LoadString(kIdUntitled);
  return text.isEmpty() ? QStringLiteral("Untitled") : text;
}

// The longest line kept as text.
constexpr int kKeptLineCapacity = PersistStream::kMaxLineLength + 8;

// The wait cursor for one scope.
class WaitScope {
 public:
  WaitScope() { GetDesignFileHooks()->BeginWait(); }
  ~WaitScope() { GetDesignFileHooks()->EndWait(); }
  WaitScope(const WaitScope&) = delete;
  WaitScope& operator=(const WaitScope&) = delete;
};

// The scene's change lock for one scope: lowered on every way out.
class ChangeLockScope {
 public:
  explicit ChangeLockScope(Scene& scene) : scene_(scene) { scene_.RaiseChangeLock(); }
  ~ChangeLockScope() { scene_.LowerChangeLock(); }
  ChangeLockScope(const ChangeLockScope&) = delete;
  ChangeLockScope& operator=(const ChangeLockScope&) = delete;

 private:
  Scene& scene_;
};

// The help bar's text for one scope; the previous text is put back.
class HelpTextScope {
 public:
  explicit HelpTextScope(const QString& text) : previous_(GetDesignFileHooks()->GetHelpText()) {
    GetDesignFileHooks()->SetHelpText(text);
  }
  ~HelpTextScope() { GetDesignFileHooks()->SetHelpText(previous_); }
  HelpTextScope(const HelpTextScope&) = delete;
  HelpTextScope& operator=(const HelpTextScope&) = delete;

 private:
  QString previous_;
};

bool StartsWithNoCase(QStringView line, QStringView prefix) {
  return line.startsWith(prefix, Qt::CaseInsensitive);
}

// A line that opens one of the blocks after the settings.
bool OpensLaterBlock(QStringView line) {
  static const QString kHeaders[] = {
      QStringLiteral("[Layers]="),      QStringLiteral("[SceneObjects]="),
      QStringLiteral("[DefaultProps]="), QStringLiteral("[ViewSettings "),
      QStringLiteral("[PriceList]="),   QStringLiteral("[Thumbnail]="),
  };
  for (const QString& header : kHeaders) {
    if (StartsWithNoCase(line, header)) return true;
  }
  return false;
}

// A line that ends the saved views.
bool EndsViews(QStringView line) {
  return StartsWithNoCase(line, u"[PriceList]=") || StartsWithNoCase(line, u"[Thumbnail]=");
}

// Keeps the lines from the stream's position up to (not including) the
// first line for which `ends` holds, or to the end of the text (the byte
// offset `end`: the custom data of an archive is not text); the stream
// stops at that line.
template <class Ends>
std::vector<QString> KeepLines(DataStream& stream, uint32_t end, Ends ends) {
  std::vector<QString> lines;
  auto buffer = std::make_unique<char16_t[]>(kKeptLineCapacity);
  for (;;) {
    const uint32_t at = stream.Tell();
    if (at >= end) break;
    const int n = stream.ReadLine(buffer.get(), kKeptLineCapacity);
    if (stream.Tell() == at) break;
    const QStringView line(buffer.get(), n);
    if (ends(line)) {
      stream.Seek(at);
      break;
    }
    lines.emplace_back(line.toString());
  }
  return lines;
}

void WriteLines(DataStream& stream, const std::vector<QString>& lines) {
  for (const QString& line : lines) stream.WriteLine(line);
}

// The message of a refused version.
void ReportRefusal(const DesignVersionVerdict& verdict, const QString& path) {
  QString argument;
  switch (verdict.argument) {
    case DesignVersionVerdict::Argument::kNone: break;
    case DesignVersionVerdict::Argument::kFileName: argument = GetFileName(path); break;
    case DesignVersionVerdict::Argument::kEditionName: argument = verdict.editionName; break;
  }
  if (verdict.errorBox) {
    GetDesignFileHooks()->ErrorMessage(verdict.messageId, argument);
  } else {
    GetSceneFrame().MessageBox(verdict.messageId, argument, kBoxOk | kBoxIconError);
  }
}

// Whether the text from byte `from` to byte `to` of the stream holds the
// line "[Class]=END_OBJECTS" (any case) that ends the objects block. The
// line, when there, is near the end (only the type filter follows it), so
// the search runs backwards.
bool HasObjectsEnd(MemStream& memory, uint32_t from, uint32_t to) {
  static const QString kEndLine = QStringLiteral("[Class]=END_OBJECTS");
  to = std::min(to, memory.GetSize());
  if (from >= to || !memory.Data()) return false;
  QString wide;  // 8-bit text, widened
  QStringView text;
  if (memory.TextMode() == kText8Bit) {
    wide = QString::fromLatin1(reinterpret_cast<const char*>(memory.Data() + from), to - from);
    text = wide;
  } else {
    from += from & 1u;  // lines of UTF-16 start at even offsets
    if (from >= to) return false;
    text = QStringView(reinterpret_cast<const char16_t*>(memory.Data() + from), (to - from) / 2);
  }
  qsizetype at = text.size();
  while (at > 0) {
    at = text.lastIndexOf(kEndLine, at - 1, Qt::CaseInsensitive);
    if (at < 0) return false;
    const qsizetype after = at + kEndLine.size();
    const bool lineStart = at == 0 || text[at - 1] == u'\n' || text[at - 1] == u'\r';
    const bool lineEnd =
        after == text.size() || text[after] == u'\n' || text[after] == u'\r';
    if (lineStart && lineEnd) return true;
  }
  return false;
}

// "CustomDataOffset=" and the offset as ten characters, right-aligned.
QString OffsetLine(uint32_t offset) {
  return QStringLiteral("CustomDataOffset=") + platform::CFormat("%10u", offset);
}

}  // namespace

// ---------------------------------------------------------------------------
// State

SceneDocument::SceneDocument(Scene& scene)
    : scene_(scene), fileVersion_(CurrentDesignFileVersion()), lastBackupMs_(GetTimeMs()) {}

SceneDocument::~SceneDocument() = default;

bool SceneDocument::IsUntitled() const {
  return designPath_.isEmpty() || designPath_ == UntitledText();
}

void SceneDocument::OnGrowthChanged() {
  scene_.SendEvent(Scene::kEventGrowthChanged, nullptr, 0);
  scene_.SetModified();
  GetSceneFrame().RepaintNow();
}

void SceneDocument::OnSettingsChanged() {
  scene_.SendEvent(Scene::kEventSettingsChanged, nullptr, 0);
}

void SceneDocument::OnCommandExecuted(bool changesDocument) {
  scene_.MarkChanged();
  if (!changesDocument) return;
  ClearUntouched();
  scene_.SetModified();
}

void SceneDocument::NotifyGroundObjectChanged(Object& object) {
  scene_.SendEvent(Scene::kEventGroundObjectChanged, &object, 4);
}

bool SceneDocument::IsUntouched() const { return untouched_ && !scene_.IsModified(); }

void SceneDocument::ResetBackPicture(bool remake) {
  backPicture_.reset();
  if (!remake) return;
  if (const SceneBackPictureFactory& factory = GetSceneBackPictureFactory()) {
    backPicture_ = factory();
  }
}

// ---------------------------------------------------------------------------
// Writing

bool SceneDocument::Save(const QString& path, bool autoBackup, bool withThumbnail, bool copyOnly,
                         bool embedCustomData, bool addToRecent) {
  DesignFileHooks* hooks = GetDesignFileHooks();
  const bool archiveAsked = embedCustomData;
  if (archive_) embedCustomData = true;
  WaitScope wait;
  AppLog("Saving %s%s", Utf8(path).constData(), autoBackup ? " (auto backup)" : "");

  if (!autoBackup &&
      SameFolderNoCase(GetFolderOfPath(path), GetAppServices()->GetFolderPath(kFolderAutoBackup))) {
    AppLog("Cannot save in AutoBackup directory");
    GetSceneFrame().MessageBox(kIdNoAutoBackupSave, QString(), kBoxOk | kBoxIconWarning);
    return false;
  }

  HelpTextScope help(autoBackup ? platform::LoadString(kIdSavingBackup)
                                : platform::FormatWithArg(platform::LoadString(kIdSavingFile),
                                                          GetFileName(path)));
  scene_.FlushPendingObjects();

  // The whole file is made in memory first.
  DynMemStream memory;
  static const uint8_t kByteOrderMark[2] = {0xFF, 0xFE};
  memory.Write(kByteOrderMark, 2);
  bool customDataFailed = false;
  QString customDataError;
  {
    PersistStream stream(&memory, false, embedCustomData);
    stream.WriteString("CustomDataOffset", u"0000000000");
    stream.WriteFileVersion(CurrentDesignFileVersion());
    if (!hooks->SaveSettings(stream)) {
      stream.WriteInt("[Settings]", kDesignSettingsVersion);
      WriteLines(memory, keptSettings_);
    }
    scene_.GetLayers().Save(stream);
    scene_.GetObjectList().Save(stream);
    SaveDefaultProps(stream);
    if (!hooks->SaveViews(stream)) WriteLines(memory, keptViews_);
    stream.WriteRaw("[PriceList]", u"");
    SavePriceList(priceList_, memory);
    if (withThumbnail) hooks->SaveThumbnail(stream);

    if (embedCustomData) {
      const uint32_t start = memory.GetSize();
      CustomDataWriter writer;
      if (!writer.Write(stream)) {
        // No partial pack is left behind: the design is written without
        // its custom data.
        customDataFailed = true;
        customDataError = writer.ErrorText();
        AppLog("The custom data of %s could not be written", Utf8(path).constData());
      } else if (memory.GetSize() != start) {
        // The offset line has the placeholder's length: nothing moves.
        const QString line = OffsetLine(start);
        std::vector<uint8_t> content = memory.TakeContent();
        for (qsizetype i = 0; i < line.size(); ++i) {
          const char16_t c = line[i].unicode();
          content[2 + 2 * i] = static_cast<uint8_t>(c & 0xFF);
          content[2 + 2 * i + 1] = static_cast<uint8_t>(c >> 8);
        }
        memory.Write(content.data(), static_cast<uint32_t>(content.size()));
      }
      if (customDataFailed) {
        std::vector<uint8_t> content = memory.TakeContent();
        content.resize(start);
        memory.Write(content.data(), static_cast<uint32_t>(content.size()));
      }
    }
  }
  // The memory stream stops growing at 4 GB: a text cut there is not a
  // design.
  if (memory.GetSize() >= kMaxDesignFileBytes) {
    AppLog("The design %s is too large to be written", Utf8(path).constData());
    if (!autoBackup) hooks->WriteErrorMessage(path, platform::FileErrorCause::kTooLarge);
    AppLog("Auto-save failed");
    return false;
  }
  // An archive asked for that lacks its custom data is a failed save, and
  // the user is told why; the saves of a design opened from an archive go
  // on without it, and say so (automatic backups only log it).
  if (customDataFailed && archiveAsked) {
    if (!autoBackup) {
      hooks->ShowMessageText(FormatMessageArgs(kIdArchiveFailed, {path, customDataError}),
                             kBoxOk | kBoxIconError);
    }
    return false;
  }

  platform::FileErrorCause cause = platform::FileErrorCause::kNone;
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(memory.Data()),
                                                   static_cast<qsizetype>(memory.GetSize()));
  if (!platform::WriteFileAtomically(NormalizeDataPath(path), bytes, nullptr, &cause)) {
    if (!autoBackup) hooks->WriteErrorMessage(path, cause);
    AppLog("Auto-save failed");
    return false;
  }

  if (customDataFailed && !autoBackup) {
    hooks->ShowMessageText(FormatMessageArgs(kIdArchiveSavedWithout, {path, customDataError}),
                           kBoxOk | kBoxIconWarning);
  }

  if (!copyOnly) {
    if (addToRecent && path.compare(designPath_, Qt::CaseInsensitive) != 0 &&
        path.compare(UntitledText(), Qt::CaseInsensitive) != 0) {
      hooks->AddToRecentFiles(path);
      designPath_ = path;
    }
    GetSceneFrame().UpdateTitleAndMenus();
    hooks->SavePlantDefaults();
    // A design saved after a change is no longer the untouched new one.
    if (scene_.IsModified()) untouched_ = false;
    scene_.ClearModified();
  }
  fileVersion_ = CurrentDesignFileVersion();
  AppLog("%s saved successfully", Utf8(path).constData());
  return true;
}

// ---------------------------------------------------------------------------
// Reading

bool SceneDocument::ReadCustomData(PersistStream& stream) {
  uint32_t offset = 0;
  stream.ReadUInt("CustomDataOffset", offset, 0);
  if (offset == 0) return false;
  DataStream* data = stream.Stream();
  const uint32_t position = data->Tell();
  // A design that carries custom data is an archive, also when its files
  // could not be put in place here (they may be there from before).
  if (!LoadCustomData(stream, offset)) AppLog("The custom data of the design was not extracted");
  data->Seek(position);
  return true;
}

bool SceneDocument::Open(const QString& path) {
  GetDesignFileHooks()->RepaintMainWindow();
  ChangeLockScope lock(scene_);
  AppLog("Opening %s", Utf8(path).constData());
  WaitScope wait;

  // A save of this design killed before its rename left its temporary copy
  // beside it.
  const QString realPath = NormalizeDataPath(path);
  if (const int removed = platform::RemoveLeftoverTempFiles(realPath)) {
    AppLog("Removed %d temporary file(s) of an unfinished save of %s", removed,
           Utf8(path).constData());
  }
  QByteArray bytes;
  std::unique_ptr<MemStream> memory = std::make_unique<MemStream>();
  // The stream reads the file's bytes where the file was read into.
  if (!platform::ReadWholeFile(realPath, kMaxDesignFileBytes, &bytes) ||
      !memory->TakeBytes(std::move(bytes), kOpenRead, kTextUtf16)) {
    GetDesignFileHooks()->ErrorMessage(kIdErrorOpening, path);
    return false;
  }
  return OpenFromStream(*memory, path);
}

bool SceneDocument::OpenFromStream(MemStream& memory, const QString& path) {
  DesignFileHooks* hooks = GetDesignFileHooks();
  ChangeLockScope lock(scene_);
  if (!memory.IsOpen()) {
    hooks->ErrorMessage(kIdErrorOpening, path);
    return false;
  }
  memory.Seek(0);
  memory.ReadBOM();
  const uint32_t start = memory.Tell();

  PersistStream stream(&memory, true, false);
  // The version is judged first: nothing of the open design changes for a
  // refused file.
  const uint32_t version = stream.ReadFileVersion();
  const uint32_t current = CurrentDesignFileVersion();
  const DesignVersionVerdict verdict = JudgeDesignVersion(version);
  if (!verdict.load) {
    ReportRefusal(verdict, path);
    return false;
  }

  Clear();
  fileVersion_ = version;
  memory.Seek(start);
  uint32_t textEnd = 0;
  stream.ReadUInt("CustomDataOffset", textEnd, 0);
  if (textEnd == 0 || textEnd > memory.GetSize()) textEnd = memory.GetSize();
  memory.Seek(start);
  // Every design with a custom-data offset is an archive.
  archive_ = ReadCustomData(stream);
  stream.ReadFileVersion();

  if (SuperFileMgr* files = GetSuperFileMgr()) {
    files->LoadRenames();
    if (verdict.useImportRenames) files->LoadRenames(QString::fromUtf16(kImportRenamesPath));
    files->LoadRenames(QString::fromUtf16(kUpgradeRenamesPath));
  }

  // From here to the end of the update passes nothing is written to the
  // data folders (the custom data is in place), so each stored path of the
  // design is resolved on disk once, however many objects name it.
  std::optional<DataPathLookupScope> pathLookups;
  pathLookups.emplace();

  // Each block reader first finds its header; a block that is missing
  // leaves the stream where it was for the blocks after it.
  uint32_t at = memory.Tell();
  if (hooks->LoadSettings(stream)) {
    keptSettings_.clear();
  } else if (stream.SkipToKey("[Settings]")) {
    int32_t unused = 0;
    stream.ReadInt("[Settings]", unused, 0);
    keptSettings_ = KeepLines(memory, textEnd, OpensLaterBlock);
  } else {
    memory.Seek(at);
  }
  scene_.GetLayers().Load(stream);
  at = memory.Tell();
  // A file cut off before the end of its objects (or before they begin) is
  // damaged: what was read is kept, and the user is told below.
  bool objectsWhole = false;
  if (!scene_.GetObjectList().Load(stream, true)) {
    memory.Seek(at);
  } else {
    objectsWhole = HasObjectsEnd(memory, at, memory.Tell());
  }
  const int objectsRead = scene_.GetObjectList().Count();

  const TypeFilter filters = scene_.GetObjectList().Filter();
  scene_.Init(true);

  if (version == current) {
    at = memory.Tell();
    if (!LoadDefaultProps(stream)) memory.Seek(at);
  }
  at = memory.Tell();
  if (hooks->LoadViews(stream)) {
    keptViews_.clear();
  } else if (stream.SkipToKey("[ViewSettings 0]")) {
    keptViews_ = KeepLines(memory, textEnd, EndsViews);
  } else {
    memory.Seek(at);
  }
  QString priceKey;
  if (stream.ReadString("[PriceList]", priceKey, QString())) LoadPriceList(priceList_, memory);

  // The photograph named by the settings just read sizes the design to
  // itself; a picture that cannot be read falls back and never fails the
  // open.
  if (backPicture_) backPicture_->ApplySettings();

  // Every object goes into the grid index. Objects of every class that
  // this program makes are kept, whatever their kind.
  const std::vector<Object*> objects = scene_.GetObjectList().UpdateOrder();
  for (Object* object : objects) {
    if (object) object->AddToIndex();
  }

  designPath_ = path;
  GetSceneFrame().ShowControlBars(true);
  GetSceneFrame().UpdateTitleAndMenus();
  for (int pass = 0; pass < 4; ++pass) {
    scene_.FlushPendingObjects();
    scene_.GetObjectList().UpdateAll();
    scene_.GetObjectList().ClearTransientFlags();
  }
  if (version == current && !filters.empty()) {
    scene_.GetObjectList().Filter() = filters;
    hooks->InvalidateTerrain();
    scene_.GetObjectList().UpdateAll();
    scene_.FlushPendingObjects();
  }
  pathLookups.reset();
  const QString untitled = UntitledText();
  const bool untitledPath = path.isEmpty() || path == untitled;
  if (!untitledPath && !hooks->IsEditDesignMode()) hooks->AddToRecentFiles(path);
  scene_.ClearModified();
  lastBackupMs_ = GetTimeMs();

  if (verdict.import && !untitledPath) {
    GetSceneFrame().MessageBox(verdict.importMessageId, DesignProgramName(),
                               kBoxOk | kBoxIconInformation);
    const QString personal = GetAppServices()->GetFolderPath(kFolderPersonal);
    QString normalised = path;
    normalised.replace(u'\\', u'/');
    if (!personal.isEmpty() && normalised.contains(personal, Qt::CaseInsensitive)) {
      designPath_ = GetFolderOfPath(path) + GetFileBaseName(path) + DesignFileExtension();
    } else {
      designPath_ = untitled;
    }
    untouched_ = false;
    scene_.SetModified();
  }
  if (!objectsWhole) {
    // Saving what was read over the damaged file would lose the rest of it
    // for good: the design asks for a new name.
    AppLog("The design %s is damaged: it ends before the end of its objects",
           Utf8(path).constData());
    hooks->ShowMessageText(
        FormatMessageArgs(kIdDamagedDesign, {path, QString::number(objectsRead)}),
        kBoxOk | kBoxIconError);
    designPath_ = untitled;
    untouched_ = false;
    scene_.SetModified();
    GetSceneFrame().UpdateTitleAndMenus();
  }
  fileVersion_ = current;
  // A photo design always opens in day lighting.
  if (IsPhotoEdition()) GetScenePhotoSettings().SetPhotoTimeOfDay(0);
  return true;
}

// ---------------------------------------------------------------------------
// New design, clearing

void SceneDocument::NewDocument() {
  WaitScope wait;
  AppLog("New document");
  archive_ = false;
  Clear();
  scene_.Init(false);
  GetSceneFrame().ShowControlBars(true);
  GetSceneFrame().UpdateTitleAndMenus();
  fileVersion_ = CurrentDesignFileVersion();
  if (IsPhotoEdition()) {
    // A new photo design starts on the default photograph (shown, no path
    // of its own), which sizes the design, in day lighting.
    ScenePhotoSettings& settings = GetScenePhotoSettings();
    settings.SetBackPicture(true, QString());
    ResetBackPicture(true);
    if (backPicture_) backPicture_->ApplySettings();
    settings.SetPhotoTimeOfDay(0);
  }
  scene_.ClearModified();
  untouched_ = true;
}

void SceneDocument::Clear() {
  DesignFileHooks* hooks = GetDesignFileHooks();
  SceneFrame& frame = GetSceneFrame();
  scene_.Flags().SetSubObjectMode(false);
  frame.ShowPanel(PanelRequest::Empty());

  scene_.Walkthrough().DeleteActors();
  scene_.FlushPendingObjects();
  GetSceneEnvironment().ClearEffects();

  scene_.Tools().DestroyTool();
  scene_.SetTool(kClassMoveTool);
  scene_.FlushPendingObjects();

  scene_.GetObjectList().DeleteAll();
  lastBackupMs_ = GetTimeMs();

  ResetDefaultProps();
  if (SuperFileMgr* files = GetSuperFileMgr()) files->LoadRenames();
  hooks->ReloadSettings();
  keptSettings_.clear();

  scene_.Legends().Clear();
  scene_.Walkthrough().AbandonMovie();
  scene_.GetLayers().Reset();
  scene_.GetLayers().UpdateTabs(0);
  // The symbol holder (the logo symbol) is made anew for every design.
  if (Control* holder = scene_.Overlays().GetSymbolHolder()) {
    if (ControlTable* table = ControlTable::Current()) table->DestroyControl(holder);
  }
  scene_.Overlays().SetSymbolHolder(nullptr);
  if (SymbolHolderMaker maker = GetSymbolHolderMaker()) scene_.Overlays().SetSymbolHolder(maker());

  if (SuperFileMgr* files = GetSuperFileMgr()) files->UnmountSceneData();
  priceList_.Clear();
  const QString priceFolder = GetAppServices()->GetFolderPath(kFolderPriceList);
  if (!priceFolder.isEmpty()) {
    LoadPriceListFile(priceList_, priceFolder + QStringLiteral("Default Price List.lst"));
  }
  scene_.FlushPendingObjects();

  if (CommandHistory* history = GetCommandHistory()) history->Clear();
  hooks->UnloadUnusedResources();
  hooks->ResetView();
  keptViews_.clear();
  scene_.GetGrid().Clear();
  // The camera the scene still had to put back belongs to the old design.
  scene_.Walkthrough().PopViewHistory();
}

// ---------------------------------------------------------------------------
// Asking to save, automatic backup

bool SceneDocument::QuerySaveChanges(int messageId) {
  if (!scene_.IsModified()) return true;
  DesignFileHooks* hooks = GetDesignFileHooks();
  const int answer =
      GetSceneFrame().MessageBox(messageId, QString(), kBoxYesNoCancel | kBoxIconQuestion);
  if (answer == kMessageIdNo) return true;
  if (answer != kMessageIdYes) return false;
  QString path = designPath_;
  if (path.isEmpty() || path == UntitledText()) {
    if (!hooks->PromptForFile(path)) return false;
  }
  while (!Save(path, false, true, false, false, true)) {
    if (!hooks->PromptForFile(path)) return false;
  }
  return true;
}

void SceneDocument::CheckAutoBackup() {
  DesignFileHooks* hooks = GetDesignFileHooks();
  if (!hooks->IsAutoBackupEnabled()) return;
  const uint32_t now = GetTimeMs();
  const uint32_t minutes = static_cast<uint32_t>(std::max(hooks->GetAutoBackupMinutes(), 0));
  const uint32_t period = minutes * 60000u;
  if (now - lastBackupMs_ <= period || hooks->HasMouseCapture()) return;
  const QString folder = GetAppServices()->GetFolderPath(kFolderAutoBackup);
  const bool untitled = designPath_.isEmpty() || IsUntitled();
  if (untitled || !SameFolderNoCase(GetFolderOfPath(designPath_), folder)) {
    Save(MakeAutoBackupPath(untitled ? QStringLiteral("Untitled") : designPath_, folder), true,
         false, true, false, true);
  }
  lastBackupMs_ = now;
}
