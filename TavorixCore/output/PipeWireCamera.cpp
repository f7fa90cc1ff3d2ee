/*
 * Offers the frames it is given as a PipeWire video source, splitting the work between the
 * caller's thread and a PipeWire thread loop. Connecting builds the loop and makes a first
 * attempt; from then on the stream's callbacks raise and lower the published state and settle the
 * picture layout. A sent frame goes into a one-place slot and an event wakes the loop, which
 * converts it into a stream buffer and queues it. A lost daemon is handled through the timer,
 * which tears down the old connection and tries again. Teardown has a fixed order: disarm, drop,
 * stop the thread, then destroy what lived on it.
 */
#include "output/PipeWireCamera.h"

#include <fcntl.h>
#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QString>
#include <cerrno>
#include <iterator>
#include <mutex>
#include <vector>

#include "base/Logging.h"
#include "base/OutputSize.h"
#include "output/YuyvConversion.h"
#include "output/YuyvPlanes.h"

namespace tavorix {

namespace {

constexpr int width = outputWidth;
constexpr int height = outputHeight;
// How soon a lost or refused connection is tried again.
constexpr long retryInterval_ns = 250'000'000;
// The preferred count; `negotiated` accepts between 2 and 8.
constexpr int bufferCount = 4;
// Each format here needs a case in `layoutOf`: one it does not know leaves the layout empty, and
// then no buffer gets memory and no frame is delivered.
constexpr spa_video_format offered[] = {SPA_VIDEO_FORMAT_YUY2, SPA_VIDEO_FORMAT_NV12,
                                        SPA_VIDEO_FORMAT_I420};

void initialisePipeWire() {
    static std::once_flag once;
    std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

// What the consumer chose, and how a picture of it lies in a buffer.
struct Layout {
    spa_video_format format = SPA_VIDEO_FORMAT_UNKNOWN;
    int stride = 0;        // of the first plane
    std::size_t size = 0;  // of a whole picture
};

// Gives the stride and size for a format. At 1920 × 1080, YUY2 has 3840 bytes a row and 4,147,200
// in all; the planar formats have 1920 bytes a row in their first plane.
std::optional<Layout> layoutOf(spa_video_format format) {
    switch (format) {
        case SPA_VIDEO_FORMAT_YUY2:
            return Layout{format, 2 * width, std::size_t(2 * width) * height};
        case SPA_VIDEO_FORMAT_NV12:
        case SPA_VIDEO_FORMAT_I420:
            return Layout{format, width, YuyvPlanes::size(width, height)};
        default:
            return std::nullopt;
    }
}

// Invalid and negative times become 0, as the result is unsigned. The product is taken in 128 bits
// because a 64-bit one would overflow once the value passes about 9.2 billion. A value of 3003 at
// timescale 90000 gives 33,366,666 ns, rounded down.
uint64_t nanoseconds(MediaTime time) {
    if (!time.isValid() || time.value < 0)
        return 0;
    return uint64_t((__int128(time.value) * 1'000'000'000) / time.timescale);
}

}  // namespace

// Everything of PipeWire: the thread loop and, on it, the context, the connection to the
// daemon, the stream, the frame event and the retry timer. Touched only on the loop's thread
// or with the loop's lock held.
struct PipeWireCamera::Loop {
    PipeWireCamera* owner = nullptr;
    pw_thread_loop* thread = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    spa_hook coreListener{};
    pw_stream* stream = nullptr;
    spa_hook streamListener{};
    spa_source* frameEvent = nullptr;
    spa_source* retryTimer = nullptr;
    // A size of 0 means no format is agreed; `deliver` and the add_buffer callback then do
    // nothing.
    Layout layout;
    std::vector<uint8_t> scratch;  // YUYV on its way to a planar layout
    bool lostSaid = false;         // the loss of the daemon has been logged

    pw_loop* loop() const { return pw_thread_loop_get_loop(thread); }

    void attempt();
    void retryIn(long delay_ns);
    void dropConnection();
    void lost();
    void negotiated(const spa_pod* param);
    void fill(pw_buffer* buffer, const Pending& frame);

    static Loop* of(void* data) { return static_cast<Loop*>(data); }

    static const pw_core_events coreEvents;
    static const pw_stream_events streamEvents;
};

const pw_core_events PipeWireCamera::Loop::coreEvents = [] {
    pw_core_events events{};
    events.version = PW_VERSION_CORE_EVENTS;
    // Only an error on the core itself counts as a lost connection; errors on other objects are
    // ignored here.
    events.error = [](void* data, uint32_t id, int, int, const char*) {
        if (id == PW_ID_CORE)
            of(data)->lost();
    };
    return events;
}();

const pw_stream_events PipeWireCamera::Loop::streamEvents = [] {
    pw_stream_events events{};
    events.version = PW_VERSION_STREAM_EVENTS;
    events.state_changed = [](void* data, pw_stream_state, pw_stream_state state, const char*) {
        Loop* loop = of(data);
        PipeWireCamera* owner = loop->owner;
        switch (state) {
            // A paused stream already has its node in the graph, so it counts as published even
            // though nobody reads. The id is stored before the flag, so that a thread that sees
            // the flag rise finds the id in place.
            case PW_STREAM_STATE_PAUSED:
            case PW_STREAM_STATE_STREAMING:
                owner->nodeId_ = pw_stream_get_node_id(loop->stream);
                owner->streaming_ = state == PW_STREAM_STATE_STREAMING;
                owner->published_ = true;
                // Re-arms the log message, so the next loss is reported again.
                loop->lostSaid = false;
                break;
            case PW_STREAM_STATE_ERROR:
            case PW_STREAM_STATE_UNCONNECTED:
                loop->lost();
                break;
            case PW_STREAM_STATE_CONNECTING:
                break;
        }
    };
    events.param_changed = [](void* data, uint32_t id, const spa_pod* param) {
        if (id == SPA_PARAM_Format)
            of(data)->negotiated(param);
    };
    // Supplies the memory of one buffer, as the stream was connected with ALLOC_BUFFERS. On entry
    // `d.type` is a mask of the memory types allowed; on success it is replaced by the single type
    // chosen. An early return leaves the buffer without our memory.
    events.add_buffer = [](void* data, pw_buffer* buffer) {
        spa_data& d = buffer->buffer->datas[0];
        const std::size_t size = of(data)->layout.size;
        if (!(d.type & (1u << SPA_DATA_MemFd)) || size == 0)
            return;
        d.maxsize = uint32_t(size);
        const int fd = memfd_create("tavorix-frame", MFD_CLOEXEC | MFD_ALLOW_SEALING);
        if (fd < 0)
            return;
        if (ftruncate(fd, off_t(d.maxsize)) < 0) {
            close(fd);
            return;
        }
        // The seals come after ftruncate, since F_SEAL_GROW would forbid setting the size. With
        // the size fixed, a process that maps the memory cannot have it shrink underneath it, and
        // F_SEAL_SEAL keeps the set of seals as it is.
        fcntl(fd, F_ADD_SEALS, F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL);
        void* memory = mmap(nullptr, d.maxsize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (memory == MAP_FAILED) {
            close(fd);
            return;
        }
        d.type = SPA_DATA_MemFd;
        d.flags = SPA_DATA_FLAG_READWRITE;
        d.fd = fd;
        d.mapoffset = 0;
        d.data = memory;
    };
    // Undoes add_buffer. `d.maxsize` must still be the size that was mapped, because munmap takes
    // its length from it.
    events.remove_buffer = [](void*, pw_buffer* buffer) {
        spa_data& d = buffer->buffer->datas[0];
        if (d.type != SPA_DATA_MemFd)
            return;
        if (d.data)
            munmap(d.data, d.maxsize);
        if (d.fd >= 0)
            close(int(d.fd));
        d.data = nullptr;
        d.fd = -1;
    };
    return events;
}();

// Expects no connection to exist, which is why the timer drops the old one first. It only sets
// things going: the node counts as published when the stream's state callback says so. Each
// failure here arms the timer for another try.
void PipeWireCamera::Loop::attempt() {
    core = pw_context_connect(context, nullptr, 0);
    if (!core) {
        retryIn(retryInterval_ns);
        return;
    }
    pw_core_add_listener(core, &coreListener, &coreEvents, this);

    // The stream takes ownership of these properties, so they are not freed here.
    pw_properties* properties = pw_properties_new(
        PW_KEY_MEDIA_CLASS, "Video/Source", PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY,
        "Capture", PW_KEY_MEDIA_ROLE, "Camera", PW_KEY_NODE_NAME, node.uid.c_str(),
        PW_KEY_NODE_DESCRIPTION, node.name.c_str(), nullptr);
    stream = pw_stream_new(core, node.name.c_str(), properties);
    if (!stream) {
        dropConnection();
        retryIn(retryInterval_ns);
        return;
    }
    pw_stream_add_listener(stream, &streamListener, &streamEvents, this);

    // One fixed format a parameter, in the order of preference: pw-v4l2 lists only those.
    uint8_t storage[1024];
    // The finished parameters point into `storage`, so it must stay alive until pw_stream_connect
    // has returned.
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(storage, sizeof storage);
    spa_rectangle size{uint32_t(width), uint32_t(height)};
    spa_fraction rate{uint32_t(framesPerSecond), 1};
    const spa_pod* params[std::size(offered)];
    for (std::size_t i = 0; i < std::size(offered); ++i) {
        params[i] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
            SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype,
            SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format, SPA_POD_Id(offered[i]),
            SPA_FORMAT_VIDEO_size, SPA_POD_Rectangle(&size), SPA_FORMAT_VIDEO_framerate,
            SPA_POD_Fraction(&rate)));
    }
    // DRIVER lets `deliver` start a graph cycle itself when a frame arrives; ALLOC_BUFFERS leaves
    // the buffer memory to the add_buffer callback.
    const auto flags = pw_stream_flags(PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_MAP_BUFFERS |
                                       PW_STREAM_FLAG_ALLOC_BUFFERS);
    if (pw_stream_connect(stream, PW_DIRECTION_OUTPUT, PW_ID_ANY, flags, params,
                          uint32_t(std::size(params))) < 0) {
        dropConnection();
        retryIn(retryInterval_ns);
    }
}

// Arms the timer for one shot, relative to now; the null interval means it does not repeat, so a
// failed attempt has to arm it again. A delay of 250,000,000 ns splits into 0 s and 250,000,000
// ns.
void PipeWireCamera::Loop::retryIn(long delay_ns) {
    timespec value{delay_ns / 1'000'000'000, delay_ns % 1'000'000'000};
    if (delay_ns == 0)
        value.tv_nsec = 1;  // a zero time disarms the timer
    pw_loop_update_timer(loop(), retryTimer, &value, nullptr, false);
}

// Works from any half-built state, since stream and core are each checked, and calling it twice
// does no harm. The stream goes before the core it was made on.
void PipeWireCamera::Loop::dropConnection() {
    owner->published_ = false;
    owner->streaming_ = false;
    owner->nodeId_ = 0;
    layout = {};
    if (stream) {
        // The listener goes first: destroying the stream changes its state, and the callback would
        // otherwise run `lost` and arm the timer again, even during `disconnect`.
        spa_hook_remove(&streamListener);
        pw_stream_destroy(stream);
        stream = nullptr;
    }
    if (core) {
        spa_hook_remove(&coreListener);
        pw_core_disconnect(core);
        core = nullptr;
    }
}

// Runs inside PipeWire callbacks, so it only lowers the flags, which makes `send` and `target` see
// the loss at once, and leaves the teardown to the timer. `lostSaid` limits the log to one message
// until the node is published again.
void PipeWireCamera::Loop::lost() {
    owner->published_ = false;
    owner->streaming_ = false;
    if (!lostSaid) {
        lostSaid = true;
        logPlain(QStringLiteral(
            "Tavorix: a PipeWire-kamera nem érhető el; újra megjelenik, amint a PipeWire fut"));
    }
    // The connection is let go outside its own callbacks.
    retryIn(0);
}

// Clears the layout first, so that a removed format (null), an unparsable one or an unknown one
// all leave size 0 and stop delivery.
void PipeWireCamera::Loop::negotiated(const spa_pod* param) {
    layout = {};
    if (!param)
        return;
    spa_video_info_raw info{};
    if (spa_format_video_raw_parse(param, &info) < 0)
        return;
    const auto chosen = layoutOf(info.format);
    if (!chosen)
        return;
    layout = *chosen;

    uint8_t storage[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(storage, sizeof storage);
    // One block means all planes of a picture lie one after another in `datas[0]`, the only one
    // that `fill` and the buffer callbacks touch. Asking for MemFd alone matches what add_buffer
    // can allocate; the header metadata is what carries time and sequence number.
    const spa_pod* params[] = {
        static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
            SPA_POD_CHOICE_RANGE_Int(bufferCount, 2, 8), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1),
            SPA_PARAM_BUFFERS_size, SPA_POD_Int(int(layout.size)), SPA_PARAM_BUFFERS_stride,
            SPA_POD_Int(layout.stride), SPA_PARAM_BUFFERS_dataType,
            SPA_POD_CHOICE_FLAGS_Int(1 << SPA_DATA_MemFd))),
        static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
            SPA_POD_Id(SPA_META_Header), SPA_PARAM_META_size,
            SPA_POD_Int(int(sizeof(spa_meta_header))))),
    };
    pw_stream_update_params(stream, params, 2);
}

