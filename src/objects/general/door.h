#pragma once
// Door: a wall object that shows a door model from the library folder
// "data\building\door\" in a building wall. It may be sized from 12 up to
// 480 inches (wide garage doors), and its model can be flipped: left to
// right in place ("Flip model horizontal", the wall object's Mirrored
// flag), and through the defaults or a property set also FlipHoriz and
// FlipVert. A door whose model is a garage door (its file name holds
// "Garage") takes the garage door's plan symbol, any other the ordinary
// door's.

#include <QString>
#include <cstdint>

#include "core/creator.h"
#include "objects/general/wallobject.h"

template <class T>
class PropTable;

class Door : public WallObject {
 public:
  static constexpr int kClassId = kClassDoor;

  // Property ids of the door's own records.
  static constexpr int kPropDoorTitle = 11;
  static constexpr int kPropFlipModel = 12;  // Mirrored
  static constexpr int kPropFlipHoriz = 13;  // shown in Hortane Photo's panel
  static constexpr int kPropFlipVert = 14;   // shown in Hortane Photo's panel

  static constexpr float kMaxDoorSize = 480.0f;

  // The wall object with the size limits 12 and 480.
  Door(int id, uint32_t serial);

  int GetClassId() const override { return kClassId; }
  // 12, 13, 14: the three flips, each rebuilding the door in place; the
  // others are the wall object's.
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  // "Edit Door", the wall object's records with the door library's model
  // picker, "Flip model horizontal", in Hortane Photo "Flip symbol
  // horizontal" and "Flip symbol vertical", and the surface detail switch.
  void GetProps(PropRecordList& list) override;
  // One "Building" / "Door" line named by the model, quantity 1.
  void AddToMaterialsList() override;
  // The three flips from the defaults (12 Mirrored, 13 FlipHoriz, 14
  // FlipVert; off when absent), then the wall object's set-up.
  void InitAt(const Point3& position, const PropRecordList& defaults) override;

  // The plan symbol for the door's model, given the symbol it has now:
  // kept while it matches the kind of door (garage or ordinary), else the
  // default symbol of the model's kind.
  QString GetDefaultSymbol(const QString& current) const override;
  // The same choice for a model file path (empty for no model).
  static QString ChoosePlanSymbol(const QString& modelPath, const QString& current);

  // The library's fixed paths.
  static QString DefaultModel();
  static QString ModelFolder();
  static QString DoorSymbol();
  static QString GarageDoorSymbol();

  // The add tool's options: "Add Door", the options group, the door
  // library's picker with the default door, the elevation 0 and "Flip model
  // horizontal" off; Hortane Photo adds the door symbol and the two symbol
  // flips, off.
  static PropRecordList& ClassPropList();

 private:
  // The three flips, kept by the wall object.
  static const PropTable<Door>& Props();
};

class CreatorDoor final : public ClassCreator<Door> {
 public:
  void BuildPropList() override;
};

ControlCreator* GetCreatorDoor();
