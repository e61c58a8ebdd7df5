/*
 * Logs simulated players in over HTTP, drives them against a game server on the loopback and
 * reports traffic, rank board round trips and CPU use. Run checks the options, starts a server if
 * a binary is given and calls Drive. Drive finishes all logins first, then spreads the clients
 * over threads, each with its own io_context and ThreadStats, so that clients need no locks. A
 * client verifies itself, answers the server's messages until it has entered the cell, and from
 * then on moves and asks for the rank board by timer. The statistics are merged after the threads
 * have joined.
 */
#include "server/load/load_test.h"

#include <httplib.h>
#include <linux/errqueue.h>
#include <linux/net_tstamp.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <fmt/format.h>
#include <asio.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include "game/network/frame_reader.h"
#include "game/network/msg_def.h"
#include "game/network/packet_codec.h"
#include "ptm/baseMsg.pb.h"
#include "ptm/cmd.pb.h"
#include "ptm/game.pb.h"
#include "ptm/lobby.pb.h"
#include "server/load/server_process.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kMaxClients = 2000;
constexpr int kMaxSeconds = 600;
// Fifteen steps a second, rounded to whole microseconds.
constexpr std::chrono::microseconds kMoveInterval{66667};
constexpr std::chrono::seconds kRankInterval{2};
// A bomb about every 3 s: every 45th move step.
constexpr int kBombSteps = 45;
// Stay a little below the pawn's speed, as a real client's physics does.
constexpr float kSpeedShare = 0.9f;
// Players come from many loopback addresses, as from many hosts: the server limits new
// accounts and unverified connections per address.
constexpr int kPlayersPerAddress = 10;

// Ten neighbouring players share an address. Index 25 gives address 2, so the last two parts are 0
// and 3; the last part stays within 1..250, clear of 0 and 255.
std::string PlayerAddress(int index) {
    const int address = index / kPlayersPerAddress;
    return fmt::format("127.2.{}.{}", address / 250, address % 250 + 1);
}

// Written without locks by the clients of one thread, and read by Drive once that thread has
// ended.
struct ThreadStats {
    std::uint64_t messagesIn = 0;
    std::uint64_t messagesOut = 0;
    std::uint64_t bytesIn = 0;
    std::uint64_t rankRequests = 0;
    std::uint64_t bombs = 0;
    std::vector<double> rankMs;
    // The same round trips up to the kernel's receipt of the reply: without the time the
    // reply waited for this thread to read it.
    std::vector<double> rankArrivalMs;
    // How late the clients' rank timers fired: a busy client thread delays its reading too.
    std::vector<double> lagMs;
    int entered = 0;
    int closedByServer = 0;
};

struct Login {
    std::uint64_t uid = 0;
    std::string token;
};

// One simulated player on its thread's io_context.
class LoadClient : public std::enable_shared_from_this<LoadClient> {
public:
    // The seed depends on the index alone, so a player draws the same random sequence in each run.
    LoadClient(asio::io_context& io, const MsgDef& registry, ThreadStats& stats, Login login,
               int index)
        : socket_(io),
          moveTimer_(io),
          rankTimer_(io),
          registry_(registry),
          stats_(stats),
          login_(std::move(login)),
          index_(index),
          random_(static_cast<std::uint32_t>(index) * 7919u + 17u) {}

    // Needs an owning shared_ptr, because the handlers keep the client alive through
    // shared_from_this. Port 0 in the bind fixes the source address and leaves the port to the
    // system.
    void Start(const asio::ip::tcp::endpoint& endpoint) {
        asio::error_code bound;
        socket_.open(asio::ip::tcp::v4(), bound);
        if (!bound) {
            socket_.bind({asio::ip::make_address_v4(PlayerAddress(index_)), 0}, bound);
        }
        // Despite its name, bound holds the error. A failed bind is only logged, and the
        // connection is then tried from whatever address the system picks.
        if (bound) {
            spdlog::warn("load client {}: cannot bind {}: {}", index_, PlayerAddress(index_),
                         bound.message());
        }
        socket_.async_connect(endpoint, [self = shared_from_this()](asio::error_code error) {
            // A client that cannot connect ends here: it does not count as closed by the server,
            // but shows as missing from the entered total.
            if (error) {
                spdlog::warn("load client {}: connect failed: {}", self->index_, error.message());
                return;
            }
            self->socket_.set_option(asio::ip::tcp::no_delay(true), error);
            // One flag has the kernel stamp incoming data, the other has it report the stamps.
            // Without them ReadAvailable falls back to its own clock.
            const int stamping = SOF_TIMESTAMPING_RX_SOFTWARE | SOF_TIMESTAMPING_SOFTWARE;
            if (setsockopt(self->socket_.native_handle(), SOL_SOCKET, SO_TIMESTAMPING, &stamping,
                           sizeof stamping) != 0) {
                spdlog::warn("load client {}: no receive timestamps", self->index_);
            }
            ptm::ClientVertifyReq verify;
            verify.set_uid(self->login_.uid);
            verify.set_token(self->login_.token);
            self->Send(ptm::Cmd_ClientVertifyReq, verify);
            self->Read();
        });
    }

