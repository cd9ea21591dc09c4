// The deck's style: the block of railing, fascia, skirting and material
// options that a deck keeps in the design and that a style file (".sty")
// holds alone. The block is read line by line in the order it is written,
// so the order is part of the format; three keys occur twice.

#include <cmath>

#include "core/datastream.h"
#include "core/filemgr.h"
#include "core/persist.h"
#include "objects/buildings/deck.h"
#include "objects/buildings/deckbody.h"
#include "objects/general/accessory.h"
#include "platform/messagebox.h"
#include "util/appservices.h"
#include "util/paths.h"

namespace {

// Holds the one save dialog function for all decks. It is empty until SetDeckStyleSaveDialog gives
// it one, and SaveStyle then has nothing to ask with and returns.
DeckStyleSaveDialog& SaveDialog() {
  static DeckStyleSaveDialog dialog;
  return dialog;
}

void ShowOpenError(const QString& path) {
  platform::ShowMessageBox(QStringLiteral("Error opening %1").arg(path), QStringLiteral("Error"),
                           platform::kMbOk | platform::kMbIconError);
}

}  // namespace

// Hides stored values that are not finite from the rest of the deck by putting the key's default
// in their place. Finite values pass unchecked, whatever their size.
void Deck::ReadFloatKey(PersistStream& stream, const char* key, float& value, float def) {
  stream.ReadFloat(QLatin1String(key), value, def);
  if (!std::isfinite(value)) value = def;
}

// Hands back the function that was set before, so a caller can put it back when done.
DeckStyleSaveDialog SetDeckStyleSaveDialog(DeckStyleSaveDialog dialog) {
  DeckStyleSaveDialog previous = std::move(SaveDialog());
  SaveDialog() = std::move(dialog);
  return previous;
}

// Each line here has its counterpart at the same place in ReadStyle, and a key added, dropped or
// moved must be so in both. The repeated BalusterWidth, BalusterSpacing and FasciaHeight lines
// write the same member twice and cannot be dropped on one side alone.
void Deck::WriteStyle(PersistStream& stream) const {
  DeckBodyMaker* maker = GetMaker<DeckBodyMaker>();
  // The version goes first because ReadStyle needs it to choose how the fascia is read; a version
  // above 200 promises the fascia material saved further down.
  stream.WriteInt("Version", kStyleVersion);
  stream.WriteFloat("FasciaHeight", fasciaHeight_);
  stream.WriteFloat("BoardDir", boardDir_);
  stream.WriteFloat("BalusterWidth", balusterWidth_);
  stream.WriteFloat("TopRailHeight", topRailHeight_);
  stream.WriteFloat("BalusterSpacing", balusterSpacing_);
  // The cap, like the post trim below, is written by name and not by index, so a saved style does
  // not depend on the order of the maker's list. Without a maker the name is empty.
  stream.WriteString("CapStyle", maker ? maker->CapName(capIndex_) : QString());
  stream.WriteBool("DefaultRailPosts", defaultRailPosts_);
  stream.WritePath("RailPostTexture", railPostTexture_);
  stream.WriteFloat("RailPostSize", railPostSize_);
  stream.WriteFloat("RailPostSpacing", railPostSpacing_);
  stream.WriteBool("RailPostInside", railPostInside_);
  stream.WriteBool("DefaultTopRail", defaultTopRail_);
  stream.WritePath("TopRailTexture", topRailTexture_);
  stream.WriteInt("TopRailIndex", topRailIndex_);
  stream.WriteBool("DefaultBottomRail", defaultBottomRail_);
  stream.WritePath("BottomRailTexture", bottomRailTexture_);
  stream.WriteInt("BottomRailIndex", bottomRailIndex_);
  stream.WriteBool("AddSupportBlocks", addSupportBlocks_);
  stream.WriteBool("DefaultBalusters", defaultBalusters_);
  stream.WritePath("BalusterModel", balusterPath_);
  stream.WriteFloat("BalusterWidth", balusterWidth_);
  stream.WriteFloat("BalusterSpacing", balusterSpacing_);
  stream.WriteBool("DefaultFascia", defaultFascia_);
  stream.WriteFloat("FasciaHeight", fasciaHeight_);
  stream.WriteBool("DefaultFrame", defaultFrame_);
  stream.WritePath("FrameTexture", frameTexture_);
  stream.WriteBool("AddSkirting", addSkirting_);
  stream.WriteBool("AutoSkirtingHeight", autoSkirtingHeight_);
  stream.WriteFloat("SkirtingHeight", skirtingHeight_);
  stream.WriteBool("AddSkirtingTrim", addSkirtingTrim_);
  stream.WriteUInt("SkirtingTrimColor", skirtingTrimColor_);
  stream.WriteString("PostTrimStyle", maker ? maker->TrimName(postTrimIndex_) : QString());
  decking_.Save(stream);
  fascia_.Save(stream);
  skirting_.Save(stream);
  // The key and its block are left out when there are no overrides; the reader's default of false
  // covers that case.
  if (balusterMaterials_ && !balusterMaterials_->IsEmpty()) {
    stream.WriteBool("BalCustMats", 1);
    balusterMaterials_->Save(stream);
  }
}

