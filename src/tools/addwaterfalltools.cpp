/*
 * Fills the preview object of the waterfall and jumping jet tools from the default list of its
 * class. Each PlacePreview looks the values up again and passes them to SetupAt together with the
 * point. Without a preview object both do nothing.
 */
#include "tools/addwaterfalltools.h"

#include "core/proprecord.h"
#include "objects/water/jumpingjet.h"
#include "objects/water/waterfall.h"

AddWaterfallTool::AddWaterfallTool(int id, uint32_t serial) : ToolOfKind(id, serial) {}

int AddWaterfallTool::GetObjectClassId() const { return Waterfall::kClassId; }

PropRecordList* AddWaterfallTool::GetDefaultProps() { return &Waterfall::ClassPropList(); }

void AddWaterfallTool::PlacePreview(const Point3& point) {
  if (preview_ == nullptr) return;
  // Read on every move, so that a model chosen in the options meanwhile
  // shows at the next move.
  const PropRecordList& defaults = *GetDefaultProps();
  // A list without a model falls back to kDefaultModel, and one without an elevation to 0.
  static_cast<Waterfall*>(preview_)->SetupAt(
      defaults.GetString(Accessory::kPropModel, QString::fromLatin1(Waterfall::kDefaultModel)),
      point, defaults.GetFloat(Accessory::kPropElevation, 0.0f));
}

AddJumpingJetTool::AddJumpingJetTool(int id, uint32_t serial) : ToolOfKind(id, serial) {}

int AddJumpingJetTool::GetObjectClassId() const { return JumpingJet::kClassId; }

PropRecordList* AddJumpingJetTool::GetDefaultProps() { return &JumpingJet::ClassPropList(); }

void AddJumpingJetTool::PlacePreview(const Point3& point) {
  if (preview_ == nullptr) return;
  // Looked up at each call, so changed jet options show at the next placement of the preview.
  const PropRecordList& defaults = *GetDefaultProps();
  // The colour's default -1 is opaque white.
  const uint32_t colour = static_cast<uint32_t>(
      defaults.GetInt64(JumpingJet::kPropColor, static_cast<uint32_t>(-1)));
  // The numeric settings fall back to 0 when the list lacks them. The colour is read as 64 bits
  // and cut to its low 32, so a stored -1 and the fallback 4294967295 both end as 0xFFFFFFFF.
  static_cast<JumpingJet*>(preview_)->SetupAt(
      point, defaults.GetFloat(JumpingJet::kPropAngle, 0.0f),
      defaults.GetFloat(Accessory::kPropElevation, 0.0f),
      defaults.GetFloat(JumpingJet::kPropOnTime, 0.0f),
      defaults.GetFloat(JumpingJet::kPropOffTime, 0.0f),
      defaults.GetFloat(JumpingJet::kPropStartDelay, 0.0f),
      defaults.GetFloat(JumpingJet::kPropFlowRate, 0.0f), colour);
}

void AppendWaterfallToolCreators(std::vector<ControlCreator*>& out) {
  // One creator per tool for the whole program: a second call would push the same two pointers
  // again.
  static CreatorAddWaterfallTool waterfall;
  static CreatorAddJumpingJetTool jet;
  out.push_back(&waterfall);
  out.push_back(&jet);
}
