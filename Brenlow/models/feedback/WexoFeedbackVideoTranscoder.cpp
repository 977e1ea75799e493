/*
 * Re-encodes a source video into a soundless MP4 small enough to attach and draws a poster from
 * the finished clip. transcode starts a thread that calls run, then purge, and posts the outcome
 * to the main queue. run probes the source, picks a bit rate and ladder step, and calls
 * encode_pass until a file fits or the passes run out, lowering both in between. The cancel flag
 * and temporary paths are shared between threads under lock_. Helpers report trouble as Failure
 * text, which run turns into a WexoAttachError.
 */
#include "Brenlow/models/feedback/WexoFeedbackVideoTranscoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "packages/utilities/app-support/WexoFeedbackAttachment.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/uuid.h"
#include "platform/thread_group.h"

namespace brenlow {

namespace fs = std::filesystem;

namespace {

// The text is a predicate without a subject, such as "has no video track we can read", so whoever
// shows it must put the clip's name or a noun in front.
struct Failure {
  std::string description;
};

std::string av_error_text(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {0};
  av_strerror(code, text, sizeof text);
  return text;
}

// FFmpeg's close functions take the address of a pointer so they can null it. Here that nulls only
// the parameter copy, which is enough because unique_ptr forgets the pointer anyway.
struct InputCloser {
  void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecCloser {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameCloser {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketCloser {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsCloser {
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};
// The file handle in pb comes from avio_open, and avformat_free_context does not close it, so it
// is closed first. pb is still null when a failure comes before avio_open.
struct OutputCloser {
  void operator()(AVFormatContext* c) const {
    if (c && c->pb) avio_closep(&c->pb);
    avformat_free_context(c);
  }
};
using Input = std::unique_ptr<AVFormatContext, InputCloser>;
using Codec = std::unique_ptr<AVCodecContext, CodecCloser>;
using Frame = std::unique_ptr<AVFrame, FrameCloser>;
using Packet = std::unique_ptr<AVPacket, PacketCloser>;
using Sws = std::unique_ptr<SwsContext, SwsCloser>;
using Output = std::unique_ptr<AVFormatContext, OutputCloser>;

// The opened source: its video stream, decoder, length and display geometry.
struct Source {
  // Owns the demuxer and with it the memory behind stream. Moving a Source leaves stream valid,
  // because the context itself stays where it is on the heap.
  Input format;
  AVStream* stream = nullptr;
  Codec decoder;
  double seconds = 0;
  double start = 0;  // seconds of the first timestamp
  // Coded size before any turn. Callers swap the two when quarter_turns is odd.
  int natural_w = 0, natural_h = 0;
  int quarter_turns = 0;  // clockwise turns that show the picture upright
  // Zero when the container gives no usable rate; passFrameRate then falls back to its maximum.
  double nominal_fps = 0;
};

// Opens the demuxer and decoder and fills in the geometry and timing. On success seconds is finite
// and above 0.05 and both sides are positive, which the later divisions rely on. run, encode_pass
// and poster_frame each open their own Source, so they share no read position.
std::variant<Source, Failure> open_source(const std::string& path) {
  Source s;
  AVFormatContext* raw = nullptr;
  if (int e = avformat_open_input(&raw, path.c_str(), nullptr, nullptr); e < 0)
    return Failure{"could not be read \u2014 " + av_error_text(e)};
  // Ownership is taken only after success, since avformat_open_input frees the context itself when
  // it fails.
  s.format.reset(raw);
  if (int e = avformat_find_stream_info(raw, nullptr); e < 0) return Failure{"could not be read \u2014 " + av_error_text(e)};
  const AVCodec* decoder = nullptr;
  const int index = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  if (index < 0 || !decoder) return Failure{"has no video track we can read"};
  s.stream = raw->streams[index];
  // Only the picture is read; everything else is skipped at the demuxer.
  for (unsigned i = 0; i < raw->nb_streams; ++i)
    if (static_cast<int>(i) != index) raw->streams[i]->discard = AVDISCARD_ALL;

  const AVRational tb = s.stream->time_base;
  // The stream's own length counts ticks of its time base: 900000 ticks at 1/90000 give 10 s. The
  // container's length, used when the stream has none, counts AV_TIME_BASE units instead.
  if (s.stream->duration > 0 && s.stream->duration != AV_NOPTS_VALUE)
    s.seconds = s.stream->duration * av_q2d(tb);
  else if (raw->duration > 0)
    s.seconds = static_cast<double>(raw->duration) / AV_TIME_BASE;
  if (!std::isfinite(s.seconds) || s.seconds <= 0.05) return Failure{"is empty or its duration could not be read"};
  // Timestamps need not begin at zero, so this offset is subtracted from frame times and added
  // back when seeking.
  s.start = s.stream->start_time != AV_NOPTS_VALUE ? s.stream->start_time * av_q2d(tb) : 0;

  s.natural_w = s.stream->codecpar->width;
  s.natural_h = s.stream->codecpar->height;
  if (s.natural_w <= 0 || s.natural_h <= 0) return Failure{"has no readable picture size"};
  std::size_t matrix_size = 0;
  // The display matrix has nine 32-bit entries; a shorter block is ignored and the picture counts
  // as upright.
  if (const auto* matrix = reinterpret_cast<const int32_t*>(
          av_stream_get_side_data(s.stream, AV_PKT_DATA_DISPLAYMATRIX, &matrix_size));
      matrix && matrix_size >= 9 * sizeof(int32_t)) {
    const double counter_clockwise = av_display_rotation_get(matrix);
    if (std::isfinite(counter_clockwise)) {
      // FFmpeg gives the angle counter-clockwise, so the sign is flipped and rounded to the
      // nearest quarter. An angle of -90 gives 1 turn; +90 gives -1, which the double modulo
      // brings to 3, because % in C++ keeps the negative sign.
      const long turns = std::lround(-counter_clockwise / 90.0);
      s.quarter_turns = static_cast<int>(((turns % 4) + 4) % 4);
    }
  }
  // The average rate is preferred. r_frame_rate is only FFmpeg's estimate and stands in when no
  // average is known.
  const AVRational rate = s.stream->avg_frame_rate.num > 0 ? s.stream->avg_frame_rate : s.stream->r_frame_rate;
  s.nominal_fps = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;

  s.decoder.reset(avcodec_alloc_context3(decoder));
  if (!s.decoder) return Failure{"could not be decoded"};
  // Copies size, pixel format and codec extradata into the context; many decoders need them, so
  // this must come before avcodec_open2.
  avcodec_parameters_to_context(s.decoder.get(), s.stream->codecpar);
  // Zero lets libavcodec choose the number of threads.
  s.decoder->thread_count = 0;
  if (int e = avcodec_open2(s.decoder.get(), decoder, nullptr); e < 0)
    return Failure{"could not be decoded \u2014 " + av_error_text(e)};
  return s;
}

// Turns one plane clockwise by quarter turns into `dst` (sized for the result).
void turn_plane(const uint8_t* src, int src_stride, int w, int h, uint8_t* dst, int dst_stride, int turns) {
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = src + static_cast<std::ptrdiff_t>(y) * src_stride;
    for (int x = 0; x < w; ++x) {
      int dx = x, dy = y;
      if (turns == 1) {
        dx = h - 1 - y;
        dy = x;
      } else if (turns == 2) {
        dx = w - 1 - x;
        dy = h - 1 - y;
      } else if (turns == 3) {
        dx = y;
        dy = w - 1 - x;
      }
      dst[static_cast<std::ptrdiff_t>(dy) * dst_stride + dx] = row[x];
    }
  }
}

struct PassSettings {
  long long bit_rate;
  int fps;
  // Size of the finished picture, after turning. Both must be even, because the 4:2:0 chroma
  // planes are exactly half as wide and high.
  int out_w, out_h;
  // Pass number counted from 1; it is only handed back with the progress reports.
  int pass;
};

// Encodes one pass from the source's beginning into `target`.
std::optional<Failure> encode_pass(const std::string& path, const fs::path& target, const PassSettings& p,
                                   const WexoFeedbackTranscoding::Progress& progress,
                                   const std::function<bool()>& cancelled, double deadline_seconds,
                                   const WexoFeedbackVideoTranscoder::Clock& clock) {
  // The time limit covers this pass alone, since each call takes its own starting time.
  const auto started = clock();
  std::variant<Source, Failure> opened = open_source(path);
  if (auto* f = std::get_if<Failure>(&opened)) return *f;
  Source& src = std::get<Source>(opened);
  const bool sideways = src.quarter_turns % 2 == 1;
  // Scaling comes before turning, so a sideways clip is scaled to the swapped size: for an output
  // of 592 by 1280 with one turn, the scaler produces 1280 by 592.
  const int scaled_w = sideways ? p.out_h : p.out_w;  // before turning
  const int scaled_h = sideways ? p.out_w : p.out_h;

  const AVCodec* x264 = avcodec_find_encoder_by_name("libx264");
  if (!x264) return Failure{"could not be re-encoded"};
  Codec enc(avcodec_alloc_context3(x264));
  if (!enc) return Failure{"could not be re-encoded"};
  enc->width = p.out_w;
  enc->height = p.out_h;
  enc->pix_fmt = AV_PIX_FMT_YUV420P;
  // One tick is one output frame, so a pts is simply a slot number on the output grid.
  enc->time_base = AVRational{1, p.fps};
  enc->framerate = AVRational{p.fps, 1};
  enc->bit_rate = p.bit_rate;
  // At most four seconds between keyframes, 60 frames at 15 fps, which bounds how far a player
  // must decode after a seek.
  enc->gop_size = 4 * p.fps;
  enc->profile = FF_PROFILE_H264_HIGH;
  enc->thread_count = 0;
  // MP4 keeps the H.264 parameter sets in its header rather than in the stream. The flag must be
  // set before the encoder opens, so that the extradata exists when
  // avcodec_parameters_from_context copies it.
  enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* enc_opts = nullptr;
  av_dict_set(&enc_opts, "profile", "high", 0);
  const int opened_enc = avcodec_open2(enc.get(), x264, &enc_opts);
  // avcodec_open2 leaves the options it did not use in the dictionary, so it is freed on success
  // and failure alike.
  av_dict_free(&enc_opts);
  if (opened_enc < 0) return Failure{"could not be re-encoded \u2014 " + av_error_text(opened_enc)};

  std::error_code ec;
  fs::remove(target, ec);
  AVFormatContext* out_raw = nullptr;
  if (int e = avformat_alloc_output_context2(&out_raw, nullptr, "mp4", target.c_str()); e < 0 || !out_raw)
    return Failure{"could not be compressed \u2014 " + av_error_text(e)};
  Output out(out_raw);
  AVStream* ost = avformat_new_stream(out_raw, nullptr);
  if (!ost) return Failure{"could not be re-encoded"};
  avcodec_parameters_from_context(ost->codecpar, enc.get());
  // Only a hint: avformat_write_header may replace it, which is why drain rescales from the
  // encoder's time base to whatever the stream ended up with.
  ost->time_base = enc->time_base;
  if (int e = avio_open(&out_raw->pb, target.c_str(), AVIO_FLAG_WRITE); e < 0)
    return Failure{"could not be compressed \u2014 " + av_error_text(e)};
  AVDictionary* mux_opts = nullptr;
  // moov first, so the clip plays while it downloads.
  av_dict_set(&mux_opts, "movflags", "+faststart", 0);
  const int header = avformat_write_header(out_raw, &mux_opts);
  av_dict_free(&mux_opts);
  if (header < 0) return Failure{"could not be re-encoded \u2014 " + av_error_text(header)};

  Frame decoded(av_frame_alloc());
  Frame scaled(av_frame_alloc());
  Frame turned(av_frame_alloc());
  Packet packet(av_packet_alloc());
  Packet encoded(av_packet_alloc());
  if (!decoded || !scaled || !turned || !packet || !encoded) return Failure{"could not be re-encoded"};
  // The format and size must be set before av_frame_get_buffer, which works out the plane sizes
  // from them.
  scaled->format = AV_PIX_FMT_YUV420P;
  scaled->width = scaled_w;
  scaled->height = scaled_h;
  turned->format = AV_PIX_FMT_YUV420P;
  turned->width = p.out_w;
  turned->height = p.out_h;
  if (av_frame_get_buffer(scaled.get(), 0) < 0 || av_frame_get_buffer(turned.get(), 0) < 0)
    return Failure{"could not be re-encoded"};
  Sws sws;
  // Geometry the scaler was built for. A source may change size or pixel format midway, and
  // take_frame then builds a new one.
  int sws_w = 0, sws_h = 0, sws_fmt = -1;

  std::optional<Failure> failure;
  // The next free slot on the output grid, and also the sign that at least one frame was encoded.
  long long next_index = 0;
  // Starts below zero so that the first frame taken reports progress.
  double last_fraction = -1;
  const AVRational tb = src.stream->time_base;

  // Moves the packets that are ready from the encoder to the file. With flush, a null frame first
  // tells the encoder to give up what it holds back; after that it accepts no more frames. False
  // means failure has been set.
  auto drain = [&](bool flush) -> bool {
    if (flush) avcodec_send_frame(enc.get(), nullptr);
    while (true) {
      const int r = avcodec_receive_packet(enc.get(), encoded.get());
      // EAGAIN means the encoder wants another frame and EOF that it is empty; both end the
      // draining normally.
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
      if (r < 0) {
        failure = Failure{"could not be re-encoded \u2014 " + av_error_text(r)};
        return false;
      }
      // Every frame lasts one slot, the last one included, so the clip's
      // length and rate read true.
      encoded->duration = 1;
      av_packet_rescale_ts(encoded.get(), enc->time_base, ost->time_base);
      encoded->stream_index = ost->index;
      // The muxer takes over the packet's data and leaves the packet blank, so the next round can
      // reuse it.
      if (int w = av_interleaved_write_frame(out_raw, encoded.get()); w < 0) {
        failure = Failure{"could not be re-encoded \u2014 " + av_error_text(w)};
        return false;
      }
    }
  };

  // Puts one decoded frame on the output grid, or drops it and still returns true. A false return
  // without failure set is given a general message by the reading loop.
  auto take_frame = [&](AVFrame* frame) -> bool {
    const int64_t stamp = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    // A frame without any timestamp is placed exactly on the next free slot, so it is kept.
    const double t = stamp != AV_NOPTS_VALUE ? stamp * av_q2d(tb) - src.start : next_index / double(p.fps);
    // Frames on the output's grid: a source frame is kept when it is the
    // first at or past the next slot (less half a slot).
    if (t + 0.5 / p.fps < static_cast<double>(next_index) / p.fps) return true;
    if (!sws || sws_w != frame->width || sws_h != frame->height || sws_fmt != frame->format) {
      sws.reset(sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), scaled_w,
                               scaled_h, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
      sws_w = frame->width;
      sws_h = frame->height;
      sws_fmt = frame->format;
      if (!sws) {
        failure = Failure{"could not be decoded"};
        return false;
      }
    }
    // The encoder may still hold a reference to the last frame's buffers. This makes a fresh copy
    // in that case, so that scaling does not overwrite a picture still waiting to be encoded.
    if (av_frame_make_writable(scaled.get()) < 0) return false;
    sws_scale(sws.get(), frame->data, frame->linesize, 0, frame->height, scaled->data, scaled->linesize);
    AVFrame* to_encode = scaled.get();
    if (src.quarter_turns) {
      if (av_frame_make_writable(turned.get()) < 0) return false;
      for (int plane = 0; plane < 3; ++plane) {
        // Plane 0 is luma at full size; the two chroma planes are half as wide and high.
        const int div = plane == 0 ? 1 : 2;
        turn_plane(scaled->data[plane], scaled->linesize[plane], scaled_w / div, scaled_h / div, turned->data[plane],
                   turned->linesize[plane], src.quarter_turns);
      }
      to_encode = turned.get();
    }
    // Slots the source skipped are filled by this frame's pts jump.
    next_index = std::max(next_index, static_cast<long long>(std::floor(t * p.fps + 0.5)));
    to_encode->pts = next_index++;
    if (int r = avcodec_send_frame(enc.get(), to_encode); r < 0) {
      failure = Failure{"could not be re-encoded \u2014 " + av_error_text(r)};
      return false;
    }
    if (!drain(false)) return false;
    double f = t / std::max(src.seconds, 0.001);
    if (!std::isfinite(f) || f < 0) f = 0;
    // Held at 0.99 so that 1.0 is reported only once the trailer has been written.
    f = std::min(f, 0.99);
    // Reports go out in steps of at least one percent, so that a long clip does not flood the main
    // queue.
    if (f - last_fraction >= 0.01) {
      last_fraction = f;
      // Captured by value, because the pass may have returned before the main queue runs this.
      if (progress) platform::main_queue_post([progress, f, pass = p.pass] { progress(f, pass); });
    }
    return true;
  };

  bool reading = true;
  while (reading && !failure) {
    if (cancelled()) return Failure{"cancelled"};
    // Checked once for each packet read, so a single library call that blocks is not interrupted.
    if (std::chrono::duration<double>(clock() - started).count() > deadline_seconds)
      return Failure{"could not be re-encoded \u2014 timed out"};
    const int r = av_read_frame(src.format.get(), packet.get());
    if (r < 0) {
      reading = false;
      // A null packet puts the decoder into draining, so the inner loop below still receives the
      // frames it was holding for reordering.
      avcodec_send_packet(src.decoder.get(), nullptr);
    } else if (packet->stream_index != src.stream->index) {
      av_packet_unref(packet.get());
      continue;
    } else {
      const int sent = avcodec_send_packet(src.decoder.get(), packet.get());
      av_packet_unref(packet.get());
      // A damaged packet is skipped rather than ending the pass; other decoder errors do end it.
      if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA)
        return Failure{"could not be decoded \u2014 " + av_error_text(sent)};
    }
    while (!failure) {
      const int got = avcodec_receive_frame(src.decoder.get(), decoded.get());
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) break;
      if (got < 0) return Failure{"could not be decoded \u2014 " + av_error_text(got)};
      const bool ok = take_frame(decoded.get());
      av_frame_unref(decoded.get());
      if (!ok && !failure) failure = Failure{"could not be re-encoded \u2014 encode failed"};
    }
  }
  if (failure) return failure;
  // Still zero only if no frame was taken, so a clip without pictures is not passed on.
  if (next_index == 0) return Failure{"could not be decoded \u2014 read failed"};
  // The encoder must be emptied before the trailer, which writes the index of the packets received
  // so far.
  if (!drain(true)) return failure;
  if (int t = av_write_trailer(out_raw); t < 0) return Failure{"could not be re-encoded \u2014 " + av_error_text(t)};
  // Closes the file before completion is reported.
  out.reset();
  if (progress) platform::main_queue_post([progress, pass = p.pass] { progress(1.0, pass); });
  return std::nullopt;
}

// Encodes an RGBA picture with one of FFmpeg's still-image encoders.
std::optional<std::string> encode_still(const utilities::FeedbackPicture& picture, AVCodecID id, int quality) {
  const AVCodec* codec = avcodec_find_encoder(id);
  if (!codec) return std::nullopt;
  Codec ctx(avcodec_alloc_context3(codec));
  if (!ctx) return std::nullopt;
  // The JPEG encoder takes full-range 4:2:0 without alpha, while PNG keeps RGBA as it is.
  const AVPixelFormat fmt = id == AV_CODEC_ID_PNG ? AV_PIX_FMT_RGBA : AV_PIX_FMT_YUVJ420P;
  ctx->width = picture.width;
  ctx->height = picture.height;
  ctx->pix_fmt = fmt;
  ctx->time_base = AVRational{1, 1};
  if (id == AV_CODEC_ID_MJPEG) {
    ctx->flags |= AV_CODEC_FLAG_QSCALE;
    ctx->global_quality = FF_QP2LAMBDA * quality;
  }
  if (avcodec_open2(ctx.get(), codec, nullptr) < 0) return std::nullopt;
  Frame frame(av_frame_alloc());
  frame->format = fmt;
  frame->width = picture.width;
  frame->height = picture.height;
  if (av_frame_get_buffer(frame.get(), 0) < 0) return std::nullopt;
  const uint8_t* src_data[4] = {picture.rgba.data(), nullptr, nullptr, nullptr};
  // The picture's rows are packed without padding, four bytes to a pixel.
  const int src_stride[4] = {picture.width * 4, 0, 0, 0};
  Sws sws(sws_getContext(picture.width, picture.height, AV_PIX_FMT_RGBA, picture.width, picture.height, fmt,
                         SWS_BICUBIC, nullptr, nullptr, nullptr));
  if (!sws) return std::nullopt;
  sws_scale(sws.get(), src_data, src_stride, 0, picture.height, frame->data, frame->linesize);
  frame->pts = 0;
  Packet packet(av_packet_alloc());
  if (avcodec_send_frame(ctx.get(), frame.get()) < 0) return std::nullopt;
  // A null frame marks the end, so the loop below can collect everything the encoder still holds.
  avcodec_send_frame(ctx.get(), nullptr);
  std::string out;
  while (avcodec_receive_packet(ctx.get(), packet.get()) == 0) {
    out.append(reinterpret_cast<const char*>(packet->data), packet->size);
    av_packet_unref(packet.get());
  }
  if (out.empty()) return std::nullopt;
  return out;
}

// The poster: the frame at half the clip (at most 1 s in), fitted into
// 1280 × 1280.
std::shared_ptr<utilities::FeedbackPicture> poster_frame(const fs::path& clip) {
  std::variant<Source, Failure> opened = open_source(clip.string());
  if (!std::holds_alternative<Source>(opened)) return nullptr;
  Source& src = std::get<Source>(opened);
  const double at = std::clamp(src.seconds / 2, 0.0, 1.0);
  const AVRational tb = src.stream->time_base;
  // The target is given in stream ticks with the start offset added back. BACKWARD lands on a
  // keyframe at or before it, where decoding can begin.
  av_seek_frame(src.format.get(), src.stream->index, static_cast<int64_t>((at + src.start) / av_q2d(tb)),
                AVSEEK_FLAG_BACKWARD);
  avcodec_flush_buffers(src.decoder.get());
  Frame frame(av_frame_alloc());
  Packet packet(av_packet_alloc());
  Frame chosen;
  const auto started = std::chrono::steady_clock::now();
  bool eof = false;
  // Limits the search to about 20 s, so a clip that yields no frame cannot hold up the job.
  while (!chosen && std::chrono::steady_clock::now() - started < std::chrono::seconds(20)) {
    if (!eof) {
      if (av_read_frame(src.format.get(), packet.get()) < 0) {
        eof = true;
        avcodec_send_packet(src.decoder.get(), nullptr);
      } else {
        if (packet->stream_index == src.stream->index) avcodec_send_packet(src.decoder.get(), packet.get());
        av_packet_unref(packet.get());
      }
    }
    bool drained = false;
    while (!chosen) {
      const int got = avcodec_receive_frame(src.decoder.get(), frame.get());
      if (got < 0) {
        drained = got == AVERROR_EOF;
        break;
      }
      const int64_t stamp = frame->best_effort_timestamp;
      const double t = stamp != AV_NOPTS_VALUE ? stamp * av_q2d(tb) - src.start : at;
      // Within a second before the asked time, or any frame at or after it.
      if (t + 1.0 >= at || eof) chosen.reset(av_frame_clone(frame.get()));
      av_frame_unref(frame.get());
    }
    if (drained) break;
  }
  if (!chosen) return nullptr;
  // The 1.0 keeps small clips from being enlarged. 1920 by 1080 gives a factor of 2/3 and a poster
  // of 1280 by 720.
  const double fit = std::min({1.0, 1280.0 / chosen->width, 1280.0 / chosen->height});
  int w = std::max(1, static_cast<int>(std::lround(chosen->width * fit)));
  int h = std::max(1, static_cast<int>(std::lround(chosen->height * fit)));
  auto picture = std::make_shared<utilities::FeedbackPicture>();
  picture->width = w;
  picture->height = h;
  picture->rgba.assign(static_cast<std::size_t>(w) * h * 4, 0);
  Sws sws(sws_getContext(chosen->width, chosen->height, static_cast<AVPixelFormat>(chosen->format), w, h,
                         AV_PIX_FMT_RGBA, SWS_BICUBIC, nullptr, nullptr, nullptr));
  if (!sws) return nullptr;
  uint8_t* dst[4] = {picture->rgba.data(), nullptr, nullptr, nullptr};
  const int dst_stride[4] = {w * 4, 0, 0, 0};
  sws_scale(sws.get(), chosen->data, chosen->linesize, 0, chosen->height, dst, dst_stride);
  return picture;
}

}  // namespace

// The constructor is private, so make_shared cannot be used. The object must live in a shared_ptr,
// because transcode takes a weak reference to itself.
std::shared_ptr<WexoFeedbackVideoTranscoder> WexoFeedbackVideoTranscoder::make(Clock clock) {
  // The libraries' chatter is not the user's business; failures come back as sentences.
  static std::once_flag quiet;
  // The log level applies to the whole process, not just to this object.
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });
  auto transcoder = std::shared_ptr<WexoFeedbackVideoTranscoder>(new WexoFeedbackVideoTranscoder());
  transcoder->clock_ = clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); });
  return transcoder;
}

