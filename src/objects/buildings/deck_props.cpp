// The deck's property records, its edits and the add tool's default-
// property list.

#include <cmath>

#include "core/datastream.h"
#include "core/panelrequest.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/sceneobjectlist.h"
#include "objects/builders/panelrecords.h"
#include "objects/buildings/deck.h"
#include "objects/buildings/deckbody.h"
#include "objects/general/accessory.h"
#include "objects/terrain/curvetypeprop.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/units.h"
#include "util/edition.h"

namespace {

// The two texts are loaded by id, and Formatted puts the deck's name into them by plain text
// replacement, not by a printf call. A loaded text with no %s in it comes back unchanged.
constexpr int kAddFormatId = 6438;   // "Add %s"
constexpr int kEditFormatId = 6445;  // "Edit %s"
// The number under which GetProp stores the whole style in the blob list and SetProp looks for it;
// both must use the same one.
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

// A group of the panel: an open one of the defaults' too, a closed one of
// the object's only.
template <int kId, RecordText kLabel, bool kOpen = false>
PropRecord GroupOf(const Deck* deck) {
  // kOpen is fixed where the table is written, so a closed group depends on the deck pointer
  // alone. Options is the one group made open there, and so the one that also yields its record
  // with a null deck.
  return deck || kOpen ? Group(kId, kLabel.Get(), kOpen) : PropRecord();
}

// The picker of one of the deck's textures, of the object's panel.
template <int kId, QString Deck::*kTexture>
PropRecord TexturePicker(const Deck* deck) {
  if (!deck) return PropRecord();
  return PropRecord::InitPicker(kId, deck->*kTexture, kUITexture, QStringLiteral("Material"),
                                QString::fromLatin1(Deck::kTextureFolders),
                                QStringLiteral("Decking"), kClassDeck, 0);
}

PropRecord StyleRecord(const QString& value) {
  return PropRecord::InitPicker(Deck::kPropStyle, value, kUIStyle, QStringLiteral("Style"),
                                QString::fromLatin1(Deck::kStyleFolder),
                                QStringLiteral("Deck Styles"), kClassDeck, 0);
}

PropRecord ListBox(int id, int index, const QString& label, const QString& items) {
  // The label and the choices travel in one comma-separated text: "Placement" with
  // "Inside,Outside" becomes "Placement,Inside,Outside". Without choices the comma is left off, so
  // that no empty choice follows the label.
  return PropRecord::InitIndex(id, index, kUIListBox,
                               items.isEmpty() ? label : label + QLatin1Char(',') + items,
                               QString(), 0);
}

// A list of the body maker's names (the label alone without a maker), of
// the object's panel.
template <int kId, int32_t Deck::*kIndex, RecordText kLabel,
          QString (DeckBodyMaker::*kNames)()>
PropRecord NamesList(const Deck* deck) {
  if (!deck) return PropRecord();
  DeckBodyMaker* maker = GetMaker<DeckBodyMaker>();
  return ListBox(kId, deck->*kIndex, kLabel.Get(), maker ? (maker->*kNames)() : QString());
}

// The panel's texts as the deck reads them: an integer beyond 32 bits wraps
// round; a number that is not finite leaves the value as it was.
int32_t ParsedInt(const QString& text) {
  return static_cast<int32_t>(platform::ParseCInteger(text));
}

float ParsedFloat(const QString& text, float current) {
  // The test comes after the narrowing to float: a text such as 1e39 is finite as a double but too
  // large for a float, and is then turned down like an infinity.
  const float value = static_cast<float>(platform::ParseCDouble(text));
  return std::isfinite(value) ? value : current;
}

}  // namespace

