// The frame benchmark: the whole show at fixed steps, timed frame by frame and layer by layer.
#pragma once

class ShowRenderer;
struct CaptureRequest;

int runFrameBenchmark(ShowRenderer& show, const CaptureRequest& request);