// Replaces the whole style of the deck, in the order WriteStyle wrote it. The cap, trim and
// baluster model are read into locals first and turned into members after the block, since they
// need the maker or the model.
void Deck::ReadStyle(PersistStream& stream) {
  const QString wood = QString::fromLatin1(kWoodTexture);
  // A missing version reads as 0 and so takes the path for styles up to 200.
  stream.ReadInt(QLatin1String("Version"), styleVersion_, 0);
  ReadFloatKey(stream, "FasciaHeight", fasciaHeight_, kDefaultFasciaHeight);
  ReadFloatKey(stream, "BoardDir", boardDir_, 0.0f);
  ReadFloatKey(stream, "BalusterWidth", balusterWidth_, kDefaultBalusterWidth);
  ReadFloatKey(stream, "TopRailHeight", topRailHeight_, kDefaultTopRailHeight);
  ReadFloatKey(stream, "BalusterSpacing", balusterSpacing_, kDefaultBalusterSpacing);
  QString capName;
  stream.ReadString(QLatin1String("CapStyle"), capName, QString::fromLatin1(kDefaultCapName));
  stream.ReadBool(QLatin1String("DefaultRailPosts"), defaultRailPosts_, true);
  stream.ReadPath(QLatin1String("RailPostTexture"), railPostTexture_, wood);
  ReadFloatKey(stream, "RailPostSize", railPostSize_, 0.0f);
  ReadFloatKey(stream, "RailPostSpacing", railPostSpacing_, 0.0f);
  stream.ReadBool(QLatin1String("RailPostInside"), railPostInside_, false);
  stream.ReadBool(QLatin1String("DefaultTopRail"), defaultTopRail_, true);
  stream.ReadPath(QLatin1String("TopRailTexture"), topRailTexture_, wood);
  stream.ReadInt(QLatin1String("TopRailIndex"), topRailIndex_, 0);
  stream.ReadBool(QLatin1String("DefaultBottomRail"), defaultBottomRail_, true);
  stream.ReadPath(QLatin1String("BottomRailTexture"), bottomRailTexture_, wood);
  stream.ReadInt(QLatin1String("BottomRailIndex"), bottomRailIndex_, 0);
  stream.ReadBool(QLatin1String("AddSupportBlocks"), addSupportBlocks_, true);
  stream.ReadBool(QLatin1String("DefaultBalusters"), defaultBalusters_, true);
  QString balusterPath;
  stream.ReadPath(QLatin1String("BalusterModel"), balusterPath,
                  QString::fromLatin1(kDefaultBaluster));
  // The repeated keys go into the same members as before, so the later read decides the value.
  ReadFloatKey(stream, "BalusterWidth", balusterWidth_, kDefaultBalusterWidth);
  ReadFloatKey(stream, "BalusterSpacing", balusterSpacing_, kDefaultBalusterSpacing);
  stream.ReadBool(QLatin1String("DefaultFascia"), defaultFascia_, true);
  // Styles up to 200 hold just a texture path for the fascia, which is set on the material here.
  // Later ones hold the complete material, loaded between the decking and the skirting below;
  // exactly one of the two branches runs for a given version.
  if (styleVersion_ <= 200) {
    QString fasciaTexture;
    stream.ReadPath(QLatin1String("FasciaTexture"), fasciaTexture, wood);
    fascia_.SetTextureByName(fasciaTexture);
  }
  ReadFloatKey(stream, "FasciaHeight", fasciaHeight_, kDefaultFasciaHeight);
  stream.ReadBool(QLatin1String("DefaultFrame"), defaultFrame_, false);
  stream.ReadPath(QLatin1String("FrameTexture"), frameTexture_, wood);
  stream.ReadBool(QLatin1String("AddSkirting"), addSkirting_, false);
  stream.ReadBool(QLatin1String("AutoSkirtingHeight"), autoSkirtingHeight_, true);
  ReadFloatKey(stream, "SkirtingHeight", skirtingHeight_, 36.0f);
  stream.ReadBool(QLatin1String("AddSkirtingTrim"), addSkirtingTrim_, true);
  stream.ReadUInt(QLatin1String("SkirtingTrimColor"), skirtingTrimColor_, 0xFFFFFFFFu);
  QString trimName;
  stream.ReadString(QLatin1String("PostTrimStyle"), trimName,
                    QString::fromLatin1(kDefaultTrimName));
  decking_.Load(stream);
  if (styleVersion_ > 200) fascia_.Load(stream);
  skirting_.Load(stream);
  bool customMaterials = false;
  stream.ReadBool(QLatin1String("BalCustMats"), customMaterials, false);

  // Names that are not in the lists (or no lists at all) read as index 0.
  DeckBodyMaker* maker = GetMaker<DeckBodyMaker>();
  capIndex_ = maker ? maker->FindCap(capName) : 0;
  postTrimIndex_ = maker ? maker->FindTrim(trimName) : 0;
  // The model has to be set before the overrides are loaded, because Matches compares them with
  // the baluster now in place. When they match, the model is set once more with the overrides
  // present.
  SetBalusterModel(balusterPath);
  if (customMaterials && balusterMaterials_) {
    balusterMaterials_->Load(stream);
    // Overrides made for another model are dropped.
    if (baluster_ && balusterMaterials_->Matches(*baluster_))
      SetBalusterModel(balusterPath_);
    else
      balusterMaterials_->ClearEntries();
  }
  RefreshBoardsTexture();
  // Only marks the deck as needing a rebuild, so reading a style does not build the model here.
  rebuild_ = true;
}

