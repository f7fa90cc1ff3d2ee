#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/PixelBuffer.h"

namespace tavorix::fakes {

// A small test movie whose frame i shows the number i in large seven-segment digits (readable
// by eye and by `readNumber`), with a red block in its top-left corner that shows how the
// picture is turned.
struct NumberedMovie {
    int width = 320;
    int height = 180;
    std::vector<double> times;  // frame times, seconds on the movie's timeline
    double end = 0;             // where the track ends
    int rotation = 0;           // clockwise display rotation written into the file
    int64_t bitRate = 2'000'000;
    int firstNumber = 0;

    // `count` frames at `fps` from `start`, the track ending one frame after the last.
    static NumberedMovie regular(int count, double fps = 30, double start = 0);

    // Writes the movie; false (the reason on standard error) when that fails.
    bool write(const QString& path) const;
};

// A frame showing `number` (0…999).
PixelBuffer numberedFrame(int width, int height, int number);
// The number a frame of stored orientation shows, or none when it shows no clean number.
std::optional<int> readNumber(const PixelBuffer& frame);
// Where the red block is: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left; −1 nowhere.
int markerCorner(const PixelBuffer& frame);

// A QuickTime file with one audio track and no video.
bool writeAudioOnlyMovie(const QString& path);
// The movie rewritten with its index in front, so that a copy cut short still opens.
bool remuxIndexFirst(const QString& from, const QString& to);
// The movie rewritten with each stored pixel `numerator` / `denominator` as wide as it is tall.
bool remuxWithPixelAspect(const QString& from, const QString& to, int numerator, int denominator);
// A NUT file of `count` uncompressed frames of 64 × 48 in the pixel format named `format`
// (FFmpeg's name, such as "bgr4"), 30 a second.
bool writeRawVideoMovie(const QString& path, const char* format, int count);
// A NUT file of the BGRA frames, uncompressed (every colour channel read back as written), 30 a
// second; false when they are none or not all of one size.
bool writeRawVideoMovie(const QString& path, const std::vector<PixelBuffer>& frames);
// Keeps the first `fraction` of the file.
bool truncateFile(const QString& path, double fraction);
// Overwrites `length` bytes at `fraction` of the file with a fixed pattern.
bool damageFile(const QString& path, double fraction, int length);

}  // namespace tavorix::fakes