// Rounds to whole frames and stays within 1 to kMaxFps: 12.4 gives 12, 29.97 gives 15, an unknown
// rate of 0 gives 15, and 0.3 rounds to 0 and is raised to 1.
int WexoFeedbackVideoTranscoder::passFrameRate(double nominal) {
  int fps = nominal > 0 && nominal < kMaxFps ? static_cast<int>(std::llround(nominal)) : kMaxFps;
  return std::max(fps, 1);
}

// Spreads the bit budget over the clip. 60 s gives 3,774,873 bits per second; clips under about 25
// s hit the maximum, and those over about 1415 s fall below the minimum and give none. seconds
// must be positive.
std::optional<long long> WexoFeedbackVideoTranscoder::firstBitRate(double seconds) {
  const auto budget = static_cast<long long>(kBitBudget / seconds);
  if (budget > kMaxBitRate) return kMaxBitRate;
  if (budget < kMinBitRate) return std::nullopt;
  return budget;
}

// Picks the largest size that leaves at least 0.065 bits per pixel and frame, taking the picture
// as 16:9. For a 1920 wide clip at 377,487 bits per second and 15 fps, 960 gives 0.049 and 720
// gives 0.086, so the step is 3. Step 5 is returned without a test when nothing larger passes.
int WexoFeedbackVideoTranscoder::firstLadderStep(long long bit_rate, int fps, double long_side) {
  for (int k = 0; k < 5; ++k) {
    const double L = std::min(long_side, static_cast<double>(kSizeLadder[k]));
    if (static_cast<double>(bit_rate) / (fps * L * L * 9.0 / 16.0) >= 0.065) return k;
  }
  return 5;
}

