#include "platform/sdl/frontend.h"

#include <SDL.h>
#include <SDL_image.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/render.h"
#include "platform/sdl/backdrop.h"
#include "platform/sdl/device.h"
#include "platform/sdl/events.h"
#include "platform/sdl/frame_pacer.h"
#include "platform/sdl/mixer.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/screen.h"
#include "platform/sdl/window_fit.h"
#ifdef __EMSCRIPTEN__
#include "platform/sdl/web.h"
#endif

namespace nb::sdl {

namespace {

double seconds_now() {
  static const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  return static_cast<double>(SDL_GetPerformanceCounter()) / frequency;
}

// The longest frame handed to the engine: after a stall (a dragged window, a debugger) the game
// resumes as if a tenth of a second had passed, instead of jumping ahead.
constexpr double kMaxFrameSeconds = 0.1;
// The longest sleep when nothing at all is due: work done off the frame loop and input wake it
// sooner, so this only bounds how long a finished child process of the device waits to be reaped.
constexpr double kMaxWaitSeconds = 10.0;
// A planned sleep this long means nothing moves at the refresh rate: at most slow drift, which a
// few milliseconds' stall of the loop does not show.
constexpr double kIdleSeconds = 0.05;
// A planned sleep this long means a still screen.
constexpr double kStillSeconds = 0.5;
constexpr int kMinWidth = 480, kMinHeight = 270;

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

// Without a display SDL falls back to drawing off screen, and the game would run unseen. Empty
// when there is a display, or when a driver was asked for by name (SDL_VIDEODRIVER).
std::string missing_display() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (SDL_getenv("SDL_VIDEODRIVER") || !driver ||
      (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0))
    return {};
  const char* x11 = SDL_getenv("DISPLAY");
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  if ((!x11 || !*x11) && (!wayland || !*wayland))
    return "neither DISPLAY nor WAYLAND_DISPLAY is set";
  std::string named;
  if (x11 && *x11) named += std::string("DISPLAY=") + x11;
  if (wayland && *wayland)
    named += std::string(named.empty() ? "" : " or ") + "WAYLAND_DISPLAY=" + wayland;
  return "cannot connect to " + named;
}

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
void drop_alsa_message(const char*, int, const char*, int, const char*, ...) {}
#endif

// ALSA writes its own lines to standard error while SDL looks for a sound device, eight of them
// on a machine with none; the game says what matters in one line of its own. The library is
// loaded here, as SDL will, only to give it a handler that drops them; without it, nothing to do.
void quiet_sound_library() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  static void* alsa = dlopen("libasound.so.2", RTLD_LAZY);
  if (!alsa) return;
  if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler")))
    set(drop_alsa_message);
#endif
}

// Work finished off the frame loop wakes a sleeping loop, so its result shows at once. Safe from
// any thread; the wake captures nothing.
void wake_loop() {
  SDL_Event wake{};
  wake.type = SDL_USEREVENT;
  SDL_PushEvent(&wake);
}

struct SdlSession {
  SDL_Window* window = nullptr;
  Screen screen;
  ~SdlSession() {
    screen.close();
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
};

}  // namespace

