/*
 * Holds a table of plant settings per model and keeps it in a text file of prefixed lines, one
 * block per plant. The index maps a case-folded base name to a position in the entry list; setters
 * reach an entry through GetEntry, which creates it when needed, while getters use Find and fall
 * back to fixed values. Loading and saving share the same prefixes and line limit, so a change to
 * one side must be made on the other. Separate functions build plant keys and read model
 * information and scene settings through registered pointers; while these are null, lookups fail
 * and settings return neutral values.
 */
#include "objects/plants/plantdefaults.h"

#include "core/resourceinfo.h"
#include "platform/cformat.h"
#include "platform/textfile.h"
#include "util/appservices.h"
#include "util/paths.h"

namespace {

// Borrowed, not owned: nothing here deletes it, so whoever registers it must keep it alive until
// it is replaced or set to null.
ResourceInfo* g_resourceInfo = nullptr;

// The table's look-up key of a model path: its base name, case-folded.
QString KeyOf(const QString& modelPath) { return GetFileBaseName(modelPath).toCaseFolded(); }

// A value as it can stand in one line of the file: line breaks would start
// new lines (and so new entries), and the line is cut to the longest the
// reader takes.
QString LineOf(const char* prefix, const QString& value) {
  // The prefix counts towards the limit, because LoadFile cuts whole lines, prefix included, to
  // the same kMaxLine.
  QString line = QString::fromLatin1(prefix) + value;
  for (QChar& c : line) {
    if (c == u'\r' || c == u'\n') c = u' ';
  }
  if (line.size() > PlantDefaults::kMaxLine) {
    line.truncate(PlantDefaults::kMaxLine);
    // Never leave half of a surrogate pair at the end.
    if (line.back().isHighSurrogate()) line.chop(1);
  }
  return line;
}

// The text after a prefix (matched without regard to case), or null when
// the line does not start with it.
bool AfterPrefix(const QString& line, QLatin1StringView prefix, QString* rest) {
  // On a mismatch rest stays untouched, so LoadFile can try one prefix after another with the same
  // string.
  if (!line.startsWith(prefix, Qt::CaseInsensitive)) return false;
  *rest = line.mid(prefix.size());
  return true;
}

float NumberOf(const QString& text) {
  return static_cast<float>(platform::ParseCDouble(text));
}

}  // namespace

PlantDefaults::PlantDefaults() = default;
PlantDefaults::~PlantDefaults() = default;

// The pointer stays valid while other entries are added, since each entry has its own allocation;
// Clear, and so a successful LoadFile, ends its life.
PlantDefaultsEntry* PlantDefaults::Find(const QString& modelPath) {
  auto it = index_.constFind(KeyOf(modelPath));
  return it == index_.cend() ? nullptr : entries_[static_cast<size_t>(*it)].get();
}

const PlantDefaultsEntry* PlantDefaults::Find(const QString& modelPath) const {
  auto it = index_.constFind(KeyOf(modelPath));
  return it == index_.cend() ? nullptr : entries_[static_cast<size_t>(*it)].get();
}

// Finds or creates the entry. A new one keeps the spelling of the first path that named it; later
// paths differing only in case lead to the same entry.
PlantDefaultsEntry& PlantDefaults::GetEntry(const QString& modelPath) {
  if (PlantDefaultsEntry* found = Find(modelPath)) return *found;
  auto entry = std::make_unique<PlantDefaultsEntry>();
  entry->name = GetFileBaseName(modelPath);
  // Must come before push_back: the current size is the position the new entry is about to take,
  // so with two entries stored the third gets 2. Positions stay right because entries are only
  // appended or all cleared together.
  index_.insert(entry->name.toCaseFolded(), static_cast<int>(entries_.size()));
  entries_.push_back(std::move(entry));
  return *entries_.back();
}

// An empty result means either no entry or no remembered symbol; Plant::GetDefaultSymbolPath then
// takes the generic symbol.
QString PlantDefaults::GetSymbol(const QString& modelPath) const {
  const PlantDefaultsEntry* entry = Find(modelPath);
  return entry ? entry->symbol : QString();
}

// Without an entry the result is -1, which lies below the youngest plant age (Plant::kMinAge, 3
// months) and so marks that no age is remembered.
float PlantDefaults::GetStartAge(const QString& modelPath) const {
  const PlantDefaultsEntry* entry = Find(modelPath);
  return entry ? entry->startAge : -1.0f;
}

int PlantDefaults::GetIgnoreLimits(const QString& modelPath) const {
  const PlantDefaultsEntry* entry = Find(modelPath);
  return entry ? entry->ignoreLimits : 0;
}