// Reads the file named by styleName_ into this deck. An empty name returns false without a
// message, while a file that cannot be opened is reported to the user. True means the file was
// opened and read; ReadStyle itself reports no failure.
bool Deck::LoadStyleFile() {
  if (styleName_.isEmpty()) return false;
  SuperFileMgr* files = GetSuperFileMgr();
  // A missing file manager gives a null file too and ends in the same error message.
  std::unique_ptr<MemStream> file = files ? files->Open(styleName_, kTextUtf16) : nullptr;
  if (!file) {
    ShowOpenError(styleName_);
    return false;
  }
  {
    // The inner block ends the reader's life before the file it points to is closed.
    PersistStream reader(file.get(), true, false);
    ReadStyle(reader);
  }
  file->Close();
  return true;
}

QString Deck::CustomStyleFolder() {
  QString folder = GetAppServices()->GetFolderPath(kFolderCustomData);
  AppendBackslash(folder);
  QString subfolder = QString::fromLatin1(kCustomStyleSubfolder);
  // A real folder takes real separators, so that the paths the file
  // dialog hands back compare equal to it.
  if (folder.contains(QLatin1Char('/'))) subfolder.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return folder + subfolder;
}

// A prefix test that ignores case, so files in subfolders count as inside as well. Separators are
// compared as they stand, which is why CustomStyleFolder matches them to the folder's own kind.
bool Deck::IsInStyleFolder(const QString& path, const QString& folder) {
  if (path.size() < folder.size()) return false;
  return path.left(folder.size()).compare(folder, Qt::CaseInsensitive) == 0;
}

// Asks for a path until it lies in the custom style folder or the user cancels, then writes the
// style there.
void Deck::SaveStyle() {
  const QString folder = CustomStyleFolder();
  // The folder is created before the dialog is called with it, so that the dialog has a place to
  // open.
  CreateFolderPath(folder);
  const DeckStyleSaveDialog& dialog = SaveDialog();
  if (!dialog) return;
  QString path;
  for (;;) {
    path = dialog(folder);
    // An empty path is the dialog's cancel and must end the loop too, or the user could not leave
    // without saving. The check after the loop tells the two endings apart.
    if (path.isEmpty() || IsInStyleFolder(path, folder)) break;
    platform::ShowMessageBox(
        QStringLiteral("For proper operation, custom deck styles must be written to the "
                       "directory %1.")
            .arg(folder),
        QStringLiteral("Deck Style"), platform::kMbOk | platform::kMbIconWarning);
  }
  if (path.isEmpty()) return;
  WriteStyleFile(path);
}

// Writes the style to the path and makes that file the deck's current style. Failure to open and
// failure to finish are both shown to the user and return false.
bool Deck::WriteStyleFile(const QString& path) {
  FileStream file;
  if (!file.Open(path, kOpenWrite, kTextUtf16)) {
    ShowOpenError(path);
    return false;
  }
  {
    // The writer goes out of scope before Finish, so it no longer uses the file when its result is
    // checked.
    PersistStream writer(&file, false, false);
    WriteStyle(writer);
  }
  if (!file.Finish()) {
    ShowOpenError(path);
    return false;
  }
  // Set after Finish has succeeded, so a failed write leaves the deck with the style name it had.
  styleName_ = path;
  return true;
}
