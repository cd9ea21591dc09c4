#pragma once
// Text helpers shared across the program: text on a socket, the shared
// string table, string lists, parts of string resources, the captions of the
// property panels' command buttons and the installed font families.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// ---- Sockets (POSIX socket descriptors).

// Sends the text in the local 8-bit encoding, without a terminating zero,
// in one call. Gives that call's result: the bytes sent, or -1 (errno set).
int SocketSendText(int socket, const QString& text);

// One receive of at most 1023 bytes, converted from the local 8-bit encoding
// (a zero byte ends the text early). Gives the count received; on failure
// the negative result, with *output emptied.
int SocketReceiveText(int socket, QString* output);

// ---- The application's shared string table.

// The text of a table index; empty without an application.
QString GetInternedString(int index);

// The first position in the text of a table index at which text occurs
// ignoring case; -1 when that string is empty or lacks it.
qsizetype FindTextInInternedString(int index, QStringView text);

// The position in indices of the first index whose string equals the text
// ignoring case, or -1.
int FindInternedStringIndex(std::span<const int> indices, QStringView text);

// indices gets one table index per text (0 without an application).
void InternStringList(const QStringList& texts, std::vector<int>& indices);

// ---- String lists.

// The index of the first entry equal to the text ignoring case, or -1.
int FindStringIndexNoCase(const QStringList& list, QStringView text);

// Appends the lines of the text (split at "\n"; a carriage return stays in
// its line; a final line break adds no empty line). Gives the number appended.
int SplitLines(const QString& text, QStringList& list);

// Appends the pieces of the text between separators (the piece after a
// final separator is empty), then trims white space from every entry of the
// list, earlier ones included. An empty text changes nothing.
void SplitString(const QString& text, QStringList& list, QChar separator);

// Removes trailing digits, '_' and '-' (keeping at least one character),
// then trailing white space.
void StripNumberSuffix(QString& text);

// ---- String resources and captions.

// The format resource with the text of the argument resource as its "%s"
// (argument 0 stands for an empty text).
QString FormatStringResource(int formatId, int argumentId);

// Kind 1 and 2: the second and third line of the resource (the last line
// when there are fewer); kind 3: the tooltip text of the id; any other kind:
// the first line.
QString GetResourceStringLine(int kind, int id);

// Where GetResourceStringLine finds tooltip texts: the control library
// registers its tooltip table here. Without one, tooltips are empty.
void SetToolTipTextSource(std::function<QString(int)> source);

// Which of the string resources 6286, 8416 and 6683 (in that order) has the
// caption, ignoring case; 0 when none.
int FindCaptionStringId(QStringView caption);

// A caption '#' followed by a resource number n gives the text of n, with n
// in *number; any other caption comes back itself, with
// FindCaptionStringId of it in *number.
QString ResolveCaptionText(const QString& caption, int* number = nullptr);

// "#" followed by the number: a caption that stands for a string resource.
QString FormatNumberTag(uint32_t number);

// The marker before an inline icon number in a caption or any text the
// skin painter draws: a private-use code point, so that no letter a user
// types or a file holds (a name with "\u00ff", say) turns into a picture.
constexpr char16_t kCaptionIconMarker = 0xE000;

// The caption with its inline icon when it is one of the known command
// captions (the alternate icon with alternate set), else unchanged.
QString AddCaptionIcon(const QString& caption, bool alternate);

// ---- Fonts.

// Appends the installed scalable font families, leaving out the vertical
// variants ('@' names) and names the list holds already (in any case), and sorts the whole
// list ignoring case.
void EnumerateFontFamilies(QStringList& list);

// The merging step of EnumerateFontFamilies with the families given.
void MergeFontFamilies(QStringList& list, const QStringList& families);
