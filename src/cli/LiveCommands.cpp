// The live results served to the players' phones on the local network.
#include <chrono>
#include <csignal>
#include <iostream>
#include <thread>

#include "Cli.h"
#include "live/LiveServer.h"

namespace kestrova::cli {

namespace {

// Registers serve, which opens an event read-only and starts a LiveServer on the given bind
// address and port. It prints the server's URL and then sleeps in 200 ms steps until SIGINT or
// SIGTERM sets stopAsked. The handlers stay installed only for that wait; the earlier ones are put
// back before the server stops. stopAsked is a sig_atomic_t flag, so all the handler does is set
// it.
volatile std::sig_atomic_t stopAsked = 0;

// C linkage gives the handler the function type that std::signal expects.
extern "C" void askStop(int) { stopAsked = 1; }

}  // namespace

void registerLiveCommands(CLI::App& app, Env& env) {
    auto* cmd = app.add_subcommand(
        "serve", "Serve the live results of an event to the players' phones until stopped (Ctrl-C)");
    auto slot = std::make_shared<std::string>();
    auto port = std::make_shared<int>(8080);
    auto bind = std::make_shared<std::string>("127.0.0.1");
    cmd->add_option("SLOT", *slot, "The event")->required();
    // Port 0 lets the system pick a free port, which is why the URL below uses server.port()
    // rather than the option's value.
    cmd->add_option("--port", *port, "The port (0 takes a free one)")->check(CLI::Range(0, 65535));
    cmd->add_option("--bind", *bind,
                    "The address to listen on: 127.0.0.1 (this computer only) unless the room's network is "
                    "named, e.g. 0.0.0.0 for every network of this computer")
        ->check(notEmpty());
    cmd->footer(
        "The server only reads the event files: it takes no lock and writes nothing. The page shows the\n"
        "standings, where each team sits in the round in play, each team's matches and the travellers of\n"
        "the boards every table of their round has finished; it follows every score entered.");
    cmd->callback([&env, slot, port, bind] {
        env.readOnly = true;
        const int s = slotArg(*slot);
        openEvent(env, s);
        live::LiveOptions options;
        options.bind = *bind;
        options.port = *port;
        live::LiveServer server(env.world().ctx(), s, options);
        // When start fails, require ends the command before any signal handler is installed.
        require(server.start());
        env.out << "Serving event " << s << " at " << live::liveUrl(options.bind, server.port()) << std::endl;
        if (!server.problem().empty()) env.err << server.problem() << std::endl;
        // Cleared before the wait so that a stop left set by an earlier run does not end this wait
        // at once.
        stopAsked = 0;
        auto oldInt = std::signal(SIGINT, askStop);
        auto oldTerm = std::signal(SIGTERM, askStop);
        while (!stopAsked) std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // The previous handlers are restored before the server stops, so a later Ctrl-C behaves as
        // it did before serve.
        std::signal(SIGINT, oldInt);
        std::signal(SIGTERM, oldTerm);
        server.stop();
        env.out << "Stopped" << std::endl;
    });
}

}  // namespace kestrova::cli