void PlantDefaults::SetSymbol(const QString& modelPath, const QString& symbol) {
  GetEntry(modelPath).symbol = symbol.isNull() ? QString() : symbol;
}

void PlantDefaults::SetCommon(const QString& modelPath, const QString& common) {
  GetEntry(modelPath).common = common;
}

void PlantDefaults::SetBotanical(const QString& modelPath, const QString& botanical) {
  GetEntry(modelPath).botanical = botanical;
}

void PlantDefaults::SetUseDefaultSymbol(const QString& modelPath, int useDefaultSymbol) {
  GetEntry(modelPath).useDefaultSymbol = useDefaultSymbol;
}

// Storing an empty key makes GetKey derive one again.
void PlantDefaults::SetKey(const QString& modelPath, const QString& key) {
  GetEntry(modelPath).key = key;
}

void PlantDefaults::SetSize(const QString& modelPath, const QString& size) {
  GetEntry(modelPath).size = size;
}

void PlantDefaults::SetSymbolScale(const QString& modelPath, float scale) {
  GetEntry(modelPath).symbolScale = scale;
}

QString PlantDefaults::GetSize(const QString& modelPath) const {
  const PlantDefaultsEntry* entry = Find(modelPath);
  return entry ? entry->size : QString();
}

bool PlantDefaults::GetUseDefaultSymbol(const QString& modelPath) const {
  const PlantDefaultsEntry* entry = Find(modelPath);
  return entry ? entry->useDefaultSymbol != 0 : true;
}

// A stored key wins. Otherwise the key is worked out on each call from the botanical name in the
// model information and is not stored. A failed lookup leaves that name empty, which gives an
// empty key.
QString PlantDefaults::GetKey(const QString& modelPath) const {
  const PlantDefaultsEntry* entry = Find(modelPath);
  if (entry && !entry->key.isEmpty()) return entry->key;
  QString botanical;
  LookupModelInfo(modelPath, nullptr, &botanical, nullptr, nullptr, nullptr, nullptr);
  return MakePlantKey(botanical);
}

void PlantDefaults::SetStartAge(const QString& modelPath, float startAge) {
  GetEntry(modelPath).startAge = startAge;
}

void PlantDefaults::SetIgnoreLimits(const QString& modelPath, int ignoreLimits) {
  GetEntry(modelPath).ignoreLimits = ignoreLimits;
}

void PlantDefaults::SetEntry(const PlantDefaultsEntry& record) {
  PlantDefaultsEntry& entry = GetEntry(record.name);
  // The assignment below overwrites the whole entry, name included. Putting the old name back
  // keeps it in step with the index key made when the entry was created.
  const QString name = entry.name;
  entry = record;
  entry.name = name;
}

// Outputs may be null, and those given are filled whether or not an entry exists; the result tells
// which case it was. The start age and symbol path are not delivered here and have their own
// getters.
bool PlantDefaults::ApplyToPlant(const QString& modelPath, QString* key, QString* size,
                                 int* useDefaultSymbol, float* symbolScale, int* ignoreLimits,
                                 QString* common, QString* botanical) const {
  auto infoKey = [&modelPath]() {
    QString infoBotanical;
    LookupModelInfo(modelPath, nullptr, &infoBotanical, nullptr, nullptr, nullptr, nullptr);
    return MakePlantKey(infoBotanical);
  };
  const PlantDefaultsEntry* entry = Find(modelPath);
  if (entry == nullptr) {
    if (key) *key = infoKey();
    if (size) size->clear();
    if (useDefaultSymbol) *useDefaultSymbol = 1;
    if (symbolScale) *symbolScale = 100.0f;
    if (ignoreLimits) *ignoreLimits = 0;
    if (common) common->clear();
    if (botanical) botanical->clear();
    return false;
  }
  if (key) {
    // Order of preference: the stored key, a key made from the custom botanical name, then one
    // from the model information.
    if (!entry->key.isEmpty()) {
      *key = entry->key;
    } else if (!entry->botanical.isEmpty()) {
      *key = MakePlantKey(entry->botanical);
    } else {
      *key = infoKey();
    }
  }
  if (size) *size = entry->size;
  if (useDefaultSymbol) *useDefaultSymbol = entry->useDefaultSymbol;
  if (symbolScale) *symbolScale = entry->symbolScale;
  if (ignoreLimits) *ignoreLimits = entry->ignoreLimits;
  if (common) *common = entry->common;
  if (botanical) *botanical = entry->botanical;
  return true;
}

