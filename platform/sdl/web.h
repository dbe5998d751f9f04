// The browser's side of the front end (built only for the browser): the frame loop handed to the
// page, the saved folder kept in the browser's database, and the device services a page has.
#pragma once

#include <SDL.h>

#include <functional>
#include <string>

#include "platform/engine.h"

namespace nb::sdl::web {

// Hands the frame loop to the browser, which runs `frame` once per display refresh until it
// returns false; then the page starts over. Never returns to the caller, whose stack stays as it
// is (which holds only while exceptions are not caught: the build leaves catching off). The page's
// script may ask `engine` where an object stands (numbloom_locate) meanwhile.
[[noreturn]] void run_frames(Engine& engine, std::function<bool()> frame);

// Keeps the window the size of its canvas on the page, which the page's layout decides.
void fit_window(SDL_Window* window);

// Copies the saved folder out to the browser's database; writes that come while one copy is on
// its way are folded into one more copy after it.
void persist();

void open_url(const std::string& url);
// The browser's share sheet where it has one; false when the text went to the clipboard instead.
bool share(const std::string& subject, const std::string& text);
// False when the device cannot vibrate.
bool vibrate(int milliseconds);
bool online();

}  // namespace nb::sdl::web
