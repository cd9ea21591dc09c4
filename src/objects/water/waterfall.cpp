/*
 * Turns a model's corner parts into water sheets and switches a waterfall between editing,
 * walkthrough effects and flowing sheets. RebuildEffects is the hub: loading, set-up and the
 * walkthrough hooks call it with a mode, and it clears or builds the sheets and then updates the
 * index. Other changes merely set dirty_, which Update acts on outside the walkthrough. The sheets
 * can be used only while sheetsMaker_ is still the registered maker, so the two are compared
 * before a call goes through it.
 */
#include "objects/water/waterfall.h"

#include <map>

#include "core/proprecord.h"
#include "core/scene.h"
#include "core/walkthroughstate.h"
#include "objects/water/waterfallbody.h"
#include "platform/stringtable.h"
#include "util/framevalues.h"
#include "util/units.h"

namespace {

// The property id of the title record; the three ids below it name entries of the string table.
constexpr int kTitleId = 17;
constexpr int kEditFormatId = 6445;  // "Edit %s"
constexpr int kAddFormatId = 6438;   // "Add %s"
constexpr int kModelLabelId = 6329;  // "Model"

const QString& Word() {
  static const QString word = QStringLiteral("Waterfall");
  return word;
}

QString Title(int formatId) {
  QString text = platform::LoadString(formatId);
  text.replace(QStringLiteral("%s"), Word());
  return text;
}

PropRecord Picker(const QString& model, int param) {
  return PropRecord::InitPicker(Accessory::kPropModel, model, kUIModel,
                                platform::LoadString(kModelLabelId),
                                QString::fromLatin1(Waterfall::kModelFolder),
                                QStringLiteral("Waterfalls"), Waterfall::kClassId, param);
}

// Reads the run of digits that starts at from. With no digit there, or a number too large for an
// int, value is 0 and the result false; the part name parser relies on that 0 and ignores the
// result.
bool StartsWithNumber(const QString& text, int from, int& value) {
  int end = from;
  while (end < text.size() && text.at(end).isDigit()) ++end;
  if (end == from) {
    value = 0;
    return false;
  }
  bool ok = false;
  value = text.mid(from, end - from).toInt(&ok);
  if (!ok) value = 0;
  return ok;
}

}  // namespace

WaterfallBodyMaker::~WaterfallBodyMaker() = default;

void WaterfallBodyMaker::CollectAllResources(Waterfall&, WaterfallSheets&, LWScene&) {}

bool ParseWaterfallPartName(const QString& name, int& number, int& corner) {
  number = 0;
  corner = 0;
  int prefix = 0;
  // The longer prefix is tested first because "fx_wfall" also begins with "fx_wf". "fx_wfall12_3"
  // gives number 12 and corner 3, "fx_wf2" gives 2 and 0.
  if (name.startsWith(QLatin1String("fx_wfall"), Qt::CaseInsensitive)) {
    prefix = 8;
  } else if (name.startsWith(QLatin1String("fx_wf"), Qt::CaseInsensitive)) {
    prefix = 5;
  } else {
    return false;
  }
  StartsWithNumber(name, prefix, number);
  // Searching from the end of the prefix passes over the underscore inside "fx_" itself.
  const int underscore = name.indexOf(QLatin1Char('_'), prefix);
  if (underscore >= 0) StartsWithNumber(name, underscore + 1, corner);
  return true;
}

std::vector<WaterfallSheetCorners> CollectWaterfallSheets(
    const std::vector<WaterfallCornerPart>& parts, bool mirrored) {
  // Per waterfall number: which corners are set, and where.
  struct Entry {
    bool used = false;
    std::array<bool, 4> set{};
    std::array<Point3, 4> corners;
  };
  // Keyed by number, so that a model naming a huge waterfall number costs
  // one entry, not a table that long.
  std::map<int, Entry> table;
  std::vector<WaterfallSheetCorners> sheets;
  for (const WaterfallCornerPart& part : parts) {
    int n = 0, k = 0;
    if (!ParseWaterfallPartName(part.name, n, k) || n < 0) continue;
    if (k < 0 || k >= 4 || !part.hasMeshes) continue;
    Entry& entry = table[n];
    if (!entry.used) entry = Entry{true, {}, {}};
    // A corner that comes twice before its set is complete keeps the later position.
    entry.set[static_cast<size_t>(k)] = true;
    entry.corners[static_cast<size_t>(k)] = part.position;
    // Tested after each accepted part, so a sheet is made as its fourth corner arrives; a set
    // still short of a corner at the end yields nothing.
    if (entry.set[0] && entry.set[1] && entry.set[2] && entry.set[3]) {
      WaterfallSheetCorners sheet;
      sheet.number = n;
      sheet.corners = entry.corners;
      if (mirrored) {
        std::swap(sheet.corners[0], sheet.corners[1]);
        std::swap(sheet.corners[2], sheet.corners[3]);
      }
      sheets.push_back(sheet);
      entry = Entry{};
    }
  }
  return sheets;
}