QString PlantDefaults::FilePath() {
  const QString folder = GetAppServices()->GetFolderPath(kFolderCustomData);
  if (folder.isEmpty()) return QString();
  return folder + QStringLiteral("temp/PlantDefaults.dat");
}

bool PlantDefaults::Load() {
  const QString path = FilePath();
  return !path.isEmpty() && LoadFile(path);
}

bool PlantDefaults::LoadFile(const QString& path) {
  const QString real = NormalizeDataPath(path);
  QString text;
  if (real.isEmpty() || !platform::ReadTextFile(real, &text)) return false;
  // Cleared only after the file has been read, so a missing or unreadable file leaves the table in
  // memory as it was.
  Clear();

  PlantDefaultsEntry current;
  // Lines gather in current until the next "Plant=" or the end of the file. Anything before the
  // first "Plant=" has no name and is dropped. When a plant appears twice, the later block
  // replaces the earlier one completely.
  auto store = [this, &current]() {
    if (!current.name.isEmpty()) SetEntry(current);
  };
  for (const QString& whole : platform::SplitLines(text)) {
    if (whole.isEmpty()) continue;
    const QString line = whole.left(kMaxLine);
    QString rest;
    if (AfterPrefix(line, QLatin1StringView("Plant="), &rest)) {
      store();
      current = PlantDefaultsEntry();
      current.name = rest;
    } else if (AfterPrefix(line, QLatin1StringView("Key="), &rest)) {
      current.key = rest;
    } else if (AfterPrefix(line, QLatin1StringView("Size="), &rest)) {
      current.size = rest;
    } else if (AfterPrefix(line, QLatin1StringView("Symbol="), &rest)) {
      current.symbol = rest;
    } else if (AfterPrefix(line, QLatin1StringView("Common="), &rest)) {
      current.common = rest;
    } else if (AfterPrefix(line, QLatin1StringView("Botanical="), &rest)) {
      current.botanical = rest;
    } else if (AfterPrefix(line, QLatin1StringView("StartAge="), &rest)) {
      current.startAge = NumberOf(rest);
    } else if (AfterPrefix(line, QLatin1StringView("SymbolScale="), &rest)) {
      current.symbolScale = NumberOf(rest);
    } else if (AfterPrefix(line, QLatin1StringView("UseDfltSym="), &rest)) {
      current.useDefaultSymbol = NumberOf(rest) > 0 ? 1 : 0;
    } else if (AfterPrefix(line, QLatin1StringView("IgnoreLimits="), &rest)) {
      current.ignoreLimits = NumberOf(rest) > 0 ? 1 : 0;
    }
  }
  // No further "Plant=" line follows the last block, so without this call the last plant would be
  // lost.
  store();
  return true;
}

bool PlantDefaults::Save() const {
  const QString path = FilePath();
  if (path.isEmpty()) {
    AppLog("Error writing %s", "temp\\PlantDefaults.dat");
    return false;
  }
  return SaveFile(path);
}

bool PlantDefaults::SaveFile(const QString& path) const {
  QStringList lines;
  for (const auto& entry : entries_) {
    // The name has to lead its block, because LoadFile starts a new entry there; the order of the
    // other lines does not matter.
    lines.append(LineOf("Plant=", entry->name));
    lines.append(LineOf("Key=", entry->key));
    lines.append(LineOf("Size=", entry->size));
    lines.append(LineOf("Symbol=", entry->symbol));
    // Two decimals are kept, so an age of 36.126 months comes back as 36.13 after a reload.
    lines.append(platform::CFormat("StartAge=%.2f", static_cast<double>(entry->startAge)));
    lines.append(platform::CFormat("UseDfltSym=%d", entry->useDefaultSymbol > 0 ? 1 : 0));
    lines.append(platform::CFormat("IgnoreLimits=%d", entry->ignoreLimits > 0 ? 1 : 0));
    lines.append(platform::CFormat("SymbolScale=%.2f", static_cast<double>(entry->symbolScale)));
    lines.append(LineOf("Common=", entry->common));
    lines.append(LineOf("Botanical=", entry->botanical));
  }
  // Written through a temporary file and a rename: a write that fails
  // half-way leaves the old file as it was instead of a cut table.
  const QString real = NormalizeDataPath(path);
  bool written = !real.isEmpty();
  if (written) {
    CreateFolderPath(real);
    written = platform::WriteTextFile(real, platform::JoinLines(lines),
                                      platform::TextEncoding::kUtf16LeBom);
  }
  if (!written) AppLog("Error writing %s", path.toUtf8().constData());
  return written;
}

void PlantDefaults::Clear() {
  index_.clear();
  entries_.clear();
}

