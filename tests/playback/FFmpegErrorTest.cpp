#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "base/SystemError.h"
#include "playback/FFmpeg.h"

extern "C" {
#include <libavutil/error.h>
}

namespace tavorix {
namespace {

QString ffmpegsOwnWords(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

TEST(FFmpegErrorTest, SystemErrorsReadAsEveryOtherLayerWordsThem) {
    for (const int number : {ENOSPC, EROFS, EACCES, ENOENT, EIO, ENOMEM, EISDIR, EDQUOT, EXDEV}) {
        EXPECT_EQ(FFmpeg::describe(AVERROR(number)), SystemError::sentence(number)) << number;
    }
    EXPECT_EQ(FFmpeg::describe(AVERROR(EROFS)), "A kötet csak olvasható.");
}

TEST(FFmpegErrorTest, FFmpegsOwnCodesAreHungarianSentences) {
    const struct {
        int code;
        std::string text;
    } cases[] = {
        {AVERROR_INVALIDDATA, "A fájl adatai hibásak."},
        {AVERROR_EOF, "A fájl váratlanul véget ért."},
        {AVERROR_DECODER_NOT_FOUND, "A videó tömörítési formátumához nincs dekódoló."},
        {AVERROR_ENCODER_NOT_FOUND, "A videó kódolója nem érhető el."},
        {AVERROR_DEMUXER_NOT_FOUND, "A fájl formátuma ismeretlen."},
        {AVERROR_BUG, "Belső hiba történt a videókezelő könyvtárban."},
        {AVERROR_UNKNOWN, "Ismeretlen hiba történt a videó feldolgozásakor (hibakód: " +
                              std::to_string(AVERROR_UNKNOWN) + ")."},
    };
    for (const auto& c : cases) {
        const QString text = FFmpeg::describe(c.code);
        EXPECT_EQ(text, QString::fromStdString(c.text)) << c.code;
        EXPECT_NE(text, ffmpegsOwnWords(c.code)) << c.code;
    }
}

}  // namespace
}  // namespace tavorix