// Never enlarges, and rounds half of each side before doubling it, which makes the result even.
// 1170 by 2532 at step 1 scales by 1280/2532 to 592 by 1280. step must be 0 to 5.
std::pair<int, int> WexoFeedbackVideoTranscoder::outputSize(double display_w, double display_h, int step) {
  const double long_side = std::max(display_w, display_h);
  const double s = std::min(long_side, static_cast<double>(kSizeLadder[step])) / long_side;
  const int w = std::max(2, 2 * static_cast<int>(std::llround(display_w * s / 2)));
  const int h = std::max(2, 2 * static_cast<int>(std::llround(display_h * s / 2)));
  return {w, h};
}

// Scales by how far the file overshot and aims at 85 percent of the cap. A 36 MiB file against the
// 30 MiB cap gives a factor of 0.708, so 3,774,873 becomes 2,673,868. The result does not go below
// kMinBitRate.
long long WexoFeedbackVideoTranscoder::shrunkBitRate(long long bit_rate, std::uint64_t size) {
  const double factor = size == 0 ? 0.595 : std::min(0.9, 0.85 * static_cast<double>(kSizeCap) / size);
  return std::max(kMinBitRate, static_cast<long long>(factor * bit_rate));
}

void WexoFeedbackVideoTranscoder::attachPoster(std::shared_ptr<const utilities::FeedbackPicture> poster,
                                               const std::string& base, WexoFeedbackVideoResult* result) {
  // Set before the null check, so the result has a poster name even without a poster.
  result->posterName = base + "-poster.png";
  if (!poster) return;
  if (std::optional<std::string> png = encode_still(*poster, AV_CODEC_ID_PNG, 0);
      png && png->size() <= utilities::kFeedbackMaxAttachmentBytes) {
    result->posterPNG = std::move(png);
    result->posterMime = "image/png";
  } else if (std::optional<std::string> jpeg = encode_still(*poster, AV_CODEC_ID_MJPEG, 4);
             jpeg && jpeg->size() <= utilities::kFeedbackMaxAttachmentBytes) {
    // A JPEG poster is named and typed as what it is.
    result->posterPNG = std::move(jpeg);
    result->posterMime = "image/jpeg";
    result->posterName = base + "-poster.jpg";
  }
  // The picture is kept only together with its encoded bytes, so poster is never set while
  // posterPNG is empty.
  if (result->posterPNG) result->poster = std::move(poster);
}

