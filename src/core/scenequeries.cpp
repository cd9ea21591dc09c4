/*
 * Answers questions about the current scene through free functions: ray picks, surface heights,
 * object bounds, free priorities, and also loads object files and fills in label texts. The three
 * public picks differ only in their fixed flags and share one helper, which runs the pick and
 * fills the caller's optional outputs. Surface heights come from a vertical ray, sent either to
 * the terrain alone or through those picks. The scene is looked up at each pick, so having none
 * simply gives no hit.
 */
#include "core/scenequeries.h"

#include <cmath>
#include <memory>

#include "core/classes.h"
#include "core/datastream.h"
#include "core/filemgr.h"
#include "core/object.h"
#include "core/objectiterator.h"
#include "core/persist.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "geometry/curve.h"
#include "platform/cformat.h"
#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "util/appservices.h"
#include "util/textutil.h"
#include "util/units.h"

namespace {

// The three masks share the 0x10000 bit, and the walkable mask is the paving mask plus 0x40000.
// Callers adjust them per call through the added and removed flags.
constexpr uint32_t kPickSceneFlags = 0x90000;
constexpr uint32_t kPickPavingFlags = 0x30000;
constexpr uint32_t kPickWalkableFlags = 0x70000;

constexpr int kErrorOpeningId = 6138;  // "Error opening %s"
constexpr int kErrorCaptionId = 6056;  // "Error"

// Metres and feet per inch of the label templates.
constexpr double kMetresPerInch = 0.025400000025908;
constexpr double kInchesPerFoot = 12.0;

// Gives the outputs defined values after a miss, with the normal pointing along positive y. Null
// outputs are skipped.
void SetNoHit(Point3* position, Point3* normal, Object** object, float* distance) {
  if (position) *position = Point3(0.0f, 0.0f, 0.0f);
  if (normal) *normal = Point3(0.0f, 1.0f, 0.0f);
  if (object) *object = nullptr;
  if (distance) *distance = 0.0f;
}

// Runs one pick for the public variants. Every output may be null, and asking for a normal also
// adds the flag that requests it.
bool PickWith(uint32_t fixedFlags, const Point3& start, const Point3& end, Point3* position,
              Point3* normal, Object** object, Object* excluded, float* distance,
              uint32_t addedFlags, uint32_t removedFlags, int viewKind,
              const PickFilter& filter) {
  uint32_t flags = fixedFlags | addedFlags;
  if (normal) flags |= PickContext::kWantNormal;
  // Removal comes last: it wins over the fixed and the added flags.
  flags &= ~removedFlags;
  PickContext context;
  context.Init(start, end, flags, filter, nullptr, excluded, viewKind);
  // Without a scene the context stays as Init left it.
  if (Scene* scene = GetScene()) scene->Picking().PickObjects(context);
  if (!context.hasHit) {
    SetNoHit(position, normal, object, distance);
    return false;
  }
  if (normal) *normal = context.hitNormal;
  if (object) *object = context.hitObject;
  if (distance) *distance = context.bestDistance;
  if (position) *position = context.hitPoint;
  return true;
}

// Null when there is no scene or the scene has no terrain.
Object* FindSceneTerrain() {
  Scene* scene = GetScene();
  return scene ? scene->GetObjectList().FirstOfKind(kClassTerrain) : nullptr;
}

// Adapts the short GetSurfaceHeight to the interface. It holds no state, so a single shared
// instance is enough.
class SceneSurfaceHeightSource final : public SurfaceHeightSource {
 public:
  float SurfaceHeight(const Point3& p, int mode) const override {
    return GetSurfaceHeight(p, mode);
  }
};

// "%d" of the value rounded half away from zero (within int range).
QString WholeNumber(double value) {
  // Converting NaN or an infinity to int is undefined, so both become zero first.
  if (!std::isfinite(value)) value = 0.0;
  const double rounded = std::round(value);
  // The clamp must precede the cast, which is undefined outside int's range. Rounding takes 2.5 to
  // 3 and -2.5 to -3.
  const double clamped = std::fmax(std::fmin(rounded, 2147483647.0), -2147483648.0);
  return platform::CFormat("%d", static_cast<int>(clamped));
}

}  // namespace

