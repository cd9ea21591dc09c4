// The fence's property records, its edits and the add tool's default-
// property list.

#include <algorithm>
#include <cmath>

#include "core/datastream.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/sceneobjectlist.h"
#include "geometry/polyline.h"
#include "objects/builders/panelrecords.h"
#include "objects/buildings/fence.h"
#include "objects/buildings/fenceline.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/units.h"

namespace {

constexpr int kAddFormatId = 6438;   // "Add %s"
constexpr int kEditFormatId = 6445;  // "Edit %s"
constexpr int kFenceNameId = 6446;   // "Fence"
// The slot of the style values in a property's blocks. SetProp and GetProp must use the same one
// for undo to find them.
constexpr int kStyleBlock = 0;

QString Text(int id) { return platform::LoadString(id); }

QString Title(int formatId) {
  QString format = Text(formatId);
  // The name replaces the placeholder inside the loaded text, so a translation can put it anywhere
  // in the title.
  return format.replace(QLatin1String("%s"), Text(kFenceNameId));
}

QString ClassName() { return QStringLiteral("Fence"); }

PropRecord Group(int id, int labelId, bool open) {
  // The group's value is its open state: "1" starts it unfolded and "0" folded.
  return PropRecord(id, Text(labelId), kUIGroup, QString::fromLatin1(open ? "1" : "0"),
                    ClassName());
}

// A length of the advanced group, its slider over the whole range.
PropPanel Length(int labelId, float minimum, float maximum, int decimals = 0) {
  return PropPanel::Number(labelId, ValueKind::Length, decimals)
      .Sliders(minimum, maximum)
      .ObjectOnly();
}

PropRecord ListBox(int id, int index, const QString& label, const QString& items) {
  // The label and the choices travel in one comma-separated text, as in "Label,first,second".
  // Without choices no comma is added, so the list does not gain an empty entry.
  return PropRecord::InitIndex(id, index, kUIListBox,
                               items.isEmpty() ? label : label + QLatin1Char(',') + items,
                               QString(), 0);
}

// Used for the fence and for the add tool alike; only the value differs.
PropRecord StyleRecord(const QString& value) {
  return PropRecord::InitPicker(Fence::kPropStyle, value, kUIStyle, Text(6292),
                                QString::fromLatin1(Fence::kStyleFolder), Text(5313), kClassFence,
                                0);
}

// The post-cap list's names without the entry that is never offered.
QString CapItems() {
  FenceBodyMaker* maker = GetMaker<FenceBodyMaker>();
  QString names = maker ? maker->CapNamesText() : QString();
  // Cuts everything up to and including the first comma, so "a,b,c" becomes "b,c". A text without
  // a comma is returned whole, and without a maker the result is empty.
  const int comma = names.indexOf(QLatin1Char(','));
  return comma >= 0 ? names.mid(comma + 1) : names;
}

int32_t ParsedInt(const QString& text) {
  return static_cast<int32_t>(platform::ParseCInteger(text));
}

// Any number above 0 counts as true, so "2" is on while "0" and "-1" are off.
bool ParsedBool(const QString& text) { return ParsedInt(text) > 0; }

float ParsedFloat(const QString& text, float current) {
  // A result that is not finite leaves the current value, so infinity or NaN cannot get from the
  // panel into the layout.
  const float value = static_cast<float>(platform::ParseCDouble(text));
  return std::isfinite(value) ? value : current;
}

}  // namespace

// ---- Properties.