bool WexoFeedbackVideoTranscoder::cancelled() const {
  std::lock_guard lock(lock_);
  return cancelled_;
}

// Sets the flag and deletes the files known so far, outside the lock. The job notices at its next
// check; a file registered afterwards is left to purge, so the list is not cleared here.
void WexoFeedbackVideoTranscoder::cancel() {
  std::vector<fs::path> files;
  {
    std::lock_guard lock(lock_);
    cancelled_ = true;
    files = temp_files_;
  }
  for (const fs::path& f : files) {
    std::error_code ec;
    fs::remove(f, ec);
  }
}

// Swapping empties the list, so a second call finds no files left. The files go first, since
// fs::remove deletes a folder only once it is empty.
void WexoFeedbackVideoTranscoder::purge() {
  std::vector<fs::path> files;
  std::optional<fs::path> folder;
  {
    std::lock_guard lock(lock_);
    files.swap(temp_files_);
    folder = temp_folder_;
  }
  for (const fs::path& f : files) {
    std::error_code ec;
    fs::remove(f, ec);
  }
  if (folder) {
    std::error_code ec;
    fs::remove(*folder, ec);  // only when empty
  }
}

void WexoFeedbackVideoTranscoder::transcode(const std::string& source, Progress progress, Completion completion) {
  // If the last outside reference is gone before the thread starts, the job ends at once and
  // completion is not called.
  std::weak_ptr<WexoFeedbackVideoTranscoder> weak = weak_from_this();
  // A thread of its own: the job holds the transcoder while it runs, so the
  // last reference may be dropped on it.
  platform::ThreadGroup::process().start([weak, source, progress = std::move(progress), completion = std::move(completion)] {
    std::shared_ptr<WexoFeedbackVideoTranscoder> self = weak.lock();
    if (!self) return;
    WexoFeedbackVideoOutcome outcome = self->run(source, progress);
    // The folder can go before the outcome is delivered, because run has already read the clip
    // into memory.
    self->purge();
    platform::main_queue_post([self, completion, outcome = std::move(outcome)]() mutable {
      // Checked on the main queue just before delivery, so cancelling even after the encode has
      // finished drops the outcome.
      if (self->cancelled() || !completion) return;
      completion(std::move(outcome));
    });
  });
}