int run_window(Engine& engine, const WindowOptions& options) {
  auto log = [&engine](std::string_view line) { engine.log(line); };
#ifdef __GLIBC__
  // Pictures come and go by the megabyte; with a fixed threshold each lives in its own mapping
  // and goes back to the system when freed, instead of raising the heap for good.
  mallopt(M_MMAP_THRESHOLD, 256 << 10);
#endif
  // The game decides when the screen must stay awake (set_never_sleep); until then the system's.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    engine.log(std::string("Cannot start the window: ") + SDL_GetError());
    return 1;
  }
  SdlSession sdl;
  if (const std::string missing = missing_display(); !missing.empty()) {
    engine.log("No display for the window: " + missing + "; --headless runs without one");
    return 1;
  }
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
  std::string choice, error;
  if (!sdl.screen.open(sdl.window, choice, error)) {
    engine.log("Cannot draw in the window: " + error);
    return 1;
  }
  // After open(), which may have made the window anew.
  fit_window_without_manager(sdl.window);
  WindowPlace windowed{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       std::max(options.width, kMinWidth), std::max(options.height, kMinHeight)};
  engine.log(choice);

  SdlDevice device(log, seconds_now);
  device.open_haptic();
  device.set_screen_size(sdl.screen.size());
  engine.set_device(&device);

  if (!options.prefs_file.empty()) {
    engine.prefs().open(options.prefs_file);
  } else if (char* dir = SDL_GetPrefPath("Numbloom", "numbloom")) {
    engine.prefs().open(std::string(dir) + "prefs.json");
    SDL_free(dir);
#ifdef __EMSCRIPTEN__
    engine.prefs().set_on_saved(web::persist);
#endif
  } else {
    engine.log(std::string("No folder for preferences (") + SDL_GetError() +
               "): progress is not kept");
  }

#ifndef __EMSCRIPTEN__
  // A save waits for the disk (tens of milliseconds on a busy one): never in a frame.
  engine.prefs().write_in_background();
#endif

  quiet_sound_library();
  MixerAudio audio(options.assets_dir, log);
  std::string audio_error;
  if (audio.open(audio_error))
    engine.set_audio_backend(&audio);
  else
    engine.log("No audio device (" + audio_error + "), running silent");
#ifndef __EMSCRIPTEN__
  audio.decode_off_loop(wake_loop);
