#include "window.h"

#include "pane.h"