    // Called by the end timer, or by the client's own read when the connection is lost; a second
    // call does no harm. The flag is set first, because handlers of the cancelled operations still
    // run afterwards and must see it.
    void Stop() {
        stopping_ = true;
        moveTimer_.cancel();
        rankTimer_.cancel();
        asio::error_code ignored;
        socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
    }

private:
    // Counts the message when it is queued, which may be before it is written.
    void Send(int id, const google::protobuf::Message& msg) {
        if (stopping_) {
            return;
        }
        PacketCodec::AppendFrame(id, msg, pending_);
        ++stats_.messagesOut;
        Flush();
    }

    // Keeps to one write at a time, as overlapping async_write calls could mix their bytes. Frames
    // queued meanwhile gather in pending_ and leave together in the next write.
    void Flush() {
        if (writing_ || pending_.empty() || stopping_) {
            return;
        }
        // The buffer being written must stay unchanged until its handler runs, so new frames go to
        // the other one. Swapping lets both keep their capacity.
        inFlight_.swap(pending_);
        pending_.clear();
        writing_ = true;
        // A request that waited for the write before it is timed from its own write: the
        // wait was this thread's, not the server's.
        if (rankUnsent_) {
            rankUnsent_ = false;
            rankSent_.back() = {Clock::now(), std::chrono::system_clock::now()};
        }
        asio::async_write(socket_, asio::buffer(inFlight_),
                          [self = shared_from_this()](asio::error_code error, std::size_t) {
                              self->writing_ = false;
                              self->inFlight_.clear();
                              // After a failed write the queue is not continued from here; the
                              // lost connection is left for Read to notice.
                              if (!error) {
                                  self->Flush();
                              }
                          });
    }

    // Waits for readiness instead of reading through asio, because the kernel's time stamps come
    // only with recvmsg. The stopping_ test comes first, so the client's own close is not counted
    // as the server's.
    void Read() {
        socket_.async_wait(asio::socket_base::wait_read,
                           [self = shared_from_this()](asio::error_code error) {
                               if (self->stopping_) {
                                   return;
                               }
                               if (error || !self->ReadAvailable()) {
                                   ++self->stats_.closedByServer;
                                   self->Stop();
                                   return;
                               }
                               self->Read();
                           });
    }