#endif

  {
    Screen& screen = sdl.screen;
    Renderer::Options drawing;
    // Everything on screen stays cached however little is drawn again, so what left the screen
    // can go soon: a second of animation, some seconds of slow drift.
    drawing.idle_frames = 60;
    drawing.target = screen.surface();
    drawing.copies_off_loop = true;
    drawing.wake = wake_loop;
    Renderer renderer(screen.renderer(), options.assets_dir, log, drawing);
    RedrawTracker redraw([&renderer](const DrawItem& item) { return renderer.bounds(item); });
    Backdrop backdrop;
    EventRouter router(engine.input());
    const double period = 1.0 / refresh_rate(sdl.window);
    FramePacer pacer(period);
    double previous = -1;
    double wait = 0;  // the sleep before this frame, as planned
    bool running = true;
    bool first = true;
#ifdef __EMSCRIPTEN__
    const bool paced = false;  // the page calls each frame at the display's pace
#else
    const bool paced = screen.on_surface();  // elsewhere the present waits for the refresh
#endif
    // Left set on the way out: a worker may still post.
    engine.mailbox().set_wake(wake_loop);
    auto frame = [&]() -> bool {
#ifdef __EMSCRIPTEN__
      // The page calls every frame at its own pace; there is no sleeping in a browser tab.
      web::fit_window(sdl.window);
      wait = 0;
#endif
      const Vec2 window = window_size(sdl.window);
      Vec2 drawable = screen.size();
      bool resized = false;
      auto handle = [&](const SDL_Event& event) {
        const EventOutcome out = router.handle(event, window, drawable);
        if (out.quit) running = false;
        if (out.toggle_fullscreen) {
          const bool full = (SDL_GetWindowFlags(sdl.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
          set_full_screen(sdl.window, !full, windowed);
        }
        resized = resized || out.resized;
        // Uncovered, restored, resized: what the display holds may be gone.
        if (event.type == SDL_WINDOWEVENT) redraw.invalidate();
        // A touch is most often answered with a sound: a sleeping device starts to open now.
        if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_FINGERDOWN) audio.expect_sound();
      };
      // Asleep until input comes or the engine has something due.
      SDL_Event event;
      const int wait_ms = static_cast<int>(wait * 1000);
      // A wait that ran out found nothing queued: polling again would only ask the display anew,
      // a round of system calls for each cloud's step.
      const bool woken = wait_ms > 0 && SDL_WaitEventTimeout(&event, wait_ms);
      if (woken) handle(event);
      if (woken || wait_ms <= 0)
        while (SDL_PollEvent(&event)) handle(event);
      if (!running) return false;
      if (resized && screen.refit()) {
        renderer.retarget(screen.renderer(), screen.surface());
        backdrop.drop();
      }
      drawable = screen.size();
      device.set_screen_size(drawable);

      const double start = seconds_now();
      pacer.started(start);
      // A sleep of the loop's own counts in full; beyond it, a stall counts as kMaxFrameSeconds.
      const double dt =
          previous < 0 ? period : std::clamp(start - previous, 0.0, wait + kMaxFrameSeconds);
      previous = start;
      engine.frame(ticks_from_seconds(dt));
      audio.set_scenes(engine.scene_index(), engine.coming_scene());
      if (device.quit_requested()) return false;
      device.reap_children();
      if (options.each_frame) options.each_frame();

      std::vector<DrawItem> items = build_draw_list(engine);
      const Vec2 shake = device.shake_offset(drawable.y);
      for (DrawItem& item : items) {
        item.rect.x += shake.x;
        item.rect.y += shake.y;
      }
      const float notice = device.share_notice_alpha();
      if (notice > 0)
        for (DrawItem& item : share_notice(renderer, drawable, notice))
          items.push_back(std::move(item));
      // Before the texts are measured: those the new scene makes in the frame it shows in are
      // its own, made ready ahead when it comes again.
      renderer.set_scenes(engine.scene_index(), engine.coming_scene());
      // A picture left out of an earlier frame while it was decoded shows now, wherever it lies.
      if (renderer.pictures_ready()) redraw.invalidate();
      const std::size_t changed_from = Backdrop::first_difference(items, redraw.items());
      const std::vector<Rect> areas = redraw.update(std::move(items), {}, drawable);
      if (!areas.empty()) {
        const std::vector<DrawItem>& list = redraw.items();
        // The still part of the screen drawn, to be kept: the costliest frame of a change of scene,
        // and one that cheap frames copying it back may have come before for seconds.
        bool afresh = false;
        if (!screen.on_surface()) {
          renderer.draw(list);
        } else if (areas.front() != Rect{0, 0, drawable.x, drawable.y}) {
          backdrop.note(changed_from);
          renderer.draw_areas(list, areas);
        } else {
          const Backdrop::Plan plan = backdrop.plan(
              list, changed_from,
              [&renderer](const DrawItem& item) { return renderer.bounds(item); }, drawable);
          Renderer::Under under;
          under.count = plan.under;
          under.mend = plan.mend;
          under.restored = plan.restore && backdrop.restore(screen.surface());
          if (plan.keep)
            under.keep = [&] {
              SDL_RenderFlush(screen.renderer());
              backdrop.keep(screen.surface(), list, plan.under,
                            under.restored ? plan.mend : Rect{});
              afresh = !under.restored;
            };
          renderer.draw_layered(list, under);
        }
        // Where nothing waits for the refresh, a frame drawn early waits to show a refresh
        // after the last.
        const double hold = pacer.hold(seconds_now(), afresh);
        if (paced && hold >= 0.001) SDL_Delay(static_cast<Uint32>(hold * 1000));
        // Each present costs about the same (a copy to the display): frames that begin to show
        // a refresh apart show a refresh apart.
        const double presenting = seconds_now();
        screen.present(areas);
        pacer.shown(presenting);
        if (first) engine.log("First frame shown");
        first = false;
      } else {
        pacer.nothing_shown();
      }

      // The next frame: at the next refresh while anything moves (vsync paces the loop where it
      // works, this wait elsewhere), else when the engine has something due.
      const Tick quiet = shake != Vec2{} || notice > 0 ? 0 : engine.quiet_ticks();
      const double due =
          quiet == kNever ? kMaxWaitSeconds : std::min(seconds_from_ticks(quiet), kMaxWaitSeconds);
      const bool moved_before = wait < kIdleSeconds;
      wait =
          paced ? pacer.sleep(seconds_now(), due) : std::max(due, period - (seconds_now() - start));
      // A loop about to sleep a while lets a silent device close, and a still screen's
      // pictures that are no longer drawn go.
      audio.settle(seconds_now(), wait >= kIdleSeconds);
      if (wait >= kStillSeconds) renderer.let_go();
      // Moving on from a frame shown, and already moving before it: a still screen's timers wake
      // it for frames that show nothing, and two of the home's slow clouds may step a moment
      // apart; either way the memory would be made and dropped for nothing.
      if (wait >= kIdleSeconds)
        backdrop.drop();
      else if (!areas.empty() && moved_before)
        backdrop.prepare(screen.surface());
      return true;
    };
#ifdef __EMSCRIPTEN__
    web::run_frames(engine, frame);
#else
    while (frame()) {
    }
#endif
  }
  engine.set_audio_backend(nullptr);
  engine.set_device(nullptr);
  return 0;
}

