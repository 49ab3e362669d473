// hand_off_picture.h -- the Windows benchmarks' stand-in for the demo thread's hand-off.
#pragma once

#include "tests/crt/crt_test_pictures.h"

// Hands picture over as the demo thread would: header, colour entries, pixels, under the lock.
void handOffPicture(const TestPicture& picture);
