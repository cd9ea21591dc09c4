/*
 * Turns key/value definitions into running effects and keeps those effects in a list that is
 * stepped and drawn. CreateEffectByType finds a definition by name, maps its "Type" to a class id,
 * has the current control table make the control, then hands it the owner and the placement. List
 * and table share the effects as plain pointers: the list drops its pointer and the table's queue
 * does the deleting. The scene's library must be loaded or filled before a name can be found.
 * Finding the placements in a model and loading texture frames stand apart from this path.
 */
#include "render/environment/effect.h"

#include <algorithm>
#include <memory>

#include "core/controltable.h"
#include "core/filemgr.h"
#include "core/textkv.h"
#include "render/bodies/accessoryeffects_maker.h"
#include "render/model.h"
#include "render/part.h"
#include "render/renderservices.h"
#include "render/texture.h"
#include "util/appservices.h"

namespace {

const char16_t kEffectFolder[] = u"data\\effect\\";
const char kDefaultFrame[] = "default.tga";

EffectConditionSource gConditionSource = nullptr;

using EffectAbstractCreator = AbstractClassCreator<kClassEffect>;

void QueueDeletion(Effect* effect) {
  if (ControlTable* table = ControlTable::Current()) table->QueueControlDeletion(effect);
}

bool IsTextFile(const QString& path) {
  return path.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive);
}

// The file name without folder and extension.
QString BaseName(const QString& path) {
  // Stops just after the last slash of either kind. "data\effect\Smoke.v2.txt" gives
  // "Smoke.v2.txt", and cutting at the last dot leaves "Smoke.v2".
  qsizetype start = path.size();
  while (start > 0 && path[start - 1] != QLatin1Char('/') && path[start - 1] != QLatin1Char('\\'))
    --start;
  QString name = path.mid(start);
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  // Above 0, not from 0: a name whose only dot comes first stays whole instead of becoming empty,
  // and -1 means there is no dot.
  if (dot > 0) name.truncate(dot);
  return name;
}

// The class id a definition's "Type" asks for, 0 for none.
int ClassOfType(const QString& type, const EffectConditions& conditions) {
  if (type.compare(QLatin1String("Particle"), Qt::CaseInsensitive) == 0)
    return kClassParticleEmitter;
  // The conditions count only at creation; a light that already runs is not touched here when they
  // change.
  if (type.compare(QLatin1String("Light"), Qt::CaseInsensitive) == 0)
    return conditions.daylight ? 0 : kClassLightEffect;
  if (type.compare(QLatin1String("Sound"), Qt::CaseInsensitive) == 0) return kClassSoundEffect;
  if (type.compare(QLatin1String("Fire"), Qt::CaseInsensitive) == 0)
    return conditions.fireEnabled ? kClassFireEffect : 0;
  return 0;
}

}  // namespace

// ---- Effect

Effect::~Effect() = default;

void Effect::Setup(const EffectDefinition&, const Point3&, const Point3&) {}

ControlCreator* GetCreatorEffect() {
  static EffectAbstractCreator creator;
  return &creator;
}

// ---- EffectList

EffectList::~EffectList() = default;

void EffectList::Add(Effect* effect) {
  // Duplicates are not checked: an effect added twice would be stepped and drawn twice a frame,
  // and Remove takes out only its first entry.
  if (effect) effects_.push_back(effect);
}