// Gives a key of exactly four characters, or an empty one. "Juniperus chinensis var. sargentii"
// loses " VAR." and leaves three words, giving JU + C + S = "JUCS"; "Acer palmatum" gives "ACPA".
QString MakePlantKey(const QString& botanical) {
  QString name = botanical.toUpper();
  static const char* const kReplaced[] = {"  ",  " X ", " VAR.", " SP.",
                                          " SPP.", " SP", " SPP"};
  for (const char* text : kReplaced) {
    name.replace(QLatin1StringView(text), QStringLiteral(" "));
  }
  name.replace(u' ', u'_');

  QString letters;
  for (QChar c : QStringView(name).left(600)) {
    // Other characters vanish without splitting the word, so "UVA-URSI" counts as the single word
    // "UVAURSI".
    if ((c >= u'A' && c <= u'Z') || c == u'_') letters.append(c);
  }

  QStringList words;
  for (const QString& word : letters.split(u'_')) {
    // Also drops the empty pieces that doubled underscores leave after the replacements.
    if (word.size() >= 3) words.append(word);
  }

  if (words.size() >= 4) {
    // The leading empty QString makes this a string concatenation instead of a sum of single
    // characters.
    return QString() + words[0][0] + words[1][0] + words[2][0] + words[3][0];
  }
  if (words.size() == 3) return words[0].left(2) + words[1][0] + words[2][0];
  if (words.size() == 2) return words[0].left(2) + words[1].left(2);
  // A lone word needs four letters: "ILEX" is its own key, while "YEW" gives none.
  if (words.size() == 1 && words[0].size() >= 4) return words[0].left(4);
  return QString();
}

bool LookupModelInfo(const QString& modelPath, QString* baseName, QString* botanical,
                     QString* zones, float* matureAgeMonths, float* matureHeight,
                     QString* category) {
  // The base name is set even when the lookup fails; the other outputs are reset first, so callers
  // may ignore the result and still read defined values.
  if (baseName) *baseName = GetFileBaseName(modelPath);
  if (botanical) botanical->clear();
  if (zones) zones->clear();
  if (matureAgeMonths) *matureAgeMonths = 0.0f;
  if (matureHeight) *matureHeight = 0.0f;
  if (category) category->clear();

  ResourceInfo* info = g_resourceInfo;
  if (info == nullptr) return false;
  const ResourceItem* item = info->FindFile(modelPath, GetFileType(modelPath));
  if (item == nullptr || item->values.size() < 4) return false;
  // Value i of the item belongs to column i + 2: botanical name, zones,
  // mature age (years), mature height (inches).
  if (botanical) *botanical = ResourceInfo::Text(item->Value(2));
  if (zones) *zones = ResourceInfo::Text(item->Value(3));
  // The table holds years and plants count months, so "20" becomes 240.
  if (matureAgeMonths) *matureAgeMonths = NumberOf(ResourceInfo::Text(item->Value(4))) * 12.0f;
  if (matureHeight) *matureHeight = NumberOf(ResourceInfo::Text(item->Value(5)));
  if (category && !item->categories.empty()) {
    *category = ResourceInfo::Text(item->categories.front());
  }
  return true;
}

// Returns the previous pointer so that a caller can put it back later.
ResourceInfo* SetPlantResourceInfo(ResourceInfo* info) {
  ResourceInfo* previous = g_resourceInfo;
  g_resourceInfo = info;
  return previous;
}

ResourceInfo* GetPlantResourceInfo() { return g_resourceInfo; }

// ---- The application's table and settings.

PlantDefaults& GetPlantDefaults() {
  // Built empty on the first call; entries appear only through Load or the setters.
  static PlantDefaults table;
  return table;
}

namespace {
PlantSettingsSource* g_plantSettings = nullptr;
}  // namespace

PlantSettingsSource::~PlantSettingsSource() {
  // Only a source that is still registered clears the pointer, so destroying a replaced one does
  // not disconnect its successor.
  if (g_plantSettings == this) g_plantSettings = nullptr;
}

PlantSettingsSource* SetPlantSettingsSource(PlantSettingsSource* source) {
  PlantSettingsSource* previous = g_plantSettings;
  g_plantSettings = source;
  return previous;
}

// With no source growth is 0, so plants stay at their starting age, within the age limits.
float GetPlantGrowth() { return g_plantSettings ? g_plantSettings->GetPlantGrowth() : 0.0f; }

bool GetPlantBotanicalNamesInList() {
  return g_plantSettings && g_plantSettings->GetPlantBotanicalNamesInList();
}

Point3 GetPlantSunDirection() {
  return g_plantSettings ? g_plantSettings->GetSunDirection() : Point3();
}
