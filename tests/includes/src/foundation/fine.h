#pragma once

#include "controls/low.h"
