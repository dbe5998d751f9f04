// The Numbloom runtime: everything a screen of the game is written against.
//
//   engine.h     the frame loop, its fixed order, scenes, copies of templates, delayed calls
//   object.h     objects (tree, placement, shown state) and components (lifecycle, operations)
//   sequence.h   timed sequences as coroutines: wait(s), next_frame(), end_of_frame(), wait_until()
//   tween.h      glides of position, scale and colour, and sequences of them
//   animation.h  boolean animation flags with reactions, and timed clips with named events
//   ui.h         canvas and scaler, image, text, button, scroll view, scrollbar, touch group, trail
//   input.h      pointer events on objects (down, drag, drop, up, click, tap) and the back key
//   audio.h      clips and the music and sound channels
//   prefs.h      the durable integer preference store
//   device.h     device services (screen, sleep, vibration, links, share, other apps, quit)
//   online.h     the mailbox for results from off the frame loop; service layer and analytics
//   remote_config.h, image_downloads.h   the online services' clients (results via the mailbox)
//   random.h     the seeded random source
//   trace.h      the event trace and debug log
//   render.h     the frame as a list of things to draw, and what changed since the last one
//
// Everything runs on one thread, in the frame loop. Time is virtual (integer ticks) and advances
// only when the caller runs a frame, so the headless driver (headless/driver.h) replays a run
// exactly from its seed and its inputs. Between frames a window sleeps while the engine says
// nothing is due (Engine::quiet_ticks) and draws again only what RedrawTracker finds changed.
#pragma once

#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/image_downloads.h"
#include "platform/input.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/online.h"
#include "platform/prefs.h"
#include "platform/push.h"
#include "platform/random.h"
#include "platform/remote_config.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/sequence.h"
#include "platform/time.h"
#include "platform/trace.h"
#include "platform/tween.h"
#include "platform/ui.h"
