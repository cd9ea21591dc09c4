#include "app/moviewriters.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/moviecodecs.h"
#include "app/movieoptions.h"
#include "app/outputtempfile.h"
#include "app/settings.h"
#include "util/appservices.h"

namespace moviewriters_detail {

// The movie's frames are encoded by at most this many threads: the user
// interface renders the next frame meanwhile.
constexpr int kEncoderThreads = 2;
// Uncompressed sound goes into the AVI file in packets of at most a second.
constexpr uint64_t kSoundPacketSeconds = 1;
// The sound bit rates of a WMV movie (the encoder needs at least 24 kbit/s).
constexpr int64_t kMonoSoundBitrate = 48000;
constexpr int64_t kStereoSoundBitrate = 64000;
// The highest sample rate the WMV sound encoder takes.
constexpr int kMaxWmvSampleRate = 48000;

QByteArray Utf8(const QString& text) { return text.toUtf8(); }

// The system error number of an FFmpeg error code; 0 for FFmpeg's own
// codes (a bad codec, bad data), which are no failure of the file.
int ErrorNumberOf(int code) {
  constexpr int kHighestErrorNumber = 4095;
  return code < 0 && -code <= kHighestErrorNumber ? -code : 0;
}

// A movie's temporary file is named ".<movie name>.XXXXXX.part" and locked
// while its recording runs. One whose lock can be taken was left by a
// recording that ended without cleaning up (the program was killed).
bool IsPartOf(const QString& movieName, const QString& entry) {
  const QString prefix = QStringLiteral(".") + movieName + QStringLiteral(".");
  const QString suffix = QStringLiteral(".part");
  constexpr int kRandomLength = 6;
  return entry.size() == prefix.size() + kRandomLength + suffix.size() &&
         entry.startsWith(prefix) && entry.endsWith(suffix);
}

// Removes the unlocked temporary files of the movie's name beside it.
int RemoveStaleParts(const QString& path) {
  const QFileInfo info(path);
  const QDir folder(info.absolutePath());
  int removed = 0;
  const QStringList names =
      folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QString& entry : names) {
    if (!IsPartOf(info.fileName(), entry)) continue;
    const QByteArray name = QFile::encodeName(folder.filePath(entry));
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    // A recording that still runs holds the lock; the name is removed only
    // while it still names the file that was locked.
    struct stat locked{};
    struct stat named{};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &locked) == 0 &&
        ::lstat(name.constData(), &named) == 0 && locked.st_ino == named.st_ino &&
        locked.st_dev == named.st_dev && S_ISREG(named.st_mode) &&
        ::unlink(name.constData()) == 0) {
      ++removed;
    }
    ::close(fd);
  }
  return removed;
}

// A frame's pixels: which format the encoder takes.
AVPixelFormat EncoderPixelFormat(const AVCodec& codec, uint32_t fourcc) {
  AVPixelFormat wanted = AV_PIX_FMT_YUV420P;
  if (codec.id == AV_CODEC_ID_MJPEG) wanted = AV_PIX_FMT_YUVJ420P;
  if (codec.id == AV_CODEC_ID_CINEPAK) wanted = AV_PIX_FMT_RGB24;
  if (codec.id == AV_CODEC_ID_FFV1) wanted = AV_PIX_FMT_BGR0;
  (void)fourcc;
  if (codec.pix_fmts == nullptr) return wanted;
  for (const AVPixelFormat* format = codec.pix_fmts; *format != AV_PIX_FMT_NONE; ++format) {
    if (*format == wanted) return wanted;
  }
  return codec.pix_fmts[0];
}

// One movie file: the container with its streams, written to a temporary
// file beside the movie and renamed over it by Commit.
class MovieFile {
 public:
  ~MovieFile() { Close(false); }

