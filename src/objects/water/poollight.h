#pragma once
// Pool lights: underwater lights set into a pool wall. A pool light is a
// landscape light in every respect (colour, range, beam, shadows, area of
// influence, glow and the walkthrough's light effects) with its own model
// library, a dimmer light and a larger glow, and its own orientation: the
// "Rotate about X" angle tilts the fixture and the "Rotate about Z" angle
// turns it about the vertical, with no turn about the model's centre. While
// a single pool light is selected the move tool is the pool-light move
// tool, which slides it along the wall.

#include <QString>
#include <cstdint>
#include <vector>

#include "core/creator.h"
#include "objects/general/light.h"

class PoolLight : public Light {
 public:
  static constexpr int kClassId = kClassPoolLight;
  // The title record of the panel and of the class's default list.
  static constexpr int kPropPoolLightTitle = 24;
  // The value of the second "Version" key; files below it used the
  // accessory's orientation and are converted once on load.
  static constexpr int32_t kPoolLightVersion = 300;
  // The light effects are dimmed to 35 %; the glow is twice the size.
  static constexpr float kIntensityScale = 0.35f;
  static constexpr float kCoronaScale = 2.0f;

  static constexpr const char* kModelFolder = "data\\pool\\light\\";
  static constexpr const char* kDefaultModel = "data\\pool\\light\\Pool Light1.qvm";

  PoolLight(int id, uint32_t serial);

  int GetClassId() const override { return kClassId; }

  // The pool-light move tool for the move tool; no other substitution.
  int SubstituteTool(int toolClassId) const override;
  // "Edit Pool Light", the light's rows, the model picker over the pool
  // light folder.
  void GetProps(PropRecordList& list) override;
  // One "Pool Light" line under "Pool" naming the model.
  void AddToMaterialsList() override;
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override;
  // The light's keys, then a second "Version" (300).
  void Save(PersistStream& stream) override;
  // The light's keys; a file without the second "Version" (or below 300)
  // has its orientation converted from the accessory's rule.
  void Load(PersistStream& stream) override;
  float GetCoronaScale() const override { return kCoronaScale; }
  float GetIntensityScale() const override { return kIntensityScale; }
  // Scale (z negated when mirrored), then turns about y by the y angle,
  // about x by the x angle (the tilt) and about y again by the z angle (the
  // heading), all negated; no pivot.
  void BuildLocalMatrix(Matrix4& matrix) const override;

  // Puts the light at the position with the three angles (degrees). The
  // position is in anchor form: its height is the elevation above the
  // surface below (GetAnchor gives it back). Rebuilds the light.
  void Place(const Point3& position, const Point3& angles);

  // The class's default-property list (the add tool's options): the
  // light's defaults under "Add Pool Light", on the first pool light model.
  static PropRecordList& ClassPropList();

  // The angles of the new orientation rule that aim the fixture as the
  // accessory's rule did with the old angles (degrees).
  static Point3 ConvertOldAngles(const Point3& oldAngles);
};

using CreatorPoolLight = ListedClassCreator<PoolLight>;

ControlCreator* GetCreatorPoolLight();
