// A win line that reads a statement draws its signs as tall as its digits and level with them,
// keeps its whole text for scripts, and draws a line without signs as it stands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "activities/framework/activity_scene.h"
#include "platform/render.h"
#include "tests/platform/harness.h"
#include "tests/platform/sdl/sdl_test_util.h"

namespace nb::test {
namespace {

using sdl::test::pixel;
using sdl::test::Rgb;

struct Ink {
  int top = 1 << 30, bottom = -1;
  int height() const { return bottom - top + 1; }
  float middle() const { return (top + bottom) / 2.f; }
};

// The dark blue ink in columns [x0, x1) of the picture, inside the white outline.
Ink ink_in(const SDL_Surface* s, int x0, int x1) {
  Ink k;
  for (int y = 0; y < s->h; ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, s->w); ++x) {
      const Rgb p = pixel(s, x, y);
      if (p.b > 120 && p.r < 90) k.top = std::min(k.top, y), k.bottom = std::max(k.bottom, y);
    }
  return k;
}

TEST(StatementLine, SignsStandAsTallAsTheDigitsAndLevelWithThem) {
  sdl::test::TempAssets assets;
  if (!assets.copy_fonts(NUMBLOOM_ASSETS)) GTEST_SKIP() << "the built fonts are needed";
  World world;
  Object& line = world.canvas().add_child("win__itom_text");
  line.set_size({1100, 110});
  auto& text = line.add<Text>();
  text.font_size = 88;
  text.color = Color::rgb(40, 92, 170);
  text.outline = Color::rgb(255, 255, 255);
  line.add<activities::StatementLine>();

  for (const std::string statement : {"7 > 3", "2 < 8", "4 = 4"}) {
    SCOPED_TRACE(statement);
    text.set_text(statement);
    world.driver.step();
    const auto items = build_draw_list(world.engine);
    std::vector<DrawItem> words;
    for (const DrawItem& d : items)
      if (d.kind == DrawItem::Kind::Text) words.push_back(d);
    // The three words, left to right, not the whole line again.
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0].text + " " + words[1].text + " " + words[2].text, statement);
    EXPECT_LT(words[0].rect.x + words[0].rect.w, words[1].rect.x + 1);
    EXPECT_LT(words[1].rect.x + words[1].rect.w, words[2].rect.x + 1);
    EXPECT_EQ(text.text(), statement);

    std::string error;
    auto picture = sdl::render_items(words, 1920, 1080, assets.dir(), nullptr, {}, error);
    ASSERT_TRUE(picture) << error;
    Ink ink[3];
    for (int i = 0; i < 3; ++i)
      ink[i] = ink_in(picture.get(), static_cast<int>(words[i].rect.x),
                      static_cast<int>(words[i].rect.x + words[i].rect.w));
    const Ink digit = ink[0];
    ASSERT_GT(digit.height(), 40);
    // "=" is two bars, so it is as wide as a digit rather than as tall.
    if (words[1].text != "=") {
      EXPECT_NEAR(ink[1].height(), digit.height(), digit.height() * 0.08f);
    } else {
      EXPECT_GT(ink[1].height(), digit.height() * 0.45f);
    }
    EXPECT_NEAR(ink[1].middle(), digit.middle(), digit.height() * 0.06f);
  }

  // A line without signs ("6 Balloon") is drawn by the label itself.
  text.set_text("6 Balloon");
  world.driver.step();
  int drawn = 0;
  for (const DrawItem& d : build_draw_list(world.engine))
    if (d.kind == DrawItem::Kind::Text) {
      ++drawn;
      EXPECT_EQ(d.text, "6 Balloon");
    }
  EXPECT_EQ(drawn, 1);
}

}  // namespace
}  // namespace nb::test