  // The container ("avi", "asf") under a temporary name beside `path`.
  // Returns an FFmpeg error code (0: done).
  int Open(const QString& path, const char* container) {
    path_ = path;
    RemoveStaleParts(path);

    const int rc = avformat_alloc_output_context2(&context_, nullptr, container, nullptr);
    if (rc < 0 || context_ == nullptr) return rc < 0 ? rc : AVERROR(ENOMEM);
    // A name of our own beside the movie, so the rename stays on its disk,
    // made with the permissions the movie ends with.
    int error = 0;
    temporary_ = outputtempfile::CreateBeside(path, QStringLiteral(".part"), &error);
    if (temporary_.isEmpty()) return Failed(AVERROR(error != 0 ? error : EACCES));
    // "file:" keeps any other protocol away, whatever the name holds.
    const QByteArray url = Utf8(QStringLiteral("file:") + temporary_);
    const int opened = avio_open(&context_->pb, url.constData(), AVIO_FLAG_WRITE);
    if (opened < 0) {
      QFile::remove(temporary_);
      temporary_.clear();
      return Failed(opened);
    }
    // The lock marks the file as in use until it is renamed or removed.
    lock_ = ::open(QFile::encodeName(temporary_).constData(), O_RDONLY | O_CLOEXEC);
    if (lock_ >= 0) (void)::flock(lock_, LOCK_EX | LOCK_NB);
    return 0;
  }

  // A file operation failed: the system error number of the first failure
  // (0: not known).
  bool HasFailed() const { return failed_; }
  int GetErrorNumber() const { return errorNumber_; }

  AVFormatContext* Context() const { return context_; }

