#pragma once
// The landscape wizard: a new, basic landscape in seven pages. The lot's
// size, a house style, an optional pond style, an optional fence style,
// the places of house, pond and fence on a plan of the lot, and a
// completion page whose Finish replaces the design by a square terrain
// large enough for the lot, the house and the pond at their places and a
// fence around the lot that stops 4 inches short of the house on both
// sides where the house stands across the lot's border. The result cannot
// be undone (the launcher asks to save first).

#include <QString>
#include <vector>

#include "geometry/point.h"
#include "ui/wizarddlg.h"

class Checkbox;
class Fence;
class FenceStyle;
class HouseStyle;
class Object;
class PlacementWin;
class PondStyle;
class QWidget;
class RadioButton;
class WizardStyleWindow;

namespace landscapewiz {

// The wizard's name (every page's window text).
inline constexpr int kWizardNameId = 6059;
// The command that opens the wizard.
inline constexpr int kWizardCommand = 1906;
inline constexpr const char* kDefaultHouseStyle = "data\\building\\style\\house style1.sty";
inline constexpr const char* kDefaultPondStyle = "data\\pond\\Pond Style1.sty";
inline constexpr const char* kDefaultFenceStyle = "data\\deck_fence\\fence_style\\fence style1.sty";

// The lot sides offered, 0 to 6 (50' to 500').
inline constexpr int kLotSideCount = 7;
// The longest fence side, in inches (488').
inline constexpr float kLongestFenceSide = 5856.0f;
// How far the fence stops short of the house.
inline constexpr float kFenceGap = 4.0f;

// The side of the lot for a button index (out-of-range indices take the
// nearest one): feet x 12 in imperial units; in metric units the length
// in whole metres cut down to a multiple of 5, in inches.
float LotSideLength(int index, bool metric);
// The metres a metric button names ("%dm").
int LotSideMetres(int index);
// The side of the square terrain for the lot: 3000 when both sides with a
// 50-inch margin fit, else 6000.
float TerrainSize(float width, float length);
// The fence's width and length for the lot: each side at most 5856; in
// metric units cut down to whole metres.
Point2 FenceLotSize(float width, float length, bool metric);

// The fence line around the lot (size, centred on the offset) that stops
// short of the plan polygons (x and z of their points) where they cross
// the lot's border: a closed run of five points when nothing crosses;
// empty when every corner of the lot lies inside the polygons.
std::vector<Point3> FenceOutline(const std::vector<std::vector<Point3>>& planPolygons,
                                 const Point2& fenceLot, const Point3& offset);

// What Finish builds from.
struct LandscapeChoice {
  float terrainSize = 3000.0f;
  Point2 fenceLot{1200.0f, 1200.0f};
  QString houseStyle;
  QString pondStyle;   // empty: no pond
  QString fenceStyle;  // empty: no fence
  Point3 houseOffset;  // added to the house style's objects
  Point3 pondOffset;   // added to the pond style's objects
  Point3 fenceOffset;  // the fence's centre
};

// What was built (the objects belong to the scene).
struct LandscapeResult {
  std::vector<Object*> house;
  std::vector<Object*> pond;
  Fence* fence = nullptr;
};

// Replaces the current design by the landscape. Style files that cannot be
// opened are reported with their paths (`parent` owns the messages) and
// their objects are left out. No undo step is made.
LandscapeResult BuildLandscape(const LandscapeChoice& choice, QWidget* parent);

}  // namespace landscapewiz

// The pages. Each sets the frame's window text to "Landscape Wizard"
// whenever it is shown.
class YdWizPage : public WizardPage {
 public:
  using WizardPage::WizardPage;
  void OnEnter() override;
};

// Welcome.
class YdWizPage1 : public YdWizPage {
 public:
  static constexpr int kTemplateId = 4018;
  YdWizPage1();

 protected:
  bool OnInitDialog() override;
};

// The lot's width and length: two groups of seven radio buttons.
class YdWizPage2 : public YdWizPage {
 public:
  static constexpr int kTemplateId = 4019;
  static constexpr int kFirstWidthId = 3331;
  static constexpr int kFirstLengthId = 3157;
  YdWizPage2();

  // The side length of a button index in the current unit system.
  static float LotSideLength(int index);
  // The lot's width and length in inches, from the buttons.
  Point2 GetLotSize();
  // The terrain's side for the lot.
  float GetTerrainSize();

