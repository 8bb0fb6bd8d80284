#pragma once

#include "stationdetail/strip.h"
