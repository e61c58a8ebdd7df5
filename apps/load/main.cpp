/*
 * Reads the load test's settings and runs it either once or, with --curve, once for each client
 * count in the list. Every run gets a fresh LoadTest and fills its own report, which is printed
 * when the run succeeds. A curve also collects the reports for a closing table.
 */
#include <csignal>
#include <iostream>
#include <optional>
#include <vector>

#include "apps/command_line/command_line.h"
#include "server/load/load_test.h"
#include "server/server_options.h"

int main(int argc, char** argv) {
    // The HTTP client's library writes without MSG_NOSIGNAL: a server closing first would end the
    // load test with SIGPIPE instead of failing that write with EPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    LoadTestOptions options;
    // Set before the parse, so that --login-password replaces it only when given.
    options.loginPassword = kDefaultLoginPassword;
    std::vector<int> curve;
    CommandLine app("blastgrid-load: many protocol clients against a server on loopback");
    app.Add("--host", options.host, "server address (loopback only)").ShowDefault();
    app.Add("--http-port", options.httpPort, "the server's HTTP port (login)").ShowDefault();
    app.Add("--game-port", options.gamePort, "the server's TCP game port").ShowDefault();
    app.Add("--clients", options.clients, "simulated players, 1..2000").ShowDefault();
    app.Add("--curve", curve,
            "runs one after another with these client counts (e.g. 100,250,500,1000) and "
            "prints one table")
        .Delimiter(',')
        .Excludes("--clients");
    app.Add("--seconds", options.seconds, "length of each run, 1..600").ShowDefault();
    app.Add("--threads", options.threads, "client threads, 1..16").ShowDefault();
    app.Add("--login-password", options.loginPassword, "the server's login password");
    // The handle is kept so that --server-pid can exclude this option: the process to measure is
    // either started here or already running.
    const CommandOption spawn =
        app.Add("--server-binary", options.serverBinary,
                "start this server for every run on free ports and measure it "
                "(its ports replace --http-port and --game-port)");
    app.Add("--server-pid", options.serverPid,
            "measure the CPU and memory of the running server with this process id")
        .Excludes(spawn);
    app.Add("--bots", options.bots, "bots of a started server, 0..200").ShowDefault();
    app.Add("--tick-ms", options.tickMs, "tick of a started server (0: its default)").ShowDefault();
    if (const std::optional<int> exit = app.Parse(argc, argv)) {
        return *exit;
    }

    if (curve.empty()) {
        LoadTest::Report report;
        if (!LoadTest(options).Run(report)) {
            return 1;
        }
        std::cout << report.Text() << std::endl;
        return 0;
    }
    std::vector<LoadTest::Report> reports;
    // Runs go in the order typed, and a repeated count runs again. "100,250" gives two runs and a
    // table of two reports.
    for (const int clients : curve) {
        // Only the client count changes between runs; the other settings are shared.
        options.clients = clients;
        LoadTest::Report report;
        // One failed run ends the whole curve without a table. The reports of earlier runs are
        // already out, since std::endl flushes each.
        if (!LoadTest(options).Run(report)) {
            return 1;
        }
        std::cout << report.Text() << "\n" << std::endl;
        reports.push_back(report);
    }
    std::cout << LoadTest::Report::Table(reports) << std::flush;
    return 0;
}