    // Reads what the socket holds, with the kernel's time of receipt; false when the server
    // closed the connection.
    bool ReadAvailable() {
        // Drains the socket before waiting again. MSG_DONTWAIT keeps an empty socket from blocking
        // the thread and its other clients.
        for (;;) {
            iovec data{buffer_.data(), buffer_.size()};
            std::array<char, CMSG_SPACE(sizeof(scm_timestamping))> control{};
            msghdr message{};
            message.msg_iov = &data;
            message.msg_iovlen = 1;
            message.msg_control = control.data();
            message.msg_controllen = control.size();
            const ssize_t n = ::recvmsg(socket_.native_handle(), &message, MSG_DONTWAIT);
            if (n < 0) {
                // These errors mean nothing to read for now, so the caller waits again. Other
                // errors count as a closed connection.
                return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
            }
            if (n == 0) {
                return false;
            }
            // A fallback for data that arrives without a stamp; the loop below replaces it when
            // there is one.
            receivedAt_ = std::chrono::system_clock::now();
            for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
                if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SO_TIMESTAMPING) {
                    scm_timestamping stamps{};
                    // Copied out rather than cast, since the control buffer is a plain char array.
                    // The first of the three stamps is the software one.
                    std::memcpy(&stamps, CMSG_DATA(c), sizeof stamps);
                    receivedAt_ = std::chrono::system_clock::time_point(
                        std::chrono::duration_cast<std::chrono::system_clock::duration>(
                            std::chrono::seconds(stamps.ts[0].tv_sec) +
                            std::chrono::nanoseconds(stamps.ts[0].tv_nsec)));
                }
            }
            // Handled before the next receive, which would overwrite buffer_ and receivedAt_.
            OnBytes(static_cast<std::size_t>(n));
        }
    }

    void OnBytes(std::size_t n) {
        stats_.bytesIn += n;
        reader_.Append(std::span<const std::uint8_t>(buffer_.data(), n));
        int length = 0;
        int flag = 0;
        std::span<const std::uint8_t> payload;
        while (reader_.Next(length, flag, payload) == FrameReader::Status::Frame) {
            ++stats_.messagesIn;
            // The identifier is the first two bytes, low byte first: 0x34 0x12 gives 0x1234. A
            // shorter payload yields 0.
            const int id = payload.size() >= 2 ? payload[0] | payload[1] << 8 : 0;
            // Relayed movement and AOI records are counted, not decoded: the server's cost is
            // what is measured, not ours.
            switch (id) {
                case ptm::Cmd_MRolePropsSyncClient:
                case ptm::Cmd_DebugAOIResp:
                case ptm::Cmd_SetPlayerNameResp:
                case ptm::Cmd_EnterCellOk:
                case ptm::Cmd_RankBoardResp:
                case ptm::Cmd_PropsSyncClient:
                case ptm::Cmd_ReliveResp:
                    Handle(PacketCodec::DecodePayload(payload, registry_));
                    break;
                default:
                    break;
            }
        }
    }

    // Carries the client through its entry, where each answer triggers the next request, and
    // afterwards keeps its position and state current. A message that cannot be decoded is
    // dropped, though OnBytes has already counted it.
    void Handle(const PacketCodec::DecodeResult& decoded) {
        if (decoded.status != PacketCodec::DecodeStatus::Ok) {
            return;
        }
        const google::protobuf::Message& msg = *decoded.packet->Msg();
        switch (decoded.id) {
            case ptm::Cmd_MRolePropsSyncClient: {
                const auto& props = dynamic_cast<const ptm::MRolePropsSyncClient&>(msg);
                // Remembered so that later property and revival messages about other pawns can be
                // told from this client's own.
                entityId_ = props.entityid();
                ReadSpeed(props);
                ptm::CheckGameVersionReq version;
                version.set_version("VRK.1.0");
                Send(ptm::Cmd_CheckGameVersionReq, version);
                Send(ptm::Cmd_DebugAOIReq, ptm::DebugAOIReq());
                ptm::SetPlayerNameReq name;
                name.set_playername(fmt::format("L{:05}", index_));
                Send(ptm::Cmd_SetPlayerNameReq, name);
                break;
            }
            case ptm::Cmd_DebugAOIResp: {
                const auto& aoi = dynamic_cast<const ptm::DebugAOIResp&>(msg);
                width_ = aoi.width();
                height_ = aoi.hegith();
                break;
            }
            case ptm::Cmd_SetPlayerNameResp:
                // The flag keeps a further name reply from asking to enter a second time.
                if (!entering_) {
                    entering_ = true;
                    Send(ptm::Cmd_EnterCellReq, ptm::EnterCellReq());
                }
                break;
            // The timers start here, so a client that does not get in sends neither moves nor rank
            // requests. If the message came again, setting the timers anew would cancel the old
            // waits, whose handlers then stop.
            case ptm::Cmd_EnterCellOk: {
                const auto& ok = dynamic_cast<const ptm::EnterCellOk&>(msg);
                x_ = ok.pos().x();
                z_ = ok.pos().z();
                ++stats_.entered;
                PickTarget();
                ScheduleMove(Clock::now() + kMoveInterval);
                // Spreads the first requests over 0 to 1999 ms; otherwise clients that entered
                // together would keep asking in the same instant.
                ScheduleRank(Clock::now() + std::chrono::milliseconds(random_() % 2000));
                break;
            }
            case ptm::Cmd_PropsSyncClient: {
                const auto& sync = dynamic_cast<const ptm::PropsSyncClient&>(msg);
                // The length is given because the text contains zero bytes, at which a plain
                // literal would end: 2 + 5 + 2 + 6 = 15.
                static constexpr std::string_view kState("\x05\x00State\x06\x00uint32", 15);
                const std::optional<std::uint32_t> state = ReadWord(sync.data(), kState);
                // The stream may concern another pawn or lack a State entry; in both cases state_
                // keeps its value.
                if (sync.entityid() == entityId_ && state) {
                    // Frozen and dead pawns stand still; the dead come back at once.
                    state_ = *state;
                    if (state_ == 2) {
                        Send(ptm::Cmd_ReliveReq, ptm::ReliveReq());
                    }
                }
                break;
            }
            case ptm::Cmd_ReliveResp: {
                const auto& relive = dynamic_cast<const ptm::ReliveResp&>(msg);
                // Only the position changes here. Step stays idle until a property message brings
                // state_ back to 0.
                if (relive.entityid() == entityId_) {
                    x_ = relive.newpos().x();
                    z_ = relive.newpos().z();
                    PickTarget();
                }
                break;
            }
            case ptm::Cmd_RankBoardResp:
                // Replies carry no request number here, so each is matched to the oldest open
                // request; one without an open request is ignored. Each interval uses a single
                // clock: steady to steady, wall to wall.
                if (!rankSent_.empty()) {
                    stats_.rankMs.push_back(std::chrono::duration<double, std::milli>(
                                                Clock::now() - rankSent_.front().steady)
                                                .count());
                    stats_.rankArrivalMs.push_back(std::chrono::duration<double, std::milli>(
                                                       receivedAt_ - rankSent_.front().wall)
                                                       .count());
                    rankSent_.pop_front();
                }
                break;
            default:
                break;
        }
    }

    // The four value bytes after an entry's name and type in a property stream.
    static std::optional<std::uint32_t> ReadWord(const std::string& data, std::string_view entry) {
        const std::size_t at = data.find(entry);
        // Refuses an entry whose value is cut off: an entry of 15 bytes found at 10 needs at least
        // 29 bytes of data.
        if (at == std::string::npos || at + entry.size() + 4 > data.size()) {
            return std::nullopt;
        }
        // Built low byte first, so 02 00 00 00 reads as 2. The cast to unsigned char keeps a byte
        // such as 0x80 from spreading its sign over the higher bits.
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) {
            bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(
                        data[at + entry.size() + static_cast<std::size_t>(i)]))
                    << (8 * i);
        }
        return bits;
    }

    // The pawn's speed from its property stream ("Speed" as float32).
    void ReadSpeed(const ptm::MRolePropsSyncClient& props) {
        static constexpr std::string_view kEntry("\x05\x00Speed\x07\x00float32", 16);
        if (const std::optional<std::uint32_t> bits = ReadWord(props.data(), kEntry)) {
            float speed = 0;
            std::memcpy(&speed, &*bits, sizeof speed);
            if (speed > 0 && speed < 100) {
                speed_ = speed;
            }
        }
    }

    // Targets keep one unit away from the edges: a width of 48 gives 1 to 47. The lower bound of
    // 1.5 keeps the range valid on a tiny map, where a width of 2 gives 1 to 1.5.
    void PickTarget() {
        std::uniform_real_distribution<float> across(1.0f, std::max(1.5f, width_ - 1.0f));
        std::uniform_real_distribution<float> down(1.0f, std::max(1.5f, height_ - 1.0f));
        targetX_ = across(random_);
        targetZ_ = down(random_);
    }

    void ScheduleMove(Clock::time_point at) {
        moveTimer_.expires_at(at);
        moveTimer_.async_wait([self = shared_from_this(), at](asio::error_code error) {
            if (error || self->stopping_) {
                return;
            }
            self->Step();
            // Counts from the planned time, not from now, so a late timer is made up for and the
            // average rate holds.
            self->ScheduleMove(at + kMoveInterval);
        });
    }

    void Step() {
        // A client that stands still sends no moves, and its bomb count pauses too because steps_
        // does not advance.
        if (state_ != 0) {
            return;
        }
        // The index shifts the phase so that clients do not all drop at once: client 50 has
        // remainder 5 and drops at steps 5, 50 and 95.
        if (++steps_ % kBombSteps == index_ % kBombSteps) {
            ++stats_.bombs;
            Send(ptm::Cmd_DropBoomReq, ptm::DropBoomReq());
        }
        const float dt = std::chrono::duration<float>(kMoveInterval).count();
        // At a speed of 3 this is 3 * 0.9 * 0.0667, or about 0.18 units a step.
        const float step = speed_ * kSpeedShare * dt;
        float dx = targetX_ - x_;
        float dz = targetZ_ - z_;
        const float d = std::hypot(dx, dz);
        // Landing on the target avoids overshooting it, and also avoids dividing by a distance of
        // zero. The zeroed direction makes this one move report no velocity and an angle of 0.
        if (d <= step) {
            x_ = targetX_;
            z_ = targetZ_;
            PickTarget();
            dx = dz = 0;
        } else {
            dx /= d;
            dz /= d;
            x_ += dx * step;
            z_ += dz * step;
        }
        ptm::MoveReq move;
        move.mutable_pos()->set_x(x_);
        move.mutable_pos()->set_z(z_);
        // The arguments are in this order because the angle is measured from the z axis: dx = 1,
        // dz = 0 gives 90 degrees. The factor converts radians to degrees.
        move.mutable_rota()->set_y(std::atan2(dx, dz) * 57.29578f);
        move.mutable_velocity()->set_x(dx * speed_ * kSpeedShare);
        move.mutable_velocity()->set_z(dz * speed_ * kSpeedShare);
        // Carries the length of the step in seconds, not a time of day.
        move.set_timestamp(dt);
        Send(ptm::Cmd_MoveReq, move);
    }

    void ScheduleRank(Clock::time_point at) {
        rankTimer_.expires_at(at);
        rankTimer_.async_wait([self = shared_from_this(), at](asio::error_code error) {
            if (error || self->stopping_) {
                return;
            }
            // Recorded even when no request follows, so the figure shows this thread's delays
            // independently of the server.
            self->stats_.lagMs.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - at).count());
            // Bounded: a server that stops answering does not grow the queue past a few.
            if (self->rankSent_.size() < 8) {
                self->rankSent_.push_back({Clock::now(), std::chrono::system_clock::now()});
                // Set before Send, so that a Flush which writes at once, or a later one, replaces
                // the provisional times just stored. With eight requests open none is added, but
                // the timer goes on.
                self->rankUnsent_ = true;
                ++self->stats_.rankRequests;
                self->Send(ptm::Cmd_RankBoardReq, ptm::RankBoardReq());
            }
            self->ScheduleRank(at + kRankInterval);
        });
    }

    asio::ip::tcp::socket socket_;
    asio::steady_timer moveTimer_;
    asio::steady_timer rankTimer_;
    // Shared by the clients of all threads. Drive fills it before they start, and it must outlive
    // them, as must stats_.
    const MsgDef& registry_;
    ThreadStats& stats_;
    Login login_;
    int index_;
    std::minstd_rand random_;
    FrameReader reader_{PacketCodec::kMaxLength};
    std::array<std::uint8_t, 64 * 1024> buffer_{};
    std::vector<std::uint8_t> pending_;
    std::vector<std::uint8_t> inFlight_;
    bool writing_ = false;
    bool stopping_ = false;
    bool entering_ = false;
    // The kernel stamps receipt by the wall clock.
    struct Sent {
        Clock::time_point steady;
        std::chrono::system_clock::time_point wall;
    };
    std::deque<Sent> rankSent_;
    // The last rank request waits in pending_ for a write.
    bool rankUnsent_ = false;
    // Belongs to the latest receive, so frames that arrived in one read share it.
    std::chrono::system_clock::time_point receivedAt_;
    float speed_ = 3.0f;
    std::uint64_t entityId_ = 0;
    std::uint32_t state_ = 0;
    int steps_ = 0;
    float width_ = 48;
    float height_ = 48;
    float x_ = 0;
    float z_ = 0;
    float targetX_ = 0;
    float targetZ_ = 0;
};

