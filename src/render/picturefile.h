#pragma once
// Reading and writing picture files on the CPU: the program's own texture
// file format and TGA. These are free functions over the file's bytes and a
// plain 32-bit picture (QImage::Format_ARGB32, rows top-down); none keeps
// state. Picture files are outside input: every size, count and run is
// checked against the bytes at hand before anything is allocated or written,
// and a damaged file gives false with the picture left null.

#include <QByteArray>
#include <cstdint>

class QImage;

// Largest picture side accepted by the readers, and largest texel count
// (keeps one picture within 256 MB).
constexpr int kMaxPictureSide = 16384;
constexpr int64_t kMaxPictureTexels = int64_t{16384} * 4096;

// Own texture file format: a 256-byte little-endian header starting with
// kOwnTextureMagic and kOwnTextureVersion, an embedded colour picture (any
// format the picture loader reads from memory) and a run-length coded alpha
// block.
constexpr uint32_t kOwnTextureMagic = 0x12427898;
constexpr uint32_t kOwnTextureVersion = 100;
constexpr int kOwnTextureHeaderSize = 256;

// True when the first eight bytes are the own format's magic and version,
// whatever the file's name.
bool IsOwnTextureFile(const QByteArray& data);
// Reads a whole own-format file: the colour picture scaled to the header's
// size, alpha from the alpha block when the header says there is one (else
// opaque). False for a short header, another magic or version, a colour
// picture or alpha block outside the file, an unreadable colour picture or an
// invalid alpha block.
bool ReadOwnTextureFile(const QByteArray& data, QImage& picture);
// Sets the alpha of the picture's texels from an alpha block, rows from the
// top: 0x00-0xFD is the next texel's alpha, 0xFE stands for 0xFF, and 0xFF
// starts a run (uint16 count, one value byte) that ends at the end of its
// row. A run count above the width makes the block invalid (false); decoding
// ends when the bytes are used up or every row is done.
bool DecodeOwnTextureAlpha(const QByteArray& block, QImage& picture);
// The own format of the picture: a PNG colour picture and, when the picture
// has any texel that is not opaque, an alpha block. Empty for a null picture.
QByteArray WriteOwnTextureFile(const QImage& picture);
// The alpha block of the picture as DecodeOwnTextureAlpha reads it.
QByteArray EncodeOwnTextureAlpha(const QImage& picture);

// TGA: reads uncompressed and run-length coded true-colour (24 and 32 bits),
// grey (8 bits) and colour-mapped (8-bit indices into a 24- or 32-bit map)
// pictures, with either origin.
bool ReadTga(const QByteArray& data, QImage& picture);
// Writes an uncompressed TGA, rows top-down: 32 bits with alpha, else 24.
// Empty for a null picture.
QByteArray WriteTga(const QImage& picture, bool alpha);

// PDF: one page holding the picture at the resolution (dots per inch). The
// page is the picture's size in points (1/72 inch) exactly, fractions of a
// point kept, and the picture fills it; its texels are stored without loss
// (8-bit RGB, deflated), alpha dropped. Empty for a null picture or a
// resolution below 1.
QByteArray WritePicturePdf(const QImage& picture, int dpi);
// The page size (in points) WritePicturePdf gives a picture of that size.
double PdfPagePoints(int texels, int dpi);
