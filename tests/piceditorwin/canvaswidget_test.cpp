// The canvas widget: what it paints (picture pixels where the view maps
// them, the backdrop behind transparent pixels, the selection outline) and
// how its Qt input reaches the tools (drags, wheel, middle-button pan,
// scroll bars, keys, dropped files) and its timer follows activation.
#include <QApplication>
#include <QCoreApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QUrl>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "piceditor/app/cursors.h"
#include "piceditor/app/editorsettings.h"
#include "piceditor/toolbench.h"
#include "piceditor/window/canvaswidget.h"

namespace {

using dantrel::CanvasWidget;
using dantrel::Tool;
using dantrel::View;
namespace classids = dantrel::classids;

// Records the keys and double clicks that reach the end of the update list.
class CanvasWidgetRecorder : public dantrel::Control {
 public:
  // The recorder overrides only these handlers, and each appends its raw argument, so a test can
  // compare the exact sequence and number of calls.
  CanvasWidgetRecorder() : Control(-1, 0) {}
  bool OnKeyDown(int key) override {
    downs.push_back(key);
    return true;
  }
  bool OnKeyUp(int key) override {
    ups.push_back(key);
    return true;
  }
  bool OnLButtonDblClk(const QPoint& point) override {
    doubleClicks.push_back(point);
    return true;
  }
  std::vector<int> downs;
  std::vector<int> ups;
  std::vector<QPoint> doubleClicks;
};

// The picture: 4 x 4 blocks of distinct colours, with a transparent block
// (picture pixels 8 ... 23 on both axes).
uint32_t CanvasTestColor(int x, int y) {
  // Reached before the colour formula, so no pixel of the block from 8 to 23 gets a colour of its
  // own; tests that compare colours have to step around it.
  if (x >= 8 && x < 24 && y >= 8 && y < 24) return dantrel::KeyColor;
  // The column of the 4 x 4 block goes into the red byte and its row into the blue one. Pixel (40,
  // 30) is block (10, 7): 0x00102030 + 0x0A0000 + 0x1C = 0x001A204C. With a 64-pixel side both
  // indexes stop at 15, so neither sum carries into the next byte and every block keeps a
  // different colour.
  return 0x00102030u + (static_cast<uint32_t>(x / 4) << 16) + (static_cast<uint32_t>(y / 4) << 2);
}

// Puts a real widget in front of the tool bench's view. Mouse, wheel and drop events go to the
// viewport while keys go to the widget itself, and the tests then read the result from the view,
// the scene, the input state or a rendered image.
class DantrelCanvasWidget : public dantreltest::ToolBench {
 protected:
  void SetUp() override {
    // The base comes first because the scene and the view used below are its members.
    ToolBench::SetUp();
    auto picture = dantreltest::UniformPicture(kPictureSide, kPictureSide, 0);
    for (int y = 0; y < kPictureSide; ++y)
      for (int x = 0; x < kPictureSide; ++x) picture->SetPixel(x, y, CanvasTestColor(x, y));
    // The scene takes the picture over here; the local pointer is empty afterwards.
    scene_->SetPicture(std::move(picture));
    Use(classids::SelectRectTool);
    widget_ = std::make_unique<CanvasWidget>(view_);
    // The size is fixed before the widget is shown, so client coordinates in the tests do not
    // depend on a layout or on the window system.
    widget_->setFixedSize(kClientSide, kClientSide);
    // Needed for the scroll bar test: Qt reports a child as visible only when its parents are
    // shown too.
    widget_->show();
  }
  void TearDown() override {
    // The widget was given the base's view, so it is destroyed before the base takes its own
    // objects down.
    widget_.reset();
    ToolBench::TearDown();
  }