  // The video stream with its encoder (null `encoderName`: frames stored as
  // they are, bottom-up 24-bit rows of `stride` bytes). Returns the stage
  // that failed: 0 none, 1 the stream, 2 the encoder.
  int AddVideo(const char* encoderName, uint32_t tag, int width, int height, int stride,
               AVRational timeBase, int64_t bitRate, int quality, int keyFrameEvery,
               int* errorCode) {
    *errorCode = 0;
    width_ = width;
    height_ = height;
    stride_ = stride;
    video_ = avformat_new_stream(context_, nullptr);
    if (video_ == nullptr) {
      *errorCode = AVERROR(ENOMEM);
      return 1;
    }
    video_->time_base = timeBase;
    videoTimeBase_ = timeBase;
    if (encoderName == nullptr) {
      AVCodecParameters* par = video_->codecpar;
      par->codec_type = AVMEDIA_TYPE_VIDEO;
      par->codec_id = AV_CODEC_ID_RAWVIDEO;
      par->codec_tag = 0;
      par->format = AV_PIX_FMT_BGR24;
      par->bits_per_coded_sample = 24;
      par->width = width;
      par->height = height;
      stored_ = true;
      return 0;
    }
    const AVCodec* codec = avcodec_find_encoder_by_name(encoderName);
    if (codec == nullptr) {
      *errorCode = AVERROR_ENCODER_NOT_FOUND;
      return 2;
    }
    videoCodec_ = avcodec_alloc_context3(codec);
    if (videoCodec_ == nullptr) {
      *errorCode = AVERROR(ENOMEM);
      return 2;
    }
    videoCodec_->width = width;
    videoCodec_->height = height;
    videoCodec_->time_base = timeBase;
    videoCodec_->framerate = av_inv_q(timeBase);
    videoCodec_->pix_fmt = EncoderPixelFormat(*codec, tag);
    videoCodec_->sample_aspect_ratio = AVRational{1, 1};
    videoCodec_->thread_count = kEncoderThreads;
    if (keyFrameEvery > 0) videoCodec_->gop_size = keyFrameEvery;
    if (bitRate > 0) {
      videoCodec_->bit_rate = bitRate;
    } else if (quality >= 0 && codec->id != AV_CODEC_ID_FFV1) {
      // 0 (smallest) .. 10000 (best) onto the quantiser 31 .. 2.
      const int q = 2 + static_cast<int>(std::lround((10000 - std::clamp(quality, 0, 10000)) *
                                                     29.0 / 10000.0));
      videoCodec_->flags |= AV_CODEC_FLAG_QSCALE;
      videoCodec_->global_quality = FF_QP2LAMBDA * q;
    }
    if (context_->oformat->flags & AVFMT_GLOBALHEADER) {
      videoCodec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    int rc = avcodec_open2(videoCodec_, codec, nullptr);
    if (rc < 0) {
      *errorCode = rc;
      return 2;
    }
    rc = avcodec_parameters_from_context(video_->codecpar, videoCodec_);
    if (rc < 0) {
      *errorCode = rc;
      return 2;
    }
    video_->codecpar->codec_tag = tag;
    scaler_ = sws_getContext(width, height, AV_PIX_FMT_BGR24, width, height, videoCodec_->pix_fmt,
                             SWS_POINT, nullptr, nullptr, nullptr);
    picture_ = av_frame_alloc();
    if (scaler_ == nullptr || picture_ == nullptr) {
      *errorCode = AVERROR(ENOMEM);
      return 2;
    }
    picture_->format = videoCodec_->pix_fmt;
    picture_->width = width;
    picture_->height = height;
    rc = av_frame_get_buffer(picture_, 0);
    if (rc < 0) {
      *errorCode = rc;
      return 2;
    }
    return 0;
  }

  // Uncompressed PCM sound (8 or 16 bits) as it is.
  int AddPcmSound(const MovieSound& sound) {
    audio_ = avformat_new_stream(context_, nullptr);
    if (audio_ == nullptr) return AVERROR(ENOMEM);
    AVCodecParameters* par = audio_->codecpar;
    par->codec_type = AVMEDIA_TYPE_AUDIO;
    par->codec_id = sound.bitsPerSample == 8 ? AV_CODEC_ID_PCM_U8 : AV_CODEC_ID_PCM_S16LE;
    par->sample_rate = static_cast<int>(sound.samplesPerSec);
    av_channel_layout_default(&par->ch_layout, sound.channels);
    par->block_align = sound.blockAlign;
    par->bits_per_coded_sample = sound.bitsPerSample;
    par->bit_rate = static_cast<int64_t>(sound.samplesPerSec) * sound.blockAlign * 8;
    audio_->time_base = AVRational{1, static_cast<int>(sound.samplesPerSec)};
    soundFormat_ = sound;
    return 0;
  }

  // Encoded sound ("wmav2") made from the PCM sound.
  int AddEncodedSound(const char* encoderName, const MovieSound& sound) {
    const AVCodec* codec = avcodec_find_encoder_by_name(encoderName);
    if (codec == nullptr) return AVERROR_ENCODER_NOT_FOUND;
    audio_ = avformat_new_stream(context_, nullptr);
    audioCodec_ = avcodec_alloc_context3(codec);
    if (audio_ == nullptr || audioCodec_ == nullptr) return AVERROR(ENOMEM);
    const int outRate = std::min(static_cast<int>(sound.samplesPerSec), kMaxWmvSampleRate);
    audioCodec_->sample_fmt = AV_SAMPLE_FMT_FLTP;
    audioCodec_->sample_rate = outRate;
    av_channel_layout_default(&audioCodec_->ch_layout, sound.channels);
    audioCodec_->bit_rate = sound.channels > 1 ? kStereoSoundBitrate : kMonoSoundBitrate;
    audioCodec_->time_base = AVRational{1, outRate};
    if (context_->oformat->flags & AVFMT_GLOBALHEADER) {
      audioCodec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    int rc = avcodec_open2(audioCodec_, codec, nullptr);
    if (rc < 0) return rc;
    rc = avcodec_parameters_from_context(audio_->codecpar, audioCodec_);
    if (rc < 0) return rc;
    audio_->time_base = audioCodec_->time_base;

    AVChannelLayout inLayout;
    av_channel_layout_default(&inLayout, sound.channels);
    const AVSampleFormat inFormat = sound.bitsPerSample == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
    rc = swr_alloc_set_opts2(&resampler_, &audioCodec_->ch_layout, AV_SAMPLE_FMT_FLTP, outRate,
                             &inLayout, inFormat, static_cast<int>(sound.samplesPerSec), 0,
                             nullptr);
    av_channel_layout_uninit(&inLayout);
    if (rc < 0 || resampler_ == nullptr) return rc < 0 ? rc : AVERROR(ENOMEM);
    rc = swr_init(resampler_);
    if (rc < 0) return rc;
    fifo_ = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, sound.channels, 4096);
    soundFrame_ = av_frame_alloc();
    if (fifo_ == nullptr || soundFrame_ == nullptr) return AVERROR(ENOMEM);
    soundFormat_ = sound;
    return 0;
  }

  int WriteHeader() {
    AVDictionary* options = nullptr;
    const int rc = avformat_write_header(context_, &options);
    av_dict_free(&options);
    if (rc >= 0) headerWritten_ = true;
    // A header the muxer refuses is no failure of the file.
    if (rc < 0 && IoError(0) < 0) Failed(IoError(rc));
    return rc;
  }

  // One frame of bottom-up 24-bit rows at the position (frames).
  bool WriteVideo(const uint8_t* frame, int64_t position) {
    if (!headerWritten_ || video_ == nullptr) return false;
    if (stored_) {
      AVPacket* packet = av_packet_alloc();
      if (packet == nullptr) return false;
      const int size = stride_ * height_;
      bool ok = av_new_packet(packet, size) >= 0;
      if (ok) {
        std::memcpy(packet->data, frame, static_cast<size_t>(size));
        packet->stream_index = video_->index;
        packet->pts = packet->dts = position;
        packet->duration = 1;
        packet->flags |= AV_PKT_FLAG_KEY;
        av_packet_rescale_ts(packet, videoTimeBase_, video_->time_base);
        ok = Mux(packet);
      }
      av_packet_free(&packet);
      return ok;
    }
    if (av_frame_make_writable(picture_) < 0) return false;
    // The rows run bottom-up: start at the last one and step backwards.
    const uint8_t* source[1] = {frame + static_cast<size_t>(height_ - 1) * stride_};
    const int sourceStride[1] = {-stride_};
    sws_scale(scaler_, source, sourceStride, 0, height_, picture_->data, picture_->linesize);
    picture_->pts = position;
    return Encode(videoCodec_, video_, picture_);
  }

  // PCM bytes as they are (whole sample frames), from the sample position.
  bool WritePcm(const uint8_t* bytes, size_t size, int64_t position) {
    if (!headerWritten_ || audio_ == nullptr || soundFormat_.blockAlign == 0) return false;
    AVPacket* packet = av_packet_alloc();
    if (packet == nullptr) return false;
    bool ok = av_new_packet(packet, static_cast<int>(size)) >= 0;
    if (ok) {
      std::memcpy(packet->data, bytes, size);
      packet->stream_index = audio_->index;
      packet->pts = packet->dts = position;
      packet->duration = static_cast<int64_t>(size / soundFormat_.blockAlign);
      packet->flags |= AV_PKT_FLAG_KEY;
      ok = Mux(packet);
    }
    av_packet_free(&packet);
    return ok;
  }

  // PCM bytes (whole sample frames) for the sound encoder.
  bool WriteSound(const uint8_t* bytes, size_t size) {
    if (!headerWritten_ || audioCodec_ == nullptr || soundFormat_.blockAlign == 0) return false;
    const int inSamples = static_cast<int>(size / soundFormat_.blockAlign);
    const uint8_t* in[1] = {bytes};
    return Resample(in, inSamples) && EncodeQueuedSound(false);
  }

  // Flushes the encoders, writes the trailer and closes the file (kept
  // under its temporary name until Commit).
  bool Complete() {
    if (!headerWritten_) return false;
    bool ok = true;
    if (videoCodec_ != nullptr) ok = Encode(videoCodec_, video_, nullptr) && ok;
    if (audioCodec_ != nullptr) {
      ok = Resample(nullptr, 0) && ok;
      ok = EncodeQueuedSound(true) && ok;
      ok = Encode(audioCodec_, audio_, nullptr) && ok;
    }
    if (interleaved_) ok = av_interleaved_write_frame(context_, nullptr) >= 0 && ok;
    ok = av_write_trailer(context_) >= 0 && ok;
    headerWritten_ = false;
    if (context_->pb != nullptr) {
      avio_flush(context_->pb);
      const int written = context_->pb->error;
      ok = written == 0 && ok;
      const int closed = avio_closep(&context_->pb);
      ok = closed >= 0 && ok;
      if (written < 0) Failed(written);
      if (closed < 0) Failed(closed);
    }
    if (!ok) Failed(AVERROR(EIO));
    return ok;
  }

  // Renames the completed file over the movie's name.
  bool Commit() {
    if (temporary_.isEmpty()) return false;
    const QByteArray from = QFile::encodeName(temporary_);
    const QByteArray to = QFile::encodeName(path_);
    if (std::rename(from.constData(), to.constData()) != 0) {
      Failed(AVERROR(errno));
      return false;
    }
    temporary_.clear();
    Unlock();
    return true;
  }

  // Frees everything; the temporary file goes unless committed.
  void Close(bool) {
    if (context_ != nullptr) {
      if (context_->pb != nullptr) avio_closep(&context_->pb);
      avformat_free_context(context_);
      context_ = nullptr;
    }
    avcodec_free_context(&videoCodec_);
    avcodec_free_context(&audioCodec_);
    av_frame_free(&picture_);
    av_frame_free(&soundFrame_);
    if (scaler_ != nullptr) sws_freeContext(scaler_);
    scaler_ = nullptr;
    swr_free(&resampler_);
    if (fifo_ != nullptr) av_audio_fifo_free(fifo_);
    fifo_ = nullptr;
    if (!temporary_.isEmpty()) QFile::remove(temporary_);
    temporary_.clear();
    Unlock();
  }

  void SetInterleaved(bool on) { interleaved_ = on; }

 private:
  // Notes the first failure (an FFmpeg code) and hands the code back.
  int Failed(int code) {
    if (!failed_) errorNumber_ = ErrorNumberOf(code);
    failed_ = true;
    return code;
  }

  // The file's own error, when writing to it failed, else the code.
  int IoError(int code) const {
    return context_ != nullptr && context_->pb != nullptr && context_->pb->error < 0
               ? context_->pb->error
               : code;
  }

  void Unlock() {
    if (lock_ >= 0) ::close(lock_);
    lock_ = -1;
  }

  bool Mux(AVPacket* packet) {
    const int rc = interleaved_ ? av_interleaved_write_frame(context_, packet)
                                : av_write_frame(context_, packet);
    if (rc < 0) Failed(IoError(AVERROR(EIO)));
    return rc >= 0;
  }

  // Sends the frame (null: the end) and writes what comes out.
  bool Encode(AVCodecContext* codec, AVStream* stream, const AVFrame* frame) {
    if (avcodec_send_frame(codec, frame) < 0) return false;
    AVPacket* packet = av_packet_alloc();
    if (packet == nullptr) return false;
    bool ok = true;
    while (ok) {
      const int rc = avcodec_receive_packet(codec, packet);
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) break;
      if (rc < 0) {
        ok = false;
        break;
      }
      packet->stream_index = stream->index;
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      ok = Mux(packet);
      av_packet_unref(packet);
    }
    av_packet_free(&packet);
    return ok;
  }

