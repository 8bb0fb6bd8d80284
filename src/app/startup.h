#pragma once

// Wires the subsystems together at start-up: the menu bar template and its handlers, and every
// reply handler and session continuation. Runs once, before the settings are opened.
namespace Startup {
void registerSubsystems();
}
