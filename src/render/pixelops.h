#pragma once
// Pixel loops over 32-bit 0xAARRGGBB rows; pitches are in pixels.

#include <QImage>
#include <cstdint>

class DeviceTexture;

void AdjustImageColors(const uint32_t* src, uint32_t* dst, int width, int height, int srcPitch,
                       int dstPitch, int brightness, int contrast, int saturation, int hue);
// A 24-bit picture of the top-left width x height texels of the level; with blackBelowAlpha,
// texels whose alpha is below 0x20 come out black.
QImage CreateDib24(const DeviceTexture& surface, int level, int width, int height,
                   bool blackBelowAlpha);
void FillHorizontalGradient(uint32_t* bits, int width, int height, int pitch, uint32_t start,
                            uint32_t end);
void SharpenPixels(uint32_t* bits, int width, int height, int pitch, int strength);