  // Converts the samples (null: what the resampler still holds) into the
  // queue of encoder samples.
  bool Resample(const uint8_t** in, int inSamples) {
    const int room = swr_get_out_samples(resampler_, inSamples);
    if (room < 0) return false;
    if (room == 0) return true;
    uint8_t** planes = nullptr;
    const int channels = audioCodec_->ch_layout.nb_channels;
    if (av_samples_alloc_array_and_samples(&planes, nullptr, channels, room, AV_SAMPLE_FMT_FLTP,
                                           0) < 0) {
      return false;
    }
    const int made = swr_convert(resampler_, planes, room, in, inSamples);
    bool ok = made >= 0;
    if (ok && made > 0) {
      ok = av_audio_fifo_write(fifo_, reinterpret_cast<void**>(planes), made) == made;
    }
    av_freep(&planes[0]);
    av_freep(&planes);
    return ok;
  }

  // Encodes whole encoder frames from the queue; at the end the rest too,
  // padded with silence when the encoder takes only whole frames.
  bool EncodeQueuedSound(bool end) {
    const int frameSize = audioCodec_->frame_size > 0 ? audioCodec_->frame_size : 1024;
    const bool smallLast =
        (audioCodec_->codec->capabilities &
         (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE)) != 0;
    while (av_audio_fifo_size(fifo_) >= frameSize || (end && av_audio_fifo_size(fifo_) > 0)) {
      const int queued = av_audio_fifo_size(fifo_);
      const int take = std::min(queued, frameSize);
      av_frame_unref(soundFrame_);
      soundFrame_->nb_samples = take < frameSize && !smallLast ? frameSize : take;
      soundFrame_->format = AV_SAMPLE_FMT_FLTP;
      soundFrame_->sample_rate = audioCodec_->sample_rate;
      if (av_channel_layout_copy(&soundFrame_->ch_layout, &audioCodec_->ch_layout) < 0) {
        return false;
      }
      if (av_frame_get_buffer(soundFrame_, 0) < 0) return false;
      av_samples_set_silence(soundFrame_->data, 0, soundFrame_->nb_samples,
                             audioCodec_->ch_layout.nb_channels, AV_SAMPLE_FMT_FLTP);
      if (av_audio_fifo_read(fifo_, reinterpret_cast<void**>(soundFrame_->data), take) != take) {
        return false;
      }
      soundFrame_->pts = soundPosition_;
      soundPosition_ += soundFrame_->nb_samples;
      if (!Encode(audioCodec_, audio_, soundFrame_)) return false;
    }
    return true;
  }

