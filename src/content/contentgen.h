#pragma once
// The content generator: makes every file of the data folder that is not
// written by hand (pictures, cube maps, models, sounds), deterministically
// (fixed seeds, no clock, no machine state), with our own writers.
//
// Each area has a generator function of its own, in its own source file;
// GenerateAll runs them all in a fixed order. Paths given to the writer are
// relative to the data folder, with '/' ("default/default.jpg").

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>

// A small deterministic random source (SplitMix64): the same seed gives the
// same numbers on every machine.
class ContentRandom {
 public:
  explicit ContentRandom(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  // Uniform in [0, 1).
  double NextDouble();
  // Uniform in [low, high].
  int NextInt(int low, int high);

 private:
  uint64_t state_;
};

// Writes files under the data folder, making their folders, and records
// what it wrote and what failed.
class ContentWriter {
 public:
  // `root` is the data folder (with or without a trailing '/').
  explicit ContentWriter(const QString& root);

  const QString& Root() const { return root_; }
  // The real path of a relative data path.
  QString PathOf(const QString& relative) const;

  bool WriteFile(const QString& relative, const QByteArray& bytes);
  // Writes the picture in the format of the extension: JPEG (quality 90),
  // PNG, BMP (24-bit), TGA (32-bit when `alpha`, else 24) or our own DDS
  // writer (uncompressed).
  bool WriteImage(const QString& relative, const QImage& picture, bool alpha = false);

  const QStringList& Written() const { return written_; }
  const QStringList& Failures() const { return failures_; }
  void Fail(const QString& what) { failures_.append(what); }

