#pragma once
// Pictures to and from device textures: decoding picture files (the own
// texture format, DDS, TGA and the common picture formats) into textures,
// and writing textures out as picture files (JPEG, PNG, TGA, DDS, PPM, BMP,
// PDF).

#include <QImage>
#include <QString>
#include <cstdint>

#include "render/devicetexture.h"

class DataStream;
class QByteArray;
namespace platform {
enum class FileErrorCause;
}

DeviceTexturePtr CreateTextureFromFileData(const QByteArray& bytes, uint32_t format, int filter,
                                           uint32_t colourKey, float* aspectOut, bool mipmapped,
                                           uint32_t pool, int fit, bool pad,
                                           uint16_t* imageWidthOut, uint16_t* imageHeightOut);
DeviceTexturePtr LoadOwnTexture(const QByteArray& bytes, float* aspectOut, bool mipmapped,
                                uint32_t pool, bool fit);
DeviceTexturePtr LoadOwnTexturePadded(const QByteArray& bytes, float* aspectOut,
                                      uint16_t* imageWidthOut, uint16_t* imageHeightOut,
                                      bool mipmapped, uint32_t pool);
// Sets the alpha of the texture's level 0 (A8R8G8B8, the header's size)
// from the alpha block of an own-format file; false for a block outside the
// file or an invalid block (see DecodeOwnTextureAlpha of picturefile.h).
bool DecodeOwnTextureAlpha(DeviceTexture& texture, const QByteArray& file);
DeviceTexturePtr PadTextureToPowerOfTwo(const DeviceTexture& texture, uint32_t pool,
                                        bool mipmapped, uint16_t* imageWidthOut,
                                        uint16_t* imageHeightOut);
// 24-bit picture (QImage::Format_RGB888 or RGB32).
QImage TextureToBitmap(const DeviceTexture& texture, int width, int height, float aspect, bool fit,
                       int sharpen, bool premultiply);
QImage LoadImageBitmap(const QString& fileName, int width, int height, bool greyscale, bool fit);
// The same for the bytes of a picture file read by the caller.
QImage DecodeImageBitmap(const QByteArray& bytes, int width, int height, bool greyscale, bool fit);
// The writers below replace an existing file only with a complete new one
// (a temporary file beside it, renamed over it): a failed write leaves the
// old file as it was, and is logged with its cause.
//
// Writes the surface (scaled to width x height unless 0) in the format of
// the name's extension: JPEG, PNG, TGA, DDS, PPM, PDF at the dots per inch,
// anything else BMP. *cause (when given) says why a write failed.
bool SaveImageFile(const QString& fileName, const DeviceTexture& surface, int width, int height,
                   int dpi, platform::FileErrorCause* cause = nullptr);
// A picture file as a one-page PDF the picture's size at the resolution (0
// gives 96; kept within 9 to 2880).
bool ConvertImageToPdf(const QString& pictureFile, const QString& pdfFile, int dpi);
bool SaveBitmapFile(const QString& fileName, const QImage& bitmap, const uint8_t* byteTable);
bool WriteBitmapStream(DataStream& stream, const QImage& bitmap, const uint8_t* byteTable);