  QString path_;
  QString temporary_;
  AVFormatContext* context_ = nullptr;
  AVStream* video_ = nullptr;
  AVStream* audio_ = nullptr;
  AVCodecContext* videoCodec_ = nullptr;
  AVCodecContext* audioCodec_ = nullptr;
  AVRational videoTimeBase_{1, 25};
  SwsContext* scaler_ = nullptr;
  SwrContext* resampler_ = nullptr;
  AVAudioFifo* fifo_ = nullptr;
  AVFrame* picture_ = nullptr;
  AVFrame* soundFrame_ = nullptr;
  MovieSound soundFormat_;
  int64_t soundPosition_ = 0;
  int width_ = 0;
  int height_ = 0;
  int stride_ = 0;
  bool stored_ = false;
  bool headerWritten_ = false;
  bool interleaved_ = false;
  // Held open (and locked) while the temporary file exists.
  int lock_ = -1;
  bool failed_ = false;
  int errorNumber_ = 0;
};

unsigned Rc(int code) { return static_cast<unsigned>(code); }

}  // namespace moviewriters_detail

using moviewriters_detail::MovieFile;

// ---- Shared rules.

WmvProfile MakeWmvProfile(int width, int height, float framesPerSecond, int kilobitsPerSecond) {
  WmvProfile profile;
  profile.width = width;
  profile.height = height;
  if (framesPerSecond > 0.0f) {
    profile.timePerFrame = static_cast<int64_t>(10000000.0 / static_cast<double>(framesPerSecond));
  }
  profile.bitsPerSecond = static_cast<int64_t>(kilobitsPerSecond) * 1000;
  return profile;
}

