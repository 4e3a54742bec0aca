#include "controllers/controller.h"
