#pragma once
// The walkthrough's effects as the falling water sheets of pools ask for
// them: spray from the effect library scaled to the sheet's flow, the
// waterfall sound, and ripple sources on the water where the sheet lands.

// Registers the service with the sheets (once); Unregister takes it back
// while it is still the registered one.
void RegisterWaterSheetEffects();
void UnregisterWaterSheetEffects();
