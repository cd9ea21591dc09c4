// The deck's property records, its edits and the add tool's default-
// property list.

#include <cmath>

#include "core/datastream.h"
#include "core/panelrequest.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/sceneobjectlist.h"
#include "objects/buildings/deck.h"
#include "objects/buildings/deckbody.h"
#include "objects/general/accessory.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/units.h"
#include "util/edition.h"

namespace {

constexpr int kAddFormatId = 6438;   // "Add %s"
constexpr int kEditFormatId = 6445;  // "Edit %s"
constexpr int kStyleBlock = 0;
constexpr const char* kCurveItems = "Curve type,Line,Spline,Bezier,Bezier Corner";

QString DeckName() { return QStringLiteral("Deck"); }

QString Formatted(int formatId) {
  QString format = platform::LoadString(formatId);
  return format.replace(QLatin1String("%s"), DeckName());
}

PropRecord LengthRecord(int id, float value, int decimals, float minimum, float maximum,
                        const QString& label, float sliderMinimum, float sliderMaximum) {
  return PropRecord::InitFloat(id, static_cast<int>(ValueKind::Length), value, decimals, minimum,
                               maximum, label, sliderMinimum, sliderMaximum, 1, 0);
}

PropRecord LengthRecord(int id, float value, int decimals, float minimum, float maximum,
                        const QString& label) {
  return LengthRecord(id, value, decimals, minimum, maximum, label, minimum, maximum);
}

PropRecord Group(int id, const QString& label, bool open) {
  return PropRecord(id, label, kUIGroup, QString::fromLatin1(open ? "1" : "0"), DeckName());
}

PropRecord Checkbox(int id, bool value, const QString& label) {
  return PropRecord::InitInt(id, value ? 1 : 0, label, kUICheckbox, QString(), 0);
}

PropRecord TexturePicker(int id, const QString& texture) {
  return PropRecord::InitPicker(id, texture, kUITexture, QStringLiteral("Material"),
                                QString::fromLatin1(Deck::kTextureFolders),
                                QStringLiteral("Decking"), kClassDeck, 0);
}

PropRecord StyleRecord(const QString& value) {
  return PropRecord::InitPicker(Deck::kPropStyle, value, kUIStyle, QStringLiteral("Style"),
                                QString::fromLatin1(Deck::kStyleFolder),
                                QStringLiteral("Deck Styles"), kClassDeck, 0);
}

PropRecord ElevationRecord(float value) {
  return LengthRecord(Deck::kPropElevation, value, 0, -1800.0f, 1800.0f,
                      QStringLiteral("Elevation"), 10.0f, 360.0f);
}

PropRecord ListBox(int id, int index, const QString& label, const QString& items) {
  return PropRecord::InitIndex(id, index, kUIListBox,
                               items.isEmpty() ? label : label + QLatin1Char(',') + items,
                               QString(), 0);
}

int32_t ParsedInt(const QString& text) {
  return static_cast<int32_t>(platform::ParseCInteger(text));
}
bool ParsedBool(const QString& text) { return ParsedInt(text) > 0; }

float ParsedFloat(const QString& text, float current) {
  const float value = static_cast<float>(platform::ParseCDouble(text));
  return std::isfinite(value) ? value : current;
}

QString IntText(int32_t value) { return PropIntText(value); }
QString FloatText(float value) { return PropFloatText(value); }

}  // namespace

PropRecordList& Deck::ClassPropList() {
  // One list for each edition: the photo edition numbers its blocks its own way.
  static PropRecordList lists[2];
  PropRecordList& list = lists[IsPhotoEdition() ? 1 : 0];
  if (!list.IsEmpty()) return list;
  list.Add(PropRecord(kPropTitle, Formatted(kAddFormatId), kUITitle, QString(), QString()));
  list.Add(Group(kPropOptionsGroup, QStringLiteral("Options"), true));
  list.Add(StyleRecord(QString::fromLatin1(kDefaultDeckStyle)));
  list.Add(ElevationRecord(24.0f));
  list.Add(
      PropRecord(kPropEditPoints, QStringLiteral("Edit Points"), kUIToggle, QString(), QString()));
  list.Add(PropRecord::InitText(kPropShapeOptions, kUIShapeOptions, QString()));
  return list;
}

