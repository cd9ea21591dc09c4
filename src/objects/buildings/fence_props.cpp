// The fence's property records, its edits and the add tool's default-
// property list.

#include <algorithm>
#include <cmath>

#include "core/datastream.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/sceneobjectlist.h"
#include "geometry/polyline.h"
#include "objects/buildings/fence.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/units.h"

namespace {

constexpr int kAddFormatId = 6438;   // "Add %s"
constexpr int kEditFormatId = 6445;  // "Edit %s"
constexpr int kFenceNameId = 6446;   // "Fence"
constexpr int kStyleBlock = 0;

QString Text(int id) { return platform::LoadString(id); }

QString Title(int formatId) {
  QString format = Text(formatId);
  return format.replace(QLatin1String("%s"), Text(kFenceNameId));
}

QString ClassName() { return QStringLiteral("Fence"); }

PropRecord Group(int id, int labelId, bool open) {
  return PropRecord(id, Text(labelId), kUIGroup, QString::fromLatin1(open ? "1" : "0"),
                    ClassName());
}

PropRecord Checkbox(int id, bool value, int labelId) {
  return PropRecord::InitInt(id, value ? 1 : 0, Text(labelId), kUICheckbox, QString(), 0);
}

PropRecord LengthRecord(int id, float value, int decimals, float minimum, float maximum,
                        int labelId) {
  return PropRecord::InitFloat(id, static_cast<int>(ValueKind::Length), value, decimals, minimum,
                               maximum, Text(labelId), minimum, maximum, 1, 0);
}

PropRecord ListBox(int id, int index, const QString& label, const QString& items) {
  return PropRecord::InitIndex(id, index, kUIListBox,
                               items.isEmpty() ? label : label + QLatin1Char(',') + items,
                               QString(), 0);
}

PropRecord StyleRecord(const QString& value) {
  return PropRecord::InitPicker(Fence::kPropStyle, value, kUIStyle, Text(6292),
                                QString::fromLatin1(Fence::kStyleFolder), Text(5313), kClassFence,
                                0);
}

PropRecord EditPointsRecord() {
  return PropRecord(Fence::kPropEditPoints, Text(6286), kUIToggle, QString(), QString());
}

// The post-cap list's names without the entry that is never offered.
QString CapItems() {
  FenceBodyMaker* maker = GetMaker<FenceBodyMaker>();
  QString names = maker ? maker->CapNamesText() : QString();
  const int comma = names.indexOf(QLatin1Char(','));
  return comma >= 0 ? names.mid(comma + 1) : names;
}

int32_t ParsedInt(const QString& text) {
  return static_cast<int32_t>(platform::ParseCInteger(text));
}

bool ParsedBool(const QString& text) { return ParsedInt(text) > 0; }

float ParsedFloat(const QString& text, float current) {
  const float value = static_cast<float>(platform::ParseCDouble(text));
  return std::isfinite(value) ? value : current;
}

}  // namespace

PropRecordList& Fence::ClassPropList() {
  static PropRecordList list;
  if (!list.IsEmpty()) return list;
  list.Add(PropRecord(kPropTitle, Title(kAddFormatId), kUITitle, QString(), QString()));
  list.Add(Group(kPropOptionsGroup, 6229, true));
  list.Add(StyleRecord(QString::fromLatin1(kDefaultStyle)));
  list.Add(Checkbox(kPropStepped, false, 6393));
  list.Add(Checkbox(kPropShadowBox, false, 6597));
  list.Add(Checkbox(kPropSwitchSides, false, 6395));
  list.Add(EditPointsRecord());
  list.Add(PropRecord::InitText(kPropShapeOptions, kUIShapeOptions, QString()));
  return list;
}

void Fence::GetProps(PropRecordList& list) {
  if (list.IsEmpty())
    list.Add(PropRecord(kPropTitle, Title(kEditFormatId), kUITitle, QString(), QString()));
  list.Add(Group(kPropOptionsGroup, 6229, true));
  list.Add(StyleRecord(style_));
  list.Add(PropRecord::InitPicker(kPropTexture, texture_, kUITexture, Text(6321),
                                  QString::fromLatin1(kTextureFolders), Text(5314), kClassFence,
                                  0));
  list.Add(Checkbox(kPropStepped, stepped_, 6393));
  list.Add(Checkbox(kPropShadowBox, shadowBox_, 6597));
  list.Add(Checkbox(kPropSwitchSides, switchSides_, 6395));
  list.Add(EditPointsRecord());
  list.Add(PropRecord::InitText(kPropShapeOptions, kUIShapeOptions, QString()));
  list.Add(PropRecord::InitText(kPropCurveCommands, kUICurveCmds, QStringLiteral("1")));
  list.Add(Group(kPropAdvancedGroup, 6214, false));
  list.Add(LengthRecord(kPropElevation, elevation_, 0, 0.0f, 360.0f, 6289));
  list.Add(ListBox(kPropRailStyle, railStyle_, Text(6351), Text(6352)));
  list.Add(LengthRecord(kPropPostHeight, postHeight_, 0, 6.0f, 240.0f, 6344));
  list.Add(LengthRecord(kPropPostSpacing, postSpacing_, 0, 12.0f, 240.0f, 6345));
  list.Add(LengthRecord(kPropRailOffset, railOffset_, 0, 0.0f, 120.0f, 6349));
  list.Add(PropRecord::InitIntNumber(kPropNumRails, numRails_, 0, 6, Text(6331), 0, 6));
  list.Add(ListBox(kPropCapStyle, capStyle_, Text(6262), CapItems()));
  list.Add(ListBox(kPropBoardStyle, boardStyle_, Text(6255), Text(6256)));
  list.Add(LengthRecord(kPropBoardWidth, boardWidth_, 0, 1.0f, 48.0f, 6257));
  list.Add(LengthRecord(kPropBoardHeight, boardHeight_, 0, 12.0f, 240.0f, 6252));
  list.Add(LengthRecord(kPropBoardSpacing, boardSpacing_, 1, 0.2f, 72.0f, 6254));
  list.Add(LengthRecord(kPropBoardOffset, boardOffset_, 0, -120.0f, 120.0f, 6253));
  list.Add(PropRecord(kPropSaveStyle, Text(6368), kUIButton, QString(), QString()));
  list.Add(PropRecord(kPropInfoGroup, Text(1928), kUIGroup, QStringLiteral("0"), ClassName()));
  list.Add(PropRecord(
      kPropLength,
      FormatValue(ValueKind::Length, PlanPolylineLengthOf(outline_->outline.points, false), 0),
      kUIStatic, Text(6310), QString()));
}