AviSoundLength GetAviSoundLength(uint32_t frames, float framesPerSecond, const MovieSound& sound) {
  AviSoundLength length;
  if (!(framesPerSecond > 0.0f)) return length;
  length.milliseconds =
      static_cast<uint64_t>(static_cast<double>(frames) * 1000.0 / framesPerSecond);
  length.samples = static_cast<uint64_t>(sound.samplesPerSec) * length.milliseconds *
                   sound.channels / 1000;
  length.bytes = length.samples * (sound.bitsPerSample / 8);
  return length;
}

// ---- CreateAvi.

CreateAvi::CreateAvi(MovieHost& host) : CreateMovie(host) {}

CreateAvi::~CreateAvi() { file_.reset(); }

bool CreateAvi::Start(const QString& path, const MovieOptions* options, Object* camera) {
  framesPerSecond_ = kFramesPerSecond;
  if (!CreateMovie::Start(path, options, camera)) return false;

  // The compressor the dialog chose; without a choice the first this build
  // offers.
  uint32_t fourcc = options != nullptr ? options->handler : 0;
  if (fourcc == 0) {
    const std::vector<MovieCodecInfo> compressors = ListVideoCompressors();
    fourcc = compressors.empty() ? kStoredFramesFourCC : compressors.front().fourcc;
  }
  const char* encoder = VideoCompressorEncoder(fourcc);

  auto file = std::make_unique<MovieFile>();
  if (file->Open(path, "avi") < 0) {
    ReportWriteFailure(file->GetErrorNumber());
    return false;
  }
  // The stream's scale and rate: 1000 / frames a second (40) over 1000.
  const AVRational timeBase{static_cast<int>(1000.0f / framesPerSecond_), 1000};
  int rc = 0;
  const int stage = file->AddVideo(
      encoder, fourcc == kStoredFramesFourCC ? 0 : fourcc, GetWidth(), GetHeight(), GetStride(),
      timeBase, options != nullptr ? static_cast<int64_t>(options->bytesPerSecond) * 8 : 0,
      options != nullptr ? options->quality : 10000,
      options != nullptr ? options->keyFrameEvery : 0, &rc);
  if (stage == 1) {
    AppLog("AVIFileCreateStream failed: rc=%u", moviewriters_detail::Rc(rc));
    return false;
  }
  if (stage == 2 || (encoder == nullptr && fourcc != kStoredFramesFourCC)) {
    AppLog("AVIMakeCompressedStream failed: rc=%u",
           moviewriters_detail::Rc(stage == 2 ? rc : AVERROR_ENCODER_NOT_FOUND));
    return false;
  }
  // The sound stream is laid out now; it is filled after the last frame.
  hasSound_ = host_.GetAmbientSound(sound_) && sound_.blockAlign > 0 && !sound_.bytes.isEmpty();
  if (hasSound_) {
    rc = file->AddPcmSound(sound_);
    if (rc < 0) {
      AppLog("AVIFileCreateStream failed: rc=%u", moviewriters_detail::Rc(rc));
      return false;
    }
  }
  rc = file->WriteHeader();
  if (rc < 0) {
    AppLog("AVIStreamSetFormat failed: rc=%u", moviewriters_detail::Rc(rc));
    if (file->HasFailed()) ReportWriteFailure(file->GetErrorNumber());
    return false;
  }
  file_ = std::move(file);
  return true;
}

