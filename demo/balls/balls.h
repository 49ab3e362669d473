// balls.h -- the ball object: a cloud of shaded balls that intersect like spheres.
//
// USAGE (demo thread only)
//   Run start:   clearBallBuffers(); loadBallObject();
//   Each frame:  set ballState.angle1..3 (even, 1/2048 of a turn);
//                rotateBalls(0, ballState.visibleCount); plotBalls(); presentBallsAndWait();
//   ballScenePass() runs one pass of the ball scene as the production plays it; the caller polls
//   the music between passes and ends the scene.
//
// PROJECTION
//   Orthographic. The object's x and y are in 1/128 of a pixel; after rotation X' and Y' are
//   pixels from the centre of the screen (160, 100) and Z' stays in the object's units, which
//   the sprites' depth bulges share. Larger Z' is nearer the viewer; the later of two equal
//   balls wins. Points whose centre is more than 10 pixels off screen are not drawn at all; the
//   20 guard rows above and below the 200 visible rows take the sprites' overhang, so no pixel
//   needs clipping.
//
// THE ITEM
//   32-byte header with the point count N (16-bit) at offset 30; then N x, N y and N z values
//   (signed 16-bit, little-endian) and N sprite types (bytes, 0 to 6).
#pragma once

#include <cstdint>

#include "demo/assets/engine_regions.h"

inline BallObjectState& ballState = engineScratch.variables.balls;
inline BallObjectBuffers& ballBuffers = engineWorkBuffers.buffers.balls;
inline const BallObjectParameters& ballParameters = engineParameterBlock.values.balls;

// The run's starting buffers: no pixels, and every depth entry, guard rows included, at 0x7FFF
// so that nothing is drawn until the first presentBallsAndWait() opens the visible rows.
void clearBallBuffers();

// Reads the ball object item of the asset store; total = N. False, with the object cut to what
// the item holds, when N would run past the item or a sprite type is above 6 (such types draw as
// type 6).
bool loadBallObject();

// Rotates points first to first + count - 1 by angle1, angle2 and angle3.
void rotateBalls(uint32_t first, uint32_t count);

// Draws points 0 to visibleCount - 1 into the ball buffers.
void plotBalls();

// Moves the visible rows to the back buffer, clears them for the next frame (depth 0x8000),
// shows the frame and waits for the retrace.
void presentBallsAndWait();

// The scene's start: a 63-step fade from black to the ball palette, the step clock restarted,
// one ball visible.
void ballSceneStart();
// One pass of the scene: a fade step, then, once a 14 ms step has passed, the cloud drawn,
// grown by one ball and turned by spinStep per step, and presented.
void ballScenePass();