// The table is built on the first call and shared by all decks. Its order decides more than the
// look of the panel: GetProps and ClassPropList cut it into runs by the ids of the first and last
// rows, so a row belongs to whatever run it stands in. Rows with a null key have no name of their
// own in the file. The six named rows appear again in the order list at the end, where the
// footings come before the posts and beams, unlike in the panel.
const PropTable<Deck>& Deck::Props() {
  using Row = PropRow<Deck>;
  // Values of the style block, which saves them itself (WriteStyle): a
  // switch, and a length shown with sliders over its limits; the object's
  // panel shows them, not the defaults'.
  const auto check = [](int32_t id, bool Deck::*member, const char* label) {
    return Row::Field(id, nullptr, member).Panel(PropPanel::Check(label).ObjectOnly());
  };
  const auto length = [](int32_t id, float Deck::*member, const char* label, int32_t decimals,
                         float minimum, float maximum) {
    // One minimum and maximum serve both the value's limits and its sliders, so the post size runs
    // from 1.0 to 5.5 in both. A row that needs shorter sliders sets its panel again on the
    // result, as the skirting height does with sliders to 120 under a limit of 360.
    return Row::Field(id, nullptr, member)
        .Limits(PropFinite(minimum, maximum))
        .Panel(PropPanel::Number(label, ValueKind::Length, decimals)
                   .Sliders(minimum, maximum)
                   .ObjectOnly());
  };
  // Rows in panel order; the material, fascia and skirting records go
  // between runs (GetProps). A picked texture or list index is a field
  // row with the record its picker makes. A file of a version before 200
  // holds none of the keys (LoadLegacy).
  static const PropTable<Deck> table(
      {Row::Field(kPropFileOnly, "Style", &Deck::styleName_)
           .Path()
           .Since(200)
           .Missing(PropMissing::kZero),
       Row::Record(kPropOptionsGroup, GroupOf<kPropOptionsGroup, "Options", true>),
       Row::Record(kPropStyle, [](const Deck* deck) {
         return StyleRecord(deck ? deck->styleName_ : QString::fromLatin1(kDefaultDeckStyle));
       }),
       // A missing or damaged elevation reads as 0; a new deck gets 24.
       Row::Field(kPropElevation, "Elevation", &Deck::elevation_, 24.0)
           .Limits(PropFinite(-1800.0f, 1800.0f))
           .Panel(PropPanel::Number("Elevation", ValueKind::Length).Sliders(10.0f, 360.0f))
           .Since(200)
           .Missing(PropMissing::kZero),
       Row::Field(kPropBoardDir, nullptr, &Deck::boardDir_)
           .Limits(PropFinite(0.0f, 359.0f))
           .Panel(PropPanel::Number("Board direction", ValueKind::Angle)
                      .Sliders(0.0f, 359.0f)
                      .ObjectOnly()),
       Row::Record(kPropToggleRailing, FixedRecord<Deck, kPropToggleRailing, kUIToggle,
                                                   "Toggle Railing", "0,2", RecordShown::kObject>),
       Row::Record(kPropSaveStyle, FixedRecord<Deck, kPropSaveStyle, kUIButton, "Save Style...",
                                               "1,2", RecordShown::kObject>),
       Row::Record(kPropEditPoints, FixedRecord<Deck, kPropEditPoints, kUIToggle, "Edit Points">),
       Row::Record(kPropShapeOptions, FixedRecord<Deck, kPropShapeOptions, kUIShapeOptions, "">),
       Row::Record(kPropCurveType, [](const Deck* deck) {
         if (!deck) return PropRecord();
         // The kind is asked of the outline's points and not of a member of the deck, so this row
         // is a bare record, and SetProp hands a new kind to the outline through SetCurveTypeProp.
         return PropRecord::InitIndex(kPropCurveType, deck->outline_->GetCommonPointKind(),
                                      kUICurveType, QString::fromLatin1(kCurveItems), QString(), 0);
       }),
       Row::Record(kPropMaterialGroup, GroupOf<kPropMaterialGroup, "Material">),
       Row::Record(kPropFramingGroup, GroupOf<kPropFramingGroup, "Framing">),
       check(kPropDefaultFrame, &Deck::defaultFrame_, "Use default material"),
       Row::Field(kPropFrameTexture, nullptr, &Deck::frameTexture_)
           .RecordBy(TexturePicker<kPropFrameTexture, &Deck::frameTexture_>),
       Row::Field(kPropAddJoists, "AddJoists", &Deck::addJoists_, 1.0)
           .Panel(PropPanel::Check("Add joists").ObjectOnly())
           .Since(200)
           .Missing(PropMissing::kDefault),
       Row::Field(kPropAddPostsBeams, "AddPostsBeams", &Deck::addPostsBeams_, 1.0)
           .Panel(PropPanel::Check("Add posts and beams").ObjectOnly())
           .Since(200)
           .Missing(PropMissing::kDefault),
       Row::Field(kPropAddFootings, "AddFootings", &Deck::addFootings_, 1.0)
           .Panel(PropPanel::Check("Add cement footings").ObjectOnly())
           .Since(200)
           .Missing(PropMissing::kDefault),
       Row::Field(kPropHideDecking, "HideDecking", &Deck::hideDecking_)
           .Panel(PropPanel::Check("Hide deck boards (for viewing frame)").ObjectOnly())
           .Since(200)
           .Missing(PropMissing::kZero),
       Row::Record(kPropRailPostsGroup, GroupOf<kPropRailPostsGroup, "Railing Posts">),
       check(kPropDefaultRailPosts, &Deck::defaultRailPosts_, "Use default railing posts"),
       Row::Field(kPropRailPostTexture, nullptr, &Deck::railPostTexture_)
           .RecordBy(TexturePicker<kPropRailPostTexture, &Deck::railPostTexture_>),
       // Set and read by hand: 0 inside, 1 outside.
       Row::Record(kPropRailPostPlacement, [](const Deck* deck) {
         if (!deck) return PropRecord();
         return ListBox(kPropRailPostPlacement, deck->railPostInside_ ? 0 : 1,
                        QStringLiteral("Placement"), QStringLiteral("Inside,Outside"));
       }),
       Row::Field(kPropCapStyle, nullptr, &Deck::capIndex_)
           .RecordBy(NamesList<kPropCapStyle, &Deck::capIndex_, "Cap style",
                               &DeckBodyMaker::CapNamesText>),
       Row::Field(kPropPostTrimStyle, nullptr, &Deck::postTrimIndex_)
           .RecordBy(NamesList<kPropPostTrimStyle, &Deck::postTrimIndex_, "Base trim style",
                               &DeckBodyMaker::TrimNamesText>),
       length(kPropRailPostSize, &Deck::railPostSize_, "Post size", 1, 1.0f, 5.5f),
       length(kPropRailPostSpacing, &Deck::railPostSpacing_, "Max spacing", 1, 24.0f, 360.0f),
       Row::Record(kPropTopRailGroup, GroupOf<kPropTopRailGroup, "Top Railing">),
       check(kPropDefaultTopRail, &Deck::defaultTopRail_, "Use default top railing"),
       Row::Field(kPropTopRailTexture, nullptr, &Deck::topRailTexture_)
           .RecordBy(TexturePicker<kPropTopRailTexture, &Deck::topRailTexture_>),
       Row::Field(kPropTopRailIndex, nullptr, &Deck::topRailIndex_)
           .RecordBy(NamesList<kPropTopRailIndex, &Deck::topRailIndex_, "Type",
                               &DeckBodyMaker::TopRailNamesText>),
       length(kPropTopRailHeight, &Deck::topRailHeight_, "Height", 1, 8.0f, 120.0f),
       Row::Record(kPropBottomRailGroup, GroupOf<kPropBottomRailGroup, "Bottom Railing">),
       check(kPropDefaultBottomRail, &Deck::defaultBottomRail_, "Use default bottom railing"),
       Row::Field(kPropBottomRailTexture, nullptr, &Deck::bottomRailTexture_)
           .RecordBy(TexturePicker<kPropBottomRailTexture, &Deck::bottomRailTexture_>),
       Row::Field(kPropBottomRailIndex, nullptr, &Deck::bottomRailIndex_)
           .RecordBy(NamesList<kPropBottomRailIndex, &Deck::bottomRailIndex_, "Type",
                               &DeckBodyMaker::BottomRailNamesText>),
       check(kPropAddSupportBlocks, &Deck::addSupportBlocks_, "Add support blocks"),
       Row::Record(kPropBalustersGroup, GroupOf<kPropBalustersGroup, "Balusters">),
       check(kPropDefaultBalusters, &Deck::defaultBalusters_, "Use default balusters"),
       // Set and read by hand with the model's materials.
       Row::Record(kPropBalusterModel, [](const Deck* deck) {
         if (!deck) return PropRecord();
         return PropRecord::InitPicker(
             kPropBalusterModel, deck->balusterPath_, kUIModel, QStringLiteral("Model"),
             QString::fromLatin1(kBalusterFolder), QStringLiteral("Balusters"), kClassDeck, 0);
       }),
       length(kPropBalusterWidth, &Deck::balusterWidth_, "Width", 2, 0.25f, 24.0f),
       length(kPropBalusterSpacing, &Deck::balusterSpacing_, "Spacing", 1, 1.5f, 24.0f),
       Row::Record(kPropFasciaGroup, GroupOf<kPropFasciaGroup, "Fascia">),
       check(kPropDefaultFascia, &Deck::defaultFascia_, "Use default fascia"),
       length(kPropFasciaHeight, &Deck::fasciaHeight_, "Height", 1, 2.0f, 120.0f),
       Row::Record(kPropSkirtingGroup, GroupOf<kPropSkirtingGroup, "Skirting">),
       check(kPropAddSkirting, &Deck::addSkirting_, "Add skirting"),
       // The sliders stop short of the limit.
       length(kPropSkirtingHeight, &Deck::skirtingHeight_, "Height", 1, 6.0f, 360.0f)
           .Panel(PropPanel::Number("Height", ValueKind::Length, 1)
                      .Sliders(6.0f, 120.0f)
                      .ObjectOnly()),
       check(kPropAutoSkirtingHeight, &Deck::autoSkirtingHeight_, "Auto-calculate height"),
       check(kPropAddSkirtingTrim, &Deck::addSkirtingTrim_, "Add trim"),
       Row::Field(kPropSkirtingTrimColor, nullptr, &Deck::skirtingTrimColor_)
           .Panel(PropPanel::Colour("Trim color").ObjectOnly()),
       Row::Record(kPropInfoGroup, GroupOf<kPropInfoGroup, "Information">),
       Row::Record(kPropArea, [](const Deck* deck) {
         if (!deck) return PropRecord();
         // The area is worked out each time the records are made, while the perimeter below reads
         // planLength, which the outline already holds. Neither is a value that can be set.
         const float area = deck->outline_->outline.Area();
         return PropRecord(kPropArea, FormatValue(ValueKind::Area, area, 1), kUIStatic,
                           QStringLiteral("Area"), QString());
       }),
       Row::Record(kPropPerimeter, [](const Deck* deck) {
         if (!deck) return PropRecord();
         return PropRecord(kPropPerimeter,
                           FormatValue(ValueKind::Length, deck->outline_->outline.planLength, 1),
                           kUIStatic, QStringLiteral("Perimeter"), QString());
       })},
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
  // An empty list means one not built yet. The title goes in first, so a built list is not empty,
  // and later calls return the same list, with whatever a caller has changed in it.
  if (!list.IsEmpty()) return list;
  list.Add(PropRecord(kPropTitle, Formatted(kAddFormatId), kUITitle, QString(), QString()));
  // The run ends before the curve type. Rows in it that are meant for an object only, such as the
  // board direction and the railing toggle, give nothing here. That leaves the options heading,
  // style, elevation, point editing and shape options.
  Props().AddDefaultRecords(list, kPropOptionsGroup, kPropShapeOptions);
  return list;
}

PanelRequest Deck::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(kClassId, selection);
}