  QWidget* Port() const { return widget_->viewport(); }
  // The painted colour at a client point (pixel order, no alpha).
  uint32_t Painted(const QImage& image, const QPoint& p) const {
    // QImage::pixel returns the alpha in the top byte. Masking it leaves 0x00RRGGBB, the form
    // CanvasTestColor uses.
    return image.pixel(p) & 0x00FFFFFFu;
  }
  void SendMouse(QEvent::Type type, const QPoint& p, Qt::MouseButton button,
                 Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = {}) {
    // The single button is the one that caused the event and the set holds those down after it. A
    // press therefore names its button in both, a release only in the first, and a move passes no
    // button as the cause.
    QMouseEvent event(type, QPointF(p), Port()->mapToGlobal(QPointF(p)), button, buttons,
                      modifiers);
    // sendEvent calls the handler directly and returns when it is done, so expectations can follow
    // at once without running the event loop.
    QCoreApplication::sendEvent(Port(), &event);
  }
  void SendWheel(int delta) {
    const QPointF at(30, 30);
    // Only the angle delta is filled in and the pixel delta stays null. Qt counts angles in
    // eighths of a degree, so 120 is one notch of an ordinary wheel.
    QWheelEvent event(at, Port()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(Port(), &event);
  }
  void SendKey(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
               bool autoRepeat = false) {
    QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
    // Keys go to the widget and not to its viewport, unlike the other helpers.
    QCoreApplication::sendEvent(widget_.get(), &event);
  }

  std::unique_ptr<CanvasWidget> widget_;
};

TEST_F(DantrelCanvasWidget, ClientSizeFollowsTheViewport) {
  EXPECT_EQ(view_->ClientWidth(), Port()->width());
  EXPECT_EQ(view_->ClientHeight(), Port()->height());
  // The picture's corner sits 4 client pixels in from the top left. The fixed coordinates in the
  // tests below rest on this margin: at zoom 1, client = picture + 4.
  EXPECT_EQ(view_->ImageToView(QPoint(0, 0)), QPoint(4, 4));
}

// Renders at several zooms and pans and looks up each block where the view's own mapping puts it,
// so painting and mapping are held to each other. The fixed pixels at the end then pin the layout
// at zoom 1 independently of the mapping.
TEST_F(DantrelCanvasWidget, PicturePixelsLandWhereTheMappingSays) {
  struct Case {
    float zoom;
    QPointF pan;
  };
  const Case cases[] = {{1.0f, {0, 0}}, {2.0f, {0, 0}}, {3.0f, {9, -6}}, {0.5f, {0, 0}}};
  for (const Case& c : cases) {
    view_->SetZoom(c.zoom);
    QPoint press(30, 30);
    // A drag is measured in client pixels and the pan in picture pixels, so the wanted pan is
    // multiplied by the zoom. For zoom 3 and pan (9, -6) the drag goes from (30, 30) to (57, 12).
    QPoint at = press + QPoint(static_cast<int>(c.pan.x() * c.zoom),
                               static_cast<int>(c.pan.y() * c.zoom));
    view_->PanDrag(&at, &press, QPointF(0, 0));
    const QImage image = widget_->RenderCanvas();
    int checked = 0;
    // The centre of every 4 x 4 block that is inside the client.
    for (int by = 0; by < kPictureSide; by += 4) {
      for (int bx = 0; bx < kPictureSide; bx += 4) {
        // The transparent block shows the backdrop instead of CanvasTestColor, and another test
        // covers it.
        if (bx >= 8 && bx < 24 && by >= 8 && by < 24) continue;
        // The centre is the point farthest from the neighbouring blocks. At zoom 0.5 a block is
        // only 2 client pixels wide, so a point nearer its edge could round into the next colour.
        const QPointF centre = view_->ImageToViewF(QPointF(bx + 2, by + 2));
        const QPoint p(static_cast<int>(centre.x()), static_cast<int>(centre.y()));
        // Enlarged or panned blocks may lie outside the rendered client, where there is no pixel
        // to read.
        if (!image.rect().contains(p)) continue;
        EXPECT_EQ(Painted(image, p), CanvasTestColor(bx, by))
            << "zoom " << c.zoom << " block " << bx << "," << by;
        ++checked;
      }
    }
    // Without this count a mapping that threw every block out of the client would pass with
    // nothing compared.
    EXPECT_GT(checked, 0) << "zoom " << c.zoom;
  }
  // Around the picture: the canvas colour, the border and the shadow.
  view_->SetZoom(1.0f);
  // Row 30 is picture row 26, below the transparent block, so all 64 columns have a colour to
  // compare. They fill client columns 4 to 67, which leaves 3 and 68 for the border.
  const QImage image = widget_->RenderCanvas();
  // Client (1, 1) lies outside the border at 3, where only the canvas colour is left.
  EXPECT_EQ(Painted(image, QPoint(1, 1)), 0x00DEDEE6u);
  // At one client pixel per picture pixel every column is the picture's
  // own, none stretched over a pixel more.
  for (int x = 4; x < 68; ++x)
    EXPECT_EQ(Painted(image, QPoint(x, 30)), CanvasTestColor(x - 4, 26)) << x;
  EXPECT_EQ(Painted(image, QPoint(68, 30)), 0x00646464u);  // right border
  EXPECT_EQ(Painted(image, QPoint(3, 30)), 0x00646464u);   // left border
  EXPECT_EQ(Painted(image, QPoint(30, 68)), 0x00646464u);  // bottom border
  EXPECT_EQ(Painted(image, QPoint(70, 30)), 0x00646464u);  // right shadow
}

// At zoom 1 the client points are picture points plus 4: (12, 12) is picture (8, 8), the first
// transparent pixel, and (27, 27) is (23, 23), the last. The last lies one checker square across
// and one down from the first, so it has the first colour again.
TEST_F(DantrelCanvasWidget, TransparentPixelsShowTheBackdrop) {
  struct Case {
    uint32_t backColor;
    uint32_t first;   // at client (12, 12): the square anchored at the picture's corner
    uint32_t second;  // at client (20, 12): the next square
  };
  // The setting holds a colour as 0x00BBGGRR and the image as 0x00RRGGBB, so the plain colour
  // 0x004080FF is expected as 0x00FF8040. A plain colour has no squares, hence the same value
  // twice.
  const Case cases[] = {
      {dantrel::kBackdropChecker, dantrel::kCheckerWhite, dantrel::kCheckerGrey},
      {dantrel::kBackdropBlack, 0, 0},
      {0x004080FFu, 0x00FF8040u, 0x00FF8040u},
  };
  for (const Case& c : cases) {
    app_->Settings().backColor = c.backColor;
    // Rendered anew for each setting, since an image taken earlier keeps the old backdrop.
    const QImage image = widget_->RenderCanvas();
    EXPECT_EQ(Painted(image, QPoint(12, 12)), c.first) << std::hex << c.backColor;
    EXPECT_EQ(Painted(image, QPoint(20, 12)), c.second) << std::hex << c.backColor;
    EXPECT_EQ(Painted(image, QPoint(27, 27)), c.first) << std::hex << c.backColor;
    // The pixels beside the transparent block keep their colour.
    EXPECT_EQ(Painted(image, QPoint(28, 12)), CanvasTestColor(24, 8));
  }
}

// Runs a whole drag through the widget: the hover, the press, a move with the button held, and the
// release. The scene then gives the selection and two renderings show what the outline changed.
TEST_F(DantrelCanvasWidget, RectangleDragSelectsAndTheOutlineAppears) {
  Use(classids::SelectRectTool);
  const QImage before = widget_->RenderCanvas();
  SendMouse(QEvent::MouseMove, At(30, 30), Qt::NoButton, Qt::NoButton);
  SendMouse(QEvent::MouseButtonPress, At(30, 30), Qt::LeftButton, Qt::LeftButton);
  // The left button is in the held set although it did not cause this event; that is what makes
  // the move part of a drag.
  SendMouse(QEvent::MouseMove, At(50, 44), Qt::NoButton, Qt::LeftButton);
  SendMouse(QEvent::MouseButtonRelease, At(50, 44), Qt::LeftButton, Qt::NoButton);
  // The release has to clear the shared input state, or later moves would still look like a drag.
  EXPECT_FALSE(app_->Input().leftButton);
  const PixelRect bounds = scene_->GetSelectionBounds();
  EXPECT_EQ(bounds.left, 30);
  EXPECT_EQ(bounds.top, 30);
  EXPECT_EQ(bounds.right, 50);
  EXPECT_EQ(bounds.bottom, 44);

  // The clock reads 1050 ms, and the frame timing has to be updated before the pen is read,
  // because the view works from its frame time and not from the clock directly.
  clockMs_ = 50 * 21;  // pen 5
  view_->UpdateFrameTiming();
  // The expected colour is taken from the view's current pen, so the check holds whichever pen the
  // clock gives. The top byte is dropped to match what Painted returns.
  const uint32_t ants = View::AntsPenColor(view_->GetAntsPen()) & 0x00FFFFFFu;
  const QImage after = widget_->RenderCanvas();
  const QPoint topEdge = At(40, 30);
  const QPoint leftEdge = At(30, 37);
  // The same pixel shows the picture before the drag, so the ant colour found there afterwards
  // must come from the outline.
  EXPECT_EQ(Painted(before, topEdge), CanvasTestColor(40, 30));
  EXPECT_EQ(Painted(after, topEdge), ants);
  EXPECT_EQ(Painted(after, leftEdge), ants);
  EXPECT_EQ(Painted(after, At(40, 37)), CanvasTestColor(40, 37));  // inside: the picture
}

// Rolling forward by 120 zooms out, rolling back zooms in, and the reverse setting swaps the two.
// Each case starts again from zoom 1, which makes 1 the value to compare with.
TEST_F(DantrelCanvasWidget, WheelZoomsByTheSystemLineCount) {
  struct Case {
    int delta;
    bool reverse;
    bool zoomsIn;
  };
  const Case cases[] = {{120, false, false}, {-120, false, true}, {120, true, true}};
  for (const Case& c : cases) {
    view_->SetZoom(1.0f);
    app_->Settings().reverseZoom = c.reverse;
    SendWheel(c.delta);
    if (c.zoomsIn)
      EXPECT_GT(view_->Zoom(), 1.0f) << c.delta << " " << c.reverse;
    else
      EXPECT_LT(view_->Zoom(), 1.0f) << c.delta << " " << c.reverse;
  }
  // Less than a line does nothing.
  view_->SetZoom(1.0f);
  app_->Settings().reverseZoom = false;
  // The line count is a system setting, so the small delta is tried only where it really is less
  // than a line. With 3 lines per notch, 10 * 3 / 120 is a quarter of a line; with 12 or more it
  // would be a full one.
  if (View::WheelLines(10, QApplication::wheelScrollLines()) == 0) {
    SendWheel(10);
    EXPECT_EQ(view_->Zoom(), 1.0f);
  }
}

TEST_F(DantrelCanvasWidget, MiddleDragPans) {
  view_->SetZoom(4.0f);
  // The drag moves the pan by only 3 picture pixels across, so a limit above 10 leaves room for it
  // and the result is not cut off.
  ASSERT_GT(view_->PanLimitX(), 10.0f);
  const QPointF start = view_->Pan();
  SendMouse(QEvent::MouseButtonPress, QPoint(20, 20), Qt::MiddleButton, Qt::MiddleButton);
  EXPECT_TRUE(app_->Input().middleButton);
  SendMouse(QEvent::MouseMove, QPoint(32, 28), Qt::NoButton, Qt::MiddleButton);
  SendMouse(QEvent::MouseButtonRelease, QPoint(32, 28), Qt::MiddleButton, Qt::NoButton);
  EXPECT_FALSE(app_->Input().middleButton);
  // The pan counts picture pixels: 12 client pixels across at zoom 4 move it by 3, and 8 down move
  // it by 2. It grows in the direction the pointer moves.
  EXPECT_NEAR(view_->Pan().x() - start.x(), 12.0 / 4.0, 1e-4);
  EXPECT_NEAR(view_->Pan().y() - start.y(), 8.0 / 4.0, 1e-4);
}

// The view holds the scroll position and the Qt bar mirrors it. The test goes both ways: a zoom
// has to update the bar, and an action on the bar has to move the view's position and pan.
TEST_F(DantrelCanvasWidget, ScrollBarsFollowTheViewAndPanIt) {
  view_->SetZoom(1.0f);
  EXPECT_FALSE(widget_->horizontalScrollBar()->isVisible());
  EXPECT_FALSE(widget_->verticalScrollBar()->isVisible());

  view_->SetZoom(4.0f);
  QScrollBar* bar = widget_->horizontalScrollBar();
  ASSERT_TRUE(bar->isVisible());
  EXPECT_TRUE(widget_->verticalScrollBar()->isVisible());
  EXPECT_EQ(view_->ClientWidth(), Port()->width());  // the bars took their room
  EXPECT_EQ(bar->pageStep(), view_->HorizontalBar().page);
  // Positions run on a scale of 1000 whatever the zoom. A Qt bar's maximum is its last start
  // position, so the page is taken off.
  EXPECT_EQ(bar->maximum(), 1000 - view_->HorizontalBar().page);
  EXPECT_EQ(bar->value(), view_->HorizontalBar().position);

  struct Case {
    QAbstractSlider::SliderAction action;
    int positionChange;
  };
  // Steps are fixed amounts on the scale of 1000, 100 for a page and 10 for a line.
  const Case cases[] = {
      {QAbstractSlider::SliderPageStepAdd, 100},
      {QAbstractSlider::SliderPageStepSub, -100},
      {QAbstractSlider::SliderSingleStepAdd, 10},
      {QAbstractSlider::SliderSingleStepSub, -10},
  };
  for (const Case& c : cases) {
    view_->SetZoom(4.0f);
    // Read again in each case, so the expected change is relative to where the bar stands now.
    const int position = view_->HorizontalBar().position;
    const float pan = view_->Pan().x();
    bar->triggerAction(c.action);
    EXPECT_EQ(view_->HorizontalBar().position, position + c.positionChange) << c.action;
    // The bar is checked as well as the view, since a value left behind would make the next action
    // start from the wrong place.
    EXPECT_EQ(bar->value(), position + c.positionChange) << c.action;
    // A larger position shows more of the right side: the pan goes down.
    if (c.positionChange > 0)
      EXPECT_LT(view_->Pan().x(), pan) << c.action;
    else
      EXPECT_GT(view_->Pan().x(), pan) << c.action;
  }

  // Dragging the box to the start shows the picture's left edge 4 pixels in.
  bar->setSliderPosition(0);
  EXPECT_EQ(bar->value(), 0);
  // Position 0 is the largest pan and not the smallest: the pan moves the picture right, and the
  // scroll position moves the visible part right.
  EXPECT_NEAR(view_->Pan().x(), view_->PanLimitX(), 1e-4);
  EXPECT_EQ(view_->ImageToView(QPoint(0, 0)).x(), 4);
  const QImage image = widget_->RenderCanvas();
  // Client column 5 is one pixel into the picture, still column 0 at zoom 4. The vertical position
  // is not set here, so the row is asked from the view.
  EXPECT_EQ(Painted(image, QPoint(5, 20)), CanvasTestColor(0, view_->ViewToImage({5, 20}).y()));

  view_->SetZoom(1.0f);
  EXPECT_FALSE(bar->isVisible());
  // With the bars gone the view has to get the full client width back, not the width left beside a
  // bar.
  EXPECT_EQ(view_->ClientWidth(), kClientSide);
}

TEST_F(DantrelCanvasWidget, KeysReachTheToolsAsTheyExpectThem) {
  CanvasWidgetRecorder recorder;
  // The list is given the address of a local object, so it must be removed before the test
  // returns. The checks in between are EXPECTs, which let the test run on to that removal.
  app_->AddToUpdateList(&recorder);
  struct Case {
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    int code;
  };
  // The codes are the Windows virtual-key numbers, so the keypad modifier matters: 5 on the keypad
  // gives 0x65, while the digit key would be 0x35.
  const Case cases[] = {
      {Qt::Key_Z, Qt::NoModifier, 'Z'},
      {Qt::Key_Delete, Qt::NoModifier, 0x2E},
      {Qt::Key_F2, Qt::NoModifier, 0x71},
      {Qt::Key_5, Qt::KeypadModifier, 0x65},
      {Qt::Key_Shift, Qt::ShiftModifier, 0x10},
  };
  for (const Case& c : cases) {
    recorder.downs.clear();
    recorder.ups.clear();
    SendKey(QEvent::KeyPress, c.qtKey, c.modifiers);
    SendKey(QEvent::KeyPress, c.qtKey, c.modifiers, true);
    SendKey(QEvent::KeyRelease, c.qtKey, c.modifiers, true);
    SendKey(QEvent::KeyRelease, c.qtKey, c.modifiers);
    // A held key repeats its press but is released once. Of the four events sent, both presses
    // count and the release marked as a repeat is dropped.
    EXPECT_EQ(recorder.downs, std::vector<int>({c.code, c.code})) << c.qtKey;
    EXPECT_EQ(recorder.ups, std::vector<int>({c.code})) << c.qtKey;
  }
  // The modifiers are kept for the tools. (A modifier key's own event
  // carries the state from before it, which Qt turns into the state after.)
  SendKey(QEvent::KeyPress, Qt::Key_Control, Qt::ShiftModifier);
  EXPECT_TRUE(app_->Input().control);
  EXPECT_TRUE(app_->Input().shift);
  // Qt flips the modifier that belongs to the key itself: Control with Control and Shift set reads
  // as Shift alone, which is the state after the release.
  SendKey(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_FALSE(app_->Input().control);
  EXPECT_TRUE(app_->Input().shift);
  // A key without a code is not passed on.
  recorder.downs.clear();
  SendKey(QEvent::KeyPress, Qt::Key_VolumeUp, Qt::NoModifier);
  EXPECT_TRUE(recorder.downs.empty());

  // The second press of a left double click is a double click.
  Use(classids::SelectRectTool);
  SendMouse(QEvent::MouseButtonDblClick, QPoint(9, 11), Qt::LeftButton, Qt::LeftButton);
  SendMouse(QEvent::MouseButtonRelease, QPoint(9, 11), Qt::LeftButton, Qt::NoButton);
  // The point arrives in client pixels, without the margin of 4 taken off.
  EXPECT_EQ(recorder.doubleClicks, std::vector<QPoint>({QPoint(9, 11)}));
  app_->RemoveFromUpdateList(&recorder);
}

TEST_F(DantrelCanvasWidget, CanvasShowsTheCursorTheToolsChose) {
  QTemporaryDir noPictures;
  ASSERT_TRUE(noPictures.isValid());
  // Loaded from an empty folder, so the cursors fall back to Qt's standard shapes. Cursors made
  // from pictures would all report the same bitmap shape and could not be told apart here.
  app_->Cursors().Load(noPictures.path());
  struct Case {
    int index;
    Qt::CursorShape shape;
  };
  // The arrow comes last so that index 0 has to replace another cursor and cannot pass just
  // because an arrow is the default.
  const Case cases[] = {{1, Qt::WaitCursor}, {16, Qt::OpenHandCursor}, {20, Qt::SizeHorCursor},
                        {0, Qt::ArrowCursor}};
  for (const Case& c : cases) {
    view_->SetViewCursor(c.index);
    EXPECT_EQ(Port()->cursor().shape(), c.shape) << c.index;
  }
}

TEST_F(DantrelCanvasWidget, TimerRunsOnlyWhileActive) {
  auto* tool = Use(classids::SelectRectTool);
  ASSERT_NE(tool, nullptr);
  // Switched off first to start from a known state, so the next check shows that activation is
  // what starts the timer.
  widget_->FollowActivation(false);
  EXPECT_FALSE(widget_->IsTimerRunning());
  widget_->FollowActivation(true);
  EXPECT_TRUE(widget_->IsTimerRunning());
  widget_->FollowActivation(false);
  EXPECT_FALSE(widget_->IsTimerRunning());

  // A tick moves the frame time on only while the program is active.
  app_->Deactivate();
  // The clock is moved while the program is inactive and not again after that. The second tick
  // therefore has to bring the frame time to the same 5000 that the first one left alone.
  clockMs_ = 5000;
  EXPECT_FALSE(widget_->Tick());
  EXPECT_NE(view_->FrameTimeMs(), 5000u);
  app_->Activate();
  EXPECT_TRUE(widget_->Tick());
  EXPECT_EQ(view_->FrameTimeMs(), 5000u);
}

TEST_F(DantrelCanvasWidget, DroppedFilesOpenTheFirstOnly) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString first = folder.filePath(QStringLiteral("first.png"));
  const QString second = folder.filePath(QStringLiteral("second.png"));
  // The two pictures differ in size, so the size of the scene's picture tells which file was
  // opened.
  ASSERT_TRUE(dantreltest::UniformPicture(10, 6, 0x00123456u)->SaveFile(first));
  ASSERT_TRUE(dantreltest::UniformPicture(7, 7, 0x00654321u)->SaveFile(second));

  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
  QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
  // The drag enter is sent before the drop, as in a real drag, because its acceptance is checked
  // separately.
  QCoreApplication::sendEvent(Port(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(Port(), &drop);
  ASSERT_NE(scene_->Picture(), nullptr);
  EXPECT_EQ(scene_->Picture()->Width(), 10);
  EXPECT_EQ(scene_->Picture()->Height(), 6);

  // A drag without local files is refused and changes nothing.
  QMimeData web;
  web.setUrls({QUrl(QStringLiteral("https://example.invalid/x.png"))});
  QDragEnterEvent remote(QPoint(20, 20), Qt::CopyAction, &web, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(Port(), &remote);
  EXPECT_FALSE(remote.isAccepted());
  // Still 10 pixels wide: the refused drag has left the picture from the drop in place.
  EXPECT_EQ(scene_->Picture()->Width(), 10);
}

TEST_F(DantrelCanvasWidget, AViewDestroyedFirstLeavesTheWidgetHarmless) {
  app_->DestroyControl(view_);
  // The view is gone after DestroyControl, so the fixture's pointer is cleared to keep later code
  // from using it.
  view_ = nullptr;
  EXPECT_EQ(widget_->CanvasView(), nullptr);
  EXPECT_FALSE(widget_->Tick());
  const QImage image = widget_->RenderCanvas();
  // At zoom 1 this point would be inside the picture. Without a view only the canvas colour is
  // painted.
  EXPECT_EQ(image.pixel(30, 30) & 0x00FFFFFFu, 0x00DEDEE6u);
  // Neither this press nor the wheel has an expectation after it: the test is that both return
  // without reaching for the destroyed view.
  SendMouse(QEvent::MouseButtonPress, QPoint(20, 20), Qt::LeftButton, Qt::LeftButton);
  SendWheel(120);
}

}  // namespace