// Covers all threads of this process, user and system time together, so callers take the
// difference of two readings.
double OwnCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Reorders the caller's values, and gives 0 for an empty list.
double Percentile(std::vector<double>& values, double percent) {
    if (values.empty()) {
        return 0;
    }
    // The nearest-rank method returns a measured value, not an interpolated one: 5 values at 50
    // percent give ceil(2.5) = 3, so index 2, the median. The bounds below keep rank 0 and
    // rounding inside the list.
    const auto rank =
        static_cast<std::size_t>(std::ceil(percent / 100.0 * static_cast<double>(values.size())));
    const std::size_t index = std::min(values.size() - 1, rank == 0 ? 0 : rank - 1);
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index),
                     values.end());
    return values[index];
}

}  // namespace

// CPU seconds per second of the run: 30 s used within 20 s is 1.5 cores. A report without duration
// gives 0.
double LoadTest::Report::ServerCores() const {
    return seconds > 0 ? (serverUserSeconds + serverSystemSeconds) / seconds : 0;
}

std::string LoadTest::Report::Text() const {
    // Rates use decimal units, while peak memory is divided by 1024. For example, 6000000 bytes in
    // 10 s for 100 clients are 0.60 MB/s and 6.0 KB per client per second.
    const double perSecond = seconds > 0 ? 1.0 / seconds : 0;
    std::string text = fmt::format(
        "clients {} (entered {}, closed by the server {}) over {:.1f} s\n"
        "server out: {:.0f} messages/s, {:.2f} MB/s, {:.1f} KB per client per second\n"
        "messages to the server {:.0f}/s, bombs dropped {}\n"
        "rank board: {} asked, {} answered, round trip p50 {:.2f} ms, p99 {:.2f} ms, max {:.2f} ms "
        "(p99 {:.2f} ms up to the kernel's receipt)",
        clients, entered, closedByServer, seconds, static_cast<double>(messagesIn) * perSecond,
        static_cast<double>(bytesIn) * perSecond / 1e6,
        static_cast<double>(bytesIn) * perSecond / 1e3 / std::max(1, clients),
        static_cast<double>(messagesOut) * perSecond, bombs, rankRequests, rankReplies, rankP50Ms,
        rankP99Ms, rankMaxMs, rankArrivalP99Ms);
    text += fmt::format(
        "\nload clients: CPU {:.2f} core, timers late p99 {:.2f} ms; machine load average {:.1f}",
        clientCpuSeconds * perSecond, clientLagP99Ms, loadAverage);
    if (serverMeasured) {
        text += fmt::format(
            "\nserver: CPU {:.2f} core (user {:.1f} s, system {:.1f} s), waited {:.1f} s for a "
            "CPU, peak RSS {:.1f} MB",
            ServerCores(), serverUserSeconds, serverSystemSeconds, serverWaitSeconds,
            static_cast<double>(serverPeakRssKb) / 1024.0);
    }
    return text;
}

