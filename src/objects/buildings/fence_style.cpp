// The fence's style: the proportions, parts and texture a style file
// (".sty") holds and a fence keeps in the design. The block is read line by
// line in the order it is written, so the order is part of the format.

#include <algorithm>
#include <cmath>

#include "core/datastream.h"
#include "core/filemgr.h"
#include "core/persist.h"
#include "objects/buildings/fence.h"
#include "platform/messagebox.h"
#include "util/appservices.h"
#include "util/paths.h"

namespace {

FenceStyleSaveDialog& SaveDialog() {
  static FenceStyleSaveDialog dialog;
  return dialog;
}

void ShowOpenError(const QString& path) {
  platform::ShowMessageBox(QStringLiteral("Error opening %1").arg(path), QStringLiteral("Error"),
                           platform::kMbOk | platform::kMbIconError);
}

// A number from a file: kept when the key is missing or the value is not
// finite, and held within the range the panel offers.
void ReadBoundedFloat(PersistStream& stream, const char* key, float& value, float minimum,
                      float maximum) {
  float read = value;
  stream.ReadFloat(QLatin1String(key), read, value);
  if (std::isfinite(read)) value = std::clamp(read, minimum, maximum);
}

void ReadBoundedInt(PersistStream& stream, const char* key, int& value, int minimum, int maximum) {
  int32_t read = value;
  stream.ReadInt(QLatin1String(key), read, value);
  value = std::clamp<int>(read, minimum, maximum);
}

// Old style files name the cap by a one-digit code.
QString CapNameOfCode(const QString& text) {
  if (text.size() != 1 || !text[0].isDigit()) return text;
  switch (text[0].unicode()) {
    case u'0':
      return QStringLiteral("None");
    case u'1':
      return QStringLiteral("Flat1");
    case u'2':
      return QStringLiteral("Ball1");
    case u'3':
      return QStringLiteral("Pyramid1");
    default:
      return text;
  }
}

}  // namespace

FenceStyleSaveDialog SetFenceStyleSaveDialog(FenceStyleSaveDialog dialog) {
  FenceStyleSaveDialog previous = std::move(SaveDialog());
  SaveDialog() = std::move(dialog);
  return previous;
}

void Fence::WriteStyleProps(PersistStream& stream) const {
  FenceBodyMaker* maker = GetMaker<FenceBodyMaker>();
  stream.WriteFloat("PostHeight", postHeight_);
  stream.WriteFloat("BoardWidth", boardWidth_);
  stream.WriteFloat("BoardHeight", boardHeight_);
  stream.WriteFloat("BoardSpacing", boardSpacing_);
  stream.WriteFloat("BoardOffset", boardOffset_);
  stream.WriteFloat("PostSpacing", postSpacing_);
  stream.WriteFloat("RailOffset", railOffset_);
  stream.WriteInt("RailStyle", railStyle_);
  stream.WriteInt("BoardStyle", boardStyle_);
  stream.WriteString("CapStyle", maker ? maker->CapName(capStyle_ + 1) : QString());
  stream.WriteInt("NumRails", numRails_);
  stream.WritePath("Texture", texture_);
  stream.WriteBool("ShadowBox", shadowBox_ ? 1 : 0);
}

void Fence::ReadStyleProps(PersistStream& stream, bool takeTexture) {
  // The ranges are those of the panel: a damaged file builds nothing
  // unbounded.
  ReadBoundedFloat(stream, "PostHeight", postHeight_, 6.0f, 240.0f);
  ReadBoundedFloat(stream, "BoardWidth", boardWidth_, 1.0f, 48.0f);
  ReadBoundedFloat(stream, "BoardHeight", boardHeight_, 12.0f, 240.0f);
  ReadBoundedFloat(stream, "BoardSpacing", boardSpacing_, 0.2f, 72.0f);
  ReadBoundedFloat(stream, "BoardOffset", boardOffset_, -120.0f, 120.0f);
  ReadBoundedFloat(stream, "PostSpacing", postSpacing_, kFenceMinPostSpacing, 240.0f);
  ReadBoundedFloat(stream, "RailOffset", railOffset_, 0.0f, 120.0f);
  ReadBoundedInt(stream, "RailStyle", railStyle_, 0, 1);
  ReadBoundedInt(stream, "BoardStyle", boardStyle_, 0, 6);
  QString cap;
  stream.ReadString(QLatin1String("CapStyle"), cap, QString::fromLatin1(kDefaultCapName));
  ReadBoundedInt(stream, "NumRails", numRails_, 0, 6);
  stream.ReadPath(QLatin1String("Texture"), styleTexture_, QString::fromLatin1(kStyleTexture));
  stream.ReadBool(QLatin1String("ShadowBox"), shadowBox_, shadowBox_);

  FenceBodyMaker* maker = GetMaker<FenceBodyMaker>();
  const int position = maker ? maker->FindCap(CapNameOfCode(cap)) : 0;
  capStyle_ = position - 1 < 1 ? 0 : position - 1;
  if (takeTexture) texture_ = styleTexture_;
  rebuild_ = true;
}

bool Fence::LoadStyle(bool takeTexture) {
  // A fence that was never given a style has no file to read.
  if (style_.isEmpty()) return false;
  SuperFileMgr* files = GetSuperFileMgr();
  std::unique_ptr<MemStream> file = files ? files->Open(style_, kTextUtf16) : nullptr;
  if (!file) {
    ShowOpenError(style_);
    return false;
  }
  {
    PersistStream reader(file.get(), true, false);
    QString className;
    reader.ReadString(QLatin1String("[Class]"), className, QString());
    ReadStyleProps(reader, takeTexture);
  }
  file->Close();
  return true;
}

QString Fence::CustomStyleFolder() {
  AppServices* services = GetAppServices();
  QString folder = services ? services->GetFolderPath(kFolderCustomData) : QString();
  AppendBackslash(folder);
  QString subfolder = QString::fromLatin1(kCustomStyleSubfolder);
  // A real folder takes real separators, so that the paths the file
  // dialog hands back compare equal to it.
  if (folder.contains(QLatin1Char('/'))) subfolder.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return folder + subfolder;
}

void Fence::SaveStyle() {
  const QString folder = CustomStyleFolder();
  CreateFolderPath(folder);
  const FenceStyleSaveDialog& dialog = SaveDialog();
  if (!dialog) return;
  QString path;
  for (;;) {
    path = dialog(folder);
    if (path.isEmpty() || (path.size() >= folder.size() &&
                           path.left(folder.size()).compare(folder, Qt::CaseInsensitive) == 0))
      break;
    platform::ShowMessageBox(
        QStringLiteral("For proper operation, custom fence styles must be written to the "
                       "directory %1.")
            .arg(folder),
        QStringLiteral("Fence Style"), platform::kMbOk | platform::kMbIconWarning);
  }
  if (path.isEmpty()) return;
  style_ = path;
  WriteStyleFile(path);
}

bool Fence::WriteStyleFile(const QString& path) {
  FileStream file;
  if (!file.Open(path, kOpenWrite, kTextUtf16)) {
    ShowOpenError(path);
    return false;
  }
  {
    PersistStream writer(&file, false, false);
    writer.WriteString("[Class]", QStringLiteral("Fence"));
    WriteStyleProps(writer);
  }
  if (!file.Finish()) {
    ShowOpenError(path);
    return false;
  }
  return true;
}
