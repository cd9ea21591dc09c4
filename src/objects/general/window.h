#pragma once
// Window: a wall object that shows a window model from the library folder
// "data\building\window\" in a building wall. It may be sized up to 240
// inches, and its model can be flipped left to right ("Flip model
// horizontal", the wall object's Mirrored flag) without moving along the
// wall.

#include <cstdint>
#include <vector>

#include "core/creator.h"
#include "objects/general/wallobject.h"

template <class T>
class PropTable;

class Window : public WallObject {
 public:
  static constexpr int kClassId = kClassWindow;

  // Property ids of the window's own records.
  static constexpr int kPropWindowTitle = 11;
  static constexpr int kPropFlipModel = 12;

  static constexpr float kMaxWindowSize = 240.0f;
  static constexpr float kDefaultElevation = 36.0f;

  // The wall object with the size limits 12 and 240.
  Window(int id, uint32_t serial);

  int GetClassId() const override { return kClassId; }
  // 12: "Flip model horizontal"; the others are the wall object's.
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  // "Edit Window", the wall object's records with the window library's
  // model picker, "Flip model horizontal" and the surface detail switch.
  void GetProps(PropRecordList& list) override;
  // One "Building" / "Window" line named by the model, quantity 1.
  void AddToMaterialsList() override;
  // "Flip model horizontal" from the defaults (12, off), then the wall
  // object's set-up.
  void InitAt(const Point3& position, const PropRecordList& defaults) override;

  // The plan symbol for the window's model, given the symbol it has now:
  // kept while it matches the kind of window (awning or other), else the
  // default symbol of the model's kind.
  QString GetDefaultSymbol(const QString& current) const override;
  // The same choice for a model file path (empty for no model).
  static QString ChoosePlanSymbol(const QString& modelPath, const QString& current);
  static QString WindowSymbol();
  static QString AwningSymbol();

  // The add tool's options: "Add Window", the options group, the window
  // library's picker with the default window, the elevation 36 and "Flip
  // model horizontal" off.
  static PropRecordList& ClassPropList();

 private:
  // "Flip model horizontal", kept by the wall object.
  static const PropTable<Window>& Props();
};

class CreatorWindow final : public ClassCreator<Window> {
 public:
  void BuildPropList() override;
};

ControlCreator* GetCreatorWindow();