// Always leaves the buffer fit to be queued, because a dequeued buffer has to go back to the
// stream. When the frame has another size or the buffer has no memory, the chunk is empty and
// marked corrupted instead.
void PipeWireCamera::Loop::fill(pw_buffer* buffer, const Pending& frame) {
    spa_buffer* b = buffer->buffer;
    spa_data& d = b->datas[0];
    auto* out = static_cast<uint8_t*>(d.data);
    const PixelBuffer& pixels = frame.sample.pixelBuffer();
    const bool fits =
        out && d.maxsize >= layout.size && pixels.width() == width && pixels.height() == height;
    if (fits) {
        if (layout.format == SPA_VIDEO_FORMAT_YUY2) {
            YuyvConversion::convert(pixels.row(0), pixels.bytesPerRow(), out,
                                    std::size_t(layout.stride), width, height);
        } else {
            // The planar formats take two passes, first to packed YUYV and then to planes. The
            // scratch space keeps its size between frames, so it is allocated once.
            scratch.resize(std::size_t(2 * width) * height);
            YuyvConversion::convert(pixels.row(0), pixels.bytesPerRow(), scratch.data(),
                                    std::size_t(2 * width), width, height);
            YuyvPlanes::convert(scratch.data(), std::size_t(2 * width), out, width, height,
                                layout.format == SPA_VIDEO_FORMAT_NV12 ? YuyvPlanes::Layout::nv12
                                                                       : YuyvPlanes::Layout::i420);
        }
    }
    d.chunk->offset = 0;
    d.chunk->size = fits ? uint32_t(layout.size) : 0;
    d.chunk->stride = layout.stride;
    d.chunk->flags = fits ? 0 : SPA_CHUNK_FLAG_CORRUPTED;
    // The header is missing when it was not agreed on with the consumer; the picture then goes out
    // without time and number.
    if (auto* header = static_cast<spa_meta_header*>(
            spa_buffer_find_meta_data(b, SPA_META_Header, sizeof(spa_meta_header)))) {
        header->flags = 0;
        header->offset = 0;
        header->pts = int64_t(nanoseconds(frame.sample.presentationTime()));
        header->dts_offset = 0;
        header->seq = frame.sequence;
    }
}

