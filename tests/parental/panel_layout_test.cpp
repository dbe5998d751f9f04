// The grown-up panels on a 420 dpi phone 1080 px high, at every shape from 4:3 to 21:9: every
// control takes a finger (48 dp of touch area, not only of drawing), every label lies inside its
// panel's dotted rim, and every panel lies on the screen.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "parental/parent_gate.h"
#include "platform/sdl/renderer.h"
#include "services/json_controller.h"
#include "services/progress.h"
#include "tests/parental/parental_world.h"

namespace nb::test {
namespace {

using parental::ParentGate;

constexpr float kPixelsPerDp = 420.f / 160.f;

// Inside the dotted rim of the panel art (1400x800: 80 from the sides, 72 from the top, 106 from
// the bottom).
Rect rim_of(const Object& window) {
  const Rect r = window.world_rect();
  return {r.x + r.w * 80 / 1400, r.y + r.h * 72 / 800, r.w * (1 - 160.f / 1400),
          r.h * (1 - 178.f / 800)};
}

bool inside(const Rect& a, const Rect& b) {
  return a.x >= b.x && a.y >= b.y && a.x + a.w <= b.x + b.w && a.y + a.h <= b.y + b.h;
}

// Measures text as the window draws it, with the game's own fonts.
class TextMeasure {
 public:
  TextMeasure() {
    m_surface.reset(SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGB888));
    m_sdl = SDL_CreateSoftwareRenderer(m_surface.get());
    m_renderer = std::make_unique<sdl::Renderer>(m_sdl, NUMBLOOM_ASSETS, [](std::string_view) {});
  }
  ~TextMeasure() {
    m_renderer.reset();
    SDL_DestroyRenderer(m_sdl);
  }
  // Where the letters of a label land on the screen.
  Rect ink(const Object& o, const Text& t) {
    const Rect r = o.world_rect();
    const Vec2 size = m_renderer->measure_text(t.text(), t.font_size * o.world_scale().y, t.bold);
    float x = r.x + (r.w - size.x) / 2;
    if (t.align == Align::Left) x = r.x;
    if (t.align == Align::Right) x = r.x + r.w - size.x;
    return {x, r.y + (r.h - size.y) / 2, size.x, size.y};
  }