  int GetWidthIndex() const { return widthIndex_; }
  int GetLengthIndex() const { return lengthIndex_; }
  RadioButton* GetWidthButton(int index) const;
  RadioButton* GetLengthButton(int index) const;
  void SaveData() override;

 protected:
  bool OnInitDialog() override;

 private:
  int widthIndex_ = 1;
  int lengthIndex_ = 1;
  std::vector<RadioButton*> widthButtons_;
  std::vector<RadioButton*> lengthButtons_;
};

// The house style.
class YdWizPage3 : public YdWizPage {
 public:
  static constexpr int kTemplateId = 4020;
  static constexpr int kStyleId = 3301;
  YdWizPage3();

  // The style shown (stored path; empty: none).
  QString GetHouseStyle() const;
  HouseStyle* GetStyleWindow() const { return style_; }

 protected:
  bool OnInitDialog() override;

 private:
  HouseStyle* style_ = nullptr;  // a child of the page
};

// A style that may be left out: the picker and a "Do not add ..." box
// under it. Ticking the box remembers the style shown, empties the picker
// and disables it; clearing the box shows the remembered style again.
class YdOptionalStylePage : public YdWizPage {
 public:
  static constexpr int kStyleId = 3301;
  void SaveData() override;

 protected:
  using YdWizPage::YdWizPage;
  // Adds the picker (showing `defaultStyle`) and the box (`boxId`,
  // `boxText`) to the content below the page's texts; false when either
  // cannot be made.
  bool AddStyleChoice(int boxId, const QString& boxText, const char* defaultStyle);
  // Makes the picker for the page's kind of style.
  virtual WizardStyleWindow* MakeStyleWindow(const char* defaultStyle) = 0;
  // The box was clicked.
  void OnNoneBox();
  // Empty when the box is ticked, else the picker's style.
  QString ChosenStyle();
  WizardStyleWindow* StyleWindow() const { return style_; }
  Checkbox* NoneBox() const { return noneBox_; }

 private:
  WizardStyleWindow* style_ = nullptr;  // a child of the page
  Checkbox* noneBox_ = nullptr;
  bool noneChecked_ = false;
  QString rememberedStyle_;
};

// The pond style, or none.
class YdWizPage4 : public YdOptionalStylePage {
 public:
  static constexpr int kTemplateId = 4021;
  static constexpr int kNoPondId = 3179;
  YdWizPage4();

  // Empty when "Do not add a pond" is ticked, else the picker's style.
  QString GetPondStyle() { return ChosenStyle(); }
  PondStyle* GetStyleWindow() const;
  Checkbox* GetNoPondBox() const { return NoneBox(); }
  // The box was clicked.
  void OnNoPond() { OnNoneBox(); }

 protected:
  bool OnInitDialog() override;
  WizardStyleWindow* MakeStyleWindow(const char* defaultStyle) override;
};

// The fence style, or none.
class YdWizPage5 : public YdOptionalStylePage {
 public:
  static constexpr int kTemplateId = 4022;
  static constexpr int kNoFenceId = 4391;
  YdWizPage5();

  QString GetFenceStyle() { return ChosenStyle(); }
  FenceStyle* GetStyleWindow() const;
  Checkbox* GetNoFenceBox() const { return NoneBox(); }
  void OnNoFence() { OnNoneBox(); }

 protected:
  bool OnInitDialog() override;
  WizardStyleWindow* MakeStyleWindow(const char* defaultStyle) override;
};

// The positions of house, pond and fence on the plan of the lot.
class YdWizPage6 : public YdWizPage {
 public:
  static constexpr int kTemplateId = 4023;
  static constexpr int kGroupId = 3216;
  static constexpr int kPlanId = 3215;
  YdWizPage6();

  bool InitPage() override;
  // Refreshes the plan from the earlier pages and shows it.
  void OnEnter() override;

  // The lot page's size, each side at most 5856 (whole metres in metric
  // units).
  Point2 GetFenceLotSize();
  PlacementWin* GetPlacementWin() const { return plan_; }

 protected:
  bool OnInitDialog() override;

 private:
  QWidget* planPlace_ = nullptr;
  PlacementWin* plan_ = nullptr;  // a child of the page
};

// Completion: Finish builds the landscape.
class YdWizPage7 : public YdWizPage {
 public:
  static constexpr int kTemplateId = 4024;
  YdWizPage7();
  bool Finish() override;

 protected:
  bool OnInitDialog() override;
};