std::string LoadTest::Report::Table(const std::vector<Report>& reports) {
    // The header's column widths have to match those of the row format below.
    std::string text = fmt::format(
        "{:>7} {:>7} {:>5} {:>5} {:>6} {:>5} {:>7} {:>7} {:>7} {:>6} {:>6} {:>6} {:>7} {:>6} "
        "{:>5}\n",
        "clients", "entered", "core", "user", "system", "wait", "peak MB", "msg/s", "KB/s/cl",
        "p50 ms", "p99 ms", "max ms", "p99 rcv", "lag ms", "load");
    for (const Report& r : reports) {
        const double perSecond = r.seconds > 0 ? 1.0 / r.seconds : 0;
        // Returns text, so that a server which was not measured shows a dash instead of a
        // misleading zero in the same column.
        const auto server = [&](double value, int precision) {
            return r.serverMeasured ? fmt::format("{:.{}f}", value, precision) : std::string("-");
        };
        text += fmt::format(
            "{:>7} {:>7} {:>5} {:>5} {:>6} {:>5} {:>7} {:>7.0f} {:>7.1f} {:>6.2f} {:>6.2f} "
            "{:>6.2f} {:>7.2f} {:>6.2f} {:>5.1f}\n",
            r.clients, r.entered, server(r.ServerCores(), 2), server(r.serverUserSeconds, 1),
            server(r.serverSystemSeconds, 1), server(r.serverWaitSeconds, 1),
            server(static_cast<double>(r.serverPeakRssKb) / 1024.0, 1),
            static_cast<double>(r.messagesIn) * perSecond,
            static_cast<double>(r.bytesIn) * perSecond / 1e3 / std::max(1, r.clients), r.rankP50Ms,
            r.rankP99Ms, r.rankMaxMs, r.rankArrivalP99Ms, r.clientLagP99Ms, r.loadAverage);
    }
    return text;
}