const PropTable<Fence>& Fence::Props() {
  using Row = PropRow<Fence>;
  // The style's values the panel edits are saved with the style keys
  // (WriteStyleProps), so their rows carry no key. Three of them are held
  // by the values beside them: the rails keep within the posts, and the
  // boards' offset stays below their height.
  // The style and texture pickers and the cap list are records the rows of
  // their fields make.
  static const PropTable<Fence> table(
      {Row::Record(kPropOptionsGroup,
                   [](const Fence*) { return Group(kPropOptionsGroup, 6229, true); }),
       Row::Field(kPropStyle, "Style", &Fence::style_)
           .Path()
           .Missing(PropMissing::kZero)
           .RecordBy([](const Fence* fence) {
             // Without a fence the record is for the add tool, which starts from the default
             // style.
             return StyleRecord(fence ? fence->style_ : QString::fromLatin1(kDefaultStyle));
           }),
       Row::Field(kPropTexture, "Texture", &Fence::texture_)
           .Path()
           .Missing(PropMissing::kZero)
           .RecordBy([](const Fence* fence) {
             // The texture picker needs a fence. For the add tool the record is empty, since
             // InitFromPoints takes the texture from the style file.
             if (!fence) return PropRecord();
             return PropRecord::InitPicker(kPropTexture, fence->texture_, kUITexture, Text(6321),
                                           QString::fromLatin1(kTextureFolders), Text(5314),
                                           kClassFence, 0);
           }),
       Row::Field(kPropStepped, "Stepped", &Fence::stepped_).Panel(PropPanel::Check(6393)),
       Row::Field(kPropShadowBox, nullptr, &Fence::shadowBox_).Panel(PropPanel::Check(6597)),
       Row::Field(kPropSwitchSides, "SwitchSides", &Fence::switchSides_)
           .Panel(PropPanel::Check(6395)),
       Row::Record(kPropEditPoints, FenceEditPointsRecord<Fence>),
       Row::Record(kPropShapeOptions, FixedRecord<Fence, kPropShapeOptions, kUIShapeOptions, "">),
       // The rest for the object only.
       Row::Record(kPropCurveCommands, FixedRecord<Fence, kPropCurveCommands, kUICurveCmds, "1", "",
                                                   RecordShown::kObject>),
       Row::Record(kPropAdvancedGroup, [](const Fence* fence) {
         return fence ? Group(kPropAdvancedGroup, 6214, false) : PropRecord();
       }),
       Row::Field(kPropElevation, "Elevation", &Fence::elevation_)
           .Limits(PropFinite(0.0f, 360.0f))
           .Panel(Length(6289, 0.0f, 360.0f)),
       Row::Field(kPropRailStyle, nullptr, &Fence::railStyle_)
           .Panel(PropPanel::List(PropText(6351, 6352)).ObjectOnly()),
       Row::Field(kPropPostHeight, nullptr, &Fence::postHeight_, 72.0)
           .Limits(PropShown(6.0f, 240.0f))
           .Panel(Length(6344, 6.0f, 240.0f)),
       Row::Field(kPropPostSpacing, nullptr, &Fence::postSpacing_, 96.0)
           .Limits(PropShown(12.0f, 240.0f))
           .Panel(Length(6345, 12.0f, 240.0f)),
       Row::Number(
           kPropRailOffset, [](const Fence& fence) { return fence.railOffset_; },
           [](Fence& fence, float value) {
             // Half of the post height left over by the rails is the most the offset can be. With
             // 72 high posts and 2 rails that is 36 less one post width; a larger entry is cut to
             // it.
             fence.railOffset_ = std::min(
                 value,
                 (fence.postHeight_ - static_cast<float>(fence.numRails_) * kFencePostWidth) *
                     0.5f);
           },
           8.0)
           .Limits(PropShown(0.0f, 120.0f))
           .Panel(Length(6349, 0.0f, 120.0f)),
       // More rails than the panel offers would only pile up in the posts.
       Row::Field(kPropNumRails, nullptr, &Fence::numRails_, 2.0)
           .Limits(PropClamped(0.0f, 6.0f))
           .Panel(PropPanel::Number(6331).Sliders(0.0f, 6.0f).ObjectOnly()),
       // Its list names the caps the rendering layer has; a new value is
       // held at 0 or above (SetProp).
       Row::Field(kPropCapStyle, nullptr, &Fence::capStyle_).RecordBy([](const Fence* fence) {
         // The choices are asked from the maker each time the record is made, so they follow the
         // one registered at that moment.
         return fence ? ListBox(kPropCapStyle, fence->capStyle_, Text(6262), CapItems())
                      : PropRecord();
       }),
       Row::Field(kPropBoardStyle, nullptr, &Fence::boardStyle_)
           .Panel(PropPanel::List(PropText(6255, 6256)).ObjectOnly()),
       Row::Field(kPropBoardWidth, nullptr, &Fence::boardWidth_, 6.0)
           .Limits(PropShown(1.0f, 48.0f))
           .Panel(Length(6257, 1.0f, 48.0f)),
       Row::Number(
           kPropBoardHeight, [](const Fence& fence) { return fence.boardHeight_; },
           [](Fence& fence, float value) {
             // The height cannot drop below the offset: with an offset of 30, entering 20 gives
             // 30. The offset's setter below keeps the same rule from its side.
             fence.boardHeight_ = std::max(value, fence.boardOffset_);
           },
           72.0)
           .Limits(PropShown(12.0f, 240.0f))
           .Panel(Length(6252, 12.0f, 240.0f)),
       Row::Field(kPropBoardSpacing, nullptr, &Fence::boardSpacing_, 1.0)
           .Limits(PropShown(0.2f, 72.0f))
           .Panel(Length(6254, 0.2f, 72.0f, 1)),
       Row::Number(
           kPropBoardOffset, [](const Fence& fence) { return fence.boardOffset_; },
           [](Fence& fence, float value) {
             // With a height of 72, entering 100 gives 72. Negative offsets pass unchanged,
             // because only the upper side is tied to the height.
             fence.boardOffset_ = std::min(value, fence.boardHeight_);
           })
           .Limits(PropShown(-120.0f, 120.0f))
           .Panel(Length(6253, -120.0f, 120.0f)),
       Row::Record(kPropSaveStyle, [](const Fence* fence) {
         return fence ? PropRecord(kPropSaveStyle, Text(6368), kUIButton, QString(), QString())
                      : PropRecord();
       }),
       Row::Record(kPropInfoGroup, [](const Fence* fence) {
         return fence ? Group(kPropInfoGroup, 1928, false) : PropRecord();
       }),
       Row::Record(kPropLength, [](const Fence* fence) {
         if (!fence) return PropRecord();
         // Measured in plan along the open outline as it is now. The materials list uses
         // builtLength_ instead, which comes from the last build.
         const float length = PlanPolylineLengthOf(fence->outline_->outline.points, false);
         return PropRecord(kPropLength, FormatValue(ValueKind::Length, length, 0), kUIStatic,
                           Text(6310), QString());
       })},
      {.order = {"Style", "Texture", "Elevation", "Stepped", "SwitchSides"}},
      {.number = ParsedFloat, .integer = ParsedInt, .flag = ParsedBool});
  // The table is built on the first call and shared by all fences, so its functions must take
  // their values from the fence they are given and keep none themselves.
  return table;
}

