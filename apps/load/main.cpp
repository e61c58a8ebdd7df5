#include <CLI/CLI.hpp>

#include <iostream>
#include <vector>

#include "apps/help_formatter.h"
#include "server/load/load_test.h"
#include "server/server_options.h"

int main(int argc, char** argv) {
    LoadTestOptions options;
    options.loginPassword = kDefaultLoginPassword;
    std::vector<int> curve;
    CLI::App app{"blastgrid-load: many protocol clients against a server on loopback"};
    UseHelpFormatter(app);
    app.add_option("--host", options.host, "server address (loopback only)")->capture_default_str();
    app.add_option("--http-port", options.httpPort, "the server's HTTP port (login)")
        ->capture_default_str();
    app.add_option("--game-port", options.gamePort, "the server's TCP game port")
        ->capture_default_str();
    app.add_option("--clients", options.clients, "simulated players, 1..2000")
        ->capture_default_str();
    app.add_option("--curve", curve,
                   "runs one after another with these client counts (e.g. 100,250,500,1000) and "
                   "prints one table")
        ->delimiter(',')
        ->excludes("--clients");
    app.add_option("--seconds", options.seconds, "length of each run, 1..600")
        ->capture_default_str();
    app.add_option("--threads", options.threads, "client threads, 1..16")->capture_default_str();
    app.add_option("--login-password", options.loginPassword, "the server's login password");
    auto* spawn = app.add_option("--server-binary", options.serverBinary,
                                 "start this server for every run on free ports and measure it "
                                 "(its ports replace --http-port and --game-port)");
    app.add_option("--server-pid", options.serverPid,
                   "measure the CPU and memory of the running server with this process id")
        ->excludes(spawn);
    app.add_option("--bots", options.bots, "bots of a started server, 0..200")
        ->capture_default_str();
    app.add_option("--tick-ms", options.tickMs, "tick of a started server (0: its default)")
        ->capture_default_str();
    CLI11_PARSE(app, argc, argv);

    if (curve.empty()) {
        LoadTest::Report report;
        if (!LoadTest(options).Run(report)) {
            return 1;
        }
        std::cout << report.Text() << std::endl;
        return 0;
    }
    std::vector<LoadTest::Report> reports;
    for (const int clients : curve) {
        options.clients = clients;
        LoadTest::Report report;
        if (!LoadTest(options).Run(report)) {
            return 1;
        }
        std::cout << report.Text() << "\n" << std::endl;
        reports.push_back(report);
    }
    std::cout << LoadTest::Report::Table(reports) << std::flush;
    return 0;
}