void CreatorDeck::BuildPropList() { RegisterDefaultProps(kClassDeck, &Deck::ClassPropList()); }

PanelRequest Deck::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(kClassId, selection);
}

void Deck::GetProps(PropRecordList& list) {
  DeckBodyMaker* maker = GetMaker<DeckBodyMaker>();
  if (list.IsEmpty())
    list.Add(PropRecord(kPropTitle, Formatted(kEditFormatId), kUITitle, QString(), QString()));
  list.Add(Group(kPropOptionsGroup, QStringLiteral("Options"), true));
  list.Add(StyleRecord(styleName_));
  list.Add(ElevationRecord(elevation_));
  list.Add(PropRecord::InitFloat(kPropBoardDir, static_cast<int>(ValueKind::Angle), boardDir_, 0,
                                 0.0f, 359.0f, QStringLiteral("Board direction"), 0.0f, 359.0f, 1,
                                 0));
  list.Add(PropRecord(kPropToggleRailing, QStringLiteral("Toggle Railing"), kUIToggle,
                      QStringLiteral("0,2"), QString()));
  list.Add(PropRecord(kPropSaveStyle, QStringLiteral("Save Style..."), kUIButton,
                      QStringLiteral("1,2"), QString()));
  list.Add(
      PropRecord(kPropEditPoints, QStringLiteral("Edit Points"), kUIToggle, QString(), QString()));
  list.Add(PropRecord::InitText(kPropShapeOptions, kUIShapeOptions, QString()));
  list.Add(PropRecord::InitIndex(kPropCurveType, outline_->GetCommonPointKind(), kUICurveType,
                                 QString::fromLatin1(kCurveItems), QString(), 0));
  list.Add(Group(kPropMaterialGroup, QStringLiteral("Material"), false));
  // The boards turn with the board direction: the material's own angle is
  // not offered.
  PropRecordList material;
  decking_.GetProps(material);
  for (const PropRecord& record : material.Records())
    if (record.id != kPropDeckingAngle) list.Add(record);

  list.Add(Group(kPropFramingGroup, QStringLiteral("Framing"), false));
  list.Add(Checkbox(kPropDefaultFrame, defaultFrame_, QStringLiteral("Use default material")));
  list.Add(TexturePicker(kPropFrameTexture, frameTexture_));
  list.Add(Checkbox(kPropAddJoists, addJoists_, QStringLiteral("Add joists")));
  list.Add(Checkbox(kPropAddPostsBeams, addPostsBeams_, QStringLiteral("Add posts and beams")));
  list.Add(Checkbox(kPropAddFootings, addFootings_, QStringLiteral("Add cement footings")));
  list.Add(Checkbox(kPropHideDecking, hideDecking_,
                    QStringLiteral("Hide deck boards (for viewing frame)")));

  list.Add(Group(kPropRailPostsGroup, QStringLiteral("Railing Posts"), false));
  list.Add(Checkbox(kPropDefaultRailPosts, defaultRailPosts_,
                    QStringLiteral("Use default railing posts")));
  list.Add(TexturePicker(kPropRailPostTexture, railPostTexture_));
  list.Add(ListBox(kPropRailPostPlacement, railPostInside_ ? 0 : 1, QStringLiteral("Placement"),
                   QStringLiteral("Inside,Outside")));
  list.Add(ListBox(kPropCapStyle, capIndex_, QStringLiteral("Cap style"),
                   maker ? maker->CapNamesText() : QString()));
  list.Add(ListBox(kPropPostTrimStyle, postTrimIndex_, QStringLiteral("Base trim style"),
                   maker ? maker->TrimNamesText() : QString()));
  list.Add(LengthRecord(kPropRailPostSize, railPostSize_, 1, 1.0f, 5.5f,
                        QStringLiteral("Post size")));
  list.Add(LengthRecord(kPropRailPostSpacing, railPostSpacing_, 1, 24.0f, 360.0f,
                        QStringLiteral("Max spacing")));

  list.Add(Group(kPropTopRailGroup, QStringLiteral("Top Railing"), false));
  list.Add(Checkbox(kPropDefaultTopRail, defaultTopRail_,
                    QStringLiteral("Use default top railing")));
  list.Add(TexturePicker(kPropTopRailTexture, topRailTexture_));
  list.Add(ListBox(kPropTopRailIndex, topRailIndex_, QStringLiteral("Type"),
                   maker ? maker->TopRailNamesText() : QString()));
  list.Add(LengthRecord(kPropTopRailHeight, topRailHeight_, 1, 8.0f, 120.0f,
                        QStringLiteral("Height")));

  list.Add(Group(kPropBottomRailGroup, QStringLiteral("Bottom Railing"), false));
  list.Add(Checkbox(kPropDefaultBottomRail, defaultBottomRail_,
                    QStringLiteral("Use default bottom railing")));
  list.Add(TexturePicker(kPropBottomRailTexture, bottomRailTexture_));
  list.Add(ListBox(kPropBottomRailIndex, bottomRailIndex_, QStringLiteral("Type"),
                   maker ? maker->BottomRailNamesText() : QString()));
  list.Add(Checkbox(kPropAddSupportBlocks, addSupportBlocks_,
                    QStringLiteral("Add support blocks")));

  list.Add(Group(kPropBalustersGroup, QStringLiteral("Balusters"), false));
  list.Add(Checkbox(kPropDefaultBalusters, defaultBalusters_,
                    QStringLiteral("Use default balusters")));
  list.Add(PropRecord::InitPicker(kPropBalusterModel, balusterPath_, kUIModel,
                                  QStringLiteral("Model"), QString::fromLatin1(kBalusterFolder),
                                  QStringLiteral("Balusters"), kClassDeck, 0));
  list.Add(LengthRecord(kPropBalusterWidth, balusterWidth_, 2, 0.25f, 24.0f,
                        QStringLiteral("Width")));
  list.Add(LengthRecord(kPropBalusterSpacing, balusterSpacing_, 1, 1.5f, 24.0f,
                        QStringLiteral("Spacing")));

  list.Add(Group(kPropFasciaGroup, QStringLiteral("Fascia"), false));
  list.Add(Checkbox(kPropDefaultFascia, defaultFascia_, QStringLiteral("Use default fascia")));
  fascia_.GetProps(list);
  list.Add(LengthRecord(kPropFasciaHeight, fasciaHeight_, 1, 2.0f, 120.0f,
                        QStringLiteral("Height")));

  list.Add(Group(kPropSkirtingGroup, QStringLiteral("Skirting"), false));
  list.Add(Checkbox(kPropAddSkirting, addSkirting_, QStringLiteral("Add skirting")));
  skirting_.GetProps(list);
  list.Add(LengthRecord(kPropSkirtingHeight, skirtingHeight_, 1, 6.0f, 360.0f,
                        QStringLiteral("Height"), 6.0f, 120.0f));
  list.Add(Checkbox(kPropAutoSkirtingHeight, autoSkirtingHeight_,
                    QStringLiteral("Auto-calculate height")));
  list.Add(Checkbox(kPropAddSkirtingTrim, addSkirtingTrim_, QStringLiteral("Add trim")));
  list.Add(PropRecord::InitColor(kPropSkirtingTrimColor, skirtingTrimColor_, kUIColor,
                                 QStringLiteral("Trim color")));

  list.Add(Group(kPropInfoGroup, QStringLiteral("Information"), false));
  list.Add(PropRecord(kPropArea, FormatValue(ValueKind::Area, outline_->outline.Area(), 1),
                      kUIStatic, QStringLiteral("Area"), QString()));
  list.Add(PropRecord(kPropPerimeter,
                      FormatValue(ValueKind::Length, outline_->outline.planLength, 1), kUIStatic,
                      QStringLiteral("Perimeter"), QString()));
}

