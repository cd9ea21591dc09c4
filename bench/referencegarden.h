#pragma once
// A reference garden for the benchmarks: a 200 x 200 foot lot on the real
// ground with a house, a deck against it, a pool, a pond with a fountain
// in it, 200 plants of the generated library along beds, and six
// landscape lights along the path, at dusk. It is built in code through
// the scene and the real creators, as the add tools build such objects,
// on a headless OpenGL device, and settled by a few update rounds.
//
// The program folder is the build's own (HORTANE_PROGRAM_FOLDER names
// another), which the content generator fills with the libraries; the
// garden reports what it misses instead of standing half built.

#include <QString>
#include <memory>

#include "geometry/point.h"

class HwDevice;
class Scene;

class ReferenceGarden {
 public:
  static constexpr float kLot = 2400.0f;
  static constexpr int kPlants = 200;
  static constexpr int kLights = 6;

  // The dusk of the time-of-day table ("sunset"): the direction sunlight
  // travels in, the sun's and the ambient colours.
  struct Lighting {
    Point3 sunDirection;
    Point3 sunColour;
    Point3 ambientColour;
  };
  static Lighting Dusk();

  // Sets up the services, the device, the creators and the scene and
  // builds the garden.
  ReferenceGarden();
  ~ReferenceGarden();
  ReferenceGarden(const ReferenceGarden&) = delete;
  ReferenceGarden& operator=(const ReferenceGarden&) = delete;

  // Empty when the garden stands; otherwise what kept it from standing.
  const QString& Problem() const;
  Scene& GetScene();
  HwDevice& GetDevice();
  int PlantCount() const;
  int LightCount() const;
  // Starts the walkthrough's effects of every shown object (the landscape
  // lights' lamps among them), as the walkthrough start does before its
  // bake; the lamps are lit at dusk.
  void CreateEffects();
  // The walkthrough's set-up is done (after the bake): every shown object
  // hears it, and the render batch gathers the garden's static geometry.
  void LivewalkReady();
  // Throws the render batch away (every object draws itself again);
  // LivewalkReady builds it anew.
  void DropRenderBatch();
  // The meshes the render batch draws, 0 when it gathered nothing, and the
  // objects whose geometry it took over.
  int BatchEntries() const;
  int BatchedObjects() const;
  // The walkthrough effects running.
  int EffectCount() const;
  // Drops every object's lightmap (a walkthrough's end).
  void ClearLightmaps();

  // The program folder the garden reads its content from, ending in '/'.
  static QString ProgramFolderPath();

 private:
  struct World;
  std::unique_ptr<World> world_;
};