bool save_screenshot(Engine& engine, const std::string& assets_dir, const std::string& path,
                     std::string& error) {
  return Screenshots(assets_dir).save(engine, path, error);
}

struct Screenshots::Drawing {
  SurfacePtr target;
  SDL_Renderer* sdl = nullptr;
  std::unique_ptr<Renderer> renderer;
  Engine* engine = nullptr;  // whose debug log hears about missing assets
  ~Drawing() {
    renderer.reset();
    if (sdl) SDL_DestroyRenderer(sdl);
  }
};

Screenshots::Screenshots(std::string assets_dir) : m_assets(std::move(assets_dir)) {}

Screenshots::~Screenshots() = default;

bool Screenshots::save(Engine& engine, const std::string& path, std::string& error) {
  const Vec2 size = engine.screen_size();
  const int w = static_cast<int>(std::lround(size.x)), h = static_cast<int>(std::lround(size.y));
  if (w <= 0 || h <= 0) {
    error = "bad screen size " + std::to_string(w) + "x" + std::to_string(h);
    return false;
  }
  if (!m_drawing) m_drawing = std::make_unique<Drawing>();
  Drawing& d = *m_drawing;
  d.engine = &engine;
  if (!d.target || d.target->w != w || d.target->h != h) {
    // A new size needs a new target; the renderer keeps its decoded images.
    SurfacePtr target(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888));
    SDL_Renderer* sdl = target ? SDL_CreateSoftwareRenderer(target.get()) : nullptr;
    if (!sdl) {
      error = std::string("cannot make a software renderer: ") + SDL_GetError();
      return false;
    }
    if (d.renderer) {
      d.renderer->retarget(sdl, target.get());
    } else {
      Renderer::Options options;
      options.target = target.get();
      d.renderer = std::make_unique<Renderer>(
          sdl, m_assets, [&d](std::string_view line) { d.engine->log(line); }, options);
    }
    if (d.sdl) SDL_DestroyRenderer(d.sdl);
    d.sdl = sdl;
    d.target = std::move(target);
  }
  d.renderer->draw(build_draw_list(engine));
  SDL_RenderFlush(d.sdl);
  // The window has no alpha either; an RGB file says so.
  SurfacePtr rgb(SDL_ConvertSurfaceFormat(d.target.get(), SDL_PIXELFORMAT_RGB24, 0));
  SDL_RWops* file = rgb ? SDL_RWFromFile(path.c_str(), "wb") : nullptr;
  // The last bytes reach the disk only when the file closes: its failure is the write's.
  const bool encoded = file && IMG_SavePNG_RW(rgb.get(), file, 0) == 0;
  const bool closed = file && SDL_RWclose(file) == 0;
  if (!encoded || !closed) {
    error = "cannot save " + path + ": " + IMG_GetError();
    return false;
  }
  return true;
}

}  // namespace nb::sdl
