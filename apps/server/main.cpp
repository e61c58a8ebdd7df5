/*
 * Runs the game server from its command line until SIGINT or SIGTERM arrives. Options with a
 * direct counterpart are parsed straight into ServerOptions; times, sizes and paths go through
 * plain locals and are converted after the parse. The main thread then blocks the stop signals,
 * starts the server, prints its ports and sleeps until a signal tells it to stop the server.
 */
#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "apps/command_line/command_line.h"
#include "engine/core/log.h"
#include "server/data_folder.h"
#include "server/server.h"

namespace {

std::filesystem::path DefaultAssets() {
    std::error_code error;
    // On failure canonical returns an empty path, which would make this the relative path
    // "assets". The error is therefore tested first, so that a folder of that name in the working
    // directory is not picked up by accident.
    const std::filesystem::path beside =
        std::filesystem::canonical("/proc/self/exe", error).parent_path() / "assets";
    if (!error && std::filesystem::is_directory(beside)) {
        return beside;
    }
    return std::filesystem::path(BLASTGRID_SOURCE_DIR) / "assets";
}

}  // namespace

int main(int argc, char** argv) {
    ServerOptions options;
    // The defaults are worked out before the options are declared, because ShowDefault copies them
    // into the help.
    std::string db = DefaultDatabasePath().string();
    std::string assets = DefaultAssets().string();
    std::string closed;
    std::string logLevel = "info";

    CommandLine app("blastgrid-server: the reference game server");
    app.Add("--http-port", options.httpPort, "HTTP port (status, login)").ShowDefault();
    app.Add("--game-port", options.gamePort, "TCP game port").ShowDefault();
    app.Add("--bind", options.bind, "address to listen on").ShowDefault();
    app.Add("--db", db, "account database file, or :memory:").ShowDefault();
    // Without ShowDefault the help prints no password, only the remark in the description.
    app.Add("--login-password", options.loginPassword,
            "password every login must carry (default: the client's shipped one)");
    app.Add("--min-version", options.world.minVersion, "oldest client version accepted")
        .ShowDefault();
    app.Add("--download-url", options.world.downloadUrl, "where outdated clients are sent")
        .ShowDefault();
    app.Add("--closed", closed, "answer the status request as closed, with this text");
    app.Flag("--dev", options.world.dev, "accept developer commands");
    app.Add("--ad-rewards-per-day", options.world.adRewardsPerDay,
            "rewarded videos per account and day")
        .ShowDefault();
    app.Add("--bots", options.world.bots, "server-side players in the arena")
        .ShowDefault()
        .Range(0, 200);
    // Times are parsed as seconds in doubles, since Command has no overload for durations.
    double fuse = 2.5;
    double thaw = 5.0;
    double blockRespawn = 20.0;
    app.Add("--fuse", fuse, "seconds from a bomb's drop to its blast")
        .ShowDefault()
        .Range(0.1, 60.0);
    app.Add("--thaw", thaw, "seconds a frozen pawn waits to thaw").ShowDefault().Range(0.1, 600.0);
    app.Add("--block-respawn", blockRespawn, "seconds before a destroyed block stands again")
        .ShowDefault()
        .Range(0.1, 3600.0);
    double grace = 30.0;
    app.Add("--grace", grace,
            "seconds a disconnected player's pawn waits for the player to come back; 0 "
            "removes it at once")
        .ShowDefault()
        .Range(0.0, 3600.0);
    double verifyTimeout = 10.0;
    // Whole MiB, rounded down, and multiplied back after the parse even when the option is absent.
    // A default in ServerOptions must therefore be a whole number of MiB to come through
    // unchanged: 1.5 MiB would become 1.
    std::size_t maxQueuedMb = options.game.maxQueuedBytes / (1024 * 1024);
    app.Add("--verify-timeout", verifyTimeout,
            "seconds a new game connection has to verify before it is closed")
        .ShowDefault()
        .Range(0.1, 600.0);
    // The int bounds select the int overload of Range, which is wide enough for 4096.
    app.Add("--max-unverified-per-ip", options.game.maxUnverifiedPerAddress,
            "game connections one address may hold open before verifying")
        .ShowDefault()
        .Range(1, 4096);
    app.Add("--max-queued-mb", maxQueuedMb,
            "MiB of output queued for all clients together; past it the largest queue is closed")
        .ShowDefault()
        .Range(1, 65536);
    int tickMs = static_cast<int>(options.game.tick.count());
    app.Add("--tick-ms", tickMs,
            "milliseconds per world tick; clients get their output once a tick, replies "
            "at once")
        .ShowDefault()
        .Range(5, 1000);
    app.Add("--assets", assets, "asset folder holding ProjectRes/Config").ShowDefault();
    app.Add("--log-level", logLevel, "trace, debug, info, warn, error")
        .ShowDefault()
        .Member({"trace", "debug", "info", "warn", "error"});
    if (const std::optional<int> exit = app.Parse(argc, argv)) {
        return *exit;
    }

    // spdlog turns an unknown level name into "off", so the Member check above is what keeps a
    // typing error from silencing the log.
    spdlog::set_level(spdlog::level::from_str(logLevel));
    // Converts to the steady clock's own unit, dropping any fraction of a tick.
    const auto seconds = [](double s) {
        return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(s));
    };
    options.world.fuse = seconds(fuse);
    options.world.thaw = seconds(thaw);
    options.world.blockRespawn = seconds(blockRespawn);
    options.world.grace = seconds(grace);
    // This limit is kept in milliseconds, again cut off and not rounded: 0.1255 seconds becomes
    // 125 ms. The lowest accepted value, 0.1, gives 100 ms, so the limit cannot become zero.
    options.game.verifyTimeout = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::duration<double>(verifyTimeout));
    options.game.maxQueuedBytes = maxQueuedMb * 1024 * 1024;
    options.game.tick = std::chrono::milliseconds(tickMs);
    // Counts the option instead of looking at its text, so that options.closed is set whenever
    // --closed was given and keeps its initial state otherwise.
    if (app.Count("--closed") > 0) {
        options.closed = closed;
    }
    // ":memory:" names no file, so there is no folder to create. For a bare file name the parent
    // path is empty, and the error code keeps that case from throwing.
    if (db != ":memory:") {
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(db).parent_path(), error);
    }
    options.db = db;
    options.configFolder = (std::filesystem::path(assets) / "ProjectRes" / "Config").string();

    // Block the stop signals in every thread the server starts; this one waits for them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Threads inherit the mask of the thread that creates them, so this has to precede the server.
    // sigwait also needs the signals blocked; otherwise their default action would end the process
    // without Stop.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    Server server(options);
    if (!server.Start()) {
        spdlog::error("server: cannot start");
        return 1;
    }
    // The ports come from the started server, not from the options. std::endl flushes, so a
    // program reading this through a pipe gets both lines before the wait below.
    std::cout << "http " << options.bind << ":" << server.HttpPort() << "\n"
              << "game " << options.bind << ":" << server.GamePort() << std::endl;
    int received = 0;
    // Sleeps until one of the two signals is pending. It returns in ordinary code, not in a signal
    // handler, so logging and Stop may be called freely afterwards.
    sigwait(&signals, &received);
    spdlog::info("server: signal {} received, stopping", received);
    server.Stop();
    return 0;
}
