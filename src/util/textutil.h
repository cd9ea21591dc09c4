#pragma once
// Small shared helpers: character-buffer helpers, priority numbering of the
// scene objects, world limits, text interning, file queries and a few
// helpers of the mesh code.

#include <QString>
#include <QStringView>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct Point3;

// ---- Character-buffer helpers. A null text comes back null.

// The text after its leading blanks (U+0020 only).
QStringView SkipSpaces(QStringView text);

// The text after its leading blanks and tabs.
QStringView SkipBlanksAndTabs(QStringView text);

// The first position of text at which part matches ignoring case, or -1.
// An empty text gives -1; an empty part matches at position 0.
qsizetype FindSubstringNoCase(QStringView text, QStringView part);

// Appends a backslash to a non-empty buffer that does not end in one.
void AppendBackslashToBuffer(QString& buffer);

// Removes one trailing backslash.
void StripBackslashFromBuffer(QString& buffer);

// Removes every double-quote character.
void RemoveQuoteChars(QString& buffer);

// Reads a bitmap name of the texture loader: "#GDIHANDLE#" (any case), the
// handle in decimal and a closing '#'. Gives the handle, with *rest (when
// given) set just past the next '#', or to a null view when there is none.
// A text without the prefix gives 0 with *rest = the text.
uint32_t ParseGdiHandleName(QStringView text, QStringView* rest = nullptr);

// True when the extension of the path begins with ".tex" (any case).
bool IsTexFile(QStringView path);

// Makes the path the process's current folder; false when that fails.
bool ChangeFolder(const QString& path);

// ---- Scene helpers.

// The update and render priorities of scene objects carry their group in the
// top 8 bits and a sequence number in the low 24 bits.
constexpr uint32_t kPriorityGroupMask = 0xFF000000u;

// The next free priority inside a group (a priority whose low 24 bits are 0),
// given the priorities of the scene's objects: one more than the largest
// priority of the group, group + 1 for an empty group. A group whose last
// sequence number is taken gives that last priority again.
uint32_t NextPriorityInGroup(uint32_t group, std::span<const uint32_t> priorities);

// Clamps x and z (inches) into [-4500, 22500]; a NaN becomes -4500. y is
// left alone.
void ClampToWorldLimits(Point3& position);

// ---- Shared text and files.

// The index of the text in the application's shared string table (added
// when new); 0 for an empty text and when there is no application.
int InternString(const QString& text);

// File queries on a real path: exists; exists and cannot be written;
// missing, or a file that can be opened for update.
bool SuperFileExists(const QString& path);
bool SuperFileIsReadOnly(const QString& path);
bool SuperFileIsWritable(const QString& path);

// ---- Leftovers.

// Store value into count 32-bit or 16-bit words; return value.
uint32_t FillDwords(uint32_t* buffer, uint32_t value, size_t count);
uint16_t FillWords(uint16_t* buffer, uint16_t value, size_t count);

// Reverses a list of mesh vertices in place (turns faces over).
template <typename Vertex>
void ReverseVertexList(Vertex* vertices, size_t count) {
  for (size_t i = 0; i < count / 2; ++i) std::swap(vertices[i], vertices[count - 1 - i]);
}

template <typename Vertex, typename Alloc>
void ReverseVertexList(std::vector<Vertex, Alloc>& list) {
  ReverseVertexList(list.data(), list.size());
}

// A triangle of a model file with its material number.
struct FaceRecord {
  uint32_t a, b, c;
  uint32_t material;
};
static_assert(sizeof(FaceRecord) == 16);

// Orders faces by material number.
bool CompareFaceMaterial(const FaceRecord& a, const FaceRecord& b);

// a < b ignoring case.
bool CompareNamesNoCase(QStringView a, QStringView b);