void Deck::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  if (decking_.SetProp(propertyId, text, blocks) || fascia_.SetProp(propertyId, text, blocks) ||
      skirting_.SetProp(propertyId, text, blocks)) {
    if (IsUpdating()) return;
    RefreshBoardsTexture();
    rebuild_ = true;
    return;
  }
  switch (propertyId) {
    case kPropStyle: {
      if (text.compare(styleName_, Qt::CaseInsensitive) == 0) return;
      styleName_ = text;
      uint32_t size = 0;
      const uint8_t* bytes = blocks ? blocks->Get(kStyleBlock, &size) : nullptr;
      if (bytes && size > 0) {
        // The whole style came with the value (an undo, or a copy from
        // another deck).
        DynMemStream memory;
        memory.Write(bytes, size);
        memory.Rewind();
        PersistStream reader(&memory, true, false);
        ReadStyle(reader);
      } else if (!styleName_.isEmpty()) {
        LoadStyleFile();
      }
      break;
    }
    case kPropElevation:
      elevation_ = ParsedFloat(text, elevation_);
      break;
    case kPropBoardDir:
      boardDir_ = ParsedFloat(text, boardDir_);
      break;
    case kPropRailPostSize:
      railPostSize_ = ParsedFloat(text, railPostSize_);
      break;
    case kPropRailPostSpacing:
      railPostSpacing_ = ParsedFloat(text, railPostSpacing_);
      break;
    case kPropTopRailHeight:
      topRailHeight_ = ParsedFloat(text, topRailHeight_);
      break;
    case kPropBalusterWidth:
      balusterWidth_ = ParsedFloat(text, balusterWidth_);
      break;
    case kPropBalusterSpacing:
      balusterSpacing_ = ParsedFloat(text, balusterSpacing_);
      break;
    case kPropFasciaHeight:
      fasciaHeight_ = ParsedFloat(text, fasciaHeight_);
      break;
    case kPropSkirtingHeight:
      skirtingHeight_ = ParsedFloat(text, skirtingHeight_);
      break;
    case kPropCurveType: {
      ShapeUndoData undo;
      const ShapeUndoData* undoPtr = nullptr;
      uint32_t size = 0;
      const uint8_t* bytes = blocks ? blocks->Get(0, &size) : nullptr;
      if (bytes && size > 0) {
        undo.assign(bytes, bytes + size);
        undoPtr = &undo;
      }
      if (outline_->SetPointKindText(text, undoPtr)) Rebuild();
      return;
    }
    case kPropDefaultFrame:
      defaultFrame_ = ParsedBool(text);
      break;
    case kPropAddJoists:
      addJoists_ = ParsedBool(text);
      break;
    case kPropAddPostsBeams:
      addPostsBeams_ = ParsedBool(text);
      break;
    case kPropAddFootings:
      addFootings_ = ParsedBool(text);
      break;
    case kPropHideDecking:
      hideDecking_ = ParsedBool(text);
      break;
    case kPropDefaultRailPosts:
      defaultRailPosts_ = ParsedBool(text);
      break;
    case kPropDefaultTopRail:
      defaultTopRail_ = ParsedBool(text);
      break;
    case kPropDefaultBottomRail:
      defaultBottomRail_ = ParsedBool(text);
      break;
    case kPropAddSupportBlocks:
      addSupportBlocks_ = ParsedBool(text);
      break;
    case kPropDefaultBalusters:
      defaultBalusters_ = ParsedBool(text);
      break;
    case kPropDefaultFascia:
      defaultFascia_ = ParsedBool(text);
      break;
    case kPropAddSkirting:
      addSkirting_ = ParsedBool(text);
      break;
    case kPropAutoSkirtingHeight:
      autoSkirtingHeight_ = ParsedBool(text);
      break;
    case kPropAddSkirtingTrim:
      addSkirtingTrim_ = ParsedBool(text);
      break;
    case kPropFrameTexture:
      frameTexture_ = text;
      break;
    case kPropRailPostTexture:
      railPostTexture_ = text;
      break;
    case kPropTopRailTexture:
      topRailTexture_ = text;
      break;
    case kPropBottomRailTexture:
      bottomRailTexture_ = text;
      break;
    case kPropCapStyle:
      capIndex_ = ParsedInt(text);
      break;
    case kPropPostTrimStyle:
      postTrimIndex_ = ParsedInt(text);
      break;
    case kPropTopRailIndex:
      topRailIndex_ = ParsedInt(text);
      break;
    case kPropBottomRailIndex:
      bottomRailIndex_ = ParsedInt(text);
      break;
    case kPropRailPostPlacement:
      railPostInside_ = ParsedInt(text) == 0;
      break;
    case kPropBalusterModel: {
      balusterWidth_ = 0.0f;
      if (blocks) {
        SetBalusterModel(text);
        if (balusterMaterials_) {
          // The width found by the model load is the default.
          Point3 size(balusterWidth_, 1.0f, 1.0f);
          balusterMaterials_->FromBlob(*blocks, size);
          if (std::isfinite(size.x) && size.x > 0.0f) balusterWidth_ = size.x;
        }
      }
      SetBalusterModel(text);
      break;
    }
    case kPropSkirtingTrimColor:
      skirtingTrimColor_ = static_cast<uint32_t>(platform::ParseCInteger(text));
      break;
    default:
      return;
  }
  rebuild_ = true;
}

