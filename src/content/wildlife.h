#pragma once
// The walkthrough's wildlife: the models of the birds (data/wildlife/bird),
// the butterflies (data/wildlife/butterfly), the koi and their food
// (data/wildlife/fish) with their textures, the animations that move their
// parts, and the animation every missing one falls back to
// (data/default/default.qva).

class ContentWriter;

void GenerateWildlife(ContentWriter& out);