// ---------------------------------------------------------------------------
// Picks

bool PickScene(const Point3& start, const Point3& end, Point3* position, Point3* normal,
               Object** object, Object* excluded, float* distance, uint32_t addedFlags,
               uint32_t removedFlags, int viewKind, const PickFilter& filter) {
  return PickWith(kPickSceneFlags, start, end, position, normal, object, excluded, distance,
                  addedFlags, removedFlags, viewKind, filter);
}

bool PickScenePaving(const Point3& start, const Point3& end, Point3* position, Point3* normal,
                     Object** object, Object* excluded, float* distance, uint32_t addedFlags,
                     uint32_t removedFlags, int viewKind, const PickFilter& filter) {
  return PickWith(kPickPavingFlags, start, end, position, normal, object, excluded, distance,
                  addedFlags, removedFlags, viewKind, filter);
}

bool PickSceneWalkable(const Point3& start, const Point3& end, Point3* position, Point3* normal,
                       Object** object, Object* excluded, float* distance, uint32_t addedFlags,
                       uint32_t removedFlags, int viewKind, const PickFilter& filter) {
  return PickWith(kPickWalkableFlags, start, end, position, normal, object, excluded, distance,
                  addedFlags, removedFlags, viewKind, filter);
}

// ---------------------------------------------------------------------------
// Surface heights

float GetSurfaceHeight(const Point3& p, bool* hit, Point3* normal, Object** object,
                       Object* excluded, int mode, float* distance, uint32_t addedFlags,
                       uint32_t removedFlags, const PickFilter& filter, int viewKind) {
  // Cleared at the start, so that only the paths that find a surface need to set it.
  if (hit) *hit = false;
  // The ray is vertical through x and z. The point's own height plays no part in it, so surfaces
  // above the point can be found too.
  const Point3 top(p.x, kSurfaceProbeTop, p.z);
  const Point3 bottom(p.x, kSurfaceProbeBottom, p.z);
  switch (mode) {
    case kSurfaceOwnHeight:
      SetNoHit(nullptr, normal, object, distance);
      return p.y;
    case kSurfaceTerrain: {
      // Only the terrain object is tested here, without the grid pick, so objects standing on it
      // do not count.
      Object* terrain = FindSceneTerrain();
      if (terrain) {
        uint32_t flags = addedFlags | PickContext::kGround;
        if (normal) flags |= PickContext::kWantNormal;
        PickContext context;
        context.Init(top, bottom, flags, filter, nullptr, nullptr, viewKind);
        terrain->HitTest(context);
        if (context.hasHit) {
          if (hit) *hit = true;
          if (normal) *normal = context.hitNormal;
          if (distance) *distance = context.bestDistance;
          if (object) *object = terrain;
          return context.hitPoint.y;
        }
      }
      SetNoHit(nullptr, normal, object, distance);
      return 0.0f;
    }
    case kSurfacePaving:
    case kSurfaceWalkable:
    case kSurfaceAny: {
      // The pick needs a position even though the caller gets only its y.
      Point3 position;
      bool found = false;
      if (mode == kSurfacePaving) {
        found = PickScenePaving(top, bottom, &position, normal, object, excluded, distance,
                                addedFlags, removedFlags, viewKind, filter);
      } else if (mode == kSurfaceWalkable) {
        found = PickSceneWalkable(top, bottom, &position, normal, object, excluded, distance,
                                  addedFlags, removedFlags, viewKind, filter);
      } else {
        found = PickScene(top, bottom, &position, normal, object, excluded, distance, addedFlags,
                          removedFlags, viewKind, filter);
      }
      // The pick has already given the other outputs their no-hit values, so only the height
      // remains to be returned.
      if (!found) return 0.0f;
      if (hit) *hit = true;
      return position.y;
    }
    case kSurfaceZero:
      SetNoHit(nullptr, normal, object, distance);
      return 0.0f;
    default:
      return p.y;
  }
}

