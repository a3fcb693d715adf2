#include "formats/rich_text.h"
