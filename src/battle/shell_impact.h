#pragma once

// Resolves the end point (x, y) of the current player's shot: a miss off
// the field or at its edge, or a crater with its damage and, when a gun was
// destroyed, the explosion. Then hands the turn on.
void resolve_impact(float x, float y);
