#include "platform/sdl/web.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace nb::sdl::web {

namespace {

Engine* g_engine = nullptr;

// The browser's side of the device services. (clang-format would break the JavaScript.)
// clang-format off
EM_JS(void, open_url_js, (const char* url), {
  window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
});

EM_JS(int, share_js, (const char* subject, const char* text), {
  var title = UTF8ToString(subject), body = UTF8ToString(text);
  var copy = function() {
    if (navigator.clipboard) navigator.clipboard.writeText(body).catch(function() {});
  };
  if (!navigator.share) {
    copy();
    return 0;
  }
  // A closed share sheet is the parent's choice; a refused one falls back to the clipboard.
  navigator.share({title: title, text: body}).catch(function(e) {
    if (!e || e.name !== "AbortError") copy();
  });
  return 1;
});

EM_JS(int, vibrate_js, (int milliseconds), {
  return navigator.vibrate && navigator.vibrate(milliseconds) ? 1 : 0;
});

EM_JS(int, online_js, (), { return navigator.onLine ? 1 : 0; });
// clang-format on

std::function<bool()>& current_frame() {
  static std::function<bool()> frame;
  return frame;
}

// The game's own time per frame, for the page to report.
double g_frame_ms = 0, g_frame_ms_max = 0;
int g_frames = 0;

void run_one(void*) {
  static bool first = true;
  const double start = emscripten_get_now();
  const bool go_on = current_frame()();
  const double spent = emscripten_get_now() - start;
  g_frame_ms += spent;
  g_frame_ms_max = std::max(g_frame_ms_max, spent);
  ++g_frames;
  if (first) {
    first = false;
    EM_ASM({ Module.numbloomFirstFrame(); });
  }
  if (go_on) return;
  emscripten_cancel_main_loop();
  g_engine = nullptr;
  EM_ASM({ Module.numbloomRestart(); });
}

}  // namespace

void run_frames(Engine& engine, std::function<bool()> frame) {
  g_engine = &engine;
  current_frame() = std::move(frame);
  // Zero frames per second: the browser's display refresh paces the loop. Simulating an infinite
  // loop keeps the caller's stack (the engine, the window) alive while the browser runs frames.
  emscripten_set_main_loop_arg(run_one, nullptr, 0, 1);
  std::abort();  // not reached: the call above unwinds to the browser
}

void fit_window(SDL_Window* window) {
  double css_w = 0, css_h = 0;
  if (emscripten_get_element_css_size("#canvas", &css_w, &css_h) != EMSCRIPTEN_RESULT_SUCCESS)
    return;
  const int w = static_cast<int>(std::lround(css_w)), h = static_cast<int>(std::lround(css_h));
  int now_w = 0, now_h = 0;
  SDL_GetWindowSize(window, &now_w, &now_h);
  if (w > 0 && h > 0 && (w != now_w || h != now_h)) SDL_SetWindowSize(window, w, h);
}

void persist() {
  EM_ASM({ Module.numbloomPersist(); });
}

void open_url(const std::string& url) {
  open_url_js(url.c_str());
}

bool share(const std::string& subject, const std::string& text) {
  return share_js(subject.c_str(), text.c_str()) != 0;
}

bool vibrate(int milliseconds) {
  return vibrate_js(milliseconds) != 0;
}

bool online() {
  return online_js() != 0;
}

}  // namespace nb::sdl::web

// What the page's script and the browser test ask of the running game.
extern "C" {

// The centre of the first shown object of that name or path, in canvas pixels, as "x y"; empty
// when there is none (or no game is running).
EMSCRIPTEN_KEEPALIVE const char* numbloom_locate(const char* name) {
  static char answer[64];
  answer[0] = '\0';
  const nb::Object* object =
      nb::sdl::web::g_engine && name ? nb::sdl::web::g_engine->find(name) : nullptr;
  if (object) {
    const nb::Vec2 at = object->world_position();
    std::snprintf(answer, sizeof answer, "%.1f %.1f", at.x, at.y);
  }
  return answer;
}

// Where the game's controls are, for the page to keep its own button off them: the rectangles of
// the shown objects that take touches, in canvas pixels, as "x y w h" joined by ";". A receiver
// that covers a quarter of the screen or more (a backdrop, a scrolled landscape, a panel's
// blocker) is no control that a button could hide.
EMSCRIPTEN_KEEPALIVE const char* numbloom_controls() {
  static std::string answer;
  answer.clear();
  const nb::Engine* engine = nb::sdl::web::g_engine;
  if (!engine) return answer.c_str();
  const nb::Vec2 screen = engine->screen_size();
  for (const auto& drawn : engine->draw_list()) {
    if (!drawn.touchable || !nb::Input::receives_touch(*drawn.object)) continue;
    const nb::Rect r = drawn.object->world_rect();
    if (r.empty() || r.w * r.h >= screen.x * screen.y / 4) continue;
    char one[96];
    std::snprintf(one, sizeof one, "%s%.0f %.0f %.0f %.0f", answer.empty() ? "" : ";", r.x, r.y,
                  r.w, r.h);
    answer += one;
  }
  return answer.c_str();
}

// Frames run, their mean and longest time in milliseconds since the last call, as "n mean max".
EMSCRIPTEN_KEEPALIVE const char* numbloom_frame_times() {
  using namespace nb::sdl::web;
  static char answer[64];
  std::snprintf(answer, sizeof answer, "%d %.3f %.3f", g_frames,
                g_frames ? g_frame_ms / g_frames : 0.0, g_frame_ms_max);
  g_frame_ms = g_frame_ms_max = 0;
  g_frames = 0;
  return answer;
}
}
