#pragma once
// Shared by the text tests: a recording device that keeps the vertices of the
// screen fans the glyph quads are drawn with.
#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdint>
#include <vector>

#include "render/nulldevice.h"

// The 28-byte screen vertex of the glyph quads.
struct QuadVertex {
  float x, y, z, rhw;
  uint32_t colour;
  float u, v;
};

class FanDevice : public NullDevice {
 public:
  void DrawFan28(const void* vertices, int count) override {
    NullDevice::DrawFan28(vertices, count);
    const auto* first = static_cast<const QuadVertex*>(vertices);
    fans.emplace_back(first, first + count);
  }
  std::vector<std::vector<QuadVertex>> fans;
};

// The faces are reached through Qt's font database, which needs a GUI
// application.
inline bool HaveFonts() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}