// Puts the panel together from runs of the table, with the records of the three materials in
// between. Each run names its first and last rows, both included, and the next must start at the
// row that follows: the first ends at the Material heading and the second starts at Framing. A row
// left between two runs would not show.
void Deck::GetProps(PropRecordList& list) {
  // A caller that has already put records in the list keeps its own heading.
  if (list.IsEmpty())
    list.Add(PropRecord(kPropTitle, Formatted(kEditFormatId), kUITitle, QString(), QString()));
  Props().AddRecords(*this, list, kPropOptionsGroup, kPropMaterialGroup);
  // The boards turn with the board direction: the material's own angle is
  // not offered.
  PropRecordList material;
  decking_.GetProps(material);
  for (const PropRecord& record : material.Records())
    if (record.id != kPropDeckingAngle) list.Add(record);
  // This run ends at the default fascia switch, so that the fascia material's records stand
  // between the switch and the fascia height. The skirting is split at its own switch in the same
  // way.
  Props().AddRecords(*this, list, kPropFramingGroup, kPropDefaultFascia);
  fascia_.GetProps(list);
  Props().AddRecords(*this, list, kPropFasciaHeight, kPropAddSkirting);
  skirting_.GetProps(list);
  Props().AddRecords(*this, list, kPropSkirtingHeight, kPropPerimeter);
}