bool CreateAvi::IsOk() const { return file_ != nullptr && CreateMovie::IsOk(); }

bool CreateAvi::WriteFrame() {
  return file_ != nullptr && file_->WriteVideo(GetFrameBuffer(), GetFramesWritten());
}

bool CreateAvi::WriteSoundTrack() {
  if (!hasSound_ || file_ == nullptr) return true;
  const AviSoundLength length = GetAviSoundLength(GetFramesWritten(), framesPerSecond_, sound_);
  const uint64_t block = sound_.blockAlign;
  const uint64_t total = length.bytes / block * block;
  if (total == 0) return true;
  // Packets of a second's whole sample frames, the sound repeated byte by
  // byte from its start.
  const uint64_t packetBytes =
      std::max<uint64_t>(block, static_cast<uint64_t>(sound_.samplesPerSec) * block *
                                    moviewriters_detail::kSoundPacketSeconds);
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min(packetBytes, total)));
  size_t position = 0;
  for (uint64_t done = 0; done < total;) {
    const size_t size = static_cast<size_t>(std::min<uint64_t>(buffer.size(), total - done));
    position = FillLoopedSound(sound_.bytes, position, buffer.data(), size);
    if (!file_->WritePcm(buffer.data(), size, static_cast<int64_t>(done / block))) return false;
    done += size;
  }
  return true;
}

bool CreateAvi::FinishMovie() {
  if (file_ != nullptr) {
    if (!IsFailed() && !WriteSoundTrack()) SetFailed();
    if (!IsFailed()) {
      if (!file_->Complete() || !file_->Commit()) SetFailed();
    }
    if (!IsCancelled() && file_->HasFailed()) ReportWriteFailure(file_->GetErrorNumber());
    file_.reset();
  } else {
    SetFailed();
  }
  return CreateMovie::FinishMovie();
}

// ---- CreateWmv.

CreateWmv::CreateWmv(MovieHost& host) : CreateMovie(host) {
  if (Settings* settings = host_.GetSettings()) bitrate_ = settings->movieBitrate;
}

CreateWmv::~CreateWmv() {
  // The streams end before the file goes.
  source_.reset();
  file_.reset();
}

