#include "platform/sdl/frontend.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <memory>

#include "platform/render.h"
#include "platform/sdl/device.h"
#include "platform/sdl/events.h"
#include "platform/sdl/mixer.h"
#include "platform/sdl/renderer.h"

namespace nb::sdl {

namespace {

double seconds_now() {
  static const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  return static_cast<double>(SDL_GetPerformanceCounter()) / frequency;
}

// The longest frame handed to the engine: after a stall (a dragged window, a debugger) the game
// resumes as if a tenth of a second had passed, instead of jumping ahead.
constexpr double kMaxFrameSeconds = 0.1;
constexpr int kMinWidth = 480, kMinHeight = 270;

Vec2 drawable_size(SDL_Renderer* r) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(r, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

Vec2 window_size(SDL_Window* w) {
  int x = 0, y = 0;
  SDL_GetWindowSize(w, &x, &y);
  return {static_cast<float>(x), static_cast<float>(y)};
}

// What the front end draws over the game: the share confirmation.
std::vector<DrawItem> share_notice(Renderer& renderer, Vec2 screen, float alpha) {
  const float px = std::max(18.f, screen.y * 0.042f);
  const Vec2 text = renderer.measure_text(SdlDevice::kShareNotice, px, true);
  const Vec2 box{text.x + px * 1.6f, text.y + px * 0.8f};
  const Rect rect = Rect::centered({screen.x / 2, screen.y - box.y * 1.1f}, box);
  DrawItem back;
  back.rect = rect;
  back.color = {0.1f, 0.12f, 0.18f, 0.82f * alpha};
  DrawItem label;
  label.kind = DrawItem::Kind::Text;
  label.rect = rect;
  label.text = SdlDevice::kShareNotice;
  label.font_px = px;
  label.color = {1, 1, 1, alpha};
  return {back, label};
}

int refresh_rate(SDL_Window* w) {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(w);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate >= 30)
    return mode.refresh_rate;
  return 60;
}

struct SdlSession {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  ~SdlSession() {
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
};

}  // namespace

int run_window(Engine& engine, const WindowOptions& options) {
  auto log = [&engine](std::string_view line) { engine.log(line); };
  // The game decides when the screen must stay awake (set_never_sleep); until then the system's.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    engine.log(std::string("Cannot start the window: ") + SDL_GetError());
    return 1;
  }
  SdlSession sdl;
  SDL_InitSubSystem(SDL_INIT_HAPTIC);

  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  sdl.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                SDL_WINDOWPOS_CENTERED, std::max(options.width, kMinWidth),
                                std::max(options.height, kMinHeight), flags);
  if (!sdl.window) {
    engine.log(std::string("Cannot open the window: ") + SDL_GetError());
    return 1;
  }
  SDL_SetWindowMinimumSize(sdl.window, kMinWidth, kMinHeight);
  sdl.renderer =
      SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!sdl.renderer) {
    engine.log(std::string("No accelerated renderer (") + SDL_GetError() +
               "), drawing in software");
    sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!sdl.renderer) {
    engine.log(std::string("Cannot draw in the window: ") + SDL_GetError());
    return 1;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(sdl.renderer, &info);
  engine.log(std::string("Drawing with the ") + (info.name ? info.name : "unknown") + " renderer");

  SdlDevice device(log, seconds_now);
  device.open_haptic();
  device.set_screen_size(drawable_size(sdl.renderer));
  engine.set_device(&device);

  if (char* dir = SDL_GetPrefPath("Numbloom", "numbloom")) {
    engine.prefs().open(std::string(dir) + "prefs.json");
    SDL_free(dir);
  } else {
    engine.log(std::string("No folder for preferences (") + SDL_GetError() +
               "): progress is not kept");
  }

  MixerAudio audio(options.assets_dir, log);
  std::string audio_error;
  if (audio.open(audio_error))
    engine.set_audio_backend(&audio);
  else
    engine.log("No audio device (" + audio_error + "), running silent");

  {
    Renderer renderer(sdl.renderer, options.assets_dir, log);
    EventRouter router(engine.input());
    const double period = 1.0 / refresh_rate(sdl.window);
    double previous = -1;
    bool running = true;
    while (running) {
      const Vec2 window = window_size(sdl.window);
      Vec2 drawable = drawable_size(sdl.renderer);
      SDL_Event event;
      while (SDL_PollEvent(&event)) {
        const EventOutcome out = router.handle(event, window, drawable);
        if (out.quit) running = false;
        if (out.toggle_fullscreen) {
          const bool full = (SDL_GetWindowFlags(sdl.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
          SDL_SetWindowFullscreen(sdl.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
        if (out.resized) drawable = drawable_size(sdl.renderer);
      }
      if (!running) break;
      device.set_screen_size(drawable);

      const double start = seconds_now();
      const double dt = previous < 0 ? period : std::clamp(start - previous, 0.0, kMaxFrameSeconds);
      previous = start;
      engine.frame(ticks_from_seconds(dt));
      if (device.quit_requested()) break;
      device.reap_children();
      if (options.each_frame) options.each_frame();

      renderer.draw(build_draw_list(engine), device.shake_offset(drawable.y));
      if (const float a = device.share_notice_alpha(); a > 0)
        renderer.draw_over(share_notice(renderer, drawable, a));
      SDL_RenderPresent(sdl.renderer);

      // Vsync paces the loop where it works; elsewhere (no vsync, a hidden window) this does.
      const double spent = seconds_now() - start;
      if (spent < period - 0.001) SDL_Delay(static_cast<Uint32>((period - spent) * 1000));
    }
  }
  engine.set_audio_backend(nullptr);
  engine.set_device(nullptr);
  return 0;
}

bool save_screenshot(Engine& engine, const std::string& assets_dir, const std::string& path,
                     std::string& error) {
  SurfacePtr frame = render_frame(engine, assets_dir, error);
  if (!frame) return false;
  // The window has no alpha either; an RGB file says so.
  SurfacePtr rgb(SDL_ConvertSurfaceFormat(frame.get(), SDL_PIXELFORMAT_RGB24, 0));
  if (!rgb || IMG_SavePNG(rgb.get(), path.c_str()) != 0) {
    error = "cannot save " + path + ": " + IMG_GetError();
    return false;
  }
  return true;
}

}  // namespace nb::sdl
