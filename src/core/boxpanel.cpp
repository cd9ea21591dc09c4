/*
 * Gathers the records a box panel shows, either from the type's default list or from a selection.
 * For a selection the first object supplies the records, and each later object can only blank
 * values, never add records.
 */
#include "core/boxpanel.h"

#include "core/boxobj.h"
#include "core/object.h"
#include "platform/cformat.h"

// ---- BoxPanelData.

BoxPanelData BoxPanelData::ForTool() {
  BoxPanelData data(kToolPanelId, kClassBoxObj);
  data.props_ = BoxObj::ClassPropList();
  return data;
}

BoxPanelData BoxPanelData::ForSelection(const std::vector<Object*>& selection, int panelId) {
  BoxPanelData data(panelId, kClassBoxObj);
  for (Object* object : selection) {
    if (object) data.selection_.push_back(object);
  }
  // Guards the front() calls below; the panel then has no records and keeps the box class.
  if (data.selection_.empty()) return data;
  data.creatorClassId_ = data.selection_.front()->GetClassId();
  data.selection_.front()->GetProps(data.props_);
  // A value that the objects do not share shows as no value.
  for (size_t i = 1; i < data.selection_.size(); ++i) {
    PropRecordList other;
    data.selection_[i]->GetProps(other);
    for (int k = 0; k < data.props_.Count(); ++k) {
      const PropRecord& record = data.props_.At(k);
      if (record.type == kUITitle || record.type == kUIGroup) continue;
      const PropRecord* theirs = other.Get(record.id);
      // Values are compared as text, and a record the other object lacks counts as different.
      if (!theirs || theirs->value != record.value) data.props_.SetValueText(k, QString());
    }
  }
  return data;
}