// A miss gives 0, the same as a surface at height zero. Callers that must tell them apart need the
// long form with its hit output.
float GetSurfaceHeight(const Point3& p, int mode) {
  return GetSurfaceHeight(p, nullptr, nullptr, nullptr, nullptr, mode);
}

// The instance is built on the first call and lives until the program ends. Callers must not
// delete it.
const SurfaceHeightSource* GetSceneSurfaceHeightSource() {
  static const SceneSurfaceHeightSource source;
  return &source;
}

// ---------------------------------------------------------------------------
// Objects

bool LoadObjectFile(const QString& path, SceneObjectList& list, void* parent) {
  SuperFileMgr* files = GetSuperFileMgr();
  std::unique_ptr<MemStream> stream;
  // A missing file manager or an empty path leaves the stream null and so ends in the same error
  // as a failed open.
  if (files && !path.isEmpty()) stream = files->Open(path, kTextUtf16);
  if (!stream) {
    // During shutdown the failure is still returned, but nothing is logged and no message box
    // appears.
    if (!GetAppServices()->IsShuttingDown()) {
      const QString message = platform::FormatWithArg(platform::LoadString(kErrorOpeningId), path);
      // The message goes in as an argument, so a percent sign in the path is not taken for a
      // format.
      AppLog("%s", message.toUtf8().constData());
      platform::MessageBoxRequest request;
      request.text = message;
      request.caption = platform::LoadString(kErrorCaptionId);
      request.type = platform::kMbOk | platform::kMbIconError;
      request.owner = parent;
      platform::ShowMessageBox(request);
    }
    return false;
  }
  {
    // The inner scope ends the reader before the stream it works on is closed.
    PersistStream reader(stream.get(), true, false);
    // The version stands ahead of the objects in the stream, so it has to be read before the list
    // loads.
    reader.ReadFileVersion();
    list.Load(reader);
  }
  stream->Close();
  return true;
}

// Null entries are skipped. With no objects the result is a box as its default constructor leaves
// it.
BoundingBox GetObjectsBounds(const std::vector<Object*>& objects) {
  BoundingBox result;
  for (const Object* object : objects) {
    if (!object) continue;
    const BoundingBox box = object->GetBounds();
    result.Extend(box.min);
    result.Extend(box.max);
  }
  return result;
}

// Collects the render or update priorities of the scene's objects and lets NextPriorityInGroup
// choose from them. Passing an object as skipped keeps its present number from counting when it is
// to get a new one.
uint32_t NextScenePriority(uint32_t block, PriorityKind kind, const Object* skipped) {
  std::vector<uint32_t> priorities;
  SceneObjectIterator it;
  while (Object* object = it.Next()) {
    if (object == skipped) continue;
    priorities.push_back(kind == PriorityKind::kRender ? object->GetRenderPriority()
                                                       : object->GetUpdatePriority());
  }
  return NextPriorityInGroup(block, priorities);
}

// ---------------------------------------------------------------------------
// Texts and polylines

QString ExpandValueTemplate(const QString& text, float value, bool formatted) {
  QString result;
  result.reserve(text.size());
  // Made at the first marker and reused for later ones, so a text without markers formats nothing.
  QString valueText;
  bool haveValue = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // Only the pair "<>" is a marker; a lone "<" is copied. With 120 inches, unformatted and
    // metric, "<> m" becomes "3 m", since 3.048 rounds to 3.
    if (text[i] == u'<' && i + 1 < text.size() && text[i + 1] == u'>') {
      if (!haveValue) {
        if (formatted) {
          valueText = FormatValue(ValueKind::Length, value, 0);
        } else if (GetAppServices()->IsMetric()) {
          valueText = WholeNumber(static_cast<double>(value) * kMetresPerInch);
        } else {
          valueText = WholeNumber(static_cast<double>(value) / kInchesPerFoot);
        }
        haveValue = true;
      }
      result += valueText;
      // Steps over the ">", while the loop's own increment passes the "<".
      ++i;
      continue;
    }
    result += text[i];
  }
  return result;
}
