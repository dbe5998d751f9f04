#include "core/frame/../../screens/home/home_controller.h"
