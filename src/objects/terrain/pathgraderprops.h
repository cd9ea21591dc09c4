#pragma once
// Property records and undo blocks shared by the two path grader classes
// (the current one and the one read from older designs).

#include <QString>
#include <cstdint>

#include "core/proprecord.h"
#include "core/sceneobjectlist.h"
#include "core/viewmaterial.h"
#include "geometry/shape.h"
#include "objects/terrain/curvetypeprop.h"
#include "objects/terrain/terrainrecords.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/edition.h"
#include "util/units.h"

namespace pathgraderprops {

inline constexpr int kEditFormatId = 6445;   // "Edit %s"
inline constexpr int kAddFormatId = 6438;    // "Add %s"
inline constexpr int kNameId = 6464;         // "Path Grader"
using terrainrecords::kCurveTypeId;
using terrainrecords::kEditPointsId;
using terrainrecords::kOptionsId;
inline constexpr int kHeightId = 6303;       // "Height"
inline constexpr int kWidthId = 6425;        // "Width"
inline constexpr int kUndoBlob = 0;
// The add tool's band width.
inline constexpr float kWidthMin = 12.0f, kWidthMax = 6000.0f;

// "Edit Path Grader" or "Add Path Grader".
inline QString TitleText(int formatId) {
  return platform::FormatWithArg(platform::LoadString(formatId), platform::LoadString(kNameId));
}

inline PropRecord OptionsGroup(int id, int classId) {
  return PropRecord(id, platform::LoadString(kOptionsId), kUIGroup, QStringLiteral("1"),
                    ClassNameOf(classId));
}

inline PropRecord ButtonRecord(int id, int labelId) {
  return PropRecord(id, platform::LoadString(labelId), kUIToggle, QString(), QString());
}

inline PropRecord CurveTypeRecord(int id, int32_t kind) {
  return PropRecord::InitIndex(id, kind, kUICurveType, platform::LoadString(kCurveTypeId),
                               QString(), 0);
}

inline PropRecord LengthRecord(int id, float value, float minimum, float maximum, int labelId,
                               float sliderMin, float sliderMax) {
  return PropRecord::InitFloat(id, static_cast<int>(ValueKind::Length), value, 0, minimum, maximum,
                               platform::LoadString(labelId), sliderMin, sliderMax, 1, 0);
}

// The ids of the records both graders show, in the order shown.
struct OutlineRecordIds {
  int title;
  int optionsGroup;
  int lineStyle;
  int editPoints;
  int shapeOptions;
  int curveType;
};

// The title ("Edit ..." or "Add ..." by its format) when the list is still
// empty, then the options group.
inline void AddHeadRecords(PropRecordList& list, const OutlineRecordIds& ids, int classId,
                           int titleFormatId) {
  if (list.IsEmpty()) {
    list.Add(PropRecord(ids.title, TitleText(titleFormatId), kUITitle, QString(), QString()));
  }
  list.Add(OptionsGroup(ids.optionsGroup, classId));
}

// The outline's records: the line style (the photo edition's lists only),
// "Edit Points", the shape options and the outline's curve type.
inline void AddOutlineRecords(PropRecordList& list, const OutlineRecordIds& ids,
                              const ViewMaterial::LineStyle& lineStyle, int32_t curveKind) {
  if (IsPhotoEdition()) {
    list.Add(LineStylePropRecord(ids.lineStyle, lineStyle, QStringLiteral("1")));
  }
  list.Add(ButtonRecord(ids.editPoints, kEditPointsId));
  list.Add(PropRecord::InitText(ids.shapeOptions, kUIShapeOptions, QString()));
  list.Add(CurveTypeRecord(ids.curveType, curveKind));
}

// The class list's records before the table's defaults: the head records
// of a new grader and the add tool's band width.
inline void AddClassHeadRecords(PropRecordList& list, const OutlineRecordIds& ids, int classId,
                                int widthId, float defaultWidth, float sliderMax) {
  AddHeadRecords(list, ids, classId, kAddFormatId);
  list.Add(LengthRecord(widthId, defaultWidth, kWidthMin, kWidthMax, kWidthId, kWidthMin,
                        sliderMax));
}

// The points' common kind (param < 0) or the common value of a parameter,
// as text, with the points' undo data in a byte block.
inline void GetPointText(const Shape& shape, int param, QString& out, BlobList* blocks) {
  if (param < 0)
    GetCurveTypeProp(shape, out, blocks, kUndoBlob);
  else
    GetPointParamProp(shape, param, out, blocks, kUndoBlob);
}

// Sets the points' kind (param < 0) or a parameter from the text, or puts
// back the points of the undo block; true when something changed.
inline bool SetPointText(Shape& shape, int param, const QString& text, const BlobList* blocks) {
  return param < 0 ? SetCurveTypeProp(shape, text, blocks, kUndoBlob)
                   : SetPointParamProp(shape, param, text, blocks, kUndoBlob);
}

}  // namespace pathgraderprops
