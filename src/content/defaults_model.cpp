// The default model (data/default/default.qvm): what every program shows in
// place of a model file it cannot read, and the placeholder entry of the
// model lists. A plain light-grey unit box standing on the ground, centred
// on the vertical axis, built with the mesh builder and written by the
// model file writer.
#include <QString>

#include "content/contentgen.h"
#include "content/defaults_parts.h"
#include "content/nameonlytextures.h"
#include "core/datastream.h"
#include "geometry/box.h"
#include "geometry/color.h"
#include "geometry/matrix4.h"
#include "geometry/meshstorage.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendermaterial.h"

namespace {

QByteArray UnitBoxModel() {
  NameOnlyRenderServices services;
  Model model(QStringLiteral("default"));
  model.MakeEmpty();
  Part* root = model.RootPart();
  root->SetName(QStringLiteral("default"));
  MeshBuilder builder(true);
  builder.AddBox(BoundingBox(Point3{-0.5f, 0.0f, -0.5f}, Point3{0.5f, 1.0f, 0.5f}), Matrix4(), 1.0f,
                 true, true, 0.0f);
  root->AddBuiltMesh(
      builder, RenderMaterial(Color4(0.75f, 0.75f, 0.75f, 1.0f), QString(), 0, 0, false), true);
  DynMemStream stream;
  if (!model.WriteTo(stream, nullptr, 0)) return {};
  const std::vector<uint8_t>& bytes = stream.Content();
  return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<qsizetype>(bytes.size()));
}

}  // namespace

void GenerateDefaultModel(ContentWriter& out) {
  out.WriteFile(QStringLiteral("default/default.qvm"), UnitBoxModel());
}