void Fence::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  switch (propertyId) {
    case kPropStyle: {
      if (text.compare(style_, Qt::CaseInsensitive) == 0) return;
      style_ = text;
      LoadStyle(true);
      uint32_t size = 0;
      const uint8_t* bytes = blocks ? blocks->Get(kStyleBlock, &size) : nullptr;
      if (bytes && size > 0) {
        // The values the fence had with that style (an undo).
        DynMemStream memory;
        memory.Write(bytes, size);
        memory.Rewind();
        PersistStream reader(&memory, true, false);
        ReadStyleProps(reader, true);
      }
      break;
    }
    case kPropStepped:
      stepped_ = ParsedBool(text);
      break;
    case kPropShadowBox:
      shadowBox_ = ParsedBool(text);
      break;
    case kPropSwitchSides:
      switchSides_ = ParsedBool(text);
      break;
    case kPropTexture:
      texture_ = text;
      break;
    case kPropRailStyle:
      railStyle_ = ParsedInt(text);
      break;
    case kPropNumRails:
      // More rails than the panel offers would only pile up in the posts.
      numRails_ = std::clamp<int32_t>(ParsedInt(text), 0, 6);
      break;
    case kPropCapStyle:
      capStyle_ = std::max<int32_t>(ParsedInt(text), 0);
      break;
    case kPropBoardStyle:
      boardStyle_ = ParsedInt(text);
      break;
    case kPropPostHeight:
      postHeight_ = ParsedFloat(text, postHeight_);
      break;
    case kPropPostSpacing:
      postSpacing_ = ParsedFloat(text, postSpacing_);
      break;
    case kPropElevation:
      elevation_ = ParsedFloat(text, elevation_);
      break;
    case kPropBoardWidth:
      boardWidth_ = ParsedFloat(text, boardWidth_);
      break;
    case kPropBoardSpacing:
      boardSpacing_ = ParsedFloat(text, boardSpacing_);
      break;
    case kPropRailOffset:
      railOffset_ =
          std::min(ParsedFloat(text, railOffset_),
                   (postHeight_ - static_cast<float>(numRails_) * kFencePostWidth) * 0.5f);
      break;
    case kPropBoardHeight:
      boardHeight_ = std::max(ParsedFloat(text, boardHeight_), boardOffset_);
      break;
    case kPropBoardOffset:
      boardOffset_ = std::min(ParsedFloat(text, boardOffset_), boardHeight_);
      break;
    default:
      return;
  }
  rebuild_ = true;
}

void Fence::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  switch (propertyId) {
    case kPropStyle:
      out = style_;
      if (blocks) {
        DynMemStream memory;
        {
          PersistStream writer(&memory, false, false);
          WriteStyleProps(writer);
        }
        blocks->Set(memory.Data(), static_cast<uint32_t>(memory.Content().size()), kStyleBlock);
      }
      break;
    case kPropStepped:
      out = PropIntText(stepped_ ? 1 : 0);
      break;
    case kPropShadowBox:
      out = PropIntText(shadowBox_ ? 1 : 0);
      break;
    case kPropSwitchSides:
      out = PropIntText(switchSides_ ? 1 : 0);
      break;
    case kPropRailStyle:
      out = PropIntText(railStyle_);
      break;
    case kPropNumRails:
      out = PropIntText(numRails_);
      break;
    case kPropCapStyle:
      out = PropIntText(capStyle_);
      break;
    case kPropBoardStyle:
      out = PropIntText(boardStyle_);
      break;
    case kPropTexture:
      out = texture_;
      break;
    case kPropPostHeight:
      out = PropFloatText(postHeight_);
      break;
    case kPropPostSpacing:
      out = PropFloatText(postSpacing_);
      break;
    case kPropRailOffset:
      out = PropFloatText(railOffset_);
      break;
    case kPropElevation:
      out = PropFloatText(elevation_);
      break;
    case kPropBoardWidth:
      out = PropFloatText(boardWidth_);
      break;
    case kPropBoardHeight:
      out = PropFloatText(boardHeight_);
      break;
    case kPropBoardSpacing:
      out = PropFloatText(boardSpacing_);
      break;
    case kPropBoardOffset:
      out = PropFloatText(boardOffset_);
      break;
    default:
      break;
  }
}
