#include "activities/framework/question_controller.h"
