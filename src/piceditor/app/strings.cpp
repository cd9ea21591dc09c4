/*
 * Loads the editor's texts from a resource, read as UTF-8; one that cannot be opened yields 0.
 */
#include "piceditor/app/strings.h"

#include <QFile>
#include <QString>

#include "platform/stringtable.h"

namespace dantrel {

int LoadEditorStrings() {
  QFile file(QStringLiteral(":/dantrel/strings.txt"));
  if (!file.open(QIODevice::ReadOnly)) return 0;
  return platform::AddStrings(QString::fromUtf8(file.readAll()));
}

}  // namespace dantrel
