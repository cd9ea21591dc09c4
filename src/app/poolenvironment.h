#pragma once
// The application's answers to what pools read of the program (options,
// settings, device); installed at start-up, removed at shut-down.

void InstallPoolEnvironment();
void RemovePoolEnvironment();
