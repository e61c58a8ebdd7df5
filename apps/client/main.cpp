#include <spdlog/sinks/stdout_color_sinks.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "apps/command_line/command_line.h"
#include "apps/window_size.h"
#include "client_host.h"
#include "embedded_server.h"
#include "engine/core/log.h"
#include "framework/automation/script.h"
#include "framework/settings/settings_lock.h"
#include "game/procedures/procedure_init.h"
#include "running_server.h"
#include "server/data_folder.h"

namespace {

std::atomic<bool> g_stop{false};

void OnSignal(int) {
    g_stop.store(true);
}

// --assets, else "assets" beside the binary, else the source tree's (a build not installed).
std::filesystem::path DefaultAssetRoot() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const auto beside = exe.parent_path() / "assets";
        if (std::filesystem::is_directory(beside, ec)) {
            return beside;
        }
    }
    return BLASTGRID_SOURCE_ASSETS;
}

// The four languages the game ships, by their canonical names.
std::vector<std::string> LanguageNames() {
    std::vector<std::string> names;
    for (const framework::Language language : ProcedureInit::SupportedLanguages)
        names.emplace_back(framework::LanguageName(language));
    return names;
}

// The settings file held for this run. Without --settings, a second client on the machine
// takes the next numbered file, and so a device of its own; a file given is not replaced.
std::optional<framework::SettingsLock> ClaimSettings(const std::string& given) {
    const std::filesystem::path wanted =
        given.empty() ? framework::SettingsStore::DefaultPath() : std::filesystem::path(given);
    std::optional<framework::SettingsLock> lock =
        given.empty() ? framework::SettingsLock::AcquireNumbered(wanted)
                      : framework::SettingsLock::Acquire(wanted);
    if (!lock) {
        spdlog::error("blastgrid: the settings file '{}' is in use by another running client",
                      wanted.string());
    } else if (lock->File() != wanted) {
        spdlog::info("blastgrid: another client holds '{}'; this one uses '{}'", wanted.string(),
                     lock->File().string());
    }
    return lock;
}

const std::map<std::string, spdlog::level::level_enum> kLogLevels = {
    {"trace", spdlog::level::trace}, {"debug", spdlog::level::debug}, {"info", spdlog::level::info},
    {"warn", spdlog::level::warn},   {"error", spdlog::level::err},
};

std::vector<std::string> LogLevelNames() {
    std::vector<std::string> names;
    for (const auto& [name, level] : kLogLevels)
        names.push_back(name);
    return names;
}

}  // namespace

