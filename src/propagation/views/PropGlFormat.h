#pragma once
// The OpenGL context the propagation viewports draw in: a compatibility profile, for
// fixed-function calls, with a 24-bit depth buffer (a display without 32 bits still
// gets one) and double buffering. Set before the application object exists, so every
// GL widget's context shares it.

void PropRequestGlFormat();
