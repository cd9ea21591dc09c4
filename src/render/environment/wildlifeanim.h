#pragma once
// The creatures' use of their actor's animation: by stored path, through
// the controller the rendering layer made for the actor. An actor without
// one (no model, or no animation hooks) plays nothing: its animations count
// as ended.

#include <QString>

class Actor;

// A remaining time that means "loops for ever".
inline constexpr float kAnimLooping = 9999999.0f;

void PlayCreatureAnim(Actor& actor, const QString& path, bool loop, float blend);
void StopCreatureAnim(Actor& actor);
// 9999999 while looping, 0 once ended or without animation.
float CreatureAnimRemaining(const Actor& actor);
bool IsCreatureAnimPlaying(const Actor& actor, const QString& path);