PipeWireCamera::PipeWireCamera() = default;

PipeWireCamera::~PipeWireCamera() {
    disconnect();
}

// Publishing finishes later on the loop's thread, so the first call can return false although all
// is well. Calling again neither rebuilds nor retries anything; it reports the current state.
bool PipeWireCamera::connect() {
    if (loop_)
        return published_;
    initialisePipeWire();
    auto loop = std::make_unique<Loop>();
    loop->owner = this;
    loop->thread = pw_thread_loop_new(threadName, nullptr);
    if (!loop->thread)
        return false;
    loop->context = pw_context_new(loop->loop(), nullptr, 0);
    // `loop_` is still unset on these failures, so a later call starts afresh.
    if (!loop->context) {
        pw_thread_loop_destroy(loop->thread);
        return false;
    }
    loop->frameEvent = pw_loop_add_event(
        loop->loop(), [](void* data, uint64_t) { static_cast<PipeWireCamera*>(data)->deliver(); },
        this);
    // Runs from the loop itself and not from a stream or core callback, so it may destroy both.
    // The pointer handed over stays valid when `loop` is moved into `loop_`, as the object does
    // not move.
    loop->retryTimer = pw_loop_add_timer(
        loop->loop(),
        [](void* data, uint64_t) {
            Loop* l = Loop::of(data);
            l->dropConnection();
            l->attempt();
        },
        loop.get());
    // Set before the thread starts, because `deliver` reads `loop_` on that thread.
    loop_ = std::move(loop);
    // Holding the lock across the start and the first attempt keeps callbacks from running while
    // `core` and `stream` are still being set.
    pw_thread_loop_lock(loop_->thread);
    pw_thread_loop_start(loop_->thread);
    loop_->attempt();
    pw_thread_loop_unlock(loop_->thread);
    return published_;
}

