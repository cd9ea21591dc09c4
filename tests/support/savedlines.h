#pragma once
// The key=value lines an object writes into a design file, in order, and
// an object read back from such lines.

#include <QChar>
#include <QString>
#include <QStringList>

#include "core/control.h"
#include "core/datastream.h"
#include "core/persist.h"

// The lines of a stream written through a PersistStream.
inline QStringList StreamLines(const DynMemStream& memory) {
  QString text(reinterpret_cast<const QChar*>(memory.Data()),
               static_cast<qsizetype>(memory.Content().size() / 2));
  QStringList lines = text.split(QStringLiteral("\r\n"));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

inline QStringList SavedLines(Control& control) {
  DynMemStream memory;
  {
    PersistStream writer(&memory, false, false);
    control.Save(writer);
  }
  return StreamLines(memory);
}

// The lines but the references between objects ("Index", "Magic"), which
// name controls by their place in the table of the run that wrote them:
// what stays the same when a design is saved and opened again.
inline QStringList WithoutControlRefs(QStringList lines) {
  lines.removeIf([](const QString& line) {
    return line.startsWith(QLatin1String("Index=")) || line.startsWith(QLatin1String("Magic="));
  });
  return lines;
}

// The lines but the sizes of untextured materials: such a material stores
// size 0, its texture's own, and reads back the size that stands for it.
inline QStringList WithoutUntexturedSizes(QStringList lines) {
  for (qsizetype i = lines.size() - 1; i > 0; --i) {
    if (lines[i].startsWith(QLatin1String("MatSize=")) &&
        lines[i - 1] == QLatin1String("Material="))
      lines.removeAt(i);
  }
  return lines;
}

inline void LoadLines(Control& control, const QStringList& lines) {
  DynMemStream memory;
  for (const QString& line : lines) memory.WriteLine(line);
  memory.Rewind();
  PersistStream reader(&memory, true, false);
  control.Load(reader);
}
