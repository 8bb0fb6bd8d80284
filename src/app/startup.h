#pragma once

// Wires the subsystems together at start-up: the application as what the lower layers reach,
// the menu bar template and its handlers, and every reply handler and session continuation.
// Runs once, before the settings are opened.
namespace Startup {

void registerSubsystems();

// The parts of registerSubsystems, for tests that need only some of them.
void connectLayers();
void bindApplicationCommands();

} // namespace Startup
