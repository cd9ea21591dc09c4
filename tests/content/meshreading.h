#pragma once
// Shared by the model tests: the bytes of a generated file and the vertices
// and indices of a mesh read back from it.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <vector>

#include "render/mesh.h"

inline QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline std::vector<Vertex> VerticesOf(const Mesh& mesh) {
  return mesh.Vertices() ? mesh.Vertices()->Items() : std::vector<Vertex>();
}

inline std::vector<uint16_t> IndicesOf(const Mesh& mesh) {
  return mesh.Indices() ? mesh.Indices()->Items() : std::vector<uint16_t>();
}
