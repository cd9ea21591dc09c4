// The deck's property records, its edits and the add tool's default-
// property list.

#include <cmath>

#include "core/datastream.h"
#include "core/panelrequest.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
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

PropRecord Group(int id, const QString& label, bool open) {
  return PropRecord(id, label, kUIGroup, QString::fromLatin1(open ? "1" : "0"), DeckName());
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

PropRecord ListBox(int id, int index, const QString& label, const QString& items) {
  return PropRecord::InitIndex(id, index, kUIListBox,
                               items.isEmpty() ? label : label + QLatin1Char(',') + items,
                               QString(), 0);
}

// The panel's texts as the deck reads them: an integer beyond 32 bits wraps
// round; a number that is not finite leaves the value as it was.
int32_t ParsedInt(const QString& text) {
  return static_cast<int32_t>(platform::ParseCInteger(text));
}

float ParsedFloat(const QString& text, float current) {
  const float value = static_cast<float>(platform::ParseCDouble(text));
  return std::isfinite(value) ? value : current;
}

}  // namespace

const PropTable<Deck>& Deck::Props() {
  using Row = PropRow<Deck>;
  // Values of the style block, which saves them itself (WriteStyle): a
  // switch, and a length shown with sliders over its limits.
  const auto check = [](int32_t id, bool Deck::*member, const char* label) {
    return Row::Field(id, nullptr, member).Panel(PropPanel::Check(label));
  };
  const auto length = [](int32_t id, float Deck::*member, const char* label, int32_t decimals,
                         float minimum, float maximum) {
    return Row::Field(id, nullptr, member)
        .Limits(PropFinite(minimum, maximum))
        .Panel(PropPanel::Number(label, ValueKind::Length, decimals).Sliders(minimum, maximum));
  };
  // Rows in panel order. The textures are shown by pickers and the rail
  // styles by lists of the body maker's names (GetProps). A file of a
  // version before 200 holds none of the keys (LoadLegacy).
  static const PropTable<Deck> table(
      {Row::Field(kPropFileOnly, "Style", &Deck::styleName_)
           .Path()
           .Since(200)
           .Missing(PropMissing::kZero),
       // A missing or damaged elevation reads as 0; a new deck gets 24.
       Row::Field(kPropElevation, "Elevation", &Deck::elevation_, 24.0)
           .Limits(PropFinite(-1800.0f, 1800.0f))
           .Panel(PropPanel::Number("Elevation", ValueKind::Length).Sliders(10.0f, 360.0f))
           .Since(200)
           .Missing(PropMissing::kZero),
       Row::Field(kPropBoardDir, nullptr, &Deck::boardDir_)
           .Limits(PropFinite(0.0f, 359.0f))
           .Panel(PropPanel::Number("Board direction", ValueKind::Angle).Sliders(0.0f, 359.0f)),
       check(kPropDefaultFrame, &Deck::defaultFrame_, "Use default material"),
       Row::Field(kPropFrameTexture, nullptr, &Deck::frameTexture_),
       Row::Field(kPropAddJoists, "AddJoists", &Deck::addJoists_, 1.0)
           .Panel(PropPanel::Check("Add joists"))
           .Since(200)
           .Missing(PropMissing::kDefault),
       Row::Field(kPropAddPostsBeams, "AddPostsBeams", &Deck::addPostsBeams_, 1.0)
           .Panel(PropPanel::Check("Add posts and beams"))
           .Since(200)
           .Missing(PropMissing::kDefault),
       Row::Field(kPropAddFootings, "AddFootings", &Deck::addFootings_, 1.0)
           .Panel(PropPanel::Check("Add cement footings"))
           .Since(200)
           .Missing(PropMissing::kDefault),
       Row::Field(kPropHideDecking, "HideDecking", &Deck::hideDecking_)
           .Panel(PropPanel::Check("Hide deck boards (for viewing frame)"))
           .Since(200)
           .Missing(PropMissing::kZero),
       check(kPropDefaultRailPosts, &Deck::defaultRailPosts_, "Use default railing posts"),
       Row::Field(kPropRailPostTexture, nullptr, &Deck::railPostTexture_),
       Row::Field(kPropCapStyle, nullptr, &Deck::capIndex_),
       Row::Field(kPropPostTrimStyle, nullptr, &Deck::postTrimIndex_),
       length(kPropRailPostSize, &Deck::railPostSize_, "Post size", 1, 1.0f, 5.5f),
       length(kPropRailPostSpacing, &Deck::railPostSpacing_, "Max spacing", 1, 24.0f, 360.0f),
       check(kPropDefaultTopRail, &Deck::defaultTopRail_, "Use default top railing"),
       Row::Field(kPropTopRailTexture, nullptr, &Deck::topRailTexture_),
       Row::Field(kPropTopRailIndex, nullptr, &Deck::topRailIndex_),
       length(kPropTopRailHeight, &Deck::topRailHeight_, "Height", 1, 8.0f, 120.0f),
       check(kPropDefaultBottomRail, &Deck::defaultBottomRail_, "Use default bottom railing"),
       Row::Field(kPropBottomRailTexture, nullptr, &Deck::bottomRailTexture_),
       Row::Field(kPropBottomRailIndex, nullptr, &Deck::bottomRailIndex_),
       check(kPropAddSupportBlocks, &Deck::addSupportBlocks_, "Add support blocks"),
       check(kPropDefaultBalusters, &Deck::defaultBalusters_, "Use default balusters"),
       length(kPropBalusterWidth, &Deck::balusterWidth_, "Width", 2, 0.25f, 24.0f),
       length(kPropBalusterSpacing, &Deck::balusterSpacing_, "Spacing", 1, 1.5f, 24.0f),
       check(kPropDefaultFascia, &Deck::defaultFascia_, "Use default fascia"),
       length(kPropFasciaHeight, &Deck::fasciaHeight_, "Height", 1, 2.0f, 120.0f),
       check(kPropAddSkirting, &Deck::addSkirting_, "Add skirting"),
       // The sliders stop short of the limit.
       length(kPropSkirtingHeight, &Deck::skirtingHeight_, "Height", 1, 6.0f, 360.0f)
           .Panel(PropPanel::Number("Height", ValueKind::Length, 1).Sliders(6.0f, 120.0f)),
       check(kPropAutoSkirtingHeight, &Deck::autoSkirtingHeight_, "Auto-calculate height"),
       check(kPropAddSkirtingTrim, &Deck::addSkirtingTrim_, "Add trim"),
       Row::Field(kPropSkirtingTrimColor, nullptr, &Deck::skirtingTrimColor_)
           .Panel(PropPanel::Colour("Trim color"))},
      {.versionKey = "Version",
       .version = kVersion,
       .order = {"Style", "Elevation", "AddJoists", "AddFootings", "AddPostsBeams", "HideDecking"}},
      {.number = ParsedFloat, .integer = ParsedInt});
  return table;
}

