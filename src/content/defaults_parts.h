#pragma once
// The pieces of the default-file generator (data/default/), one source file
// each: the pictures and cube maps, the default model, and the small files
// of their own formats (animation, sound, symbol, tables).

#include <QByteArray>
#include <cstdint>
#include <vector>

class ContentWriter;

// The fallback pictures, the neutral maps and the preview pictures.
void GenerateDefaultPictures(ContentWriter& out);
// The default sky cube and the plain white environment cube.
void GenerateDefaultCubes(ContentWriter& out);
// The model shown for a missing model file: a unit box.
void GenerateDefaultModel(ContentWriter& out);
// The animation, sound and symbol files and the two tables.
void GenerateDefaultFiles(ContentWriter& out);

// A RIFF/WAVE file of 16-bit PCM mono samples at the sample rate: the
// "RIFF" header with form type "WAVE", a 16-byte "fmt " chunk and the
// "data" chunk.
QByteArray WriteWaveMono16(const std::vector<int16_t>& samples, int sampleRate);
// The same for interleaved samples of 1 or 2 channels.
QByteArray WriteWave16(const std::vector<int16_t>& interleaved, int channels, int sampleRate);
