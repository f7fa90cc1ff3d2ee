// The tool's commands run as the program itself, in a child process: what they write and the
// status they end with.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cstring>

#include "ToolRun.h"
#include "fakes/NumberedMovie.h"
#include "fakes/TestPictures.h"
#include "support/TestFiles.h"

namespace tavorix {
namespace {

class ToolCommandsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(root_.isValid()); }
    QString path(const QString& name) const { return root_.filePath(name); }

    QTemporaryDir root_;
};

// A PNG cut short: its header is whole, its picture data is not.
QByteArray truncatedPng() {
    QImage picture(320, 180, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (x * y) % 256, (x ^ y) % 256));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes.left(bytes.size() * 6 / 10);
}

// A PNG whose signature is whole and whose data is not.
QByteArray garbledPng() {
    QByteArray bytes("\x89PNG\r\n\x1a\n", 8);
    bytes += QByteArray(200, '\x5a');
    return bytes;
}

// The start of a movie: its container is recognisable, its index is missing.
QByteArray truncatedMovie(const QString& scratch) {
    if (!fakes::NumberedMovie::regular(30).write(scratch))
        return {};
    return testing::readFile(scratch).left(120);
}

TEST_F(ToolCommandsTest, AnInputThatGivesNoFrameFailsAndLeavesNoOutput) {
    const struct {
        const char* name;
        QByteArray bytes;
        const char* in;
        const char* out;
    } inputs[] = {
        {"truncated picture", truncatedPng(), "in.png", "out.png"},
        {"truncated picture named as a movie", truncatedPng(), "in.mov", "out.mov"},
        {"garbled picture", garbledPng(), "in.png", "out.png"},
        {"truncated movie header", truncatedMovie(path("whole.mov")), "in.mp4", "out.mov"},
        {"neither picture nor movie", QByteArray(300, 'x'), "in.png", "out.png"},
    };
    for (const auto& input : inputs) {
        for (const char* command : {"effects", "segment"}) {
            SCOPED_TRACE(std::string(command) + ": " + input.name);
            ASSERT_FALSE(input.bytes.isEmpty());
            testing::writeFile(path(input.in), input.bytes);
            const ToolRun run = runTool({command, path(input.in), path(input.out)});
            EXPECT_EQ(run.status, 1) << run.output.toStdString();
            EXPECT_FALSE(QFile::exists(path(input.out))) << run.output.toStdString();
        }
    }
}

TEST_F(ToolCommandsTest, AMovieIsNotWrittenUnderAPictureName) {
    ASSERT_TRUE(fakes::NumberedMovie::regular(30).write(path("in.mov")));
    const ToolRun run = runTool({"segment", path("in.mov"), path("out.png")});
    EXPECT_EQ(run.status, 2) << run.output.toStdString();
    EXPECT_FALSE(QFile::exists(path("out.png")));
}

// The number on a written picture of a numbered movie's frame.
std::optional<int> numberIn(const QString& file) {
    const QImage picture = QImage(file)
                               .scaled(320, 180, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return std::nullopt;
    auto frame = PixelBuffer::create(320, 180, PixelBuffer::Format::BGRA8);
    for (int y = 0; y < 180; ++y)
        std::memcpy(frame->row(y), picture.constScanLine(y), 320 * 4);
    return fakes::readNumber(*frame);
}

TEST_F(ToolCommandsTest, LoopPicturesAreTheFramesDueAtTheirTimesAlsoFarApart) {
    // 2 s at 30 fps with a 0.5 s fade: a pass every 1.5 s. The times fall outside the fades,
    // several passes apart, where the frame shown is (t mod 1.5) × 30.
    ASSERT_TRUE(fakes::NumberedMovie::regular(60).write(path("clip.mov")));
    const struct {
        const char* time;
        int frame;
    } pictures[] = {{"0.75", 22}, {"9.75", 22}, {"10.0", 30},
                    {"25.0", 30}, {"30.6", 18}, {"31.2", 36}};
    QStringList times;
    for (const auto& picture : pictures)
        times << picture.time;
    const ToolRun run = runTool(
        {"loop", path("clip.mov"), "--fade", "0.5", "--times", times.join(','), path("out")});
    ASSERT_EQ(run.status, 0) << run.output.toStdString();
    for (const auto& picture : pictures) {
        EXPECT_EQ(numberIn(QDir(path("out")).filePath(QString(picture.time) + ".png")),
                  std::optional(picture.frame))
            << picture.time;
    }
}

}  // namespace
}  // namespace tavorix
