#include "formats/scale.h"