 private:
  QString root_;
  QStringList written_;
  QStringList failures_;
};

// ---- The areas, each in its own source file.

// data/default: the fallbacks every program needs.
void GenerateDefaults(ContentWriter& out);
// data/ui: the interface pictures (markers, handles, patterns, snaps, the
// navigation wheel, the compass).
void GenerateUi(ContentWriter& out);
// Models: the road pieces, plan symbols and arrows.
void GenerateModels(ContentWriter& out);
// The rest of data/ui that is not a plain picture (interface models, text
// pages, zone panels) and the named plan symbols.
void GenerateExtras(ContentWriter& out);
// The sky model and faces of the time-of-day presets and the environment
// maps.
void GenerateSky(ContentWriter& out);
// Terrain, region and object default textures.
void GenerateSurfaces(ContentWriter& out);
// The swimming pool's finishes, copings and tiles beyond the defaults.
void GeneratePoolSurfaces(ContentWriter& out);
// The ground textures of the region picker (lawns, mulches, gravels, soils,
// sands).
void GenerateGroundSurfaces(ContentWriter& out);
// The further siding and roofing textures of the house pickers.
void GenerateBuildingSurfaces(ContentWriter& out);
// The paving textures of the patio and walk pickers (region/<name>.jpg),
// each with its joint picture (region/joint/<name>.tga), and the edging
// face textures (retwall/<name>.jpg); the names in the order made.
void GeneratePavingSurfaces(ContentWriter& out);
QStringList PavingTextureNames();
QStringList EdgingTextureNames();
// The garden path picker's surfaces (path/surface/<name>.jpg), copies of
// the paving textures: after GeneratePavingSurfaces.
void GeneratePathSurfaces(ContentWriter& out);
QStringList PathSurfaceNames();
// The road pickers' surfaces beyond the defaults (road/surface, road/sidewalk,
// road/curb).
void GenerateRoadSurfaces(ContentWriter& out);
// The accent styles of the accent wizard (accent/style/<name>.sty, Patio1
// first) with their plan pictures (accent/style/preview/preview_<name>.bmp),
// after the paving textures they show; the names in the order made.
void GenerateAccentStyles(ContentWriter& out);
// The colour washes (washes/<name>.jpg) and hatch patterns (hatch/<name>.jpg)
// that close the material pickers' folder lists.
void GenerateWashesAndHatches(ContentWriter& out);
QStringList AccentStyleNames();
// The swimming pool styles of the pool wizard (pool/style/<name>.sty,
// "Pool Style1" first) with their plan pictures
// (pool/style/preview/preview_<name>.bmp), after the pool textures they
// show; the names in the order made.
void GeneratePoolStyles(ContentWriter& out);
QStringList PoolStyleNames();
// The ambient and default sounds.
void GenerateSounds(ContentWriter& out);

// The interface icons: the toolbar strip (137 slots of a normal and a
// disabled icon) with its alpha strip and the toolbar frame pictures,
// rasterised from the SVG drawings of data/icons/toolbar.
void GenerateToolbarIcons(ContentWriter& out);
// The skin of the owner-drawn controls (frame pieces, overlays, face
// strips), the inline icon strip with its alpha strip, the cursor pictures
// and the program icons.
void GenerateSkin(ContentWriter& out);
// The picture editor's skin (dantrel/res/<id>.png): its frame, track and
// tile shade maps, its button face and its eight scheme backgrounds.
void GenerateDantrelSkin(ContentWriter& out);
// The picture editor's drawn pictures (dantrel/res/<id>.png): the tool bar
// frame and icon strips with their masks, the 20-pixel icon strip, the check
// box, radio, slider thumb, spin arrow, help icon and close mark pictures,
// the about picture, the program icon and the cursor pictures
// (dantrel/res/cursor<id>.png).
void GenerateDantrelArt(ContentWriter& out);
// The default models of the objects (decks, fences, buildings, pools,
// roads, accessories) and their style files.
void GenerateObjectModels(ContentWriter& out);
// The flames, smoke and fire effect definitions of the walkthrough (fire.cpp).
void GenerateFire(ContentWriter& out);
// The water sprays and mists and their particle effect definitions
// (effects.cpp).
void GenerateEffects(ContentWriter& out);
// The remaining library pictures (water, effects, overlays, plant pictures
// and symbols, height maps, logos) and the renaming table.
void GenerateLibraryPictures(ContentWriter& out);
// The road decal library's arrows and words.
void GenerateRoadDecals(ContentWriter& out);
// The sample height maps beside the library's first one.
void GenerateHeightMaps(ContentWriter& out);
// The board fence styles with their preview pictures, and the fence
// textures they name beside the generated woods.
void GenerateFenceStyles(ContentWriter& out);

// The library lists that name the material textures and building models
// as a user buys them (after every picture and model is written).
void GenerateMaterialNames(ContentWriter& out);

// The sample photographs of houses and yards offered as background
// pictures (picture2/background/<name>.jpg), rendered from generated scenes
// with the software device; the names in the order made. RenderSamplePhoto
// renders one of them (an index into the names) at any size: a null picture
// for an index out of range or when the device cannot start.
inline constexpr int kSamplePhotoWidth = 1024;
inline constexpr int kSamplePhotoHeight = 768;
void GenerateSamplePhotos(ContentWriter& out);
QStringList SamplePhotoNames();
QImage RenderSamplePhoto(int index, int width, int height);

// One sample design of the photo edition per sample photograph
// (samples/photo/<name>.hzq): a new photo design over the photograph, with
// the photograph as its preview; after GenerateSamplePhotos.
void GeneratePhotoSampleDesigns(ContentWriter& out);
QString PhotoSampleDesignPath(const QString& photoName);
// The program folder's default.ini (beside the data folder): the photo
// edition's 3D designer is Hortane Pro. GenerateAll writes it into the
// data folder's parent.
void GenerateProgramDefaults(ContentWriter& programFolder);
QByteArray ProgramDefaultsIni();

// ---- Shared by the areas.

// Program bitmaps (the pictures that a Windows program would compile in as
// resources: skin images, icon strips, splash) live in the data folder as
// "res/<id>.png"; cursors as "res/cursor<id>.png" with their hot spot in the
// PNG text keys "HotSpotX" and "HotSpotY".
QString BitmapResourcePath(int id);
QString CursorResourcePath(int id);
// Renders an SVG drawing compiled into the generator (":/icons/...") into a
// transparent ARGB picture of the given size; a null picture when the
// drawing is missing or invalid.
QImage RenderSvg(const QString& resource, int width, int height);
// The disabled look of an icon drawing (ARGB): the same shape in a light
// grey, a little see-through.
QImage DisabledToolbarIcon(const QImage& icon);

// A colour picture with its coverage picture, both opaque RGB, as the
// interface's icon strips and their masks are stored: drawings laid in keep
// their colour where they cover anything (the background elsewhere) and
// their coverage as grey (black elsewhere).
struct CoveredPicture {
  QImage colour;
  QImage coverage;

  CoveredPicture(int width, int height, QRgb background);
  // Lays an ARGB drawing (unmultiplied) in at (left, top).
  void Put(const QImage& drawing, int left, int top);
};

// Runs every generator into the data folder (and default.ini into its
// parent, the program folder); false with the failures listed when any file
// could not be made.
bool GenerateAll(const QString& root, QStringList* failures);
