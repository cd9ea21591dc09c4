// The scene core library; its sources come with the scene core.