WexoFeedbackVideoOutcome WexoFeedbackVideoTranscoder::run(const std::string& source, const Progress& progress) {
  std::variant<Source, Failure> probed = open_source(source);
  if (auto* f = std::get_if<Failure>(&probed)) return WexoAttachError{f->description};
  const Source& src = std::get<Source>(probed);
  const bool sideways = src.quarter_turns % 2 == 1;
  // Displayed width and height, swapped when the clip lies on its side.
  const double W = sideways ? src.natural_h : src.natural_w;
  const double H = sideways ? src.natural_w : src.natural_h;
  const double seconds = src.seconds;
  const int fps = passFrameRate(src.nominal_fps);
  std::optional<long long> first = firstBitRate(seconds);
  const std::string cap = platform::format_byte_count(kSizeCap);
  if (!first)
    return WexoAttachError{"is too long to send (max " + cap + " after compression at 15 fps). Trim it and try again"};
  long long bit_rate = *first;
  int step = firstLadderStep(bit_rate, fps, std::max(W, H));
  if (cancelled()) return WexoAttachError{"cancelled"};

  fs::path folder;
  if (!platform::make_private_temp_dir("wexo-feedback-", &folder))
    return WexoAttachError{"could not be compressed \u2014 no temporary folder"};
  {
    // cancel may read this state from another thread while the job runs.
    std::lock_guard lock(lock_);
    temp_folder_ = folder;
  }
  // A pass that takes far longer than the clip has hung.
  const double deadline = 4 * seconds + 60;
  fs::path done;
  std::uint64_t size = 0;
  int passes = 0;
  std::pair<int, int> out_size;
  for (int pass = 1; pass <= 3; ++pass) {
    passes = pass;
    out_size = outputSize(W, H, step);
    const fs::path target = folder / ("wexo-feedback-" + platform::random_uuid_text() + ".mp4");
    {
      std::lock_guard lock(lock_);
      // Registered before encoding begins, so that cancel and purge can find even a half-written
      // file.
      temp_files_.push_back(target);
    }
    std::optional<Failure> failed =
        encode_pass(source, target, {bit_rate, fps, out_size.first, out_size.second, pass}, progress,
                    [this] { return cancelled(); }, deadline, clock_);
    // Tested before failed, because cancelling deletes the file and may itself make the pass fail.
    if (cancelled()) return WexoAttachError{"cancelled"};
    if (failed) return WexoAttachError{failed->description};
    std::error_code ec;
    size = fs::file_size(target, ec);
    // file_size returns a huge value on error, so it is set to 0, which shrunkBitRate treats as
    // unreadable.
    if (ec) size = 0;
    if (size >= 1 && size <= kSizeCap) {
      done = target;
      break;
    }
    fs::remove(target, ec);
    if (pass == 3)
      return WexoAttachError{"is too long to send (max " + cap +
                             " after compression at 15 fps; the smallest encode still came out " +
                             platform::format_byte_count(size) + "). Trim it and try again"};
    // Both levers move at once: a 600 s clip starting at 377,487 bits per second and step 3 that
    // came out at 36 MiB is tried again at 267,386 and step 4. The step stays at 5 once there.
    bit_rate = shrunkBitRate(bit_rate, size);
    step = std::min(step + 1, 5);
    if (cancelled()) return WexoAttachError{"cancelled"};
  }

  WexoFeedbackVideoResult result;
  if (!platform::read_file(done, &result.data, nullptr, kSizeCap + 1))
    return WexoAttachError{"could not be compressed \u2014 the encoded clip could not be read"};
  std::string base = fs::path(source).stem().string();
  if (base.empty()) base = "video";
  result.name = base + ".mp4";
  result.duration = seconds;
  result.width = out_size.first;
  result.height = out_size.second;
  result.fps = fps;
  // A missing poster does not fail the job; the clip is returned without one.
  attachPoster(poster_frame(done), base, &result);
  result.note = "recompressed to " + std::to_string(fps) + " fps H.264, " + std::to_string(result.width) + "\u00D7" +
                std::to_string(result.height) + ", " + platform::format_byte_count(result.data.size()) +
                " (audio removed)";
  if (passes > 1) result.note += ", " + std::to_string(passes) + " passes to fit " + cap;
  return result;
}

}  // namespace brenlow
