#include "platform/sdl/web.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace nb::sdl::web {

namespace {

Engine* g_engine = nullptr;

std::function<bool()>& current_frame() {
  static std::function<bool()> frame;
  return frame;
}

void run_one(void*) {
  if (current_frame()()) return;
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
  EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener,noreferrer"); }, url.c_str());
}

bool share(const std::string& subject, const std::string& text) {
  return EM_ASM_INT(
             {
               var title = UTF8ToString($0), text = UTF8ToString($1);
               var copy = function() {
                 if (navigator.clipboard) navigator.clipboard.writeText(text).catch(function() {});
               };
               if (navigator.share) {
                 // A closed share sheet is the parent's choice; a refused one falls back.
                 navigator.share({title : title, text : text}).catch(function(e) {
                   if (e && e.name != "AbortError") copy();
                 });
                 return 1;
               }
               copy();
               return 0;
             },
             subject.c_str(), text.c_str()) != 0;
}

bool vibrate(int milliseconds) {
  return EM_ASM_INT(
             {
               if (!navigator.vibrate) return 0;
               return navigator.vibrate($0) ? 1 : 0;
             },
             milliseconds) != 0;
}

bool online() {
  return EM_ASM_INT({ return navigator.onLine ? 1 : 0; }) != 0;
}

}  // namespace nb::sdl::web

// What the page's script and the browser test ask of the running game.
extern "C" {

// The centre of the first shown object of that name or path, in canvas pixels, as "x y"; empty
// when there is none (or no game is running).
EMSCRIPTEN_KEEPALIVE const char* numbloom_locate(const char* name) {
  static char answer[64];
  answer[0] = '\0';
  const nb::Object* object = nb::sdl::web::g_engine && name ? nb::sdl::web::g_engine->find(name)
                                                           : nullptr;
  if (object) {
    const nb::Vec2 at = object->world_position();
    std::snprintf(answer, sizeof answer, "%.1f %.1f", at.x, at.y);
  }
  return answer;
}
}
