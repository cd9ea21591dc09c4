#pragma once
// What a wall object (a window, a door, a wall light) needs of the building
// whose wall holds it.
//
// A wall object is attached to one segment of its building's wall outline:
// the outline point at which the segment starts and the fraction of the way
// to the next point (OutlineAttachment). The building finds the nearest
// wall point for a position, builds the frame that places an object in the
// wall, keeps the list of the wall objects it holds and re-places them after
// it changed (WallObject::FollowHost).
//
// The building implements WallHost beside its Object base; a wall object
// reaches it through its stored reference and AsWallHost. Tests give a small
// building of their own.

#include <cstdint>

#include "core/control.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"

class Object;
class PersistStream;

// An object's place along another object's outline: the host, the id of
// the outline point at which the segment starts and the position along the
// segment as a fraction from that point (0) to the next one (1). No host
// and id 0 when detached.
struct OutlineAttachment {
  ControlRef host;
  int32_t pointId = 0;
  float position = 0.0f;

  // The host's keys ("Index", "Magic"), then "ID" ("%d") and "Dist"
  // ("%.6f"). Load reads the same keys in order; the host reference is left
  // as stored (the caller maps it through the controls of the load).
  void Save(PersistStream& stream) const;
  void Load(PersistStream& stream);
};

class WallHost {
 public:
  // The distance FindWallPoint answers when the building has no wall point.
  static constexpr float kNoWallPoint = 9999999.0f;

  virtual ~WallHost();

  // The building as a scene object (its drape offset, update and selection
  // state, index filing).
  virtual Object& AsObject() = 0;

  // "TrimColor": the colour the wall objects' trim parts take.
  virtual uint32_t GetTrimColour() const = 0;
  // "WallHeight" and "Elevation".
  virtual float GetWallHeight() const = 0;
  virtual float GetElevation() const = 0;
  // The height of the walls' foot.
  virtual float GetWallFootHeight() const = 0;
  // Whether the outline point of the id exists and its first per-point
  // parameter is positive (the wall there is a tall one).
  virtual bool IsPointParamPositive(int32_t pointId) const = 0;

  // The distance from the point to the nearest point of the wall outline
  // in the snap mode, with that point and its attachment (this building,
  // the segment's first point id, the fraction along the segment);
  // kNoWallPoint when there is none.
  virtual float FindWallPoint(const Point3& point, OutlineAttachment& attachment, int snapMode,
                              Point3& wallPoint) = 0;
  // The frame of an object in the wall: the scale first, a half turn about
  // y when the outline runs the other way, then the wall segment's frame (x
  // along the wall, y up) at the attachment's fraction, raised by the
  // elevation above the wall's foot. False when the attachment's point id
  // is not in the outline.
  virtual bool PlaceOnWall(Matrix4& out, const OutlineAttachment& attachment, float elevation,
                           const Point3& scale) = 0;

  // The building's list of its wall objects: added unless it is there
  // already; removed by its index and serial.
  virtual void AddWallObject(Object& object) = 0;
  virtual void RemoveWallObject(Object& object) = 0;
};

// The control as a wall host: a building that serves as one, else null.
WallHost* AsWallHost(Control* control);
