#include "app/editionidentity.h"

#include "platform/inifile.h"

namespace editionidentity_detail {

// default.ini's values are read as the Windows calls read them, into
// buffers of this many characters.
constexpr int kValueChars = 2048;

QString Value(const platform::IniFile* defaults, QStringView section, QStringView key) {
  if (!defaults) return {};
  return defaults->GetString(section, key, u"", kValueChars);
}

QString FolderWithSlash(QString folder) {
  if (!folder.isEmpty() && !folder.endsWith(u'/') && !folder.endsWith(u'\\')) folder += u'/';
  return folder;
}

// A program named in default.ini is a file in a folder we choose, never a
// path of its own.
bool IsBareFileName(const QString& name) {
  return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != u"." &&
         name != u"..";
}

// Where another program lies: beside this one, or in a developer's
// layout the folder default.ini names for it. Without a folder it is still
// taken from beside this one: a bare name would be looked for along the
// search path, where any program of that name could answer.
QString ProgramFolderFor(const ProgramIdentityInputs& in, const QString& testFolder) {
  if (in.devLayout && !testFolder.isEmpty()) return FolderWithSlash(testFolder);
  return in.programsFolder;
}

DesignerProgram ReadDesigner(const ProgramIdentityInputs& in, const QString& section) {
  DesignerProgram designer;
  const platform::IniFile* ini = in.defaults;
  const QString program = Value(ini, section, u"Designer");
  if (!IsBareFileName(program)) return designer;
  designer.name = Value(ini, section, u"DesignerName");
  designer.icon = kDesignerIconBase + (ini ? ini->GetInt(section, u"DesignerIcon", 0) : 0);
  designer.extension = Value(ini, section, u"DesignerSceneExt");
  if (!designer.extension.isEmpty() && !designer.extension.startsWith(u'.'))
    designer.extension.prepend(u'.');
  designer.executable =
      ProgramFolderFor(in, Value(ini, section, u"DesignerTestDir")) + program;
  return designer;
}

}  // namespace editionidentity_detail

QString EditionDefaultsSection(Edition edition) {
  return edition == Edition::Photo ? QStringLiteral("Default_PHOTO")
                                   : QStringLiteral("Default_3D");
}

QString EditionDisplayName(Edition edition) {
  switch (edition) {
    case Edition::Pro: return QStringLiteral("Hortane Pro");
    case Edition::Photo: return QStringLiteral("Hortane Photo");
    case Edition::PicEditor: return QStringLiteral("Dantrel");
  }
  return QStringLiteral("Hortane Pro");
}

ProgramIdentity MakeProgramIdentity(const ProgramIdentityInputs& in) {
  using namespace editionidentity_detail;
  const platform::IniFile* ini = in.defaults;
  ProgramIdentity id;
  id.displayName = EditionDisplayName(in.edition);
  id.titleBase = id.displayName + QStringLiteral(" by Quorvane");
  id.defaultsSection = EditionDefaultsSection(in.edition);
  // Each design edition has a help book of its own in the help folder.
  id.helpFilePath = in.programFolder + (in.edition == Edition::Photo
                                            ? QStringLiteral("help/photo/index.html")
                                            : QStringLiteral("help/index.html"));
  id.updatesText = Value(ini, id.defaultsSection, u"updates");
  id.tutorialsWebsite = Value(ini, u"Default", u"TutorialsWebsite");

  id.picEditorExecutable =
      ProgramFolderFor(in, Value(ini, u"Default", u"DantrelTestDir")) + QStringLiteral("dantrel");
  // The full edition can start the photo edition; the photo edition starts
  // no other edition.
  if (in.edition == Edition::Pro) {
    id.photoExecutable = ProgramFolderFor(in, Value(ini, id.defaultsSection, u"PhotoTestDir")) +
                         QStringLiteral("hortane-photo");
  }
  if (in.edition == Edition::Photo) id.designer = ReadDesigner(in, id.defaultsSection);
  return id;
}