Waterfall::Waterfall(int id, uint32_t serial) : Accessory(id, serial) {}

Waterfall::~Waterfall() { ReleaseSheets(); }

// Keeps the present sheets if the registered maker made them, otherwise lets them go and asks the
// new maker. When CreateSheets returns null both pointers stay null, so the next call tries again.
void Waterfall::EnsureSheets() {
  WaterfallBodyMaker* maker = GetMaker<WaterfallBodyMaker>();
  if (sheets_ && sheetsMaker_ == maker) return;
  ReleaseSheets();
  if (!maker) return;
  sheets_ = maker->CreateSheets();
  sheetsMaker_ = sheets_ ? maker : nullptr;
}

void Waterfall::ReleaseSheets() {
  // Sheets made by a maker that is no longer registered are left to it.
  if (sheets_ && sheetsMaker_ && sheetsMaker_ == GetMaker<WaterfallBodyMaker>())
    sheetsMaker_->DeleteSheets(sheets_);
  sheets_ = nullptr;
  sheetsMaker_ = nullptr;
}

// A count above 0 also proves that sheets_ and sheetsMaker_ are set and current, which is why
// callers test it before using either pointer.
int Waterfall::GetSheetCount() const {
  if (!sheets_ || sheetsMaker_ != GetMaker<WaterfallBodyMaker>()) return 0;
  return sheetsMaker_->SheetCount(*sheets_);
}

void Waterfall::SetupAt(const QString& path, const Point3& position, float elevation) {
  Setup(path, position, Point3(), Point3(), elevation, false, true);
  RebuildEffects(kModeEditing);
}

// Sheets mode builds on the model as it stands; the other two modes first return to a model
// without sheets, and the effects mode then adds the accessory's effects.
void Waterfall::RebuildEffects(int mode) {
  if (mode == kModeSheets) {
    EnsureSheets();
    Model* model = GetModel();
    if (sheets_ && model) {
      const BoundingBox sheetBox =
          sheetsMaker_->BuildSheets(*this, *model, *sheets_, WalkthroughRunningInScene());
      // Starts again from the accessory's own box, so that repeated builds do not add up old sheet
      // boxes.
      bounds_ = Accessory::GetBounds();
      if (sheetBox.IsValid()) {
        bounds_.Extend(sheetBox.min);
        bounds_.Extend(sheetBox.max);
      }
    }
  } else {
    if (sheets_ && sheetsMaker_ == GetMaker<WaterfallBodyMaker>())
      sheetsMaker_->ClearSheets(*sheets_);
    ClearWater();
    // BuildSheets takes the corner parts off the model, so the model is set again from its name
    // once the sheets are cleared.
    SetModel(GetModelName());
    bounds_ = Accessory::GetBounds();
    if (mode == kModeWalkthroughEffects && !IsUpdating()) {
      // The class name is needed here: a plain CreateEffects() would come back into this method
      // through the override.
      Accessory::CreateEffects();
      if (Model* model = GetModel(); model && GetMaker<WaterfallBodyMaker>())
        GetMaker<WaterfallBodyMaker>()->RemovePreviewParts(*model);
    }
  }
  dirty_ = false;
  // Comes last, when bounds_ already holds the box that GetBounds hands out.
  UpdateIndex();
}

// Leaves the effects to the next Update outside the walkthrough. While the walkthrough runs,
// bounds_ is not touched, since it may include the sheets.
void Waterfall::Rebuild() {
  Accessory::Rebuild();
  dirty_ = true;
  if (!WalkthroughRunningInScene()) {
    bounds_ = Accessory::GetBounds();
    UpdateIndex();
  }
}

BoundingBox Waterfall::GetBounds() const {
  // Before the first placement the accessory's own answer stands.
  return bounds_.IsValid() ? bounds_ : Accessory::GetBounds();
}

