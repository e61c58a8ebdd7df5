#include <CLI/CLI.hpp>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>

#include "apps/help_formatter.h"
#include "engine/core/log.h"
#include "server/data_folder.h"
#include "server/server.h"

namespace {

std::filesystem::path DefaultAssets() {
    std::error_code error;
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
    std::string db = DefaultDatabasePath().string();
    std::string assets = DefaultAssets().string();
    std::string closed;
    std::string logLevel = "info";

    CLI::App app{"blastgrid-server: the reference game server"};
    UseHelpFormatter(app);
    app.add_option("--http-port", options.httpPort, "HTTP port (status, login)")
        ->capture_default_str();
    app.add_option("--game-port", options.gamePort, "TCP game port")->capture_default_str();
    app.add_option("--bind", options.bind, "address to listen on")->capture_default_str();
    app.add_option("--db", db, "account database file, or :memory:")->capture_default_str();
    app.add_option("--login-password", options.loginPassword,
                   "password every login must carry (default: the client's shipped one)");
    app.add_option("--min-version", options.world.minVersion, "oldest client version accepted")
        ->capture_default_str();
    app.add_option("--download-url", options.world.downloadUrl, "where outdated clients are sent")
        ->capture_default_str();
    app.add_option("--closed", closed, "answer the status request as closed, with this text");
    app.add_flag("--dev", options.world.dev, "accept developer commands");
    app.add_option("--ad-rewards-per-day", options.world.adRewardsPerDay,
                   "rewarded videos per account and day")
        ->capture_default_str();
    app.add_option("--bots", options.world.bots, "server-side players in the arena")
        ->capture_default_str()
        ->check(CLI::Range(0, 200));
    double fuse = 2.5;
    double thaw = 5.0;
    double blockRespawn = 20.0;
    app.add_option("--fuse", fuse, "seconds from a bomb's drop to its blast")
        ->capture_default_str()
        ->check(CLI::Range(0.1, 60.0));
    app.add_option("--thaw", thaw, "seconds a frozen pawn waits to thaw")
        ->capture_default_str()
        ->check(CLI::Range(0.1, 600.0));
    app.add_option("--block-respawn", blockRespawn, "seconds before a destroyed block stands again")
        ->capture_default_str()
        ->check(CLI::Range(0.1, 3600.0));
    double grace = 30.0;
    app.add_option("--grace", grace,
                   "seconds a disconnected player's pawn waits for the player to come back; 0 "
                   "removes it at once")
        ->capture_default_str()
        ->check(CLI::Range(0.0, 3600.0));
    double verifyTimeout = 10.0;
    std::size_t maxQueuedMb = options.game.maxQueuedBytes / (1024 * 1024);
    app.add_option("--verify-timeout", verifyTimeout,
                   "seconds a new game connection has to verify before it is closed")
        ->capture_default_str()
        ->check(CLI::Range(0.1, 600.0));
    app.add_option("--max-unverified-per-ip", options.game.maxUnverifiedPerAddress,
                   "game connections one address may hold open before verifying")
        ->capture_default_str()
        ->check(CLI::Range(1, 4096));
    app.add_option(
           "--max-queued-mb", maxQueuedMb,
           "MiB of output queued for all clients together; past it the largest queue is closed")
        ->capture_default_str()
        ->check(CLI::Range(1, 65536));
    int tickMs = static_cast<int>(options.game.tick.count());
    app.add_option("--tick-ms", tickMs,
                   "milliseconds per world tick; clients get their output once a tick, replies "
                   "at once")
        ->capture_default_str()
        ->check(CLI::Range(5, 1000));
    app.add_option("--assets", assets, "asset folder holding ProjectRes/Config")
        ->capture_default_str();
    app.add_option("--log-level", logLevel, "trace, debug, info, warn, error")
        ->capture_default_str()
        ->check(CLI::IsMember({"trace", "debug", "info", "warn", "error"}));
    CLI11_PARSE(app, argc, argv);

    spdlog::set_level(spdlog::level::from_str(logLevel));
    const auto seconds = [](double s) {
        return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(s));
    };
    options.world.fuse = seconds(fuse);
    options.world.thaw = seconds(thaw);
    options.world.blockRespawn = seconds(blockRespawn);
    options.world.grace = seconds(grace);
    options.game.verifyTimeout = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::duration<double>(verifyTimeout));
    options.game.maxQueuedBytes = maxQueuedMb * 1024 * 1024;
    options.game.tick = std::chrono::milliseconds(tickMs);
    if (app.count("--closed") > 0) {
        options.closed = closed;
    }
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
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    Server server(options);
    if (!server.Start()) {
        spdlog::error("server: cannot start");
        return 1;
    }
    std::cout << "http " << options.bind << ":" << server.HttpPort() << "\n"
              << "game " << options.bind << ":" << server.GamePort() << std::endl;
    int received = 0;
    sigwait(&signals, &received);
    spdlog::info("server: signal {} received, stopping", received);
    server.Stop();
    return 0;
}