bool PipeWireCamera::send(const SampleBuffer& sample) {
    // Counted before any check, so frames refused while unpublished leave a gap too: after five of
    // them the next frame is number 6.
    const uint64_t sequence = ++sequence_;
    if (!loop_ || !published_)
        return false;
    bool replaced = false;
    {
        MutexLock lock(pendingMutex_);
        replaced = pending_.has_value();
        pending_ = Pending{sample, sequence};
    }
    // Several signals may be answered by one call of `deliver`; that is enough, as the slot holds
    // only the newest frame.
    pw_loop_signal_event(loop_->loop(), loop_->frameEvent);
    // False speaks of the earlier frame, which was overwritten while a consumer was reading; the
    // new frame is in the slot either way.
    return !(replaced && streaming_);
}

void PipeWireCamera::deliver() {
    Loop& loop = *loop_;
    // All conditions are checked before a buffer is dequeued, so that none is taken without a
    // frame to put in it.
    if (!loop.stream || !published_ || loop.layout.size == 0 || !hasPending())
        return;
    pw_buffer* buffer = pw_stream_dequeue_buffer(loop.stream);
    if (!buffer)
        return;  // the frame waits; the next one sent takes its place
    // Only this thread empties the slot, so it still holds that frame or a newer one.
    loop.fill(buffer, takePending());
    pw_stream_queue_buffer(loop.stream, buffer);
    // When another node drives the graph, that one starts the cycle and the queued buffer waits
    // for it.
    if (pw_stream_is_driving(loop.stream))
        pw_stream_trigger_process(loop.stream);
}