// Returns false before anything is started when an option is out of range. On failure here or in
// Drive, the report keeps its old contents.
bool LoadTest::Run(Report& report) {
    if (options_.clients < 1 || options_.clients > kMaxClients || options_.seconds < 1 ||
        options_.seconds > kMaxSeconds || options_.threads < 1 || options_.threads > 16 ||
        options_.bots < 0 || options_.bots > 200 || options_.tickMs < 0) {
        spdlog::error(
            "load test: clients must be 1..{}, seconds 1..{}, threads 1..16, bots 0..200, the "
            "tick not negative",
            kMaxClients, kMaxSeconds);
        return false;
    }
    // Without a binary the server is expected to be running already, at the ports given in the
    // options.
    if (options_.serverBinary.empty()) {
        return Drive(report);
    }
    std::vector<std::string> arguments{"--db", ":memory:", "--log-level",
                                       "warn", "--bots",   std::to_string(options_.bots)};
    // Zero means that no tick argument is passed, which leaves the choice to the server.
    if (options_.tickMs > 0) {
        arguments.insert(arguments.end(), {"--tick-ms", std::to_string(options_.tickMs)});
    }
    // Declared in this scope so that it lives until Drive has returned, including the final
    // reading of its usage.
    ServerProcess server;
    if (!server.Start(options_.serverBinary, arguments)) {
        return false;
    }
    // Replaces whatever ports and process number the options held, since they are known only once
    // the server has started.
    options_.httpPort = server.HttpPort();
    options_.gamePort = server.GamePort();
    options_.serverPid = server.Pid();
    return Drive(report);
}

