#include "platform/sdl/frontend.h"
