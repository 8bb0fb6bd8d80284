#include "pane.h"

#include "window.h"
