#include "engine/text/WorldText.h"
