#pragma once
// ViewMaterial: the surface material of an outline-based object (a region,
// a patio, a deck, a wall, a road ...): the main ObjectMaterial that the
// 3-D views draw, and the plan appearance — a second material for the plan
// view, a custom-view switch, a plan transparency and a plan line style.
//
// Hortane Pro publishes only the main material as properties; the plan
// appearance comes from designs that carry it ("PlanView" true) and is
// written back as it was read, and without one the plan material follows
// the main texture. Hortane Photo publishes the whole appearance: the
// custom-view switch, the view tabs, both materials, the plan transparency
// and line style (see PropIdNumbering for their ids), keeps the plan
// material equal to the main one until the user asks for a view of its
// own, always saves the plan appearance, and draws the plan material in
// the plan view.

#include <QString>
#include <cstdint>

#include "core/objectmaterial.h"

class BlobList;
struct BoundingBox;
class PersistStream;
class PropRecordList;
class RenderMaterial;
class ShaderState;

class ViewMaterial {
 public:
  // Bits of the option word given to Init.
  enum Option : uint32_t {
    kOptionCustomViewTicked = 0x02,  // default lists: the switch starts on
    kOptionCustomView = 0x08,    // also shows the main material's offsets
    kOptionTransparency = 0x10,  // the plan transparency is kept
    kOptionLineStyle = 0x20,     // the plan line style is kept
    kOptionShininess = 0x40,     // the main material's shininess list
    kOptionBump = 0x80,          // the main material's bump check box
  };

  // A plan outline style: type (0 no line, 1 solid, 2 dotted, 3 dashed,
  // 4 dash-dot, 5 dash-dot-dot), width (0.1 to 72), corner kind (0 to 2)
  // and an opaque ARGB colour.
  struct LineStyle {
    int32_t type = 1;
    float width = 0.1f;
    int32_t corner = 1;
    uint32_t colour = 0xFF000000u;

    // Sets the four fields as given, without any check.
    void Init(int32_t newType, float newWidth, int32_t newCorner, uint32_t newColour) {
      type = newType;
      width = newWidth;
      corner = newCorner;
      colour = newColour;
    }
    // "%d,%.4f,%d,%u": type, width, corner, colour.
    QString ToString() const;
    // Applies a text of exactly four comma-separated fields (white space
    // around them ignored): a type of 0 to 5 (a field that is not a number
    // reads as 0), a width above 0 (clamped to 0.1 to 72), a corner of 0 to
    // 2 and a colour other than 0 (made opaque); a field outside its range
    // is left as it was. Any other number of fields leaves the style
    // unchanged.
    void FromString(const QString& text);
    bool operator==(const LineStyle&) const = default;
  };

  // Two new materials; no custom view, transparency 0, the default line
  // style, the transparency and line-style options on.
  ViewMaterial();
  virtual ~ViewMaterial();
  ViewMaterial(const ViewMaterial&) = default;
  ViewMaterial& operator=(const ViewMaterial&) = default;

  // The option bytes from bits 3, 4 and 5 of the word, the base id and the
  // context; then the main material with picker parameter 0, its offsets
  // shown by bit 3, its shininess list by bit 6 and its bump box by bit 7.
  void Init(int32_t baseId, const QString& textureName, const QString& folders,
            const QString& caption, const QString& category, intptr_t context,
            uint32_t options);

  // The records and values of the edition's block; SetProp and GetProp
  // answer whether the id was the material's. In the photo edition an edit
  // of either material is copied to the other while the custom view is
  // off; the switch, the transparency and the line style take their ids
  // even with their option off (and then change nothing).
  virtual void GetProps(PropRecordList& list) const;
  virtual bool SetProp(int32_t id, const QString& text, const BlobList* blocks = nullptr);
  virtual bool GetProp(int32_t id, QString& out, BlobList* blocks = nullptr) const;

