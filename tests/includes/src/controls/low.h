#pragma once

#include "mainwindow/window.h"