PropRecordList& Fence::ClassPropList() {
  static PropRecordList list;
  // Filled on the first call only. Callers get the same list by reference, so values changed in it
  // remain for later calls.
  if (!list.IsEmpty()) return list;
  list.Add(PropRecord(kPropTitle, Title(kAddFormatId), kUITitle, QString(), QString()));
  Props().AddDefaultRecords(list);
  return list;
}

void Fence::GetProps(PropRecordList& list) {
  // The title is added only to an empty list, so a caller that has already put records in keeps
  // its own heading.
  if (list.IsEmpty())
    list.Add(PropRecord(kPropTitle, Title(kEditFormatId), kUITitle, QString(), QString()));
  Props().AddRecords(*this, list);
}

// Takes a panel edit or an undo step as text. It never builds: a change that is accepted sets
// rebuild_, and the next Update does the work, so a series of edits costs one build.
void Fence::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  switch (propertyId) {
    case kPropStyle: {
      // The same style name, whatever its case, changes nothing: the file is not read again, the
      // blocks are ignored and no rebuild is asked for.
      if (text.compare(style_, Qt::CaseInsensitive) == 0) return;
      style_ = text;
      // Must come before the blocks are read. The file gives the style's standard values, and the
      // saved ones then replace them; the other way round an undo would lose the user's own
      // proportions.
      LoadStyle(true);
      uint32_t size = 0;
      const uint8_t* bytes = blocks ? blocks->Get(kStyleBlock, &size) : nullptr;
      if (bytes && size > 0) {
        // The values the fence had with that style (an undo).
        DynMemStream memory;
        memory.Write(bytes, size);
        // Writing leaves the position at the end, so without this the reader would find nothing.
        memory.Rewind();
        PersistStream reader(&memory, true, false);
        ReadStyleProps(reader, true);
      }
      break;
    }
    case kPropCapStyle:
      // Negative numbers are held at 0, which means no caps, as MakeModelInput turns caps on only
      // above 0.
      capStyle_ = std::max<int32_t>(ParsedInt(text), 0);
      break;
    default:
      // An edit the table does not accept returns here, so it does not cause a rebuild.
      if (!Props().Set(*this, propertyId, text)) return;
      break;
  }
  rebuild_ = true;
}

// The style is the one property that needs more than its text. Its name does not show proportions
// edited since the file was read, so they are added as a block that SetProp can restore.
void Fence::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (propertyId != kPropStyle) {
    Props().Get(*this, propertyId, out);
    return;
  }
  out = style_;
  // Callers that want only the name pass no blocks, and the values are then not written out.
  if (blocks) {
    DynMemStream memory;
    {
      // The inner scope ends the writer before the memory is read below. WriteStyleProps is also
      // what Save uses, so an undo block and a saved fence hold the same style values.
      PersistStream writer(&memory, false, false);
      WriteStyleProps(writer);
    }
    blocks->Set(memory.Data(), static_cast<uint32_t>(memory.Content().size()), kStyleBlock);
  }
}