 private:
  sdl::SurfacePtr m_surface;
  SDL_Renderer* m_sdl = nullptr;
  std::unique_ptr<sdl::Renderer> m_renderer;
};

void walk(Object& o, const std::function<void(Object&)>& visit) {
  if (!o.shown_self()) return;
  visit(o);
  for (auto& c : o.children()) walk(*c, visit);
}

// Every subject played a lot, at the first try or not, every test taken and passed many times.
void fill_record() {
  auto& progress = *services::Progress::instance.get();
  for (int i = 0; i < 1234; ++i) {
    for (const auto& s : services::kActivities) progress.answered(s.id, i % 3 != 0);
    if (i < 12)
      for (const auto& s : services::kTests) progress.test_done(s.id, true);
  }
}

Object* open_progress(ParentalWorld& w) {
  w.open_settings();
  w.game.driver.tap(*w.game.find("progress_btn"));
  return w.gate().Progress_panel->find_child("window");
}

struct Panel {
  const char* name;
  bool first_start;
  // Brings the panel up and returns its window.
  std::function<Object*(ParentalWorld&)> open;
};

const Panel kPanels[] = {
    {"gate under the settings button", false,
     [](ParentalWorld& w) {
       w.open("setting_btn");
       return w.gate().window_anchor->find_child("window");
     }},
    {"gate under the rate button", false,
     [](ParentalWorld& w) {
       w.open("rate_btn");
       return w.gate().window_anchor->find_child("window");
     }},
    {"gate for a link, in the middle", true,
     [](ParentalWorld& w) {
       w.game.driver.tap(*w.game.find("privacyPanel/window/privacyPolicyLinkOpen"));
       return w.gate().window_anchor->find_child("window");
     }},
    {"settings", false,
     [](ParentalWorld& w) {
       w.open_settings();
       return w.gate().Setting_Panel->find_child("window");
     }},
    {"settings, armed to start afresh", false,
     [](ParentalWorld& w) {
       w.open_settings();
       w.game.driver.tap(*w.game.find("start_afresh"));
       return w.gate().Setting_Panel->find_child("window");
     }},
    {"more apps, empty", false,
     [](ParentalWorld& w) {
       w.open("moreapp_btn");
       w.game.run_for(0.4);
       return w.gate().Moreapp_panel->find_child("window");
     }},
    {"progress, nothing played yet", false, [](ParentalWorld& w) { return open_progress(w); }},
    {"progress of activities, long numbers", false,
     [](ParentalWorld& w) {
       fill_record();
       return open_progress(w);
     }},
    {"progress of tests, long numbers", false,
     [](ParentalWorld& w) {
       fill_record();
       Object* window = open_progress(w);
       w.game.driver.tap(*w.game.find("progress_view"));
       return window;
     }},
    {"privacy", true, [](ParentalWorld& w) { return w.gate().privacyPanel->find_child("window"); }},
    {"exit", false,
     [](ParentalWorld& w) {
       w.game.driver.back();
       w.game.run_for(5.2);
       return w.gate().Exit_panel->find_child("window");
     }},
};

TEST(PanelLayout, EveryControlTakesAFingerAndEveryLabelStaysInsideItsPanelOnEveryShape) {
  TextMeasure measure;
  for (Vec2 screen : {Vec2{1440, 1080}, Vec2{1920, 1080}, Vec2{2340, 1080}, Vec2{2520, 1080}}) {
    for (const Panel& panel : kPanels) {
      SCOPED_TRACE(std::string(panel.name) + " at " + std::to_string(static_cast<int>(screen.x)));
      ParentalWorld world({.screen = screen, .privacy_accepted = !panel.first_start});
      Object* window = panel.open(world);
      ASSERT_NE(window, nullptr);
      world.game.driver.step();
      ASSERT_TRUE(window->shown());
      EXPECT_TRUE(inside(window->world_rect(), {0, 0, screen.x, screen.y})) << "off the screen";
      const Rect rim = rim_of(*window);
      int controls = 0, labels = 0;
      walk(*window, [&](Object& o) {
        if (o.get<Button>()) {
          ++controls;
          const Rect r = o.world_rect();
          EXPECT_GE(std::min(r.w, r.h) / kPixelsPerDp, 48) << o.name();
        }
        if (auto* t = o.get<Text>(); t && !t->text().empty()) {
          ++labels;
          EXPECT_TRUE(inside(measure.ink(o, *t), rim)) << o.name() << " \"" << t->text() << "\"";
        }
      });
      EXPECT_GE(controls, 1);
      EXPECT_GE(labels, 1);
    }
  }
}

// The grown-up buttons and the toggles of the home screen: a grown-up's finger anywhere on 48 dp
// around each finds that button and nothing else, and no activity of the child's comes near them,
// wherever the landscape has been scrolled to.
TEST(PanelLayout, TheHomeScreensCornerButtonsTakeAFingerClearOfTheActivitiesOnEveryShape) {
  const char* grown_up[] = {"setting_btn", "share_btn", "rate_btn",
                            "moreapp_btn", "music_btn", "sound_btn"};
  const char* childs[] = {"Counting_btn", "Compare_btn",     "Arrangement_btn",
                          "Addition_btn", "Subtraction_btn", "Practice_btn"};
  for (Vec2 screen : {Vec2{1440, 1080}, Vec2{1920, 1080}, Vec2{2340, 1080}, Vec2{2520, 1080}}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(screen.x)));
    ParentalWorld world({.screen = screen});
    Input& input = world.game.engine.input();
    const float half = 48 * kPixelsPerDp / 2;
    for (const char* name : grown_up) {
      Object& button = *world.game.find(name);
      const Vec2 c = button.world_rect().center();
      const Rect finger{c.x - half, c.y - half, 2 * half, 2 * half};
      EXPECT_TRUE(inside(finger, {0, 0, screen.x, screen.y})) << name;
      for (Vec2 at : {c, Vec2{finger.x, finger.y}, Vec2{finger.right(), finger.y},
                      Vec2{finger.x, finger.bottom()}, Vec2{finger.right(), finger.bottom()}}) {
        Object* hit = input.hit(at);
        while (hit && hit != &button) hit = hit->parent();
        EXPECT_EQ(hit, &button) << name << " at " << at.x << "," << at.y;
      }
      for (float scrolled : {0.f, 1.f}) {
        world.game.driver.scroll(*world.game.find("scrollRect")->get<ScrollView>(), scrolled);
        world.game.driver.step();
        for (const char* other : childs)
          EXPECT_FALSE(finger.intersects(world.game.find(other)->world_rect()))
              << name << " and " << other << " scrolled to " << scrolled;
      }
    }
  }
}

// The catalogue's entries are made from a template: its buttons take a finger too.
TEST(PanelLayout, AMoreAppsEntrysButtonsTakeAFingerOnEveryShape) {
  for (Vec2 screen : {Vec2{1440, 1080}, Vec2{2520, 1080}}) {
    ParentalWorld world({.screen = screen});
    Object* entry = services::JSon_Controller::instance_JSon_Controller->more_obj.get();
    ASSERT_NE(entry, nullptr);
    for (Object* o : {entry, entry->find_child("install")}) {
      const Rect r = o->world_rect();
      EXPECT_GE(std::min(r.w, r.h) / kPixelsPerDp, 48) << o->name() << " at " << screen.x;
    }
  }
}

}  // namespace
}  // namespace nb::test