void Waterfall::Draw(RenderContext* context) {
  if (!context) return;
  // The sheets are only queued here, so handing them over ahead of the model does not put them
  // before the opaque objects.
  if (sheets_ && sheetsMaker_ == GetMaker<WaterfallBodyMaker>() && GetSheetCount() > 0)
    sheetsMaker_->QueueSheets(*this, *sheets_, *context);
  Object::Draw(context);
}

void Waterfall::Update() {
  Accessory::Update();
  const bool walkthrough = WalkthroughRunningInScene();
  // During the walkthrough dirty_ stays pending, because an editing rebuild would clear the
  // running sheets.
  if ((HasFlags(kObjectTerrainChanged) || dirty_) && !walkthrough) RebuildEffects(kModeEditing);
  if (walkthrough && GetSheetCount() > 0)
    sheetsMaker_->Animate(*this, *sheets_, GetElapsedTime());
}

void Waterfall::Load(PersistStream& stream) {
  Accessory::Load(stream);
  // Must follow the accessory's load, as the rebuild sets the model from the loaded name.
  RebuildEffects(kModeEditing);
}

void Waterfall::AddToIndex() {
  Accessory::AddToIndex();
  dirty_ = true;
}

void Waterfall::CollectAllResources(LWScene& record) {
  Accessory::CollectAllResources(record);
  if (GetSheetCount() > 0) sheetsMaker_->CollectAllResources(*this, *sheets_, record);
}

// Makes no sheets, and clears any that exist; they are built in OnLivewalkStart.
void Waterfall::CreateEffects() {
  dirty_ = true;
  RebuildEffects(kModeWalkthroughEffects);
}

void Waterfall::OnLivewalkStart() { RebuildEffects(kModeSheets); }

void Waterfall::OnLivewalkEnd() {
  Accessory::OnLivewalkEnd();
  dirty_ = true;
  RebuildEffects(kModeEditing);
}

// RebuildEffects holds the walkthrough effects back while an update is open; marking the waterfall
// dirty here gets it rebuilt by the next Update outside the walkthrough.
int Waterfall::EndUpdate() {
  const int count = Accessory::EndUpdate();
  dirty_ = true;
  return count;
}

void Waterfall::GetProps(PropRecordList& list) {
  if (list.IsEmpty())
    list.Add(PropRecord(kTitleId, Title(kEditFormatId), kUITitle, QString(), QString()));
  // Records from this index on are the waterfall's own. Those already in the list belong to the
  // caller and are put back unchanged, even a model record.
  const int first = list.Count();
  Accessory::GetProps(list);
  // A copy, because the list is cleared before the records are added again.
  const std::vector<PropRecord> records = list.Records();
  list.Clear();
  for (int i = 0; i < static_cast<int>(records.size()); ++i) {
    const PropRecord& record = records[static_cast<size_t>(i)];
    if (i >= first && record.id == kPropModel) {
      list.Add(Picker(GetModelName(), kPanelPickerParam));
    } else {
      list.Add(record);
    }
  }
}

void Waterfall::AddToMaterialsList() {
  Scene* scene = GetScene();
  if (!scene) return;
  scene->Materials().AddTextureToMaterialsList(QStringLiteral("Water Features"), Word(),
                                               GetModelName(), 1.0f,
                                               static_cast<int>(ValueKind::Number));
}

PanelRequest Waterfall::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(kClassId, selection);
}

// Filled on the first call and shared afterwards, so a change made through the returned reference
// lasts.
PropRecordList& Waterfall::ClassPropList() {
  static PropRecordList list;
  if (list.IsEmpty()) {
    list.Add(PropRecord(kTitleId, Title(kAddFormatId), kUITitle, QString(), QString()));
    const std::vector<PropRecord>& base = Accessory::ClassPropList().Records();
    // Starts at 1 because the waterfall's title takes the place of the accessory's first record.
    for (size_t i = 1; i < base.size(); ++i) {
      if (base[i].id == kPropModel) {
        list.Add(Picker(QString::fromLatin1(kDefaultModel), 0));
      } else {
        list.Add(base[i]);
      }
    }
  }
  return list;
}

namespace {
CreatorWaterfall gWaterfallCreator;
}  // namespace

ControlCreator* GetCreatorWaterfall() { return &gWaterfallCreator; }
