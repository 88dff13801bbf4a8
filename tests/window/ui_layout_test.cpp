// The UI without drawing: rect placement and canvas scaling, what a tap hits, the pointer's
// press-drag-release rules for buttons and sliders, and the overlays in front of it all.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/ui/ui_draw_overlay.h"
#include "engine/ui/ui_draw_pointer.h"
#include "tests/support/harness.h"

using namespace br;
using br::testing::Harness;

namespace {

// Compares field by field, so a failure shows which coordinate is off; the 0.01 pixel tolerance
// absorbs float rounding in anchor and scale arithmetic.
void expect_rect(const UiRect& r, UiRect want) {
  EXPECT_NEAR(r.x, want.x, 0.01f);
  EXPECT_NEAR(r.y, want.y, 0.01f);
  EXPECT_NEAR(r.w, want.w, 0.01f);
  EXPECT_NEAR(r.h, want.h, 0.01f);
}

struct Rect {
  Vec3 amin, amax, offset, size;
};
Rect rect(Vec3 amin, Vec3 amax, Vec3 offset, Vec3 size) { return {amin, amax, offset, size}; }

TEST(UiLayout, RectsSitByAnchorsOffsetAndSizeScaledByTheCanvas) {
  struct Case {
    const char* what;
    Rect rt;
    UiRect parent;
    float scale;
    UiRect want;
  };
  const UiRect screen{0, 0, 1280, 720};
  // Anchors are fractions of the parent with y up, the offset moves the rect's centre, and the
  // size is added to the span between the anchors; results have y down. For "bottom-right at half
  // scale" the anchor is the corner (640, 360), the scaled offset puts the centre at (585, 330),
  // and a 90 x 40 rect starts at (540, 310). In "stretched with a margin" the span is 1280, so a
  // size of -20 leaves 1260. A negative width ends at 0 with the centre kept at 640.
  const Case cases[] = {
      {"centred", rect({0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {}, {100, 40, 0}), screen, 1, {590, 340, 100, 40}},
      {"top-left, y up", rect({0, 1, 0}, {0, 1, 0}, {170, -60, 0}, {300, 80, 0}), screen, 1, {20, 20, 300, 80}},
      {"stretched with a margin", rect({0, 0, 0}, {1, 1, 0}, {}, {-20, -20, 0}), screen, 1, {10, 10, 1260, 700}},
      {"a bar along the top", rect({0, 1, 0}, {1, 1, 0}, {0, -36, 0}, {0, 72, 0}), screen, 1, {0, 0, 1280, 72}},
      {"bottom-right at half scale", rect({1, 0, 0}, {1, 0, 0}, {-110, 60, 0}, {180, 80, 0}), {0, 0, 640, 360}, 0.5f,
       {540, 310, 90, 40}},
      {"inside a parent", rect({0, 0, 0}, {0.5f, 1, 0}, {}, {}), {100, 50, 200, 100}, 1, {100, 50, 100, 100}},
      {"shrunk past nothing", rect({0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {}, {-50, 10, 0}), screen, 1, {640, 355, 0, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RectTransform rt;
    rt.anchor_min = c.rt.amin;
    rt.anchor_max = c.rt.amax;
    rt.offset = c.rt.offset;
    rt.size = c.rt.size;
    expect_rect(place_rect(&rt, c.parent, c.scale), c.want);
  }
  // Without a RectTransform the parent's rect comes back as it is, and the scale of 2 is not
  // applied to it.
  expect_rect(place_rect(nullptr, {5, 6, 7, 8}, 2), {5, 6, 7, 8});
}

TEST(UiLayout, CanvasScaleKeepsProportionsFromPhoneToDesktop) {
  Canvas c;  // 1280 x 720 reference
  EXPECT_FLOAT_EQ(canvas_scale(c, 1280, 720), 1);
  EXPECT_FLOAT_EQ(canvas_scale(c, 640, 360), 0.5f);
  EXPECT_FLOAT_EQ(canvas_scale(c, 1920, 1080), 1.5f);
  // The width ratio is 1.875 and the height ratio 1.5; the expected value is their geometric mean,
  // the square root of 2.8125. The plain average, 1.6875, would fall outside the tolerance.
  EXPECT_NEAR(canvas_scale(c, 2400, 1080), 1.677f, 0.001f) << "a 20:9 phone: between its width and height ratios";
  c.reference_width = 0;
  EXPECT_FLOAT_EQ(canvas_scale(c, 1280, 720), 1) << "a bad reference size scales nothing";
}

// Expects `rt` as four vectors in the order anchorMin, anchorMax, offset, size, and `comps` as an
// array, since the RectTransform is inserted at its front.
json ui_object(const std::string& name, json rt, json comps, json children = json::array(), bool active = true) {
  json placed = {{"type", "RectTransform"}, {"anchorMin", rt[0]}, {"anchorMax", rt[1]}, {"offset", rt[2]}, {"size", rt[3]}};
  comps.insert(comps.begin(), placed);
  return {{"name", name}, {"active", active}, {"components", comps}, {"children", children}};
}

// The anchor is the top-left corner and offsets grow upwards, hence the negated y. For example
// (200, 200, 200, 100) covers x 100..300 and y 150..250.
json at_point(float x, float y, float w, float h) {
  // A rect of w x h whose centre is at (x, y) pixels from the top-left of 1280 x 720.
  return json::array({{0, 1, 0}, {0, 1, 0}, {x, -y, 0}, {w, h, 0}});
}

// The target is the id of the audio object, not its name, so each click that runs raises the play
// count the tests read.
json play_call() { return json::array({{{"target", "sound"}, {"component", "AudioSource"}, {"operation", "Play"}}}); }

// The layout is taken once, at the reference size, so scale is 1 and tap positions are the same
// pixels as in the scene below. Its elements refer to objects of the harness's world, so the
// harness is declared first and destroyed last.
class UiTaps : public ::testing::Test {
 protected:
  void SetUp() override {
    // The panel is drawn first, behind the controls beside it.
    json controls = {
        ui_object("Go", at_point(200, 200, 200, 100),
                  {{{"type", "Image"}}, {{"type", "Button"}, {"onClick", play_call()}}},
                  {{{"name", "Caption"}, {"components", {{{"type", "Text"}, {"text", "Go"}}}}}}),
        ui_object("Locked", at_point(600, 200, 200, 100), {{{"type", "Image"}}, {{"type", "Button"}, {"interactable", false}, {"onClick", play_call()}}}),
        ui_object("Volume", at_point(640, 500, 400, 40), {{{"type", "Slider"}, {"minValue", 0}, {"maxValue", 10}}}),
        ui_object("Gone", at_point(1000, 200, 200, 100), {{{"type", "Image"}}, {{"type", "Button"}, {"onClick", play_call()}}}, json::array(), false),
        // Covers the right half of Go; drawn after it, so on top.
        ui_object("Cover", at_point(275, 200, 50, 100), {{{"type", "Image"}}}),
    };
    // Stretched over the canvas and shrunk by 200 x 100, the panel covers x 100..1180 and y
    // 50..670. The border left around it is where the tests tap, at (50, 20), to miss the UI.
    controls.insert(controls.begin(), ui_object("Panel", json::array({{0, 0, 0}, {1, 1, 0}, {0, 0, 0}, {-200, -100, 0}}), {{{"type", "Image"}}}));
    json objects = {
        {{"id", "canvas"}, {"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}, {"children", controls}},
        {{"id", "sound"}, {"name", "Sound"}, {"components", {{{"type", "AudioSource"}}}}},
    };
    h.load_json({{"name", "Taps"}, {"objects", objects}});
    layout = layout_ui(h.world, 1280, 720);
    sound = h.at("/Sound").get_component<AudioSource>();
  }
  const UiElement* hit(float x, float y) { return pick(layout, x, y); }

  Harness h;
  UiLayout layout;
  AudioSource* sound = nullptr;
};

TEST_F(UiTaps, ATapHitsTheTopmostImageAndWorksTheNearestControlAboveIt) {
  ASSERT_NE(hit(150, 200), nullptr);
  EXPECT_EQ(hit(150, 200)->object->name(), "Go") << "the caption lets the tap through to its button's image";
  EXPECT_EQ(hit(150, 200)->tap_button->object().name(), "Go");
  // x = 280 lies in both Go (100..300) and Cover (250..300), so the drawing order decides. Cover
  // has no button of its own, and Go is its sibling, not its parent, so no control is found for
  // the tap.
  EXPECT_EQ(hit(280, 200)->object->name(), "Cover") << "what is drawn over the button takes the tap";
  EXPECT_FALSE(hit(280, 200)->tap_button);
  EXPECT_EQ(hit(1000, 200)->object->name(), "Panel") << "an inactive button is not there";
  EXPECT_EQ(hit(50, 20), nullptr) << "outside the panel the tap reaches the scene";
}

TEST_F(UiTaps, PressAndReleaseOnTheSameButtonClicksOnce) {
  UiPointer p;
  EXPECT_TRUE(p.press(layout, 150, 200));
  EXPECT_EQ(p.pressed_button(), hit(150, 200)->tap_button.get()) << "shown pressed";
  // The release point may differ from the press point as long as both pick the same button. The
  // result tells whether a click ran, unlike that of press, which tells whether the UI took the
  // tap.
  EXPECT_TRUE(p.release(layout, 160, 210));
  EXPECT_EQ(sound->play_count(), 1);
  EXPECT_EQ(p.pressed_button(), nullptr);

  // Slid off before the release: no click, and no pressed look while off.
  EXPECT_TRUE(p.press(layout, 150, 200));
  p.move(layout, 50, 20);
  EXPECT_EQ(p.pressed_button(), nullptr);
  EXPECT_FALSE(p.release(layout, 50, 20));
  // Pressed elsewhere, released on it: no click either.
  EXPECT_TRUE(p.press(layout, 900, 600));
  // (900, 600) is bare panel: the press is taken by the UI although there is no button to
  // remember, so the later release over Go has nothing to match.
  EXPECT_FALSE(p.release(layout, 150, 200));
  // Released on the cover over the button: no click.
  p.press(layout, 150, 200);
  // (280, 200) is still within Go's rect; the click is refused because the release goes by the
  // topmost element there.
  EXPECT_FALSE(p.release(layout, 280, 200));
  EXPECT_EQ(sound->play_count(), 1);
}

TEST_F(UiTaps, ANonInteractableButtonTakesTheTapAndRunsNothing) {
  UiPointer p;
  EXPECT_TRUE(p.press(layout, 600, 200)) << "the tap does not fall through to the scene";
  EXPECT_FALSE(p.release(layout, 600, 200));
  EXPECT_EQ(sound->play_count(), 0);
  EXPECT_FALSE(p.press(layout, 50, 20));
}

TEST_F(UiTaps, DraggingASliderSetsItsValueAlongItsWidth) {
  auto* slider = h.at("/Canvas/Volume").get_component<Slider>();
  UiPointer p;
  EXPECT_TRUE(p.press(layout, 540, 500));  // a quarter along 440..840
  // The press itself sets the value, before any move: (540 - 440) / 400 is 0.25, and a quarter of
  // the range 0..10 is 2.5.
  EXPECT_FLOAT_EQ(slider->value(), 2.5f);
  EXPECT_EQ(p.held_slider(), slider);
  // The point is far outside the slider's rect, so this works only because the press captured the
  // slider until release.
  p.move(layout, 2000, 900);
  EXPECT_FLOAT_EQ(slider->value(), 10) << "clamped at the end, wherever the pointer goes";
  p.release(layout, 2000, 900);
  EXPECT_EQ(p.held_slider(), nullptr);
  slider->interactable = false;
  // The left end would set the value to 0 if the slider took the press; staying at 10 shows it was
  // ignored.
  p.press(layout, 440, 500);
  EXPECT_FLOAT_EQ(slider->value(), 10);
}

TEST(UiLayoutCanvases, DisabledCanvasesHideAllAndSortOrderStacksThem) {
  Harness h;
  auto canvas = [](const std::string& name, int order, bool enabled) {
    return json{{"name", name},
                {"components", {{{"type", "Canvas"}, {"sortOrder", order}, {"enabled", enabled}}}},
                {"children", {{{"name", "Fill"}, {"components", {{{"type", "Image"}}}}}}}};
  };
  // Off has the highest order, so it would come last and take the tap if its disabled canvas were
  // laid out. The input order is front first, so the sort has to swap the other two.
  h.load_json({{"name", "Canvases"}, {"objects", {canvas("Front", 5, true), canvas("Back", 0, true), canvas("Off", 9, false)}}});
  UiLayout layout = layout_ui(h.world, 800, 600);
  std::vector<std::string> order;
  // Elements are in drawing order, back to front, and each canvas holds a single image, so the
  // parents' names give the canvas order.
  for (const auto& e : layout.elements) order.push_back(e.object->parent()->name());
  EXPECT_EQ(order, (std::vector<std::string>{"Back", "Front"}));
  EXPECT_EQ(pick(layout, 10, 10)->object->parent()->name(), "Front");
}

TEST(UiOverlays, OverlaysTakeTapsOnWhatTheyCoveredAndSeeTheirButtonsTapped) {
  UiOverlays layers;
  int closes = 0;
  bool showing = true;
  const UiRect close_rect{1200, 20, 60, 60};
  // The callback runs at each paint and describes the overlay afresh. A tap made between two
  // paints is reported by `button` in the next one, so the counts below change after a paint, not
  // after the release.
  int token = layers.add([&](OverlayPainter& p) {
    if (!showing) return;
    p.block({0, 0, p.width(), p.height()});
    p.box({0, 0, p.width(), p.height()}, {0, 0, 0, 0.8f});
    p.label({0, 300, p.width(), 100}, "Test Ad", 40 * p.scale(), {1, 1, 1, 1});
    if (p.button(close_rect)) ++closes, showing = false;
  });
  EXPECT_FALSE(layers.press(10, 10)) << "nothing is covered before the first drawn frame";
  layers.release(10, 10);
  auto shapes = layers.paint(1280, 720);
  // The two shapes are the box and the label; `block` and `button` add none, they only concern
  // taps.
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_EQ(shapes[1].text, "Test Ad");

  EXPECT_TRUE(layers.press(10, 10)) << "a full-screen ad blocks the UI below";
  layers.release(10, 10);
  layers.paint(1280, 720);
  EXPECT_EQ(closes, 0) << "a tap beside the close button closes nothing";

  EXPECT_TRUE(layers.press(1220, 40));
  layers.release(1230, 50);
  layers.paint(1280, 720);
  EXPECT_EQ(closes, 1);
  // The paint that saw the tap had already blocked the screen before closing. This one returns
  // early and blocks nothing, which frees the area for the press below.
  layers.paint(1280, 720);
  EXPECT_EQ(closes, 1) << "a tap counts once";
  EXPECT_FALSE(layers.press(10, 10)) << "once closed it covers nothing";

  // An overlay that fails is logged; one that removes itself is safe.
  Log::set_echo(false);
  // Cleared so that the message found below can only come from the paint that follows.
  Log::clear();
  layers.remove(token);
  layers.add([](OverlayPainter&) { throw std::runtime_error("broken banner"); });
  // 3 is this overlay's own token, the third handed out; removing the first did not free its
  // number for reuse. The overlay thus erases itself while the paint is still going through the
  // list.
  layers.add([&](OverlayPainter&) { layers.remove(3); });
  layers.paint(1280, 720);
  EXPECT_TRUE(Log::contains("broken banner"));
  // The one left is the overlay that throws: a failure is logged but does not unregister it.
  EXPECT_EQ(layers.size(), 1u);
}

}  // namespace