bool LoadTest::Drive(Report& report) {
    asio::error_code error;
    const asio::ip::address host = asio::ip::make_address(options_.host, error);
    // Refuses other hosts, so the load cannot be aimed at another machine by mistake; the players'
    // source addresses are loopback ones too.
    if (error || !host.is_loopback()) {
        spdlog::error("load test: host {} is not a loopback address", options_.host);
        return false;
    }
    std::unique_ptr<httplib::Client> http;
    std::vector<Login> logins;
    for (int i = 0; i < options_.clients; ++i) {
        // The source address belongs to the HTTP client object, so each group of ten players needs
        // a new one. Within a group, keep-alive lets the logins share a connection.
        if (i % kPlayersPerAddress == 0) {
            http = std::make_unique<httplib::Client>(options_.host, options_.httpPort);
            http->set_connection_timeout(5, 0);
            http->set_read_timeout(5, 0);
            http->set_keep_alive(true);
            http->set_tcp_nodelay(true);
            http->set_interface(PlayerAddress(i));
        }
        // The names depend only on the index, so repeated runs present the same devices to a
        // server that keeps its accounts.
        const nlohmann::json body{{"User", fmt::format("blastgrid-load-{}", i)},
                                  {"Password", options_.loginPassword}};
        const auto reply = http->Post("/login", engine::DumpJson(body), "application/json");
        // An empty reply means the exchange itself failed, so the error text is logged instead of
        // a status. One failed login ends the test before any game connection is made.
        if (!reply || reply->status != 200) {
            spdlog::error(
                "load test: login {} failed ({})", i,
                reply ? std::to_string(reply->status) : httplib::to_string(reply.error()));
            return false;
        }
        const nlohmann::json json = engine::ParseJsonOrDiscarded(reply->body);
        if (!json.is_object() || !json.contains("UID") || !json.contains("Token")) {
            spdlog::error("load test: login {} answered without UID and Token", i);
            return false;
        }
        logins.push_back({json.value("UID", std::uint64_t{0}), json.value("Token", std::string())});
    }

    MsgDef registry;
    registry.Init();
    // With fewer clients than threads, the surplus threads would have nothing to do.
    const int threads = std::min(options_.threads, options_.clients);
    std::vector<std::unique_ptr<asio::io_context>> contexts;
    // Sized once and not changed afterwards, because the clients keep references to its elements.
    std::vector<ThreadStats> stats(static_cast<std::size_t>(threads));
    // Declared after the contexts, so this list lets go of the clients, with their sockets and
    // timers, before the contexts are destroyed.
    std::vector<std::shared_ptr<LoadClient>> clients;
    for (int t = 0; t < threads; ++t) {
        contexts.push_back(std::make_unique<asio::io_context>());
    }
    const asio::ip::tcp::endpoint endpoint(host, options_.gamePort);
    for (int i = 0; i < options_.clients; ++i) {
        // Deals the clients out in turn; the end timer below relies on the same pattern. With 4
        // threads, thread 2 owns clients 2, 6, 10 and so on.
        const auto t = static_cast<std::size_t>(i % threads);
        clients.push_back(std::make_shared<LoadClient>(*contexts[t], registry, stats[t],
                                                       logins[static_cast<std::size_t>(i)], i));
        // Nothing runs until the worker calls run, so each socket is opened and used on its own
        // thread only.
        asio::post(*contexts[t], [client = clients.back(), endpoint] { client->Start(endpoint); });
    }

    // Taken after the logins, so their cost on the server is left out of the CPU figures.
    const std::optional<ProcessUsage> usageBefore =
        options_.serverPid > 0 ? ProcessUsage::Of(options_.serverPid) : std::nullopt;
    const double cpuBefore = OwnCpuSeconds();
    const Clock::time_point start = Clock::now();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            asio::io_context& io = *contexts[static_cast<std::size_t>(t)];
            auto guard = asio::make_work_guard(io);
            // All threads count from the same start, so they end together however late each began.
            asio::steady_timer end(io, start + std::chrono::seconds(options_.seconds));
            end.async_wait([&, t](asio::error_code) {
                // Stops only this thread's clients, which keeps Stop on the thread that runs their
                // handlers.
                for (std::size_t i = static_cast<std::size_t>(t); i < clients.size();
                     i += static_cast<std::size_t>(threads)) {
                    clients[i]->Stop();
                }
                // With the guard gone and the clients stopped, run returns once the cancelled
                // handlers have finished.
                guard.reset();
            });
            io.run();
        });
    }
    // After the joins the statistics can be read without locks.
    for (std::thread& worker : workers) {
        worker.join();
    }

    const std::optional<ProcessUsage> usageAfter =
        usageBefore ? ProcessUsage::Of(options_.serverPid) : std::nullopt;
    report = Report{};
    report.clients = options_.clients;
    // The measured time, including the shutdown of the clients, so it can slightly exceed the
    // requested seconds.
    report.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    report.clientCpuSeconds = OwnCpuSeconds() - cpuBefore;
    double load[1] = {0};
    if (getloadavg(load, 1) == 1) {
        report.loadAverage = load[0];
    }
    if (usageAfter) {
        report.serverMeasured = true;
        report.serverUserSeconds = (usageAfter->user - usageBefore->user).count();
        report.serverSystemSeconds = (usageAfter->system - usageBefore->system).count();
        report.serverWaitSeconds = (usageAfter->waitingForCpu - usageBefore->waitingForCpu).count();
        // A peak, not a difference: it may date from before the clients connected.
        report.serverPeakRssKb = usageAfter->peakRssKb;
    } else if (options_.serverPid > 0) {
        spdlog::warn("load test: cannot read the usage of server process {}", options_.serverPid);
    }
    // The samples are pooled before the percentiles are taken, because percentiles of single
    // threads cannot be combined into one for the whole run.
    std::vector<double> rank;
    std::vector<double> arrival;
    std::vector<double> lag;
    for (const ThreadStats& s : stats) {
        report.entered += s.entered;
        report.closedByServer += s.closedByServer;
        report.messagesIn += s.messagesIn;
        report.messagesOut += s.messagesOut;
        report.bytesIn += s.bytesIn;
        report.rankRequests += s.rankRequests;
        report.bombs += s.bombs;
        rank.insert(rank.end(), s.rankMs.begin(), s.rankMs.end());
        arrival.insert(arrival.end(), s.rankArrivalMs.begin(), s.rankArrivalMs.end());
        lag.insert(lag.end(), s.lagMs.begin(), s.lagMs.end());
    }
    report.clientLagP99Ms = Percentile(lag, 99);
    report.rankArrivalP99Ms = Percentile(arrival, 99);
    report.rankReplies = rank.size();
    report.rankP50Ms = Percentile(rank, 50);
    report.rankP99Ms = Percentile(rank, 99);
    // An empty range has no largest element to dereference, so a run without replies reports 0.
    report.rankMaxMs = rank.empty() ? 0 : *std::max_element(rank.begin(), rank.end());
    return true;
}
