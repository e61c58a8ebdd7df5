#include <CLI/CLI.hpp>

#include <iostream>

#include "apps/help_formatter.h"
#include "server/load/load_test.h"
#include "server/server_options.h"

int main(int argc, char** argv) {
    LoadTestOptions options;
    options.loginPassword = kDefaultLoginPassword;
    CLI::App app{"blastgrid-load: many protocol clients against a server on loopback"};
    UseHelpFormatter(app);
    app.add_option("--host", options.host, "server address (loopback only)")->capture_default_str();
    app.add_option("--http-port", options.httpPort, "the server's HTTP port (login)")
        ->capture_default_str();
    app.add_option("--game-port", options.gamePort, "the server's TCP game port")
        ->capture_default_str();
    app.add_option("--clients", options.clients, "simulated players, 1..2000")
        ->capture_default_str();
    app.add_option("--seconds", options.seconds, "length of the run, 1..600")
        ->capture_default_str();
    app.add_option("--threads", options.threads, "client threads, 1..16")->capture_default_str();
    app.add_option("--login-password", options.loginPassword, "the server's login password");
    CLI11_PARSE(app, argc, argv);

    LoadTest::Report report;
    if (!LoadTest(options).Run(report)) {
        return 1;
    }
    std::cout << report.Text() << std::endl;
    return 0;
}
