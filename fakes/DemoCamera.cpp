#include "fakes/DemoCamera.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <chrono>
#include <cmath>
#include <vector>

#include "base/PixelBufferPool.h"

namespace tavorix::fakes {

namespace {

void drawRoom(QPainter& painter) {
    QLinearGradient wall(0, 0, 0, 1080);
    wall.setColorAt(0, QColor(196, 186, 170));
    wall.setColorAt(1, QColor(150, 140, 128));
    painter.fillRect(QRect(0, 0, 1920, 1080), wall);
    painter.fillRect(QRect(0, 860, 1920, 220), QColor(104, 82, 64));
    // A window with the sky behind it, a shelf and a plant.
    painter.fillRect(QRect(1320, 160, 420, 380), QColor(236, 236, 230));
    painter.fillRect(QRect(1340, 180, 380, 340), QColor(140, 190, 235));
    painter.fillRect(QRect(1526, 180, 8, 340), QColor(236, 236, 230));
    painter.fillRect(QRect(160, 420, 360, 18), QColor(90, 66, 48));
    painter.setBrush(QColor(60, 120, 70));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(230, 300, 120, 120));
    painter.drawEllipse(QRectF(300, 320, 110, 100));
}

void drawPerson(QPainter& painter, double sway) {
    painter.save();
    painter.translate(960 + sway, 0);
    painter.setPen(Qt::NoPen);
    // Shoulders and chest in a shirt, reaching below the frame.
    QPainterPath body;
    body.moveTo(-420, 1080);
    body.cubicTo(-420, 760, -300, 700, -120, 680);
    body.lineTo(120, 680);
    body.cubicTo(300, 700, 420, 760, 420, 1080);
    body.closeSubpath();
    painter.setBrush(QColor(52, 84, 140));
    painter.drawPath(body);
    // Neck, head and hair.
    const QColor skin(224, 172, 140);
    painter.setBrush(skin.darker(110));
    painter.drawRect(QRectF(-62, 560, 124, 140));
    painter.setBrush(skin);
    painter.drawEllipse(QRectF(-150, 250, 300, 370));
    painter.setBrush(QColor(64, 42, 30));
    QPainterPath hair;
    hair.moveTo(-160, 420);
    hair.cubicTo(-180, 200, 180, 200, 160, 420);
    hair.cubicTo(120, 300, -120, 300, -160, 420);
    painter.drawPath(hair);
    // Eyes, brows, nose and mouth.
    painter.setBrush(QColor(250, 250, 250));
    painter.drawEllipse(QRectF(-90, 400, 56, 30));
    painter.drawEllipse(QRectF(34, 400, 56, 30));
    painter.setBrush(QColor(60, 40, 30));
    painter.drawEllipse(QRectF(-72, 404, 22, 22));
    painter.drawEllipse(QRectF(52, 404, 22, 22));
    painter.drawRect(QRectF(-96, 378, 66, 9));
    painter.drawRect(QRectF(30, 378, 66, 9));
    painter.setBrush(skin.darker(125));
    painter.drawEllipse(QRectF(-18, 440, 36, 60));
    painter.setBrush(QColor(170, 70, 70));
    painter.drawChord(QRectF(-60, 500, 120, 50), 180 * 16, 180 * 16);
    painter.restore();
}

void drawScene(QImage& frame, long n) {
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::Antialiasing);
    drawRoom(painter);
    drawPerson(painter, 160 * std::sin(double(n) / 30 * 0.9));
}

// BGRA → YUYV as a camera sends it: the BT.601 matrix in video range, each chroma pair from
// the mean of its two pixels. `yuyv` holds width × 2 bytes a row.
void encodeYuyv(const PixelBuffer& picture, std::vector<uint8_t>& yuyv) {
    const int width = picture.width() & ~1;
    const std::size_t line = std::size_t(picture.width()) * 2;
    yuyv.resize(line * std::size_t(picture.height()));
    for (int y = 0; y < picture.height(); ++y) {
        const uint8_t* in = picture.row(y);
        uint8_t* out = yuyv.data() + std::size_t(y) * line;
        for (int x = 0; x < width; x += 2, in += 8, out += 4) {
            const int b0 = in[0], g0 = in[1], r0 = in[2];
            const int b1 = in[4], g1 = in[5], r1 = in[6];
            const int r = r0 + r1, g = g0 + g1, b = b0 + b1;
            out[0] = uint8_t(((66 * r0 + 129 * g0 + 25 * b0 + 128) >> 8) + 16);
            out[1] = uint8_t(((-38 * r - 74 * g + 112 * b + 256) >> 9) + 128);
            out[2] = uint8_t(((66 * r1 + 129 * g1 + 25 * b1 + 128) >> 8) + 16);
            out[3] = uint8_t(((112 * r - 94 * g - 18 * b + 256) >> 9) + 128);
        }
    }
}

}  // namespace

DemoCamera::DemoCamera(FakeVideoDeviceLayer& devices) : devices_(devices) {
    FakeVideoDeviceLayer::Camera camera;
    camera.path = path;
    camera.byId = "usb-Tavorix_Demo_Camera-video-index0";
    camera.card = "Demo kamera";
    camera.modes = {{V4L2_PIX_FMT_YUYV, 1920, 1080, {30}}};
    devices_.plug(camera);
}

DemoCamera::~DemoCamera() {
    stop();
}

void DemoCamera::start() {
    if (running_.exchange(true))
        return;
    thread_ = std::thread([this] { run(); });
}

void DemoCamera::stop() {
    running_ = false;
    if (thread_.joinable())
        thread_.join();
}

QImage DemoCamera::scene(long n) {
    QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    drawScene(frame, n);
    return frame;
}

void DemoCamera::run() {
    // The scene is drawn into pooled frames and sent from one payload, so that a frame costs
    // no fresh memory.
    const auto pool = PixelBufferPool::create(1920, 1080, PixelBuffer::Format::BGRA8, 1);
    std::vector<uint8_t> payload;
    auto next = std::chrono::steady_clock::now();
    for (long n = 0; running_; ++n) {
        // A frame the camera does not take (not streaming yet, or no free buffer) is lost, as
        // with a real camera.
        if (devices_.isStreaming(path)) {
            if (auto pixels = pool->take()) {
                QImage frame(pixels->data(), pixels->width(), pixels->height(),
                             qsizetype(pixels->bytesPerRow()), QImage::Format_ARGB32_Premultiplied);
                drawScene(frame, n);
                encodeYuyv(*pixels, payload);
                devices_.deliver(path, payload);
            }
        }
        next += std::chrono::microseconds(33333);
        std::this_thread::sleep_until(next);
    }
}

}  // namespace tavorix::fakes