int main(int argc, char** argv) {
    // A closed socket or pipe fails the write with EPIPE instead of ending the client: the HTTP
    // client's library writes without MSG_NOSIGNAL, so a peer closing first raised SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    CommandLine cli("blastgrid: the Blastgrid client");
    bool headless = false;
    std::optional<std::uint64_t> frames;
    std::optional<double> fps;
    bool fast = false;
    std::string dumpFile;
    std::string scriptFile;
    std::string settingsFile;
    std::string assetDir;
    std::optional<std::string> deviceId;
    std::optional<std::string> language;
    cli.Flag("--headless", headless, "no window, no audio device, simulated clock");
    bool demo = false;
    std::string windowSize = "1280x720";
    engine::SdlBackends::Options windowed;
    cli.Flag("--demo", demo, "open the engine's showroom instead of the game (windowed)")
        .Excludes("--headless");
    cli.Add("--window", windowSize, "window size WxH (windowed)")
        .Check(CheckWindowSize)
        .Excludes("--headless");
    cli.Flag("--fullscreen", windowed.window.fullscreen, "fill the screen (windowed)")
        .Excludes("--headless");
    cli.Flag("--mute", windowed.mute, "no sound (windowed)").Excludes("--headless");
    cli.Add("--frames", frames, "run this many frames, then exit")
        .Range(std::uint64_t{0}, std::uint64_t{1'000'000'000});
    cli.Add("--fps", fps,
            "frames per simulated second, headless (default 60); windowed, a frame-rate "
            "cap in place of the display's")
        .Range(1.0, 1000.0);
    cli.Flag("--fast", fast,
             "no pacing to the wall clock: headless frames run as fast as they can (only "
             "for runs whose timing no server sees), windowed frames uncapped");
    cli.Add("--dump-state", dumpFile, "write the state dump to FILE at exit");
    cli.Add("--script", scriptFile, "run the automation script FILE").ExistingFile();
    cli.Add("--settings", settingsFile, "settings file (default in the config folder)");
    cli.Add("--assets", assetDir, "asset folder").ExistingDirectory();
    cli.Add("--device-id", deviceId, "device identifier to log in with")
        .Check([](const std::string& id) {
            return framework::DeviceIdentity::IsValid(id)
                       ? std::string()
                       : std::string("a device id is 1 to 64 printable characters, no spaces");
        });
    cli.Add("--language", language,
            "language to start in (ChineseSimplified, ChineseTraditional, English, Korean)")
        .MemberIgnoringCase(LanguageNames());
    std::string logLevelName = "info";
    cli.Add("--log-level", logLevelName, "console log level (default info)")
        .Member(LogLevelNames());
    bool dev = false;
    const CommandOption devFlag =
        cli.Flag("--dev", dev, "development keys and commands; the embedded server takes them too");
    std::string screenshotDir;
    cli.Add("--screenshot-dir", screenshotDir,
            "where the screenshot key T saves under --dev (default: a blastgrid folder in "
            "the user's pictures folder)")
        .Needs(devFlag)
        .Excludes("--demo");
    std::optional<std::string> recordMoves;
    cli.Add("--record-moves", recordMoves,
            "write every received MoveUpdate with its arrival time to FILE")
        .Excludes("--demo");
    std::optional<std::string> server;
    std::optional<std::uint16_t> httpPort;
    std::optional<std::uint16_t> gamePort;
    const CommandOption serverOption =
        cli.Add("--server", server,
                "play on the server at this IPv4 address instead of the embedded one")
            .Ipv4Address();
    cli.Add("--http-port", httpPort, "the outside server's HTTP port")
        .Range(1, 65535)
        .Needs(serverOption);
    cli.Add("--game-port", gamePort, "the outside server's game port")
        .Range(1, 65535)
        .Needs(serverOption);
    std::uint32_t bots = EmbeddedServer::DefaultBots;
    cli.Add("--bots", bots, "bots of the embedded server (default 6)")
        .Range(0, 1000)
        .Excludes(serverOption);
    std::string adsResult = "finished";
    double adsSeconds = framework::SimulatedAdsBackend::Options{}.showSeconds;
    cli.Add("--ads-result", adsResult,
            "how the simulated adverts end: finished, skipped, failed or never-ready "
            "(default finished). Headless, adverts always play unattended; windowed, "
            "without this option a person watches and ends each advert with Skip or, "
            "once it has run, Close, and with it the advert plays unattended to the "
            "end given")
        .Member({"finished", "skipped", "failed", "never-ready"})
        .Excludes("--demo");
    cli.Add("--ads-seconds", adsSeconds,
            "how long a simulated advert runs before it ends or offers Close (default 5)")
        .Range(0.0, 600.0)
        .Excludes("--demo");
    bool autopilot = false;
    std::optional<std::uint64_t> seed;
    const CommandOption autopilotFlag =
        cli.Flag("--autopilot", autopilot,
                 "the player plays by itself through the HUD: steers, drops bombs, casts "
                 "its skill and relives")
            .Excludes("--demo");
    cli.Add("--seed", seed,
            "the autopilot's seed, to repeat its choices (default: taken from the clock "
            "and logged)")
        .Needs(autopilotFlag);
    if (const std::optional<int> exit = cli.Parse(argc, argv)) {
        return *exit;
    }

    // The option's check has accepted it (or it is the default).
    const WindowSize size = *ParseWindowSize(windowSize);
    windowed.window.width = size.width;
    windowed.window.height = size.height;
    // The showroom has no game, no server and no settings of its own.
    if (demo) {
        for (const char* name : {"--settings", "--device-id", "--language", "--server", "--bots"}) {
            if (cli.Count(name) > 0) {
                std::cerr << "blastgrid: " << name << " does not apply to --demo\n";
                return 2;
            }
        }
        windowed.window.title = "Blastgrid showroom";
    }

    // Checked in full before the first frame: a bad line stops the run before it starts.
    std::optional<framework::Script> script;
    if (!scriptFile.empty()) {
        std::string error;
        script = framework::Script::Load(scriptFile, error);
        if (!script) {
            std::cerr << "blastgrid: " << error << '\n';
            return 2;
        }
    }

    const spdlog::level::level_enum logLevel = kLogLevels.at(logLevelName);
    auto recorder = std::make_shared<framework::LogRecorder>();
    auto console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    console->set_level(logLevel);
    auto logger =
        std::make_shared<spdlog::logger>("blastgrid", spdlog::sinks_init_list{console, recorder});
    // The dump and wait-log see info lines whatever the console shows.
    logger->set_level(std::min(logLevel, spdlog::level::info));
    spdlog::set_default_logger(logger);

    ClientOptions options;
    options.fps = fps;
    options.fast = fast;
    options.showroom = demo;
    options.assetRoot = assetDir.empty() ? DefaultAssetRoot() : std::filesystem::path(assetDir);
    std::string buildError;
    const std::optional<BuildSettings> build =
        BuildSettings::Load(options.assetRoot / BuildSettings::FileName, buildError);
    if (!build) {
        spdlog::error("blastgrid: build settings: {}", buildError);
        return 1;
    }
    options.build = *build;
    options.build.devMode = dev;
    options.build.screenshotDir = screenshotDir;
    // Declared before the client so that it outlives the client's connection.
    std::unique_ptr<EmbeddedServer> embedded;
    if (server) {
        options.build.localSrvAddr = *server;
        options.build.remoteSrvAddr = *server;
        options.build.httpPort = httpPort.value_or(options.build.httpPort);
        options.build.gamePort = gamePort.value_or(options.build.gamePort);
    } else if (demo) {
        // The showroom plays on no server.
    } else if (options.build.embeddedServer &&
               BlastgridServerAnswers("127.0.0.1", options.build.httpPort,
                                      options.build.gamePort)) {
        if (cli.Count("--bots") > 0) {
            spdlog::error(
                "blastgrid: --bots: a server already runs at 127.0.0.1:{}, with bots "
                "of its own",
                options.build.httpPort);
            return 2;
        }
        spdlog::info("blastgrid: a server already runs at 127.0.0.1:{} and {}; joining it",
                     options.build.httpPort, options.build.gamePort);
        options.build.localSrvAddr = "127.0.0.1";
        options.build.remoteSrvAddr = "127.0.0.1";
    } else if (options.build.embeddedServer) {
        EmbeddedServer::Options local;
        local.httpPort = options.build.httpPort;
        local.gamePort = options.build.gamePort;
        local.loginPassword = options.build.loginPassword;
        local.assetRoot = options.assetRoot;
        local.database = DefaultDatabasePath().string();
        local.bots = bots;
        local.dev = dev;
        embedded = EmbeddedServer::Start(local);
        if (!embedded) {
            return 1;
        }
        options.build.localSrvAddr = "127.0.0.1";
        options.build.remoteSrvAddr = "127.0.0.1";
        options.build.httpPort = embedded->HttpPort();
        options.build.gamePort = embedded->GamePort();
    }
    std::optional<framework::SettingsLock> settingsLock;
    if (demo) {
        // Read, never written: the showroom logs no device in.
        options.settingsFile = framework::SettingsStore::DefaultPath();
        options.deviceId = "showroom";
    } else {
        settingsLock = ClaimSettings(settingsFile);
        if (!settingsLock)
            return 1;
        options.settingsFile = settingsLock->File();
        options.deviceId = deviceId;
        options.language = language;
    }
    if (recordMoves)
        options.recordMoves = *recordMoves;
    if (!headless)
        options.windowed = windowed;
    options.ads.outcome = *framework::SimulatedAdsBackend::ParseOutcome(adsResult);
    options.ads.showSeconds = adsSeconds;
    // A window has someone to press Skip or Close, unless the end is forced or nobody is there.
    options.ads.watched = !headless && cli.Count("--ads-result") == 0 && !autopilot;
    if (autopilot) {
        options.autopilotSeed = seed.value_or(static_cast<std::uint64_t>(
            std::chrono::system_clock::now().time_since_epoch().count()));
        spdlog::info("blastgrid: autopilot with seed {}", *options.autopilotSeed);
    }

    ClientHost host(options, recorder);
    if (!host.Ok())
        return 1;
    if (headless) {
        spdlog::info("blastgrid headless at {} fps{}; assets '{}', settings '{}'",
                     fps.value_or(ClientOptions::kHeadlessFps), fast ? ", unpaced" : "",
                     options.assetRoot.string(), options.settingsFile.string());
    } else {
        spdlog::info("blastgrid {} {}{}; assets '{}'{}", demo ? "showroom" : "windowed", windowSize,
                     host.Pacing().mode == engine::FramePacing::Mode::Cap
                         ? fmt::format(", at most {} fps", host.Pacing().fps)
                         : std::string(),
                     options.assetRoot.string(),
                     demo ? std::string() : ", settings '" + options.settingsFile.string() + "'");
    }
    if (!host.Start())
        return 1;
    engine::Application& app = host.App();

    int status = 0;
    if (script) {
        status = host.Runner().Run(*script);
    }
    // Past the script, an interrupt ends the run cleanly, with the dump written.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    if (frames && status == 0) {
        for (std::uint64_t i = 0; i < *frames && !app.QuitRequested() && !g_stop.load(); ++i) {
            app.Tick();
        }
    } else if (!script) {
        while (!app.QuitRequested() && !g_stop.load()) {
            app.Tick();
        }
    }
    if (app.QuitRequested() && status == 0) {
        status = app.ExitCode();
    }
    if (!dumpFile.empty() && !host.Dump().Write(dumpFile) && status == 0) {
        status = 1;
    }
    return status;
}
