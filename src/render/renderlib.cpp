// The rendering library; its sources come with the meshes and the device.
