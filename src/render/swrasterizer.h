#pragma once
// The software rasterizer's draw operations over one SwRasterState (see
// swraster.h for the pipeline and its arithmetic). The software device
// owns one, fills its state and calls the operations; the buffers named in
// the state belong to the device.
//
// Drawing is deferred: each operation files the draw with copies of what it
// reads (the state, the vertices, the indices), the worker threads run its
// vertex programs, clipping and projection and draw the bands as far as the
// draws are processed, and Flush draws the rest on the worker threads and
// returns when the pixels are in the buffers.
// Whoever reads or replaces the colour, depth or stencil buffers flushes
// first (the device does). Textures bound for filed draws are kept alive
// until the flush; a texture whose texels change while draws that read it
// are filed flushes them first.

#include <cstdint>
#include <functional>
#include <memory>

#include "render/swraster.h"

class Texture;

class SwRasterizer {
 public:
  SwRasterizer();
  ~SwRasterizer();
  SwRasterizer(const SwRasterizer&) = delete;
  SwRasterizer& operator=(const SwRasterizer&) = delete;

  // What the device fills. Buffers, viewport and the frame surface are set
  // by the device after each Reset.
  SwRasterState& State() { return state_; }
  const SwRasterState& State() const { return state_; }

  // Zeroes the state and sets its defaults: identity matrices, diffuse
  // colour 1, 1, 1, 1, light directions (0, 0, 1), diffuse light 1, render
  // kind -1, no textures, no streams. Flushes first.
  void Reset();

  // ---- Draw operations (counts and sources from the state).
  void SwDrawIndexedTriangleList();
  void SwDrawIndexedTriangleStrip();
  void SwDrawTriangleStrip();
  void SwDrawLineList(bool is3d, bool writeDepth);
  void SwDrawLineStrip(bool is3d, bool writeDepth);
  // Clears the depth buffer to 0xFFFFFFFF (and the stencil buffer to 0
  // when asked) inside the rectangle [left, right) x [top, bottom), which
  // the caller has clipped to the viewport; in order with the draws.
  void ClearDepthStencil(int left, int top, int right, int bottom, bool depth, bool stencil);
  // Clears the whole target: the colour buffer to the value when asked, the
  // depth buffer to 0xFFFFFFFF and the stencil buffer to 0 when asked; in
  // order with the draws, and drawn by the workers band by band.
  void ClearTarget(bool colour, uint32_t colourValue, bool depth, bool stencil);

  // ---- Texture stages: lock a texture for reading and fill the stage, or
  // empty it for null.
  void SwBindTexture0(Texture* texture);
  void SwBindTexture1(Texture* texture);
  void SwBindTexture2(Texture* texture);
  void SwUnbindTexture0(Texture* texture);
  void SwUnbindTexture1(Texture* texture);
  void SwUnbindTexture2(Texture* texture);

  // ---- Where the next draw's sources come from, so that draws of one
  // frame that read the same bytes share one copy of them: for a source
  // (0-7: the streams in the order of SwProgramStreams' bits, A to E,
  // colour, texture coordinates, lines; kSourceIndices: the indices), the
  // id and generation of the buffer it lies in (a write to the buffer gives
  // it a new generation). The identities hold for the next draw operation
  // only; a source without one is copied for its draw alone.
  static constexpr int kSourceIndices = 8;
  void SetSourceIdentity(int source, uint64_t bufferId, uint64_t generation);

  // Draws everything filed and waits for it.
  void Flush();
  // Draws everything filed, then runs work(first, end) over the rows [0,
  // rows) in pieces, on the caller and the workers, and returns when all
  // pieces are done. The pieces must not depend on one another.
  void ForRows(int rows, const std::function<void(int, int)>& work);
  // Worker threads that draw bands (1 = the calling thread alone); the
  // default is the count of cores the process may run on. The pixels do
  // not depend on it.
  void SetThreadCount(int threads);
  int ThreadCount() const;
  // Rows of a band (16 by default). The pixels do not depend on it either.
  void SetBandHeight(int rows);
  int BandHeight() const;

  struct Impl;  // the draw pipeline and its workers (swrasterizer.cpp)

 private:
  SwRasterState state_;
  std::unique_ptr<Impl> impl_;
};