  // The main material's keys, then "PlanView"; when the material holds a
  // plan appearance, the plan material's keys, "CustomView", "PlanTransp"
  // and "PlanLineStyle" follow.
  virtual void Save(PersistStream& stream) const;
  // The main material's keys, "Version" (older designs wrote one; its
  // value is not used), "PlanView" and what follows it. Without a plan
  // appearance the plan material takes the main texture. With the
  // line-style option off the line style's type becomes 0; with the
  // transparency option off the transparency becomes 0.
  virtual void Load(PersistStream& stream);

  // A new object's appearance from its type's default list: the main
  // texture; in the photo edition also the plan texture, the switch and,
  // with their options, the plan transparency and line style.
  void SetTextureFromProps(const PropRecordList& defaults);
  // Binds the material of the view being drawn: the plan material with
  // the plan transparency while the plan view is drawn and the custom view
  // is on (photo edition), else the main material. A gradient plan texture
  // is fitted once over the bounds when they are given.
  void Apply(ShaderState& state, const RenderMaterial& settings,
             const BoundingBox* bounds = nullptr);

  int32_t GetBaseId() const { return baseId_; }
  intptr_t GetContext() const { return context_; }
  ObjectMaterial& GetMainMaterial() { return main_; }
  const ObjectMaterial& GetMainMaterial() const { return main_; }
  const ObjectMaterial& GetPlanMaterial() const { return plan_; }
  ObjectMaterial& GetPlanMaterial() { return plan_; }
  // Gives the plan material the main material's texture, size (inches) and
  // angle (degrees) and rebuilds its texture transform: designs of the
  // oldest forms kept one texture for both views. This is no plan
  // appearance of the design's own (HasPlanView is unchanged), so a save
  // writes none, and the plan follows the main texture, whatever the user
  // picks later, when the design is read back.
  void CopyMainTextureToPlan();
  // Whether a plan appearance of its own was read (and is written back).
  bool HasPlanView() const { return planView_; }
  bool IsCustomView() const { return customView_; }
  void SetCustomView(bool on) { customView_ = on; }
  float GetPlanTransparency() const { return planTransparency_; }
  void SetPlanTransparency(float percent) { planTransparency_ = percent; }
  const LineStyle& GetPlanLineStyle() const { return planLineStyle_; }
  // The plan line's width alone (designs of older versions get a fixed one).
  void SetPlanLineWidth(float width) { planLineStyle_.width = width; }
  bool HasCustomViewOption() const { return customViewOption_ != 0; }
  bool HasTransparencyOption() const { return transparencyOption_ != 0; }
  bool HasLineStyleOption() const { return lineStyleOption_ != 0; }

 private:
  // The photo edition's records besides the two materials.
  void GetPhotoProps(PropRecordList& list) const;

  int32_t baseId_ = 0;
  intptr_t context_ = 0;
  ObjectMaterial main_;
  ObjectMaterial plan_;
  bool planView_ = false;
  bool customView_ = false;
  float planTransparency_ = 0.0f;
  LineStyle planLineStyle_;
  uint8_t customViewOption_ = 0;
  uint8_t transparencyOption_ = 1;
  uint8_t lineStyleOption_ = 1;
};

// A line style's button record (type UILineStyle) holding the style as
// text; the placement text positions the button in its panel row.
struct PropRecord;
PropRecord LineStylePropRecord(int32_t id, const ViewMaterial::LineStyle& style,
                               const QString& placement);

// A ViewMaterial's records in the default-property list of a type that
// holds one, for the block whose first id is id. Hortane Pro: the main
// texture picker alone. Hortane Photo: the switch (ticked with option bit
// 1), the view tabs, the main texture picker, the plan texture picker
// (the plan texture when one is given, else the main one), and with their
// options a transparency of 0 and the line style (the given text, else
// the default style's).
void AddViewTexturePropRecord(int32_t id, const QString& textureName, const QString& folders,
                              const QString& caption, const QString& category,
                              PropRecordList& list, intptr_t context, uint32_t options,
                              const QString& planTexture = QString(),
                              const QString& lineStyleText = QString());

