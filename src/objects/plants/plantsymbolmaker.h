#pragma once
// What the plan symbols of plants need of the rendering layer.
//
// In the plan and top-down views every plant shows as its plan symbol, a
// picture lying flat at the top of the plant. Deciding which picture a
// plant shows, keeping the plants in order of symbol height and working out
// the stencil levels belong to this layer (plant_symbol.cpp,
// renderplantsymbols.cpp); textures, the device and off-screen rendering
// belong to the rendering layer, which registers a PlantSymbolMaker at
// start-up (SetMaker<PlantSymbolMaker>). Tests register a recording fake. Without
// a registration nothing is drawn, no picture is rendered and a plant keeps
// no blend picture.

#include <QString>
#include <cstdint>

#include "core/makerregistry.h"
#include "geometry/box.h"
#include "geometry/matrix4.h"

class Accessory;
class CadSymbol;
class Model;
class RenderContext;

// The blend picture of a plant's symbol: the symbol picture with its alpha
// multiplied by the plant-mass mask, a 256 x 256 texture made in memory and
// shared by name among the plants that show the same symbol picture. The
// plant holds one counted reference through this handle and deletes the
// handle to give it back.
class PlantBlendPicture {
 public:
  virtual ~PlantBlendPicture();
  // The load number of the symbol picture the blend picture was last made
  // from; a symbol picture loaded again has a new number.
  virtual int32_t SourceSerial() const = 0;
};

// The stencil operations of a symbol pass (the device's numbers).
inline constexpr int kPlantStencilKeep = 1;
inline constexpr int kPlantStencilReplace = 3;

// The render kinds of the symbol passes: a symbol on a disabled layer, the
// blend picture, the symbol picture and the stencil mark.
inline constexpr int kPlantSymbolInactiveKind = 86;
inline constexpr int kPlantSymbolBlendKind = 91;
inline constexpr int kPlantSymbolPictureKind = 92;
inline constexpr int kPlantSymbolMarkKind = 93;

class PlantSymbolMaker {
 public:
  virtual ~PlantSymbolMaker();

  // ---- Symbol pictures.

  // The 64-bit key of the accessory's part-material overrides: 0 when no
  // override changes the model's own materials.
  virtual uint64_t GetMaterialKey(const Accessory& accessory) = 0;
  // Renders the model alone from straight above into the picture file
  // (a real path; ".tga"), its root matrix set to the identity for the
  // render and put back afterwards. False when nothing could be rendered or
  // written.
  virtual bool RenderModelFromAbove(Model& model, const QString& targetFile) = 0;
  // The load number of the symbol's picture texture; 0 without a picture.
  virtual int32_t GetPictureSerial(const CadSymbol& symbol) = 0;
  // The blend picture of the symbol's picture under the name: without
  // force the texture registered under the name is taken as it is when it
  // is loaded; otherwise (and when it is not) it is made again from the
  // symbol picture and the plant-mass mask. Null when the symbol has no
  // picture or no texture can be made.
  virtual PlantBlendPicture* TakeBlendPicture(const QString& name, const CadSymbol& symbol,
                                              bool force) = 0;

  // ---- Drawing the symbols of a view.

  // 0 plan, 1 top-down, 2 perspective.
  virtual int GetViewKind(RenderContext& context) = 0;
  virtual float GetEyeHeight(RenderContext& context) = 0;
  // A high-resolution picture or a movie is being rendered: symbols are
  // drawn at full size whatever the camera's height.
  virtual bool IsFullDetailOutput(RenderContext& context) = 0;
  // The software device, which draws no stencil marks.
  virtual bool IsLowEnd() = 0;
  // Flushes the deferred draws, clears the stencil, resets the texture
  // matrix, turns the stencil test on (passing where the reference is at
  // least the stored value) and remembers the inactive-layer flag.
  virtual void BeginSymbols(RenderContext& context) = 0;
  virtual void SetWorldMatrix(RenderContext& context, const Matrix4& world) = 0;
  // The box's screen rectangle is not empty and meets the view.
  virtual bool IsOnScreen(RenderContext& context, const BoundingBox& box) = 0;
  virtual void SetInactiveLayer(bool on) = 0;
  // Draws the symbol's quad (4 vertices, 2 triangles) in white at the alpha
  // with the render kind: with the blend picture when one is given, else
  // with the symbol's own picture. A stencil operation or reference of -1
  // leaves the device's as it is.
  virtual void DrawSymbolQuad(RenderContext& context, const CadSymbol& symbol,
                              PlantBlendPicture* blend, int kind, int stencilPass, int reference,
                              float alpha) = 0;
  // Turns the stencil test off, resets the world matrix, unbinds the
  // texture, sets the colour back to white and restores the inactive-layer
  // flag.
  virtual void EndSymbols(RenderContext& context) = 0;
};

// The generic plant symbol and the plant-mass mask of the blend pictures.
inline constexpr const char* kGenericPlantSymbol = "data\\symbol\\plant\\PlantSymbol61_C.tga";
inline constexpr const char* kPlantMassMask = "data\\ui\\plantmass_blend.tga";

// The name of a model's symbol picture (installed or rendered): the model
// file's base name, followed by "_" and the decimal key when the material
// key is not 0.
QString PlantSymbolFileName(const QString& modelPath, uint64_t materialKey);
// The name of a symbol picture's blend picture: "_$$$BLEND" inserted before
// the extension.
QString PlantBlendPictureName(const QString& picturePath);
