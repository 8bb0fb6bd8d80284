#pragma once

#include "stationdetail/station.h"
