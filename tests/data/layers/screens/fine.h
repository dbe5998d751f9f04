#include <vector>
#include "activities/framework/question_controller.h"
#include "platform/runtime.h"