PropRecordList& Deck::ClassPropList() {
  // One list for each edition: the photo edition numbers its blocks its own way.
  static PropRecordList lists[2];
  PropRecordList& list = lists[IsPhotoEdition() ? 1 : 0];
  if (!list.IsEmpty()) return list;
  list.Add(PropRecord(kPropTitle, Formatted(kAddFormatId), kUITitle, QString(), QString()));
  list.Add(Group(kPropOptionsGroup, QStringLiteral("Options"), true));
  list.Add(StyleRecord(QString::fromLatin1(kDefaultDeckStyle)));
  Props().AddDefaultRecords(list, kPropElevation, kPropElevation);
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
  // The table's records from the first id to the last, between the
  // deck's own.
  auto rows = [&](int first, int last) { Props().AddRecords(*this, list, first, last); };
  rows(kPropElevation, kPropBoardDir);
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
  rows(kPropDefaultFrame, kPropDefaultFrame);
  list.Add(TexturePicker(kPropFrameTexture, frameTexture_));
  rows(kPropAddJoists, kPropHideDecking);

  list.Add(Group(kPropRailPostsGroup, QStringLiteral("Railing Posts"), false));
  rows(kPropDefaultRailPosts, kPropDefaultRailPosts);
  list.Add(TexturePicker(kPropRailPostTexture, railPostTexture_));
  list.Add(ListBox(kPropRailPostPlacement, railPostInside_ ? 0 : 1, QStringLiteral("Placement"),
                   QStringLiteral("Inside,Outside")));
  list.Add(ListBox(kPropCapStyle, capIndex_, QStringLiteral("Cap style"),
                   maker ? maker->CapNamesText() : QString()));
  list.Add(ListBox(kPropPostTrimStyle, postTrimIndex_, QStringLiteral("Base trim style"),
                   maker ? maker->TrimNamesText() : QString()));
  rows(kPropRailPostSize, kPropRailPostSpacing);

  list.Add(Group(kPropTopRailGroup, QStringLiteral("Top Railing"), false));
  rows(kPropDefaultTopRail, kPropDefaultTopRail);
  list.Add(TexturePicker(kPropTopRailTexture, topRailTexture_));
  list.Add(ListBox(kPropTopRailIndex, topRailIndex_, QStringLiteral("Type"),
                   maker ? maker->TopRailNamesText() : QString()));
  rows(kPropTopRailHeight, kPropTopRailHeight);

  list.Add(Group(kPropBottomRailGroup, QStringLiteral("Bottom Railing"), false));
  rows(kPropDefaultBottomRail, kPropDefaultBottomRail);
  list.Add(TexturePicker(kPropBottomRailTexture, bottomRailTexture_));
  list.Add(ListBox(kPropBottomRailIndex, bottomRailIndex_, QStringLiteral("Type"),
                   maker ? maker->BottomRailNamesText() : QString()));
  rows(kPropAddSupportBlocks, kPropAddSupportBlocks);

  list.Add(Group(kPropBalustersGroup, QStringLiteral("Balusters"), false));
  rows(kPropDefaultBalusters, kPropDefaultBalusters);
  list.Add(PropRecord::InitPicker(kPropBalusterModel, balusterPath_, kUIModel,
                                  QStringLiteral("Model"), QString::fromLatin1(kBalusterFolder),
                                  QStringLiteral("Balusters"), kClassDeck, 0));
  rows(kPropBalusterWidth, kPropBalusterSpacing);

  list.Add(Group(kPropFasciaGroup, QStringLiteral("Fascia"), false));
  rows(kPropDefaultFascia, kPropDefaultFascia);
  fascia_.GetProps(list);
  rows(kPropFasciaHeight, kPropFasciaHeight);

  list.Add(Group(kPropSkirtingGroup, QStringLiteral("Skirting"), false));
  rows(kPropAddSkirting, kPropAddSkirting);
  skirting_.GetProps(list);
  rows(kPropSkirtingHeight, kPropSkirtingTrimColor);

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
    default:
      if (!Props().Set(*this, propertyId, text)) return;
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
    case kPropCurveType: {
      ShapeUndoData undo;
      outline_->GetPointKindText(out, undo);
      if (blocks) blocks->Set(undo.data(), static_cast<uint32_t>(undo.size()), 0);
      break;
    }
    case kPropRailPostPlacement:
      out = PropIntText(railPostInside_ ? 0 : 1);
      break;
    case kPropBalusterModel:
      out = balusterPath_;
      if (blocks && balusterMaterials_)
        balusterMaterials_->ToBlob(*blocks, Point3(balusterWidth_, 1.0f, 1.0f));
      break;
    default:
      Props().Get(*this, propertyId, out);
  }
}
