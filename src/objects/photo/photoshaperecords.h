#pragma once
// The property records and string ids that the photo shape kinds share.
// Private to the photo objects' sources.

#include <QString>
#include <initializer_list>
#include <vector>

#include "core/proprecord.h"

namespace photo_records {

// String ids.
inline constexpr int kAddFormatId = 6438;      // "Add %s"
inline constexpr int kEditFormatId = 6445;     // "Edit %s"
inline constexpr int kPictureNameId = 6468;    // "Picture"
inline constexpr int kRegionNameId = 6535;     // "Region"
inline constexpr int kMaskNameId = 6539;       // "Mask"
inline constexpr int kTextNameId = 6540;       // "Text"
inline constexpr int kPictureGroupId = 6308;   // "Picture"
inline constexpr int kPictureLabelId = 6340;   // "Picture"
inline constexpr int kAccessoriesFlagsId = 5300;
inline constexpr int kPicturesFlagsId = 5326;
inline constexpr int kRegionFillFlagsId = 5331;
inline constexpr int kFlipHorizId = 6542;
inline constexpr int kFlipVertId = 6543;
inline constexpr int kCastShadowId = 6551;
inline constexpr int kShapeGroupId = 6233;
inline constexpr int kEditPointsId = 6286;
inline constexpr int kCurveTypeId = 6121;
inline constexpr int kSizeId = 6372;
inline constexpr int kAngleId = 6244;
inline constexpr int kPerspectiveId = 6530;
inline constexpr int kAdvancedId = 6214;
inline constexpr int kOffsetXId = 6332;
inline constexpr int kOffsetYId = 6333;
inline constexpr int kStretchXId = 7215;
inline constexpr int kStretchYId = 7216;
inline constexpr int kSkewId = 7217;
inline constexpr int kHeightId = 6303;
inline constexpr int kMaterialsOtherId = 6066;  // "Landscaping - Other"
inline constexpr int kPictureUnitId = 6094;     // "Picture"
inline constexpr int kRegionUnitId = 6099;      // "Region"

// "Add %s" / "Edit %s" with the name.
QString Title(int formatId, int nameId);
PropRecord Group(int id, int captionId, const QString& className, bool open);
// A texture picker labelled "Picture" over the folders, with the flags
// text and the owning class.
PropRecord Picker(int id, const QString& value, const QString& folders, int flagsId, int classId);
PropRecord Check(int id, bool on, int labelId, const char* extra);
// A number record whose slider range is its minimum and maximum.
PropRecord Number(int id, int kind, float value, float minimum, float maximum, int labelId);
// Adds (or replaces in place) every record but those of the listed ids.
void AddAllBut(PropRecordList& list, const std::vector<PropRecord>& records,
               std::initializer_list<int> without);

}  // namespace photo_records
