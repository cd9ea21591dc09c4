#pragma once
// The parameters of a generated tree or shrub: the trunk, the branches
// taken from a branch model's variants and the foliage placed at the
// variants' attachment points. Lengths are inches, angles degrees, scales
// percent. The tree designer object keeps them; the rendering layer's
// generator (render/treegen.h) builds the model from them, and the content
// generator builds the library's trees and shrubs from them too.

#include <QString>

struct TreeParams {
  // Resources, in their stored path form.
  QString trunkTexture;
  QString branchModel;
  QString foliageModel;

  // Trunk.
  float trunkHeight = 140.0f;
  float trunkTopDiam = 2.0f;
  float trunkBotDiam = 6.0f;
  float trunkCurveFactor = 13.0f;
  int trunkNumSegs = 16;
  int trunkNumSides = 6;
  int trunkSeed = 0;

  // Branches.
  int numBranches = 13;
  float branchStartHeight = 80.0f;
  float branchEndHeight = 120.0f;
  float branchSpacingDist = 4.0f;
  float branchSpacingAngle = 20.0f;
  float branchMinScaleTop = 60.0f;
  float branchMaxScaleTop = 70.0f;
  float branchMinScaleBottom = 70.0f;
  float branchMaxScaleBottom = 100.0f;
  float branchMinTiltTop = 80.0f;
  float branchMaxTiltTop = 80.0f;
  float branchMinTiltBottom = 30.0f;
  float branchMaxTiltBottom = 30.0f;
  float branchMinRollTop = 90.0f;
  float branchMaxRollTop = 90.0f;
  float branchMinRollBottom = 50.0f;
  float branchMaxRollBottom = 100.0f;
  int branchSeed = 0;

  // Foliage.
  int foliageMinTop = 5;
  int foliageMaxTop = 5;
  int foliageMinBottom = 5;
  int foliageMaxBottom = 5;
  float foliageMinTiltTop = 0.0f;
  float foliageMaxTiltTop = 0.0f;
  float foliageMinTiltBottom = 0.0f;
  float foliageMaxTiltBottom = 0.0f;
  float foliageMinRollTop = 80.0f;
  float foliageMaxRollTop = 100.0f;
  float foliageMinRollBottom = 80.0f;
  float foliageMaxRollBottom = 100.0f;
  float foliageMinScaleTop = 100.0f;
  float foliageMaxScaleTop = 100.0f;
  float foliageMinScaleBottom = 100.0f;
  float foliageMaxScaleBottom = 100.0f;
  int foliageSeed = 0;
};
