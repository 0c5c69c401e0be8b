// MP4, WebM and Matroska through libavformat and libavcodec: the 4:3
// picture (the window's scaling, letterboxed in black when the size is not
// 4:3), converted to limited-range BT.601 4:2:0, which every browser and
// phone plays, and tagged as such.
//
// The container is written into an OutputFile through our own I/O
// callbacks, so a video is complete or absent like every other output. MP4
// moves its index to the front when done (read back from the same file);
// where the output cannot be read back (a pipe, or standard output
// redirected to a file) it is written as fragments instead, and Matroska
// as a stream to a pipe. A failed read in that pass fails the run.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "shells/capture/encoders.hpp"
#include "shells/capture/library_log.hpp"
#include "shells/capture/output_file.hpp"
#include "shells/capture/worker_pool.hpp"
#include "host/dac_colours.hpp"
#include "host/picture_scaler.hpp"
#include "vga/retrace_timing.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

namespace ringzoom {

namespace {

constexpr int IO_BUFFER_BYTES = 1 << 16;

std::string av_message(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

struct Container {
    const char* muxer;
    const char* encoder;
    const char* codec_name;  // for messages
};

Container container_of(VideoFormat format) {
    switch (format) {
    case VideoFormat::mp4: return {"mp4", "libx264", "H.264"};
    case VideoFormat::webm: return {"webm", "libvpx-vp9", "VP9"};
    case VideoFormat::mkv: return {"matroska", "libx264", "H.264"};
    }
    return {"mp4", "libx264", "H.264"};
}

// A reader of what has been written so far, for MP4's second pass; a
// failure is kept for the encoder to report.
struct ReadBack {
    OutputFile* file;
    std::exception_ptr* failure;
    std::int64_t position = 0;
};

class VideoEncoder : public Encoder {
public:
    VideoEncoder(const std::string& path, const VideoSettings& settings)
        : out_(path), settings_(settings), rect_(picture_rect(settings.width, settings.height)),
          scaler_(rect_.w, rect_.h),
          rgb_(static_cast<std::size_t>(settings.width) * settings.height, 0) {
        try {
            open();
        } catch (...) {
            release();
            throw;
        }
    }
    ~VideoEncoder() override { release(); }

    void frame(const Frame& frame, long long number, const Palette& dac) override {
        const long long relative = number - settings_.first;
        given_ = relative + 1;
        if (settings_.fps_num != 0 && relative != gif_image_frame(image_, fps_)) return;  // between samples
        const auto colours = dac_rgb888(dac);
        std::uint32_t* corner = rgb_.data() + static_cast<std::size_t>(rect_.y) * settings_.width + rect_.x;
        scaler_.scale(frame, colours.data(), corner, settings_.width * 4);
        check(av_frame_make_writable(picture_), "cannot encode");
        rgb_to_yuv420_bt601(rgb_.data(), settings_.width, settings_.height, picture_->data[0],
                            picture_->linesize[0], picture_->data[1], picture_->linesize[1],
                            picture_->data[2], picture_->linesize[2]);
        picture_->pts = image_++;
        send(picture_);
    }

    void finish() override {
        send(nullptr);  // drain the encoder
        check(av_write_trailer(format_), "cannot write");
        check(avio_flush_checked(), "cannot write");
        release();
        out_.commit();
    }

    // A packet an image, in the order they are stored (the look-ahead holds
    // a second or so of them back). Its bytes are counted as the packet
    // goes to the muxer: Matroska keeps a whole cluster before writing it.
    Encoded encoded() const override {
        Encoded e;
        e.frames = settings_.fps_num == 0 ? packets_ : std::min(gif_image_frame(packets_, fps_), given_);
        e.bytes = header_bytes_ + packet_bytes_;
        return e;
    }

private:
    void open() {
        // libav's own lines would break the one-line rule: its errors come
        // back as codes and are reported by us.
        keep_library_log();
        const Container c = container_of(settings_.format);
        check(avformat_alloc_output_context2(&format_, nullptr, c.muxer, nullptr), "cannot write");
        const AVCodec* codec = avcodec_find_encoder_by_name(c.encoder);
        if (!codec)
            throw OutputError("cannot write " + out_.path() + ": this libavcodec has no " + c.codec_name +
                              " encoder (" + c.encoder + ")");
        stream_ = avformat_new_stream(format_, nullptr);
        if (!stream_) throw std::bad_alloc();

        // The demo's rate exactly, or --fps.
        AVRational rate{settings_.fps_num, settings_.fps_den};
        if (settings_.fps_num == 0)  // 25175000 / 359200 = 125875 / 1796
            av_reduce(&rate.num, &rate.den, retrace_timing::DOT_CLOCK_HZ, retrace_timing::DOTS_PER_FRAME, 1 << 30);
        fps_ = av_q2d(rate);
        // The encoders fail as a whole, at the start or at the first frame,
        // when one of their threads does not start (ulimit -u, no memory for
        // a stack): where the system will not start them all, the encoder
        // runs on this thread alone, as the rest of the tool does.
        int threads = settings_.threads;
        if (threads > 1 && threads_that_start(threads) < threads) {
            threads = 1;
            threads_refused_ = true;
        }
        int opened = open_codec(codec, rate, threads);
        if (opened < 0 && threads > 1) {
            threads_refused_ = true;
            opened = open_codec(codec, rate, 1);
        }
        check(opened, "cannot encode");
        check(avcodec_parameters_from_context(stream_->codecpar, codec_), "cannot encode");
        stream_->time_base = codec_->time_base;
        stream_->avg_frame_rate = rate;
        stream_->r_frame_rate = rate;
        stream_->sample_aspect_ratio = codec_->sample_aspect_ratio;

        picture_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        if (!picture_ || !packet_) throw std::bad_alloc();
        picture_->format = AV_PIX_FMT_YUV420P;
        picture_->width = settings_.width;
        picture_->height = settings_.height;
        picture_->color_range = codec_->color_range;
        picture_->colorspace = codec_->colorspace;
        picture_->color_primaries = codec_->color_primaries;
        picture_->color_trc = codec_->color_trc;
        check(av_frame_get_buffer(picture_, 0), "cannot encode");

        auto* buffer = static_cast<std::uint8_t*>(av_malloc(IO_BUFFER_BYTES));
        if (!buffer) throw std::bad_alloc();
        io_ = avio_alloc_context(buffer, IO_BUFFER_BYTES, 1, this, nullptr, &VideoEncoder::write_packet,
                                 out_.seekable() ? &VideoEncoder::seek_packet : nullptr);
        if (!io_) {
            av_free(buffer);
            throw std::bad_alloc();
        }
        io_->seekable = out_.seekable() ? AVIO_SEEKABLE_NORMAL : 0;
        format_->pb = io_;
        format_->flags |= AVFMT_FLAG_CUSTOM_IO;
        format_->opaque = this;
        format_->io_open = &VideoEncoder::open_read_back;
        format_->io_close2 = &VideoEncoder::close_read_back;

        AVDictionary* muxing = nullptr;
        if (settings_.format == VideoFormat::mp4) {
            av_dict_set(&muxing, "movflags", out_.readable() ? "+faststart" : "+frag_keyframe+empty_moov", 0);
            // The movie's length in the frames' own time units, not in
            // milliseconds: videos made in chunks then join (ffmpeg's concat)
            // with every frame on its time.
            av_dict_set_int(&muxing, "movie_timescale", codec_->time_base.den, 0);
        }
        const int header = avformat_write_header(format_, &muxing);
        av_dict_free(&muxing);
        check(header, "cannot write");
        header_bytes_ = static_cast<std::uint64_t>(avio_tell(io_));
    }

    // A new codec context for the encoder, opened with `threads` threads:
    // libav's code (negative) where it would not open.
    int open_codec(const AVCodec* codec, AVRational rate, int threads) {
        avcodec_free_context(&codec_);
        codec_ = avcodec_alloc_context3(codec);
        if (!codec_) throw std::bad_alloc();
        codec_->width = settings_.width;
        codec_->height = settings_.height;
        codec_->pix_fmt = AV_PIX_FMT_YUV420P;
        codec_->time_base = av_inv_q(rate);
        codec_->framerate = rate;
        codec_->sample_aspect_ratio = {1, 1};
        codec_->color_range = AVCOL_RANGE_MPEG;
        codec_->colorspace = AVCOL_SPC_SMPTE170M;
        codec_->color_primaries = AVCOL_PRI_SMPTE170M;
        codec_->color_trc = AVCOL_TRC_SMPTE170M;
        codec_->thread_count = threads;
        codec_->gop_size = static_cast<int>(fps_ * 2 + 0.5);  // a key frame every 2 s, for seeking
        if (format_->oformat->flags & AVFMT_GLOBALHEADER) codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

        AVDictionary* options = nullptr;
        av_dict_set_int(&options, "crf", settings_.crf, 0);
        if (settings_.format == VideoFormat::webm) {
            av_dict_set(&options, "b", "0", 0);  // constant quality, no bitrate cap
            av_dict_set(&options, "deadline", "good", 0);
            av_dict_set(&options, "cpu-used", "4", 0);
            av_dict_set(&options, "row-mt", "1", 0);
        } else {
            av_dict_set(&options, "preset", "medium", 0);
        }
        const int opened = avcodec_open2(codec_, codec, &options);
        av_dict_free(&options);
        return opened;
    }

    // Encodes one picture (nullptr: the end) and writes what comes out.
    void send(const AVFrame* picture) {
        check(avcodec_send_frame(codec_, picture), "cannot encode");
        for (;;) {
            const int got = avcodec_receive_packet(codec_, packet_);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
            check(got, "cannot encode");
            av_packet_rescale_ts(packet_, codec_->time_base, stream_->time_base);
            packet_->stream_index = stream_->index;
            const int bytes = packet_->size;
            check(av_interleaved_write_frame(format_, packet_), "cannot write");
            ++packets_;
            packet_bytes_ += static_cast<std::uint64_t>(bytes);
        }
    }

    int avio_flush_checked() {
        avio_flush(io_);
        return io_->error;
    }

    // A failure inside our callbacks is kept and rethrown here, so a full
    // disk or a closed pipe is reported as itself, not as libav's code.
    void check(int code, const char* what) {
        if (failure_) {
            const auto failure = failure_;
            failure_ = nullptr;
            std::rethrow_exception(failure);
        }
        if (code >= 0) return;
        // An encoder that could not have its memory says so in its log, and
        // returns a code of its own ("Generic error in an external library").
        if (code == AVERROR(ENOMEM) || libraries_ran_out_of_memory()) throw std::bad_alloc();
        std::string message = std::string(what) + " " + out_.path() + ": " + av_message(code);
        if (threads_refused_) message += " (the system would not start the encoder's threads)";
        else if (!library_log_asked()) message += " (RINGZOOM_LIBRARY_LOG=1 shows what the library said)";
        throw OutputError(message);
    }

    static int write_packet(void* opaque, std::uint8_t* data, int bytes) {
        auto* self = static_cast<VideoEncoder*>(opaque);
        if (self->failure_) return AVERROR(EIO);
        try {
            self->out_.write(data, static_cast<std::size_t>(bytes));
        } catch (...) {
            self->failure_ = std::current_exception();
            return AVERROR(EIO);
        }
        return bytes;
    }

    static std::int64_t seek_packet(void* opaque, std::int64_t offset, int whence) {
        auto* self = static_cast<VideoEncoder*>(opaque);
        if (whence == AVSEEK_SIZE) return self->out_.size();
        try {
            return self->out_.seek(offset, whence & ~AVSEEK_FORCE);
        } catch (...) {
            if (!self->failure_) self->failure_ = std::current_exception();
            return AVERROR(EIO);
        }
    }

    static int read_packet(void* opaque, std::uint8_t* data, int bytes) {
        auto* reader = static_cast<ReadBack*>(opaque);
        try {
            const std::size_t n = reader->file->read_at(data, static_cast<std::size_t>(bytes), reader->position);
            if (n == 0) return AVERROR_EOF;
            reader->position += static_cast<std::int64_t>(n);
            return static_cast<int>(n);
        } catch (...) {
            if (!*reader->failure) *reader->failure = std::current_exception();
            return AVERROR(EIO);
        }
    }

    static std::int64_t seek_read_back(void* opaque, std::int64_t offset, int whence) {
        auto* reader = static_cast<ReadBack*>(opaque);
        const std::int64_t size = reader->file->size();
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE: return size;
        case SEEK_SET: reader->position = offset; break;
        case SEEK_CUR: reader->position += offset; break;
        case SEEK_END: reader->position = size + offset; break;
        default: return AVERROR(EINVAL);
        }
        return reader->position;
    }

    // MP4's second pass opens "the file" again to read it: it is given a
    // reader of our own output, whatever its name.
    static int open_read_back(AVFormatContext* format, AVIOContext** pb, const char*, int flags, AVDictionary**) {
        auto* self = static_cast<VideoEncoder*>(format->opaque);
        if ((flags & AVIO_FLAG_WRITE) || !self->out_.readable()) return AVERROR(ENOSYS);
        auto* buffer = static_cast<std::uint8_t*>(av_malloc(IO_BUFFER_BYTES));
        auto* reader = new (std::nothrow) ReadBack{&self->out_, &self->failure_};
        *pb = buffer && reader ? avio_alloc_context(buffer, IO_BUFFER_BYTES, 0, reader, &VideoEncoder::read_packet,
                                                    nullptr, &VideoEncoder::seek_read_back)
                               : nullptr;
        if (!*pb) {
            av_free(buffer);
            delete reader;
            return AVERROR(ENOMEM);
        }
        return 0;
    }

    static int close_read_back(AVFormatContext*, AVIOContext* pb) {
        if (!pb) return 0;
        delete static_cast<ReadBack*>(pb->opaque);
        av_freep(&pb->buffer);
        avio_context_free(&pb);
        return 0;
    }

    void release() {
        av_packet_free(&packet_);
        av_frame_free(&picture_);
        avcodec_free_context(&codec_);
        if (format_) {
            avformat_free_context(format_);  // frees its streams too
            format_ = nullptr;
            stream_ = nullptr;
        }
        if (io_) {
            av_freep(&io_->buffer);
            avio_context_free(&io_);
        }
    }

    OutputFile out_;
    VideoSettings settings_;
    PictureRect rect_;
    PictureScaler scaler_;
    std::vector<std::uint32_t> rgb_;  // the whole output picture, letterbox black
    double fps_ = 0;
    long long image_ = 0;
    long long given_ = 0, packets_ = 0;  // frames given, packets written
    std::uint64_t header_bytes_ = 0, packet_bytes_ = 0;
    AVFormatContext* format_ = nullptr;
    AVStream* stream_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVFrame* picture_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVIOContext* io_ = nullptr;
    std::exception_ptr failure_;
    bool threads_refused_ = false;  // the encoder was given fewer threads than asked for
};

}  // namespace

std::unique_ptr<Encoder> make_video_encoder(const std::string& path, const VideoSettings& settings) {
    return std::make_unique<VideoEncoder>(path, settings);
}

}  // namespace ringzoom

// The video module's entry (video_module.hpp): what the tool asks for once
// it has loaded the module, the libraries with it.
extern "C" ringzoom::Encoder* ringzoom_video_encoder(const std::string& path, const ringzoom::VideoSettings& settings) {
    return new ringzoom::VideoEncoder(path, settings);
}