// The three materials are offered the value first, and the search stops at the first one that
// takes it; then come the properties handled by hand, and last the table. A change sets rebuild_
// and leaves the building for later, except for the curve type, which rebuilds at once.
void Deck::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  if (decking_.SetProp(propertyId, text, blocks) || fascia_.SetProp(propertyId, text, blocks) ||
      skirting_.SetProp(propertyId, text, blocks)) {
    // During an update the material keeps its new value, but neither the boards texture nor the
    // rebuild mark is touched here.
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
        // The write leaves the stream at its end, and the reader has to start at the first byte.
        memory.Rewind();
        PersistStream reader(&memory, true, false);
        ReadStyle(reader);
      } else if (!styleName_.isEmpty()) {
        // Only a name came, without a block or with an empty one, so the values are read from the
        // style's file. An empty name loads nothing and leaves the current values, but the deck is
        // still marked for a rebuild.
        LoadStyleFile();
      }
      break;
    }
    case kPropCurveType:
      // A true result rebuilds the deck here and now; the return then passes over the rebuild mark
      // at the end.
      if (SetCurveTypeProp(*outline_, text, blocks, 0)) Rebuild();
      return;
    case kPropRailPostPlacement:
      // Only 0 means inside; 1 and every other number mean outside.
      railPostInside_ = ParsedInt(text) == 0;
      break;
    case kPropBalusterModel: {
      balusterWidth_ = 0.0f;
      if (blocks) {
        SetBalusterModel(text);
        if (balusterMaterials_) {
          // The width found by the model load is the default.
          Point3 size(balusterWidth_, 1.0f, 1.0f);
          // The blob carries the width in x, as GetProp packs it, with y and z fixed at 1. A width
          // that comes back as zero, negative or not finite is turned down, and the one set before
          // stays.
          balusterMaterials_->FromBlob(*blocks, size);
          if (std::isfinite(size.x) && size.x > 0.0f) balusterWidth_ = size.x;
        }
      }
      SetBalusterModel(text);
      break;
    }
    default:
      // The table reads the text through ParsedInt or ParsedFloat. When it reports false, the deck
      // is not marked for a rebuild.
      if (!Props().Set(*this, propertyId, text)) return;
  }
  rebuild_ = true;
}

// Asks in the same order as SetProp, so a value is read from the member that would take it. The
// blob list is optional and adds what the text cannot hold, such as the whole style or the
// baluster's materials, so that SetProp can restore it on another deck.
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
          // The inner block ends the writer before the bytes are taken, so whatever it writes on
          // closing is in the memory by then.
          PersistStream writer(&memory, false, false);
          WriteStyle(writer);
        }
        blocks->Set(memory.Data(), static_cast<uint32_t>(memory.Content().size()), kStyleBlock);
      }
      break;
    case kPropCurveType:
      GetCurveTypeProp(*outline_, out, blocks, 0);
      break;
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
