#pragma once
// What the pool decking's and the pool wall's panels share: the coping of
// the selection, leaving coping editing, the corner-type row and the
// enabling of the coping rows.

#include <cstdint>
#include <vector>

class EditModes;
class Object;
class PropDlg;

// The coping of the selected objects: hasCoping when none has coping type
// "None", plainCoping when, besides, none has a seamless coping.
struct PoolCopingState {
  bool hasCoping = true;
  bool plainCoping = true;
};

// Kind: an object class with GetCopingType(), kCopingNone and
// kCopingSeamless; objects of other classes are passed over.
template <class Kind>
PoolCopingState PoolCopingStateOf(const std::vector<Object*>& objects) {
  PoolCopingState state;
  bool seamless = false;
  for (Object* object : objects) {
    const auto* item = dynamic_cast<const Kind*>(object);
    if (!item) continue;
    if (item->GetCopingType() == Kind::kCopingNone) state.hasCoping = false;
    if (item->GetCopingType() == Kind::kCopingSeamless) seamless = true;
  }
  state.plainCoping = state.hasCoping && !seamless;
  return state;
}

// Leaves coping editing: normalMode on the selection, the remembered tool
// current again, the coping toggle off.
void LeavePoolCopingMode(EditModes& modes, int normalMode, int32_t copingToggleId);

// The corner-type row: enabled for two or more selected points while points
// are edited (mode), shown while the scene edits sub-objects. True when the
// row was shown or hidden.
bool UpdatePoolCornerRow(PropDlg& panel, int32_t cornerId, int mode);

// The coping rows of a panel, by id; length -1 where there is none.
struct PoolCopingRows {
  int32_t material;  // the first of the material's seven records
  int32_t divider;
  int32_t type;
  int32_t length;
  int32_t height;  // the height to the edit toggle
  int32_t editCoping;
};

// The coping material (and the length) need a plain coping, the divider
// and the rows from the height to the edit toggle a coping; the type stays
// enabled.
void EnablePoolCopingRows(PropDlg& panel, const PoolCopingState& state,
                          const PoolCopingRows& rows);
