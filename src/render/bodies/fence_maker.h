#pragma once
// The rendering layer's side of the board fence's models
// (objects/buildings/fencebody.h): the fence model and its pick model taken
// by name from the model manager, meshes made of the fence's part models
// placed as its layout says, and the post-cap list.
//
// Registered once at start-up with the other scene renderers
// (RegisterSceneRenderers) and taken back at shut-down.

class Model;

// The board model of a board style (outside 1 to 6: the square board) with
// its part transforms baked, shared by every fence; null when its file
// gives no model.
Model* GetFenceBoardModel(int boardStyle);

// Lets go of the part models held for the fences' builds; they are loaded
// again when next needed. The model manager deletes its models whatever
// their use count, so the application calls this before the manager goes.
void ReleaseFenceParts();