bool PipeWireCamera::hasPending() {
    MutexLock lock(pendingMutex_);
    return pending_.has_value();
}

// Moves the frame out under the mutex, so the slow conversion runs without it and `send` is not
// held up.
PipeWireCamera::Pending PipeWireCamera::takePending() {
    MutexLock lock(pendingMutex_);
    Pending frame = std::move(*pending_);
    pending_.reset();
    return frame;
}

void PipeWireCamera::disconnect() {
    if (!loop_)
        return;
    // With the timer disarmed and the connection dropped under one lock, no new attempt can slip
    // in between. A frame event that still fires before the stop finds no stream and returns.
    pw_thread_loop_lock(loop_->thread);
    timespec disarmed{0, 0};
    pw_loop_update_timer(loop_->loop(), loop_->retryTimer, &disarmed, nullptr, false);
    loop_->dropConnection();
    pw_thread_loop_unlock(loop_->thread);
    // Must be called without the loop's lock: it waits for the thread, which may need that lock to
    // finish.
    pw_thread_loop_stop(loop_->thread);
    pw_loop_destroy_source(loop_->loop(), loop_->frameEvent);
    pw_loop_destroy_source(loop_->loop(), loop_->retryTimer);
    pw_context_destroy(loop_->context);
    pw_thread_loop_destroy(loop_->thread);
    loop_.reset();
    // A leftover frame would otherwise be delivered after the next `connect`. The sequence count
    // goes on and is not reset.
    MutexLock lock(pendingMutex_);
    pending_.reset();
}

std::optional<VirtualCameraTarget> PipeWireCamera::target() const {
    if (!published_)
        return std::nullopt;
    return node;
}

std::optional<uint32_t> PipeWireCamera::nodeId() const {
    if (!published_)
        return std::nullopt;
    return nodeId_.load();
}

}  // namespace tavorix