bool CreateWmv::Start(const QString& path, const MovieOptions* options, Object* camera) {
  if (!CreateMovie::Start(path, options, camera)) {
    SetFailed();
    return false;
  }
  const QByteArray name = path.toUtf8();
  auto file = std::make_unique<MovieFile>();
  file->SetInterleaved(true);
  int rc = file->Open(path, "asf");
  if (rc < 0) {
    AppLog("Error %0xX creating WM ASF writer %s", moviewriters_detail::Rc(rc), name.constData());
    ReportWriteFailure(file->GetErrorNumber());
    SetFailed();
    return false;
  }
  const WmvProfile profile = MakeWmvProfile(GetWidth(), GetHeight(), framesPerSecond_, bitrate_);
  const AVRational timeBase = av_inv_q(av_d2q(framesPerSecond_, 100000));
  const int stage = file->AddVideo("wmv2", 0, profile.width, profile.height, GetStride(), timeBase,
                                   profile.bitsPerSecond, -1,
                                   std::max(1, static_cast<int>(std::lround(framesPerSecond_))) * 3,
                                   &rc);
  if (stage != 0) {
    AppLog("Error setting writer profile");
    SetFailed();
    return false;
  }
  MovieSound sound;
  if (!host_.GetAmbientSound(sound) || sound.blockAlign == 0 || sound.bytes.isEmpty()) {
    sound = SilentMovieSound();
  }
  rc = file->AddEncodedSound("wmav2", sound);
  if (rc < 0) {
    AppLog("Error %0xX connecting audio pins for %s", moviewriters_detail::Rc(rc),
           name.constData());
    SetFailed();
    return false;
  }
  rc = file->WriteHeader();
  if (rc < 0) {
    AppLog("Error %0xH connecting video pins for %s", moviewriters_detail::Rc(rc),
           name.constData());
    if (file->HasFailed()) ReportWriteFailure(file->GetErrorNumber());
    SetFailed();
    return false;
  }
  file_ = std::move(file);
  try {
    source_ = std::make_unique<MovieSourceFilter>(GetWidth(), GetHeight(), GetStride(),
                                                  framesPerSecond_, std::move(sound), *this);
  } catch (const std::bad_alloc&) {
    AppLog("Error %0xX adding movie source filter for %s",
           moviewriters_detail::Rc(AVERROR(ENOMEM)), name.constData());
    file_.reset();
    SetFailed();
    return false;
  }
  source_->Run();
  return true;
}

bool CreateWmv::IsOk() const { return source_ != nullptr && CreateMovie::IsOk(); }

bool CreateWmv::WriteFrame() {
  if (source_ == nullptr || !source_->WriteFrame(GetFrameBuffer())) {
    SetFailed();
    return false;
  }
  return !IsFailed();
}

bool CreateWmv::FinishMovie() {
  if (source_ != nullptr) {
    // The last frame is taken; then the streams end and, unless the movie
    // failed, the file is completed.
    const bool taken = IsFailed() || source_->WaitForConsumers();
    if (!taken) SetFailed();
    const bool complete = !IsFailed();
    if (!source_->Stop(complete) && complete) {
      AppLog("Filter graph is no longer running");
      SetFailed();
    }
    source_.reset();
    if (!IsFailed()) {
      AppLog("Completion event received");
      if (!file_ || !file_->Commit()) SetFailed();
    }
    // The worker has ended: its failures can be read.
    if (file_ && !IsCancelled() && file_->HasFailed()) {
      ReportWriteFailure(file_->GetErrorNumber());
    }
    file_.reset();
  } else {
    SetFailed();
  }
  return CreateMovie::FinishMovie();
}

bool CreateWmv::TakeVideoSample(const uint8_t* frame, size_t, const MovieTimeSpan& span) {
  // The frame's place in frames of the stream's time base.
  const double seconds = static_cast<double>(span.start) / 10000000.0;
  const int64_t position =
      static_cast<int64_t>(std::llround(seconds * static_cast<double>(framesPerSecond_)));
  return file_->WriteVideo(frame, position);
}

bool CreateWmv::TakeSoundSample(const uint8_t* bytes, size_t size, const MovieTimeSpan&) {
  return file_->WriteSound(bytes, size);
}

bool CreateWmv::EndOfStreams() { return file_->Complete(); }