void EffectList::Update() {
  // An index instead of an iterator, so a Step may append to the list, even if the vector
  // reallocates. A Step must not take entries out, because the erase relies on i still naming this
  // effect.
  size_t i = 0;
  while (i < effects_.size()) {
    Effect* effect = effects_[i];
    if (effect->Step()) {
      ++i;
      continue;
    }
    QueueDeletion(effect);
    effects_.erase(effects_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void EffectList::Draw(RenderContext& context) {
  // A Draw must not add or remove list entries, which would invalidate this loop's iterators.
  for (Effect* effect : effects_) effect->Draw(&context);
}

void EffectList::Clear() {
  // The pointers stay in the list in this case, so Count does not drop to 0.
  if (GetAppServices()->IsShuttingDown()) return;
  for (Effect* effect : effects_) QueueDeletion(effect);
  effects_.clear();
}

void EffectList::RemoveEffectsOf(const Control* owner) {
  if (!owner) {
    Clear();
    return;
  }
  const ControlRef ref(owner);
  // The survivors are gathered in a second vector, so one pass is enough: from A, B, C, D with B
  // and D owned by the owner, A and C remain.
  std::vector<Effect*> kept;
  kept.reserve(effects_.size());
  for (Effect* effect : effects_) {
    if (effect->GetOwner() == ref)
      QueueDeletion(effect);
    else
      kept.push_back(effect);
  }
  effects_.swap(kept);
}

void EffectList::Remove(Effect* effect) {
  const auto found = std::find(effects_.begin(), effects_.end(), effect);
  // Only addresses are compared up to here, so an effect that is not listed is neither read nor
  // queued.
  if (found == effects_.end()) return;
  effects_.erase(found);
  QueueDeletion(effect);
}

bool EffectList::Contains(const Effect* effect) const {
  return std::find(effects_.begin(), effects_.end(), effect) != effects_.end();
}

// ---- Conditions

EffectConditionSource SetEffectConditionSource(EffectConditionSource source) {
  EffectConditionSource previous = gConditionSource;
  gConditionSource = source;
  return previous;
}

EffectConditions CurrentEffectConditions() {
  return gConditionSource ? gConditionSource() : EffectConditions{};
}

// ---- EffectLibrary

EffectLibrary::EffectLibrary() = default;

EffectLibrary::~EffectLibrary() { Clear(); }

void EffectLibrary::Clear() {
  // Definitions are owned through raw pointers, so a pointer obtained from Find or At is dead
  // after Clear, and so after Load too.
  for (KeyValueTable* definition : definitions_) delete definition;
  definitions_.clear();
}

bool EffectLibrary::Load() {
  Clear();
  SuperFileMgr* files = GetSuperFileMgr();
  if (!files) return true;
  QStringList listed;
  files->ListFilesContaining(QStringLiteral(".txt"), QString::fromUtf16(kEffectFolder), listed);
  QStringList paths;
  // The ending is checked again because a name such as "smoke.txt.bak" also contains ".txt".
  for (const QString& path : listed)
    if (IsTextFile(path)) paths.append(path);
  LoadFiles(paths);
  return true;
}

void EffectLibrary::LoadFiles(const QStringList& paths) {
  for (const QString& path : paths) {
    // The unique_ptr frees the table when its file fails to load; the others go on loading.
    auto definition = std::make_unique<KeyValueTable>();
    if (!definition->Load(path)) continue;
    definition->SetName(BaseName(path));
    definitions_.push_back(definition.release());
  }
}

void EffectLibrary::Add(const EffectDefinition& definition) {
  definitions_.push_back(new KeyValueTable(definition));
}

const EffectDefinition* EffectLibrary::Find(const QString& name) const {
  // The first match wins, so a file in an earlier data folder hides one of the same name in a
  // later folder.
  for (const KeyValueTable* definition : definitions_) {
    if (definition->Name().compare(name, Qt::CaseInsensitive) == 0) return definition;
  }
  AppLog("Effect %s not found", name.toUtf8().constData());
  return nullptr;
}

QString EffectLibrary::FindType(const QString& name) const {
  QString type;
  if (const EffectDefinition* definition = Find(name))
    definition->Lookup("Type", type, QString());
  return type;
}

Effect* EffectLibrary::CreateEffectByType(const QString& name, const Point3& position,
                                          const Point3& direction, const Control* owner) const {
  const EffectDefinition* definition = Find(name);
  if (!definition) return nullptr;
  QString type;
  definition->Lookup("Type", type, QString());
  const int classId = ClassOfType(type, CurrentEffectConditions());
  if (classId == 0) return nullptr;
  ControlTable* table = ControlTable::Current();
  if (!table) return nullptr;
  Control* control = table->CreateControl(classId);
  if (!control) return nullptr;
  if (!control->IsKindOf(kClassEffect)) {
    // A registration that made something else under an effect's id.
    table->DestroyControl(control);
    return nullptr;
  }
  // The cast is valid only because of the IsKindOf check above.
  auto* effect = static_cast<Effect*>(control);
  effect->SetOwner(owner);
  effect->Setup(*definition, position, direction);
  return effect;
}

// ---- The scene's effects

EffectLibrary& GetSceneEffectLibrary() {
  static EffectLibrary library;
  return library;
}

EffectList& GetSceneEffectList() {
  static EffectList list;
  return list;
}

Effect* AddSceneEffect(const QString& name, const Point3& position, const Point3& direction,
                       const Control* owner) {
  Effect* effect = GetSceneEffectLibrary().CreateEffectByType(name, position, direction, owner);
  if (effect) GetSceneEffectList().Add(effect);
  return effect;
}

void AttachSceneEffect(Effect* effect, const Control* owner) {
  // Add ignores null by itself, but SetOwner needs a real effect.
  if (!effect) return;
  effect->SetOwner(owner);
  GetSceneEffectList().Add(effect);
}

// ---- Placements

void CollectEffectParts(Model& model, std::vector<EffectPart>& out) {
  std::vector<Part::FoundPart> found;
  model.FindPartsByPrefix(QStringLiteral("fx_"), found);
  for (const Part::FoundPart& entry : found) {
    const Part& part = *entry.part;
    // The part's own matrix applies first, then that of its parents.
    const Matrix4 world = part.GetMatrix() * entry.parentWorld;
    EffectPart placement;
    if (!EffectPartPlacement(part, world, placement.position, placement.normal)) continue;
    // Cuts the three characters of "fx_" by length, whatever their case: "FX_smoke" gives "smoke",
    // the name to look up in the library.
    placement.name = part.Name().mid(3);
    out.push_back(placement);
  }
}

// ---- Texture frames

void LoadTextureFrames(const QString& name, std::vector<ResRef<Texture>>& frames) {
  frames.clear();
  RenderServices* services = GetRenderServices();
  auto fetch = [&](const QString& path) {
    Texture* texture = services ? services->GetTexture(path, true, true, false) : nullptr;
    if (!texture) return;
    if (!texture->IsLoaded()) texture->Load();
    frames.emplace_back(texture);
  };
  if (name.contains(QLatin1String("%02d"))) {
    SuperFileMgr* files = GetSuperFileMgr();
    // A series far beyond any animation is a damaged name: stop there.
    constexpr int kMaxFrames = 1000;
    // "flame%02d.tga" is probed as flame00.tga, flame01.tga and so on; from 100 the number simply
    // grows to three digits. The first gap ends the series, so 00, 01, 03 gives two frames.
    for (int i = 0; i < kMaxFrames; ++i) {
      QString path = name;
      path.replace(QLatin1String("%02d"), QString::asprintf("%02d", i));
      if (!files || !files->Exists(path)) {
        AppLog("Texture %s not found, loading default", path.toUtf8().constData());
        break;
      }
      fetch(path);
    }
    // Also reached without a file manager, since no probe succeeds then. Without render services
    // even the default adds nothing, so callers must cope with an empty list.
    if (frames.empty()) fetch(QString::fromLatin1(kDefaultFrame));
  } else {
    fetch(name);
  }
}
