#pragma once
// SetPropCmd: the undoable command of one property edit made in the
// property panel. One property id and one new value text go to every
// selected object; each object's own value from before the edit is kept
// for undo. The panel makes the command at the first report of an edit,
// applies it (Do) as often as a dragged value changes, and hands it to the
// command history with the final value, where it becomes one step whose
// undo goes back to the values from before the drag.
//
// Do and Undo run with the scene in the sub-object (point editing) mode it
// was in when the edit was made, and put the scene's mode back afterwards.

#include <QString>
#include <cstdint>
#include <vector>

#include "core/cmd.h"
#include "core/control.h"
#include "core/sceneobjectlist.h"

class Object;

inline constexpr int kPropertyChangeNameId = 6053;  // "Property Change"

class SetPropCmd : public Cmd {
 public:
  // Takes every object of the selection in order with its current value of
  // the property and the byte blocks it adds beside the value
  // (Object::GetProp), and the scene's sub-object mode. The new value
  // starts empty. Null entries are skipped.
  SetPropCmd(const std::vector<Object*>& selection, int32_t propertyId,
             int nameId = kPropertyChangeNameId);
  ~SetPropCmd() override;

  // The value Do applies; the panel replaces it at every report of a drag.
  void SetValue(const QString& value) { value_ = value; }
  const QString& GetValue() const { return value_; }
  int32_t GetPropertyId() const { return propertyId_; }
  // The property's number in the running edition's numbering of the
  // objects' class (PropIdNumbering::ToEdition).
  int32_t GetEditionPropertyId() const;
  bool GetSubObjectMode() const { return subObjectMode_; }

  // Sets the new value on every object that still exists, in selection
  // order.
  void Do() override;
  // Gives every object that still exists its own value from before, with
  // its blocks when it added any.
  void Undo() override;
  // A property edit changes the design.
  bool ChangesDocument() const override { return true; }

 private:
  struct Entry {
    ControlRef object;
    QString oldValue;
    BlobList oldBlocks;
  };

  // Runs the body with the scene in the recorded sub-object mode.
  template <class Body>
  void InRecordedMode(Body body);

  int32_t propertyId_;
  int classId_ = 0;  // the first object's
  QString value_;
  std::vector<Entry> entries_;
  bool subObjectMode_ = false;
};
