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
//
// Parts of the garden stand alone as the reference scenes of the device
// benchmark, on whichever device the caller makes: the ground with the
// 200 plants, or the house with its deck on the ground.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "geometry/point.h"

class Device;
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

  // What the garden holds.
  enum class Contents {
    kWhole,             // everything above
    kTerrainAndPlants,  // the ground and the 200 plants
    kHouseAndDeck,      // the ground, the house and the deck
  };

  struct Options {
    Contents contents = Contents::kWhole;
    // Makes and starts the device the garden is built on and drawn with,
    // once the services are in place; null when it cannot. Unset: a
    // headless OpenGL device with a 1280 x 720 back buffer.
    std::function<std::unique_ptr<Device>()> makeDevice;
  };

  // A perspective view of a garden: the eye, the point looked at and the
  // vertical field of view in radians.
  struct View {
    Point3 eye;
    Point3 target;
    float fovY = 1.0471976f;
  };
  // The view the device benchmark draws each reference scene from.
  static View ReferenceView(Contents contents);

  // Sets up the services, the device, the creators and the scene and
  // builds the garden.
  ReferenceGarden();
  explicit ReferenceGarden(const Options& options);
  ~ReferenceGarden();
  ReferenceGarden(const ReferenceGarden&) = delete;
  ReferenceGarden& operator=(const ReferenceGarden&) = delete;

  // Empty when the garden stands; otherwise what kept it from standing.
  const QString& Problem() const;
  Scene& GetScene();
  // The device the garden draws with.
  Device& DrawingDevice();
  // The same, for gardens on the default OpenGL device.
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

  // Draws one perspective view frame of the garden, as the 3-D view draws
  // it, into the device's back buffer over a viewport of the size given
  // (the caller sizes the back buffer). False when the frame could not be
  // begun.
  bool RenderView(const View& view, int width, int height, uint32_t clearColour = 0xFF808080u);

  // The program folder the garden reads its content from, ending in '/'.
  static QString ProgramFolderPath();

 private:
  struct World;
  std::unique_ptr<World> world_;
};
