#pragma once

#include <QImage>
#include <chrono>
#include <cstdint>

namespace platform {

// The first full frame of a PipeWire video stream, as 0xffRRGGBB pixels
// (QImage::Format_RGB32), one picture pixel per stream pixel. `remote` is a
// connection to a PipeWire daemon (the descriptor the ScreenCast portal
// opens; taken over, closed here), `node` the stream's node on it. The frames
// are asked for in shared memory; the wait runs in a local event loop (user
// input held back) and ends within `limit`. Throws PlatformError when no
// frame comes, the stream fails or its buffers cannot be read.
QImage readPipeWireFrame(int remote, std::uint32_t node, std::chrono::milliseconds limit);

// One row of `width` pixels of a raw video format (an spa_video_format)
// turned into 0xffRRGGBB pixels; false for a format it does not know.
bool pipeWireRowToRgb32(std::uint32_t format, const unsigned char* source, int width, std::uint32_t* target);

} // namespace platform
