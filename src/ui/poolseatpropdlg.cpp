/*
 * Binds the seat and stairs panels to their record ids and help topics; all behaviour comes from
 * the small shape panel, which gets the ids by form.
 */
#include "ui/poolseatpropdlg.h"

namespace {

using Ids = ShapePropDlg::Ids;

// Fields not named here keep the defaults of Ids; the names must follow its declaration order.
constexpr Ids kSeatIds{.material = PoolSeatPropDlg::kMaterialId,
                       .editPoints = PoolSeatPropDlg::kEditPointsId,
                       .curveType = PoolSeatPropDlg::kCurveTypeId};
constexpr Ids kStairsIds{.material = PoolStairsPropDlg::kMaterialId,
                         .editPoints = PoolStairsPropDlg::kEditPointsId,
                         .curveType = PoolStairsPropDlg::kCurveTypeId};

}  // namespace

PoolSeatPropDlg::PoolSeatPropDlg(PropRecordList* list, int classId)
    : SmallShapePropDlg(list, classId, kSeatIds, kListHelpId) {}
PoolSeatPropDlg::PoolSeatPropDlg(const std::vector<Object*>& selection)
    : SmallShapePropDlg(selection, kSeatIds, kSelectionHelpId) {}

// The help id is looked up in this class, giving 750 here and 752 for seats.
PoolStairsPropDlg::PoolStairsPropDlg(PropRecordList* list, int classId)
    : SmallShapePropDlg(list, classId, kStairsIds, kListHelpId) {}
PoolStairsPropDlg::PoolStairsPropDlg(const std::vector<Object*>& selection)
    : SmallShapePropDlg(selection, kStairsIds, kSelectionHelpId) {}
