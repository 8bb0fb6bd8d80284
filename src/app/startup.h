#pragma once

// Wires the subsystems together at start-up: the application as what the lower layers reach,
// the menu bar template, and every reply handler and session continuation.
// Runs once, before the settings are opened.
namespace Startup {

void registerSubsystems();

// The part of registerSubsystems every test needs.
void connectLayers();

} // namespace Startup
