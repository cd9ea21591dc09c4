/*
 * Decides what a design file's version number means to the running edition, builds the names and
 * messages that go with that decision, and gives lower layers a way to reach the application
 * through replaceable hooks. The hooks pointer is the only mutable state shared here; while it is
 * null, calls land on a base object that logs messages. Judging a version shows nothing itself: it
 * returns a verdict with a message id and argument kind, which the caller must act on. The folder
 * and backup path helpers work on text alone and do not touch the disk.
 */
#include "core/designfile.h"

#include "core/globals.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/appservices.h"
#include "util/paths.h"

namespace {

DesignFileHooks& BaseHooks() {
  static DesignFileHooks hooks;
  return hooks;
}

// Not owned: whoever registers hooks must keep them alive until another registration replaces
// them.
DesignFileHooks* gHooks = nullptr;

QString FormatMessage(int stringId, const QString& argument) {
  return platform::FormatWithArg(platform::LoadString(stringId), argument);
}

QString FoldedFolder(QString folder) {
  folder.replace(u'\\', u'/');
  while (folder.endsWith(u'/')) folder.chop(1);
  return folder.toCaseFolded();
}

}  // namespace

DesignFileHooks::~DesignFileHooks() = default;

void DesignFileHooks::ErrorMessage(int stringId, const QString& argument) {
  GetAppServices()->Log(FormatMessage(stringId, argument));
}

void DesignFileHooks::WriteErrorMessage(const QString& path, platform::FileErrorCause cause) {
  GetAppServices()->Log(platform::FileErrorMessage(cause, path));
}

void DesignFileHooks::ShowMessageText(const QString& text, int type) {
  GetAppServices()->Log(text);
}

bool DesignFileHooks::PromptForFile(QString& path) { return false; }

DesignFileHooks* GetDesignFileHooks() { return gHooks ? gHooks : &BaseHooks(); }

DesignFileHooks* SetDesignFileHooks(DesignFileHooks* hooks) {
  // Null when the base class was in force, so handing the result back later restores either state.
  DesignFileHooks* previous = gHooks;
  gHooks = hooks;
  return previous;
}

QString DesignProgramName() {
  const QString& name = Globals().appStrings.displayName;
  if (!name.isEmpty()) return name;
  return DesignEditionName(CurrentEdition() == Edition::Photo ? 4 : 2);
}

uint32_t CurrentDesignFileVersion(Edition edition) {
  return edition == Edition::Photo ? kPhotoDesignFileVersion : kDesignFileVersion;
}

QString DesignFileExtension(Edition edition) {
  return edition == Edition::Photo ? QStringLiteral(".hzq") : QStringLiteral(".hzp");
}

QString DesignEditionName(int edition) {
  switch (edition) {
    case 2: return QStringLiteral("Hortane Pro");
    case 3: return QStringLiteral("Hortane Studio");
    case 4: return QStringLiteral("Hortane Photo");
    case 5: return QStringLiteral("Hortane Atelier");
    default: return QString();
  }
}

DesignVersionVerdict JudgeDesignVersion(uint32_t version, Edition edition) {
  using Argument = DesignVersionVerdict::Argument;
  DesignVersionVerdict verdict;
  // Integer division drops the revision: 209 gives edition 200 and revision 9.
  const uint32_t fileEdition = version / 100 * 100;
  const uint32_t revision = version % 100;
  const bool photo = edition == Edition::Photo;
  const uint32_t ownEdition = photo ? 400 : 200;
  const uint32_t current = CurrentDesignFileVersion(edition);
  auto refuse = [&](int messageId, Argument argument, bool errorBox = true) {
    verdict.messageId = messageId;
    verdict.argument = argument;
    verdict.errorBox = errorBox;
    return verdict;
  };
  // Must come before the range test below, which checks only the upper bound for the program's own
  // edition.
  if (fileEdition == ownEdition && revision < 6) return refuse(kIdTooOld, Argument::kNone, false);
  // The full edition also reads the designs of edition 300.
  if ((fileEdition == ownEdition && revision <= 9) ||
      (!photo && fileEdition == 300 && revision <= 9)) {
    verdict.load = true;
    // In the full edition 209 loads as is, 208 is an import with renames, 207 also gets the
    // library message, and 309 is an import without renames.
    verdict.useImportRenames = revision < 9;
    if (version != current) {
      verdict.import = true;
      verdict.importMessageId = revision == 8 || revision == 9 ? kIdImported : kIdImportedLibrary;
    }
    return verdict;
  }
  // Only revisions above 9 get here, such as 210 in the full edition.
  if (fileEdition == ownEdition) {
    verdict.editionName = DesignProgramName();
    return refuse(kIdNewerVersion, Argument::kEditionName);
  }
  if (fileEdition >= 200 && fileEdition <= 500) {
    verdict.editionName = DesignEditionName(static_cast<int>(fileEdition / 100));
    return refuse(kIdOtherEdition, Argument::kEditionName);
  }
  return refuse(kIdInvalidDesign, Argument::kFileName);
}

bool SameFolderNoCase(const QString& a, const QString& b) {
  return FoldedFolder(a) == FoldedFolder(b);
}

QString MakeAutoBackupPath(const QString& designPath, const QString& autoBackupFolder) {
  QString title = GetFileBaseName(designPath);
  if (title.isEmpty()) title = QStringLiteral("Untitled");
  static const QString kSuffix = QStringLiteral("_AutoBackup");
  if (!title.endsWith(kSuffix, Qt::CaseInsensitive)) title += kSuffix;
  QString folder = autoBackupFolder;
  // An empty folder gets no slash, which would turn the bare file name into a path at the root.
  if (!folder.isEmpty() && !folder.endsWith(u'/') && !folder.endsWith(u'\\')) folder += u'/';
  return folder + title + DesignFileExtension();
}

QString FormatMessageArgs(int stringId, std::initializer_list<QString> arguments) {
  const QString format = platform::LoadString(stringId);
  static const QLatin1String kPlaceholder("%s");
  QString out;
  qsizetype from = 0;
  for (const QString& argument : arguments) {
    const qsizetype at = format.indexOf(kPlaceholder, from);
    // Surplus arguments are dropped; surplus placeholders stay in the text as they are.
    if (at < 0) break;
    out += QStringView(format).mid(from, at - from);
    out += argument;
    // The search moves on in the format, not in the output, so a "%s" inside an argument is left
    // alone. In "The archive %s could not be written: %s" the first match is at 12 and the search
    // resumes at 14.
    from = at + kPlaceholder.size();
  }
  out += QStringView(format).mid(from);
  return out;
}