void Deck::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (decking_.GetProp(propertyId, out, blocks) || fascia_.GetProp(propertyId, out, blocks) ||
      skirting_.GetProp(propertyId, out, blocks))
    return;
  switch (propertyId) {
    case kPropStyle:
      out = styleName_;
      if (blocks) {
        DynMemStream memory;
        {
          PersistStream writer(&memory, false, false);
          WriteStyle(writer);
        }
        blocks->Set(memory.Data(), static_cast<uint32_t>(memory.Content().size()), kStyleBlock);
      }
      break;
    case kPropElevation:
      out = FloatText(elevation_);
      break;
    case kPropBoardDir:
      out = FloatText(boardDir_);
      break;
    case kPropRailPostSize:
      out = FloatText(railPostSize_);
      break;
    case kPropRailPostSpacing:
      out = FloatText(railPostSpacing_);
      break;
    case kPropTopRailHeight:
      out = FloatText(topRailHeight_);
      break;
    case kPropBalusterWidth:
      out = FloatText(balusterWidth_);
      break;
    case kPropBalusterSpacing:
      out = FloatText(balusterSpacing_);
      break;
    case kPropFasciaHeight:
      out = FloatText(fasciaHeight_);
      break;
    case kPropSkirtingHeight:
      out = FloatText(skirtingHeight_);
      break;
    case kPropCurveType: {
      ShapeUndoData undo;
      outline_->GetPointKindText(out, undo);
      if (blocks) blocks->Set(undo.data(), static_cast<uint32_t>(undo.size()), 0);
      break;
    }
    case kPropFrameTexture:
      out = frameTexture_;
      break;
    case kPropRailPostTexture:
      out = railPostTexture_;
      break;
    case kPropTopRailTexture:
      out = topRailTexture_;
      break;
    case kPropBottomRailTexture:
      out = bottomRailTexture_;
      break;
    case kPropDefaultFrame:
      out = IntText(defaultFrame_);
      break;
    case kPropAddJoists:
      out = IntText(addJoists_);
      break;
    case kPropAddPostsBeams:
      out = IntText(addPostsBeams_);
      break;
    case kPropAddFootings:
      out = IntText(addFootings_);
      break;
    case kPropHideDecking:
      out = IntText(hideDecking_);
      break;
    case kPropDefaultRailPosts:
      out = IntText(defaultRailPosts_);
      break;
    case kPropCapStyle:
      out = IntText(capIndex_);
      break;
    case kPropPostTrimStyle:
      out = IntText(postTrimIndex_);
      break;
    case kPropDefaultTopRail:
      out = IntText(defaultTopRail_);
      break;
    case kPropTopRailIndex:
      out = IntText(topRailIndex_);
      break;
    case kPropDefaultBottomRail:
      out = IntText(defaultBottomRail_);
      break;
    case kPropBottomRailIndex:
      out = IntText(bottomRailIndex_);
      break;
    case kPropAddSupportBlocks:
      out = IntText(addSupportBlocks_);
      break;
    case kPropDefaultBalusters:
      out = IntText(defaultBalusters_);
      break;
    case kPropDefaultFascia:
      out = IntText(defaultFascia_);
      break;
    case kPropAddSkirting:
      out = IntText(addSkirting_);
      break;
    case kPropAutoSkirtingHeight:
      out = IntText(autoSkirtingHeight_);
      break;
    case kPropAddSkirtingTrim:
      out = IntText(addSkirtingTrim_);
      break;
    case kPropRailPostPlacement:
      out = IntText(railPostInside_ ? 0 : 1);
      break;
    case kPropBalusterModel:
      out = balusterPath_;
      if (blocks && balusterMaterials_)
        balusterMaterials_->ToBlob(*blocks, Point3(balusterWidth_, 1.0f, 1.0f));
      break;
    case kPropSkirtingTrimColor:
      out = QString::number(skirtingTrimColor_);
      break;
    default:
      break;
  }
}
